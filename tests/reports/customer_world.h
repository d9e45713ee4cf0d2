/*
 * Sets up ledger data for April 2024 and offers an independent calculation to hold the totals by
 * customer against. The fixture first runs the real history of the base class, then adds headers
 * through hand(), which writes them by SQL, and recomputes the balances of their customers last.
 * Tests build a filter with filter() and compare the routines' figures with handSums(), which
 * applies the same filter in plain C++ to unfiltered rows. slipKeys() does not recompute anything:
 * it returns the keys that customerSlips() finds.
 */
#pragma once
// The world of the totals-by-customer tests: customer 7's history through the
// real sale, collection and balance routines, and hand-written headers of
// others for the filters' edge cases (April 2024).
#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>

#include "core/money/balance.h"
#include "ledgers/ledger_history.h"
#include "reports/customertotals.h"

namespace vimbo::test {

using namespace vimbo::reports;

// Called with parentheses, u8("..."), this is an ordinary function; without them u8 would be the
// language's literal prefix. The bytes passed must be UTF-8.
inline QString u8(const char* s) { return QString::fromUtf8(s); }

// First and last day of the period; handSums counts both.
inline const QDate kFrom(2024, 4, 1), kTo(2024, 4, 30);

// The history of customer 7 (sales with DC through the real routines, a
// purchase and a payment in April) and hand-written headers of others.
class CustomerTotals : public LedgerHistory {
  protected:
    void SetUp() override {
        LedgerHistory::SetUp();
        // Must come before the UPDATE, which changes only the headers that exist when it runs.
        writeHistory();
        // What the customer window gives a new header: warehouse 1 and the name.
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET JAEPUM_SAEBU_CHANGGO_INT = 1, TOP_GOGAEKNAME = ? "
            "WHERE GOGAEKCOUNT = ?"), {u8("가나상사"), kCustomer});
        h.addCustomer(8, u8("다라상회"));
        // The customer's present name; slip 901 below carries 옛이름, so a search by the slip's name
        // and one by the customer's give different results.
        h.addCustomer(9, u8("새이름"));
        h.addCustomer(10, u8("마바상사"));
        // A sale whose parts add up: 909 net and 91 VAT make 1000.
        hand(801, 8, 5, at(10), {{"TOP_PANMAE_PAY", 1000.0}, {"TOPGITAN2", 909.0},
                                 {"TOPGITAN1", 91.0}, {"PM_GONG", 909.0}, {"PM_VAT", 91.0},
                                 {"GITAPAY4", 100.0}, {"PANMAEPAY", 1000.0}});
        hand(802, 8, 3, at(11), {{"IBGUM_PAY1", 300.0}, {"DCPAY_1", 50.0}, {"DCPAY", 50.0},
                                 {"NMONEY", 300.0}});
        // One minute before midnight on the last day, so a filter that compares against the start
        // of April 30 would lose it. It is also the slip with warehouse 2 and category 특판.
        hand(803, 8, 5, QDateTime(kTo, QTime(23, 59)),
             {{"TOP_PANMAE_PAY", 500.0}, {"JAEPUM_SAEBU_CHANGGO_INT", 2},
              {"TOP_CHAMGO_GUBUN_S", u8("특판")}, {"NCACHE", 500.0}});
        hand(804, 8, 6, at(15), {{"TOP_MAEIB_PAY", 700.0}, {"MI_GONG", 636.0}, {"MI_VAT", 64.0}});
        hand(805, 8, 4, at(16), {{"MAEIB_MISU_PAY", 200.0}, {"DCPAY_2", 20.0},
                                 {"NCACHE", 200.0}});
        // The empty value replaces the default name 거래, giving a slip that has an amount but no
        // name.
        hand(806, 8, 5, at(20), {{"TOP_PANMAE_PAY", 40.0}, {"PANMAENAME", QVariant()}});
        // Warehouse 11 lies outside the 1 to 10 that handSums accepts, so its 8000 must not appear
        // even when all warehouses are asked for.
        hand(807, 8, 5, at(21), {{"TOP_PANMAE_PAY", 8000.0}, {"JAEPUM_SAEBU_CHANGGO_INT", 11}});
        hand(808, 8, 5, at(22), {{"PANMAENAME", u8("전표작성중..")}});
        // The one header written for customer 10, without amounts: handSums then has an entry for
        // this customer with zeros in it, not a missing one.
        hand(1001, 10, 5, at(12), {{"PANMAENAME", u8("전표작성중..")}});
        hand(901, 9, 5, at(5), {{"TOP_PANMAE_PAY", 3000.0}, {"TOP_GOGAEKNAME", u8("옛이름")}});
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, "
            "SURANG, PANMAEPAY, MAECHUL_GIBUN_SURANG, SAEBU_GIBUN_NAME) "
            "VALUES (90101, 901, 1, '사과', 3, 3000, 3, '매출')"));
        hand(1, 0, 6, at(8), {{"TOP_MAEIB_PAY", 0.0}, {"TOP_GOGAEKNAME", u8("<<재고관리>>")}});
        // Kind 7 lies outside the kinds 3 to 6 that are totalled.
        hand(809, 8, 7, at(9), {{"TOP_PANMAE_PAY", 77.0}});        // a memo
        hand(810, 8, 5, at(-1), {{"TOP_PANMAE_PAY", 66.0}});       // the day before
        // hand() writes headers without touching balances, so they are worked out here, after the
        // last insert.
        for (int c : {8, 9, 10}) money::recomputeCustomerBalance(h.conn(), c);
    }

    // A positive number is a day of April, a negative one counts back from April 1: at(-1) is
    // March 31, 9:00. Zero gives no valid date.
    static QDateTime at(int day) {
        return QDateTime(day < 0 ? kFrom.addDays(day) : QDate(2024, 4, day), QTime(9, 0));
    }

    using Cols = std::vector<std::pair<QString, QVariant>>;
    // Starts from a complete default header and lets extra replace columns by name or append new
    // ones, so a column never stands twice in the INSERT.
    void hand(int key, int customer, int kind, const QDateTime& when, const Cols& extra) {
        Cols c{{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", customer},
               {"JUNPU_GUBUN", kind},
               {"JUNPU_GUBUN_S", JunPu_GuBun_Code::text(kind)},
               {"PANMAEDATE", when},
               {"PANMAENAME", u8("거래")},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1},
               {"TOP_CHAMGO_GUBUN_S", u8("일반")}};
        for (const auto& [k, v] : extra) {
            auto it = std::find_if(c.begin(), c.end(), [&](const auto& p) { return p.first == k; });
            if (it != c.end())
                it->second = v;
            else
                c.push_back({k, v});
        }
        // Names, placeholders and values are collected in one pass, which keeps the nth value
        // under the nth column.
        QStringList names, marks;
        db::Params params;
        for (const auto& [k, v] : c) {
            names << k;
            marks << QStringLiteral("?");
            params << v;
        }
        h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                             .arg(names.join(u8(", ")), marks.join(u8(", "))),
                         params);
    }

    struct Hand {
        double sales = 0, collected = 0, dc1 = 0, purchases = 0, paid = 0, dc2 = 0, pmGong = 0;
    };

    // Sums by customer key from the headers read plainly and filtered here.
    std::map<int, Hand> handSums(const TotalsFilter& f, const QString& name) {
        // The SQL does no filtering apart from the join, which drops headers without a customer.
        // The name comes from GOGAEK, so it is the customer's present one.
        const db::QueryResult r = h.conn().select(QStringLiteral(
            "SELECT PT.GOGAEKCOUNT, PT.JUNPU_GUBUN, PT.PANMAEDATE, PT.TOP_CHAMGO_GUBUN_S, "
            "PT.JAEPUM_SAEBU_CHANGGO_INT, GG.GOGAEKNAME, PT.TOP_PANMAE_PAY, PT.IBGUM_PAY1, "
            "PT.DCPAY_1, PT.TOP_MAEIB_PAY, PT.MAEIB_MISU_PAY, PT.DCPAY_2, PT.PM_GONG "
            "FROM PANMAETOP PT JOIN GOGAEK GG ON GG.GOGAEKCOUNT = PT.GOGAEKCOUNT"));
        std::map<int, Hand> out;
        for (const db::Row& row : r.rows) {
            const int kind = row[1].toInt();
            // Only the date part is compared, so a slip at 23:59 on the last day still counts.
            const QDate day = row[2].toDateTime().date();
            const int wh = row[4].toInt();
            if (day < f.from || day > f.to || kind < 3 || kind > 6) continue;
            if (!kindIn(f.kindItem, kind)) continue;
            if (f.category != kAllEntries && row[3].toString() != f.category) continue;
            // Applies even if all warehouses are chosen; the choice of a single one is checked
            // after it.
            if (wh < 1 || wh > 10) continue;
            if (f.warehouse != kAllEntries && warehouseName(wh) != f.warehouse) continue;
            if (!name.isEmpty() && row[5].toString() != name) continue;
            // Reached only by rows that passed each filter, and creates the entry on first use. A
            // customer with no such row is absent from the map.
            Hand& s = out[row[0].toInt()];
            s.sales += row[6].toDouble();
            s.collected += row[7].toDouble();
            s.dc1 += row[8].toDouble();
            s.purchases += row[9].toDouble();
            s.paid += row[10].toDouble();
            s.dc2 += row[11].toDouble();
            s.pmGong += row[12].toDouble();
        }
        return out;
    }

    // Must yield the very text used in the filter: 1 gives 기본창고, 2 gives 2번 창고.
    static QString warehouseName(int n) {
        return n == 1 ? u8("기본창고") : QStringLiteral("%1번 창고").arg(n);
    }
    // Maps the filter's choice to header kinds: 5 sale, 3 collection, 6 purchase, 4 payment. Item
    // 2, for example, takes sales with collections. Item 0 falls to the default and takes all.
    static bool kindIn(int item, int kind) {
        switch (item) {
            case 1: return kind == 5;
            case 2: return kind == 5 || kind == 3;
            case 3: return kind == 6;
            case 4: return kind == 6 || kind == 4;
            case 5: return kind == 3;
            case 6: return kind == 4;
            case 7: return kind == 3 || kind == 4;
            default: return true;
        }
    }

    TotalsFilter filter(int kind = 0, const QString& category = kAllEntries,
                        const QString& warehouse = kAllEntries) {
        // Filled by position, so the order must match the fields of TotalsFilter.
        return {kFrom, kTo, kind, category, warehouse};
    }

    // A set, so tests compare which slips were found, regardless of their order.
    std::set<int> slipKeys(const TotalsFilter& f, const QString& name, int customer) {
        std::set<int> keys;
        const db::QueryResult r = customerSlips(h.conn(), f, name, customer);
        for (size_t i = 0; i < r.rows.size(); ++i)
            keys.insert(r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt());
        return keys;
    }
};

}  // namespace vimbo::test
