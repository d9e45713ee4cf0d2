#pragma once
// More years of a seeded shop: copies of a span of its slips and their lines
// moved by whole years, for benchmarks that show what a run reads does not
// grow with the history around it.
#include <QDate>
#include <QString>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::bench {

// Copies the headers dated from `from` up to (not including) `to` that
// `which` picks (an SQL condition on PANMAETOP, or empty for all) and their
// lines, once for each entry of years, dated that many years later (earlier
// when negative) and keyed apart from every other copy. The month sums are
// rebuilt once for each copy; the old record versions are swept at the end.
// Balances and stock are left as the copies' rows hold them.
void addHistory(db::Connection& conn, const QDate& from, const QDate& to,
                const std::vector<int>& years, const QString& which = {});

}  // namespace vimbo::bench
