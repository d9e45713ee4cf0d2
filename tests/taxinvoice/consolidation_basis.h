#pragma once
// A consolidation's basis for tests that hand over the slips themselves.
#include <vector>

#include "core/db/fbconnection.h"
#include "taxinvoice/consolidation.h"

namespace vimbo::test {

// What "일괄집계" of the customer's sales over the days of the given slips
// read: those slips as they stand (the test names exactly the period's
// available slips, or slips another invoice holds, which is refused first).
inline taxinvoice::ConsolidationBasis basisOf(db::Connection& c, int customer,
                                              const std::vector<int>& slips) {
    taxinvoice::ConsolidationBasis b;
    b.request.customerKey = customer;
    b.request.invoiceKind = QStringLiteral("1");
    for (int slip : slips) {
        const db::QueryResult r = c.select(
            QStringLiteral("SELECT PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, IBGUM_PAY1 "
                           "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {slip});
        if (r.rows.empty()) continue;
        const db::Row& v = r.rows[0];
        const QDate day = v[0].toDateTime().date();
        if (!b.request.from.isValid() || day < b.request.from) b.request.from = day;
        if (!b.request.to.isValid() || day > b.request.to) b.request.to = day;
        auto n = [](const QVariant& x) { return x.isNull() ? 0.0 : x.toDouble(); };
        b.summed.push_back({slip, n(v[1]), n(v[2]), n(v[3]), n(v[4])});
    }
    return b;
}

}  // namespace vimbo::test
