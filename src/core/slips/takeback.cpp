#include "core/slips/takeback.h"

#include <QtGlobal>
#include <memory>

#include "core/changes.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/slips/slips.h"

namespace vimbo::slips {

namespace {

// What a header carries once anything was added to it: an amount, a
// collection, a pallet count, a line.
const char* const kBareWhere =
    "PANMAE_TOP_COUNT = ? AND PANMAENAME = ? "
    "AND COALESCE(PANMAEPAY, 0) = 0 AND COALESCE(MISUPAY, 0) = 0 "
    "AND COALESCE(NMONEY, 0) = 0 AND COALESCE(NCACHE, 0) = 0 AND COALESCE(BANGK, 0) = 0 "
    "AND COALESCE(DCPAY, 0) = 0 AND COALESCE(IBGUM_PAY1, 0) = 0 "
    "AND COALESCE(MAEIB_MISU_PAY, 0) = 0 AND COALESCE(IBGUMPAY, 0) = 0 "
    "AND COALESCE(TOP_N_1, 0) = 0 AND COALESCE(TOP_N_2, 0) = 0 AND COALESCE(TOP_N_3, 0) = 0 "
    "AND COALESCE(TOP_N_PALLET, 0) = 0 "
    "AND NOT EXISTS (SELECT 1 FROM PANMAE L WHERE L.PANMAE_TOP_COUNT = PANMAETOP.PANMAE_TOP_COUNT)";

}  // namespace

TakenBack takeBackNewHeader(db::Connection& conn, int headerKey) {
    TakenBack out;
    if (headerKey <= 0) return out;
    db::TxOptions nowait;
    nowait.wait = false;
    std::unique_ptr<db::Transaction> tr = conn.begin(nowait);
    try {
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {headerKey}, tr.get());
        if (r.rows.empty()) {
            tr->rollback();
            return out;
        }
        out.customerKey = r.rows[0][0].isNull() ? -1 : r.rows[0][0].toInt();
        const int removed =
            conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE ") + QLatin1String(kBareWhere),
                         {headerKey, Slip_Writing_Mark}, tr.get());
        if (removed == 0) {
            tr->rollback();
            out.outcome = TakeBack::NotBare;
            return out;
        }
        tr->commit();
        out.outcome = TakeBack::Removed;
        // Its own PC's list held it while the window was open.
        emit changes().slipsChanged(out.customerKey);
        return out;
    } catch (const db::HeldSlipError&) {
        // An invoice names it after all: the usual close tells which.
        if (tr->active()) tr->rollback();
        out.outcome = TakeBack::NotBare;
        return out;
    } catch (const db::UpdateConflictError& e) {
        // Another PC's walk holds the header: it stays for the clean-up of
        // unfinished slips, in no list or total meanwhile.
        try {
            if (tr->active()) tr->rollback();
        } catch (...) {
        }
        qWarning("a new slip's empty header was left: %s", qUtf8Printable(e.engineText()));
        out.outcome = TakeBack::Held;
        return out;
    } catch (...) {
        try {
            if (tr->active()) tr->rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace vimbo::slips
