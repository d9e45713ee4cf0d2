#pragma once
// The plans of the statements that read one customer's (or one head
// office's) slips of a period. Left to itself the engine weighs its indexes
// by their statistics: with none computed (a database the program made, for
// its first months) a range of dates looks narrower to it than a customer
// and a range of dates, and it reads every customer's slips of the period.
// These statements name their plan, so they read by the customer's index
// whatever the statistics say. An index a plan names is one of
// schema::plannedIndexes(), which the sign-in keeps in place.
#include <QString>
#include <QStringList>

namespace vimbo::slips {

// A customer's slips by customer, date and key (descending).
inline const QString kCustomerDateIndex = QStringLiteral("IDX_PANMAETOP_GOGAEK_NEW");
// A head office's slips (its own and its branches') by head office and date.
inline const QString kHeadOfficeDateIndex = QStringLiteral("IDX_PANMAETOP_HEAD_DATE");
// A slip's lines.
inline const QString kSlipLinesIndex = QStringLiteral("IDX_PANMAE_TOP");
// The slips a customer's walk of the running balance has yet to pass, by
// TOP_WALK_DUE.
inline const QString kWalkDueIndex = QStringLiteral("IDX_PANMAETOP_WALK_DUE");

// "alias INDEX (index)": one stream read by an index's bounds.
inline QString byIndex(const QString& alias, const QString& index) {
    return alias + QStringLiteral(" INDEX (") + index + QLatin1Char(')');
}
// "alias ORDER index": one stream walked in an index's order.
inline QString inIndexOrder(const QString& alias, const QString& index) {
    return alias + QStringLiteral(" ORDER ") + index;
}

// " PLAN (stream)" or, for several streams joined in that order,
// " PLAN JOIN (first, second, ...)"; it stands after WHERE and GROUP BY,
// before ORDER BY.
inline QString plan(const QStringList& streams) {
    return streams.size() == 1
               ? QStringLiteral(" PLAN (") + streams.front() + QStringLiteral(") ")
               : QStringLiteral(" PLAN JOIN (") + streams.join(QStringLiteral(", ")) +
                     QStringLiteral(") ");
}

// A customer's slips of a period, and with them their lines.
inline QString customerPeriodPlan(const QString& alias) {
    return plan({byIndex(alias, kCustomerDateIndex)});
}
inline QString customerPeriodLinesPlan(const QString& slipAlias, const QString& lineAlias) {
    return plan({byIndex(slipAlias, kCustomerDateIndex), byIndex(lineAlias, kSlipLinesIndex)});
}

}  // namespace vimbo::slips
