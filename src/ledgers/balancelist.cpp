/*
 * Builds the slip list with a customer's running balance and sets the closing point from which the
 * sales side starts. walk reads the slips in date and key order, then goes through them once,
 * adding the footer sums and overwriting display columns in its own copy of the rows. Each row
 * depends on the balance left by the rows before it, so the order of the query is part of the
 * calculation. setClosingPoint writes the TOP_MAGAM_COUNT mark that a later sales walk looks for.
 */
#include "ledgers/balancelist.h"

#include <QLocale>

#include "core/slips/slipplans.h"
#include "core/slips/slips.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"

namespace vimbo::ledgers::balancelist {

namespace {

// Returns -1 for an unknown name. walk uses the result directly as an index, so the names it asks
// for must be columns of PANMAETOP.
int indexOf(const std::vector<db::ColumnInfo>& cols, const char* name) {
    const QString n = QString::fromLatin1(name);
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace

Walk walk(db::Connection& conn, int customerKey, Side side, const QDate& from, const QDate& to) {
    Walk w;
    w.from = from;
    const bool sales = side == Side::Sales;
    if (sales) {
        // The marked slip with the lowest key wins. Its date replaces from, whether that is
        // earlier or later than the date asked for; without a mark from stays and startKey is 0.
        const db::QueryResult point = conn.select(
            QStringLiteral("SELECT FIRST 1 PANMAE_TOP_COUNT, PANMAEDATE FROM PANMAETOP "
                           "WHERE GOGAEKCOUNT = ? AND TOP_MAGAM_COUNT >= ? "
                           "ORDER BY PANMAE_TOP_COUNT, PANMAEDATE"),
            {customerKey, 1});
        if (!point.rows.empty()) {
            w.startKey = point.rows[0][0].toInt();
            const QVariant d = point.rows[0][1];
            w.from = d.metaType().id() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
        }
    }
    // Sales take the slip kinds 3 and 5, purchases 4 and 6. The key condition drops the closing
    // slip itself and lower keys; for purchases it compares with 0.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAEDATE >= ? AND "
                       "PANMAEDATE <= ? AND PANMAENAME <> ? AND PANMAE_TOP_COUNT > ? AND "
                       "(JUNPU_GUBUN = ? OR JUNPU_GUBUN = ?)") +
            slips::customerPeriodPlan(QStringLiteral("PANMAETOP")) +
            QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"),
        {customerKey, w.from, to, Slip_Writing_Mark, sales ? w.startKey : 0, sales ? 3 : 4,
         sales ? 5 : 6});
    w.columns = r.columns;
    w.rows = r.rows;
    auto col = [&](const char* n) { return indexOf(w.columns, n); };
    const int amount = col(sales ? "TOP_PANMAE_PAY" : "TOP_MAEIB_PAY");
    const int paid = col(sales ? "IBGUM_PAY1" : "MAEIB_MISU_PAY");
    const int dc = col(sales ? "DCPAY_1" : "DCPAY_2");
    const int dcAll = col("DCPAY"), dc1 = col("DCPAY_1"), dc2 = col("DCPAY_2");
    const int misu = col("MISUPAY"), ibgum = col("IBGUMPAY");
    const int before = col(sales ? "TOP_PM_TOPGITAN3" : "TOP_MI_TOPGITAN3");
    const int after = col(sales ? "TOP_PM_T28N1" : "TOP_MI_T28N1");
    const int kind = col("JUNPU_GUBUN"), payable = col("TOP_MAEIB_MISU_PAY");
    const int cash = col("NMONEY"), card = col("NCACHE"), bank = col("BANGK");
    const int bought = col("TOP_MAEIB_PAY"), paidOut = col("MAEIB_MISU_PAY");
    qint64 b = 0;
    for (db::Row& row : w.rows) {
        auto num = [&](int c) { return row[size_t(c)].toDouble(); };
        w.amount += num(amount);
        w.paid += num(paid);
        w.discount += num(dc);
        // This follows the footer sum above, so w.discount has already taken the stored value. It
        // precedes the purchase formulas, which then see a DCPAY_2 of 0.
        if (num(dcAll) == 0) {
            row[size_t(dc1)] = 0.0;
            row[size_t(dc2)] = 0.0;
        }
        // This must come before the balance step, because kind 6 replaces the MISUPAY that step
        // adds. With 100000 bought, 40000 paid and no discount, the payable becomes 60000 and
        // MISUPAY -60000. A kind 4 slip of 30000 cash with a 1000 discount gets a payable of
        // -31000.
        if (!sales) {
            // The purchase side's own columns as the repair walk derives them.
            if (row[size_t(kind)].toInt() == 4) {
                row[size_t(payable)] = -(num(cash) + num(card) + num(bank) + num(dcAll));
            } else if (row[size_t(kind)].toInt() == 6) {
                row[size_t(payable)] = num(bought) - num(paidOut) - num(dc2);
                row[size_t(misu)] = -num(bought) + num(paidOut) + num(dcAll);
            }
        }
        row[size_t(before)] = double(b);
        // A balance of 1000 and a MISUPAY of 250 show 1000 before and 1250 after, and 1250 is
        // carried on. The carried balance takes the amount through wholeNumber, while the
        // displayed one adds it as it is.
        if (num(misu) != 0 || num(ibgum) != 0) {
            row[size_t(after)] = double(b) + num(misu);
            b += qint64(wholeNumber(num(misu)));
        } else {
            row[size_t(after)] = double(b);
        }
    }
    // Without slips the balance stays 0.
    if (!w.rows.empty()) w.balance = qint64(w.rows.back()[size_t(after)].toDouble());
    return w;
}

bool hasSlips(db::Connection& conn, int customerKey) {
    // One matching row is enough, so the search covers both sides and all dates and counts
    // nothing.
    const QVariant v = conn.scalar(
        QStringLiteral("SELECT FIRST 1 1 FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAENAME <> ?"),
        {customerKey, Slip_Writing_Mark});
    return v.isValid() && !v.isNull();
}

void setClosingPoint(db::Connection& conn, int headerKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customers of the slips it marks and unmarks first, in key order.
        std::vector<int> customers;
        for (const db::Row& r :
             conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE "
                                        "(TOP_MAGAM_COUNT = 1 OR PANMAE_TOP_COUNT = ?) AND "
                                        "GOGAEKCOUNT IS NOT NULL"),
                         {headerKey}, &tr)
                 .rows)
            customers.push_back(r[0].toInt());
        // The customers are held before the marks are read and changed. The list includes the
        // owner of the new closing slip as well as the owners of slips losing the mark.
        money::holdCustomers(conn, tr, customers);
        // The search is not limited to the new slip's customer, so a mark of 1 is also taken from
        // other customers' slips.
        const db::QueryResult marked = conn.select(
            QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE TOP_MAGAM_COUNT = 1"), {},
            &tr);
        for (const db::Row& r : marked.rows)
            if (r[0].toInt() != headerKey)
                conn.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_MAGAM_COUNT = 0 WHERE "
                                            "PANMAE_TOP_COUNT = ?"),
                             {r[0]}, &tr);
        conn.execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_MAGAM_COUNT = 1 WHERE PANMAE_TOP_COUNT = ?"),
            {headerKey}, &tr);
    });
}

QString footerText(double value) {
    // The English locale fixes the comma as separator whatever the system setting: 1234567 gives "
    // 1,234,567 ".
    return QLatin1Char(' ') + QLocale(QLocale::English).toString(value, 'f', 0) + QLatin1Char(' ');
}

}  // namespace vimbo::ledgers::balancelist
