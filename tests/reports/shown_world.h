#pragma once
// Two customers, each with a walked receivable, and sales whose editor never
// closed (lines saved, the close never run): their stored receivables lag
// behind until something walks them.
#include <gtest/gtest.h>

#include <map>

#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/settings.h"
#include "customers/test_hub_fixture.h"
#include "sales/linesave.h"
#include "support/unclosedsale.h"

namespace vimbo::test {

class ShownWorld : public ::testing::Test {
  protected:
    static constexpr int kFirst = 1, kSecond = 2;
    static constexpr int kCustomers[] = {kFirst, kSecond};

    void SetUp() override {
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        h.addCustomer(kFirst, QStringLiteral("가나상사"));
        h.addCustomer(kSecond, QStringLiteral("다라상회"));
        // 77,000 and 41,000 owed, walked.
        walkedSale(300, kFirst, 77000);
        walkedSale(400, kSecond, 41000);
    }

    QString nameOf(int customer) const {
        return customer == kFirst ? QStringLiteral("가나상사") : QStringLiteral("다라상회");
    }

    void walkedSale(int key, int customer, double owed) {
        h.addSlip(key, customer, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET MISUPAY = ?, TOP_PANMAE_PAY = ?, "
                           "JAEPUM_SAEBU_CHANGGO_INT = 1, SAEGUM_PRINT = '0', TOPGITAS3 = '면세', "
                           "TOP_GOGAEKNAME = ? WHERE PANMAE_TOP_COUNT = ?"),
            {owed, owed, nameOf(customer), key});
        money::walkCustomerBalance(h.conn(), customer);
        expected[customer] = owed;
        ASSERT_EQ(stored(customer), owed);
    }

    // A sale whose lines were saved but whose editor never closed: the line
    // save leaves the walk to the close.
    void unclosedSale(int key, int customer, double price) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                           "JAEPUM_SAEBU_CHANGGO_INT, SAEGUM_PRINT, TOP_GOGAEKNAME) VALUES (?, ?, "
                           "5, '판 매', '전표작성중..', '2024-05-20', '면세', 1, '0', ?)"),
            {key, customer, nameOf(customer)});
        saveLineWithoutClose(h.conn(), key, price);
        expected[customer] += price;
        newest[customer] = key;
    }

    // One unclosed sale more for each customer; the stored receivables are
    // stale afterwards.
    void unclosedRound() {
        ++round_;
        unclosedSale(1000 + round_ * 10 + kFirst, kFirst, 5500 + round_);
        unclosedSale(1000 + round_ * 10 + kSecond, kSecond, 3300 + round_ * 2);
        for (int c : kCustomers) {
            ASSERT_NE(stored(c), expected[c]) << c;
            ASSERT_TRUE(money::balanceDue(h.conn(), c)) << c;
        }
    }

    double stored(int customer) {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                    {customer})
            .toDouble();
    }

    // The whole walk's receivable, counted by the test: the walked one and
    // every unclosed sale's amount.
    std::map<int, double> expected;
    // Each customer's newest slip: the one whose running balance is the total.
    std::map<int, int> newest;
    HubDb h;

  private:
    int round_ = 0;
};

}  // namespace vimbo::test
