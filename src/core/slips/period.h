#pragma once
// A period of days, both ends included, as the one statement every reader of
// slips by period takes (the card payments a consolidated invoice took off
// and the guard that holds them, the consolidation, the batch issue, the
// invoice lists and the submission): a slip of any time of day on one of the
// period's days is in it, and one of the day before or after is not. The
// program's windows write a slip's day at 00:00; the imports copy the time
// of day as stored.
#include <QString>

namespace vimbo::slips {

// column on or after the day from. from: an SQL expression of a day (a
// column holding one, or "?" bound to a QDate).
inline QString periodStartSql(const QString& column, const QString& from) {
    return QStringLiteral("%1 >= %2").arg(column, from);
}

// column before the day after to, whatever its time of day. to: as from
// (the cast gives a bound parameter its type). A period open to the engine's
// last day ends with the day before it: its day after is no date.
inline QString periodEndSql(const QString& column, const QString& to) {
    return QStringLiteral("%1 < MINVALUE(CAST(%2 AS DATE), CAST('9999-12-30' AS DATE)) + 1")
        .arg(column, to);
}

// column on one of the days from to to, as one condition.
inline QString periodDaysSql(const QString& column, const QString& from, const QString& to) {
    return QStringLiteral("(%1 AND %2)")
        .arg(periodStartSql(column, from), periodEndSql(column, to));
}

}  // namespace vimbo::slips
