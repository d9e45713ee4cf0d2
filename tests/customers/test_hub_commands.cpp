// The customer window's commands as a user meets them: a command whose window
// is not there yet is disabled and says so, its key does nothing, and once its
// window is registered the same control opens it; no enabled control is
// without an action. Also what the window shows: the memo in customer mode,
// the current customer after a discarded new one, the line panel's height and
// Ctrl+B from the search box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/subscreen.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "standins.h"
#include "support/whenmodal.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;

namespace {

// A command control of the customer window, what brings it (a window of the
// registry or a handler of commands()) and its key, if any.
struct Command {
    const char* control;
    QString form;
    const char* handler;
    int key;
};

const QList<Command>& hubCommands() {
    static const QList<Command> all = {
        {"RzBitBtn38", newslip::kSaleEditor, nullptr, Qt::Key_F6},
        {"RzBitBtn18", newslip::kPurchaseEditor, nullptr, Qt::Key_F7},
        {"RzBitBtn29", newslip::kQuotationEditor, nullptr, Qt::Key_F8},
        {"RzBitBtn10", newslip::kCollectionWindow, nullptr, Qt::Key_F5},
        {"RzBitBtn28", newslip::kMemoWindow, nullptr, Qt::Key_F10},
        {"RzBitBtn2", QStringLiteral("TGo_Search_Form"), nullptr, 0},
        {"RzBitBtn33", QStringLiteral("TMessage_Form"), nullptr, 0},
        {"btTopList", QStringLiteral("TPanMae_TopList_Form"), nullptr, 0},
        {"btSaeBuList", QStringLiteral("TPanMae_SaeBuList_Form"), nullptr, 0},
        {"bt_Parcel", QStringLiteral("TPanMae_Parcel"), nullptr, 0},
        {"bt_Online", QStringLiteral("TON_Line_Excel_Load_Form"), nullptr, 0},
        {"bt_GR_SH", QStringLiteral("TGo_GR_SH_Form"), nullptr, 0},
        {"RzBitBtn37", newslip::kCustomerImportWindow, nullptr, 0},
        {"RzBitBtn14", newslip::kSlipExcelWindow, nullptr, 0},
        {"RzBitBtn40_1", newslip::kBulkDeleteWindow, nullptr, 0},
        {"RzBitBtn42", newslip::kBatchStatementWindow, nullptr, 0},
        {"RzBitBtn43", newslip::kPaperSalesInvoice, nullptr, 0},
        {"RzBitBtn80", newslip::kPaperPurchaseInvoice, nullptr, 0},
    };
    return all;
}

// Clicks a button, or presses Enter in a line edit, as the user would.
void trigger(QWidget* control) {
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->click();
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(QStringLiteral("1"));
        QTest::keyClick(e, Qt::Key_Return);
    }
}

// Asks an object whether anything listens to one of its signals.
struct Listeners : QObject {
    template <class Signal>
    static bool any(const QObject* o, Signal signal) {
        return (o->*(&Listeners::isSignalConnected))(QMetaMethod::fromSignal(signal));
    }
};

// True when something answers the control: a connected signal or a menu.
bool hasAction(QWidget* w) {
    auto connected = [w](auto signal) { return Listeners::any(w, signal); };
    if (auto* t = qobject_cast<QToolButton*>(w); t && t->menu() && !t->menu()->isEmpty())
        return true;
    if (auto* p = qobject_cast<QPushButton*>(w); p && p->menu() && !p->menu()->isEmpty())
        return true;
    if (qobject_cast<QAbstractButton*>(w))
        return connected(&QAbstractButton::clicked) || connected(&QAbstractButton::toggled) ||
               connected(&QAbstractButton::pressed);
    return true;
}

// Every button a user can reach that is enabled but answered by nothing.
QStringList deadButtons(QWidget& window) {
    QStringList dead;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&window) || !b->isEnabled()) continue;
        if (qobject_cast<QAbstractButton*>(b)->isCheckable()) continue;  // a choice, not a command
        if (b->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
        if (!hasAction(b)) dead << b->objectName() + QLatin1Char('/') + b->text();
    }
    return dead;
}

class HubCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        registerCustomerWindows();
        registerHubWindows();
        h.addCustomer(1, QStringLiteral("가나상사"), {{"MEMOTOP", "월말 현금 결제"}});
        h.addCustomer(2, QStringLiteral("다라유통"));
        h.addSlip(100, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
        settings::setLanCon1(QStringLiteral("P_EJUN_DANGA1"), QStringLiteral("1"));
        session().mode = QStringLiteral("서버 제품");  // shows the online and parcel panels
        TMain_GoGaek_Form::commands().clear();
        for (const Command& c : hubCommands())
            if (!c.form.isEmpty()) unregisterWindow(c.form);
        unregisterWindow(newslip::kElectronicSalesInvoice);
        unregisterWindow(newslip::kElectronicPurchaseInvoice);
    }
    void TearDown() override {
        delete Main_GoGaek_Form;
        TMain_GoGaek_Form::commands().clear();
        Slip_Editor_Flag.clear();
    }
    TMain_GoGaek_Form* open(bool slip) {
        auto* w = qobject_cast<TMain_GoGaek_Form*>(openWindow(
            QStringLiteral("Main_GoGaek_Form"), nullptr,
            {{QStringLiteral("mode"), slip ? QStringLiteral("Main_JunPu_Form") : QString()}}));
        if (w) h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1);
        return w;
    }
    // Registers a stand-in for every window and a handler for every command; each
    // records its name when it runs.
    void registerAll() {
        for (const Command& c : hubCommands()) {
            const QString name = c.form.isEmpty() ? QString::fromLatin1(c.handler) : c.form;
            if (!c.form.isEmpty())
                test::standIn(c.form, nullptr, [this, name](test::StandIn&) { ran << name; });
            else
                TMain_GoGaek_Form::commands().insert(
                    name, [this, name](TMain_GoGaek_Form&) { ran << name; });
        }
    }
    QWidget* control(TMain_GoGaek_Form* w, const Command& c) {
        return w->findChild<QWidget*>(QString::fromLatin1(c.control));
    }
    HubDb h;
    QStringList ran;
};

TEST_F(HubCommands, UntilTheirWindowIsThereCommandsAreDisabledAndTheirKeysDoNothing) {
    test::MessageRecorder messages;
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    for (const Command& c : hubCommands()) {
        SCOPED_TRACE(c.control);
        QWidget* b = control(w, c);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), TMain_Form::kNotAvailable);
        trigger(b);
        if (c.key) {
            // Taken, so the main window does nothing else with it either.
            EXPECT_TRUE(w->forwardMainKey(c.key));
            EXPECT_TRUE(w->FormKeyDown(c.key, Qt::NoModifier));
        }
    }
    // The print menu needs no window of its own.
    EXPECT_TRUE(w->RzMenuButton1->isEnabled());
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), 1);
    EXPECT_TRUE(deadButtons(*w).isEmpty()) << deadButtons(*w).join(", ").toStdString();
}

TEST_F(HubCommands, OnceRegisteredTheSameControlsAndKeysOpenTheirWindow) {
    registerAll();
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    QStringList expected;
    for (const Command& c : hubCommands()) {
        SCOPED_TRACE(c.control);
        QWidget* b = control(w, c);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(b->toolTip().isEmpty());
        trigger(b);
        expected << (c.form.isEmpty() ? QString::fromLatin1(c.handler) : c.form);
        if (c.key) {
            EXPECT_TRUE(w->forwardMainKey(c.key));
            expected << c.form;
        }
        EXPECT_EQ(ran, expected);
    }
    EXPECT_TRUE(deadButtons(*w).isEmpty()) << deadButtons(*w).join(", ").toStdString();
}

// The two commands the window wires itself: 조건검색 restarts the server-date
// timer and shows the multi-criteria search, 목록 the reminder list.
TEST_F(HubCommands, SearchAndReminderListOpenTheirWindowsModally) {
    for (const char* form : {"TGo_Search_Form", "TMessage_Form"})
        test::standIn(QString::fromLatin1(form), nullptr,
                      [this](test::StandIn& d) { ran << d.form_; });
    TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    const int before = test::StandIn::destroyed;
    w->RzBitBtn2->click();
    w->findChild<QPushButton*>(QStringLiteral("RzBitBtn33"))->click();
    EXPECT_EQ(ran, (QStringList{"TGo_Search_Form", "TMessage_Form"}));
    EXPECT_EQ(test::StandIn::destroyed - before, 2);  // shown modally and freed
}

// ---- what the window shows --------------------------------------------------------

TEST_F(HubCommands, CustomerModeShowsTheMemoOfTheCurrentCustomerAlsoEmbedded) {
    TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("DB_G1_MEMOTOP"));
    ASSERT_TRUE(memo);
    QFrame host;
    host.resize(1280, 720);
    QWidget* panel = ui::embedSubScreen(w, &host);
    ASSERT_TRUE(panel);
    db::Dataset& go = h.ds("Go_Query1");
    go.locate(QStringLiteral("GOGAEKCOUNT"), 2);
    EXPECT_EQ(memo->toPlainText(), QString());
    go.locate(QStringLiteral("GOGAEKCOUNT"), 1);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("월말 현금 결제"));
    w->RzBitBtn3->click();  // gives the panel back before the host goes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HubCommands, ADiscardedNewCustomerLeavesTheCurrentCustomerInTheSummary) {
    TMain_GoGaek_Form* w = open(true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->RzDBLabel1->text(), QStringLiteral("가나상사"));
    QString during;
    test::WhenModal cancel([&](QWidget* edit) {
        during = w->RzDBLabel1->text();
        QTest::keyClick(edit, Qt::Key_F9);
        if (edit->isVisible()) QTest::keyClick(edit, Qt::Key_F12);
    });
    w->findChild<QPushButton*>(QStringLiteral("RzBitBtn16"))->click();
    ASSERT_TRUE(cancel.fired);
    EXPECT_TRUE(during.isEmpty());  // the blank new row while it is edited
    db::Dataset& go = h.ds("Go_Query1");
    EXPECT_EQ(go.state(), db::Dataset::State::Browse);
    EXPECT_EQ(w->RzDBLabel1->text(), go.text(QStringLiteral("GOGAEKNAME")));
    EXPECT_FALSE(w->RzDBLabel1->text().isEmpty());
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")).toInt(), 3);
}

TEST_F(HubCommands, OnlySlipModeKeepsTheLinePanelHeightAndTooLowReadsAsTheDefault) {
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    auto stored = [&] {
        return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .readInteger(QStringLiteral("Main_Form_TOP"), QStringLiteral("TOP_Height"), -1);
    };
    // Customer mode hides the panel: closing it writes nothing.
    ini.writeInteger(QStringLiteral("Main_Form_TOP"), QStringLiteral("TOP_Height"), 160);
    TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored(), 160);

    // A height stored too low to show a line (30, 92) opens as the default,
    // and never lower than six lines need.
    for (const int low : {30, 92}) {
        SCOPED_TRACE(low);
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeInteger(QStringLiteral("Main_Form_TOP"), QStringLiteral("TOP_Height"), low);
        w = open(true);
        ASSERT_TRUE(w);
        w->resize(1280, 800);
        w->show();
        QCoreApplication::processEvents();
        auto* split = qobject_cast<QSplitter*>(w->RzSizePanel2->parentWidget());
        ASSERT_TRUE(split);
        const int expected = std::max(TMain_GoGaek_Form::kLinePanelHeight, w->linePanelFloor());
        EXPECT_EQ(split->sizes().value(1), expected);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(stored(), expected);
    }
}

// ---- inside the main window -------------------------------------------------------

void signIn(TMain_Form& mf) {
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();
}

TEST_F(HubCommands, CtrlBInTheSearchBoxReachesThePasswordCommand) {
    QList<test::StandIn*> opened;
    test::standIn(QStringLiteral("TPass_Form"), nullptr, {}, &opened);
    TMain_Form mf;
    signIn(mf);
    mf.show();
    mf.activateWindow();
    QApplication::setActiveWindow(&mf);
    mf.refreshAvailability();
    for (const char* opener : {"A_RzBitBtn23", "RzBitBtn19"}) {  // customer mode, slip mode
        SCOPED_TRACE(opener);
        const int before = opened.size();
        mf.buttonNamed(QString::fromLatin1(opener))->click();
        ASSERT_TRUE(Main_GoGaek_Form);
        QLineEdit* box = Main_GoGaek_Form->Go_RzEdit1;
        box->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(opened.size(), before + 1);
        // The box still takes ordinary text.
        QTest::keyClicks(box, QStringLiteral("ab"));
        EXPECT_EQ(box->text(), QStringLiteral("ab"));
        box->clear();
        mf.SubForm_Close_Button1Click();
    }
    // Nothing the main window shows is enabled without an action.
    EXPECT_TRUE(deadButtons(mf).isEmpty()) << deadButtons(mf).join(", ").toStdString();
    for (QAction* a : mf.findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || !a->isEnabled() || !a->isVisible()) continue;
        if (a->objectName().isEmpty() || a->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_TRUE(Listeners::any(a, &QAction::triggered))
            << a->objectName().toStdString() << " " << a->text().toStdString();
    }
}

}  // namespace
