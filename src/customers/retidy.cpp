#include "customers/retidy.h"

#include <QDate>
#include <QSet>

#include "core/changes.h"
#include "core/db/txrunner.h"
#include "core/money/purchasetotals.h"
#include "core/money/saletotals.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"

namespace vimbo::customers::retidy {

namespace {

// Slips of this date and earlier are left as they are.
const QDate kCutDate(2019, 1, 1);

// Reads the marker and moves it to kDone unless another run moved it first.
// False when the re-tidy is not to run.
bool takeMarker(db::Connection& conn) {
    const bool take = db::runInTransaction(conn, [&](db::Transaction& tr) {
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT FIRST 1 REORDSANGNO, SYS_FIELDS_UPGRADE FROM SYSUSER"), {}, &tr);
        if (r.rows.empty()) return false;
        const QVariant old = r.rows[0][1];
        // Read as a whole number; an empty marker is 0.
        const int marker = old.isNull() ? 0 : old.toString().trimmed().toInt();
        if (marker > kLastBefore) return false;
        return conn.execute(QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = ? "
                                           "WHERE REORDSANGNO = ? AND "
                                           "SYS_FIELDS_UPGRADE IS NOT DISTINCT FROM ?"),
                            {QString::number(kDone), r.rows[0][0], old}, &tr) > 0;
    });
    // The settings row other windows read is reread.
    settings::reload();
    return take;
}

// One slip in one transaction: its new kind with the money columns cleared,
// then its totals. False when another PC changed its kind meanwhile.
bool convert(db::Connection& conn, const Candidate& c) {
    const bool sale = c.kind == JunPu_GuBun_Code::Collection;
    const int kind = sale ? JunPu_GuBun_Code::Sale : JunPu_GuBun_Code::Purchase;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customer first: the conversion moves its balance.
        if (!money::holdSlipCustomer(conn, tr, c.header)) return false;
        // A collection an invoice holds stays as it was issued.
        if (invoiceHoldOf(conn, tr, c.header)) return false;
        const int changed = conn.execute(
            QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN = ?, JUNPU_GUBUN_S = ?, "
                           "TOP_PANMAE_MISU_PAY = 0, TOP_MAEIB_MISU_PAY = 0, IBGUMPAY = 0, "
                           "MAEIB_MISU_PAY = 0, IBGUM_PAY1 = 0, MISUPAY = 0, NMONEY = 0, "
                           "NCACHE = 0, BANGK = 0, DCPAY = 0, DCPAY_1 = 0, DCPAY_2 = 0 "
                           "WHERE PANMAE_TOP_COUNT = ? AND JUNPU_GUBUN = ?"),
            {kind, JunPu_GuBun_Code::text(kind), c.header, c.kind}, &tr);
        if (changed == 0) return false;
        // The totals' stamped write of the header stands for the stamped post.
        if (sale)
            money::computeSaleTotals(conn, tr, c.header);
        else
            money::computePurchaseTotals(conn, tr, c.header);
        return true;
    });
}

}  // namespace

std::vector<Candidate> findCandidates(db::Connection& conn) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT T.PANMAE_TOP_COUNT, T.GOGAEKCOUNT, T.JUNPU_GUBUN FROM PANMAETOP T "
                       "WHERE (T.JUNPU_GUBUN = 3 OR T.JUNPU_GUBUN = 4) AND T.PANMAEDATE > ? "
                       "AND EXISTS (SELECT 1 FROM GOGAEK G WHERE G.GOGAEKCOUNT = T.GOGAEKCOUNT) "
                       "AND EXISTS (SELECT 1 FROM PANMAE P "
                       "WHERE P.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT) "
                       "ORDER BY T.GOGAEKCOUNT, T.PANMAEDATE, T.PANMAE_TOP_COUNT"),
        {kCutDate});
    std::vector<Candidate> out;
    out.reserve(r.rows.size());
    for (const db::Row& row : r.rows)
        out.push_back({row[0].toInt(), row[1].toInt(), row[2].toInt()});
    return out;
}

Result retidyCollectionSlips(db::Connection& conn, const money::ProgressFn& progress) {
    Result res;
    if (!takeMarker(conn)) return res;
    res.ran = true;

    const std::vector<Candidate> slips = findCandidates(conn);
    QSet<int> distinct;
    for (const Candidate& c : slips) distinct.insert(c.customer);
    const int maximum = int(slips.size() + size_t(distinct.size()));
    int step = 0;
    auto advance = [&] {
        ++step;
        if (progress) progress(step, maximum);
    };

    std::vector<int> converted;  // customers in the order met
    auto walkConverted = [&] {
        for (int customer : converted) {
            money::recomputeCustomerBalance(conn, customer);
            ++res.customersWalked;
            advance();
        }
        // Each slip committed apart: the slip lists are told once, at the end.
        if (res.converted > 0) emit changes().slipsChanged(-1);
    };
    try {
        for (const Candidate& c : slips) {
            if (convert(conn, c)) {
                ++res.converted;
                if (converted.empty() || converted.back() != c.customer)
                    converted.push_back(c.customer);
            }
            advance();
        }
    } catch (...) {
        // What was converted before the error gets its balance; the error is the one to report.
        try {
            walkConverted();
        } catch (...) {
        }
        throw;
    }
    walkConverted();
    return res;
}

}  // namespace vimbo::customers::retidy
