#pragma once
// What the period totals windows share below their windows: the filter of
// the strip above every member (period, kind, slip category, warehouse), the
// conditions each filter adds to a select over the slip headers (alias PT),
// one GROUP BY that gives every member its group rows, the one rule by which
// a group row lists its slips, the balance carried over from before the
// period and the summary panel's twelve values. Nothing here writes; a
// receivable or running balance a list shows is computed by its statement
// where the stored one lags (core/money/shownfigures.h).
//
//   TotalsWindow::RzBitBtn89Click (every member)  -> groupRows, carriedOver, summarize
//   <member>::Button1Click (slips of the group)   -> groupSlips
//   TOP_GUBUN_RzComboBox1 / ChangGo_RzComboBox1 drop-down -> categoryEntries, warehouseEntries
//   RzBitBtn95 / RzBitBtn96 / RzBitBtn4            -> periodButton
//
// A member adds its grouping (a Grouping value) and its own lists; it never
// repeats the conditions or the sums. A run reads in one read-only snapshot
// (inSnapshot), so rows, panel and carry-over agree.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::reports {

// The first item of every filter list: no condition.
inline const QString kAllEntries = QStringLiteral("전체 보기");

struct TotalsFilter {
    QDate from, to;     // both days included
    int kindItem = 0;   // List_RzComboBox1's index; -1 (none chosen) counts as 0
    QString category;   // TOP_GUBUN_RzComboBox1's text; empty or kAllEntries: none
    QString warehouse;  // ChangGo_RzComboBox1's text; empty or kAllEntries: none
};

// A select under construction: SQL lines with :NAME parameters and their values.
// Every value a user chose travels as a parameter.
struct Select {
    QString sql;
    QHash<QString, QVariant> params;

    Select& add(const QString& line);
    // " WHERE condition" the first time, " AND condition" after.
    Select& where(const QString& condition);
    Select& bind(const QString& name, const QVariant& value);
    bool hasWhere = false;
};

// Runs a select in tr (nullptr: the connection's read transaction).
db::QueryResult run(db::Connection& conn, const Select& select, db::Transaction* tr = nullptr);
// The select's parameters in the order its SQL names them.
db::Params positionalParams(const Select& select);

// The condition lines a select takes from the filter.
enum Clause : unsigned {
    Period = 1u << 0,            // PT.PANMAEDATE >= :GDate1 AND < :GDate2 (start, end + 1)
    BaseKinds = 1u << 1,         // kinds 3 to 6
    Kind = 1u << 2,              // the kind list's condition
    Category = 1u << 3,          // PT.TOP_CHAMGO_GUBUN_S = :A_T_GUBUN2 when chosen
    Warehouse = 1u << 4,         // the JAE_CHANG_NAME T_Chang join by number, always; the
                                 // name = :A_ChangGo_GuBun when chosen (FROM names T_Chang)
    Unfinished = 1u << 5,        // PT.PANMAENAME <> :Top_PanMaeName
    UnfinishedOrNull = 1u << 6,  // the same, keeping headers without a name
    QuotationKind = 1u << 7,     // PT.JUNPU_GUBUN = :A_JUNPU_GUBUN (9 + the kind item)
};

void appendConditions(Select& select, const TotalsFilter& filter, unsigned clauses);

// The kind list: five items, or eight with the money items of the date and
// customer windows.
QStringList kindItems(bool withMoneyItems);
// The condition of a kind item (-1 and unknown items: kinds 3 to 6).
QString kindCondition(int item);
QString baseKindsCondition();

// One member's axis: how its group rows are made and how a row finds its slips.
struct GroupKey {
    enum class Match {
        Equal,  // the row's value, NULL finding NULL
        Day,    // the row's day, any time of it
    };
    QString expression;  // over PT and the grouping's tables
    QString column;      // the column name of the group row (upper case)
    Match match = Match::Equal;
    // Grouped by: false for a key the other keys decide (a customer's
    // receivable as shown, by the customer's key).
    bool grouped = true;
};

struct Grouping {
    std::vector<GroupKey> keys;
    QString tables;          // further FROM entries (", GOGAEK GG"); T_Chang comes with Warehouse
    QStringList conditions;  // always (joins of those tables, fixed limits)
    QStringList extraSums;   // "COALESCE(SUM(PT.PANMAEPAY), 0) PANMAEPAY"
    QString order;           // ORDER BY of the group rows (no keyword)
    unsigned clauses = Period | BaseKinds | Kind | Category | Warehouse;
    // The member's box (salesperson, region ...): the condition, with one
    // :NAME parameter bound to the box's text when that is not empty.
    QString boxCondition;
    QString boxParam;
};

// The fifteen columns of a group row after its keys.
const QStringList& groupSumColumns();

// One row per group: the keys, the sums (NULL amounts count 0) and the
// grouping's extra sums, by one GROUP BY.
db::QueryResult groupRows(db::Connection& conn, const Grouping& grouping,
                          const TotalsFilter& filter, const QString& box = {},
                          db::Transaction* tr = nullptr);
// The select groupRows runs. The Warehouse clause names the warehouses by
// their numbers (appendWarehouseKeys, read in tr): no header is joined to its
// warehouse's row; a grouping by that row joins it to the groups.
Select groupRowsSelect(db::Connection& conn, const Grouping& grouping, const TotalsFilter& filter,
                       const QString& box = {}, db::Transaction* tr = nullptr);

// The seven sums the fifteen are worked out from, "COALESCE(SUM(PT.X), 0) X",
// and the fifteen columns worked out from them where a derived table (alias)
// already holds them: summed once a group, the same figures as groupRows'.
QStringList groupBaseSums();
QString groupSumsFrom(const QString& alias);
// The same fifteen worked out in memory from the seven (in groupBaseSums'
// order), appended to row in groupSumsFrom's order (groupSumColumns): the
// engine's arithmetic on each group costs more than its sums.
void appendGroupSums(const std::array<double, 7>& base, db::Row& row);

// The Warehouse clause without the join: the header's number among the
// warehouses' (the chosen one's) numbers, read in tr. Per header a few
// comparisons instead of a look-up of the warehouse row.
void appendWarehouseKeys(db::Connection& conn, Select& select, const TotalsFilter& filter,
                         db::Transaction* tr = nullptr);

// The key values of a group row, in the grouping's key order.
QVariantList groupKey(const Grouping& grouping, const db::QueryResult& rows, size_t row);

// The slips a group row counts, less the unfinished ones (a header without a
// name stays): the row's tables, clauses, conditions, box and key. Without a
// key (nullptr): the same headers of the whole period. columns: the select
// list over PT (and T_Chang with Warehouse); order: the ORDER BY (no keyword).
Select groupSlipsSelect(const Grouping& grouping, const QVariantList* key,
                        const TotalsFilter& filter, const QString& box, const QString& columns,
                        const QString& order);
// The running balances among the columns (T28N1, TOPGITAN3) as shown
// (money::shownSlipColumns).
db::QueryResult groupSlips(db::Connection& conn, const Grouping& grouping, const QVariantList* key,
                           const TotalsFilter& filter, const QString& box, const QString& columns,
                           const QString& order, db::Transaction* tr = nullptr);


// Runs a select that has no ORDER BY yet and puts its rows in order: here,
// when order is a list of plain ascending columns ("PT.X, PS_1.Y") that holds
// unique (a column no two rows share), for the engine sorts whole wide rows,
// which costs more than reading them; by the engine otherwise. An order item
// is found in the rows under its column name, or under resultNames' name for
// it (an empty name: not there).
db::QueryResult runOrdered(db::Connection& conn, Select select, const QString& order,
                           const QString& unique, const QHash<QString, QString>& resultNames = {},
                           db::Transaction* tr = nullptr);

// The fifteen sums (one row) over exactly the headers groupSlips lists.
db::QueryResult slipTotals(db::Connection& conn, const Grouping& grouping, const QVariantList* key,
                           const TotalsFilter& filter, const QString& box = {},
                           db::Transaction* tr = nullptr);

// groupSlipsSelect with further tables and conditions (the line lists join
// PANMAE to the same headers).
Select slipsSelect(const Grouping& grouping, const QVariantList* key, const TotalsFilter& filter,
                   const QString& box, const QString& columns, const QString& order,
                   const QString& moreTables, const QStringList& moreConditions);

// The filter lists: kAllEntries, then the slip categories in their order, or
// the warehouses 1 to 6 by number (only those can be chosen).
QStringList categoryEntries(db::Connection& conn);
QStringList warehouseEntries(db::Connection& conn);

// "이전미수집계": the slips' receivable less payable of kinds 3 to 6 dated
// before the start, and every customer's opening receivable. No filter
// applies. Members that take whole won round each part themselves. The
// slips' part comes from the customers' month sums up to the month before the
// start's, the slips without a customer's sums before that month, and the
// slips of that month before the start: no customer's history before is
// read. Until the sums are made (monthsums.h), every slip before the start.
// Each part is the exact decimal sum, to the hundredth as the month sums
// count (every slip's amount to the hundredth), and so is the whole: a sum
// of exactly x.5 won reaches a member's rounding as x.5, not a hair below.
struct CarriedOver {
    double slips = 0;
    double opening = 0;
    double total() const;
};
// A part of the carry-over, or its whole, to the hundredth.
double carriedPart(double value);
CarriedOver carriedOver(db::Connection& conn, const QDate& start, db::Transaction* tr = nullptr);
// Its slips' part alone, for a member that sums the opening receivables as it
// reads the customers for its rows.
double carriedOverSlips(db::Connection& conn, const QDate& start, db::Transaction* tr = nullptr);

// The summary panel (RzPanel1_Top_0 .. 11) over a run's group rows.
struct Summary {
    int count = 0;          // 검색수
    double carried = 0;     // 이전미수집계 (set by the caller)
    double sales = 0;       // 판매[매출]
    double collected = 0;   // 기간수금
    double salesDc = 0;     // 판매DC
    double receivable = 0;  // 기간미수금: Σ (sales − (DC + collected))
    double purchases = 0;   // 구매[매입]
    double paid = 0;        // 기간지급금
    double purchaseDc = 0;  // 구매DC
    double payable = 0;     // 기간미지급금: Σ (purchases − (DC + paid))
    double balance = 0;     // 기간미수집계: receivable − payable
    double profit = 0;      // 판매 이익
};
Summary summarize(const db::QueryResult& rows);
// The twelve panel texts in RzPanel1_Top_0 .. 11 order: amounts " #,0" and a
// blank ("0 " when there are no rows), the count with " 건"; the carried-over
// balance always as an amount.
QStringList panelTexts(const Summary& summary);

// " #,0" followed by one blank.
QString amountText(double value);
// The count followed by " 건".
QString countText(int count);

// The period buttons from the working date.
enum class PeriodButton {
    PreviousMonth,  // "전월": the whole previous month
    CurrentMonth,   // "당월": the month's first day to the working date
    TwoMonthsBack,  // "전전": the whole month before the previous one
};
struct PeriodRange {
    QDate from, to;
};
PeriodRange periodButton(PeriodButton button, const QDate& workingDate);

// Runs work(Transaction&) in one read-only snapshot and returns its result.
template <class Work>
auto inSnapshot(db::Connection& conn, Work&& work)
    -> decltype(work(std::declval<db::Transaction&>())) {
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    auto tr = conn.begin(o);
    if constexpr (std::is_void_v<decltype(work(*tr))>) {
        work(*tr);
        tr->commit();
    } else {
        auto result = work(*tr);
        tr->commit();
        return result;
    }
}

}  // namespace vimbo::reports
