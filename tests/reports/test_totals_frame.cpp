// The totals frame's engine: the filter conditions over one fixture of slips of
// every kind, a grouping's rows against hand sums, the one drill-down rule,
// the carried-over balance, the panel texts and the period buttons.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/money/rounding.h"
#include "core/slips/slips.h"
#include "core/test_money_rows.h"
#include "reports/customertotals.h"
#include "reports/datetotals.h"
#include "reports/grouptotals.h"
#include "reports/salespersontotals.h"
#include "reports/totalsframe.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Seven whole days, both ends included. The fixture dates are offsets from these two, so moving
// one of them changes which headers fall inside the period.
const QDate kFrom(2024, 3, 4), kTo(2024, 3, 10);

// One header of the fixture. The sales amount 2^key tells which headers a sum
// holds; the other amounts are small multiples of the key.
struct Header {
    // Also stored as PANMAE_TOP_COUNT, so it must be unique. It has to stay small enough for sums
    // of 2^key to be exact in a double; with 30 as the highest key they are.
    int key;
    // Stored as JUNPU_GUBUN and used as an index into kKindTexts, so it must lie between 1 and 19.
    int kind;
    QDateTime when;
    QVariant category;  // TOP_CHAMGO_GUBUN_S
    int warehouse = 1;  // JAEPUM_SAEBU_CHANGGO_INT
    QVariant name = QStringLiteral("거래");
    // Only the sales amount is still written for such a header. The helpers below return 0 for the
    // others, because the group rows are expected to count a missing amount as 0.
    bool nullAmounts = false;  // old rows without amounts
    // Powers of two make each set of headers give a different sum: headers 3 and 5 give 8 + 32 =
    // 40, and no other set does. A wrong total therefore shows which header is missing or extra.
    double sales() const { return std::ldexp(1.0, key); }
    double collected() const { return nullAmounts ? 0 : key; }
    // Halves here and quarters in dc2() are exact in binary, so the sums can be compared with
    // EXPECT_EQ without a tolerance.
    double dc1() const { return nullAmounts ? 0 : key * 0.5; }
    double purchases() const { return nullAmounts ? 0 : key * 10.0; }
    double paid() const { return nullAmounts ? 0 : key * 2.0; }
    double dc2() const { return nullAmounts ? 0 : key * 0.25; }
    double profit() const { return nullAmounts ? 0 : key * 3.0; }
};

QDateTime at(const QDate& d, int h = 0, int m = 0) { return QDateTime(d, QTime(h, m)); }

// Later entries each add one edge case to the plain run of kinds. The expected values are computed
// from this list, but some tests name keys 25, 27 and 28 directly or rely on how few headers a day
// holds, so check those when adding or moving entries.
std::vector<Header> fixtureHeaders() {
    std::vector<Header> h;
    // The apostrophe in the second category would break a statement that pasted the name between
    // quotes unescaped.
    const QVariant normal = u("일반"), quoted = u("A'B");
    // One header of each kind, with key equal to kind, spread over the week by k % 7: key 7 falls
    // on kFrom and key 6 on kTo. Of these only keys 3 to 6 can be counted, since kindIn() accepts
    // no other kind.
    for (int k = 1; k <= 19; ++k) h.push_back({k, k, at(kFrom.addDays(k % 7)), normal});
    h.push_back({20, 5, at(kFrom.addDays(1)), quoted, 2});
    h.push_back({21, 6, at(kFrom.addDays(2)), quoted, 2});
    h.push_back({22, 5, at(kFrom.addDays(3)), normal, 11});       // no warehouse row
    h.push_back({23, 5, at(kFrom.addDays(-1), 10, 30), normal});  // the day before
    h.push_back({24, 3, at(kTo, 23, 59), normal});                // the last minute
    h.push_back({25, 5, at(kFrom.addDays(4)), QVariant()});       // no category
    // An unfinished slip: its amounts belong in the group sums, but the slip must not appear in a
    // drill-down list.
    h.push_back({26, 5, at(kFrom.addDays(4)), normal, 1, u("전표작성중..")});
    // In SQL a comparison of NULL with the unfinished mark is neither true nor false, so a bare
    // "not equal" condition would lose this slip. It is expected in the list.
    h.push_back({27, 4, at(kFrom.addDays(5)), normal, 1, QVariant()});  // nameless
    // Header 28 carries 2^28 in sales and nothing in the other amounts. The flag is set afterwards
    // because the category and warehouse before it are given by position.
    Header old{28, 6, at(kFrom.addDays(5)), quoted, 1};
    old.nullAmounts = true;
    h.push_back(old);
    h.push_back({29, 5, at(kTo.addDays(1)), normal});  // the day after
    h.push_back({30, 5, at(kTo), normal, 3});
    return h;
}

// Indexed by Header::kind. The empty first entry keeps the index equal to the kind number, as
// kinds start at 1.
const char* kKindTexts[] = {"",       "수 입",    "지 출",    "수 금",    "지 불",
                            "판 매",  "구 매",    "메 모",    "A/S",      "견적서",
                            "발주서", "청구서",   "납품서",   "지시서",   "의뢰서",
                            "내역서", "매출세금", "매입세금", "매출전자", "매입전자"};

class TotalsFrame : public ::testing::Test {
  protected:
    // The headers member is already built when this runs, so the stored rows and the hand sums
    // come from the same list. All headers belong to customer 1.
    void SetUp() override {
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"));
        for (const Header& h : headers) {
            test::Cols c{{"PANMAE_TOP_COUNT", h.key},
                         {"GOGAEKCOUNT", 1},
                         {"JUNPU_GUBUN", h.kind},
                         {"JUNPU_GUBUN_S", u(kKindTexts[h.kind])},
                         {"PANMAEDATE", h.when},
                         {"PANMAENAME", h.name},
                         {"TOP_CHAMGO_GUBUN_S", h.category},
                         {"JAEPUM_SAEBU_CHANGGO_INT", h.warehouse},
                         {"TOP_PANMAE_PAY", h.sales()},
                         {"GITAPAY4", h.nullAmounts ? QVariant() : QVariant(h.profit())}};
            // For an old row these five columns are left out of the insert altogether, while
            // GITAPAY4 above is given an explicit null.
            if (!h.nullAmounts)
                c.insert(c.end(), {{"IBGUM_PAY1", h.collected()},
                                   {"DCPAY_1", h.dc1()},
                                   {"TOP_MAEIB_PAY", h.purchases()},
                                   {"MAEIB_MISU_PAY", h.paid()},
                                   {"DCPAY_2", h.dc2()}});
            rows.insert(QStringLiteral("PANMAETOP"), c);
        }
    }

    // Mirrors the names the test database holds for its warehouses: number 1 has a name of its
    // own, the others are named by number.
    static QString warehouseName(int n) {
        return n == 1 ? u("기본창고") : QStringLiteral("%1번 창고").arg(n);
    }

    // The test's own statement of what each position in the kind list means. Positions 0 and -1
    // (nothing chosen) both reach the default, which still limits the kinds to 3 through 6.
    static bool kindIn(int item, int kind) {
        switch (item) {
            case 1:
                return kind == 5;
            case 2:
                return kind == 5 || kind == 3;
            case 3:
                return kind == 6;
            case 4:
                return kind == 6 || kind == 4;
            case 5:
                return kind == 3;
            case 6:
                return kind == 4;
            case 7:
                return kind == 3 || kind == 4;
            default:
                return kind >= 3 && kind <= 6;
        }
    }

    // The headers a filter counts, by hand.
    std::vector<Header> counted(const TotalsFilter& f) const {
        std::vector<Header> out;
        // Conditions are applied in plain C++ so that the expected set does not depend on the SQL
        // being tested. For category A'B over the whole week, headers 20, 21 and 28 remain.
        for (const Header& h : headers) {
            // Comparing the date alone keeps header 24, at 23:59 on the last day, inside the
            // period.
            const QDate d = h.when.date();
            if (d < f.from || d > f.to || !kindIn(f.kindItem, h.kind)) continue;
            // An empty text and kAllEntries both mean no restriction. Header 25, without a
            // category, passes then but drops out as soon as a category is chosen.
            if (!f.category.isEmpty() && f.category != kAllEntries &&
                h.category.toString() != f.category)
                continue;
            // Applies even when no warehouse is chosen: header 22 points at warehouse 11, which
            // has no row, and is never counted.
            if (h.warehouse < 1 || h.warehouse > 10) continue;
            if (!f.warehouse.isEmpty() && f.warehouse != kAllEntries &&
                warehouseName(h.warehouse) != f.warehouse)
                continue;
            out.push_back(h);
        }
        return out;
    }

    // A set, because the order of the listed slips is not what these checks are about.
    static std::set<int> keysOf(const db::QueryResult& r) {
        std::set<int> k;
        for (size_t i = 0; i < r.rows.size(); ++i)
            k.insert(r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
        return k;
    }
    // Reduces the counted headers to those a drill-down shows. A null name converts to an empty
    // string, which is not the mark, so header 27 stays in.
    static std::set<int> listed(const std::vector<Header>& hs) {
        std::set<int> k;
        for (const Header& h : hs)
            if (h.name.toString() != Slip_Writing_Mark) k.insert(h.key);
        return k;
    }

    // Each group row's fifteen columns against the hand sums of its headers.
    void expectRowsMatch(const db::QueryResult& rows, const Grouping& g,
                         const std::vector<Header>& hs,
                         const std::function<QVariant(const Header&)>& keyOf,
                         const TotalsFilter& f) {
        // Collects the distinct keys by linear search, since a QVariant cannot simply be put into
        // an ordered set. When no header is counted the list is empty and the query must return no
        // rows.
        std::vector<QVariant> keys;
        for (const Header& h : hs)
            if (std::find(keys.begin(), keys.end(), keyOf(h)) == keys.end())
                keys.push_back(keyOf(h));
        // Stops here on a mismatch. With equal counts, and each row required below to own at least
        // one header, a missing or surplus group cannot go unnoticed.
        ASSERT_EQ(rows.rows.size(), keys.size());
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            // Reads only the first key column, so this helper suits groupings with a single key,
            // like the two it is called with.
            const QVariant key = rows.value(r, g.keys[0].column);
            double s = 0, c = 0, d1 = 0, p = 0, pd = 0, d2 = 0, pr = 0;
            std::vector<Header> mine;
            // Nulls are matched by isNull() as well, because a null read from the database may
            // carry a type and then differ from the fixture's empty QVariant.
            for (const Header& h : hs)
                if (keyOf(h) == key || (keyOf(h).isNull() && key.isNull())) {
                    mine.push_back(h);
                    s += h.sales(), c += h.collected(), d1 += h.dc1(), p += h.purchases();
                    pd += h.paid(), d2 += h.dc2(), pr += h.profit();
                }
            ASSERT_FALSE(mine.empty()) << key.toString().toStdString();
            auto v = [&](const char* col) {
                return rows.value(r, QString::fromLatin1(col)).toDouble();
            };
            EXPECT_EQ(v("TOP_PANMAE_PAY"), s);
            EXPECT_EQ(v("IBGUM_PAY1"), c);
            EXPECT_EQ(v("DCPAY_1"), d1);
            // Receivable is sales less collections and discount. For header 5 alone that is 32 -
            // (5 + 2.5) = 24.5; the payable below is 50 - (10 + 1.25) = 38.75, so the period
            // difference becomes -14.25.
            EXPECT_EQ(v("TOP_PANMAE_MISU_PAY"), s - (c + d1));
            EXPECT_EQ(v("TOP_MAEIB_PAY"), p);
            EXPECT_EQ(v("MAEIB_MISU_PAY"), pd);
            EXPECT_EQ(v("DCPAY_2"), d2);
            EXPECT_EQ(v("TOP_MAEIB_MISU_PAY"), p - (pd + d2));
            EXPECT_EQ(v("GITAPAY4"), pr);
            EXPECT_EQ(v("JIB_TOP_P_M"), s - p);
            EXPECT_EQ(v("JIB_TOP_S_J"), c - pd);
            EXPECT_EQ(v("JIB_TOP_PAY_DC"), d1 - d2);
            EXPECT_EQ(v("JIB_TOP_GIGAN_MISU_JIB"), (s - (c + d1)) - (p - (pd + d2)));
            // Profit less the net discount: header 5 alone gives 15 - (2.5 - 1.25) = 13.75.
            EXPECT_EQ(v("SIL_SUN"), pr - (d1 - d2));
            // The row's slips: exactly its counted headers, less the unfinished one.
            const QVariantList k = groupKey(g, rows, r);
            EXPECT_EQ(
                keysOf(groupSlips(db.conn(), g, &k, f, {}, QStringLiteral("PT.PANMAE_TOP_COUNT"),
                                  QStringLiteral("PT.PANMAE_TOP_COUNT"))),
                listed(mine))
                << key.toString().toStdString();
        }
    }

    test::TestDb db;
    test::MessageRecorder rec;
    std::vector<Header> headers = fixtureHeaders();
};

// Leaves the clauses at their defaults, which include Warehouse; the join comparison further down
// asserts that.
Grouping byKind() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.JUNPU_GUBUN"), QStringLiteral("JUNPU_GUBUN")}};
    g.order = QStringLiteral("PT.JUNPU_GUBUN");
    return g;
}

// Unlike the kind, this key can be null, so it covers the group of headers without a category.
Grouping byCategory() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_CHAMGO_GUBUN_S"), QStringLiteral("TOP_CHAMGO_GUBUN_S")}};
    g.order = QStringLiteral("PT.TOP_CHAMGO_GUBUN_S");
    return g;
}

TEST_F(TotalsFrame, FiltersCountExactlyTheirHeadersAndEachRowListsItsOwn) {
    // Each case is checked twice, by its group rows and by the ungrouped slip list. The last-day
    // case, for example, leaves headers 6, 24 and 30, each in a row of its own; header 13 has the
    // right date but not a counted kind.
    struct Case {
        const char* what;
        QDate from, to;
        int kind;
        QString category, warehouse;
    } cases[] = {
        {"all", kFrom, kTo, 0, {}, {}},
        {"none chosen", kFrom, kTo, -1, {}, {}},
        {"sales", kFrom, kTo, 1, {}, {}},
        {"sales/collections", kFrom, kTo, 2, {}, {}},
        {"purchases", kFrom, kTo, 3, {}, {}},
        {"purchases/payments", kFrom, kTo, 4, {}, {}},
        {"collections", kFrom, kTo, 5, {}, {}},
        {"payments", kFrom, kTo, 6, {}, {}},
        {"collections/payments", kFrom, kTo, 7, {}, {}},
        {"category", kFrom, kTo, 0, u("A'B"), {}},
        {"all entries", kFrom, kTo, 0, kAllEntries, kAllEntries},
        {"warehouse", kFrom, kTo, 0, {}, u("2번 창고")},
        {"both", kFrom, kTo, 0, u("일반"), u("기본창고")},
        {"both, none left", kFrom, kTo, 0, u("A'B"), u("3번 창고")},
        {"the last day, its last minute", kTo, kTo, 0, {}, {}},
        {"the day before, at 10:30", kFrom.addDays(-1), kFrom.addDays(-1), 0, {}, {}},
        {"one day", kFrom.addDays(4), kFrom.addDays(4), 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsFilter f{c.from, c.to, c.kind, c.category, c.warehouse};
        const std::vector<Header> hs = counted(f);
        const Grouping g = byKind();
        const db::QueryResult rows = groupRows(db.conn(), g, f);
        expectRowsMatch(
            rows, g, hs, [](const Header& h) { return QVariant(h.kind); }, f);
        // A null key pointer asks for the slips of the whole filter instead of one group's, so the
        // list must equal all counted headers less the unfinished one.
        EXPECT_EQ(keysOf(groupSlips(db.conn(), g, nullptr, f, {},
                                    QStringLiteral("PT.PANMAE_TOP_COUNT"), {})),
                  listed(hs));
    }
}

TEST_F(TotalsFrame, ACategoryGroupingSumsByHandAndItsNullRowFindsItsOwn) {
    for (const TotalsFilter& f :
         {TotalsFilter{kFrom, kTo, 0, {}, {}}, TotalsFilter{kFrom, kTo, 4, {}, {}},
          TotalsFilter{kFrom, kTo, 0, {}, u("2번 창고")}}) {
        const std::vector<Header> hs = counted(f);
        const Grouping g = byCategory();
        const db::QueryResult rows = groupRows(db.conn(), g, f);
        // Groups the hand sums by the raw category, so header 25 forms a null group wherever the
        // filter lets it through.
        expectRowsMatch(
            rows, g, hs, [](const Header& h) { return h.category; }, f);
    }
    // The NULL row (header 25) and the row holding the nameless header (27).
    const TotalsFilter all{kFrom, kTo, 0, {}, {}};
    const db::QueryResult rows = groupRows(db.conn(), byCategory(), all);
    // Firebird sorts nulls first in ascending order, which puts the group without a category in
    // row 0. The key below depends on that.
    ASSERT_TRUE(rows.value(0, QStringLiteral("TOP_CHAMGO_GUBUN_S")).isNull());
    const QVariantList nullKey = groupKey(byCategory(), rows, 0);
    // Header 25 is the only one without a category. An equality test against a null key would find
    // nothing, so the drill-down must treat null as a value of its own.
    EXPECT_EQ(keysOf(groupSlips(db.conn(), byCategory(), &nullKey, all, {},
                                QStringLiteral("PT.PANMAE_TOP_COUNT"), {})),
              std::set<int>{25});
    // Old rows without amounts count 0 and leave no difference empty.
    const db::QueryResult q =
        groupRows(db.conn(), byCategory(), {kFrom.addDays(5), kFrom.addDays(5), 0, {}, {}});
    // On this day headers 5 and 27 share one category and header 28 stands alone in the other.
    // Without a fallback to 0 its null sums would make the whole difference null instead of 2^28.
    ASSERT_EQ(q.rows.size(), 2u);
    EXPECT_FALSE(q.value(0, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).isNull());
}

// The group rows of every grouping with the warehouse clause name the
// warehouses by their numbers instead of joining each header to its
// warehouse's row: the rows are the joined statement's, column by column.
TEST_F(TotalsFrame, GroupRowsWithoutTheWarehouseJoinAreTheJoinedOnes) {
    // Builds the reference statement, with the warehouse table joined in and the columns in the
    // same order and under the same names as groupRows() gives them, since the comparison goes by
    // position.
    auto joined = [&](const Grouping& g, const TotalsFilter& f) {
        QStringList columns, groupBy;
        for (const GroupKey& k : g.keys) {
            columns << k.expression + QLatin1Char(' ') + k.column;
            groupBy << k.expression;
        }
        // SUM over nothing but nulls is null, and one null operand empties a whole difference, so
        // each sum falls back to 0 before it is used in one.
        auto sum = [](const char* c) {
            return QStringLiteral("COALESCE(SUM(PT.%1), 0)").arg(QLatin1String(c));
        };
        const QString sales = sum("TOP_PANMAE_PAY"), collected = sum("IBGUM_PAY1"),
                      dc1 = sum("DCPAY_1"), purchases = sum("TOP_MAEIB_PAY"),
                      paid = sum("MAEIB_MISU_PAY"), dc2 = sum("DCPAY_2"), profit = sum("GITAPAY4");
        const QString receivable = QStringLiteral("(%1 - (%2 + %3))").arg(sales, collected, dc1);
        const QString payable = QStringLiteral("(%1 - (%2 + %3))").arg(purchases, paid, dc2);
        columns << sales + u(" TOP_PANMAE_PAY") << collected + u(" IBGUM_PAY1")
                << dc1 + u(" DCPAY_1") << receivable + u(" TOP_PANMAE_MISU_PAY")
                << purchases + u(" TOP_MAEIB_PAY") << paid + u(" MAEIB_MISU_PAY")
                << dc2 + u(" DCPAY_2") << payable + u(" TOP_MAEIB_MISU_PAY")
                << profit + u(" GITAPAY4")
                << QStringLiteral("(%1 - %2) JIB_TOP_P_M").arg(sales, purchases)
                << QStringLiteral("(%1 - %2) JIB_TOP_S_J").arg(collected, paid)
                << QStringLiteral("(%1 - %2) JIB_TOP_PAY_DC").arg(dc1, dc2)
                << QStringLiteral("(%1 - %2) JIB_TOP_GIGAN_MISU_JIB").arg(receivable, payable)
                << QStringLiteral("(%1 - (%2 - %3)) SIL_SUN").arg(profit, dc1, dc2) << g.extraSums;
        Select q;
        q.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
        q.add(QStringLiteral("FROM PANMAETOP PT, JAE_CHANG_NAME T_Chang") + g.tables);
        // Both unfinished clauses are masked out because group sums include slips still being
        // written; only the slip lists leave them out.
        appendConditions(q, f, g.clauses & ~(Unfinished | UnfinishedOrNull));
        for (const QString& c : g.conditions) q.where(c);
        // A grouping without keys gives one overall row, and then GROUP BY must be absent, not
        // empty.
        if (!groupBy.isEmpty())
            q.add(QStringLiteral("GROUP BY ") + groupBy.join(QStringLiteral(", ")));
        if (!g.order.isEmpty()) q.add(QStringLiteral("ORDER BY ") + g.order);
        return run(db.conn(), q);
    };
    // Gives the salesperson and region groupings something to split: slips divisible by 3 go to
    // one salesperson, and those divisible by 4 have a null region. Slip 24 gets both.
    db.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET TOP_DAMDANGNAME_S = IIF(MOD(PANMAE_TOP_COUNT, "
                       "3) = 0, '김영업', '이영업'), TOP_GO_JIYEG_S = IIF(MOD("
                       "PANMAE_TOP_COUNT, 4) = 0, NULL, '서울')"));
    // Two warehouses of one name: a header of either counts under it.
    db.conn().execute(QStringLiteral("UPDATE JAE_CHANG_NAME SET JAEGO_JANGSO_NAME = ? WHERE "
                                     "JAE_N_COUNT = 3"),
                      {u("2번 창고")});
    const std::pair<const char*, Grouping> groupings[] = {
        {"kind", byKind()},
        {"category", byCategory()},
        {"date", dateGrouping()},
        {"warehouse", warehouseGrouping()},
        {"salesperson", salespersonGrouping()},
        {"region", regionGrouping()},
        {"slip category", slipCategoryGrouping()},
    };
    // With warehouse 3 renamed, the second filter must take headers 20 and 21 from warehouse 2 and
    // also 30 from warehouse 3. The fourth and fifth name no warehouse at all, so both statements
    // must find nothing.
    const TotalsFilter filters[] = {
        {kFrom, kTo, 0, {}, {}},
        {kFrom, kTo, 0, {}, u("2번 창고")},
        {kFrom, kTo, 2, u("일반"), u("기본창고")},
        {kFrom, kTo, 0, u("A'B"), u("3번 창고")},
        {kFrom, kTo, 0, {}, u("없는 창고")},
        {kFrom.addDays(-1), kTo.addDays(1), 7, {}, kAllEntries},
    };
    for (const auto& [what, g] : groupings) {
        // Without this clause a grouping would not go through the warehouse condition, and
        // comparing it with the joined statement would prove nothing.
        ASSERT_TRUE(g.clauses & Warehouse) << what;
        for (const TotalsFilter& f : filters) {
            SCOPED_TRACE(QStringLiteral("%1, %2 %3")
                             .arg(QLatin1String(what), f.warehouse)
                             .arg(f.kindItem)
                             .toStdString());
            db::QueryResult ours = groupRows(db.conn(), g, f), theirs = joined(g, f);
            // Warehouses of one name tie in the order: compared as sets of rows.
            auto text = [](const db::Row& r) {
                // Writing nulls as a visible word keeps a null apart from an empty string in the
                // sort, so equal rows land at the same index on both sides.
                QStringList t;
                for (const QVariant& v : r) t << (v.isNull() ? u("<null>") : v.toString());
                return t.join(QLatin1Char('|'));
            };
            for (db::QueryResult* q : {&ours, &theirs})
                std::stable_sort(
                    q->rows.begin(), q->rows.end(),
                    [&](const db::Row& a, const db::Row& b) { return text(a) < text(b); });
            ASSERT_EQ(ours.columns.size(), theirs.columns.size());
            for (size_t c = 0; c < ours.columns.size(); ++c) {
                EXPECT_EQ(ours.columns[c].name, theirs.columns[c].name);
                // Types are compared as well, so a changed column type shows even for a filter
                // that returns no rows.
                EXPECT_EQ(ours.columns[c].type, theirs.columns[c].type)
                    << qPrintable(ours.columns[c].name);
            }
            // Must be an ASSERT, as the loop below indexes both results with one counter.
            ASSERT_EQ(ours.rows.size(), theirs.rows.size());
            for (size_t r = 0; r < ours.rows.size(); ++r)
                EXPECT_EQ(ours.rows[r], theirs.rows[r]) << r;
        }
    }
}

TEST_F(TotalsFrame, TheListsAndTheKindItems) {
    // Positions in this list are the kindItem numbers that kindIn() interprets, so position 7
    // being collections and payments ties the two together.
    EXPECT_EQ(kindItems(false).size(), 5);
    EXPECT_EQ(kindItems(true).size(), 8);
    EXPECT_EQ(kindItems(true).at(7), u("수금/지불"));
    const QStringList w = warehouseEntries(db.conn());
    ASSERT_EQ(w.size(), 7);  // "전체 보기" and warehouses 1 to 6
    EXPECT_EQ(w.at(0), kAllEntries);
    EXPECT_EQ(w.at(1), u("기본창고"));
    EXPECT_EQ(w.at(6), u("6번 창고"));
    // Added after the warehouse list is read; the apostrophe must come back unchanged in the
    // category list.
    db.conn().execute(
        QStringLiteral("INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (9, ?)"),
        {u("A'B")});
    const QStringList c = categoryEntries(db.conn());
    EXPECT_EQ(c.first(), kAllEntries);
    EXPECT_EQ(c.last(), u("A'B"));
}

TEST(TotalsFrameCarry, CarriedOverIsTheSlipsBeforeTheStartAndEveryOpeningReceivable) {
    test::TestDb db;
    test::MessageRecorder rec;
    test::MoneyRows rows(db);
    // This 7000 has no slip, so it must arrive through the opening part alone.
    rows.customer(1, u("가나상사"), {{"GICHO_TOP_PAY", 7000.0}});  // never turned into a slip
    rows.customer(2, u("다라상사"), {{"GICHO_TOP_PAY", 0.0}});
    rows.customer(3, u("마바상사"));  // NULL opening receivable
    const QDate start(2024, 3, 1);
    // The opening-receivable slip as the main window writes it.
    rows.slip(1, 2, 4, u("지 불"), QDate(2000, 1, 1),
              {{"PANMAENAME", u("<<이월 미수금>>")}, {"TOP_MAEIB_MISU_PAY", -50000.0}});
    rows.slip(2, 1, 5, u("판 매"), start.addDays(-10), {{"TOP_PANMAE_MISU_PAY", 11000.0}});
    rows.slip(3, 1, 3, u("수 금"), start.addDays(-5), {{"TOP_PANMAE_MISU_PAY", -3000.0}});
    rows.slip(4, 1, 6, u("구 매"), start.addDays(-2), {{"TOP_MAEIB_MISU_PAY", 2000.0}});
    // Kind 1 is no sale, purchase, collection or payment, so its 999 must not be carried over
    // although its date is before the start.
    rows.slip(5, 1, 1, u("수 입"), start.addDays(-2), {{"TOP_PANMAE_MISU_PAY", 999.0}});  // money
    // The start day belongs to the period itself, so 777 stays out, while the 0.5 of the day
    // before counts and keeps its fraction.
    rows.slip(6, 1, 5, u("판 매"), start, {{"TOP_PANMAE_MISU_PAY", 777.0}});  // the start day
    rows.slip(7, 1, 5, u("판 매"), start.addDays(-1), {{"TOP_PANMAE_MISU_PAY", 0.5}});
    const CarriedOver c = carriedOver(db.conn(), start);
    // Receivables less payables: 8000.5 - (-48000) = 56000.5. The negative payable of the opening
    // slip thus adds 50000, and with the opening 7000 the total is 63000.5.
    EXPECT_EQ(c.slips, 11000 - 3000 + 0.5 - (2000 - 50000));
    EXPECT_EQ(c.opening, 7000);
    EXPECT_EQ(c.total(), 11000 - 3000 + 0.5 - (2000 - 50000) + 7000);
    // One snapshot for a run's reads.
    EXPECT_EQ(
        inSnapshot(db.conn(),
                   [&](db::Transaction& tr) { return carriedOver(db.conn(), start, &tr).total(); }),
        c.total());
}

// A carry-over of a few cents in each of its parts (a customer's month
// sums before the start's month, a slip without a customer's sums, a slip of
// the start's month) and the opening receivables: with the month sums and
// before they are made, each part and the whole are the exact decimal sum,
// so 0.7 + 0.6 + 0.2 reaches the customer totals' halves-to-even rounding as
// 1.5 and 0.2 + 0.7 + 0.1 reaches the date totals' cut as 1.
TEST(TotalsFrameCarry, EachPartAndTheWholeAreTheSlipsExactSum) {
    const struct {
        double sums, withoutSums, inMonth, opening;
        double wholeWon;  // the customer totals' figure
        double cut;       // the date totals' period list: each part cut
    } cases[] = {
        {0.7, 0.6, 0.2, 0, 2, 1},
        {0.2, 0.7, 0.1, 0, 1, 1},
        {2.35, 0.1, 0.05, 0.3, 2.3, 2},
        {-0.7, -0.6, -0.2, 0, -2, -1},
        {1000000.01, 0.02, 0.03, 0.1, 1000000.1, 1000000},
    };
    // Deliberately not the first of a month: whole months before March can come from month sums,
    // but 1 to 3 March has to be read from the slips.
    const QDate start(2024, 3, 4);
    for (const auto& k : cases)
        for (const bool ready : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 + %2 + %3, %4")
                             .arg(k.sums)
                             .arg(k.withoutSums)
                             .arg(k.inMonth)
                             .arg(ready ? u("합계표") : u("전표"))
                             .toStdString());
            // A new database for each pass, because a pass may delete the month sums' marker and
            // all passes use the same slip numbers.
            test::TestDb db;
            test::MoneyRows rows(db);
            rows.customer(1, u("가나상사"), {{"GICHO_TOP_PAY", k.opening}});
            rows.customer(2, u("다라상사"));
            rows.slip(1, 1, 5, u("판 매"), QDate(2024, 1, 15), {{"TOP_PANMAE_MISU_PAY", k.sums}});
            // Customer -1 stands for a slip without a customer, whose amount must be carried over
            // like the others.
            rows.slip(2, -1, 3, u("수 금"), QDate(2024, 2, 20),
                      {{"TOP_PANMAE_MISU_PAY", k.withoutSums}});
            // Stored as a negative payable: payables are subtracted, so the carry-over rises by
            // inMonth. This also brings the purchase side into the sum.
            rows.slip(3, 2, 6, u("구 매"), QDate(2024, 3, 2), {{"TOP_MAEIB_MISU_PAY", -k.inMonth}});
            if (!ready)
                db.conn().execute(
                    QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = 'MONTH_SUMS'"));
            // The expected sum is made in whole cents, each part rounded on its own, because
            // adding doubles drifts: 0.2 + 0.7 + 0.1 ends just below 1, and a cut would turn that
            // into 0.
            const qint64 cents = std::llround(k.sums * 100) + std::llround(k.withoutSums * 100) +
                                 std::llround(k.inMonth * 100);
            const CarriedOver c = carriedOver(db.conn(), start);
            EXPECT_EQ(c.slips, double(cents) / 100);
            EXPECT_EQ(carriedOverSlips(db.conn(), start), c.slips);
            EXPECT_EQ(c.opening, k.opening);
            EXPECT_EQ(c.total(), double(cents + std::llround(k.opening * 100)) / 100);
            // Only the slips part is rounded, the opening is added as it is: 2.5 rounds to the
            // even 2, and with 0.3 the figure is 2.3. Rounding the total of 2.8 would give 3.
            EXPECT_DOUBLE_EQ(carriedOverWholeWon(c), k.wholeWon);
            // Each part is cut toward zero before they are added: 2.5 and 0.3 give 2 + 0 = 2, and
            // -1.5 gives -1.
            EXPECT_EQ(double(Round_By_Unit(3, 1, c.slips) + Round_By_Unit(3, 1, c.opening)), k.cut);
        }
}

TEST(TotalsFrameTexts, EmptyPanelsPeriodButtonsAndAmounts) {
    const QStringList empty = panelTexts(Summary{});
    // Position 0 is a count and has its own unit; positions 2 to 11 are amounts. Position 1 is not
    // checked here.
    EXPECT_EQ(empty.at(0), u("0 건"));
    for (int i = 2; i < 12; ++i) EXPECT_EQ(empty.at(i), u("0 ")) << i;
    // The spaces on both sides are part of the text, so comparisons with a label need them too.
    EXPECT_EQ(amountText(1234567), u(" 1,234,567 "));
    EXPECT_EQ(countText(3), u("3 건"));

    // Past months run to their last day, including 29 February in 2024, while the current month
    // stops at the working date. January must step back into the previous year, and 31 December
    // must cope with November having only 30 days.
    struct Case {
        QDate working;
        PeriodButton button;
        QDate from, to;
    } cases[] = {
        {{2024, 3, 15}, PeriodButton::PreviousMonth, {2024, 2, 1}, {2024, 2, 29}},
        {{2024, 3, 15}, PeriodButton::CurrentMonth, {2024, 3, 1}, {2024, 3, 15}},
        {{2024, 3, 15}, PeriodButton::TwoMonthsBack, {2024, 1, 1}, {2024, 1, 31}},
        {{2024, 1, 10}, PeriodButton::PreviousMonth, {2023, 12, 1}, {2023, 12, 31}},
        {{2024, 1, 10}, PeriodButton::TwoMonthsBack, {2023, 11, 1}, {2023, 11, 30}},
        {{2024, 1, 10}, PeriodButton::CurrentMonth, {2024, 1, 1}, {2024, 1, 10}},
        {{2024, 12, 31}, PeriodButton::PreviousMonth, {2024, 11, 1}, {2024, 11, 30}},
        {{2024, 12, 31}, PeriodButton::TwoMonthsBack, {2024, 10, 1}, {2024, 10, 31}},
        {{2024, 12, 31}, PeriodButton::CurrentMonth, {2024, 12, 1}, {2024, 12, 31}},
    };
    for (const Case& c : cases) {
        const PeriodRange r = periodButton(c.button, c.working);
        EXPECT_EQ(r.from, c.from) << c.working.toString().toStdString();
        EXPECT_EQ(r.to, c.to) << c.working.toString().toStdString();
    }
}

}  // namespace
