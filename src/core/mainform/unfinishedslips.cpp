/*
 * Deletes slips still carrying the "being written" mark and dated before the working date,
 * together with their lines and stock effects. Each slip gets its own transaction: the header is
 * deleted first to claim the slip, then its lines are reversed and removed, then the customer's
 * balance is walked again. Slips that another PC claimed are passed over and not counted.
 */
#include "core/mainform/unfinishedslips.h"

#include <QDateTime>

#include "core/dberror.h"
#include "core/fbconnection.h"
#include "core/money/walk.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "core/txrunner.h"

namespace vimbo::mainform {

namespace {

// The same text finds the slips, guards the header delete and serves the recheck, so all three
// agree on what counts as unfinished.
const QString& writingMark() {
    static const QString mark = QStringLiteral("전표작성중..");
    return mark;
}

constexpr int kSaleKind = 5;
constexpr int kPurchaseKind = 6;

// Holds what the line and balance steps need from the header, because its row is already deleted
// when they run. A customer of -1 means none, and no balance is walked.
struct Header {
    int key = 0;
    int customer = -1;
    int kind = 0;
    QVariant warehouse;
    QDateTime date;
    QString customerName;
};

// Lines of one slip; called in tr after the header is gone.
int removeLines(db::Connection& conn, db::Transaction& tr, const Header& h, int& reversed) {
    // The lines are read before they are deleted, as reversing needs their values. The left join
    // keeps lines whose product is gone, with r[6] null.
    const db::QueryResult lines = conn.select(
        QStringLiteral("SELECT L.PANMAE_COUNT, L.JAEPUMCOUNT, L.SURANG, L.DANGA, L.PANMAEPAY, "
                       "L.SAEBU_GIBUN_NAME, J.JAEPUMCOUNT FROM PANMAE L "
                       "LEFT JOIN JAEPUM J ON J.JAEPUMCOUNT = L.JAEPUMCOUNT "
                       "WHERE L.PANMAE_TOP_COUNT = ? ORDER BY L.PANMAE_NO, L.PANMAE_COUNT"),
        {h.key}, &tr);
    for (const db::Row& r : lines.rows) {
        // -1 marks a product typed in but never registered; a null join a deleted one.
        if (r[1].isNull() || r[1].toInt() == -1 || r[6].isNull()) continue;
        // Slips of another kind have no stock taken back, yet their lines are still deleted below.
        if (h.kind != kSaleKind && h.kind != kPurchaseKind) continue;
        stock::StockLine l;
        l.lineKey = r[0].toInt();
        l.productKey = r[1].toInt();
        l.quantity = r[2].toDouble();
        l.unitPrice = r[3].toDouble();
        l.amount = r[4].toDouble();
        l.lineKind = r[5].toString();
        l.warehouse = h.warehouse;
        l.slipDate = h.date;
        l.customerKey = h.customer;
        l.customerName = h.customerName;
        bool done = false;
        if (h.kind == kSaleKind) {
            // The cost is undone by line key before the quantity is taken back, and both run while
            // the PANMAE row still exists.
            stock::undoFifoCost(conn, tr, l.lineKey);
            done = stock::takeBackSaleLine(conn, tr, l);
        } else {
            done = stock::takeBackPurchaseLine(conn, tr, l);
        }
        if (done) ++reversed;
    }
    // Removes the skipped lines too. The return value counts lines read, so a slip of three lines
    // with one unregistered product gives 3, with at most 2 reversed.
    conn.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {h.key}, &tr);
    return int(lines.rows.size());
}

// The mark is part of the test, so a slip that was finished meanwhile counts as gone just like a
// deleted one.
bool stillThere(db::Connection& conn, int key) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                                      "AND PANMAENAME = ?"),
                       {key, writingMark()})
               .toInt() > 0;
}

}  // namespace

UnfinishedCleanup removeUnfinishedSlips(db::Connection& conn, const QDate& workingDate) {
    UnfinishedCleanup result;
    // Without a valid date there is no cutoff, so nothing is deleted and all counts stay zero.
    if (!workingDate.isValid()) return result;
    const db::QueryResult found = conn.select(
        QStringLiteral("SELECT PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JAEPUM_SAEBU_CHANGGO_INT, PANMAEDATE, TOP_GOGAEKNAME FROM PANMAETOP "
                       "WHERE (PANMAENAME = ?) AND (PANMAEDATE < ?) "
                       "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"),
        {writingMark(), workingDate});
    // Obtained once and used for every slip of this run.
    const money::BalanceWalk walk = money::detail::sessionBalanceWalk();
    for (const db::Row& r : found.rows) {
        Header h;
        h.key = r[0].toInt();
        h.customer = r[1].isNull() ? -1 : r[1].toInt();
        h.kind = r[2].toInt();
        h.warehouse = r[3];
        h.date = r[4].toDateTime();
        h.customerName = r[5].toString();
        int lines = 0, reversed = 0;
        const bool removed = db::runInTransaction(conn, [&](db::Transaction& tr) {
            // Reset inside the body so that, were it run again, counts from the earlier try would
            // not add up.
            lines = reversed = 0;
            // Whoever deletes the header owns the slip; another PC finds nothing.
            int n = 0;
            try {
                n = conn.execute(
                    QStringLiteral(
                        "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? AND PANMAENAME = ?"),
                    {h.key, writingMark()}, &tr);
            } catch (const db::OtherDbError&) {
                // The engine reports a row another PC deleted while this one
                // waited for it as an erased record: that PC owns the slip.
                if (!stillThere(conn, h.key)) return false;
                // The header still stands with its mark, so the error was not a lost race and goes
                // to the caller.
                throw;
            }
            if (n == 0) return false;
            lines = removeLines(conn, tr, h, reversed);
            // Comes after the lines are gone and in the same transaction, so the balance change
            // stands or falls with the deletion.
            if (h.customer >= 0) money::detail::walkInTransaction(conn, tr, h.customer, walk);
            return true;
        });
        if (!removed) continue;
        // Totals grow only after the transaction call reports a removal.
        ++result.slips;
        result.lines += lines;
        result.reversed += reversed;
    }
    return result;
}

}  // namespace vimbo::mainform
