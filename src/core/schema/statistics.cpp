/*
 * Refreshes the engine's index statistics and judges when they need it again. The growth counters
 * and the marks noted at the last refresh share MAX_TABLE_DB, so staleness is a comparison of two
 * rows per watched table. Both compute variants collect the statements, run them, store the
 * current counters as marks and then clear the statement cache.
 */
#include "core/schema/statistics.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

#include "core/backup/exitbackup.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"

namespace vimbo::schema {

// A table added here has no mark yet, so indexStatisticsStale reports true until the next compute
// writes one.
const QStringList& watchedTables() {
    static const QStringList t{QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE"),
                               QStringLiteral("GOGAEK"), QStringLiteral("JAEPUM")};
    return t;
}

QString statisticsMark(const QString& table) { return QStringLiteral("STATISTICS_AT_") + table; }

namespace {

// Counter values by name, of the watched tables and their marks.
QHash<QString, qint64> counterValues(db::Connection& conn, db::Transaction* tr) {
    // Names and params must grow in step: each table adds two placeholders and two values, so four
    // tables give eight of each.
    QStringList names;
    db::Params params;
    for (const QString& t : watchedTables()) {
        names << QStringLiteral("?") << QStringLiteral("?");
        params << t << statisticsMark(t);
    }
    QHash<QString, qint64> out;
    // A NULL count is left out and so looks the same as a missing row. Names are trimmed so that
    // padding cannot break the lookups by key.
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT TABLE_NAME, MAX_COUNT FROM MAX_TABLE_DB WHERE "
                                    "TABLE_NAME IN (%1)")
                         .arg(names.join(QStringLiteral(", "))),
                     params, tr)
             .rows)
        if (!r[1].isNull()) out.insert(r[0].toString().trimmed(), r[1].toLongLong());
    return out;
}

}  // namespace

bool indexStatisticsStale(db::Connection& conn) {
    const QHash<QString, qint64> v = counterValues(conn, nullptr);
    for (const QString& t : watchedTables()) {
        const auto mark = v.constFind(statisticsMark(t));
        if (mark == v.constEnd()) return true;
        const qint64 now = v.value(t, 0), then = *mark;
        // Growth must reach a quarter of the mark, but at least the floor. With a mark of 40000
        // and a floor below 10000, the counter has to reach 50000.
        if (now - then >= std::max<qint64>(kStaleGrowthFloor, then / 4)) return true;
    }
    return false;
}

namespace {

// SET STATISTICS of every active index of our own but those in skip.
QStringList statisticsStatements(db::Connection& conn, db::Transaction* tr,
                                 const QSet<QString>& skip) {
    // Inactive indexes are left alone: the engine refuses them.
    const db::QueryResult indexes = conn.select(
        QStringLiteral(
            "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
            "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY RDB$INDEX_NAME"),
        {}, tr);
    // Dialect 1 takes no quoted names: a name of anything but letters,
    // digits, '_' and '$' is not one of ours and is left alone.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList statements;
    for (const db::Row& r : indexes.rows) {
        const QString name = r[0].toString();
        // The name is pasted into the SQL text, as an identifier cannot be a bound parameter. The
        // match is case-sensitive, so names with lower-case letters are skipped too.
        if (plain.match(name).hasMatch() && !skip.contains(name))
            statements << QStringLiteral("SET STATISTICS INDEX %1").arg(name);
    }
    return statements;
}

// A watched table without a counter gets a mark of 0, so that its missing mark does not keep the
// statistics stale forever.
void recordCounters(db::Connection& conn, db::Transaction& tr) {
    const QHash<QString, qint64> v = counterValues(conn, &tr);
    for (const QString& t : watchedTables()) {
        const QString mark = statisticsMark(t);
        // Capped before narrowing to int: a counter of 3000000000 is stored as 2147483647 instead
        // of wrapping.
        const QVariant now = int(std::min<qint64>(v.value(t, 0), INT_MAX));
        // No row updated means the mark does not exist yet, so it is inserted.
        if (conn.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = ?"),
                         {now, mark}, &tr) == 0)
            conn.execute(QStringLiteral("INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, "
                                        "YEAR_DATE) VALUES (?, ?, '0')"),
                         {mark, now}, &tr);
    }
}

}  // namespace

int computeIndexStatistics(db::Connection& conn) {
    const QStringList statements = statisticsStatements(conn, nullptr, {});
    // One transaction: a commit each would wait for the disk each time.
    if (!statements.isEmpty()) conn.executeDdl(statements);
    // Runs even when there was no index to refresh, since the marks are what ends the stale state.
    db::runInTransaction(conn, [&](db::Transaction& tr) { recordCounters(conn, tr); });
    // Statements prepared before keep the plans of the old figures.
    conn.clearStatementCache();
    return int(statements.size());
}

// Does the same work inside the caller's transaction, which is not committed here. Indexes named
// in builtInTr are skipped and not counted in the result.
int computeIndexStatistics(db::Connection& conn, db::Transaction& tr,
                           const QSet<QString>& builtInTr) {
    const QStringList statements = statisticsStatements(conn, &tr, builtInTr);
    for (const QString& sql : statements) conn.executeDdl(sql, tr);
    recordCounters(conn, tr);
    conn.clearStatementCache();
    return int(statements.size());
}

bool indexStatisticsDue(db::Connection& conn) {
    // The location test comes first, so the counters of a database elsewhere are not queried.
    return backup::databaseOnThisPc(conn.databaseName()) && indexStatisticsStale(conn);
}

}  // namespace vimbo::schema
