/*
 * Turns a Grouping and a filter into SQL, runs it and works the rows up into the figures and texts
 * of the totals panels. A Select gathers statement text and named values, and run() turns the
 * names into positions just before execution. Group rows and slip lists share the helpers that
 * write the filter, the box and the warehouse conditions. The group sums are defined once, in a
 * template that yields either SQL text or numbers. The balance carried over takes a path of its
 * own, through the month sums when they are ready and through the slips when they are not.
 */
#include "reports/totalsframe.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/db/dataset.h"
#include "core/db/rowsort.h"
#include "core/displayformat.h"
#include "core/money/shownfigures.h"
#include "core/schema/monthsums.h"
#include "core/slips/slips.h"
#include "ledgers/linelists.h"

namespace vimbo::reports {

Select& Select::add(const QString& line) {
    // Pieces are parted by one space, so callers need no blanks at their ends.
    if (!sql.isEmpty()) sql += QLatin1Char(' ');
    sql += line;
    return *this;
}

Select& Select::where(const QString& condition) {
    // The first condition opens with WHERE and later ones with AND, so conditions must be added
    // after FROM and before GROUP BY or ORDER BY. As they are joined by AND, a condition
    // containing OR must bring its own brackets.
    add((hasWhere ? QStringLiteral("AND ") : QStringLiteral("WHERE ")) + condition);
    hasWhere = true;
    return *this;
}

Select& Select::bind(const QString& name, const QVariant& value) {
    // Names are stored in upper case, so GDate1 and GDATE1 are one entry, and binding a name again
    // replaces its value.
    params.insert(name.toUpper(), value);
    return *this;
}

db::Params positionalParams(const Select& select) {
    const db::NamedSql named = db::parseNamedParams(select.sql);
    db::Params out;
    // Takes one value for each name the parser lists, in its order. A parameter used several times
    // in the text is therefore bound only once, and a name that was not bound yields an empty
    // value.
    for (const QString& n : named.names) out << select.params.value(n);
    return out;
}

// The text and the values both come from parsing the same string, which keeps the markers and the
// values in step.
db::QueryResult run(db::Connection& conn, const Select& select, db::Transaction* tr) {
    return conn.select(db::parseNamedParams(select.sql).sql, positionalParams(select), tr);
}

namespace {

// Blank text and the "all" entry both mean that no choice was made. Surrounding spaces are
// ignored, as they are when the value is bound.
bool chosen(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && t != kAllEntries;
}

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

QString baseKindsCondition() {
    // Over whole numbers this is kinds 3 to 6.
    return QStringLiteral("(PT.JUNPU_GUBUN > 2 AND PT.JUNPU_GUBUN < 7)");
}

// The item is a position in kindItems. Position 0, and a number not listed, fall back to the base
// kinds. Pairs joined by OR stand in brackets because Select joins conditions with AND.
QString kindCondition(int item) {
    switch (item) {
        case 1:
            return QStringLiteral("(PT.JUNPU_GUBUN = 5)");
        case 2:
            return QStringLiteral("(PT.JUNPU_GUBUN = 5 OR PT.JUNPU_GUBUN = 3)");
        case 3:
            return QStringLiteral("(PT.JUNPU_GUBUN = 6)");
        case 4:
            return QStringLiteral("(PT.JUNPU_GUBUN = 6 OR PT.JUNPU_GUBUN = 4)");
        case 5:
            return QStringLiteral("(PT.JUNPU_GUBUN = 3)");
        case 6:
            return QStringLiteral("(PT.JUNPU_GUBUN = 4)");
        case 7:
            return QStringLiteral("(PT.JUNPU_GUBUN = 3 OR PT.JUNPU_GUBUN = 4)");
        default:
            return baseKindsCondition();
    }
}

// The money items come last, so positions 1 to 4 mean the same with or without them and agree with
// kindCondition.
QStringList kindItems(bool withMoneyItems) {
    QStringList items{kAllEntries, QStringLiteral("판매 보기"), QStringLiteral("판매/수금"),
                      QStringLiteral("구매 보기"), QStringLiteral("구매/지불")};
    if (withMoneyItems)
        items << QStringLiteral("수금 보기") << QStringLiteral("지불 보기")
              << QStringLiteral("수금/지불");
    return items;
}

// Each clause relies on the alias PT and on fixed parameter names. Clauses are added
// independently, so a caller may pass any set whose tables stand in its FROM list.
void appendConditions(Select& s, const TotalsFilter& f, unsigned clauses) {
    if (clauses & Period) {
        // Whole days: a date stored with a time of day still falls on its day.
        s.where(QStringLiteral("(PT.PANMAEDATE >= :GDate1 AND PT.PANMAEDATE < :GDate2)"));
        s.bind(QStringLiteral("GDate1"), dayStart(f.from));
        s.bind(QStringLiteral("GDate2"), dayStart(f.to.addDays(1)));
    }
    if (clauses & BaseKinds) s.where(baseKindsCondition());
    // Kind and QuotationKind read the same kindItem in different ways, the one as a choice among
    // the base kinds, the other as an offset from 9.
    if (clauses & Kind) s.where(kindCondition(f.kindItem));
    if (clauses & QuotationKind) {
        s.where(QStringLiteral("(PT.JUNPU_GUBUN = :A_JUNPU_GUBUN)"));
        // Position 0 is kind 9 and position 6 is kind 15. A negative position, as a list without a
        // selection gives, counts as the first item.
        s.bind(QStringLiteral("A_JUNPU_GUBUN"), 9 + std::max(0, f.kindItem));
    }
    if ((clauses & Category) && chosen(f.category)) {
        s.where(QStringLiteral("(PT.TOP_CHAMGO_GUBUN_S = :A_T_GUBUN2)"));
        s.bind(QStringLiteral("A_T_GUBUN2"), f.category.trimmed());
    }
    // The caller's FROM list must hold JAE_CHANG_NAME as T_Chang, as the condition below joins it
    // to the headers.
    if (clauses & Warehouse) {
        // A header whose number names no warehouse is in no total.
        s.where(QStringLiteral("(PT.JAEPUM_SAEBU_CHANGGO_INT = T_Chang.JAE_N_COUNT)"));
        if (chosen(f.warehouse)) {
            s.where(QStringLiteral("(T_Chang.JAEGO_JANGSO_NAME = :A_ChangGo_GuBun)"));
            s.bind(QStringLiteral("A_ChangGo_GuBun"), f.warehouse.trimmed());
        }
    }
    if (clauses & (Unfinished | UnfinishedOrNull)) {
        // In SQL a NULL name is neither equal nor unequal to the mark, so the plain form drops
        // such headers and the other form keeps them. If both flags are set, the one that keeps
        // NULL wins.
        s.where(clauses & UnfinishedOrNull
                    ? QStringLiteral("(PT.PANMAENAME <> :Top_PanMaeName OR PT.PANMAENAME IS NULL)")
                    : QStringLiteral("(PT.PANMAENAME <> :Top_PanMaeName)"));
        s.bind(QStringLiteral("Top_PanMaeName"), Slip_Writing_Mark);
    }
}

namespace {

// A sum of a header column; an old database's NULL amounts count 0.
QString sum(const char* column) {
    // SUM is also NULL when no row matches, so the COALESCE around it gives 0 for an empty
    // selection too.
    return QStringLiteral("COALESCE(SUM(PT.%1), 0)").arg(QLatin1String(column));
}

// The order must match the way groupSums takes its array apart, because only the position says
// which sum is which.
const char* const kBaseSums[] = {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_MAEIB_PAY",
                                 "MAEIB_MISU_PAY", "DCPAY_2",    "GITAPAY4"};

// An expression of SQL text that the group sums below are written in.
struct Sql {
    QString text;
};
Sql operator+(const Sql& a, const Sql& b) {
    // Each step puts its own brackets around the result, so nested differences keep their meaning
    // as text: a - (b + c) comes out as "(a - (b + c))".
    return {QStringLiteral("(%1 + %2)").arg(a.text, b.text)};
}
Sql operator-(const Sql& a, const Sql& b) {
    return {QStringLiteral("(%1 - %2)").arg(a.text, b.text)};
}

// The fifteen group sums worked out from the seven base sums (in kBaseSums'
// order), each with its column: one arithmetic for the SQL and for memory.
template <class V>
std::array<std::pair<const char*, V>, 14> groupSums(const std::array<V, 7>& base) {
    // The names below are tied to the base sums by position alone, in the order of kBaseSums.
    const V &sales = base[0], &collected = base[1], &dc1 = base[2], &purchases = base[3],
            &paid = base[4], &dc2 = base[5], &profit = base[6];
    // Works on numbers and, through the operators above, on SQL text. Sales 100, collected 60 and
    // discount 10 leave a receivable of 30; purchases 50, paid 20 and discount 5 leave a payable
    // of 25.
    const V receivable = sales - (collected + dc1);
    const V payable = purchases - (paid + dc2);
    // The order here sets the column order in the SQL, in groupSumColumns and in appendGroupSums
    // together. With the figures above the period balance is 30 - 25 = 5, and a profit of 30 gives
    // SIL_SUN = 30 - (10 - 5) = 25.
    return {{{"TOP_PANMAE_PAY", sales},
             {"IBGUM_PAY1", collected},
             {"DCPAY_1", dc1},
             {"TOP_PANMAE_MISU_PAY", receivable},
             {"TOP_MAEIB_PAY", purchases},
             {"MAEIB_MISU_PAY", paid},
             {"DCPAY_2", dc2},
             {"TOP_MAEIB_MISU_PAY", payable},
             {"GITAPAY4", profit},
             {"JIB_TOP_P_M", sales - purchases},
             {"JIB_TOP_S_J", collected - paid},
             {"JIB_TOP_PAY_DC", dc1 - dc2},
             {"JIB_TOP_GIGAN_MISU_JIB", receivable - payable},
             {"SIL_SUN", profit - (dc1 - dc2)}}};
}

// The fifteen group sums, each base sum given by base(column).
QString sumsList(const std::function<QString(const char*)>& base) {
    // The callback decides what a base sum looks like in the text, either a SUM over the headers
    // or a column of an inner select. The arithmetic around it stays the same.
    std::array<Sql, 7> bases;
    for (size_t i = 0; i < bases.size(); ++i) bases[i] = {base(kBaseSums[i])};
    QStringList out;
    for (const auto& [column, value] : groupSums(bases))
        out << value.text + QLatin1Char(' ') + QLatin1String(column);
    return out.join(QStringLiteral(", "));
}

QString sumsList() {
    return sumsList([](const char* c) { return sum(c); });
}

// The grouping's own tables are appended as they stand, so their text must bring its leading comma
// or JOIN.
QString fromList(const Grouping& g) {
    QString from = QStringLiteral("FROM PANMAETOP PT");
    if (g.clauses & Warehouse) from += QStringLiteral(", JAE_CHANG_NAME T_Chang");
    return from + g.tables;
}

// The grouping's own conditions and its box.
void appendOwn(Select& s, const Grouping& g, const QString& box) {
    for (const QString& c : g.conditions) s.where(c);
    // The box counts only if the grouping has a condition for it and the box is not blank. It is
    // bound trimmed under the grouping's parameter name.
    if (!g.boxCondition.isEmpty() && !box.trimmed().isEmpty()) {
        s.where(g.boxCondition);
        s.bind(g.boxParam, box.trimmed());
    }
}

}  // namespace

db::QueryResult groupRows(db::Connection& conn, const Grouping& g, const TotalsFilter& f,
                          const QString& box, db::Transaction* tr) {
    return run(conn, groupRowsSelect(conn, g, f, box, tr), tr);
}

namespace {

// A plain text search, so a key expression on the warehouse table must write the alias exactly as
// T_Chang.
bool namesWarehouse(const QString& sql) { return sql.contains(QStringLiteral("T_Chang.")); }

// The column an expression of the select list is named by: its last word.
QString columnOf(const QString& item) { return item.section(QLatin1Char(' '), -1); }

}  // namespace

// Chooses between two statements. Without a key on the warehouse table, one grouped select over
// the headers is enough; with one, the headers are summed by warehouse number first and the
// warehouse's row is joined afterwards. The unfinished-slip clauses are taken out in both cases.
Select groupRowsSelect(db::Connection& conn, const Grouping& g, const TotalsFilter& f,
                       const QString& box, db::Transaction* tr) {
    // The warehouses are named by their numbers, not joined to every header.
    const unsigned clauses = g.clauses & ~(Unfinished | UnfinishedOrNull | Warehouse);
    // Writes the same conditions into whichever select reads the headers. The warehouse filter
    // becomes a list of numbers, found by a query under the caller's transaction.
    auto conditions = [&](Select& s) {
        appendConditions(s, f, clauses);
        if (g.clauses & Warehouse) appendWarehouseKeys(conn, s, f, tr);
        appendOwn(s, g, box);
    };
    // A single key on the warehouse table is enough to need the two-level form.
    bool byWarehouse = false;
    for (const GroupKey& k : g.keys) byWarehouse = byWarehouse || namesWarehouse(k.expression);
    if (!byWarehouse) {
        QStringList keys, groupBy;
        for (const GroupKey& k : g.keys) {
            keys << k.expression + QLatin1Char(' ') + k.column;
            // A key marked as not grouped is selected but kept out of the GROUP BY list.
            if (k.grouped) groupBy << k.expression;
        }
        QStringList columns = keys;
        columns << sumsList();
        columns << g.extraSums;
        Select s;
        s.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
        s.add(QStringLiteral("FROM PANMAETOP PT") + g.tables);
        conditions(s);
        // Without grouped keys there is no GROUP BY, and the statement returns one row of totals.
        if (!groupBy.isEmpty())
            s.add(QStringLiteral("GROUP BY ") + groupBy.join(QStringLiteral(", ")));
        if (!g.order.isEmpty()) s.add(QStringLiteral("ORDER BY ") + g.order);
        return s;
    }
    // Grouped by the warehouse's row: the headers' sums by the warehouse
    // number (and the other keys) first, then each group with its
    // warehouse's row by its key and the sums worked out from the base sums.
    QStringList inner{QStringLiteral("PT.JAEPUM_SAEBU_CHANGGO_INT WAREHOUSE_NO")},
        innerGroupBy{QStringLiteral("PT.JAEPUM_SAEBU_CHANGGO_INT")}, outer;
    QString order = g.order;
    for (const GroupKey& k : g.keys) {
        // A warehouse expression can only stand in the outer select, since the inner one does not
        // read T_Chang. The inner select carries the warehouse number in its place.
        if (namesWarehouse(k.expression)) {
            outer << k.expression + QLatin1Char(' ') + k.column;
            continue;
        }
        inner << k.expression + QLatin1Char(' ') + k.column;
        if (k.grouped) innerGroupBy << k.expression;
        outer << QStringLiteral("S.") + k.column + QLatin1Char(' ') + k.column;
        // The order is rewritten by text, so PT.TOP_DAMDANGNAME_S becomes S.TOP_DAMDANGNAME_S. It
        // must therefore spell a key exactly as the key's expression does, because PT is not known
        // outside the inner select.
        order.replace(k.expression, QStringLiteral("S.") + k.column);
    }
    // The inner select delivers the base sums alone; the differences are worked out outside from
    // its columns, so no SUM is repeated for them.
    inner << groupBaseSums() << g.extraSums;
    outer << groupSumsFrom(QStringLiteral("S"));
    // An extra sum is fetched again under its alias, the last word of its text, so each extra must
    // end with one.
    for (const QString& extra : g.extraSums)
        outer << QStringLiteral("S.") + columnOf(extra) + QLatin1Char(' ') + columnOf(extra);
    Select sums;
    sums.add(QStringLiteral("SELECT ") + inner.join(QStringLiteral(", ")));
    sums.add(QStringLiteral("FROM PANMAETOP PT") + g.tables);
    conditions(sums);
    sums.add(QStringLiteral("GROUP BY ") + innerGroupBy.join(QStringLiteral(", ")));
    Select s;
    // The parameters stand in the inner text, which is embedded whole, so its values have to come
    // along with it.
    s.params = sums.params;
    s.add(
        QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
        sums.sql +
        QStringLiteral(") S JOIN JAE_CHANG_NAME T_Chang ON T_Chang.JAE_N_COUNT = S.WAREHOUSE_NO"));
    if (!order.isEmpty()) s.add(QStringLiteral("ORDER BY ") + order);
    return s;
}

// Each sum is named after its own column, the name by which groupSumsFrom picks it up again.
QStringList groupBaseSums() {
    QStringList out;
    for (const char* c : kBaseSums) out << sum(c) + QLatin1Char(' ') + QLatin1String(c);
    return out;
}

QString groupSumsFrom(const QString& alias) {
    // For the alias S a base sum reads S.IBGUM_PAY1, and the derived sums are built from such
    // names.
    return sumsList([&](const char* c) { return alias + QLatin1Char('.') + QLatin1String(c); });
}

const QStringList& groupSumColumns() {
    // Runs the arithmetic on zeros just to get the column names, so this list cannot drift from
    // the sums themselves. It is made once and kept.
    static const QStringList c = [] {
        QStringList out;
        for (const auto& [column, value] : groupSums(std::array<double, 7>{}))
            out << QLatin1String(column);
        return out;
    }();
    return c;
}

void appendGroupSums(const std::array<double, 7>& base, db::Row& row) {
    // Adds the values in the order of groupSumColumns, so rows totalled in memory line up with
    // those columns.
    for (const auto& [column, value] : groupSums(base)) row.emplace_back(value);
}

// Limits the headers to existing warehouses without joining the table. The numbers are read first,
// for the chosen warehouse name or for the whole table when none is chosen.
void appendWarehouseKeys(db::Connection& conn, Select& s, const TotalsFilter& f,
                         db::Transaction* tr) {
    const bool named = chosen(f.warehouse);
    const db::QueryResult r = conn.select(
        named ? QStringLiteral("SELECT JAE_N_COUNT FROM JAE_CHANG_NAME WHERE JAEGO_JANGSO_NAME = ?")
              : QStringLiteral("SELECT JAE_N_COUNT FROM JAE_CHANG_NAME"),
        named ? db::Params{f.warehouse.trimmed()} : db::Params{}, tr);
    // The false term starts the OR list, so that with no warehouse found the condition is still
    // valid and matches nothing. Two warehouses give (1 = 0 OR number = :WH0 OR number = :WH1).
    QStringList any{QStringLiteral("1 = 0")};
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const QString p = QStringLiteral("WH%1").arg(i);
        any << QStringLiteral("PT.JAEPUM_SAEBU_CHANGGO_INT = :%1").arg(p);
        s.bind(p, r.rows[i][0]);
    }
    s.where(QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR "))));
}

// Takes the key values in the order of the grouping's keys, the order in which slipsSelect expects
// them back.
QVariantList groupKey(const Grouping& g, const db::QueryResult& rows, size_t row) {
    QVariantList key;
    for (const GroupKey& k : g.keys) key << rows.value(row, k.column);
    return key;
}

// A null key selects the slips of all groups; a given key narrows them to one. The columns,
// further tables and conditions come from the caller, so the same body serves lists and sums.
Select slipsSelect(const Grouping& g, const QVariantList* key, const TotalsFilter& f,
                   const QString& box, const QString& columns, const QString& order,
                   const QString& moreTables, const QStringList& moreConditions) {
    Select s;
    s.add(QStringLiteral("SELECT ") + columns);
    s.add(fromList(g) + moreTables);
    for (const QString& c : moreConditions) s.where(c);
    // Whichever unfinished clause the grouping has, the form that keeps slips with a NULL name is
    // the one applied here.
    appendConditions(s, f, (g.clauses & ~Unfinished) | UnfinishedOrNull);
    appendOwn(s, g, box);
    if (key) {
        for (size_t i = 0; i < g.keys.size(); ++i) {
            const GroupKey& k = g.keys[i];
            const QString p = QStringLiteral("GK%1").arg(i);
            // A key list shorter than the grouping's keys counts as NULL for the missing ones.
            const QVariant v = i < size_t(key->size()) ? key->at(int(i)) : QVariant();
            if (k.match == GroupKey::Match::Day) {
                // A day key covers the whole day from midnight up to the next midnight, so slips
                // stored with a time of day are found. Key 0 uses the parameters GK0A and GK0B.
                const QDate day = v.toDateTime().date();
                s.where(QStringLiteral("(PT.PANMAEDATE >= :%1A AND PT.PANMAEDATE < :%1B)").arg(p));
                s.bind(p + QLatin1Char('A'), dayStart(day));
                s.bind(p + QLatin1Char('B'), dayStart(day.addDays(1)));
            } else if (!v.isValid() || v.isNull()) {
                // Slips without a value form a group of their own, and an equals sign would not
                // find them.
                s.where(QStringLiteral("(%1 IS NULL)").arg(k.expression));
            } else {
                s.where(QStringLiteral("(%1 = :%2)").arg(k.expression, p));
                s.bind(p, v);
            }
        }
    }
    if (!order.isEmpty()) s.add(QStringLiteral("ORDER BY ") + order);
    return s;
}

Select groupSlipsSelect(const Grouping& g, const QVariantList* key, const TotalsFilter& f,
                        const QString& box, const QString& columns, const QString& order) {
    return slipsSelect(g, key, f, box, columns, order, {}, {});
}

// Sorts in memory where the order can be followed there and leaves it to the server otherwise. The
// select must come without an ORDER BY, as one may be added at the end.
db::QueryResult runOrdered(db::Connection& conn, Select select, const QString& order,
                           const QString& unique, const QHash<QString, QString>& resultNames,
                           db::Transaction* tr) {
    QStringList names;
    for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed().toUpper();
        const int dot = int(item.indexOf(QLatin1Char('.')));
        // An item without a table prefix or with a word such as DESC cannot be read as a plain
        // ascending column. One such item drops the whole list, since sorting by a part of it
        // would give another order.
        if (dot < 0 || item.contains(QLatin1Char(' '))) {
            names.clear();
            break;
        }
        // A column that has another name in the result is looked up in resultNames; otherwise the
        // part after the dot is taken.
        names << resultNames.value(item, item.mid(dot + 1));
    }
    // Only an order that includes the unique column leaves no ties, so only then is the sequence
    // fully determined without the server.
    if (!order.isEmpty() && names.contains(unique.toUpper())) {
        db::QueryResult r = run(conn, select, tr);
        std::vector<int> by;
        for (const QString& n : names) by.push_back(n.isEmpty() ? -1 : r.indexOf(n));
        // If a sort column is not in the result, or the rows cannot be ordered in memory, the code
        // falls through and runs the statement again with its ORDER BY.
        if (std::find(by.begin(), by.end(), -1) == by.end() && db::orderRows(r, by)) return r;
    }
    if (!order.isEmpty()) select.add(QStringLiteral("ORDER BY ") + order);
    return run(conn, select, tr);
}

db::QueryResult groupSlips(db::Connection& conn, const Grouping& g, const QVariantList* key,
                           const TotalsFilter& f, const QString& box, const QString& columns,
                           const QString& order, db::Transaction* tr) {
    // The order is left empty in the select and handed to runOrdered. The columns go through
    // shownSlipColumns first, so the list has the form that function gives them.
    return runOrdered(conn,
                      groupSlipsSelect(g, key, f, box,
                                       money::shownSlipColumns(columns, QStringLiteral("PT")), {}),
                      order, QStringLiteral("PANMAE_TOP_COUNT"), {}, tr);
}

db::QueryResult slipTotals(db::Connection& conn, const Grouping& g, const QVariantList* key,
                           const TotalsFilter& f, const QString& box, db::Transaction* tr) {
    // The conditions are those of the slip list, with the group sums as columns, so the result is
    // one row of totals for the same slips.
    return run(conn, slipsSelect(g, key, f, box, sumsList(), {}, {}, {}), tr);
}

namespace {

QStringList entries(db::Connection& conn, const QString& sql) {
    // The "all" entry comes first; chosen() recognises it as no choice when it comes back in a
    // filter.
    QStringList out{kAllEntries};
    const db::QueryResult r = conn.select(sql);
    for (const db::Row& row : r.rows) out << row.at(0).toString();
    return out;
}

}  // namespace

QStringList categoryEntries(db::Connection& conn) {
    return entries(
        conn, QStringLiteral("SELECT GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY GUBUN_COUNT2"));
}

QStringList warehouseEntries(db::Connection& conn) {
    return entries(conn, QStringLiteral("SELECT JAEGO_JANGSO_NAME FROM JAE_CHANG_NAME "
                                        "WHERE JAE_N_COUNT < 7 ORDER BY JAE_N_COUNT"));
}

namespace {

// x to `places` decimals, halves away from zero, as the engine's ROUND.
double roundedTo(double x, int places) {
    const double unit = std::pow(10.0, places);
    // std::round takes halves away from zero: to 0 places 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(x * unit) / unit;
}

// Every customer's receivable less payable up to the end of the month before
// start's, from the month sums, to the hundredth as the sums count.
double monthSumsBefore(db::Connection& conn, const QDate& start, db::Transaction& tr) {
    // Kept as a pattern, because the query here puts the alias A into it while sumsBeforeMonth is
    // given the pattern itself.
    const QString balance = QStringLiteral("%1.TOP_PANMAE_MISU_PAY - %1.TOP_MAEIB_MISU_PAY");
    const int month = schema::monthOf(start);
    double total = 0;
    // Customers whose all-months row also covers the start's month or later, and so cannot be used
    // as it stands.
    QList<qint64> later;
    qsizetype keys = 0;
    conn.forEachRaw(
        QStringLiteral("SELECT A.GOGAEKCOUNT, A.LAST_MONTH, %1 FROM GOGAEK_MONTH_SUM A WHERE "
                       "A.SUM_MONTH = ? PLAN (A INDEX (IDX_GOGAEK_MONTH_SUM_MONTH))")
            .arg(balance.arg(QStringLiteral("A"))),
        {schema::kAllMonths}, tr, [&](const db::RawRow& r) {
            ++keys;
            // With a start in May, a customer whose latest month is March is complete in its
            // all-months row and is added at once. One whose latest month is June is set aside,
            // and its sums before May are looked up afterwards.
            if (r.integer(1) < month)
                total += r.number(2);
            else
                later << r.integer(0);
        });
    const QHash<qint64, double> before =
        schema::sumsBeforeMonth(conn, tr, QStringLiteral("GOGAEK_MONTH_SUM"),
                                QStringLiteral("GOGAEKCOUNT"), balance, month, later, keys);
    for (double v : before) total += v;
    return roundedTo(total, schema::kAmountPlaces);
}

}  // namespace

double carriedPart(double value) {
    // + 0.0: a part of -0.001 shows as 0, not -0.
    return roundedTo(value, schema::kAmountPlaces) + 0.0;
}

// Both parts are already rounded, but adding two doubles can leave a tiny remainder, so the sum is
// rounded again.
double CarriedOver::total() const { return carriedPart(slips + opening); }

CarriedOver carriedOver(db::Connection& conn, const QDate& start, db::Transaction* tr) {
    // Without a transaction it calls itself inside a snapshot, so that the slips and the opening
    // balances are read from the same state of the data.
    if (!tr)
        return inSnapshot(conn, [&](db::Transaction& t) { return carriedOver(conn, start, &t); });
    CarriedOver c;
    c.slips = carriedOverSlips(conn, start, tr);
    c.opening = carriedPart(
        conn.scalar(QStringLiteral("SELECT COALESCE(SUM(GG.GICHO_TOP_PAY), 0) FROM GOGAEK GG"), {},
                    tr)
            .toDouble());
    return c;
}

double carriedOverSlips(db::Connection& conn, const QDate& start, db::Transaction* tr) {
    if (!tr)
        return inSnapshot(conn,
                          [&](db::Transaction& t) { return carriedOverSlips(conn, start, &t); });
    CarriedOver c;
    // Each slip counts to the hundredth, as in the month sums; each part of
    // the sum is taken to the hundredth before the parts are added.
    const QString slipSums =
        QStringLiteral(
            "SELECT COALESCE(SUM(ROUND(PT.TOP_PANMAE_MISU_PAY, %1)), 0) - "
            "COALESCE(SUM(ROUND(PT.TOP_MAEIB_MISU_PAY, %1)), 0) FROM PANMAETOP PT WHERE ")
            .arg(schema::kAmountPlaces);
    // Until the month sums are ready they cannot be relied on, so the balance is added up from the
    // slips directly, which reads far more rows.
    if (!schema::monthSumsReady(conn, tr)) {
        // The sums are still being made: every slip before the start.
        c.slips = carriedPart(
            conn.scalar(slipSums + QStringLiteral("PT.PANMAEDATE < ? AND ") + baseKindsCondition(),
                        {dayStart(start)}, tr)
                .toDouble());
    } else {
        // Every customer's sums up to the end of the month before the start's:
        // its row of all months, or for a customer whose latest month is not
        // before the start's its latest month before that (monthsums.h); the
        // slips without a customer's sums before that month; then the slips
        // of the start's month that lie before the start. None reads the
        // customers' history before that month.
        c.slips = monthSumsBefore(conn, start, *tr);
        // Splits the time before the start. For 15 May the month sums reach to the end of April,
        // slips lacking customer sums are added up to the same point, and the days 1 to 14 May
        // follow separately. The "+ 0" on the date below keeps its index out of that query.
        const QDate monthStart(start.year(), start.month(), 1);
        // By the customer's index, for the few slips without a customer.
        const double withoutSums = carriedPart(
            conn.scalar(slipSums + schema::customerLacksSums(QStringLiteral("PT.GOGAEKCOUNT")) +
                            QStringLiteral(" AND PT.PANMAEDATE + 0 < ? AND ") +
                            baseKindsCondition(),
                        {dayStart(monthStart)}, tr)
                .toDouble());
        // When the start is the first of a month, both bounds are equal, no slip matches and this
        // part is 0.
        const double days = carriedPart(
            conn.scalar(slipSums + QStringLiteral("PT.PANMAEDATE >= ? AND PT.PANMAEDATE < ? AND ") +
                            baseKindsCondition(),
                        {dayStart(monthStart), dayStart(start)}, tr)
                .toDouble());
        c.slips = carriedPart(c.slips + withoutSums + days);
    }
    return c.slips;
}

Summary summarize(const db::QueryResult& rows) {
    Summary s;
    // The positions are looked up once before the loop. A column the rows do not have counts as 0
    // throughout.
    const int sales = rows.indexOf(QStringLiteral("TOP_PANMAE_PAY")),
              collected = rows.indexOf(QStringLiteral("IBGUM_PAY1")),
              dc1 = rows.indexOf(QStringLiteral("DCPAY_1")),
              purchases = rows.indexOf(QStringLiteral("TOP_MAEIB_PAY")),
              paid = rows.indexOf(QStringLiteral("MAEIB_MISU_PAY")),
              dc2 = rows.indexOf(QStringLiteral("DCPAY_2")),
              profit = rows.indexOf(QStringLiteral("GITAPAY4"));
    auto at = [](const db::Row& r, int c) { return c < 0 ? 0.0 : r.at(size_t(c)).toDouble(); };
    s.count = int(rows.rows.size());
    for (const db::Row& r : rows.rows) {
        const double a = at(r, sales), b = at(r, collected), c = at(r, dc1);
        const double d = at(r, purchases), e = at(r, paid), f = at(r, dc2);
        s.sales += a;
        s.collected += b;
        s.salesDc += c;
        // Receivable and payable are worked out from the amounts of each row, not taken from
        // columns of their own, so rows without those columns can be summed too.
        s.receivable += a - (c + b);
        s.purchases += d;
        s.paid += e;
        s.purchaseDc += f;
        s.payable += d - (f + e);
        s.profit += at(r, profit);
    }
    // The carried balance is not part of this figure and is not set here; it has to come from
    // carriedOver.
    s.balance = s.receivable - s.payable;
    return s;
}

QString amountText(double value) {
    return fmt::formatFloat(value, QStringLiteral(" #,0")) + QLatin1Char(' ');
}

QString countText(int count) { return QString::number(count) + QStringLiteral(" 건"); }

QStringList panelTexts(const Summary& s) {
    // Without rows the period's figures show a plain "0 ". The carried balance does not come from
    // the rows, so it is formatted in either case.
    auto amount = [&](double v) { return s.count == 0 ? QStringLiteral("0 ") : amountText(v); };
    // The order of the texts is fixed, and a caller can tell them apart only by position: the
    // count first, then the carried balance, the sales side, the purchase side, the balance and
    // the profit.
    return {countText(s.count),   amountText(s.carried), amount(s.sales),     amount(s.collected),
            amount(s.salesDc),    amount(s.receivable),  amount(s.purchases), amount(s.paid),
            amount(s.purchaseDc), amount(s.payable),     amount(s.balance),   amount(s.profit)};
}

PeriodRange periodButton(PeriodButton button, const QDate& d) {
    switch (button) {
        case PeriodButton::PreviousMonth: {
            const ledgers::Period p = ledgers::previousMonth(d);
            return {p.from, p.to};
        }
        case PeriodButton::CurrentMonth: {
            const ledgers::Period p = ledgers::currentMonth(d);
            return {p.from, p.to};
        }
        case PeriodButton::TwoMonthsBack: {
            // Steps back twice by taking the month before the previous month's first day, so a day
            // in May leads through April to March, also across a year's end.
            const ledgers::Period p = ledgers::previousMonth(ledgers::previousMonth(d).from);
            return {p.from, p.to};
        }
    }
    // A value that matches no button gives the single day passed in.
    return {d, d};
}

}  // namespace vimbo::reports
