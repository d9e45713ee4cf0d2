/*
 * Totals slips and their lines per customer: period sums, receivables, product quantities, money
 * splits and the ledger. Statements are built as Select objects with named parameters; some
 * builders leave the customer key open, and the matching reader binds it before running. Where
 * several reads must agree, as in customerTotals and receivables, they share one snapshot.
 * Balances follow one formula, sales not yet collected less purchases not yet paid, so a positive
 * figure is owed by the customer. Rows are addressed by position in many places, so column order
 * is part of the contract between a query and its reader.
 */
#include "reports/customertotals.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <algorithm>
#include <array>

#include "core/db/dataset.h"
#include "core/db/rowsort.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
#include "core/slips/slipplans.h"
#include "reports/lines.h"

namespace vimbo::reports {

namespace {

// Tests the name on the customer row. Conditions on PT.TOP_GOGAEKNAME test the name kept on the
// slip instead, and the two can differ after a rename.
const QString kNameCondition = QStringLiteral("(GG.GOGAEKNAME = :A_GoGaekName)");
const QString kNameParam = QStringLiteral("A_GoGaekName");
const QString kCustomerJoin = QStringLiteral("(GG.GOGAEKCOUNT = PT.GOGAEKCOUNT)");

// COALESCE turns a sum over nulls into 0, and the alias repeats the column: PM_VAT gives
// "COALESCE(SUM(PT.PM_VAT), 0) PM_VAT". customerRows relies on both the leading COALESCE and the
// alias after the last space.
QString sumOf(const char* column) {
    return QStringLiteral("COALESCE(SUM(PT.%1), 0) %1").arg(QLatin1String(column));
}

// A name of spaces counts as no name, which means all customers; users of a filled name trim it
// before binding.
bool filled(const QString& name) { return !name.trimmed().isEmpty(); }

}  // namespace

Grouping customerGrouping() {
    Grouping g;
    // The customer key must stay first: customerRows groups by this entry alone and takes the
    // later ones from the customer row.
    g.keys = {
        {QStringLiteral("PT.GOGAEKCOUNT"), QStringLiteral("GOGAEKCOUNT")},
        {QStringLiteral("GG.GOGAEKNAME"), QStringLiteral("GOGAEKNAME")},
        {QStringLiteral("GG.TEL1"), QStringLiteral("TEL1")},
        {QStringLiteral("GG.FAX"), QStringLiteral("FAX")},
        // The receivable as shown: computed where the stored one lags.
        {money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT")), QStringLiteral("TOTALMISUPAY")}};
    g.tables = QStringLiteral(", GOGAEK GG");
    g.conditions = {kCustomerJoin};
    // customerRows sorts these by their text: an entry starting with COALESCE is summed over the
    // slips, another is read from the customer. What follows the last space is used as the column
    // name, so each entry has to end in its alias.
    g.extraSums = {money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT")) +
                       QStringLiteral(" JIB_TOP_TOTAL_JIB"),
                   sumOf("PM_GONG"),
                   sumOf("PM_VAT"),
                   sumOf("MI_GONG"),
                   sumOf("MI_VAT"),
                   sumOf("TOPGITAN2"),
                   sumOf("TOPGITAN1")};
    g.order = QStringLiteral("GG.GOGAEKNAME, PT.GOGAEKCOUNT");
    g.boxCondition = kNameCondition;
    g.boxParam = kNameParam;
    return g;
}

namespace {

// The group rows of customerRows from the sums by key (the key, the seven
// base sums, then other sums) and the customers (the key, the grouping's
// other key columns, its other columns, then the opening receivable): the
// columns of the engine's join in its order, for every group of a customer.
db::QueryResult joinCustomerSums(const db::QueryResult& groups, const db::QueryResult& customers,
                                 const Grouping& full) {
    // The sums are read from position 1 onwards, right after the key, and must fit the array of
    // seven that appendGroupSums is given below.
    const size_t bases = groupBaseSums().size();
    const size_t keys = full.keys.size();
    db::QueryResult out;
    out.columns.push_back(groups.columns.at(0));
    for (size_t k = 1; k < keys; ++k) out.columns.push_back(customers.columns.at(k));
    // The worked-out sums are doubles, as the engine's arithmetic gives them.
    db::ColumnInfo worked = groups.columns.at(1);
    // A worked-out column comes from no table field, so the origin copied from the first sum is
    // dropped and just its type is kept.
    worked.field.clear();
    worked.relation.clear();
    for (const QString& column : groupSumColumns()) {
        worked.name = column;
        out.columns.push_back(worked);
    }
    // The other columns in the grouping's order, each from where it is.
    struct Source {
        bool fromGroups;
        size_t column;
    };
    std::vector<Source> extras;
    for (const QString& extra : full.extraSums) {
        // The alias is the text after the last space, the same rule customerRows uses.
        const QString name = extra.section(QLatin1Char(' '), -1);
        const int g = groups.indexOf(name);
        // The sums are looked in first, then the customers. A name found in neither would turn -1
        // into a huge index, so each extra must have been selected by one of the two queries.
        const Source from =
            g >= 0 ? Source{true, size_t(g)} : Source{false, size_t(customers.indexOf(name))};
        extras.push_back(from);
        out.columns.push_back(from.fromGroups ? groups.columns[from.column]
                                              : customers.columns[from.column]);
    }

    // Maps a customer key to its row number, so each group finds its customer without a search
    // through the list.
    QHash<qint64, size_t> byKey;
    byKey.reserve(qsizetype(customers.rows.size()));
    for (size_t r = 0; r < customers.rows.size(); ++r)
        byKey.insert(customers.rows[r][0].toLongLong(), r);
    out.rows.reserve(groups.rows.size());
    for (const db::Row& g : groups.rows) {
        // An inner join never matches a null key, so such a group is dropped here too.
        if (g[0].isNull()) continue;
        const auto found = byKey.constFind(g[0].toLongLong());
        // Slips whose customer row is gone are left out, again as the inner join does.
        if (found == byKey.constEnd()) continue;
        const db::Row& c = customers.rows[*found];
        db::Row row;
        row.reserve(out.columns.size());
        // From here the values must follow the order in which out.columns was filled: key,
        // customer texts, worked-out sums, extras.
        row.push_back(g[0]);
        for (size_t k = 1; k < keys; ++k) row.push_back(c[k]);
        std::array<double, 7> base{};
        for (size_t i = 0; i < bases; ++i) base[i] = g[1 + i].toDouble();
        appendGroupSums(base, row);
        for (const Source& e : extras) row.push_back(e.fromGroups ? g[e.column] : c[e.column]);
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace

// Takes one of two routes. With a name, or without carried, the engine joins and orders the rows.
// For all customers with carried given, sums and customers are read apart and matched in memory,
// which also yields the opening receivables from the same read. If the in-memory order cannot be
// trusted to equal the engine's, the joined statement is run after all, so both routes give the
// same columns and order.
db::QueryResult customerRows(db::Connection& conn, const TotalsFilter& filter, const QString& name,
                             db::Transaction* tr, CarriedOver* carried) {
    // The base sums by the customer key alone, then each customer's row by its
    // key with the sums worked out from them: grouped by the joined texts the
    // engine sorts every header with them. The warehouses are named by their
    // numbers, not joined to every header.
    const Grouping full = customerGrouping();
    Grouping byKey;
    byKey.keys = {full.keys.front()};
    // Without this the warehouse list would act twice: appendWarehouseKeys adds its condition to
    // the same statement below.
    byKey.clauses = full.clauses & ~Warehouse;
    QStringList extraColumns;
    for (const QString& extra : full.extraSums)
        if (extra.startsWith(QStringLiteral("COALESCE"))) {
            byKey.extraSums << extra;
            extraColumns << extra.section(QLatin1Char(' '), -1);
        }
    db::Params keys;
    // Starting from 1 = 0 keeps the condition valid when no customer has the name: it then reads
    // (1 = 0) and no slip matches. Two customers of one name give (1 = 0 OR PT.GOGAEKCOUNT = :GK0
    // OR PT.GOGAEKCOUNT = :GK1).
    if (filled(name)) {
        // The customers of that name, by key.
        QStringList any{QStringLiteral("1 = 0")};
        for (const db::Row& r :
             conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKNAME = ?"),
                         {name.trimmed()}, tr)
                 .rows) {
            // The size is read before the key is appended, so the first marker is GK0 and the
            // numbers agree with the binding loop further down.
            any << QStringLiteral("PT.GOGAEKCOUNT = :GK%1").arg(keys.size());
            keys << r[0];
        }
        byKey.conditions << QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR ")));
    }
    Select sums;
    sums.add(QStringLiteral("SELECT PT.GOGAEKCOUNT GOGAEKCOUNT, ") +
             (groupBaseSums() + byKey.extraSums).join(QStringLiteral(", ")) +
             QStringLiteral(" FROM PANMAETOP PT"));
    appendConditions(sums, filter, byKey.clauses);
    appendWarehouseKeys(conn, sums, filter, tr);
    for (const QString& c : byKey.conditions) sums.where(c);
    sums.add(QStringLiteral("GROUP BY PT.GOGAEKCOUNT"));
    for (qsizetype i = 0; i < keys.size(); ++i) sums.bind(QStringLiteral("GK%1").arg(i), keys[i]);
    // The sums joined to the customers and ordered by the engine.
    const auto joined = [&] {
        QStringList columns{QStringLiteral("S.GOGAEKCOUNT")};
        for (size_t k = 1; k < full.keys.size(); ++k)
            columns << full.keys[k].expression + QLatin1Char(' ') + full.keys[k].column;
        columns << groupSumsFrom(QStringLiteral("S"));
        for (const QString& extra : full.extraSums) {
            const QString column = extra.section(QLatin1Char(' '), -1);
            columns << (extraColumns.contains(column) ? QStringLiteral("S.") + column : extra);
        }
        Select s;
        // The inner statement keeps its named markers, so its parameters have to travel with it.
        s.params = sums.params;
        s.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM (") + sums.sql +
              QStringLiteral(") S JOIN GOGAEK GG ON GG.GOGAEKCOUNT = S.GOGAEKCOUNT"));
        if (filled(name)) s.where(kNameCondition).bind(kNameParam, name.trimmed());
        // PT exists only inside the inner statement, so the order is rewritten to the outer alias:
        // "GG.GOGAEKNAME, PT.GOGAEKCOUNT" becomes "GG.GOGAEKNAME, S.GOGAEKCOUNT".
        s.add(QStringLiteral("ORDER BY ") +
              QString(full.order).replace(QStringLiteral("PT."), QStringLiteral("S.")));
        return run(conn, s, tr);
    };
    if (filled(name) || !carried) {
        db::QueryResult rows = joined();
        if (carried) *carried = carriedOver(conn, filter.from, tr);
        return rows;
    }
    // Every customer: the sums by key alone (the engine's GROUP BY) and, in
    // one read of the customers, their texts and the opening receivables the
    // carry-over adds, matched, worked out and ordered here. Joined in the
    // engine, its sort of whole rows and its arithmetic on each group cost
    // more than the sums themselves.
    QStringList personColumns{QStringLiteral("GG.GOGAEKCOUNT")};
    for (size_t k = 1; k < full.keys.size(); ++k)
        personColumns << full.keys[k].expression + QLatin1Char(' ') + full.keys[k].column;
    for (const QString& extra : full.extraSums)
        if (!extraColumns.contains(extra.section(QLatin1Char(' '), -1))) personColumns << extra;
    Select people;
    // GICHO_TOP_PAY has to stay the last column, because the loop below takes it with back(). The
    // key and texts before it are read by position in joinCustomerSums, the other columns by name.
    people.add(QStringLiteral("SELECT ") + personColumns.join(QStringLiteral(", ")) +
               QStringLiteral(", GG.GICHO_TOP_PAY FROM GOGAEK GG"));
    // The period read by its dates and the groups sorted, rather than every
    // slip's customer key walked in order.
    Select byDate = sums;
    // The plan goes onto this copy only; sums stays without it, since joined() may still nest that
    // statement in its own.
    byDate.add(QStringLiteral("PLAN SORT (PT INDEX (IDX_PANMAETOP_DATE))"));
    const db::QueryResult groups = run(conn, byDate, tr);
    const db::QueryResult customers = run(conn, people, tr);
    // Added over all customers, also those without a slip in the period; a null opening counts as
    // nothing.
    double opening = 0;
    for (const db::Row& c : customers.rows)
        if (!c.back().isNull()) opening += c.back().toDouble();
    carried->opening = carriedPart(opening);
    carried->slips = carriedOverSlips(conn, filter.from, tr);
    // By name, then key, in the engine's byte order; a name read from bytes
    // without an exact cp949 form is left to the engine's ORDER BY.
    db::QueryResult rows = joinCustomerSums(groups, customers, full);
    // Sorts by name and then by column 0, the key. A false result means the order could not be
    // made here, and the rows already matched are given up for the engine's.
    if (db::orderRows(rows, {rows.indexOf(QStringLiteral("GOGAEKNAME")), 0})) return rows;
    return joined();
}

CustomerTotalsRun customerTotals(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& name) {
    // Rows and carry-over come from several reads; in one snapshot, a slip saved between them
    // cannot be in one and not in the other.
    return inSnapshot(conn, [&](db::Transaction& tr) {
        CustomerTotalsRun t;
        t.rows = customerRows(conn, filter, name, &tr, &t.carried);
        return t;
    });
}

// Rounds the slips' part alone. The opening is added as it stands, having passed through
// carriedPart where customerRows fills it.
double carriedOverWholeWon(const CarriedOver& c) { return roundHalfEven(c.slips) + c.opening; }

QString customerSlipColumns() {
    return ledgers::ledger::slipColumns() +
           QStringLiteral(
               ", PT.PM_GONG, PT.PM_VAT, PT.MI_GONG, PT.MI_VAT, PT.SAEGUM_PRINT, "
               "PT.T32LOGI, PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE, "
               "PT.SEVER_DATA_IN_DATE, PT.TOP_GOGAEKNAME");
}

namespace {

// The slip number settles the order of slips with the same date value.
const QString kSlipOrder = QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");

// moreTables: none, or the slips' lines as PS.
Select slipsOf(const TotalsFilter& f, const QString& name, const QString& columns,
               const QString& order, const QString& moreTables, QStringList moreConditions) {
    // The marker is left unbound here; whoever runs the statement must bind GOGAEKCOUNT, as
    // customerSlips and customerLedger do. The list is taken by value, so the caller's conditions
    // do not grow.
    moreConditions << QStringLiteral("(PT.GOGAEKCOUNT = :GOGAEKCOUNT)");
    Select s =
        slipsSelect(customerGrouping(), nullptr, f, name, columns, {}, moreTables, moreConditions);
    // The customer's slips of the period by its own index, whatever the index
    // statistics say; the warehouse and the customer row by their keys.
    QStringList streams{
        slips::byIndex(QStringLiteral("PT"), slips::kCustomerDateIndex),
        slips::byIndex(QStringLiteral("T_Chang"), QStringLiteral("PK_JAE_CHANG_NAME")),
        slips::byIndex(QStringLiteral("GG"), QStringLiteral("PK_GOGAEK"))};
    // A plan has to name each table the statement reads, so the lines get a stream just when they
    // are joined.
    if (!moreTables.isEmpty())
        streams << slips::byIndex(QStringLiteral("PS"), slips::kSlipLinesIndex);
    // Firebird wants the PLAN clause ahead of ORDER BY, so these two additions cannot change
    // places.
    s.add(slips::plan(streams));
    if (!order.isEmpty()) s.add(QStringLiteral("ORDER BY ") + order);
    return s;
}

}  // namespace

// The customer key is still open in the result; customerSlips shows the binding it needs.
Select customerSlipsSelect(const TotalsFilter& f, const QString& name) {
    return slipsOf(f, name, customerSlipColumns(), kSlipOrder, {}, {});
}

db::QueryResult customerSlips(db::Connection& conn, const TotalsFilter& f, const QString& name,
                              int customerKey, db::Transaction* tr) {
    Select s = customerSlipsSelect(f, name);
    s.bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    return run(conn, s, tr);
}

// Sums the quantities and amounts of one customer's lines, grouped per product, per product and
// price, or into one total. The period is half open: from 1 March to 31 March takes times from 1
// March 00:00 up to, but not including, 1 April 00:00, so slips late on the last day count.
// GOGAEKCOUNT stays unbound for productQuantities to fill.
Select productQuantitiesSelect(const TotalsFilter& f, const QString& name, QuantityList list) {
    static const char* const sums[] = {
        "MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG",
        "MAEIB_BANCHUL_SURANG", "J_MAEIB_DANGA_SUN",    "MAECHUL_GIBUN_PAY",
        "MAECHUL_BANIB_PAY",    "MAEIB_GIBUN_PAY",      "MAEIB_BANCHUL_PAY"};
    const bool totals = list == QuantityList::Totals;
    QString keys, order;
    switch (list) {
        case QuantityList::PerProduct:
            keys = QStringLiteral(
                "PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                "PS_1.S_COLOR, PS_1.S_DANWI");
            order = QStringLiteral(
                "PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, PS_1.JAEPUMCOUNT, "
                "PS_1.S_COLOR, PS_1.S_DANWI");
            break;
        case QuantityList::PerPrice:
            keys = QStringLiteral(
                "PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                "PS_1.DANGA, PS_1.S_COLOR, PS_1.S_DANWI");
            order = QStringLiteral(
                "PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                "PS_1.S_COLOR, PS_1.S_DANWI, PS_1.DANGA");
            break;
        case QuantityList::Totals:
            // The lines are already limited to one customer, so this grouping gives a single row.
            // Without matching lines it gives no row at all, not a row of zeros.
            keys = order = QStringLiteral("PS_1.SAE_GO_COUNT");
            break;
    }
    QStringList columns{keys};
    // Counts lines that carry a product key, not distinct products: three lines of one product
    // count as 3.
    if (totals) columns << QStringLiteral("COUNT(PS_1.JAEPUMCOUNT) TJAEPUMCOUNT");
    for (const char* c : sums)
        columns << QStringLiteral("COALESCE(SUM(PS_1.%1), 0) %1").arg(QLatin1String(c));
    Select s;
    s.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM PANMAE PS_1, PANMAETOP PT, JAE_CHANG_NAME T_Chang") +
          (totals ? QStringLiteral(", GOGAEK GG") : QString()));
    s.where(QStringLiteral("(PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT)"));
    // The customer's lines lead: the period is compared without the date index
    // (a year of every customer's headers costs more than all of one customer's lines).
    s.where(QStringLiteral("(PT.PANMAEDATE + 0 >= :GDate1 AND PT.PANMAEDATE + 0 < :GDate2)"))
        .bind(QStringLiteral("GDate1"), QDateTime(f.from, QTime(0, 0)))
        .bind(QStringLiteral("GDate2"), QDateTime(f.to.addDays(1), QTime(0, 0)));
    // The warehouse by the slip's number, as the slip list takes it.
    appendConditions(s, f, Kind | Category | Warehouse);
    // The customer is compared on the line itself, which lets the search begin at the lines; the
    // marker still bears the name GOGAEKCOUNT.
    s.where(QStringLiteral("(PS_1.SAE_GO_COUNT = :GOGAEKCOUNT)"));
    // GOGAEK is in the FROM list for the totals alone, so its join belongs there as well; without
    // it each line would pair with each customer of the name.
    if (totals) s.where(kCustomerJoin);
    // The totals test the customer row's present name, the two lists the name kept on the slip.
    // Both markers are A_GoGaekName, so one bind serves either case.
    if (filled(name))
        s.where(totals ? kNameCondition : QStringLiteral("(PT.TOP_GOGAEKNAME = :A_GoGaekName)"))
            .bind(kNameParam, name.trimmed());
    // The keys appear unchanged in SELECT and GROUP BY, as SQL demands of columns that are not
    // summed.
    s.add(QStringLiteral("GROUP BY ") + keys + QStringLiteral(" ORDER BY ") + order);
    return s;
}

db::QueryResult productQuantities(db::Connection& conn, const TotalsFilter& f, const QString& name,
                                  int customerKey, QuantityList list, db::Transaction* tr) {
    Select s = productQuantitiesSelect(f, name, list);
    s.bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    return run(conn, s, tr);
}

namespace {

// Positions in a receivables row. Three orders depend on them: the names in kReceivableColumns,
// the eight customer columns from kKey to kRegion, and the eight period sums from kSales to kDc2.
// Inserting a value means changing the matching list too.
enum ReceivableColumn {
    kKey,
    kName,
    kTel,
    kCode,
    kSalesperson,
    kTotal,
    kCategory,
    kRegion,
    kCarried,
    kSales,
    kGong,
    kVat,
    kCollected,
    kDc1,
    kPurchases,
    kPaid,
    kDc2,
    kPeriodNet,
    kEndBalance,
    kColumnCount
};
// Output names in the enum's order. They are not all the names read: the salesperson is selected
// as DAMDANGNAME_S and the region as GO_JIYEG_S, and both are matched by position.
const char* const kReceivableColumns[kColumnCount] = {"GOGAEKCOUNT",
                                                      "GOGAEKNAME",
                                                      "TEL1",
                                                      "SAUP_GOGAEKNAME",
                                                      "DAMDANGNAME",
                                                      "TOTALMISUPAY",
                                                      "GOGUBUN_S",
                                                      "JIYEG_NAME",
                                                      "EJUN_MISU_PAY",
                                                      "TOP_PANMAE_PAY",
                                                      "PM_GONG",
                                                      "PM_VAT",
                                                      "IBGUM_PAY1",
                                                      "DCPAY_1",
                                                      "TOP_MAEIB_PAY",
                                                      "MAEIB_MISU_PAY",
                                                      "DCPAY_2",
                                                      "JIB_TOP_GIGAN_MISU_JIB",
                                                      "JIB_TOP_GIGAN_SIL_MISU_JIB"};
// The customer columns every step reads, in the order of the first eight,
// the receivable as shown; and what the steps that sum group them by.
QString customerColumns() {
    return QStringLiteral(
               "GG.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.SAUP_GOGAEKNAME, GG.DAMDANGNAME_S, "
               "%1 AS TOTALMISUPAY, GG.GOGUBUN_S, GG.GO_JIYEG_S")
        .arg(money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT")));
}
// The receivable is absent because it is worked out from GG.GOGAEKCOUNT, which is grouped here.
const QString kCustomerGroups = QStringLiteral(
    "GG.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.SAUP_GOGAEKNAME, GG.DAMDANGNAME_S, "
    "GG.GOGUBUN_S, GG.GO_JIYEG_S");

// Copies the eight customer columns and starts the money columns at 0.0, so a pass that has
// nothing for a column leaves a number there. A null receivable becomes 0 for the zero test.
db::Row customerRow(const db::Row& from) {
    db::Row r(kColumnCount, QVariant(0.0));
    for (int i = kKey; i <= kRegion; ++i) r[i] = from[i];
    if (r[kTotal].isNull()) r[kTotal] = 0.0;
    return r;
}

// Open sales less open purchases. Sales 1000, collected 300 and discount 50 leave 650; purchases
// 200 with 120 paid leave 80; the result is 570. It turns negative when more is owed to the
// customer than by them.
double net(double sales, double collected, double dc1, double purchases, double paid, double dc2) {
    return (sales - (collected + dc1)) - (purchases - (paid + dc2));
}

// The given entry leads even when the table is empty. A null name becomes an empty entry rather
// than being skipped.
QStringList withFirst(const QString& first, db::Connection& conn, const QString& sql) {
    QStringList out{first};
    for (const db::Row& r : conn.select(sql).rows)
        out << (r[0].isNull() ? QString() : r[0].toString());
    return out;
}

}  // namespace

// Builds the list in three passes: customers with slips in the period, customers with an open
// receivable, and customers with earlier slips. Each pass looks in byKey first, so a customer gets
// one row. Filtering and sorting come after the passes, because byKey holds row numbers that
// either would upset.
db::QueryResult receivables(db::Connection& conn, const TotalsFilter& f, const QString& name,
                            const ReceivablesChoice& c) {
    const QString customer = name.trimmed();
    db::QueryResult out;
    for (int i = 0; i < kColumnCount; ++i) {
        db::ColumnInfo col;
        col.name = col.field = QLatin1String(kReceivableColumns[i]);
        // The key is an integer, the other columns up to the region are text except the
        // receivable, and everything else is a double.
        col.type = i == kKey ? SQL_LONG : i <= kRegion && i != kTotal ? SQL_VARYING : SQL_DOUBLE;
        out.columns.push_back(col);
    }
    const QString kCustomerColumns = customerColumns();
    const QString shownTotal = money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT"));
    inSnapshot(conn, [&](db::Transaction& tr) {
        QHash<qint64, size_t> byKey;
        auto nameCondition = [&](Select& s) {
            if (!customer.isEmpty()) s.where(kNameCondition).bind(kNameParam, customer);
        };
        // The period's sums per customer, kinds 3 to 6.
        Select period;
        period.add(QStringLiteral("SELECT ") + kCustomerColumns +
                   QStringLiteral(", %1, %2, %3, %4, %5, %6, %7, %8 FROM PANMAETOP PT, GOGAEK GG")
                       .arg(sumOf("TOP_PANMAE_PAY"), sumOf("PM_GONG"), sumOf("PM_VAT"),
                            sumOf("IBGUM_PAY1"), sumOf("DCPAY_1"), sumOf("TOP_MAEIB_PAY"),
                            sumOf("MAEIB_MISU_PAY"), sumOf("DCPAY_2")));
        period.where(kCustomerJoin);
        appendConditions(period, f, Period | BaseKinds);
        nameCondition(period);
        period.add(QStringLiteral("GROUP BY ") + kCustomerGroups);
        for (const db::Row& g : run(conn, period, &tr).rows) {
            db::Row r = customerRow(g);
            // The eight customer columns fill g[0] to g[7], so the sums start at g[8]: g[8] goes
            // to kSales and g[15] to kDc2.
            for (int i = 0; i < 8; ++i) r[kSales + i] = g[8 + i].toDouble();
            // Until something is carried over, the end balance equals the period's net; a customer
            // without earlier slips keeps it that way.
            r[kPeriodNet] = r[kEndBalance] =
                net(r[kSales].toDouble(), r[kCollected].toDouble(), r[kDc1].toDouble(),
                    r[kPurchases].toDouble(), r[kPaid].toDouble(), r[kDc2].toDouble());
            byKey.insert(g[kKey].toLongLong(), out.rows.size());
            out.rows.push_back(std::move(r));
        }

        // Every customer with an open receivable the period did not list, as
        // shown: a customer whose stored figure lags is chosen by its slips,
        // not by what is stored.
        Select open;
        open.add(QStringLiteral("SELECT ") + kCustomerColumns + QStringLiteral(" FROM GOGAEK GG"));
        open.where(QStringLiteral("(%1 <> 0)").arg(shownTotal));
        nameCondition(open);
        for (const db::Row& g : run(conn, open, &tr).rows) {
            // The period pass has this customer already, with figures a new row would lack.
            if (byKey.contains(g[kKey].toLongLong())) continue;
            if (g[kTotal].isNull() || g[kTotal].toDouble() == 0) continue;
            byKey.insert(g[kKey].toLongLong(), out.rows.size());
            out.rows.push_back(customerRow(g));
        }

        // Before the start: the listed take the balance of their last slip,
        // the others their balance from the sums.
        const QDateTime start(f.from, QTime(0, 0));
        Select before;
        // Six sums in the order net() takes them, at g[8] to g[13]; the supply and tax parts play
        // no role in a balance.
        before.add(QStringLiteral("SELECT ") + kCustomerColumns +
                   QStringLiteral(", %1, %2, %3, %4, %5, %6 FROM PANMAETOP PT, GOGAEK GG")
                       .arg(sumOf("TOP_PANMAE_PAY"), sumOf("IBGUM_PAY1"), sumOf("DCPAY_1"),
                            sumOf("TOP_MAEIB_PAY"), sumOf("MAEIB_MISU_PAY"), sumOf("DCPAY_2")));
        before.where(kCustomerJoin);
        before.where(QStringLiteral("(PT.PANMAEDATE < :G_GDate1)"))
            .bind(QStringLiteral("G_GDate1"), start);
        before.where(baseKindsCondition());
        nameCondition(before);
        before.add(QStringLiteral("GROUP BY ") + kCustomerGroups);
        // Holds each customer's balance on the last slip before the start. Slips are numbered from
        // the newest date down, the higher slip number first within one date value, and row 1 is
        // kept: of slips 10 and 12 with the same date, 12 is taken.
        QHash<qint64, double> lastBalance;
        for (const db::Row& b :
             conn.select(QStringLiteral("SELECT L.GOGAEKCOUNT, %1, L.PANMAE_TOP_COUNT FROM (SELECT "
                                        "PT.GOGAEKCOUNT, PT.PANMAE_TOP_COUNT, ROW_NUMBER() OVER "
                                        "(PARTITION BY PT.GOGAEKCOUNT ORDER BY PT.PANMAEDATE DESC, "
                                        "PT.PANMAE_TOP_COUNT DESC) RN FROM PANMAETOP PT WHERE "
                                        "PT.PANMAEDATE < ? AND ")
                                 .arg(money::slipColumnSql(QStringLiteral("LT"),
                                                           QStringLiteral("T28N1"))) +
                             baseKindsCondition() +
                             QStringLiteral(") L JOIN PANMAETOP LT ON LT.PANMAE_TOP_COUNT = "
                                            "L.PANMAE_TOP_COUNT WHERE L.RN = 1"),
                         {start}, &tr)
                 .rows)
            lastBalance.insert(b[0].toLongLong(), b[1].toDouble());
        for (const db::Row& g : run(conn, before, &tr).rows) {
            const qint64 key = g[kKey].toLongLong();
            const auto at = byKey.constFind(key);
            if (at != byKey.constEnd()) {
                db::Row& r = out.rows[*at];
                // A customer whose last balance is not found carries 0.
                r[kCarried] = lastBalance.value(key, 0.0);
                // Carried 500 and a period net of 570 end at 1070. A row added by the
                // open-receivable pass has a period net of 0 and ends at what it carried.
                r[kEndBalance] = r[kCarried].toDouble() + r[kPeriodNet].toDouble();
                continue;
            }
            db::Row r = customerRow(g);
            // No slips in the period, so what was carried is also the end balance, and the period
            // columns stay 0.
            r[kCarried] = r[kEndBalance] =
                net(g[8].toDouble(), g[9].toDouble(), g[10].toDouble(), g[11].toDouble(),
                    g[12].toDouble(), g[13].toDouble());
            byKey.insert(key, out.rows.size());
            out.rows.push_back(std::move(r));
        }
    });

    // The zero rows, then the three lists.
    auto chosen = [](const QString& t) {
        // A blank choice and both wordings of "all" switch the filter off; the entry lists below
        // lead with either wording.
        const QString v = t.trimmed();
        return !v.isEmpty() && v != kAllEntries && v != QStringLiteral("전체보기");
    };
    std::erase_if(out.rows, [&](const db::Row& r) {
        if (!c.includeZero) {
            // A row goes only when the receivable and all nine listed figures are exactly 0. Sales
            // 100 with 100 collected nets to 0 but stays, since the sales figure is not 0.
            bool zero = r[kTotal].toDouble() == 0;
            for (int i : {kCarried, kSales, kCollected, kDc1, kPurchases, kPaid, kDc2, kPeriodNet,
                          kEndBalance})
                zero = zero && r[i].toDouble() == 0;
            if (zero) return true;
        }
        auto text = [&](int i) { return r[i].isNull() ? QString() : r[i].toString(); };
        // A null text is compared as empty, so it fails a chosen entry. The choice is trimmed, the
        // row's text is not.
        return (chosen(c.category) && text(kCategory) != c.category.trimmed()) ||
               (chosen(c.salesperson) && text(kSalesperson) != c.salesperson.trimmed()) ||
               (chosen(c.region) && text(kRegion) != c.region.trimmed());
    });
    using S = ReceivablesChoice::Sort;
    // A sort choice not named here falls to the customer name. Should orderRows decline, the
    // stable sort below compares texts and leaves equal ones in the order the passes added them.
    const int by = c.sort == S::Total         ? kTotal
                   : c.sort == S::Salesperson ? kSalesperson
                   : c.sort == S::Sales       ? kSales
                   : c.sort == S::Purchases   ? kPurchases
                                              : kName;
    // The key last keeps rows of one value in a fixed order.
    if (!db::orderRows(out, {by, kKey}))
        std::stable_sort(out.rows.begin(), out.rows.end(), [&](const db::Row& a, const db::Row& b) {
            return a[by].toString() < b[by].toString();
        });
    return out;
}

// The sums are keyed by column name and set to 0 first, so an empty list still gives a figure for
// each name.
ReceivablesTotals receivablesTotals(const db::QueryResult& rows) {
    ReceivablesTotals t;
    t.count = int(rows.rows.size());
    for (int i = kCarried; i < kColumnCount; ++i) t.sums[QLatin1String(kReceivableColumns[i])] = 0;
    // Stands before kCarried in the enum, so the loop above does not reach it.
    t.sums[QStringLiteral("TOTALMISUPAY")] = 0;
    for (size_t r = 0; r < rows.rows.size(); ++r)
        for (auto it = t.sums.begin(); it != t.sums.end(); ++it)
            it.value() += rows.value(r, it.key()).toDouble();
    return t;
}

// No ORDER BY here or for the salespersons, so those entries come in whatever order the engine
// returns them; the regions are ordered by their number.
QStringList customerCategoryEntries(db::Connection& conn) {
    return withFirst(kAllEntries, conn, QStringLiteral("SELECT GOSELECT FROM GO_GUBUN"));
}

QStringList salespersonEntries(db::Connection& conn) {
    return withFirst(QStringLiteral("전체보기"), conn,
                     QStringLiteral("SELECT JIKWONNAME FROM JIKWON"));
}

QStringList regionEntries(db::Connection& conn) {
    return withFirst(
        QStringLiteral("전체보기"), conn,
        QStringLiteral("SELECT GO_JIYEG_NAME FROM GO_JIYEG_GUBUN ORDER BY GO_JIYEG_NO"));
}

// One bound value serves both LIKE tests. No wildcard is added here, so the value must bring its
// own % to match part of a name.
QString customerSearchSelect() {
    return QStringLiteral(
        "SELECT * FROM GOGAEK WHERE (GOGAEKNAME LIKE :A_SJuso1) OR "
        "(SAUP_GOGAEKNAME LIKE :A_SJuso1) ORDER BY GOGAEKNAME");
}

// Leaves PANMAE_TOP_COUNT open: the statement lists the lines of one slip, and its user supplies
// the slip's number.
QString slipLinesSelect() {
    return QStringLiteral(
               "SELECT %1 FROM PANMAE PS_1 WHERE PS_1.PANMAE_TOP_COUNT = "
               ":PANMAE_TOP_COUNT ORDER BY %2")
        .arg(slipLineColumns(), kLineOrder);
}

db::QueryResult customerLines(db::Connection& conn, const TotalsFilter& f, const QString& name,
                              db::Transaction* tr) {
    // With no name the conditions stay empty and the lines of all customers are listed. Period and
    // kind are the filter's only parts that act.
    LineConditions extra;
    if (filled(name)) {
        // The name copied onto the slip: a renamed customer's old slips keep theirs.
        extra.conditions << QStringLiteral("(PT.TOP_GOGAEKNAME = :A_GoGaekName)");
        extra.params.insert(kNameParam, name.trimmed());
    }
    return periodLines(conn, f, Period | Kind, extra,
                       QStringLiteral("PT.TOP_GOGAEKNAME, PT.PANMAEDATE, PS_1.PANMAE_COUNT, "
                                      "PS_1.PANMAE_NO"),
                       tr);
}

namespace {

// Must keep the order and length of the amounts array in moneySplit, which fills these columns by
// position.
const char* const kSplitAmounts[] = {
    "EJUN_MISU_PAY", "TOP_PANMAE_PAY",         "IBGUM_PAY1",
    "DCPAY_1",       "TOP_MAEIB_PAY",          "MAEIB_MISU_PAY",
    "DCPAY_2",       "JIB_TOP_GIGAN_MISU_JIB", "JIB_TOP_GIGAN_SIL_MISU_JIB",
    "TOTALMISUPAY"};

db::ColumnInfo column(const QString& name, unsigned type) {
    db::ColumnInfo c;
    c.name = c.field = name;
    c.type = type;
    return c;
}

}  // namespace

// Groups the period's slips per customer for one side, then rebuilds each group as a row of fixed
// columns: key, texts, ten amounts and the three payment sums. Groups whose ten amounts are all 0
// are dropped.
db::QueryResult moneySplit(db::Connection& conn, const TotalsFilter& f, const QString& name,
                           MoneySide side, db::Transaction* tr) {
    const bool sales = side == MoneySide::Sales;
    Grouping g;
    for (const char* c : {"GOGAEKNAME", "TEL1", "SAUP_GOGAEKNAME", "DAMDANGNAME_S", "SAUPNO",
                          "TOTALMISUPAY", "GOGUBUN_S", "SAUPNAME"})
        if (qstrcmp(c, "TOTALMISUPAY") == 0)
            // The receivable as shown, which the customer's key decides.
            g.keys.push_back({money::receivableSql(QStringLiteral("PT.GOGAEKCOUNT")),
                              QLatin1String(c), GroupKey::Match::Equal, false});
        else
            g.keys.push_back({QStringLiteral("GG.") + QLatin1String(c), QLatin1String(c)});
    // Keeps two customers with identical texts in separate groups.
    g.keys.push_back({QStringLiteral("PT.GOGAEKCOUNT"), QStringLiteral("GOGAEKCOUNT")});
    g.tables = QStringLiteral(", GOGAEK GG");
    // The side is chosen by slip kind: 3 and 5 for sales, 4 and 6 for purchases.
    g.conditions = {kCustomerJoin,
                    sales ? QStringLiteral("(PT.JUNPU_GUBUN = 3 OR PT.JUNPU_GUBUN = 5)")
                          : QStringLiteral("(PT.JUNPU_GUBUN = 4 OR PT.JUNPU_GUBUN = 6)")};
    g.extraSums = {sumOf("NMONEY"), sumOf("NCACHE"), sumOf("BANGK")};
    g.clauses = Period;  // no kind, category or warehouse list acts here
    g.boxCondition = kNameCondition;
    g.boxParam = kNameParam;
    g.order = sales ? QStringLiteral("GG.GOGAEKNAME, GG.SAUPNO, PT.GOGAEKCOUNT")
                    : QStringLiteral("PT.GOGAEKCOUNT");
    const db::QueryResult in = groupRows(conn, g, f, name, tr);

    db::QueryResult out;
    const QStringList texts{QStringLiteral("GOGAEKNAME"),      QStringLiteral("TEL1"),
                            QStringLiteral("SAUP_GOGAEKNAME"), QStringLiteral("DAMDANGNAME"),
                            QStringLiteral("SAUPNO"),          QStringLiteral("SAUPNAME"),
                            QStringLiteral("GOGUBUN_S")};
    // The loop below pushes its values in exactly this order.
    out.columns.push_back(column(QStringLiteral("GOGAEKCOUNT"), SQL_LONG));
    for (const QString& t : texts) out.columns.push_back(column(t, SQL_VARYING));
    for (const char* a : kSplitAmounts) out.columns.push_back(column(QLatin1String(a), SQL_DOUBLE));
    for (const char* a : {"NMONEY", "NCACHE", "BANGK"})
        out.columns.push_back(column(QLatin1String(a), SQL_DOUBLE));

    auto num = [&](size_t r, const char* c) { return in.value(r, QLatin1String(c)).toDouble(); };
    for (size_t r = 0; r < in.rows.size(); ++r) {
        db::Row row;
        row.push_back(in.value(r, QStringLiteral("GOGAEKCOUNT")));
        for (const QString& t : texts)
            row.push_back(in.value(
                r, t == QStringLiteral("DAMDANGNAME") ? QStringLiteral("DAMDANGNAME_S") : t));
        // The sales discount counts on the sales side alone; on the purchase side it is shown as 0
        // and stays out of the net.
        const double sale = num(r, "TOP_PANMAE_PAY"), got = num(r, "IBGUM_PAY1"),
                     dc1 = sales ? num(r, "DCPAY_1") : 0.0, buy = num(r, "TOP_MAEIB_PAY"),
                     paid = num(r, "MAEIB_MISU_PAY"), dc2 = num(r, "DCPAY_2");
        // The same formula as net() above: sales 800, collected 500 and discount 20 leave 280 when
        // nothing was bought or paid.
        const double net = (sale - (got + dc1)) - (buy - (paid + dc2));
        // Nothing is carried over in this list, so the first amount is 0 and the end balance
        // repeats the period's net.
        const double amounts[] = {0.0,  sale, got, dc1, buy,
                                  paid, dc2,  net, net, num(r, "TOTALMISUPAY")};
        // The receivable is among the amounts, so a customer with no movement in them still shows
        // while something is owed.
        bool any = false;
        for (double a : amounts) {
            row.push_back(a);
            any = any || a != 0;
        }
        if (!any) continue;  // cash, card and bill are not looked at
        for (const char* a : {"NMONEY", "NCACHE", "BANGK"}) row.push_back(num(r, a));
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Adds up the rows moneySplit kept, so cash, card and bill of the dropped groups are not in these
// sums. An empty list leaves the count at 0.
MoneySplitTotals moneySplitTotals(const db::QueryResult& rows) {
    MoneySplitTotals t;
    t.count = int(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        auto v = [&](const char* c) { return rows.value(r, QLatin1String(c)).toDouble(); };
        t.sales += v("TOP_PANMAE_PAY");
        t.collected += v("IBGUM_PAY1");
        t.salesDc += v("DCPAY_1");
        t.purchases += v("TOP_MAEIB_PAY");
        t.paid += v("MAEIB_MISU_PAY");
        t.purchaseDc += v("DCPAY_2");
        t.cash += v("NMONEY");
        t.card += v("NCACHE");
        t.bill += v("BANGK");
    }
    return t;
}

// Prepares two statements from the same filter, one for the slips and one for their lines, and
// leaves the layout to buildLedger. Sharing slipsOf keeps both on the same slips; a condition
// added to one alone would give lines without a slip or the reverse.
ledgers::ledger::LedgerRun customerLedger(db::Connection& conn, const TotalsFilter& f,
                                          const QString& name, int customerKey, int layout) {
    Select slips = slipsOf(f, name, ledgers::ledger::slipColumns(), {}, {}, {});
    Select lines =
        slipsOf(f, name, ledgers::ledger::lineColumns(), {}, QStringLiteral(", PANMAE PS"),
                {QStringLiteral("(PS.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT)")});
    // Bound before the conversion below, because positionalParams reads the values out of the two
    // statements.
    for (Select* s : {&slips, &lines}) s->bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    ledgers::ledger::LedgerRequest rq;
    rq.customerKey = customerKey;
    rq.from = f.from;
    rq.to = f.to;
    rq.layout = layout;
    rq.style = ledgers::ledger::Style::TotalsPrint;
    // Named markers are turned into positional ones, so each SQL text must travel with the value
    // list made from the same Select.
    rq.source =
        ledgers::ledger::SlipSource{db::parseNamedParams(slips.sql).sql, positionalParams(slips),
                                    db::parseNamedParams(lines.sql).sql, positionalParams(lines)};
    return ledgers::ledger::buildLedger(conn, rq);
}

}  // namespace vimbo::reports
