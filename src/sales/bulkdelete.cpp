#include "sales/bulkdelete.h"

#include <QDateTime>
#include <vector>

#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/openingreceivable.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slipplans.h"
#include "core/stock/fifocost.h"

namespace vimbo::sales {

BulkDeleteResult deleteSlipsThrough(db::Connection& conn, db::Transaction& tr, int customerKey,
                                    const QDate& cutOff, const money::ProgressFn& progress) {
    BulkDeleteResult out;
    // Another PC's save or bulk deletion on this customer waits for ours.
    money::holdCustomer(conn, tr, customerKey);
    // The day after the cut-off: the cut-off day itself is in the period.
    const QDateTime end(cutOff.addDays(1), QTime(0, 0));
    // Every lock before the first delete, in the one order: the slips, then
    // the products of their lines by key. Taken slip by slip, a later slip's
    // product would be held while an earlier one's is waited for, and another
    // PC deleting a slip of both would wait for this one as it waits for that.
    std::vector<int> keys;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP T WHERE "
                                    "T.GOGAEKCOUNT = ? AND T.PANMAEDATE < ?") +
                         slips::customerPeriodPlan(QStringLiteral("T")) +
                         QStringLiteral("ORDER BY T.PANMAEDATE, T.PANMAE_TOP_COUNT WITH LOCK"),
                     {customerKey, end}, &tr)
             .rows)
        keys.push_back(r[0].toInt());
    if (keys.empty()) {
        out.nothing = true;
        return out;
    }
    // The period's invoices go whole with the slips they hold, or nothing
    // goes: an invoice of the period covering a slip that stays (a branch's,
    // a later one), a slip covered by an invoice that stays, a send not
    // settled.
    slips::refuseCuttingInvoices(conn, tr,
                                 {QStringLiteral("%1.GOGAEKCOUNT = ? AND %1.PANMAEDATE < ?"),
                                  {customerKey, end},
                                  slips::kCustomerDateIndex});
    const slips::InvoicePath path(conn, tr);
    QList<int> products;
    for (const db::Row& r :
         conn.select(
                 QStringLiteral("SELECT L.JAEPUMCOUNT FROM PANMAETOP T JOIN PANMAE L ON "
                                "L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT WHERE "
                                "T.GOGAEKCOUNT = ? AND T.PANMAEDATE < ? AND L.JAEPUMCOUNT > 0") +
                     slips::customerPeriodLinesPlan(QStringLiteral("T"), QStringLiteral("L")),
                 {customerKey, end}, &tr)
             .rows)
        products << r[0].toInt();
    stock::lockProducts(conn, tr, products);
    // The stored balances are what the carried amount is read from: walked
    // first so a slip written without a walk cannot change the receivable.
    money::recomputeCustomerBalance(conn, tr, customerKey);
    const QVariant b =
        conn.scalar(QStringLiteral("SELECT FIRST 1 T28N1 FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "PANMAEDATE < ? AND JUNPU_GUBUN IN (3, 4, 5, 6) "
                                   "ORDER BY PANMAEDATE DESC, PANMAE_TOP_COUNT DESC"),
                    {customerKey, end}, &tr);
    out.carried = b.isValid() && !b.isNull() ? b.toDouble() : 0.0;

    money::CarriedForwardSlip carried;
    carried.key = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    carried.customerKey = customerKey;
    carried.amount = out.carried;
    carried.date = cutOff;
    carried.roundBalance = false;  // the balance as it stood, to the last digit
    money::insertCarriedForwardSlip(conn, tr, carried);
    out.carriedKey = carried.key;

    const int total = int(keys.size());
    for (int i = 0; i < total; ++i) {
        if (progress) progress(i + 1, total);
        // One walk at the end instead of one per slip.
        const slips::DeletedSlip d = slips::deleteSlip(conn, tr, keys[size_t(i)], false);
        if (!d.deleted) continue;
        ++out.slips;
        out.lines += d.lines;
        out.reversed += d.reversed;
    }
    money::recomputeCustomerBalance(conn, tr, customerKey);
    return out;
}

BulkDeleteResult deleteSlipsThrough(db::Connection& conn, int customerKey, const QDate& cutOff,
                                    const money::ProgressFn& progress) {
    db::TxOptions o;
    o.snapshot = true;
    return db::runInTransaction(
        conn,
        [&](db::Transaction& tr) {
            return deleteSlipsThrough(conn, tr, customerKey, cutOff, progress);
        },
        o);
}

}  // namespace vimbo::sales
