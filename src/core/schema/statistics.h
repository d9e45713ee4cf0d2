#pragma once
// Index statistics kept by the program. Every index is made on an empty
// table, and the engine never computes an index's selectivity by itself: a
// database left alone keeps the statistics of an empty table for life, and
// the engine's choice between two indexes of a big table is then a guess.
// They are computed when a database is created and again at sign-in (the
// update's first included) once the slips, lines, customers or products have
// grown by a quarter since the last time (each table's key counter, recorded
// in a row of our own in MAX_TABLE_DB) or were never computed; in network
// mode only on the PC that holds the database, as the exit backup decides.
//
//   createFreshDatabase -> computeIndexStatistics
//   runSignInUpgrade    -> indexStatisticsDue, computeIndexStatistics
#include <QSet>
#include <QString>
#include <QStringList>

namespace vimbo::db {
class Connection;
class Transaction;
}

namespace vimbo::schema {

// The tables whose growth is watched, by their key counters.
const QStringList& watchedTables();
// The marker row of a watched table: MAX_COUNT holds its counter at the last
// computation.
QString statisticsMark(const QString& table);

// True when a watched table's counter has grown by a quarter, and by at
// least kStaleGrowthFloor keys, since the last computation, or when none was
// recorded.
constexpr int kStaleGrowthFloor = 1000;
bool indexStatisticsStale(db::Connection& conn);

// Recomputes the selectivity of every index of our own (SET STATISTICS
// INDEX), records the counters and forgets conn's prepared statements, whose
// plans were made with the old figures. Returns the number of indexes.
int computeIndexStatistics(db::Connection& conn);
// The same in tr, left open, but for the indexes tr builds (builtInTr): the
// engine computes an index's figures as it builds it.
int computeIndexStatistics(db::Connection& conn, db::Transaction& tr,
                           const QSet<QString>& builtInTr);

// At sign-in: stale, and the database lies on this PC.
bool indexStatisticsDue(db::Connection& conn);

}  // namespace vimbo::schema
