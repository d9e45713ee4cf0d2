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
// LAST_MONTH <= m, else its latest row before m + 1 (none: 0). Slips and
// lines without a customer or product count under kNoKey; those without a
// date count nowhere, as no total reads them either.
#include <QDate>
#include <QString>
#include <string>
#include <vector>

#include "core/schema/schema.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::schema {

constexpr int kAllMonths = 999999;
constexpr int kNoKey = -2147483647;

// yyyymm of a date.
inline int monthOf(const QDate& d) { return d.year() * 100 + d.month(); }

// The procedures that add to a key's months, then the triggers that call them.
const std::vector<Trigger>& monthSumRoutines();

// A key's sums up to the end of the month before :M, as an expression over
// its row of all months as A; sum is a sum column, or an expression of them
// with %1 for the table's alias.
QString sumsBeforeMonthSql(const QString& table, const QString& key, const QString& sum);

// Fills both tables anew from the slips and lines (a database that had none).
std::vector<std::string> refillMonthSumsSql();

// For a bulk write in one transaction (a data reset, a database import):
// the triggers leave the sums alone in tr, whose rows come out of date order
// and would correct every later month each, until refillMonthSums rebuilds
// them from what tr then sees and lets the triggers keep them again. Other
// transactions keep theirs meanwhile.
void suspendMonthSums(db::Connection& conn, db::Transaction& tr);
void refillMonthSums(db::Connection& conn, db::Transaction& tr);

}  // namespace vimbo::schema
