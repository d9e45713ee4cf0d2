#include "core/slips/unfinishedslips.h"

#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"

namespace vimbo::mainform {

UnfinishedCleanup removeUnfinishedSlips(db::Connection& conn, const QDate& workingDate) {
    UnfinishedCleanup result;
    if (!workingDate.isValid()) return result;
    const db::QueryResult found =
        conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP "
                                   "WHERE (PANMAENAME = ?) AND (PANMAEDATE < ?) "
                                   "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"),
                    {Slip_Writing_Mark, workingDate});
    for (const db::Row& r : found.rows) {
        const int key = r[0].toInt();
        const slips::DeletedSlip d = db::runInTransaction(conn, [&](db::Transaction& tr) {
            // Whoever holds the header owns the slip; another PC finds it gone,
            // and a slip finished meanwhile stays.
            const auto h = slips::lockSlipHeader(conn, tr, key);
            if (!h || h->name != Slip_Writing_Mark) return slips::DeletedSlip{};
            // One an invoice holds was issued after all: it stays.
            if (invoiceHoldOf(conn, tr, key)) return slips::DeletedSlip{};
            return slips::deleteSlip(conn, tr, key);
        });
        if (!d.deleted) continue;
        ++result.slips;
        result.lines += d.lines;
        result.reversed += d.reversed;
    }
    return result;
}

}  // namespace vimbo::mainform
