// The headers the customer window's new-slip commands write, against a real
// database: the columns of each kind by the customer's VAT mode, the slip
// number, the previous balance and the row position by P_EJUN_DANGA1.
#include <gtest/gtest.h>

#include <functional>

#include "core/settings.h"
#include "core/slips/slips.h"
#include "customers/hubqueries.h"
#include "customers/newslips.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using namespace vimbo::customers::newslips;
using vimbo::test::HubDb;

namespace {

// These tests skip the windows. They choose a customer in the hub datasets, call writeNewHeader
// and read the row back from the table. The returned NewHeader holds the key, the editor's VAT
// item and the previous balance, and each is compared with what was stored.
class NewSlips : public ::testing::Test {
  protected:
    // These texts must turn up in the new headers: the first in GITANAME2 of a sale, the other two
    // in BIGO_1 and BIGO_2 of a quotation.
    void SetUp() override {
        settings::setSysUser(QStringLiteral("SYS_TOP_MEMO"), QStringLiteral("감사합니다"));
        settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("납기: 협의"));
        settings::setSysUser(QStringLiteral("SYS_GITA_2"), QStringLiteral("유효기간 30일"));
    }

    // Reads from the table and not from the dataset, so a value that was set but never posted
    // wouldn't be found.
    db::QueryResult header(int key) {
        return h.conn().select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                               {key});
    }

    // Inserts the row directly, without writeNewHeader, so the test decides the date, the key and
    // the balance in T28N1. An empty QVariant stores NULL there.
    void addBalanceSlip(int key, int customer, int kind, const QDate& date, const QVariant& t28n1,
                        const QString& name = QStringLiteral("거래")) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, T28N1) VALUES (?,?,?,?,?,?,?)"),
            {key, customer, kind, JunPu_GuBun_Code::text(kind), date, name, t28n1});
    }
    // The balances stand as a standard walk left them, kept balances too:
    // the walk before a new header goes on from them and rewrites none.
    void asWalked() {
        // Call this after the test's slips are inserted and before the new header is written. A
        // slip added later would have no TOP_WALK_BAL matching its T28N1, and the walk could then
        // rewrite the balances the test has set.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_BAL = T28N1"));
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET TOP_WALK_DUE = NULL WHERE TOP_WALK_DUE IS NOT NULL"));
        h.conn().execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"));
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = 1"));
    }

    HubDb h;
};

TEST_F(NewSlips, EachCommandWritesItsColumnsByTheCustomersVatMode) {
    // One row per command with the columns that depend on the command alone. Those that also
    // depend on the customer are worked out in the loop from this row and the mode.
    struct Expect {
        Command command;
        int kind;
        const char* kindText;
        bool named;      // PANMAENAME "전표작성중.."
        int side;        // SUIB_JICHUL_GUBUN, 0 none
        bool numbered;   // PANMAE_TOP_JUNPU_NAME
        bool zeroRated;  // takes "영세"
        bool vatless;    // never a VAT mode
    };
    const Expect commands[] = {
        {Command::Sale, 5, "판 매", true, 1, true, true, false},
        {Command::Purchase, 6, "구 매", true, 2, true, false, false},
        {Command::Quotation, 9, "견적서", true, 0, true, false, false},
        {Command::Collection, 3, "수 금", true, 0, false, false, true},
        {Command::Memo, 7, "메 모", false, 0, true, false, false},
    };
    struct Mode {
        QString customer;
        QString slip;  // empty: left unset
        int item;
    };
    // No mode at all counts as "면세", item 0. A text outside the four known modes, here "기타",
    // leaves the slip's mode unset and the item at -1.
    const Mode modes[] = {
        {QString(), QStringLiteral("면세"), 0},
        {QStringLiteral("면세"), QStringLiteral("면세"), 0},
        {QStringLiteral("세별도"), QStringLiteral("세별도"), 1},
        {QStringLiteral("세포함"), QStringLiteral("세포함"), 2},
        {QStringLiteral("영세"), QStringLiteral("영세"), 3},
        {QStringLiteral("기타"), QString(), -1},
    };
    int customer = 100;
    for (const Mode& m : modes) {
        ++customer;
        h.addCustomer(customer, QStringLiteral("거래처%1").arg(customer),
                      {{"JAMGO_1", m.customer.isEmpty() ? QVariant() : QVariant(m.customer)}});
        // Makes the customer the current row, from which writeNewHeader takes the key, the name
        // and the VAT mode.
        h.chooseCustomer(customer);
        for (const Expect& e : commands) {
            const std::string what = std::string(e.kindText) + " / " + m.customer.toStdString();
            // The account is passed with every command, yet only the collection may store it, as
            // the BANK_NAME checks below require.
            const NewHeader n = writeNewHeader(
                h.dm(), e.command, {QStringLiteral("국민은행"), QStringLiteral("123-45")});
            const db::QueryResult r = header(n.key);
            ASSERT_EQ(r.rows.size(), 1u) << what;
            // The dataset must stand on the new header afterwards, because the editors go on
            // working with its current row.
            EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), n.key);
            EXPECT_EQ(r.value(0, QStringLiteral("GOGAEKCOUNT")).toInt(), customer) << what;
            EXPECT_EQ(r.value(0, QStringLiteral("JUNPU_GUBUN")).toInt(), e.kind) << what;
            EXPECT_EQ(r.value(0, QStringLiteral("JUNPU_GUBUN_S")).toString(),
                      QString::fromUtf8(e.kindText))
                << what;
            // A NULL column reads as an empty string, so an unnamed header may hold either here.
            EXPECT_EQ(r.value(0, QStringLiteral("PANMAENAME")).toString(),
                      e.named ? Slip_Writing_Mark : QString())
                << what;
            EXPECT_EQ(r.value(0, QStringLiteral("TOP_GOGAEKNAME")).toString(),
                      QStringLiteral("거래처%1").arg(customer))
                << what;
            if (e.side) {
                EXPECT_EQ(r.value(0, QStringLiteral("SUIB_JICHUL_GUBUN")).toInt(), e.side) << what;
                // The side's text comes from the same code table as the kinds: 1 for a sale and 2
                // for a purchase are looked up like any other code.
                EXPECT_EQ(r.value(0, QStringLiteral("SUIB_JICHUL_GUBUN_S")).toString(),
                          JunPu_GuBun_Code::text(e.side))
                    << what;
            } else {
                EXPECT_TRUE(r.value(0, QStringLiteral("SUIB_JICHUL_GUBUN")).isNull()) << what;
            }
            // VAT mode and the editor's item.
            const bool takes = !e.vatless && !m.slip.isEmpty() && (m.item != 3 || e.zeroRated);
            EXPECT_EQ(n.vat.item, takes ? m.item : -1) << what;
            EXPECT_EQ(r.value(0, QStringLiteral("TOPGITAS3")).toString(),
                      takes ? m.slip : QString())
                << what;
            // The number starts with the working date 2024-05-20 written as 240520, followed by
            // the header's own key. Collections have none.
            EXPECT_EQ(r.value(0, QStringLiteral("PANMAE_TOP_JUNPU_NAME")).toString(),
                      e.numbered ? QStringLiteral("240520-%1").arg(n.key) : QString())
                << what;
            // Texts of one kind each.
            EXPECT_EQ(r.value(0, QStringLiteral("GITANAME2")).toString(),
                      e.command == Command::Sale ? QStringLiteral("감사합니다") : QString())
                << what;
            EXPECT_EQ(r.value(0, QStringLiteral("BIGO_1")).toString(),
                      e.command == Command::Quotation ? QStringLiteral("납기: 협의") : QString())
                << what;
            EXPECT_EQ(r.value(0, QStringLiteral("BIGO_2")).toString(),
                      e.command == Command::Quotation ? QStringLiteral("유효기간 30일") : QString())
                << what;
            const bool collection = e.command == Command::Collection;
            EXPECT_EQ(r.value(0, QStringLiteral("BANK_NAME_S1")).toString(),
                      collection ? QStringLiteral("국민은행") : QString())
                << what;
            EXPECT_EQ(r.value(0, QStringLiteral("BANK_NAME_S2")).toString(),
                      collection ? QStringLiteral("123-45") : QString())
                << what;
            // Stamped as an insert by the data module.
            EXPECT_EQ(r.value(0, QStringLiteral("DATA_EDIT_GUBUN")).toString(),
                      QStringLiteral("입력"))
                << what;
        }
    }
}

TEST_F(NewSlips, SlipNumberIsTheWorkingDateAndTheKey) {
    // The century and the dashes go and the key follows unpadded: 2024-03-15 and 12345 give
    // 240315-12345.
    EXPECT_EQ(slipNumber(QStringLiteral("2024-03-15"), 12345), QStringLiteral("240315-12345"));
    session().workingDate = QStringLiteral("2024-03-15");
    // The table holds the last key used, so 12344 makes the next header 12345. That lets the test
    // name the whole slip number in advance.
    h.conn().execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 12344 WHERE TABLE_NAME = 'PANMAETOP'"));
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.chooseCustomer(1);
    const NewHeader n = writeNewHeader(h.dm(), Command::Sale);
    EXPECT_EQ(n.key, 12345);
    EXPECT_EQ(header(12345).value(0, QStringLiteral("PANMAE_TOP_JUNPU_NAME")).toString(),
              QStringLiteral("240315-12345"));
    // The slip's date is the session's working date too, not the day on which the test runs.
    EXPECT_EQ(header(12345).value(0, QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 3, 15));
}

TEST_F(NewSlips, AscendingListsAppendOtherwiseTheHeaderGoesBeforeTheCurrentRow) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    for (int k = 1; k <= 3; ++k)
        h.addSlip(1000 + k, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, k));
    for (const QString& order : {QStringLiteral("1"), QStringLiteral("2")}) {
        // Set before the customer is chosen, so that the list is loaded and the header placed
        // under the same setting.
        settings::setLanCon1(QStringLiteral("P_EJUN_DANGA1"), order);
        h.chooseCustomer(1);
        db::Dataset& top = h.ds("PanTop_Query1");
        const int before = top.rowCount();
        // Row numbers start at 0, so this is the second row. A header placed before it lands at 1,
        // which differs from both the top of the list and its end.
        top.moveTo(1);
        const NewHeader n = writeNewHeader(h.dm(), Command::Sale);
        EXPECT_EQ(top.rowCount(), before + 1);
        // With "2" the header is appended: in a list of n rows it gets number n. Otherwise it
        // takes the current row's place at 1 and pushes that row down.
        EXPECT_EQ(top.recNo(), order == QLatin1String("2") ? before : 1) << order.toStdString();
        EXPECT_EQ(top.integer(QStringLiteral("PANMAE_TOP_COUNT")), n.key);
    }
}

TEST_F(NewSlips, PreviousBalanceIsTheNewestSlipOnOrBeforeTheWorkingDate) {
    const QDate today(2024, 5, 20);
    h.addCustomer(1, QStringLiteral("가나상사"));
    struct Step {
        const char* what;
        // Runs in the loop and not when the table is built. The lambdas share key by reference, so
        // the slips get 501, 502 and so on in the order of the steps.
        std::function<void()> add;
        Command command;
        double expected;
    };
    // The test's own slips start above 500 and the headers written by the commands stay below, so
    // the two can be deleted separately by key.
    int key = 500;
    // The steps build on each other, as slips added earlier stay in the table. The unfinished
    // header of 70000 replaces yesterday's 50000, and the later slip with an empty balance then
    // gives 0 instead of falling back to 70000.
    const Step steps[] = {
        {"new customer", [] {}, Command::Sale, 0},
        {"yesterday's sale", [&] { addBalanceSlip(++key, 1, 5, today.addDays(-1), 50000.0); },
         Command::Sale, 50000},
        {"a sale dated tomorrow does not count",
         [&] { addBalanceSlip(++key, 1, 5, today.addDays(1), 99999.0); }, Command::Purchase, 50000},
        {"a quotation and a memo written since hide nothing",
         [&] {
             addBalanceSlip(++key, 1, 9, today, 0.0);
             addBalanceSlip(++key, 1, JunPu_GuBun_Code::Memo, today, QVariant());
         },
         Command::Sale, 50000},
        {"a quotation takes none", [] {}, Command::Quotation, 0},
        {"an unfinished header of today counts",
         [&] { addBalanceSlip(++key, 1, 5, today, 70000.0, Slip_Writing_Mark); }, Command::Sale,
         70000},
        {"an empty balance reads as 0", [&] { addBalanceSlip(++key, 1, 3, today, QVariant()); },
         Command::Sale, 0},
    };
    for (const Step& s : steps) {
        // Headers written by earlier steps are today's newest: clear them.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT < 500"));
        s.add();
        // Must follow the new slip and come before the header is written, or the walk would
        // replace the balances given above.
        asWalked();
        h.chooseCustomer(1);
        const NewHeader n = writeNewHeader(h.dm(), s.command);
        const db::QueryResult r = header(n.key);
        // The same balance has to be in three places: the returned value, TOPGITAN3 as the
        // previous balance, and T28N1, where the header's own balance starts before it has lines.
        EXPECT_EQ(n.previousBalance, s.expected) << s.what;
        EXPECT_EQ(r.value(0, QStringLiteral("TOPGITAN3")).toDouble(), s.expected) << s.what;
        EXPECT_EQ(r.value(0, QStringLiteral("T28N1")).toDouble(), s.expected) << s.what;
    }
    // A memo and an interior quotation written earlier today are the newest
    // headers but carry no balance: the sale still starts from yesterday's.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT < 500"));
    // Leaves 501, yesterday's sale of 50000, and 502, the sale dated tomorrow, which still must
    // not count.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT > 502"));
    // Yesterday's sale owes what its balance says: the new headers below
    // make the customer due, and its balance is then the sum of its slips.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = T28N1 WHERE "
                       "PANMAE_TOP_COUNT = 501"));
    asWalked();
    h.chooseCustomer(1);
    writeNewHeader(h.dm(), Command::Memo);
    writeNewHeader(h.dm(), Command::InteriorQuotation);
    // Asked directly first, then through a new sale, so both the lookup and the header built on it
    // must pass over the memo and the interior quotation.
    EXPECT_EQ(previousBalance(h.conn(), 1, today), 50000.0);
    EXPECT_EQ(writeNewHeader(h.dm(), Command::Sale).previousBalance, 50000.0);
}

TEST_F(NewSlips, WarehouseNamesAndStockKeepingCustomers) {
    // Warehouse 1 has a name of its own and the others up to 10 follow the pattern with two
    // digits. Numbers outside 1 to 10, here 0 and 11, give an empty name.
    EXPECT_EQ(warehouseName(1), QStringLiteral("기본창고_01"));
    EXPECT_EQ(warehouseName(3), QStringLiteral("창고_03"));
    EXPECT_EQ(warehouseName(10), QStringLiteral("창고_10"));
    EXPECT_TRUE(warehouseName(0).isEmpty());
    EXPECT_TRUE(warehouseName(11).isEmpty());
    EXPECT_TRUE(isStockKeepingCustomer(QStringLiteral("<<재고관리>>")));
    EXPECT_TRUE(isStockKeepingCustomer(QStringLiteral("반입반출(소모성자재)")));
    EXPECT_FALSE(isStockKeepingCustomer(QStringLiteral("가나상사")));
}

}  // namespace
