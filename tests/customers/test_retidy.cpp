// The one-time re-tidy of collection and payment slips with lines, against a
// real database: what it converts and leaves, the totals and balances it
// leaves behind, its marker, and a slip whose totals fail.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "customers/retidy.h"
#include "standins.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;
using vimbo::test::MessageRecorder;

namespace {

// Each test starts from the same five slips, of which only 11 and 20 qualify: they have lines,
// fall after 2019-01-01 and belong to a customer that exists. The other three each miss just one
// of these conditions, so a wrongly converted slip tells which condition broke. Results are read
// back from the tables through header(), num() and kind().
class Retidy : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"));
        h.addCustomer(2, QStringLiteral("다라무역"));
        // Customer 1: a collection with lines on the cut date (kept), one the
        // day after (a sale), one without lines (kept).
        addHeader(10, 1, 3, QDate(2019, 1, 1), -300);
        addLines(10);
        // One day past the cut, so slips 10 and 11 test the boundary from both sides. The -400 has
        // to give way to the +1500 of the lines.
        addHeader(11, 1, 3, QDate(2019, 1, 2), -400);
        addLines(11);
        addHeader(13, 1, 3, QDate(2020, 3, 1), -200);
        // Customer 2: a payment with lines (a purchase).
        addHeader(20, 2, 4, QDate(2021, 6, 1), 700);
        addLines(20);
        // A collection with lines of a customer that no longer exists.
        addHeader(30, 99, 3, QDate(2021, 6, 1), -100);
        addLines(30);
    }

    // A collection or payment header with amounts in every money column.
    void addHeader(int key, int customer, int kind, const QDate& date, double misu) {
        // The fixed amounts are non-zero and differ from column to column (NMONEY 300, NCACHE 20,
        // down to TOP_MAEIB_MISU_PAY 12), so a column left uncleared cannot pass for a cleared
        // one. PANMAEPAY is not filled here, so the 1500 expected later can only come from the
        // run.
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOPGITAS3, MISUPAY, NMONEY, NCACHE, "
                "BANGK, DCPAY, DCPAY_1, DCPAY_2, IBGUMPAY, IBGUM_PAY1, MAEIB_MISU_PAY, "
                "TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY) "
                "VALUES (?,?,?,?,?,?,'면세',?,300,20,30,5,6,7,8,9,10,11,12)"),
            {key, customer, kind, JunPu_GuBun_Code::text(kind), date, QStringLiteral("수금"),
             misu});
    }

    // Two lines worth 500 and 1000.
    void addLines(int header) {
        // Quantity n at a price of 500 gives 500 and 1000, 1500 per header. The line keys are
        // header * 10 + n, 111 and 112 for header 11, which stays unique while a header has fewer
        // than ten lines.
        for (int n = 1; n <= 2; ++n)
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?,?,?,?,?,?,?)"),
                {header * 10 + n, header, n, QStringLiteral("상품%1").arg(n), 1.0 * n, 500.0,
                 500.0 * n});
    }

    db::QueryResult header(int key) {
        return h.conn().select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                               {key});
    }
    // A NULL column reads as 0.0, so the checks against zero accept a NULL as well as a stored
    // zero.
    double num(int key, const char* column) {
        return header(key).value(0, QString::fromLatin1(column)).toDouble();
    }
    int kind(int key) { return header(key).value(0, QStringLiteral("JUNPU_GUBUN")).toInt(); }
    // Positive means the customer owes: a sale adds to it, while a collection or a purchase lowers
    // it.
    double customerTotal(int key) {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {key})
            .toDouble();
    }
    // Read from the table itself, not through settings::sysUser, so that the two can be compared
    // with each other.
    QString marker() {
        return h.conn().scalar(QStringLiteral("SELECT SYS_FIELDS_UPGRADE FROM SYSUSER")).toString();
    }

    // What must be zero on a converted slip, apart from one column per direction that the loops
    // below skip: TOP_PANMAE_MISU_PAY for a sale, TOP_MAEIB_MISU_PAY for a purchase.
    static constexpr const char* kMoneyColumns[] = {"TOP_PANMAE_MISU_PAY",
                                                    "TOP_MAEIB_MISU_PAY",
                                                    "IBGUMPAY",
                                                    "MAEIB_MISU_PAY",
                                                    "IBGUM_PAY1",
                                                    "NMONEY",
                                                    "NCACHE",
                                                    "BANGK",
                                                    "DCPAY",
                                                    "DCPAY_1",
                                                    "DCPAY_2"};

    HubDb h;
};

TEST_F(Retidy, ConvertsCollectionsAndPaymentsWithLinesAfterTheCutDate) {
    const auto found = retidy::findCandidates(h.conn());
    ASSERT_EQ(found.size(), 2u);
    // The order counts too: slip 11 comes before slip 20, and the failing run further down relies
    // on it when it expects 20 to be untouched.
    EXPECT_EQ(found[0].header, 11);
    EXPECT_EQ(found[1].header, 20);

    std::vector<std::pair<int, int>> progress;
    const retidy::Result r = retidy::retidyCollectionSlips(
        h.conn(), [&](int value, int maximum) { progress.emplace_back(value, maximum); });
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.converted, 2);
    EXPECT_EQ(r.customersWalked, 2);
    // The last report has to reach its maximum; 4 equals the two converted slips plus the two
    // customers walked.
    EXPECT_EQ(progress.back(), std::make_pair(4, 4));
    EXPECT_EQ(marker(), QStringLiteral("907013"));

    // Kept: the cut date, no lines, no customer.
    EXPECT_EQ(kind(10), 3);
    EXPECT_EQ(kind(13), 3);
    EXPECT_EQ(kind(30), 3);
    EXPECT_EQ(num(10, "NMONEY"), 300.0);

    // The collection of 2019-01-02 is a sale of 1500 with nothing received.
    const db::QueryResult sale = header(11);
    EXPECT_EQ(sale.value(0, QStringLiteral("JUNPU_GUBUN")).toInt(), 5);
    EXPECT_EQ(sale.value(0, QStringLiteral("JUNPU_GUBUN_S")).toString(), QStringLiteral("판 매"));
    EXPECT_EQ(sale.value(0, QStringLiteral("PANMAEPAY")).toDouble(), 1500.0);
    EXPECT_EQ(sale.value(0, QStringLiteral("MISUPAY")).toDouble(), 1500.0);
    EXPECT_EQ(sale.value(0, QStringLiteral("DATA_EDIT_GUBUN")).toString(), QStringLiteral("수정"));
    for (const char* c : kMoneyColumns) {
        if (QLatin1String(c) != QLatin1String("TOP_PANMAE_MISU_PAY")) {
            EXPECT_EQ(num(11, c), 0.0) << c;
        }
    }
    // Balance: -300 before it, 1200 after, then -200: the customer owes 1000.
    EXPECT_EQ(sale.value(0, QStringLiteral("TOPGITAN3")).toDouble(), -300.0);
    EXPECT_EQ(sale.value(0, QStringLiteral("T28N1")).toDouble(), 1200.0);
    // -300 + 1500 - 200. Had slip 11 kept its old -400, the total would be -900.
    EXPECT_EQ(customerTotal(1), 1000.0);

    // The payment is a purchase of 1500, nothing paid.
    EXPECT_EQ(kind(20), 6);
    EXPECT_EQ(header(20).value(0, QStringLiteral("JUNPU_GUBUN_S")).toString(),
              QStringLiteral("구 매"));
    EXPECT_EQ(num(20, "PANMAEPAY"), 1500.0);
    // PANMAEPAY is positive for both directions, but MISUPAY carries the sign: +1500 for the sale
    // above, -1500 for a purchase. The +700 the payment had is gone from the customer's total as
    // well.
    EXPECT_EQ(num(20, "MISUPAY"), -1500.0);
    for (const char* c : kMoneyColumns) {
        if (QLatin1String(c) != QLatin1String("TOP_MAEIB_MISU_PAY")) {
            EXPECT_EQ(num(20, c), 0.0) << c;
        }
    }
    EXPECT_EQ(customerTotal(2), -1500.0);

    // A second run does nothing.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    // Emptied because the second callback appends to the same vector; it must stay empty, as a
    // skipped run reports no progress at all.
    progress.clear();
    const retidy::Result again = retidy::retidyCollectionSlips(
        h.conn(), [&](int value, int maximum) { progress.emplace_back(value, maximum); });
    EXPECT_FALSE(again.ran);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
}

TEST_F(Retidy, RunsOnlyWhileTheMarkerIsAtMost907012) {
    struct Case {
        QVariant stored;
        bool runs;
    };
    // The boundary lies between 907012 and 907013. A missing marker counts as not yet run, and the
    // trailing blank of "907012 " does not keep the run from starting.
    const Case cases[] = {{QVariant(), true},
                          {QStringLiteral(""), true},
                          {QStringLiteral("609251"), true},
                          {QStringLiteral("907012 "), true},
                          {QStringLiteral("907013"), false},
                          {QStringLiteral("990101"), false}};
    // No slips to convert: only the marker moves.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
    // Each case overwrites the marker the one before it left, so the cases do not depend on their
    // order. A run moves the marker to 907013 even with nothing to convert; a skipped one leaves
    // the stored value alone.
    for (const Case& c : cases) {
        h.conn().execute(QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = ?"), {c.stored});
        const retidy::Result r = retidy::retidyCollectionSlips(h.conn());
        EXPECT_EQ(r.ran, c.runs) << c.stored.toString().toStdString();
        EXPECT_EQ(marker(), c.runs ? QStringLiteral("907013") : c.stored.toString());
        // The settings reader must agree with the table after a run and after a skip, so a stale
        // value would show here.
        EXPECT_EQ(settings::sysUser(retidy::kMarkerColumn), marker());
    }
}

TEST_F(Retidy, ASlipWhoseTotalsFailStaysAsItWasAndEndsTheRun) {
    // A second convertible collection of customer 1 whose totals the database refuses.
    addHeader(12, 1, 3, QDate(2019, 2, 1), -50);
    addLines(12);
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_TOTALS 'totals refused'"));
    // Only a change of PANMAEPAY on slip 12 is refused, so the balance walk can still write to
    // that row. IS DISTINCT FROM is needed because addHeader leaves PANMAEPAY out: with a NULL old
    // value, <> would give NULL and the trigger would not fire.
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_TOTALS FOR PANMAETOP ACTIVE BEFORE UPDATE AS BEGIN "
                       "IF (NEW.PANMAE_TOP_COUNT = 12 AND NEW.PANMAEPAY IS DISTINCT FROM "
                       "OLD.PANMAEPAY) THEN EXCEPTION E_TEST_TOTALS; END"));
    // What the conversion would change; the balance walk of its customer may
    // still rewrite the balance before and after it.
    auto conversionColumns = [this] {
        return h.conn()
            .select(QStringLiteral(
                "SELECT JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEPAY, MISUPAY, NMONEY, NCACHE, BANGK, "
                "DCPAY, DCPAY_1, DCPAY_2, IBGUMPAY, IBGUM_PAY1, MAEIB_MISU_PAY, "
                "TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY, DATA_EDIT_GUBUN FROM PANMAETOP "
                "WHERE PANMAE_TOP_COUNT = 12"))
            .rows;
    };
    const std::vector<db::Row> slip12 = conversionColumns();
    EXPECT_THROW(retidy::retidyCollectionSlips(h.conn()), std::exception);
    // The kind and the cleared amounts must be back along with the totals: a slip is converted
    // whole or not at all.
    EXPECT_EQ(conversionColumns(), slip12);
    EXPECT_EQ(kind(12), 3);
    EXPECT_EQ(num(12, "NMONEY"), 300.0);
    // The slip before it is converted and its customer walked; the marker stays set.
    EXPECT_EQ(kind(11), 5);
    EXPECT_EQ(num(11, "T28N1"), 1200.0);
    // 950: slip 11 counts as a sale of 1500, while slip 12 still counts as the collection of 50 it
    // was.
    EXPECT_EQ(customerTotal(1), -300.0 + 1500.0 - 50.0 - 200.0);
    // Slip 20 comes after the failing one and is never reached, so it is still a payment.
    EXPECT_EQ(kind(20), 4);
    EXPECT_EQ(marker(), QStringLiteral("907013"));
    // With the marker already at 907013 a later call does not resume, so slips 12 and 20 stay
    // unconverted.
    EXPECT_FALSE(retidy::retidyCollectionSlips(h.conn()).ran);
}

}  // namespace

namespace {

class RetidyFromTheWindows : public Retidy {
  protected:
    void TearDown() override {
        for (const char* f : {"TON_Line_Excel_Load_Form", "TGo_GR_SH_Form"})
            unregisterWindow(QString::fromLatin1(f));
    }
};

TEST_F(RetidyFromTheWindows, TheMenuCommandRunsItOnceOnTheCustomerWindow) {
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    MessageRecorder rec;
    TMain_Form mf;
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    // No start screen: the start timer frees the toolbar's openers.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    // Called directly, so the test need not wait for the timer. The setting has to be written
    // before this call.
    mf.Form_StartForm_Timer1Timer();
    mf.refreshAvailability();
    EXPECT_TRUE(mf.actionNamed(QStringLiteral("N70"))->isEnabled());
    mf.N70Click();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    EXPECT_EQ(rec.messages, QStringList{retidy::kDoneMessage});
    EXPECT_EQ(kind(11), 5);
    EXPECT_EQ(kind(20), 6);
    mf.N70Click();
    // The recorder is not cleared between the clicks, so the same one-entry list shows that the
    // second click added no message.
    EXPECT_EQ(rec.messages, QStringList{retidy::kDoneMessage});
    mf.SubForm_Close_Button1Click();
}

TEST_F(RetidyFromTheWindows, OnlineOrdersAndTradeConditionsOpenTheirWindows) {
    customers::registerHubWindows();
    // The caller owns the hub and deletes it. A window of another type comes back as null.
    auto openHub = [] {
        return qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    };
    unregisterWindow(QStringLiteral("TGo_GR_SH_Form"));
    customers::TMain_GoGaek_Form* hub = openHub();
    ASSERT_TRUE(hub);
    auto* online = hub->findChild<QPushButton*>(QStringLiteral("bt_Online"));
    auto* search = hub->findChild<QPushButton*>(QStringLiteral("bt_GR_SH"));
    ASSERT_TRUE(online && search);
    for (QPushButton* b : {online, search}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), TMain_Form::kNotAvailable);
    }
    delete hub;

    QStringList seen;
    test::StandIn::destroyed = 0;
    // The first function builds the window, the second looks at it once opened. The builder gives
    // Label_A no text, so what is read there was set by the code that opened the window.
    test::standIn(
        QStringLiteral("TON_Line_Excel_Load_Form"),
        [](test::StandIn& w) { w.add<QLabel>(QStringLiteral("Label_A")); },
        [&](test::StandIn& w) { seen << w.child<QLabel>(QStringLiteral("Label_A"))->text(); });
    test::standIn(QStringLiteral("TGo_GR_SH_Form"), nullptr,
                  [&](test::StandIn&) { seen << QStringLiteral("거래조건"); });
    hub = openHub();
    // The earlier pointers died with the first hub, so both buttons are looked up again.
    online = hub->findChild<QPushButton*>(QStringLiteral("bt_Online"));
    search = hub->findChild<QPushButton*>(QStringLiteral("bt_GR_SH"));
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false when just its parent is not shown.
    EXPECT_FALSE(search->isHidden());  // the administrator's tool
    online->click();
    search->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("쇼핑몰-선택"), QStringLiteral("거래조건")}));
    EXPECT_EQ(test::StandIn::destroyed, 2);
    delete hub;

    // Changed between two hubs, so the next one is built for a user without administrator rights.
    session().administrator = false;
    hub = openHub();
    EXPECT_TRUE(hub->findChild<QPushButton*>(QStringLiteral("bt_GR_SH"))->isHidden());
    delete hub;
}

}  // namespace
