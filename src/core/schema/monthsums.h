#pragma once
// Closing sums per month, which the period totals read for what lies before
// (or after) their period instead of all the history there. Triggers keep
// them in the transaction of every write of a slip header or line, so a slip
// saved, changed, moved or deleted in a past month corrects the months from
// its own on, whichever routine wrote it:
//   GOGAEK_MONTH_SUM, per customer (GOGAEKCOUNT) and month: the receivable
//     (TOP_PANMAE_MISU_PAY) and payable (TOP_MAEIB_MISU_PAY) of the slips of
//     kinds 3 to 6 dated up to the month's end (the totals' carry-over);
//   JAEPUM_MONTH_SUM, per product (JAEPUMCOUNT) and month: the stock movement
//     of the lines dated up to the month's end, (bought − returned out) −
//     (sold − returned in) (MOVED), and of those the stock keeper's lines
//     (KEEPER_MOVED) (the product totals' opening stock).
// A month is yyyymm (SUM_MONTH). The row of month kAllMonths holds a key's
// sums over every month and the latest month changed (LAST_MONTH); a month
// before that has a row when something changed in it or it was the latest
// once, and a month without one has its predecessor's sums. A save in the
// latest month (the usual one) writes the row of all months alone; every
// change of a key updates it first, so two transactions changing one key take
// turns. A key's sums up to the end of month m: its row of all months when
// LAST_MONTH <= m, else its latest row before m + 1 (none: 0).
//
// Only keys whose rows a save already holds have sums: customers (0 and up,
// the rows money::holdCustomer locks) and products (1 and up, the rows
// stock::lockProducts locks). Slips without a customer, free-text lines (-1)
// and lines without a product would otherwise meet every PC's save on one
// row; the totals read those from the slips and lines themselves. Rows
// without a date count nowhere, as no total reads them either.
//
// The sums are exact: each amount counts rounded to a hundredth of a won and
// each quantity to a ten-thousandth, and every sum is rounded again as it is
// written, so a DOUBLE PRECISION sum (the business database's dialect has no
// wider exact type) holds the decimal sum exactly, and a slip added and taken
// away leaves nothing behind.
//
// The sums are complete once the mark row kMonthSumsMark holds
// kMonthSumsVersion: makeMonthSums writes it in the transaction that makes
// the routines and fills the tables. Until then the totals work their
// figures out from the slips and lines.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

#include "core/schema/schema.h"

namespace vimbo::db {
class Connection;
class Transaction;
class RawRow;
}  // namespace vimbo::db

namespace vimbo::schema {

constexpr int kAllMonths = 999999;

// The mark row of MAX_TABLE_DB and the sums' present form.
inline constexpr char kMonthSumsMark[] = "MONTH_SUMS";
constexpr int kMonthSumsVersion = 2;

// Decimals an amount (customers' sums) and a quantity (products') count with.
constexpr int kAmountPlaces = 2;
constexpr int kQuantityPlaces = 4;

// yyyymm of a date.
inline int monthOf(const QDate& d) { return d.year() * 100 + d.month(); }

// Whether a key has sums, and whether it has none: SQL over the key's column
// (an index on it serves both), and a product key's value.
QString customerHasSums(const QString& key);
QString customerLacksSums(const QString& key);
QString productHasSums(const QString& key);
QString productLacksSums(const QString& key);
bool productHasSums(const QVariant& key);

// A key's sums up to the end of the month before :M, as an expression over
// its row of all months as A; sum is a sum column, or an expression of them
// with %1 for the table's alias.
QString sumsBeforeMonthSql(const QString& table, const QString& key, const QString& sum);

// Each of keys' rows of all months in table, looked up by key a bounded
// number a statement: row gets the key, then columns (a select list over the
// row as A, which may name :M, here `month`, as sumsBeforeMonthSql does).
void forEachAllMonthsRow(db::Connection& conn, db::Transaction& tr, const QString& table,
                         const QString& key, const QString& columns, int month,
                         const QList<qint64>& keys,
                         const std::function<void(const db::RawRow&)>& row);

// The month before m (yyyymm).
inline int monthBefore(int m) { return m % 100 == 1 ? m - 89 : m - 1; }

// Each of keys' sums up to the end of the month before `month`, as the value
// of sum (an expression of the sum columns with %1 for the table's alias),
// for keys whose latest month is `month` or later: for the others their row
// of all months holds it. The months before `month` are read one at a time
// down by their index (a key's latest of them holds its sums) while reading a
// month costs fewer pages than looking each key still open up in its own
// months, until a month without rows; the rest are looked up, a bounded
// number a statement. A key without a month before `month` has 0.
// monthRows: about how many rows a month holds.
QHash<qint64, double> sumsBeforeMonth(db::Connection& conn, db::Transaction& tr,
                                      const QString& table, const QString& key, const QString& sum,
                                      int month, const QList<qint64>& keys, qsizetype monthRows);

// Whether the totals may read the sums, as tr (or a transaction of its own)
// sees the database.
bool monthSumsReady(db::Connection& conn, db::Transaction* tr = nullptr);

// What a transaction that fills the sums anew holds from its start
// (db::reserving): the sums and every table whose writers reach
// them, in the writers' lock order. Another PC's save then waits for the fill
// at its first write, and its own change lands on the filled sums after the
// commit; no row it makes meanwhile can meet the fill's.
QStringList monthSumsRebuildTables();

// Makes the sums whole in tr: the routines created or altered, both tables
// filled anew from the slips and lines, and the mark. All of it counts from
// tr's commit or not at all; the tables must exist before tr, which holds
// monthSumsRebuildTables() (db::reserving). step(0, of) first, then step(done, of) after each
// statement.
void makeMonthSums(db::Connection& conn, db::Transaction& tr,
                   const std::function<void(int done, int of)>& step = {});

// For a bulk write in one transaction (a data reset, a database import):
// the triggers leave the sums alone in tr, whose rows come out of date order
// and would correct every later month each, until refillMonthSums rebuilds
// them from what tr then sees and lets the triggers keep them again. tr
// holds monthSumsRebuildTables() (db::reserving), so other PCs' saves wait
// for it.
void suspendMonthSums(db::Connection& conn, db::Transaction& tr);
void refillMonthSums(db::Connection& conn, db::Transaction& tr);

}  // namespace vimbo::schema
