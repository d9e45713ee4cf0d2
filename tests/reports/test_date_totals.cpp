// Totals by date over a real database: a week of hand-set headers beside a
// sale written through the line save and slip close and settled by card, a
// stand-alone card collection, money-book rows and slips before the period;
// the per-date rows, the panel and carry-over, cash, card and bill, the money
// of a day, the filters, the period's slips and lines and the daily analysis.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/money/rounding.h"
#include "ledgers/ledger_history.h"
#include "reports/datetotals.h"
#include "reports/lines.h"

namespace vimbo::test {
namespace {

using namespace vimbo::reports;

QString u(const char* s) { return QString::fromUtf8(s); }

using Cols = std::vector<std::pair<QString, QVariant>>;

const QDate kFrom(2024, 5, 6), kTo(2024, 5, 12);
const QDate kMon = kFrom, kTue = kFrom.addDays(1), kWed = kFrom.addDays(2);

class DateTotals : public LedgerHistory {
  protected:
    void SetUp() override {
        LedgerHistory::SetUp();
        h.addCustomer(8, u("다라상회"));
        h.addCustomer(9, u("지운상회"));
        // The sale settled by card and a stand-alone card collection on Wednesday.
        saleKey = sale(kWed, {{"사과", "A급", 10, 1000}});
        ledgers::collection::close(
            h.conn(), money(saleKey, ledgers::collection::Mode::Settlement, {0, 11000, 0, 0}));
        cardCollection = collect(kWed, {0, 4000, 0, 0});
        // Hand-set headers.
        slip(101, 8, 5, at(kMon), {{"TOP_PANMAE_PAY", 50000.0}, {"DCPAY_1", QVariant()},
                                   {"IBGUM_PAY1", 20000.0}, {"GITAPAY4", 7000.0},
                                   {"NMONEY", 20000.0}, {"TOP_CHAMGO_GUBUN_S", u("도매")}});
        slip(102, 8, 6, at(kMon), {{"TOP_MAEIB_PAY", 30000.0}, {"MAEIB_MISU_PAY", 10000.0},
                                   {"DCPAY_2", 500.0}, {"NMONEY", 10000.0}});
        slip(103, 8, 3, at(kTue), {{"IBGUM_PAY1", 9000.0}, {"DCPAY_1", 100.0}});
        // Stored with a time of day: in Tuesday's row.
        slip(104, 8, 5, at(kTue, 15, 30), {{"TOP_PANMAE_PAY", 8000.0}, {"GITAPAY4", 800.0},
                                           {"NCACHE", 8000.0}, {"TOP_CHAMGO_GUBUN_S", u("도매")}});
        // On Wednesday: a purchase paid by bill, an unfinished sale, a nameless
        // header, one whose customer is gone, one in warehouse 2.
        slip(105, 8, 6, at(kWed), {{"TOP_MAEIB_PAY", 6000.0}, {"MAEIB_MISU_PAY", 6000.0},
                                   {"BANGK", 6000.0}});
        slip(106, 8, 5, at(kWed), {{"PANMAENAME", u("전표작성중..")}});
        line(10601, 106, 1, 2, 3000);
        slip(107, 8, 4, at(kWed), {{"PANMAENAME", QVariant()}, {"MAEIB_MISU_PAY", 700.0}});
        slip(108, 9, 5, at(kWed), {{"TOP_PANMAE_PAY", 1200.0}});
        h.conn().execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 9"));
        slip(109, 8, 5, at(kWed), {{"TOP_PANMAE_PAY", 900.0}, {"JAEPUM_SAEBU_CHANGGO_INT", 2}});
        line(10901, 109, 1, 1, 900);
        // Money-book rows of Wednesday and before the period.
        moneyRow(201, 1, u("수 입"), at(kWed), 5000, 0);
        moneyRow(202, 2, u("지 출"), at(kWed), 0, 1500);
        moneyRow(203, 2, u("지 출"), at(kWed), 0, 0);  // no amount: not listed
        moneyRow(204, 1, u("수 입"), at(kFrom.addDays(-3)), 2500, 0);
        moneyRow(205, 2, u("지 출"), at(kFrom.addDays(-2)), 0, 400);
        // Before the period: receivable 1,000.7, and an opening of 0.6 that
        // carries over cut to whole won.
        slip(301, 8, 5, at(kFrom.addDays(-10)), {{"TOP_PANMAE_MISU_PAY", 1000.7}});
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET GICHO_TOP_PAY = 0.6 WHERE GOGAEKCOUNT = 8"));
    }

    // Headers as a new slip gets them: warehouse 1, the first category.
    int newHeader(int kind, const QDate& date, const QString& vat) override {
        const int key = LedgerHistory::newHeader(kind, date, vat);
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET JAEPUM_SAEBU_CHANGGO_INT = 1, "
                                        "TOP_CHAMGO_GUBUN_S = ? WHERE PANMAE_TOP_COUNT = ?"),
                         {u("일반"), key});
        return key;
    }
    static QDateTime at(const QDate& d, int hh = 0, int mm = 0) {
        return QDateTime(d, QTime(hh, mm));
    }
    void slip(int key, int customer, int kind, const QDateTime& when, Cols extra) {
        static const char* const texts[] = {"", "수 입", "지 출", "수 금", "지 불", "판 매", "구 매"};
        Cols c{{"PANMAE_TOP_COUNT", key},        {"GOGAEKCOUNT", customer},
               {"JUNPU_GUBUN", kind},            {"JUNPU_GUBUN_S", u(texts[kind])},
               {"PANMAEDATE", when},             {"PANMAENAME", u("거래")},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1},  {"TOP_CHAMGO_GUBUN_S", u("일반")}};
        for (auto& [k, v] : extra) {
            auto it = std::find_if(c.begin(), c.end(), [&](auto& p) { return p.first == k; });
            if (it != c.end())
                it->second = v;
            else
                c.emplace_back(k, v);
        }
        insert(QStringLiteral("PANMAETOP"), c);
    }
    void line(int key, int header, int no, double quantity, double amount) {
        insert(QStringLiteral("PANMAE"),
               {{"PANMAE_COUNT", key}, {"PANMAE_TOP_COUNT", header}, {"PANMAE_NO", no},
                {"SURANG", quantity}, {"PANMAEPAY", amount}, {"MAECHUL_GIBUN_SURANG", quantity},
                {"J_MAEIB_DANGA_SUN", amount / 10}, {"S_JAEPUM_NAME", u("손수 넣은 품목")}});
    }
    void moneyRow(int key, int kind, const QString& text, const QDateTime& when, double in,
               double out) {
        insert(QStringLiteral("PANMAETOP"),
               {{"PANMAE_TOP_COUNT", key}, {"GOGAEKCOUNT", 0}, {"JUNPU_GUBUN", kind},
                {"JUNPU_GUBUN_S", text}, {"SUIB_JICHUL_GUBUN_S", text}, {"PANMAEDATE", when},
                {"IBGUM_PAY1", in}, {"MAEIB_MISU_PAY", out}, {"PANMAENAME", QString()}});
    }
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

    TotalsFilter week(int kind = 0, const QString& category = {}, const QString& store = {}) {
        return {kFrom, kTo, kind, category, store};
    }
    static std::set<int> keys(const db::QueryResult& r) {
        std::set<int> out;
        for (size_t i = 0; i < r.rows.size(); ++i)
            out.insert(r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
        return out;
    }
    static std::vector<int> order(const db::QueryResult& r) {
        std::vector<int> out;
        for (size_t i = 0; i < r.rows.size(); ++i)
            out.push_back(r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
        return out;
    }

    int saleKey = 0, cardCollection = 0;
};

TEST_F(DateTotals, PerDateRowsPanelCarryOverAndTheMoneyOfADay) {
    const db::QueryResult rows = groupRows(h.conn(), dateGrouping(), week());
    ASSERT_EQ(rows.rows.size(), 3u);  // a money-only date has no row
    auto v = [&](size_t r, const char* c) { return rows.value(r, QString::fromLatin1(c)).toDouble(); };
    EXPECT_EQ(rows.value(0, QStringLiteral("PANMAEDATE")).toDateTime().date(), kMon);
    // Monday: a NULL discount counts 0 and the differences stay whole.
    EXPECT_EQ(v(0, "TOP_PANMAE_PAY"), 50000);
    EXPECT_EQ(v(0, "DCPAY_1"), 0);
    EXPECT_EQ(v(0, "TOP_PANMAE_MISU_PAY"), 30000);
    EXPECT_EQ(v(0, "TOP_MAEIB_MISU_PAY"), 30000 - 10500);
    EXPECT_EQ(v(0, "JIB_TOP_P_M"), 20000);
    EXPECT_EQ(v(0, "JIB_TOP_S_J"), 10000);
    EXPECT_EQ(v(0, "JIB_TOP_PAY_DC"), -500);
    EXPECT_EQ(v(0, "JIB_TOP_GIGAN_MISU_JIB"), 30000 - 19500);
    EXPECT_EQ(v(0, "SIL_SUN"), 7000 + 500);
    // Tuesday holds the slip stored at 15:30.
    EXPECT_EQ(rows.value(1, QStringLiteral("PANMAEDATE")).toDateTime().date(), kTue);
    EXPECT_EQ(v(1, "TOP_PANMAE_PAY"), 8000);
    EXPECT_EQ(v(1, "IBGUM_PAY1"), 9000);
    const Summary s = summarize(rows);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.sales, 50000 + 8000 + 11000 + 1200 + 900);

    // Carry-over: as it is on tab 0, each part cut to whole won on tab 2.
    const CarriedOver c = carriedOver(h.conn(), kFrom);
    const double cut = double(Round_By_Unit(3, 1, c.slips)) +
                       double(Round_By_Unit(3, 1, c.opening));
    EXPECT_NEAR(c.slips, 1000.7, 1e-6);
    EXPECT_NEAR(c.opening, 0.6, 1e-6);
    EXPECT_EQ(cut, 1000);

    // Cash, card and bill of Wednesday: the card-settled sale less the purchase's bill;
    // the collection by card adds nothing.
    const CashCardBill ccb = cashCardBill(dateSlips(h.conn(), week(), kWed, 0));
    EXPECT_EQ(ccb.cash, 0);
    EXPECT_EQ(ccb.card, 11000);
    EXPECT_EQ(ccb.bill, -6000);
    const CashCardBill mon = cashCardBill(dateSlips(h.conn(), week(), kMon, 0));
    EXPECT_EQ(mon.cash, 20000 - 10000);

    // Money of Wednesday: two rows with an amount; the day's money over kinds 1 to 6.
    const MoneyOfDay m = moneyOfDay(h.conn(), kWed);
    EXPECT_EQ(keys(m.rows), (std::set<int>{201, 202}));
    EXPECT_EQ(m.income, 5000);
    EXPECT_EQ(m.expense, 1500);
    EXPECT_EQ(m.in, 5000 + 11000 + 4000);
    EXPECT_EQ(m.out, 1500 + 6000 + 700);
    EXPECT_EQ(moneyBroughtForward(h.conn(), kFrom), 2500 - 400);
}

TEST_F(DateTotals, FiltersListsAndOrders) {
    struct Case {
        const char* what;
        TotalsFilter filter;
        std::set<int> wednesday;  // the slips listed for Wednesday (tab 0)
        size_t dates;             // per-date rows
    };
    const int sk = saleKey, cc = cardCollection;
    const Case cases[] = {
        // A nameless header and one whose customer row is gone are listed; the
        // unfinished one is not.
        {"all", week(), {sk, cc, 105, 107, 108, 109}, 3},
        {"collections only", week(5), {cc}, 2},
        {"category", week(0, u("도매")), {}, 2},
        {"warehouse 2", week(0, {}, QStringLiteral("2")), {109}, 1},
    };
    // Warehouse 2's name as the list offers it.
    const QString store2 = warehouseEntries(h.conn()).value(2);
    for (Case c : cases) {
        if (c.filter.warehouse == QStringLiteral("2")) c.filter.warehouse = store2;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(groupRows(h.conn(), dateGrouping(), c.filter).rows.size(), c.dates);
        EXPECT_EQ(keys(dateSlips(h.conn(), c.filter, kWed, 0)), c.wednesday);
        // Tab 2 lists the same headers its totals hold.
        const db::QueryResult period = dateSlips(h.conn(), c.filter, {}, 0);
        const db::QueryResult sums = periodSlipTotals(h.conn(), c.filter);
        double sales = 0;
        for (size_t i = 0; i < period.rows.size(); ++i)
            sales += period.value(i, QStringLiteral("TOP_PANMAE_PAY")).toDouble();
        EXPECT_EQ(sums.value(0, QStringLiteral("TOP_PANMAE_PAY")).toDouble(), sales);
        // Tab 3 takes the kind only: the unfinished slip's lines show, category
        // and warehouse change nothing.
        const std::set<int> lineSlips = [&] {
            std::set<int> s;
            const db::QueryResult l = dateLines(h.conn(), c.filter);
            for (size_t i = 0; i < l.rows.size(); ++i)
                s.insert(l.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
            return s;
        }();
        if (c.filter.kindItem == 0) {
            EXPECT_EQ(lineSlips, (std::set<int>{sk, 106, 109}));
        } else {
            EXPECT_TRUE(lineSlips.empty());
        }
    }
    // The three orders of cbJun.
    EXPECT_EQ(order(dateSlips(h.conn(), week(), kWed, 0)),
              (std::vector<int>{sk, cc, 105, 107, 109, 108}));
    EXPECT_EQ(order(dateSlips(h.conn(), week(), kWed, 1)),
              (std::vector<int>{105, 107, 108, 109, sk, cc}));
    EXPECT_EQ(order(dateSlips(h.conn(), week(), kWed, 2)),
              (std::vector<int>{cc, 107, sk, 109, 108, 105}));
}

TEST_F(DateTotals, SlipLinesAndTheFooter) {
    const db::QueryResult one = slipLines(h.conn(), saleKey);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.value(0, QStringLiteral("S_JAEPUM_NAME")).toString(), u("사과"));
    // Every listed slip's lines at once: Wednesday's, less the unfinished slip's.
    const QVariantList wed{at(kWed)};
    const db::QueryResult all = slipLines(h.conn(), dateGrouping(), &wed, week(), {},
                                          QStringLiteral("PT.PANMAE_TOP_COUNT, PS_1.PANMAE_NO"));
    EXPECT_EQ(keys(all), (std::set<int>{saleKey, 109}));
    // The lines come in the engine's own order, though sorted here.
    const db::QueryResult lines = dateLines(h.conn(), week());
    const db::QueryResult engine = h.conn().select(
        QStringLiteral("SELECT PS_1.PANMAE_COUNT FROM PANMAE PS_1, PANMAETOP PT, GOGAEK GG WHERE "
                       "PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT AND PT.GOGAEKCOUNT = "
                       "GG.GOGAEKCOUNT AND PT.PANMAEDATE >= ? AND PT.PANMAEDATE < ? AND "
                       "PT.JUNPU_GUBUN BETWEEN 3 AND 6 ORDER BY PT.PANMAEDATE, PT.TOP_GOGAEKNAME, "
                       "PT.PANMAE_TOP_COUNT, PS_1.PANMAE_NO, PS_1.PANMAE_COUNT"),
        {at(kFrom), at(kTo.addDays(1))});
    ASSERT_EQ(lines.rows.size(), engine.rows.size());
    for (size_t i = 0; i < lines.rows.size(); ++i)
        EXPECT_EQ(lines.value(i, QStringLiteral("PANMAE_COUNT")), engine.rows[i][0]) << i;
    const LineFooter f = lineFooter(lines);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.sold, 10 + 2 + 1);
    EXPECT_EQ(footerText(lineFooter({}), 0), QStringLiteral("0 "));
}

TEST(DailyAnalysisFigures, TheEdgeCasesOfTheVariables) {
    // Profit over sales and over cost, with their integer zeros.
    EXPECT_EQ(profitOverSales(50000, 200000).toDouble(), 25);
    EXPECT_EQ(profitOverSales(50000, 0), QVariant(0));
    EXPECT_NEAR(profitOverCost(50000, 200000).toDouble(), 33.3333333, 1e-6);
    EXPECT_EQ(profitOverCost(7, 7), QVariant(0));
    EXPECT_EQ(profitOverCost(0, 7), QVariant(0));
    EXPECT_EQ(profitOverCost(7, 0), QVariant(0));
}

TEST_F(DateTotals, DailyAnalysisSidesOfTheDayAndThePeriod) {
    const DailyAnalysis a = dailyAnalysis(h.conn(), kMon, kFrom, kTo);
    EXPECT_EQ(a.daySales[QStringLiteral("TOP_PANMAE_PAY")], 50000);
    EXPECT_EQ(a.daySales[QStringLiteral("NMONEY1")], 20000);
    EXPECT_EQ(a.daySales[QStringLiteral("TOP_PANMAE_MISU_PAY")], 30000);
    // The purchase side under the sales names.
    EXPECT_EQ(a.dayPurchases[QStringLiteral("TOP_PANMAE_PAY")], 30000);
    EXPECT_EQ(a.dayPurchases[QStringLiteral("IBGUM_PAY1")], 10000);
    EXPECT_EQ(a.dayPurchases[QStringLiteral("DCPAY_1")], 500);
    EXPECT_EQ(a.dayPurchases[QStringLiteral("TOP_PANMAE_MISU_PAY")], 19500);
    // "당일잔액": 30,000 - 19,500.
    EXPECT_EQ(a.daySales[QStringLiteral("TOP_PANMAE_MISU_PAY")] -
                  a.dayPurchases[QStringLiteral("TOP_PANMAE_MISU_PAY")],
              10500);
    // A day without purchases: the purchase side is 0.
    const DailyAnalysis tue = dailyAnalysis(h.conn(), kTue, kFrom, kTo);
    EXPECT_EQ(tue.dayPurchases[QStringLiteral("TOP_MAEIB_PAY")], 0);
    EXPECT_EQ(tue.dayPurchases[QStringLiteral("TOP_PANMAE_MISU_PAY")], 0);
    // The period's sales side takes the unfinished and nameless slips too (no filter).
    EXPECT_EQ(a.periodSales[QStringLiteral("TOP_PANMAE_PAY")], 50000 + 8000 + 11000 + 1200 + 900);
    EXPECT_EQ(a.periodPurchases[QStringLiteral("TOP_MAEIB_MISU_PAY")],
              30000 - 10500 + 6000 - 6000 - 700);
}

}  // namespace
}  // namespace vimbo::test
