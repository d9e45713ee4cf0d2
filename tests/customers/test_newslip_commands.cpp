// The customer window's new-slip commands against a real database, their
// entry windows played by registered stand-ins: the presets, the loop on the
// chain mark, the date and warehouse dialog, errors, unregistered windows,
// the collection's refusals and the memo during a pending search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/money/shownfigures.h"
#include "core/slips/slips.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "standins.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;
using vimbo::test::MessageRecorder;
using vimbo::test::StandIn;

namespace {

const QStringList kForms{newslip::kSaleEditor,      newslip::kPurchaseEditor,
                         newslip::kQuotationEditor, newslip::kCollectionWindow,
                         newslip::kMemoWindow,      newslip::kDateWarehouseDialog};

// What a stand-in saw while it was showing.
struct Seen {
    int key = 0;
    // Stays at -2 when the window has no VAT combo box, which keeps that case apart from -1, a
    // combo box without a chosen item.
    int vatItem = -2;
    bool dateEnabled = true;
    QString warehouse;  // the label's text, empty when hidden
    QString flag;
    QString mark;
    QString title;
    // Whether PanTop_Query1 was in edit state while the window showed, that is, whether the
    // command handed over an open header or a posted one.
    bool headerEditing = false;
    QStringList disabledButtons;
    // Both come from the current header row, not from controls of the window, so they show what
    // the command had put into the header by then.
    QString account, accountNumber;
};

class NewSlipCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        registerHubWindows();
        // Customer 1 has VAT mode "세별도" and customer 2 "영세". Customer 3 has no mode set and bears
        // one of the names that isStockKeepingCustomer accepts. The expected values in the tests
        // rest on these three differences.
        h.addCustomer(1, QStringLiteral("가나상사"), {{"JAMGO_1", "세별도"}});
        h.addCustomer(2, QStringLiteral("다라무역"), {{"JAMGO_1", "영세"}});
        h.addCustomer(3, QStringLiteral("반입반출(소모성자재)"));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
        // With "1" the commands go straight to their editor. The date and warehouse test sets "2",
        // which puts the dialog in between.
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
        // The counter is static and keeps its value from one test to the next, so checks for
        // exactly one destroyed window need it set back here.
        StandIn::destroyed = 0;
    }
    void TearDown() override {
        // Runs before h is destroyed, so the window goes while its datasets still exist. Tests
        // that delete their hub themselves rely on this global being null by then, which makes the
        // delete do nothing.
        delete Main_GoGaek_Form;
        for (const QString& f : kForms) unregisterWindow(f);
        // The pending-search test leaves this at 1, and a sale command in a later test would then
        // return without opening its editor.
        Search_Pending = 0;
        Slip_Editor_Flag.clear();
    }

    // Opens the hub through the window registry, then moves Go_Query1 to the wanted customer,
    // because the commands act on that dataset's current row. The checks are EXPECT and not
    // ASSERT, since ASSERT can only be used in a function that returns void.
    TMain_GoGaek_Form* openHub(int customer) {
        auto* w = qobject_cast<TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), customer));
        return w;
    }

    // Records what the window shows, then runs more.
    StandIn::Step recording(QList<Seen>* seen, StandIn::Step more = {}) {
        return [this, seen, more](StandIn& w) {
            db::Dataset& top = h.ds("PanTop_Query1");
            Seen s;
            s.key = top.integer(QStringLiteral("PANMAE_TOP_COUNT"));
            if (QWidget* vat = w.child<QWidget>(QStringLiteral("RzComboBox1")))
                s.vatItem = vat->property("itemIndex").toInt();
            if (QWidget* d = w.child<QWidget>(QStringLiteral("RzDBDateTimeEdit1")))
                s.dateEnabled = d->isEnabled();
            // isHidden looks at the label's own state and not at whether its window is on screen,
            // so a label the command left alone isn't mistaken for a hidden one.
            if (QLabel* l = w.child<QLabel>(QStringLiteral("JG_RzLabel_1")); l && !l->isHidden())
                s.warehouse = l->text();
            s.flag = Slip_Editor_Flag;
            s.mark = newslip::slipChainMark();
            s.title = w.windowTitle();
            s.headerEditing = top.editing();
            for (QPushButton* b : w.findChildren<QPushButton*>())
                if (!b->isEnabled()) s.disabledButtons << b->objectName();
            s.account = top.text(QStringLiteral("BANK_NAME_S1"));
            s.accountNumber = top.text(QStringLiteral("BANK_NAME_S2"));
            seen->append(s);
            // Runs after the snapshot is stored, so a line added or a further slip asked for in
            // this step doesn't show in the Seen of the same pass.
            if (more) more(w);
        };
    }

    // Gives the current header a line, as an editor's line save does.
    void addLine() {
        const int header = h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT"));
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?, ?, 1, '상품', 1, "
                           "500, 500)"),
            {900000 + header, header});
    }

    // The customer's receivable and its row's version: any write or lock
    // of the row since shows as another version.
    QVariant customerRow() {
        // RDB$RECORD_VERSION is Firebird's own column and changes when the row is written again,
        // even with the same values. Comparing the amount alone would miss such a write.
        const db::QueryResult r = h.conn().select(QStringLiteral(
            "SELECT TOTALMISUPAY, RDB$RECORD_VERSION FROM GOGAEK WHERE GOGAEKCOUNT = 1"));
        return r.rows.empty() ? QVariant() : QVariant(QVariantList{r.rows[0][0], r.rows[0][1]});
    }

    // Counts by customer and kind in the table itself, not in the dataset the hub shows. Tests
    // take the difference around a command, so slips already there don't matter.
    int headers(int customer, int kind) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "JUNPU_GUBUN = ?"),
                    {customer, kind})
            .toInt();
    }

    HubDb h;
};

TEST_F(NewSlipCommands, EditorsArePresetByTheCustomersVatModeAndKind) {
    struct Case {
        int customer;
        // A pointer to member lets one loop run the different button handlers on whichever hub the
        // case has opened.
        void (TMain_GoGaek_Form::*command)();
        const QString& form;
        int kind;
        int vatItem;  // -1: left as it was
        bool dateEnabled;
        bool headerEditing;
    };
    // Customer 1 ("세별도") gives item 1 for a sale. Customer 2 ("영세") gives item 3 for a sale, while
    // a purchase or a plain quotation leaves the box at -1. Customer 3 has no mode and gets item
    // 0, and its date box is disabled. The header is still in edit for the kind 9 rows and already
    // posted for sales and purchases.
    const Case cases[] = {
        {1, &TMain_GoGaek_Form::RzBitBtn38Click, newslip::kSaleEditor, 5, 1, true, false},
        {2, &TMain_GoGaek_Form::RzBitBtn38Click, newslip::kSaleEditor, 5, 3, true, false},
        {2, &TMain_GoGaek_Form::RzBitBtn18Click, newslip::kPurchaseEditor, 6, -1, true, false},
        {1, &TMain_GoGaek_Form::RzBitBtn29Click, newslip::kQuotationEditor, 9, 1, true, true},
        {2, &TMain_GoGaek_Form::RzBitBtn29Click, newslip::kQuotationEditor, 9, -1, true, true},
        {3, &TMain_GoGaek_Form::RzBitBtn38Click, newslip::kSaleEditor, 5, 0, false, false},
        {3, &TMain_GoGaek_Form::RzBitBtn18Click, newslip::kPurchaseEditor, 6, 0, false, false},
        // The interior quotation keeps "영세".
        {1, &TMain_GoGaek_Form::bt_JaeJuClick, newslip::kInteriorEditor, 9, 1, true, true},
        {2, &TMain_GoGaek_Form::bt_JaeJuClick, newslip::kInteriorEditor, 9, 3, true, true},
        {3, &TMain_GoGaek_Form::bt_JaeJuClick, newslip::kInteriorEditor, 9, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.toStdString() + " " + std::to_string(c.customer));
        QList<Seen> seen;
        QList<StandIn*> opened;
        test::standIn(c.form, test::editorControls, recording(&seen), &opened);
        TMain_GoGaek_Form* hub = openHub(c.customer);
        // Counted after the hub is open and directly before the command, so the difference is what
        // the command alone wrote.
        const int before = headers(c.customer, c.kind);
        (hub->*c.command)();
        // An ASSERT, because the checks below read seen[0], which doesn't exist if the editor
        // never ran.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(headers(c.customer, c.kind), before + 1);
        // The highest key of this customer is taken as the header just written.
        const db::Row newest =
            h.conn()
                .select(QStringLiteral("SELECT FIRST 1 JUNPU_GUBUN_S, PANMAENAME, BIGO_1 FROM "
                                       "PANMAETOP WHERE GOGAEKCOUNT = ? ORDER BY "
                                       "PANMAE_TOP_COUNT DESC"),
                        {c.customer})
                .rows.at(0);
        // The interior quotation has kind 9 like the plain one, so the count by kind can't tell
        // them apart. The kind text "견적2" can.
        if (c.form == newslip::kInteriorEditor) {
            EXPECT_EQ(newest[0].toString(), QStringLiteral("견적2"));
            EXPECT_EQ(newest[1].toString(), QStringLiteral("전표작성중.."));
            EXPECT_TRUE(newest[2].toString().isEmpty());  // no remark defaults
        }
        EXPECT_EQ(seen[0].vatItem, c.vatItem);
        EXPECT_EQ(seen[0].dateEnabled, c.dateEnabled);
        EXPECT_EQ(seen[0].headerEditing, c.headerEditing);
        EXPECT_EQ(seen[0].flag, newslip::kEditorShowing);
        EXPECT_EQ(seen[0].mark, newslip::kChainRunning);
        EXPECT_TRUE(seen[0].warehouse.isEmpty());
        // Clean-up: flag cleared, window freed, mark idle, lines closed but for a sale.
        EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
        EXPECT_EQ(StandIn::destroyed, 1);
        EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
        EXPECT_EQ(h.ds("SaeBu_Query1").isOpen(), c.kind == 5);
        // The registered step points to seen and opened of this pass, so it must not stay
        // registered once the loop body ends.
        unregisterWindow(c.form);
        delete hub;
        // Back to zero, so that the next case can again expect exactly one destroyed window.
        StandIn::destroyed = 0;
    }
}

TEST_F(NewSlipCommands, TheNewSlipButtonWithLinesLoopsOnOneWindow) {
    QList<Seen> seen;
    QList<StandIn*> opened;
    TMain_GoGaek_Form* hub = openHub(1);
    // Starts at -1 so that the later check for 0 also fails if the step inside the loop never ran.
    int innerHeaders = -1;
    test::standIn(newslip::kSaleEditor, test::editorControls,
                  recording(&seen,
                            [&](StandIn& w) {
                                // Every pass gives its own header a line before it asks for the
                                // next slip, because the loop is tested here for slips that have
                                // lines.
                                addLine();
                                if (w.runs == 1) {
                                    // F6 and F7 forwarded while the loop runs write nothing.
                                    const int before = headers(1, 5) + headers(1, 6);
                                    // The key counts as handled although it starts nothing:
                                    // forwardMainKey returns true and the header counts of both
                                    // kinds stay as they were.
                                    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F6));
                                    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F7));
                                    innerHeaders = headers(1, 5) + headers(1, 6) - before;
                                }
                                if (w.runs < 3) newslip::askForNextSlip();
                            }),
                  &opened);
    // The purchase editor is registered too, so that the forwarded keys can't come to nothing
    // merely because a window is unregistered.
    test::standIn(newslip::kPurchaseEditor, test::editorControls, {});
    const int before = headers(1, 5);
    hub->RzBitBtn38Click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(innerHeaders, 0);
    EXPECT_EQ(headers(1, 5), before + 3);
    // Equal keys collapse in the set, so a size of 3 shows that each pass worked on a header of
    // its own and none was reused.
    QSet<int> keys;
    for (const Seen& s : seen) keys.insert(s.key);
    EXPECT_EQ(keys.size(), 3);
    EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
    EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
    EXPECT_EQ(StandIn::destroyed, 1);
}

TEST_F(NewSlipCommands, AFailingWindowStillResetsTheMarkAndTheFlag) {
    // Must exist before the command runs, since the error's text is expected among the messages
    // recorded while it is alive.
    MessageRecorder rec;
    TMain_GoGaek_Form* hub = openHub(1);
    // The step throws in the middle of the command. The handler has to catch the error, report its
    // text and still do its clean-up, as an exception leaving the handler would fail the test at
    // the click below.
    test::standIn(newslip::kSaleEditor, test::editorControls,
                  [](StandIn&) { throw Error(QStringLiteral("[서버장애] 저장 실패")); });
    hub->RzBitBtn38Click();
    EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
    EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
    EXPECT_EQ(StandIn::destroyed, 1);
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("[서버장애] 저장 실패")));
    // The window stays usable: the next command runs.
    QList<Seen> seen;
    test::standIn(newslip::kSaleEditor, test::editorControls, recording(&seen));
    hub->RzBitBtn38Click();
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(NewSlipCommands, DateAndWarehouseDialogCancelsOrNamesTheWarehouse) {
    // Overrides the "1" from SetUp, so the dialog comes before the editor in these cases.
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    // A sale of 5000 before: the balance a cancel recomputes.
    h.conn().execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, MISUPAY) "
                       "VALUES (50, 1, 5, '판 매', ?, '거래', 5000)"),
        {QDate(2024, 5, 1)});
    // The stored 123 disagrees with the slip of 5000. The receivable of 5000 expected after a
    // cancel can therefore not be this old figure passed on.
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 123 WHERE GOGAEKCOUNT = 1"));
    struct Case {
        void (TMain_GoGaek_Form::*command)();
        const QString& form;
        int kind;
        bool confirm;
        int warehouse;
        QString label;
        bool headerEditing;
    };
    // Warehouse 3 must reach the editor's label as "창고_03" and warehouse 1 as "기본창고_01". A
    // cancelled case expects no editor at all, so its label and edit state are never compared.
    const Case cases[] = {
        {&TMain_GoGaek_Form::RzBitBtn38Click, newslip::kSaleEditor, 5, false, 0, {}, false},
        {&TMain_GoGaek_Form::RzBitBtn38Click, newslip::kSaleEditor, 5, true, 3,
         QStringLiteral("창고_03"), false},
        {&TMain_GoGaek_Form::RzBitBtn18Click, newslip::kPurchaseEditor, 6, true, 1,
         QStringLiteral("기본창고_01"), true},
        {&TMain_GoGaek_Form::RzBitBtn18Click, newslip::kPurchaseEditor, 6, false, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.confirm ? " confirmed" : " cancelled"));
        TMain_GoGaek_Form* hub = openHub(1);
        QList<Seen> seen;
        test::standIn(c.form, test::editorControls, recording(&seen));
        QVariant shownBalance;
        // The case is captured by copy, but shownBalance by reference, because the dialog step
        // fills it during the command and the test reads it afterwards.
        test::standIn(newslip::kDateWarehouseDialog, nullptr, [this, c, &shownBalance](StandIn& d) {
            if (!c.confirm) {
                // Read while the dialog is open, so whatever the command did to the customer's row
                // before that is already included. A difference later on can only come from the
                // steps after the cancel.
                shownBalance = customerRow();
                // The dialog answers through its window title: the command takes kDialogCancelled
                // or kDialogConfirmed from there, so the title must be set before the step
                // returns.
                d.setWindowTitle(newslip::kDialogCancelled);
                return;
            }
            db::Dataset& top = h.ds("PanTop_Query1");
            // The chosen warehouse travels in the header row itself, not in a return value. It has
            // to be posted before the dialog closes, as the editor's label is built from it.
            top.edit();
            top.setValue(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT"), c.warehouse);
            top.post();
            d.setWindowTitle(newslip::kDialogConfirmed);
        });
        const int before = headers(1, c.kind);
        (hub->*c.command)();
        // A cancel leaves as many headers as before the command, and a confirmed dialog leaves one
        // more.
        EXPECT_EQ(headers(1, c.kind), before + (c.confirm ? 1 : 0));
        ASSERT_EQ(seen.size(), c.confirm ? 1 : 0);
        if (c.confirm) {
            EXPECT_EQ(seen[0].warehouse, c.label);
            EXPECT_EQ(seen[0].headerEditing, c.headerEditing);
        } else {
            // The header goes by key alone: the customer's row stays as the
            // dialog found it, and shows the slip before counted.
            EXPECT_EQ(customerRow(), shownBalance);
            EXPECT_EQ(money::shownReceivable(h.conn(), 1), 5000.0);
        }
        EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
        delete hub;
    }
}

TEST_F(NewSlipCommands, UnregisteredWindowsWriteNothing) {
    TMain_GoGaek_Form* hub = openHub(1);
    // A dump of the whole table, not a count, so a changed column in an existing header would show
    // as well as a new row.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F6));
    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F7));
    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F8));
    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F5));
    EXPECT_TRUE(hub->forwardMainKey(Qt::Key_F10));
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
    EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
}

TEST_F(NewSlipCommands, CollectionTakesTheAccountAndRefusesStockKeepingCustomers) {
    QList<Seen> seen;
    test::standIn(newslip::kCollectionWindow, test::collectionControls, recording(&seen));
    {
        // The recorder lives only in this block, so the exact message list below isn't touched by
        // the sign-in part that follows.
        MessageRecorder rec;
        TMain_GoGaek_Form* hub = openHub(1);
        hub->RzBitBtn10Click();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].title, newslip::kCollectionTitle);
        EXPECT_EQ(seen[0].account, QStringLiteral("국민은행"));
        EXPECT_EQ(seen[0].accountNumber, QStringLiteral("123-456-789"));
        // The disabled buttons were collected while the collection window showed, so they reflect
        // how the command set it up.
        EXPECT_EQ(seen[0].disabledButtons.size(), 8);
        EXPECT_EQ(headers(1, 3), 1);
        EXPECT_EQ(StandIn::destroyed, 1);
        EXPECT_TRUE(rec.messages.isEmpty());

        // A stock-keeping customer is refused before anything is written.
        h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 3);
        hub->RzBitBtn10Click();
        EXPECT_EQ(seen.size(), 1);
        EXPECT_EQ(headers(3, 3), 0);
        // Compares the complete list, so exactly one message may have appeared, and none from the
        // accepted collection before it.
        EXPECT_EQ(rec.messages,
                  QStringList{QStringLiteral(
                      "[ 자료접근 권한없음 ] 본 자료는 수금,지불입력을 못하는 자료입니다.")});
        delete hub;
    }
    // A user without the money-book right finds the button disabled: nothing happens.
    TMain_Form mf;
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("직원"));
    mf.setAdministrator(false);
    // Right 5 alone is refused. The user is also no administrator, and the rights are set before
    // finishSignIn and before the hub is opened.
    for (int n = 1; n <= 9; ++n)
        mf.setRight(n, n == 5 ? QStringLiteral("No") : QStringLiteral("Yes"));
    mf.finishSignIn();
    TMain_GoGaek_Form* hub = openHub(1);
    EXPECT_FALSE(hub->RzBitBtn10->isEnabled());
    // Both ways in are tried. The direct call to the handler doesn't pass through the button, so
    // its disabled state can't stop it and the handler must refuse by itself.
    hub->forwardMainKey(Qt::Key_F5);
    hub->RzBitBtn10Click();
    // The one entry and the one header are still those of the accepted collection in the first
    // half.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(headers(1, 3), 1);
    delete hub;
}

TEST_F(NewSlipCommands, MemoRunsDuringAPendingSearchAndRefreshesTheMessages) {
    QList<Seen> seen;
    test::standIn(newslip::kMemoWindow, nullptr, recording(&seen));
    test::standIn(newslip::kSaleEditor, test::editorControls, recording(&seen));
    TMain_GoGaek_Form* hub = openHub(1);
    // Closed beforehand, so that finding it open at the end proves the memo command opened it
    // again.
    h.ds("Temp_Message_Query1").close();
    Search_Pending = 1;
    hub->RzBitBtn38Click();  // waits for the search
    EXPECT_TRUE(seen.isEmpty());
    hub->RzBitBtn28Click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, newslip::kNewMemoTitle);
    EXPECT_TRUE(seen[0].headerEditing);
    const db::QueryResult memo =
        h.conn().select(QStringLiteral("SELECT JUNPU_GUBUN, PANMAENAME, TOPGITAS3 FROM PANMAETOP "
                                       "WHERE PANMAE_TOP_COUNT = ?"),
                        {seen[0].key});
    ASSERT_EQ(memo.rows.size(), 1u);
    EXPECT_EQ(memo.rows[0][0].toInt(), 7);
    // A memo leaves the name NULL, where the other kinds of new header carry the "전표작성중.." mark.
    // It still takes over the customer's VAT mode.
    EXPECT_TRUE(memo.rows[0][1].isNull());
    EXPECT_EQ(memo.rows[0][2].toString(), QStringLiteral("세별도"));
    EXPECT_TRUE(h.ds("Temp_Message_Query1").isOpen());
    EXPECT_EQ(StandIn::destroyed, 1);
}

TEST_F(NewSlipCommands, WithoutCustomersTheCommandsOfferANewCustomer) {
    h.conn().execute(QStringLiteral("DELETE FROM GOGAEK"));
    MessageRecorder rec;
    QList<Seen> seen;
    test::standIn(newslip::kMemoWindow, nullptr, recording(&seen));
    // The hub is opened directly here because openHub expects to find a customer row, and the
    // table has just been emptied.
    auto* hub = qobject_cast<TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                   {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
    ASSERT_TRUE(hub);
    // The new-customer window opens; the user closes it.
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    hub->RzBitBtn28Click();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(rec.messages.contains(
        QStringLiteral("[ 거래처/업체 자료없음 ] 거래처/업체 자료가없으므로 신규등록 하십시요..")));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), 0);
}

}  // namespace
