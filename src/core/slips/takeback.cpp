#include "core/slips/takeback.h"

#include <QtGlobal>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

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

// The headers this PC's take-backs found held by another PC: its windows
// closed on them, so only a take-back writes them now.
// Each by its database, since a key names a header only in its own.
std::mutex leftMutex;
std::set<std::pair<QString, int>>& leftHeaders() {
    static std::set<std::pair<QString, int>> keys;
    return keys;
}

void noteLeft(const db::Connection& conn, int headerKey, bool left) {
    const std::lock_guard<std::mutex> lock(leftMutex);
    if (left)
        leftHeaders().emplace(conn.databaseName(), headerKey);
    else
        leftHeaders().erase({conn.databaseName(), headerKey});
}

TakenBack takeBackOnce(db::Connection& conn, int headerKey);
int takeBackLeftHeadersBut(db::Connection& conn, int skipKey);

}  // namespace

TakenBack takeBackNewHeader(db::Connection& conn, int headerKey) {
    // The header itself is taken back here, told as this call's outcome.
    takeBackLeftHeadersBut(conn, headerKey);
    const TakenBack out = takeBackOnce(conn, headerKey);
    noteLeft(conn, headerKey, out.outcome == TakeBack::Held);
    return out;
}

int takeBackLeftHeaders(db::Connection& conn) { return takeBackLeftHeadersBut(conn, 0); }

namespace {

int takeBackLeftHeadersBut(db::Connection& conn, int skipKey) {
    std::vector<int> keys;
    {
        const std::lock_guard<std::mutex> lock(leftMutex);
        for (const auto& [database, key] : leftHeaders())
            if (database == conn.databaseName() && key != skipKey) keys.push_back(key);
    }
    int removed = 0;
    for (const int key : keys) {
        TakenBack t;
        try {
            t = takeBackOnce(conn, key);
        } catch (const std::exception& e) {
            // Tried again with the next close.
            qWarning("a left header was not taken back: %s", e.what());
            continue;
        }
        noteLeft(conn, key, t.outcome == TakeBack::Held);
        if (t.outcome == TakeBack::Removed) ++removed;
    }
    return removed;
}

TakenBack takeBackOnce(db::Connection& conn, int headerKey) {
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
        // Another PC's walk holds the header: it stays, in no list or total,
        // until a take-back after the hold (takeBackLeftHeaders).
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

}  // namespace

}  // namespace vimbo::slips
