/*
 * Fills a test database with known rows and reads back what the stock routines made of them. Rows
 * go in through one INSERT builder that binds values and pastes names into the text; single cells
 * come back through one SELECT helper, which the number readers convert to double. The settings
 * helpers write to the program's settings and not to the database, so a test calls them before the
 * routine that is to read them.
 */
#pragma once
// Products, slips and lines for the stock tests, written with plain SQL and
// explicit keys, and the settings the stock routines read.
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/settings.h"

namespace stocktest {

using namespace vimbo;

inline QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Column names come from the tests themselves.
inline void insertRow(db::Connection& c, const char* table, const QVariantMap& cols) {
    // Names, marks and values grow in the same pass, so the nth question mark belongs to the nth
    // column. A QVariantMap iterates in key order: {B: 2, A: 1} gives (A,B) VALUES (?,?) with 1,
    // 2. An empty map would leave both brackets empty, so pass at least one column.
    QStringList names, marks;
    db::Params params;
    for (auto it = cols.begin(); it != cols.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        params << it.value();
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QLatin1String(table), names.join(','), marks.join(',')),
              params);
}

// The map is taken by value, so the caller's stays as it was. The key overwrites a JAEPUMCOUNT
// given in it, while the name and GUGAEK are filled in only when absent; key 7 without a name
// becomes 품목7.
inline QVariantMap product(int key, QVariantMap cols) {
    cols.insert(QStringLiteral("JAEPUMCOUNT"), key);
    if (!cols.contains(QStringLiteral("JAEPUMNAME")))
        cols.insert(QStringLiteral("JAEPUMNAME"), QStringLiteral("품목%1").arg(key));
    if (!cols.contains(QStringLiteral("GUGAEK")))
        cols.insert(QStringLiteral("GUGAEK"), QStringLiteral("."));
    return cols;
}

inline void insertProduct(db::Connection& c, int key, const QVariantMap& cols) {
    insertRow(c, "JAEPUM", product(key, cols));
}

// A purchase or sale line with the columns the first-in-first-out walk reads.
inline void insertLine(db::Connection& c, int key, int product, const QString& kind,
                       double quantity, double price, const QDateTime& date, double open = 0,
                       int header = 0) {
    // The amount is derived, so 3 at 1000 stores 3000 in PANMAEPAY. The open quantity is not
    // derived from the quantity: a line that is to start with some open must pass it.
    insertRow(c, "PANMAE",
              {{"PANMAE_COUNT", key},
               {"PANMAE_TOP_COUNT", header},
               {"JAEPUMCOUNT", product},
               {"SAEBU_GIBUN_NAME", kind},
               {"SURANG", quantity},
               {"DANGA", price},
               {"PANMAEPAY", quantity * price},
               {"PANMAEDATE", date},
               {"SB_SUN_INOUT_N", open},
               {"J_MAEIB_DANGA_SUN", 0.0}});
}

inline QVariant value(db::Connection& c, const char* table, const char* keyColumn, int key,
                      const QString& column) {
    return c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(column, QLatin1String(table), QLatin1String(keyColumn)),
                    {key});
}

// A NULL converts to 0 here, so an expected 0 does not tell an empty column from a stored zero.
inline double productNumber(db::Connection& c, int key, const QString& column) {
    return value(c, "JAEPUM", "JAEPUMCOUNT", key, column).toDouble();
}

inline double openQuantity(db::Connection& c, int line) {
    return value(c, "PANMAE", "PANMAE_COUNT", line, QStringLiteral("SB_SUN_INOUT_N")).toDouble();
}

// (layer, quantity) of a sale line's links, in the order they were made.
inline std::vector<std::pair<int, double>> links(db::Connection& c, int saleLine) {
    std::vector<std::pair<int, double>> out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT SB_SUN_IN_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N FROM "
                                 "SB_SUN_INOUT WHERE SB_SUN_OUT_PANMAE_COUNT = ? "
                                 "ORDER BY SB_SUN_INOUT_COUNT"),
                  {saleLine})
             .rows)
        out.emplace_back(r[0].toInt(), r[1].toDouble());
    return out;
}

// The settings every case starts from: several warehouses, moving average,
// no repricing, no cutting.
inline const QVariantMap& baseSettings() {
    static const QVariantMap m = {{"P_NEW_6", "2"},     {"P_MAEIB_DANGA4", "3"},
                                  {"P_NEW_1", "0"},     {"P_NEW_2", "0"},
                                  {"P_NEW_3", "0"},     {"P_NEW_4", "0"},
                                  {"P_NEW_5", "0"},     {"P_JAEPUM_GUBUN", QStringLiteral("없음")},
                                  {"P_JAEPUM_PAY", 100}};
    return m;
}

// Writes all nine base keys each time, with the overrides on top, so a base key changed by an
// earlier case returns to its start value. A key outside the base set keeps what was last written.
inline void applySettings(const QVariantMap& over) {
    QVariantMap all = baseSettings();
    for (auto it = over.begin(); it != over.end(); ++it) all[it.key()] = it.value();
    for (auto it = all.begin(); it != all.end(); ++it) settings::setLanCon1(it.key(), it.value());
}

// These two settings are not among the base ones, so applySettings does not reset them. The start
// date is written even when the switch is 0.
inline void setFifo(int on, const QString& from = QStringLiteral("2024-01-01")) {
    settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), on);
    settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), from);
}

}  // namespace stocktest
