/*
 * Builds a fixed run of slips for one customer so that tests can compare the balances stored on
 * slips with other figures. Each helper first inserts a bare header through newHeader, then hands
 * its key to the routines that add lines, close the slip or recompute. writeHistory calls them in
 * a set order and keeps the keys in s1 to pay1 for the tests to look up. Keys rise with the order
 * of entry, not with the date, and that matters once a slip is moved.
 */
#pragma once
// One customer's history written through the program's own routines: sales
// with a return, a sale paid at once, collections with discounts, a purchase
// and a payment, two slips on one day, a slip moved to an earlier date, and a
// sale and a collection deleted in the middle.
#include <QDate>

#include "core/money/balance.h"
#include "core/money/openingreceivable.h"
#include "core/money/purchasetotals.h"
#include "core/printtables.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "ledger_fixture.h"
#include "ledgers/collection.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"

namespace vimbo::test {

class LedgerHistory : public LedgerDb {
  protected:
    static constexpr int kCustomer = 7;

    struct Line {
        const char* name;
        const char* spec;
        double quantity, price;
        const char* kind = "매출";
    };

    // The base call comes first because it puts in the cash account that money() names. The
    // customer has to exist before slips refer to it.
    void SetUp() override {
        LedgerDb::SetUp();
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
        h.addCustomer(kCustomer, QStringLiteral("가나상사"), {{"JAMGO_1", "세별도"}});
    }

    // Virtual, so a derived fixture can make headers another way while the slip helpers stay the
    // same. Here the first key is 6001, as next_ is raised before use.
    virtual int newHeader(int kind, const QDate& date,
                          const QString& vat = QStringLiteral("세별도")) {
        const int key = ++next_;
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) "
                           "VALUES (?, ?, ?, ?, '전표작성중..', ?, ?)"),
            {key, kCustomer, kind, JunPu_GuBun_Code::text(kind), date, vat});
        return key;
    }

    // A sale slip saved line by line and closed as the sales editor does.
    int sale(const QDate& date, std::initializer_list<Line> lines,
             const QString& vat = QStringLiteral("세별도")) {
        // The kinds used here are 5 for a sale, 3 for a collection or payment and 6 for a
        // purchase.
        const int key = newHeader(5, date, vat);
        for (const Line& l : lines) {
            sales::LineInput in;
            in.name = QString::fromUtf8(l.name);
            in.spec = QString::fromUtf8(l.spec);
            in.quantity = l.quantity;
            in.price = l.price;
            in.kind = QString::fromUtf8(l.kind);
            sales::LineSave s;
            // The input is checked first and only the resulting line is saved. A line that fails
            // to save is reported, but the slip is still closed.
            s.line = sales::checkLineInput(in, QStringLiteral("1")).line;
            s.headerKey = key;
            EXPECT_EQ(sales::saveSaleLine(h.conn(), s).status,
                      sales::LineSaveResult::Status::Saved);
        }
        closeSale(key);
        return key;
    }

    // Without edits the header columns are left to the close itself. writeHistory passes a new
    // PANMAEDATE here to move a finished slip.
    void closeSale(int key, std::optional<sales::ColumnValues> edits = {}) {
        sales::SlipClose c;
        c.headerKey = key;
        c.customerKey = kCustomer;
        c.headerEdits = std::move(edits);
        sales::closeSaleSlip(h.conn(), c);
    }

    ledgers::collection::CloseInput money(int key, ledgers::collection::Mode mode,
                                          std::array<double, 4> c, std::array<double, 4> p = {}) {
        ledgers::collection::CloseInput i;
        i.headerKey = key;
        i.mode = mode;
        i.amounts.c = c;
        i.amounts.p = p;
        // The same name and number as the account added in LedgerDb::SetUp; change them together.
        i.account = QStringLiteral("*금고(현금)");
        i.accountNumber = QStringLiteral("*사무실내 현금");
        return i;
    }

    // A collection (c) or payment (p) slip through the collection dialog's close.
    int collect(const QDate& date, std::array<double, 4> c, std::array<double, 4> p = {}) {
        const int key = newHeader(3, date, QString());
        ledgers::collection::close(h.conn(),
                                   money(key, ledgers::collection::Mode::StandAlone, c, p));
        return key;
    }

    // A purchase slip: lines as the purchase editor stores them, then its totals
    // and the balance walk.
    int purchase(const QDate& date, std::initializer_list<Line> lines,
                 const QString& vat = QStringLiteral("세포함"), double vatCorrection = 0) {
        const int key = newHeader(6, date, vat);
        int no = 0;
        for (const Line& l : lines) {
            ++no;
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY, "
                               "SAEBU_GIBUN_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '매입')"),
                {key * 100 + no, key, no, QString::fromUtf8(l.name), QString::fromUtf8(l.spec),
                 l.quantity, l.price, l.quantity * l.price});
        }
        // The correction has to be on the header before the totals are computed from it.
        if (vatCorrection != 0)
            h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET MI_VAT_OC = ? WHERE "
                                            "PANMAE_TOP_COUNT = ?"),
                             {vatCorrection, key});
        money::computePurchaseTotals(h.conn(), key);
        money::recomputeCustomerBalance(h.conn(), kCustomer);
        return key;
    }

    // The history the agreement tests read.
    void writeHistory() {
        money::insertCarriedForwardSlip(h.conn(), kCustomer, 50000);
        money::recomputeCustomerBalance(h.conn(), kCustomer);
        // Quantity times price gives 10000 + 4500 = 14500 for this slip.
        s1 = sale({2024, 3, 5}, {{"사과", "A급", 10, 1000}, {"배", ".", 3, 1500}});
        c1 = collect({2024, 3, 10}, {20000, 0, 0, 500});
        s2 = sale({2024, 3, 15}, {{"포도", "1박스", 5, 2000}});
        // A settlement closes money on the sale's own header, so s2 gets no second slip and no new
        // key.
        ledgers::collection::close(
            h.conn(), money(s2, ledgers::collection::Mode::Settlement, {5000, 0, 0, 300}));
        // The second line is a return of 2 out of the 4 sold. This slip and the purchase below
        // share 2 April, so only their keys, 6004 and 6005, put them in order.
        s3 = sale({2024, 4, 2}, {{"사과", "A급", 4, 1000}, {"사과", "A급", 2, 1000, "반입"}});
        p1 = purchase({2024, 4, 2}, {{"상자", "대", 10, 110}, {"끈", ".", 1, 1100}});
        pay1 = collect({2024, 4, 5}, {}, {3000, 0, 0, 0});
        s5 = sale({2024, 4, 10}, {{"감", "", 1, 9999}});
        c2 = collect({2024, 4, 12}, {1234, 0, 0, 0});
        // Entered under 20 April and moved to 12 March below, which puts it between c1 and s2
        // although its key, 6009, is higher than both.
        s4 = sale({2024, 4, 20}, {{"귤", "소", 7, 700}});
        c3 = collect({2024, 5, 1}, {0, 7000, 0, 200});
        s6 = sale({2024, 5, 10}, {{"배", "특", 2, 3333}}, QStringLiteral("세포함"));
        // Moved to an earlier date, and two slips taken out in the middle.
        closeSale(s4, sales::ColumnValues{{QStringLiteral("PANMAEDATE"), QDate(2024, 3, 12)}});
        // Deleted only now, when later slips already follow them. s5 and c2 keep their old keys,
        // so a test can still ask for the missing rows.
        slips::deleteSlip(h.conn(), s5);
        slips::deleteSlip(h.conn(), c2);
    }

    // A null column reads as 0 here, so it cannot be told apart from a stored zero.
    double stored(int slip, const char* column) { return top(slip, column).toDouble(); }
    double receivable() {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                    {kCustomer})
            .toDouble();
    }
    // T28N1 of the customer's last sale, purchase, collection or payment before a day.
    std::optional<double> balanceBefore(const QDate& day) {
        // The day itself is left out, and on equal dates the higher key wins: before 3 April that
        // is p1, not s3.
        const db::QueryResult r = h.conn().select(
            QStringLiteral("SELECT T28N1 FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAEDATE < ? "
                           "AND JUNPU_GUBUN BETWEEN 3 AND 6 ORDER BY PANMAEDATE DESC, "
                           "PANMAE_TOP_COUNT DESC ROWS 1"),
            {kCustomer, day});
        // No earlier slip gives an empty result, which differs from a balance of 0.
        if (r.rows.empty()) return std::nullopt;
        return r.rows[0][0].toDouble();
    }

    int next_ = 6000;
    // These stay 0 until writeHistory has run.
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, c1 = 0, c2 = 0, c3 = 0, p1 = 0, pay1 = 0;
};

}  // namespace vimbo::test
