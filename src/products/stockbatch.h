#pragma once
// The two bulk stock tools, in opposite directions:
//   the recompute sets each listed product's stock to what its slip lines add
//   up to ("현재고 일괄처리");
//   the bulk match keeps every stock and writes one adjustment slip of the
//   stock-keeping customer whose lines make the lines' sums equal the stock
//   ("일괄 재고관리 처리").
//
//   TJaePum_JaeGo_JungLi_Form::RzBitBtn1Click -> productKeysOfFilter, recomputeAllStock
//   TJaePum_JungLi_Form::RzBitBtn1Click -> bulkMatchStock
#include <QDate>
#include <functional>
#include <vector>

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
}

namespace vimbo::products {

// (done, total) after each product; may keep a window painting.
using BatchProgress = std::function<void(int done, int total)>;

struct RecomputeSummary {
    int candidates = 0;  // products whose stock the grouped sums found off
    int written = 0;     // products written
};
// The products of `keys` whose stock differs from their lines' sum: found by
// one grouped statement, then each locked, summed again and written in its
// own transaction (another PC's posting in between is counted, never
// written over). Lines found: HEUNJAEGO takes their sum, warehouse 1 the
// difference; none: every stock column 0. Under P_GuGaek5 "3" the sum is the
// per-product one of the product window's recompute.
RecomputeSummary recomputeAllStock(db::Connection& conn, const std::vector<int>& keys,
                                   const BatchProgress& progress = {});
// The keys of the product window's list under its in-use filter
// (0 "사용", 1 "중지", anything else all).
std::vector<int> productKeysOfFilter(db::Connection& conn, int inUse);

struct BulkMatchSummary {
    int slip = 0;   // the adjustment slip's key, 0 when none was needed
    int lines = 0;  // its lines
};
// Clears every product's opening stock and writes the adjustment slip dated
// `date`, all from one snapshot in one transaction, run again from the start
// on an update conflict.
BulkMatchSummary bulkMatchStock(db::Connection& conn, TDM1& dm, const QDate& date,
                                const BatchProgress& progress = {});

}  // namespace vimbo::products
