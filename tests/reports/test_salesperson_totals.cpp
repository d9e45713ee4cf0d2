// Totals by salesperson over a real database: a sale written through the line
// save and slip close, a collection with a discount through the collection
// close, hand-set headers of every kind around the period, salespersons
// "김영업", "이영업", an empty and a missing name. The group rows and each
// group's slips against sums worked out here from the stored headers, the
// customers tab, the period's lines, the carry-over table and the ledger.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ledgers/ledger_history.h"
#include "reports/lines.h"
#include "reports/salespersontotals.h"

namespace vimbo::test {
namespace {

using namespace vimbo::reports;
using Cols = std::vector<std::pair<QString, QVariant>>;

QString u(const char* s) { return QString::fromUtf8(s); }

// Both ends are days that count: the period runs from 6 May 00:00 up to, but not including, 13 May
// 00:00. The slips in SetUp probe those edges with one at 23:59 on the last day, others one and
// two days before the start, and one on the day after the end.
const QDate kFrom(2024, 5, 6), kTo(2024, 5, 12);
const QString kKim = QString::fromUtf8("김영업"), kLee = QString::fromUtf8("이영업");

// One stored header as the sums here see it.
struct Stored {
    // stored() fills this struct by position, so the field order here and the column order of its
    // SELECT must change together.
    int key, kind, warehouse;
    QDateTime when;
    // Kept as QVariant because a missing name and an empty one are two different groups in these
    // tests; a plain QString key would merge them.
    QVariant name, category, slipName;
    double sales, collected, dc1, purchases, paid, dc2, profit;
};

// Fixture that works the expected figures out a second time in plain C++: stored() reads the
// headers back, counted() applies a filter to them and net() turns each into a balance change. The
// tests compare these sums with what the report functions return, so the filter rules here must
// not be borrowed from those functions.
class SalespersonTotals : public LedgerHistory {
  protected:
    // The period nets to 6,650 for 김영업 (14,850 - 5,300 - 2,900), 2,150 for 이영업 (700 + 1,500 - 50),
    // 3,000 for the empty name and 1,100 for the missing one. Before it stand 7,500, 0, 400 and
    // 600. Some tests state such figures as literals, so a changed or added slip means working
    // those out again.
    void SetUp() override {
        LedgerHistory::SetUp();
        h.addCustomer(8, u("다라상회"), {{"DAMDANGNAME_S", kKim}, {"TEL1", "02-1"}});
        // Must be set before sale() and collect(): the newHeader() override writes this name onto
        // the headers they create.
        person = kKim;
        saleKey = sale(kFrom, {{"사과", "A급", 10, 1000}, {"배", ".", 2, 1500}, {"감", "", 1, 500}});
        collectionKey = collect(kFrom.addDays(1), {5000, 0, 0, 300});
        // Customer 7's salesperson changed after its slips.
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET DAMDANGNAME_S = ? WHERE GOGAEKCOUNT = 7"),
                         {kLee});
        const QVariant none;
        // A purchase in the last minute of the last day: it is lost if the period's end is taken
        // as kTo at midnight instead of the midnight after. It nets to -(4,000 - (1,000 + 100)) =
        // -2,900.
        slip(101, 8, 6, at(kTo, 23, 59), kKim,
             {{"TOP_MAEIB_PAY", 4000.0}, {"MAEIB_MISU_PAY", 1000.0}, {"DCPAY_2", 100.0},
              {"TOPGITAN1", 364.0}, {"PANMAEPAY", 4000.0}});
        line(10101, 101, 1, 4, 4000, at(kTo));
        slip(102, 8, 4, at(kFrom.addDays(2)), kLee, {{"MAEIB_MISU_PAY", 700.0}});
        slip(103, 8, 5, at(kFrom.addDays(3)), kLee,
             {{"TOP_PANMAE_PAY", 2000.0}, {"PANMAEPAY", 2000.0}, {"IBGUM_PAY1", 500.0}});
        // The one slip with category "특판" and the only counted one in warehouse 2, so either
        // filter leaves a single group, the one with the empty name.
        slip(104, 8, 5, at(kFrom.addDays(3)), QString(),
             {{"TOP_PANMAE_PAY", 3000.0}, {"TOP_CHAMGO_GUBUN_S", u("특판")},
              {"JAEPUM_SAEBU_CHANGGO_INT", 2}});
        line(10401, 104, 1, 3, 3000, at(kFrom.addDays(3)));
        slip(105, 8, 5, at(kFrom.addDays(4)), none, {{"TOP_PANMAE_PAY", 1100.0}});
        slip(106, 8, 7, at(kFrom.addDays(4)), u("박영업"), {});            // a memo
        slip(107, 8, 9, at(kFrom.addDays(4)), kKim, {{"PANMAEPAY", 800.0}});  // a quotation
        // Carries 10,000 - 2,500 = 7,500 into the period for 김영업, the opening balance the
        // carry-over and ledger tests expect.
        slip(108, 8, 5, at(kFrom.addDays(-1)), kKim,
             {{"TOP_PANMAE_PAY", 10000.0}, {"IBGUM_PAY1", 2500.0}});
        slip(109, 8, 5, at(kFrom.addDays(-2)), QString(), {{"TOP_PANMAE_PAY", 400.0}});
        slip(110, 8, 5, at(kFrom.addDays(-2)), none, {{"TOP_PANMAE_PAY", 600.0}});
        slip(111, 8, 5, at(kTo.addDays(1)), kKim, {{"TOP_PANMAE_PAY", 9999.0}});
        // Warehouse 11 lies outside the 1 to 10 that counted() accepts, so these 777 stay out of
        // the group rows and balances. The customers tab does include them.
        slip(112, 8, 5, at(kFrom.addDays(2)), kKim,
             {{"TOP_PANMAE_PAY", 777.0}, {"JAEPUM_SAEBU_CHANGGO_INT", 11}});
        // The name "전표작성중.." marks a slip still being written. It has no amounts, so the group's
        // sums do not move, but its key must be missing from the group's slip list while its line
        // still shows on the lines tab.
        slip(113, 8, 5, at(kFrom.addDays(2)), kKim, {{"PANMAENAME", u("전표작성중..")}});
        line(11301, 113, 1, 1, 50, at(kFrom.addDays(2)));
        // In SQL a null PANMAENAME compared with <> gives unknown, so a bare test against the
        // unfinished name would drop this slip as well. The expectations keep it: it belongs to
        // the slip list and takes 50 off 이영업's balance.
        slip(114, 8, 3, at(kFrom.addDays(2)), kLee, {{"PANMAENAME", none}, {"IBGUM_PAY1", 50.0}});
        h.conn().execute(QStringLiteral("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (1, ?)"),
                         {kKim});
        h.conn().execute(QStringLiteral("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (2, ?)"),
                         {kLee});
    }

    // Lets the base class create the header, then fills the columns the totals filter and group
    // by. The salesperson comes from person at the moment of the call, so later changes to the
    // customer do not reach slips already made.
    int newHeader(int kind, const QDate& date, const QString& vat) override {
        const int key = LedgerHistory::newHeader(kind, date, vat);
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET JAEPUM_SAEBU_CHANGGO_INT = 1, "
                                        "TOP_CHAMGO_GUBUN_S = ?, TOP_DAMDANGNAME_S = ?, "
                                        "TOP_GOGAEKNAME = ? WHERE PANMAE_TOP_COUNT = ?"),
                         {u("일반"), person, u("가나상사"), key});
        return key;
    }
    static QDateTime at(const QDate& d, int hh = 0, int mm = 0) { return {d, QTime(hh, mm)}; }
    // Builds a full header from defaults and lays extra over them. kind also indexes texts, so it
    // must stay within 0 to 9.
    void slip(int key, int customer, int kind, const QDateTime& when, const QVariant& name,
              Cols extra) {
        static const char* const texts[] = {"", "수 입", "지 출", "수 금", "지 불", "판 매",
                                            "구 매", "메 모", "A/S", "견적서"};
        Cols c{{"PANMAE_TOP_COUNT", key},       {"GOGAEKCOUNT", customer},
               {"JUNPU_GUBUN", kind},           {"JUNPU_GUBUN_S", u(texts[kind])},
               {"PANMAEDATE", when},            {"PANMAENAME", u("거래")},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1}, {"TOP_CHAMGO_GUBUN_S", u("일반")},
               {"TOP_DAMDANGNAME_S", name},     {"TOP_GOGAEKNAME", u("다라상회")}};
        for (auto& [k, v] : extra) {
            // An extra column that is already among the defaults replaces its value instead of
            // being appended, because an INSERT may not name the same column twice. Slip 104, for
            // example, swaps warehouse 1 for 2 this way.
            auto it = std::find_if(c.begin(), c.end(), [&](auto& p) { return p.first == k; });
            if (it != c.end())
                it->second = v;
            else
                c.emplace_back(k, v);
        }
        insert(QStringLiteral("PANMAETOP"), c);
    }
    // A line whose date and amount differ from its header's, as old data has them.
    void line(int key, int header, int no, double quantity, double amount, const QDateTime& when) {
        // quantity must not be 0, as the unit price is amount / quantity. The stored date is one
        // hour after the one passed in, so a reader taking the header's date for the line's can be
        // told apart.
        insert(QStringLiteral("PANMAE"),
               {{"PANMAE_COUNT", key}, {"PANMAE_TOP_COUNT", header}, {"PANMAE_NO", no},
                {"SURANG", quantity}, {"DANGA", amount / quantity}, {"PANMAEPAY", amount},
                {"MAECHUL_GIBUN_SURANG", quantity}, {"J_MAEIB_DANGA_SUN", amount / 10},
                {"PANMAEDATE", when.addSecs(3600)}, {"S_JAEPUM_NAME", u("상자")}});
    }
    // names, marks and params grow together, so the nth mark binds the nth value. Table and column
    // names go into the SQL text itself and must be literals from this file; only values are
    // bound, and an invalid QVariant is stored as NULL.
    void insert(const QString& table, const Cols& cols) {
        QStringList names, marks;
        db::Params params;
        for (const auto& [c, v] : cols) {
            names << c;
            marks << QStringLiteral("?");
            params << v;
        }
        h.conn().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(','), marks.join(',')),
                         params);
    }

    // Reads every header without any WHERE, leaving all filtering to counted(). That also gives
    // the carry-over test the names of headers that no filter counts.
    std::vector<Stored> stored() {
        std::vector<Stored> out;
        const db::QueryResult r = h.conn().select(QStringLiteral(
            "SELECT PANMAE_TOP_COUNT, JUNPU_GUBUN, JAEPUM_SAEBU_CHANGGO_INT, PANMAEDATE, "
            "TOP_DAMDANGNAME_S, TOP_CHAMGO_GUBUN_S, PANMAENAME, TOP_PANMAE_PAY, IBGUM_PAY1, "
            "DCPAY_1, TOP_MAEIB_PAY, MAEIB_MISU_PAY, DCPAY_2, GITAPAY4 FROM PANMAETOP"));
        for (const db::Row& x : r.rows)
            out.push_back({x[0].toInt(), x[1].toInt(), x[2].toInt(), x[3].toDateTime(), x[4], x[5],
                           x[6], x[7].toDouble(), x[8].toDouble(), x[9].toDouble(),
                           x[10].toDouble(), x[11].toDouble(), x[12].toDouble(), x[13].toDouble()});
        return out;
    }
    // Maps the filter's kind choice to slip kinds: 1 is sales, 2 sales and collections, 3
    // purchases, 4 purchases and payments, and 0 takes all of kinds 3 to 6.
    static bool kindIn(int item, int kind) {
        switch (item) {
            case 1: return kind == 5;
            case 2: return kind == 5 || kind == 3;
            case 3: return kind == 6;
            case 4: return kind == 6 || kind == 4;
            default: return kind >= 3 && kind <= 6;
        }
    }
    // The headers a filter counts (period optional), as the totals should see them.
    std::vector<Stored> counted(const TotalsFilter& f, bool period, bool before = false) {
        std::vector<Stored> out;
        const QString store2 = warehouseEntries(h.conn()).value(2);
        for (const Stored& s : stored()) {
            if (s.kind < 3 || s.kind > 6 || !kindIn(f.kindItem, s.kind)) continue;
            if (s.warehouse < 1 || s.warehouse > 10) continue;
            if (!f.category.isEmpty() && s.category.toString() != f.category) continue;
            // Only warehouse 2's name is understood here; any other non-empty warehouse filter
            // would count no slips.
            if (!f.warehouse.isEmpty() && !(f.warehouse == store2 && s.warehouse == 2)) continue;
            // A half-open range: the start midnight is in and the midnight after f.to is out, so a
            // slip belongs either to the balance before or to the period, never to both.
            const QDateTime start(f.from, QTime(0, 0)), end(f.to.addDays(1), QTime(0, 0));
            if (period && (s.when < start || s.when >= end)) continue;
            if (before && s.when >= start) continue;
            out.push_back(s);
        }
        return out;
    }
    // A null and an empty QString compare equal as map keys, so the missing name needs a visible
    // marker to keep its own entry.
    static QString keyOf(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }
    // What the slip adds to the balance owed by the customer. A sale of 2,000 with 500 collected
    // gives 1,500; a payment of 700 gives 0 - (0 - 700) = 700, because paying a supplier lowers
    // what we owe.
    static double net(const Stored& s) {
        return (s.sales - (s.collected + s.dc1)) - (s.purchases - (s.paid + s.dc2));
    }

    QString person;
    int saleKey = 0, collectionKey = 0;
};

TEST_F(SalespersonTotals, GroupRowsAndEachGroupsSlipsUnderEveryFilter) {
    const QString store2 = warehouseEntries(h.conn()).value(2);
    struct Case {
        const char* what;
        TotalsFilter filter;
        QString box;
    };
    // Kinds 0 to 4 run without other filters, then category, warehouse and name box are each tried
    // alone. The last box matches no slip, so both sides must come out with no groups at all.
    std::vector<Case> cases;
    for (int kind = 0; kind <= 4; ++kind)
        cases.push_back({"kind", {kFrom, kTo, kind, {}, {}}, {}});
    cases.push_back({"category", {kFrom, kTo, 0, u("특판"), {}}, {}});
    cases.push_back({"warehouse", {kFrom, kTo, 0, {}, store2}, {}});
    cases.push_back({"box", {kFrom, kTo, 0, {}, {}}, kKim});
    cases.push_back({"box without slips", {kFrom, kTo, 0, {}, {}}, u("최영업")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.filter.kindItem));
        std::map<QString, std::pair<std::vector<double>, std::set<int>>> want;
        for (const Stored& s : counted(c.filter, true)) {
            if (!c.box.isEmpty() && s.name.toString() != c.box) continue;
            auto& [sums, keys] = want[keyOf(s.name)];
            // Zero-fills the four sums on a group's first slip and does nothing on later ones.
            sums.resize(4);
            sums[0] += s.sales;
            sums[1] += s.collected + s.dc1;
            sums[2] += s.purchases;
            sums[3] += net(s);
            // The sums above already took this slip in; only the expected slip list leaves the
            // unfinished one out. For 김영업 that leaves the sale, the collection and 101, without
            // 113.
            if (s.slipName.toString() != u("전표작성중..")) keys.insert(s.key);
        }
        const db::QueryResult rows = groupRows(h.conn(), salespersonGrouping(), c.filter, c.box);
        // Equal counts, together with the lookup of each row's name below, catch both extra and
        // absent groups. The lookup asserts because the iterator is dereferenced right after it.
        ASSERT_EQ(rows.rows.size(), want.size());
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            const QVariant name = rows.value(r, QStringLiteral("TOP_DAMDANGNAME_S"));
            const auto it = want.find(keyOf(name));
            ASSERT_NE(it, want.end()) << keyOf(name).toStdString();
            const auto& [sums, keys] = it->second;
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble(), sums[0]);
            // The hand sum holds collections and discounts together, so the two columns are added
            // before comparing: 5,000 + 300 for 김영업 with no filter.
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("IBGUM_PAY1")).toDouble() +
                                 rows.value(r, QStringLiteral("DCPAY_1")).toDouble(),
                             sums[1]);
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("TOP_MAEIB_PAY")).toDouble(), sums[2]);
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble(),
                             sums[3]);
            std::set<int> listed;
            const db::QueryResult list = salespersonSlips(h.conn(), c.filter, c.box, name);
            for (size_t i = 0; i < list.rows.size(); ++i)
                listed.insert(list.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
            EXPECT_EQ(listed, keys) << keyOf(name).toStdString();
        }
    }
}

TEST_F(SalespersonTotals, CustomersByTheirPresentSalespersonAndThePeriodsLines) {
    const TotalsFilter week{kFrom, kTo, 0, {}, {}};
    // Customer 7's slips say 김영업; its present salesperson is 이영업.
    const db::QueryResult lee = salespersonCustomers(h.conn(), week, kLee, 0);
    ASSERT_EQ(lee.rows.size(), 1u);
    EXPECT_EQ(lee.value(0, QStringLiteral("GOGAEKNAME")).toString(), u("가나상사"));
    const db::QueryResult all = salespersonCustomers(h.conn(), week, {}, 0);
    ASSERT_EQ(all.rows.size(), 2u);
    const CustomerListTotals t = customerListTotals(all);
    EXPECT_EQ(t.count, 2);
    // 21,727 in all: 14,850 from customer 7, the rest from customer 8. The 777 of warehouse 11
    // count here, unlike in the group rows, while slip 111's 9,999 fall after the period and stay
    // out.
    EXPECT_DOUBLE_EQ(t.sales, 14850 + 2000 + 3000 + 1100 + 777);
    EXPECT_DOUBLE_EQ(t.difference(), t.sales - 4000);
    // Sorts: by salesperson (김영업's 다라상회 first), by name, by period sales ascending.
    auto first = [&](int sort) {
        return salespersonCustomers(h.conn(), week, {}, sort).value(0, QStringLiteral("GOGAEKNAME")).toString();
    };
    EXPECT_EQ(first(0), u("다라상회"));
    EXPECT_EQ(first(1), u("가나상사"));
    EXPECT_EQ(first(3), u("다라상회"));  // 6,877 against 15,950
    EXPECT_EQ(first(4), u("가나상사"));  // no purchases

    // Tab 3: the line's date and amount; category and warehouse change nothing;
    // the unfinished slip's line shows.
    const db::QueryResult lines = salespersonLines(h.conn(), week, {});
    // Finds the row by its key so that the checks do not depend on the order of the lines; -1
    // means it was not listed.
    const int purchaseLine = [&] {
        for (size_t i = 0; i < lines.rows.size(); ++i)
            if (lines.value(i, QStringLiteral("PANMAE_COUNT")).toInt() == 10101) return int(i);
        return -1;
    }();
    ASSERT_GE(purchaseLine, 0);
    // 01:00 is the line's own time; its header 101 stands at 23:59 the same day.
    EXPECT_EQ(lines.value(purchaseLine, QStringLiteral("PANMAEDATE")).toDateTime(), at(kTo, 1));
    EXPECT_EQ(lines.value(purchaseLine, QStringLiteral("PANMAEPAY")).toDouble(), 4000);
    const LineFooter all3 = lineFooter(lines);
    EXPECT_EQ(all3.count, 3 + 1 + 1 + 1);
    EXPECT_EQ(all3.sold, 10 + 2 + 1 + 4 + 3 + 1);
    const QString store2 = warehouseEntries(h.conn()).value(2);
    EXPECT_EQ(lineFooter(salespersonLines(h.conn(), {kFrom, kTo, 0, u("특판"), store2}, {})).count,
              all3.count);
    // 이영업's own slips have no lines. The three lines of customer 7's sale would appear if this tab
    // went by the customer's present salesperson instead of the one on the slip.
    EXPECT_EQ(lineFooter(salespersonLines(h.conn(), week, kLee)).count, 0);
    EXPECT_EQ(salespersonNames(h.conn()), (QStringList{kKim, kLee}));
}

TEST_F(SalespersonTotals, CarryOverRowsAgainstHandSums) {
    const QString store2 = warehouseEntries(h.conn()).value(2);
    // Starting a day later moves the sale of 6 May out of the period: for 김영업 7,500 + 6,650
    // becomes 22,350 - 8,200. Both end at 14,150, so only the split between the two columns
    // changes.
    for (const TotalsFilter& f : {TotalsFilter{kFrom, kTo, 0, {}, {}},
                                  TotalsFilter{kFrom, kTo, 4, {}, {}},
                                  TotalsFilter{kFrom.addDays(1), kTo, 0, {}, {}},
                                  TotalsFilter{kFrom, kTo, 0, u("특판"), store2}}) {
        SCOPED_TRACE(f.from.toString().toStdString() + " kind " + std::to_string(f.kindItem));
        std::map<QString, std::pair<double, double>> want;  // before, period
        // operator[] alone creates a zero entry, so the expected rows cover every name, even under
        // a filter that counts none of its slips.
        for (const Stored& s : stored()) want[keyOf(s.name)];  // every name on any header
        for (const Stored& s : counted(f, false, true)) want[keyOf(s.name)].first += net(s);
        for (const Stored& s : counted(f, true)) want[keyOf(s.name)].second += net(s);
        const db::QueryResult rows = carryOverRows(h.conn(), f);
        ASSERT_EQ(rows.rows.size(), want.size());
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            const QString name = keyOf(rows.value(r, QStringLiteral("TOP_DAMDANGNAME_S")));
            const auto& [before, period] = want.at(name);
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("EJUN_MISU_PAY")).toDouble(), before)
                << name.toStdString();
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble(), period)
                << name.toStdString();
            EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("JIB_TOP_GIGAN_SIL_MISU_JIB")).toDouble(),
                             before + period);
            EXPECT_DOUBLE_EQ(reports::balanceBefore(h.conn(), f, rows.value(r, QStringLiteral("TOP_DAMDANGNAME_S"))),
                             before);
        }
    }
    // The empty and the missing name keep their own balances; the memo's name
    // gets a row of zeros; the start day counts in the period.
    const TotalsFilter week{kFrom, kTo, 0, {}, {}};
    EXPECT_EQ(reports::balanceBefore(h.conn(), week, QString()), 400);
    EXPECT_EQ(reports::balanceBefore(h.conn(), week, QVariant()), 600);
    EXPECT_EQ(reports::balanceBefore(h.conn(), week, kKim), 7500);
    const CarryOverTotals t = carryOverTotals(carryOverRows(h.conn(), week));
    EXPECT_EQ(t.count, 5);  // 김영업, 박영업, 이영업, empty, missing
    EXPECT_DOUBLE_EQ(t.toDate, t.before + t.period);
}

TEST_F(SalespersonTotals, TheLedgerWalksTheGroupsSlips) {
    const TotalsFilter week{kFrom, kTo, 0, {}, {}};
    const db::QueryResult rows = groupRows(h.conn(), salespersonGrouping(), week);
    // The period balance from the group row, which the ledger takes as its last argument; 0 when
    // the name has no group.
    auto balanceOf = [&](const QVariant& name) {
        for (size_t r = 0; r < rows.rows.size(); ++r)
            if (keyOf(rows.value(r, QStringLiteral("TOP_DAMDANGNAME_S"))) == keyOf(name))
                return rows.value(r, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble();
        return 0.0;
    };
    const db::QueryResult kim = salespersonLedger(h.conn(), week, kKim, balanceOf(kKim));
    auto v = [&](const db::QueryResult& r, size_t i, const char* c) {
        return r.value(i, QString::fromLatin1(c));
    };
    // "이월", the sale's three lines (its values on the last), the collection
    // with its discount, the purchase negated.
    ASSERT_EQ(kim.rows.size(), 1u + 3 + 1 + 1);
    EXPECT_EQ(v(kim, 0, "TOP_Date").toString(), u("이월"));
    EXPECT_EQ(v(kim, 0, "Top_Nu_Pay").toDouble(), 7500);
    EXPECT_EQ(v(kim, 1, "TOP_Date").toString(), QStringLiteral("05/06"));
    EXPECT_EQ(v(kim, 1, "TOP_GuBun").toString(), u("매출"));
    EXPECT_EQ(v(kim, 1, "S_JP").toString(), u("사과 A급"));
    EXPECT_TRUE(v(kim, 1, "Top_Hap").isNull());
    EXPECT_EQ(v(kim, 3, "Top_Hap").toDouble(), 14850);
    // The lines come to 10,000 + 3,000 + 500 = 13,500, and 10% tax on that is 1,350, giving the
    // 14,850 above.
    EXPECT_EQ(v(kim, 3, "Top_Vat").toDouble(), 1350);
    EXPECT_EQ(v(kim, 3, "Top_Nu_Pay").toDouble(), 7500 + 14850);
    EXPECT_EQ(v(kim, 4, "TOP_GuBun").toString(), u("수금"));
    EXPECT_EQ(v(kim, 4, "Top_SuGumPay").toDouble(), 5000);
    EXPECT_EQ(v(kim, 4, "Top_DC_PAY").toDouble(), 300);
    EXPECT_EQ(v(kim, 4, "Top_Nu_Pay").toDouble(), 7500 + 14850 - 5300);
    EXPECT_EQ(v(kim, 5, "TOP_GuBun").toString(), u("매입"));
    EXPECT_EQ(v(kim, 5, "Top_Hap").toDouble(), -4000);
    EXPECT_EQ(v(kim, 5, "Top_Vat").toDouble(), -364);
    EXPECT_EQ(v(kim, 5, "Top_SuGumPay").toDouble(), -1000);
    EXPECT_EQ(v(kim, 5, "Top_MAEIB_MISU_PAY").toDouble(), 1000);
    // The walk ends where the forced balance does on this consistent data.
    EXPECT_DOUBLE_EQ(v(kim, 5, "Top_Nu_Pay").toDouble(), 7500 + 14850 - 5300 - 4000 + 1100);
    EXPECT_DOUBLE_EQ(v(kim, 5, "Top_Nu_Pay").toDouble(), 7500 + balanceOf(kKim));

    // No "이월" at 0; a payment; a sale without lines gets its own row.
    const db::QueryResult lee = salespersonLedger(h.conn(), week, kLee, balanceOf(kLee));
    ASSERT_EQ(lee.rows.size(), 3u);
    EXPECT_EQ(v(lee, 0, "TOP_GuBun").toString(), u("지불"));
    EXPECT_EQ(v(lee, 0, "Top_SuGumPay").toDouble(), -700);
    EXPECT_EQ(v(lee, 0, "Top_Nu_Pay").toDouble(), 700);
    EXPECT_EQ(v(lee, 1, "TOP_GuBun").toString(), u("수금"));  // the nameless collection
    EXPECT_EQ(v(lee, 2, "TOP_GuBun").toString(), u("매출"));
    EXPECT_EQ(v(lee, 2, "Top_Hap").toDouble(), 2000);
    // The running balance goes 700, 650, 2,150: the payment adds 700, the collection takes 50, and
    // the sale adds 2,000 less the 500 collected on it.
    EXPECT_DOUBLE_EQ(v(lee, 2, "Top_Nu_Pay").toDouble(), balanceOf(kLee));
    // A name without slips: one row holding the balance.
    const db::QueryResult nobody = salespersonLedger(h.conn(), week, u("최영업"), 0);
    ASSERT_EQ(nobody.rows.size(), 1u);
    EXPECT_EQ(v(nobody, 0, "Top_Nu_Pay").toDouble(), 0);
}

}  // namespace
}  // namespace vimbo::test
