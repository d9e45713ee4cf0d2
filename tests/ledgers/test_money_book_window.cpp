// The cash book's windows driven headless inside the main window on a real
// database: opening from the menu, the panels, rights, new/change/delete, the
// jump to a customer's slip, prints, Excel, the search, the transfer, the
// entry window and the classification tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/configkeys.h"
#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/preview/designer.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/standins.h"
#include "customers/windows/registercustomers.h"
#include "ledgers/moneybook.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/currencyedit.h"
#include "ledgers/windows/mainpayform.h"
#include "ledgers/windows/paybuluform.h"
#include "ledgers/windows/payinform.h"
#include "ledgers/windows/paysearchform.h"
#include "ledgers/windows/paytransferform.h"
#include "ledgers/windows/registerledgers.h"
#include "support/shippedtemplates.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::ledgers;
using vimbo::test::WhenModal;

namespace {

// Drives the main window and the cash book's forms without a screen: tests call click handlers or
// send keys, then read the labels, the data module's datasets and the PANMAETOP table. The fixture
// signs in, inserts entries by SQL and docks the book through the main window. A modal window
// holds up the line that opens it, so a WhenModal hook is set before the click; it works inside
// the window and has to see it closed, or the click does not return. Messages go to a recorder
// whose texts are compared, and a second database connection plays another PC.
QString u(const char* s) { return QString::fromUtf8(s); }
using test::key;

// Turns a PDF into text with the pdftotext program, which writes to standard output because of the
// last argument. If the program is missing the result is empty, and the caller's search for a text
// in it fails.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GoogleTest builds the fixture anew for each test, so a test has its own TestDb and main window.
// The session and the INI file live outside it, which is why signIn() writes them again.
class MoneyBookWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("ledgers_money_book_window");
        customers::registerCustomerWindows();
        customers::registerHubWindows();
        registerLedgerWindows();
        test::installShippedTemplates();
        // The cash box comes first in the account lists and 국민 second. Tests choose accounts by
        // this position as well as by name.
        db.conn().execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
        db.conn().execute(QStringLiteral(
            "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
            "VALUES (2, '국민', '333-01', 2, 2)"));
        // add() takes keys from 101 on without asking the counter. At 5000 the counter gives the
        // program's own entries keys that do not meet those.
        db.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        db.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 10 WHERE TABLE_NAME = 'PAY_BANK'"));
    }
    // The docked book is closed and then really destroyed while the database is still there. A
    // window waiting in deleteLater goes only with its DeferredDelete event, which is sent by hand
    // because no event loop is running here.
    void TearDown() override {
        mf.SubForm_Close_Button1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unregisterWindow(customers::newslip::kCollectionWindow);
    }

    // Leaves behind what a sign-in does: user, rights and date in the main window, then the start
    // screen. That screen is closed again so that the test begins with an empty panel.
    void signIn(bool admin, const QString& startScreen = QStringLiteral("2")) {
        mf.setWorkingDate(today.toString(QStringLiteral("yyyy-MM-dd")));
        mf.setUserName(u("김직원"));
        mf.setAdministrator(admin);
        for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
        mf.finishSignIn();
        // Written before the timer's handler is called, since the start screen it opens follows
        // this entry.
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), startScreen);
        mf.Form_StartForm_Timer1Timer();
        mf.SubForm_Close_Button1Click();
        // The session keeps user, date and the administrator flag beside the main window. Both get
        // the same values, so a rights check does not depend on which of the two it asks.
        session().administrator = admin;
        session().userName = u("김직원");
        session().workingDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Docks the book without an entry window. The result is null when nothing or some other window
    // is docked, so tests assert it before use.
    TMain_Pay_Form* open() {
        mf.RzBitBtn6Click();
        return qobject_cast<TMain_Pay_Form*>(mf.subScreen());
    }

    // Beside date, direction and amounts this carries the user and the day of the last save, which
    // decide who may change the row. A day left invalid becomes today in add().
    struct Row {
        QDate date = {};
        QString direction = {};
        double income = 0, expense = 0;
        QString bank = u("*금고(현금)");
        QString customer = {};
        int customerKey = 0;
        QString login = u("김직원");
        QDate edited = {};
    };
    // Customer rows and own rows differ in more than the name. With a customer JUNPU_GUBUN is 3 or
    // 4 and its text 수 금 or 지 불; without one it is 1 or 2 and the text repeats the direction.
    int add(const Row& r) {
        const int k = ++next_;
        const bool cust = !r.customer.isEmpty();
        db.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, PANMAEDATE, SUIB_JICHUL_GUBUN_S, "
                           "IBGUM_PAY1, MAEIB_MISU_PAY, BANK_NAME_S1, BANK_NAME_S2, TOP_GOGAEKNAME, "
                           "GOGAEKCOUNT, PAY_T_NAME_S, PAY_GRUB_NAME_S, LOGIN_NAME, DATA_EDIT_DATE, "
                           "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME) "
                           "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, '관리비', '전기료', ?, ?, ?, ?, ?)"),
            {k, r.date, r.direction, r.income, r.expense, r.bank,
             cust ? QVariant(r.customer) : QVariant(), r.customerKey, r.login,
             r.edited.isValid() ? r.edited : today,
             cust ? (r.direction == u("수 입") ? 3 : 4) : (r.direction == u("수 입") ? 1 : 2),
             cust ? (r.direction == u("수 입") ? u("수 금") : u("지 불")) : r.direction,
             cust ? u("▒수금_현금") : QString()});
        return k;
    }
    // A customer's slip can be reached only if the customer exists. The test of the lost slip
    // points an entry at key 99, which is not added here.
    void addCustomer(int k, const QString& name) {
        db.conn().execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_M_GOGAEKCOUNT, "
                                         "GG_SG_GG_N, GG_SHARE_N) VALUES (?, ?, 0, 0, 1)"),
                          {k, name});
    }
    // The column name goes into the SQL text because a name cannot be a parameter; the key is
    // passed as one.
    QVariant top(int k, const char* col) {
        return db.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(QLatin1String(col)),
            {k});
    }
    int count(const QString& where = QStringLiteral("1=1")) {
        return db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE ") + where).toInt();
    }
    // The dataset of the data module that the book lists. Moving its cursor chooses the row the
    // book's commands act on.
    db::Dataset& pay() { return *db.dm().dataset(QStringLiteral("Pay_Query1")); }
    // Count, income, expense, their difference, balance brought forward and running balance; then
    // income, expense and difference of the customers' rows and the same three of the own rows.
    // The expected lists of the panel test follow this order.
    QStringList panels(TMain_Pay_Form* w) {
        QStringList out;
        for (QLabel* l : {w->RzPanel51, w->RzPanel52, w->RzPanel53, w->RzPanel59, w->RzPanel174,
                          w->RzPanel55, w->RzPanel61, w->RzPanel62, w->RzPanel63, w->RzPanel64,
                          w->RzPanel65, w->RzPanel66})
            out << l->text();
        return out;
    }

    // Members are built in the order they stand and destroyed in reverse. A QApplication has to
    // exist before mf, the first widget, and mf goes before the database it uses. The comma
    // expression turns the call into an initialiser.
    bool app_ = (test::ensureApp("ledgers_money_book_window"), true);
    test::TestDb db;
    test::MessageRecorder rec;
    TMain_Form mf;
    // The working date the main window reads from the server.
    QDate today = db.conn()
                      .scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE"))
                      .toDateTime()
                      .date();
    int next_ = 100;
};

}  // namespace

TEST_F(MoneyBookWindow, MenuItemsComeOnAndOpenTheBookTheTreeAndTheAccounts) {
    signIn(true);
    for (const char* a : {"N61", "N59", "N28"})
        EXPECT_TRUE(mf.actionNamed(QString::fromLatin1(a))->isEnabled()) << a;
    EXPECT_TRUE(mf.buttonNamed(QStringLiteral("RzBitBtn6"))->isEnabled());

    // F4: the book docks and its entry window opens on a new row.
    QString entryClass;
    // Closed by its button: the main window's own F12 would close the book too.
    WhenModal closeEntry([&](QWidget* m) {
        entryClass = QString::fromLatin1(m->metaObject()->className());
        m->close();
    });
    // The entry window is modal, so this returns once the hook above has closed it; fired tells
    // whether it opened at all.
    mf.actionNamed(QStringLiteral("N61"))->trigger();
    EXPECT_TRUE(closeEntry.fired) << rec.messages.join('|').toStdString();
    EXPECT_TRUE(entryClass.endsWith(QLatin1String("TPay_IN_Form"))) << entryClass.toStdString();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_Pay_Form"));
    auto* w = qobject_cast<TMain_Pay_Form*>(mf.subScreen());
    ASSERT_NE(w, nullptr);
    // Docking moves the form's content panel into the main window, so its parent is no longer the
    // form.
    EXPECT_NE(w->SUB_RzPanel1->parentWidget(), w);
    EXPECT_EQ(w->DateEdit1->date(), today);
    EXPECT_EQ(count(), 0);  // the untouched row is not stored
    EXPECT_FALSE(pay().editing());

    for (const char* item : {"N59", "N28"}) {
        QString shown;
        WhenModal close([&](QWidget* m) {
            shown = m->objectName();
            m->close();
        });
        mf.actionNamed(QString::fromLatin1(item))->trigger();
        EXPECT_TRUE(close.fired) << item;
        EXPECT_EQ(shown, QString::fromLatin1(std::strcmp(item, "N59") == 0 ? "Pay_BuLu_Form"
                                                                           : "Pay_Bank_Form"));
        EXPECT_EQ(mf.subScreen(), w);  // over the book, which stays
    }

    // Closing by its button gives the panel back and clears the name.
    w->RzBitBtn46->click();
    // processEvents alone leaves deferred deletes waiting. After the next line the form is
    // destroyed, and the main window must no longer point to it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    EXPECT_EQ(mf.subScreen(), nullptr);

    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

// Docked in the main window, F4 in the book's own period opens that box's
// calendar and leaves the book as it is; elsewhere in the book it is the main
// window's new entry. Keys go through the shortcuts as a keyboard's do.
TEST_F(MoneyBookWindow, F4InTheBooksPeriodOpensItsCalendarAndElsewhereANewEntry) {
    signIn(true);
    mf.resize(1024, 768);
    // Shortcuts need a shown and active window, so this test makes the main window visible.
    mf.show();
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    for (QDateEdit* box : {w->DateEdit1, w->DateEdit2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QDate before = box->date();
        // Set although nothing should open: if F4 did start an entry, this closes it and the test
        // fails instead of hanging.
        WhenModal entry([](QWidget* m) { m->close(); });
        // The headless platform leaves a closed calendar the active window.
        QApplication::setActiveWindow(&mf);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        test::settle();
        EXPECT_FALSE(entry.fired);
        ASSERT_TRUE(box->calendarWidget()->isVisible());
        // The key goes to the calendar's week view and not to the box. Escape closes the calendar
        // and leaves the date as it was.
        QTest::keyClick(test::calendarWeeks(box), Qt::Key_Escape);
        test::settle();
        EXPECT_FALSE(box->calendarWidget()->isVisible());
        EXPECT_EQ(box->date(), before);
        EXPECT_EQ(mf.subScreen(), w);
    }
    WhenModal entry([](QWidget* m) { m->close(); });
    QApplication::setActiveWindow(&mf);
    // From the grid the same key reaches the main window's shortcut. The entry opened by it is
    // closed untouched, so the table stays empty.
    w->TOP_dbgd->setFocus();
    QTest::keyClick(w->TOP_dbgd, Qt::Key_F4);
    EXPECT_TRUE(entry.fired);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

// Repeats the steps of signIn() because that helper closes the start screen, which is the very
// thing checked here.
TEST_F(MoneyBookWindow, StartScreenFiveDocksTheBook) {
    mf.setWorkingDate(today.toString(QStringLiteral("yyyy-MM-dd")));
    mf.setUserName(u("김직원"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("5"));
    mf.Form_StartForm_Timer1Timer();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_Pay_Form"));
    EXPECT_NE(qobject_cast<TMain_Pay_Form*>(mf.subScreen()), nullptr);
}

TEST_F(MoneyBookWindow, PanelsFollowPeriodChoiceAndAccount) {
    signIn(true);
    addCustomer(7, u("거래처A"));
    // The day before the period, so it appears as 1,000 brought forward in the cases that take in
    // own cash rows.
    add({QDate(2024, 2, 29), u("수 입"), 1000, 0});
    add({QDate(2024, 3, 1), u("지 출"), 0, 200});
    add({QDate(2024, 3, 31), u("수 입"), 5000, 0, u("국민")});
    add({QDate(2024, 3, 15), u("수 입"), 700, 0, u("*금고(현금)"), u("거래처A"), 7});
    // Without an amount on either side the row is not listed, so the first case counts 3 and not
    // 4.
    add({QDate(2024, 3, 16), u("지 출"), 0, 0});
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    w->DateEdit1->setDate(QDate(2024, 3, 1));
    w->DateEdit2->setDate(QDate(2024, 3, 31));
    w->RzBitBtn50Click();
    // Worked for the first case: 5,000 and 700 make 5,700, less 200 gives 5,500, and with 1,000
    // brought forward 6,500. Of this 700 belongs to the customers, and 5,000 less 200 leaves 4,800
    // for the own rows.
    const struct {
        int choice;
        int account;
        QStringList panels;
        QString forwardCaption;
    } cases[] = {
        {0, 0, {u("3 건"), u(" 5,700 "), u(" 200 "), u(" 5,500 "), u(" 1,000 "), u(" 6,500 "),
                u(" 700 "), u(" 0 "), u(" 700 "), u(" 5,000 "), u(" 200 "), u(" 4,800 ")},
         u("전체 이전잔액")},
        {1, 0, {u("2 건"), u(" 5,000 "), u(" 200 "), u(" 4,800 "), u(" 1,000 "), u(" 5,800 "),
                u(" 0 "), u(" 0 "), u(" 0 "), u(" 5,000 "), u(" 200 "), u(" 4,800 ")},
         u("수입지출 이전잔액")},
        {2, 0, {u("1 건"), u(" 700 "), u(" 0 "), u(" 700 "), u(" 0 "), u(" 700 "), u(" 700 "),
                u(" 0 "), u(" 700 "), u(" 0 "), u(" 0 "), u(" 0 ")},
         u("수금지불 이전잔액")},
        {0, 1, {u("2 건"), u(" 700 "), u(" 200 "), u(" 500 "), u(" 1,000 "), u(" 1,500 "),
                u(" 700 "), u(" 0 "), u(" 700 "), u(" 0 "), u(" 200 "), u(" -200 ")},
         u("통장 이전잔액")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice * 10 + c.account);
        // Until the next line has run, the list still goes by the account of the case before, so
        // the panels are read after both.
        w->RzComboBox1->setCurrentIndex(c.choice);  // searches at once
        w->cb_Bank->setCurrentIndex(c.account);
        EXPECT_EQ(panels(w), c.panels);
        EXPECT_EQ(w->L_Forward->text(), c.forwardCaption);
    }
    // Still the state of the last case. The report gets the running balance 500 + 1,000 = 1,500
    // without the blanks the panels put around it.
    EXPECT_EQ(w->reportValue(QStringLiteral("Pay_Date1")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(w->reportValue(QStringLiteral("eJun_Pay_3")), QStringLiteral("1,500"));
    // "전월" and "당월" count from the working date.
    const QDate first(today.year(), today.month(), 1);
    w->RzBitBtn95->click();
    EXPECT_EQ(w->DateEdit1->date(), first.addMonths(-1));
    // The day before the first of this month is the last of the previous one, whatever its length.
    // The current month, in contrast, runs to the working date and not to its end.
    EXPECT_EQ(w->DateEdit2->date(), first.addDays(-1));
    w->RzBitBtn96->click();
    EXPECT_EQ(w->DateEdit1->date(), first);
    EXPECT_EQ(w->DateEdit2->date(), today);
}

// Change and delete are tried on one row for several mixes of administrator, last user and day of
// the last save. Without administrator rights the only row allowed is the user's own, saved today.
TEST_F(MoneyBookWindow, RightsDecideWhoMayChangeARow) {
    const struct {
        bool admin;
        const char* login;
        int daysAgo;
        bool allowed;
    } cases[] = {
        {false, "김직원", 0, true},
        {false, "김직원", 1, false},
        {false, "박과장", 0, false},
        {true, "박과장", 1, true},
    };
    signIn(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.admin << c.login << c.daysAgo);
        // Main window and session each keep the flag, so both are switched for the case.
        mf.setAdministrator(c.admin);
        session().administrator = c.admin;
        // Leaves a single row after the insert below, so the book stands on it when opened and no
        // row has to be looked for.
        db.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        Row r{today, u("지 출"), 0, 100};
        r.login = u(c.login);
        r.edited = today.addDays(-c.daysAgo);
        add(r);
        TMain_Pay_Form* w = open();
        ASSERT_NE(w, nullptr);
        rec.messages.clear();
        WhenModal closeEntry([](QWidget* m) { key(m, Qt::Key_F12); });
        // Allowed means that the entry window opened and that no refusal was recorded. Both are
        // checked, since either could go wrong alone.
        w->RzBitBtn52Click();
        EXPECT_EQ(closeEntry.fired, c.allowed);
        EXPECT_EQ(rec.messages.contains(rights::kNoRights), !c.allowed);
        rec.messages.clear();
        // An allowed delete stops at the question, so the check below sees whether a refusal came
        // without losing the row.
        rec.answer = false;  // no to the delete question
        w->RzBitBtn53Click();
        EXPECT_EQ(rec.messages.contains(rights::kNoRights), !c.allowed);
        rec.answer = true;
        // The next case opens the book anew and so lists its own row.
        mf.SubForm_Close_Button1Click();
    }
}

// Takes one entry through its whole life in the windows: refused without a category, stored,
// changed and deleted, with the table and the totals read on the way.
TEST_F(MoneyBookWindow, NewChangeAndDeleteReturnToTheRowAndRecomputeTotals) {
    signIn(true);
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    // A new row: category and subject are needed, then an amount.
    WhenModal entry([](QWidget* m) {
        auto* in = qobject_cast<TPay_IN_Form*>(m);
        ASSERT_NE(in, nullptr);
        // The direction decides which amount can be typed: income opens its own field and closes
        // the expense field.
        in->RzDBComboBox2->setCurrentIndex(0);  // 수 입
        EXPECT_TRUE(in->RzDBEdit4->isEnabled());
        EXPECT_FALSE(in->RzDBEdit5->isEnabled());
        in->RzDBComboBox3->setEditText(QString());
        // Filled before the first save, so a missing amount cannot be what is refused.
        in->RzDBEdit4->setValue(1500);
        EXPECT_FALSE(in->Save_Button1Click());  // refused: no category
        in->RzDBComboBox3->setEditText(u("매출"));
        in->RzDBComboBox4->setEditText(u("잡수입"));
        in->RzDBEdit4->setValue(1500);
        // F5 stores and closes the window, which lets the click that opened it return.
        key(in, Qt::Key_F5);
    });
    w->RzBitBtn51Click();
    ASSERT_TRUE(entry.fired);
    EXPECT_EQ(rec.messages.value(0), u("[ 계정부분선택 ] 계정부분을 정확히 선택하셔야만 자료 저장이 됩니다.."));
    ASSERT_EQ(count(), 1);
    const int key1 = db.conn().scalar(QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP")).toInt();
    EXPECT_EQ(top(key1, "JUNPU_GUBUN").toInt(), 1);
    EXPECT_EQ(top(key1, "JUNPU_GUBUN_S"), u("수 입"));
    EXPECT_EQ(top(key1, "BANK_NAME_S1"), u("*금고(현금)"));
    EXPECT_EQ(top(key1, "DATA_EDIT_GUBUN"), u("입력"));
    // After the save the book stands on the new entry, so a change or delete that follows acts on
    // it.
    EXPECT_EQ(pay().integer(QStringLiteral("PANMAE_TOP_COUNT")), key1);
    EXPECT_EQ(w->RzPanel52->text(), u(" 1,500 "));

    // Change: the account renamed since shows its stored name as free text.
    db.conn().execute(QStringLiteral("UPDATE PANMAETOP SET BANK_NAME_S1 = '없어진통장'"));
    // The name was changed by SQL behind the book's back, so the list has to be read again before
    // the entry window takes its row from it.
    w->RzBitBtn50Click();
    WhenModal change([](QWidget* m) {
        auto* in = qobject_cast<TPay_IN_Form*>(m);
        ASSERT_NE(in, nullptr);
        // A name missing from the account list can be shown only as free text, hence the editable
        // box. Choosing a listed account afterwards brings its number, which ends up in
        // BANK_NAME_S2.
        EXPECT_TRUE(in->RzDBComboBox6->isEditable());
        EXPECT_EQ(in->RzDBComboBox6->currentText(), u("없어진통장"));
        in->RzDBComboBox6->setEditable(false);
        in->RzDBComboBox6->setCurrentIndex(in->RzDBComboBox6->findText(u("국민")));
        EXPECT_EQ(in->RzDBLabel2->text(), u("333-01"));
        in->RzDBEdit4->setValue(2500);
        in->RzBitBtn7->click();
    });
    w->RzBitBtn52Click();
    ASSERT_TRUE(change.fired);
    EXPECT_DOUBLE_EQ(top(key1, "IBGUM_PAY1").toDouble(), 2500);
    EXPECT_EQ(top(key1, "BANK_NAME_S2"), u("333-01"));
    // Marks a changed entry; the first save had left 입력 here.
    EXPECT_EQ(top(key1, "DATA_EDIT_GUBUN"), u("수정"));
    EXPECT_EQ(w->RzPanel52->text(), u(" 2,500 "));

    // Deleting the only row.
    w->RzBitBtn53Click();
    // The recorder answers yes at this point, so the delete got past its question.
    EXPECT_EQ(count(), 0);
    rec.messages.clear();
    EXPECT_EQ(w->RzPanel51->text(), u("0 건"));
    EXPECT_EQ(w->RzPanel52->text(), u(" 0 "));
    EXPECT_EQ(w->RzPanel55->text(), u(" 0 "));
    // With nothing listed the commands refuse.
    w->RzBitBtn52Click();
    w->RzBitBtn49Click();
    w->Pay_PrintClick(201);
    // One refusal each for change, Excel and print, in the order of the calls.
    EXPECT_EQ(rec.messages,
              (QStringList{u("[ 자료없음 ] 자료가 없는 상태에서는 수정할수 없습니다.."),
                           u("[ 자료없음 ] 자료가 없습니다..."),
                           u("[ 자료없음 ] 출력하고자 하는 자료가 없습니다..")}));
}

TEST_F(MoneyBookWindow, ACustomerRowLeadsToItsSlip) {
    signIn(true);
    QList<test::StandIn*> opened;
    int shownSlip = 0;
    test::standIn(customers::newslip::kCollectionWindow, test::collectionControls,
                  [&](test::StandIn&) {
                      // Read at the moment of opening, because the slip's dataset must already
                      // stand on the right row by then.
                      shownSlip = db.dm().dataset(QStringLiteral("PanTop_Query1"))
                                      ->integer(QStringLiteral("PANMAE_TOP_COUNT"));
                  },
                  &opened);
    addCustomer(7, u("거래처A"));
    // Two customers, with the slip under the second, so that a jump landing on the first one
    // shows.
    addCustomer(8, u("거래처B"));
    const int slip = add({today, u("수 입"), 700, 0, u("*금고(현금)"), u("거래처B"), 8});
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(pay().locate(QStringLiteral("PANMAE_TOP_COUNT"), slip));

    // Change: the deferred jump with the slip's key.
    w->RzBitBtn52Click();
    // The jump is only prepared at this point: the key waits in Find_Slip_No and a timer is to
    // carry it out.
    EXPECT_EQ(Find_Slip_No, QString::number(slip));
    EXPECT_TRUE(mf.JP_Time->isActive());
    // Stopped by hand, or this jump would still be pending when the delete below starts its own.
    mf.JP_Time->stop();
    EXPECT_EQ(rec.questionTitles.value(0), u("화면전환여부"));

    // Delete: the customer window opens that slip, the book is gone.
    w->RzBitBtn53Click();
    // The jump runs after the click has returned. Several rounds of events let one step start the
    // next, and then the closed book is destroyed.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    EXPECT_EQ(opened.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_EQ(shownSlip, slip);
    // Going to the slip has deleted nothing, although it was the delete button that was pressed.
    EXPECT_EQ(count(), 1);

    // A slip that is gone: the message, nothing opened.
    mf.SubForm_Close_Button1Click();
    w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(pay().locate(QStringLiteral("PANMAE_TOP_COUNT"), slip));
    // Changed after the book was opened, so the list still shows the old state while the stored
    // customer 99 has no record. The jump then finds nothing to open.
    db.conn().execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = 99 WHERE PANMAE_TOP_COUNT = ?"),
                      {slip});
    rec.messages.clear();
    w->RzBitBtn53Click();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(rec.messages.contains(u("[ 자료없음] 찾고자 하는 자료가 없습니다.")))
        << rec.messages.join('|').toStdString();
    EXPECT_EQ(opened.size(), 1);
}

// Opens the prints in the preview, exports them to PDF and reads them back as text, which checks
// what the pages hold and not just that a window came up.
TEST_F(MoneyBookWindow, PrintsRenderTheirRowsAndTheDesignerOpensOnRequest) {
    signIn(true);
    add({QDate(2024, 3, 2), u("수 입"), 1234, 0, u("국민")});
    add({QDate(2024, 3, 3), u("지 출"), 0, 55});
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    w->DateEdit1->setDate(QDate(2024, 3, 1));
    w->RzBitBtn50Click();
    QTemporaryDir dir;
    for (int tag : moneybook::printTags()) {
        QString text;
        WhenModal grab([&](QWidget* m) {
            if (auto* preview = qobject_cast<preview::TMain_Print_Form*>(m)) {
                const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(tag));
                // A failed export leaves the text empty, so the checks below fail under the
                // print's tag.
                if (report::exportPdf(preview->shownReport(), pdf)) text = pdfText(pdf);
            }
            // Stands outside the condition because whatever window came up has to be closed, or
            // the print call would not return.
            m->close();
        });
        w->Pay_PrintClick(tag);
        EXPECT_TRUE(grab.fired) << tag;
        EXPECT_TRUE(text.contains(QStringLiteral("2024-03-01"))) << tag << text.toStdString();
        // 301 reports income alone and 302 expenses alone; the other prints show both entries.
        const bool income = tag != 302;
        const bool expense = tag != 301;
        EXPECT_EQ(text.contains(QStringLiteral("1,234")), income) << tag;
        // Both entries got this subject from add(), so no print may lack it.
        EXPECT_EQ(text.contains(u("전기료")), true) << tag;
        EXPECT_EQ(text.contains(QStringLiteral("55")), expense) << tag << text.toStdString();
    }
    EXPECT_EQ(pay().rowCount(), 2);  // the list stays as it was
    // With this box ticked the print call below opens the report designer in place of the preview.
    w->Print_RzCheckBox3->setChecked(true);
    bool designer = false;
    WhenModal closeDesigner([&](QWidget* m) {
        designer = qobject_cast<preview::TReportDesigner*>(m) != nullptr;
        m->close();
    });
    w->Pay_PrintClick(204);
    EXPECT_TRUE(designer);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

TEST_F(MoneyBookWindow, ExcelExportWritesTheListedRows) {
    signIn(true);
    add({today, u("수 입"), 4321, 0, u("국민")});
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    QTemporaryDir out;
    // The export goes to a temporary folder, and the opener is replaced by a stub that reports
    // success, so no spreadsheet program starts. Both settings outlive the test and are reset
    // right after the click.
    ui::setExcelFolder(out.path());
    mainFormServices().openFile = [](const QString&) { return true; };
    w->RzBitBtn49Click();
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.xlsx")});
    // Stops the test unless there is exactly one file, since first() below needs a list that is
    // not empty.
    ASSERT_EQ(files.size(), 1);
    QProcess p;
    p.start(QStringLiteral(VIMBO_XLSXDUMP), {QDir(out.path()).filePath(files.first())});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString dump = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(dump.contains(u("수입금액"))) << dump.toStdString();
    // Looked for without a separator, so an amount exported as the text 4,321 would not be found.
    EXPECT_TRUE(dump.contains(QStringLiteral("4321"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(u("국민")));
}

// The search window is built and driven without being shown; its handlers run directly and its
// result is read afterwards. Three presses cover no condition, no match and a match.
TEST_F(MoneyBookWindow, SearchFillsTheBookOrStaysOpen) {
    signIn(true);
    add({QDate(2023, 1, 5), u("지 출"), 0, 500, u("국민")});
    add({QDate(2024, 3, 5), u("수 입"), 800, 0});
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    {
        TPay_Search_Form s(w, today);
        // The date is filled in from the start and would narrow the search, so the form is cleared
        // before the conditions are tried.
        EXPECT_EQ(s.RzDateTimeEdit1->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
        s.RzBitBtn2Click();  // clear
        s.RzComboBox44->setEditText(u("현금"));
        s.RzBitBtn1Click();
        EXPECT_EQ(rec.messages.value(0), u("[ 조건 없음 ] 조건을 입력하십시요."));
        s.RzComboBox44->setEditText(QString());
        s.RzComboBox1->setEditText(u("없는통장"));
        s.RzBitBtn1Click();
        // No match is reported, yet the book's list has already been emptied by the search. The
        // window can be used again at once with another account.
        EXPECT_EQ(rec.messages.value(1), u("[ 검색자료없음 ] 검색한 자료가 없습니다.."));
        EXPECT_EQ(pay().rowCount(), 0);
        s.RzComboBox1->setEditText(u("국민"));
        s.RzBitBtn1Click();
        EXPECT_EQ(s.result(), QDialog::Accepted);
    }
    EXPECT_EQ(pay().rowCount(), 1);
    // A search without dates widens the period to 2000 through 2100. With no start date nothing is
    // brought forward, so that panel shows 0.
    EXPECT_EQ(w->DateEdit1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(w->DateEdit2->date(), QDate(2100, 12, 31));
    EXPECT_EQ(w->RzPanel51->text(), u("1 건"));
    EXPECT_EQ(w->RzPanel53->text(), u(" 500 "));
    EXPECT_EQ(w->RzPanel174->text(), u(" 0 "));
}

// The checks come in a fixed order: amount, account to take from, account to pay into, and that
// the two differ. Between the presses one more field is filled in, so each press gets the next
// message.
TEST_F(MoneyBookWindow, TransferChecksThenStoresBothRowsOrKeepsTheEntries) {
    signIn(true);
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    // Made on the heap with the book as its parent and not shown. It is deleted by hand before the
    // panels are read, while the book is still there.
    auto* t = new TMain_Pay_Bank_Form(today, w);
    // A list closed with nothing chosen takes the first account.
    t->RzComboBox1->hidePopup();
    EXPECT_EQ(t->RzComboBox1->currentText(), u("*금고(현금)"));
    EXPECT_EQ(t->RzLabel3->text(), u("*사무실내 현금"));
    // Takes the automatic choice back so that the message for a missing account can be provoked.
    t->RzComboBox1->setCurrentIndex(-1);
    t->RzBitBtn1Click();
    t->NuEdit->setValue(500000);
    t->RzBitBtn1Click();
    t->RzComboBox1->setCurrentIndex(0);
    t->RzBitBtn1Click();
    t->RzComboBox2->setCurrentIndex(0);
    EXPECT_EQ(t->RzLabel5->text(), u("*사무실내 현금"));
    t->RzBitBtn1Click();
    EXPECT_EQ(rec.messages,
              (QStringList{u("[이체금액 입력요망] 이체금액을 입력하시기 바랍니다..."),
                           u("[이체할 통장] 이체할 통장명을 선택하시기 바랍니다..."),
                           u("[이체받을 통장] 이체받을 통장명을 선택하시기 바랍니다..."),
                           u("[이체통장] 이체받을통장명을 다른명으로 입력하시기 바랍니다...")}));
    rec.messages.clear();
    t->RzComboBox2->setCurrentIndex(1);

    db.conn().executeDdl(QStringLiteral("CREATE EXCEPTION TEST_NO_INCOME 'no income'"));
    // The database refuses the income row while the expense row passes. Neither may remain, and
    // amount and accounts stay in the window for another try.
    db.conn().executeDdl(QStringLiteral(
        "CREATE TRIGGER TEST_FAIL_INCOME FOR PANMAETOP BEFORE INSERT AS BEGIN "
        "IF (NEW.SUIB_JICHUL_GUBUN_S = '수 입') THEN EXCEPTION TEST_NO_INCOME; END"));
    t->RzBitBtn1Click();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_DOUBLE_EQ(t->NuEdit->value(), 500000);
    EXPECT_EQ(t->RzComboBox2->currentText(), u("국민"));
    db.conn().executeDdl(QStringLiteral("DROP TRIGGER TEST_FAIL_INCOME"));
    rec.messages.clear();
    // Nothing is entered again: with the trigger gone the kept values are enough.
    t->RzBitBtn1Click();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(rec.messages.value(0), u("[이체처리 완료] 통장 이체가 정상적으로 처리했습니다..."));
    EXPECT_EQ(t->result(), QDialog::Accepted);
    delete t;
    w->cb_Bank->setCurrentIndex(w->cb_Bank->findText(u("국민")));
    EXPECT_EQ(w->RzPanel52->text(), u(" 500,000 "));
    // The first choice stands for all accounts, where the two rows cancel: 500,000 less 500,000.
    w->cb_Bank->setCurrentIndex(0);
    EXPECT_EQ(w->RzPanel59->text(), u(" 0 "));
}

TEST_F(MoneyBookWindow, EntryWindowRulesAndCopyingAdd) {
    signIn(true);
    // A category, a subject with code E01 and a memo with the preset 77000, linked by key 3, the
    // first one after the built-in rows. The code and memo lookups of the entry window find these.
    db.conn().execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_SELECT, "
                                     "PAY_T_NAME) VALUES (3, 2, '지 출', '관리비')"));
    db.conn().execute(QStringLiteral("INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                     "PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME) "
                                     "VALUES (3, 2, 3, '지 출', '관리비', '전기료', 'E01')"));
    db.conn().execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                     "PAY_GRUB_COUNT, PAY_GRUB_NAME, SAE_BULU_NAME, SAE_BULU_GIBUN_PAY) "
                                     "VALUES (3, 2, 3, 3, '전기료', '한전 전기요금', 77000)"));
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    WhenModal entry([&](QWidget* m) {
        auto* in = qobject_cast<TPay_IN_Form*>(m);
        ASSERT_NE(in, nullptr);
        // An unknown code changes nothing; a known one fills the classification.
        in->RzComboBox1->setEditText(QStringLiteral("ZZZ"));
        in->RzComboBox1Enter();
        in->RzComboBox1->setEditText(QStringLiteral("E01"));
        in->RzComboBox1Enter();
        EXPECT_EQ(in->RzDBComboBox3->currentText(), u("관리비"));
        EXPECT_EQ(in->RzDBComboBox4->currentText(), u("전기료"));
        // The code brought the direction 지 출 with it, so the expense field is the one that can be
        // typed into.
        EXPECT_TRUE(in->RzDBEdit5->isEnabled());
        // A memo preset's amount goes into the enabled field.
        in->RzDBComboBox1->setEditText(u("한전 전기요금"));
        // Stands for pressing Return in the memo box, which starts the lookup of the preset.
        emit in->RzDBComboBox1->lineEdit()->returnPressed();
        EXPECT_DOUBLE_EQ(in->RzDBEdit5->value(), 77000);
        // A code change keeps the amount.
        in->RzDBEdit1->setText(QStringLiteral("E02"));
        // setText does not emit textEdited, which Qt sends for typing alone. The signal is sent by
        // hand so that the window notices the change.
        emit in->RzDBEdit1->textEdited(QStringLiteral("E02"));
        EXPECT_DOUBLE_EQ(in->RzDBEdit5->value(), 77000);
        // Copying add: a second row with the same texts and amount.
        in->ck_Copy->setChecked(true);
        // Stores the entry and starts the next one in the same window. With the copy box ticked,
        // texts and amount are taken over.
        in->RzBitBtn2Click();
        EXPECT_EQ(in->RzDBComboBox4->currentText(), u("전기료"));
        EXPECT_DOUBLE_EQ(in->RzDBEdit5->value(), 77000);
        // Typing an income after the copy clears the expense again.
        in->RzDBComboBox2->setCurrentIndex(0);
        // An entry holds either an income or an expense, so an amount on one side sets the other
        // to 0.
        in->RzDBEdit4->setValue(10);
        EXPECT_DOUBLE_EQ(in->RzDBEdit5->value(), 0);
        // With both amounts at 0 the copy has nothing worth storing.
        in->RzDBEdit4->setValue(0);
        key(in, Qt::Key_F12);  // nothing typed to keep: no question
    });
    w->RzBitBtn51Click();
    ASSERT_TRUE(entry.fired);
    // The one row is the entry stored by the copying add; the copy itself was dropped on closing.
    EXPECT_EQ(count(), 1);
    const int k = db.conn().scalar(QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP")).toInt();
    // The code typed by hand is stored and not the tree's E01.
    EXPECT_EQ(top(k, "PAY_GRUB_CODE_NAME_S"), QStringLiteral("E02"));
    EXPECT_DOUBLE_EQ(top(k, "MAEIB_MISU_PAY").toDouble(), 77000);
    EXPECT_DOUBLE_EQ(top(k, "IBGUM_PAY1").toDouble(), 0);
    EXPECT_EQ(top(k, "JUNPU_GUBUN").toInt(), 2);
    EXPECT_FALSE(pay().editing());
}

// A new entry's "실결제일" is empty: its calendar opens at the working month,
// and the box stays empty until a day is chosen; typed into, it says that the
// date comes from the calendar.
TEST_F(MoneyBookWindow, TheEmptySettlementDateOpensItsCalendarAtTheWorkingMonth) {
    signIn(true);
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    WhenModal entry([&](QWidget* m) {
        auto* in = qobject_cast<TPay_IN_Form*>(m);
        ASSERT_NE(in, nullptr);
        ui::DateBox* box = in->RzDBDateTimeEdit2;
        // An empty box shows a single blank, so its text is not an empty string; isEmpty() is what
        // tells the state.
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        box->setFocus();
        // The digit is not taken. A hint naming the calendar appears and the box stays empty.
        key(box, Qt::Key_1, QStringLiteral("1"));
        EXPECT_TRUE(box->hintShown().contains(u("달력"))) << box->hintShown().toStdString();
        EXPECT_TRUE(box->isEmpty());
        key(box, Qt::Key_F4);
        QCalendarWidget* calendar = box->calendarWidget();
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->yearShown(), today.year());
        EXPECT_EQ(calendar->monthShown(), today.month());
        // Showing the month must not count as choosing a day.
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        key(test::calendarWeeks(box), Qt::Key_Escape);
        test::settle();
        EXPECT_TRUE(box->isEmpty());
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        key(box, Qt::Key_F4);
        // Return takes the day the calendar stands on. No arrow key was pressed, so that is the
        // working date.
        key(test::calendarWeeks(box), Qt::Key_Return);
        test::settle();
        EXPECT_EQ(box->date(), today);
        key(in, Qt::Key_F12);
    });
    w->RzBitBtn51Click();
    ASSERT_TRUE(entry.fired);
}

// The tree window is built but not shown. Its buttons are called in turn, and the modal forms they
// open are filled in and closed by hooks. The datasets belong to the data module, so the test sees
// the rows the window works on.
TEST_F(MoneyBookWindow, TreeAddsChangesDeletesAndPicks) {
    signIn(true);
    TPay_BuLu_Form tree;
    auto& cat = *db.dm().dataset(QStringLiteral("PAY_T_GRUB_Query1"));
    auto& sub = *db.dm().dataset(QStringLiteral("PAY_GRUB_Query1"));
    EXPECT_EQ(db.dm().dataset(QStringLiteral("PAY_SUIBJICHUL_Query1"))->rowCount(), 2);
    EXPECT_EQ(cat.rowCount(), 0);  // the built-in rows are not listed
    tree.RzBitBtn1Click();
    // A subject needs a category to stand under, so with none listed the press is refused.
    EXPECT_EQ(rec.messages.value(0), u("[ 입력불가 ] 먼저 계정분류부터 등록하시기 바랍니다.."));

    // A category typed gets key 3 and is listed, its tab bar hidden.
    {
        WhenModal type([&](QWidget* m) {
            auto* in = qobject_cast<TPay_BuLu_IN_Form*>(m);
            ASSERT_NE(in, nullptr);
            EXPECT_FALSE(in->RzPageControl1->tabBar()->isVisible());
            EXPECT_EQ(in->RzPageControl1->currentIndex(), 0);
            in->RzDBEdit4->setText(u("관리비"));
            emit in->RzDBEdit4->textEdited(u("관리비"));
            // Closing with F12 stores what was typed; no separate save is needed.
            key(m, Qt::Key_F12);
        });
        tree.RzBitBtn10Click();
    }
    // "추가" closed before anything is typed leaves no row.
    {
        WhenModal closeUntyped([](QWidget* m) { key(m, Qt::Key_F12); });
        tree.RzBitBtn10Click();
        EXPECT_TRUE(closeUntyped.fired);
    }
    // Two built-in rows and 관리비: the form closed untouched left nothing behind.
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_T_GRUB")).toInt(), 3);
    ASSERT_EQ(cat.rowCount(), 1);
    cat.first();
    EXPECT_EQ(cat.integer(QStringLiteral("PAY_T_GRUB_COUNT")), 3);
    EXPECT_EQ(cat.text(QStringLiteral("PAY_T_NAME")), u("관리비"));
    // A subject under it carries its texts; the picker leaves the subject's code.
    {
        WhenModal type([&](QWidget* m) {
            auto* in = qobject_cast<TPay_BuLu_IN_Form*>(m);
            ASSERT_NE(in, nullptr);
            in->RzDBEdit1->setText(u("전기료"));
            emit in->RzDBEdit1->textEdited(u("전기료"));
            in->RzDBEdit5->setText(QStringLiteral("E01"));
            emit in->RzDBEdit5->textEdited(QStringLiteral("E01"));
            key(m, Qt::Key_F12);
        });
        tree.RzBitBtn1Click();
    }
    ASSERT_EQ(sub.rowCount(), 1);
    // The category's name is copied into the subject when it is added. The renaming below changes
    // the category alone, which shows that it is a copy.
    EXPECT_EQ(sub.text(QStringLiteral("PAY_T_NAME")), u("관리비"));

    // Changing the category's name leaves the subject's copy.
    {
        WhenModal rename([&](QWidget* m) {
            auto* in = qobject_cast<TPay_BuLu_IN_Form*>(m);
            in->RzDBEdit4->setText(u("운영비"));
            emit in->RzDBEdit4->textEdited(u("운영비"));
            key(m, Qt::Key_F12);
        });
        tree.RzBitBtn11Click();
    }
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT PAY_T_NAME FROM PAY_T_GRUB WHERE PAY_T_GRUB_COUNT = 3")),
              u("운영비"));
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT PAY_T_NAME FROM PAY_GRUB WHERE PAY_GRUB_COUNT = 3")),
              u("관리비"));

    // The built-in rows refuse change and delete; the window lists them not,
    // so they are reached only through the data.
    sub.close();
    // Swaps the list's statement for one that fetches built-in subject 1. The dataset is closed
    // before and opened after, so the new statement takes effect.
    sub.setSelectSql(QStringLiteral("Select * From PAY_GRUB Where PAY_GRUB_COUNT = 1"));
    sub.open();
    rec.messages.clear();
    tree.RzBitBtn2Click();
    tree.RzBitBtn3Click();
    EXPECT_EQ(rec.messages,
              (QStringList{u("[ 수정불가 ] 기본 외상대금 및 이체부분은 수정할수 없습니다.."),
                           u("[ 삭제불가 ] 기본 외상대금 및 이체부분은 삭제할수 없습니다..")}));
}

// Three modal windows are nested here: the entry, the tree opened from it and the form of one
// memo. The hook for an inner window is set inside the outer one's, before the click that opens
// it.
TEST_F(MoneyBookWindow, ClearingAStoredNameDeletesTheRowAndThePickerFillsTheEntry) {
    signIn(true);
    db.conn().execute(QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_SELECT, "
                                     "PAY_T_NAME) VALUES (3, 2, '지 출', '관리비')"));
    db.conn().execute(QStringLiteral("INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                     "PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME) "
                                     "VALUES (3, 2, 3, '지 출', '관리비', '전기료', 'E01')"));
    db.conn().execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                     "PAY_GRUB_COUNT, PAY_GRUB_NAME, SAE_BULU_NAME) "
                                     "VALUES (3, 2, 3, 3, '전기료', '한전')"));
    db.conn().execute(QStringLiteral("INSERT INTO PAY_HANGMUK (PAY_HM_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, "
                                     "PAY_GRUB_COUNT, PAY_GRUB_NAME, SAE_BULU_NAME) "
                                     "VALUES (4, 2, 3, 3, '전기료', '지울것')"));
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    WhenModal entry([&](QWidget* m) {
        auto* in = qobject_cast<TPay_IN_Form*>(m);
        ASSERT_NE(in, nullptr);
        WhenModal inTree([&](QWidget* t) {
            auto* tree = qobject_cast<TPay_BuLu_Form*>(t);
            ASSERT_NE(tree, nullptr);
            auto& memo = *db.dm().dataset(QStringLiteral("PAY_HANGMUK_Query1"));
            ASSERT_EQ(memo.rowCount(), 2);
            // The memo with key 4 is the one to go; 한전 stays to be picked afterwards.
            memo.last();
            WhenModal clear([&](QWidget* d) {
                auto* bin = qobject_cast<TPay_BuLu_IN_Form*>(d);
                // An emptied name means deletion: when the form closes, the stored row goes and
                // the list shrinks from 2 to 1.
                bin->RzDBEdit2->clear();
                emit bin->RzDBEdit2->textEdited(QString());
                key(d, Qt::Key_F12);
            });
            tree->RzBitBtn7Click();
            EXPECT_EQ(memo.rowCount(), 1);
            tree->DBGridEh1DblClick();  // pick the memo "한전"
        });
        in->RzBitBtn1Click();
        EXPECT_TRUE(inTree.fired);
        // The memo stands under a subject and a category, so picking it fills direction, category
        // and subject and brings the subject's code along.
        EXPECT_EQ(in->RzDBComboBox2->currentText(), u("지 출"));
        EXPECT_EQ(in->RzDBComboBox3->currentText(), u("관리비"));
        EXPECT_EQ(in->RzDBComboBox4->currentText(), u("전기료"));
        EXPECT_EQ(in->RzDBEdit1->text(), QStringLiteral("E01"));
        key(m, Qt::Key_F12);
    });
    w->RzBitBtn51Click();
    EXPECT_TRUE(entry.fired);
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PAY_HANGMUK WHERE PAY_HM_COUNT = 4")).toInt(), 0);
    // The entry was closed without an amount, so the pick alone stores nothing.
    EXPECT_EQ(count(), 0);
}

// A change of an entry another PC saved since the book listed it, minutes
// before the press or while the save waits for it. The amount both changed is refused naming
// it and the entry shows the stored amount, the press after keeps it; the
// date the other PC moved, its stamps alone or an empty text over the NULL
// the entry read are no reason to refuse, and the date is not put back; an
// entry deleted meanwhile is told as gone, the entry closes and nothing comes back.
TEST_F(MoneyBookWindow, AChangeWritesOnlyWhatTheClerkChangedEachWhileStillAsShown) {
    signIn(true);
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    // Ways in which the other PC touches the entry. The two on the amount clash with the clerk's
    // change and are refused; date, stamps and an empty text do not clash; a deleted entry ends
    // the change.
    enum class Other { Amount, AmountDuringTheWait, Date, StampsOnly, EmptyOverNull, Deleted };
    const struct {
        const char* what;
        Other other;
    } cases[] = {
        {"the amount", Other::Amount},
        {"the amount, committed while the save waits for it", Other::AmountDuringTheWait},
        {"the date", Other::Date},
        {"the stamps only", Other::StampsOnly},
        {"an empty text over the NULL read", Other::EmptyOverNull},
        {"the entry deleted", Other::Deleted},
    };
    const QDate moved = today.addDays(-3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Row r;
        r.date = today;
        r.direction = u("수 입");
        r.income = 1000;
        const int k = add(r);
        // The list is read before the other PC writes, so book and entry window start from the old
        // values.
        w->RzBitBtn50Click();
        ASSERT_TRUE(pay().locate(QStringLiteral("PANMAE_TOP_COUNT"), k));
        auto other = db.secondConnection();
        // Declared outside the hook and after the connection: the open transaction has to last
        // until the save waits, and it is destroyed before the connection it belongs to.
        std::unique_ptr<db::Transaction> held;
        bool refused = false;
        WhenModal change([&](QWidget* m) {
            auto* in = qobject_cast<TPay_IN_Form*>(m);
            ASSERT_NE(in, nullptr);
            in->RzDBEdit4->setValue(2500);
            // In this case the memo is changed here as well, because the column the other PC
            // touches has to be one this save writes.
            if (c.other == Other::EmptyOverNull) in->RzDBComboBox1->setEditText(u("이 PC 적요"));
            // Runs after the entry window has read its row and before the save, the gap in which
            // another PC can get ahead.
            switch (c.other) {
                case Other::AmountDuringTheWait:
                    // Held until the save shows that it waits, then committed.
                    held = other->begin();
                    // Not committed yet, so the row is held and the save has to wait for it.
                    other->execute(QStringLiteral("UPDATE PANMAETOP SET IBGUM_PAY1 = 7000 WHERE "
                                                  "PANMAE_TOP_COUNT = ?"),
                                   {k}, held.get());
                    // Called when the save begins to wait. Committing here lets it go on, and it
                    // then meets 7000 where the entry had read 1000. With held reset, later calls
                    // do nothing.
                    db::setSaveWaitHandler([&held](db::SaveWait e) {
                        if (e != db::SaveWait::Begin || !held) return;
                        held->commit();
                        held.reset();
                    });
                    break;
                case Other::Amount:
                    other->execute(QStringLiteral("UPDATE PANMAETOP SET IBGUM_PAY1 = 7000 WHERE "
                                                  "PANMAE_TOP_COUNT = ?"),
                                   {k});
                    break;
                case Other::Date:
                    other->execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = ? WHERE "
                                                  "PANMAE_TOP_COUNT = ?"),
                                   {moved, k});
                    break;
                case Other::StampsOnly:
                    other->execute(QStringLiteral("UPDATE PANMAETOP SET LOGIN_NAME = '다른사람', "
                                                  "DATA_EDIT_TIME = '11:11:11' WHERE "
                                                  "PANMAE_TOP_COUNT = ?"),
                                   {k});
                    break;
                case Other::EmptyOverNull:
                    // add() does not write GITANAME1, so the entry read NULL. An empty text in its
                    // place looks the same to the clerk and must not count as a change.
                    other->execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME1 = '' WHERE "
                                                  "PANMAE_TOP_COUNT = ?"),
                                   {k});
                    break;
                case Other::Deleted:
                    other->execute(
                        QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {k});
                    break;
            }
            rec.messages.clear();
            in->RzBitBtn7->click();
            if (c.other == Other::Deleted) {
                EXPECT_EQ(rec.messages.filter(u("다른 PC에서 삭제되었습니다")).size(), 1)
                    << rec.messages.join('\n').toStdString();
                EXPECT_FALSE(in->isVisible()) << "the entry of a deleted row stayed open";
                if (in->isVisible()) in->close();
                // Returns from the hook alone; the table is checked after the click.
                return;
            }
            const QStringList refusals = rec.messages.filter(u("[저장실패]"));
            // The handler keeps a reference to held, so it is taken out before that variable goes
            // out of scope at the end of the case.
            db::setSaveWaitHandler({});
            // A transaction still held here would mean that the handler was not called for a wait.
            EXPECT_FALSE(held) << "the save did not wait for the other PC";
            if (c.other != Other::Amount && c.other != Other::AmountDuringTheWait) {
                EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
                if (in->isVisible()) in->close();
                return;
            }
            refused = true;
            // One refusal, worded with the entry as it was opened, 수입 1,000원, and with neither of
            // the new amounts.
            ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
            // Named as the book and the entry show them.
            EXPECT_TRUE(refusals[0].contains(today.toString(QStringLiteral("yyyy-MM-dd")) +
                                             u(" 수입 1,000원을 고치는 동안")) &&
                        refusals[0].contains(u("같은 항목(수입금액)을")))
                << refusals[0].toStdString();
            // The 2500 typed here has not overwritten the other PC's amount.
            EXPECT_DOUBLE_EQ(top(k, "IBGUM_PAY1").toDouble(), 7000);
            EXPECT_TRUE(in->isVisible()) << "the entry did not stay";
            EXPECT_DOUBLE_EQ(in->RzDBEdit4->value(), 7000) << "the other PC's amount is hidden";
            rec.messages.clear();
            // The entry has taken over the stored 7000, so this press finds no clash and leaves
            // that amount in place.
            in->RzBitBtn7->click();
            EXPECT_TRUE(rec.messages.filter(u("[저장실패]")).isEmpty());
            if (in->isVisible()) in->close();
        });
        w->RzBitBtn52Click();
        ASSERT_TRUE(change.fired);
        if (c.other == Other::Deleted) {
            EXPECT_EQ(count(QStringLiteral("PANMAE_TOP_COUNT = %1").arg(k)), 0);
            continue;
        }
        // 2500 is stored where the amount was changed here alone; where both changed it, the other
        // PC's 7000 stays.
        EXPECT_DOUBLE_EQ(top(k, "IBGUM_PAY1").toDouble(), refused ? 7000 : 2500);
        // The date the clerk left alone stays as the other PC moved it.
        EXPECT_EQ(top(k, "PANMAEDATE").toDate(), c.other == Other::Date ? moved : today);
        if (c.other == Other::EmptyOverNull) {
            EXPECT_EQ(top(k, "GITANAME1").toString(), u("이 PC 적요"));
        }
        if (c.other == Other::StampsOnly) {
            // This PC's save is stamped whole, its user beside its time.
            EXPECT_EQ(top(k, "LOGIN_NAME").toString(), u("김직원"));
            EXPECT_NE(top(k, "DATA_EDIT_TIME").toString(), QStringLiteral("11:11:11"));
        }
    }
}

// After a refusal or an entry another PC deleted, the book shows what is
// stored at once: its rows, their count and their totals, another PC's change
// of a row beside included.
TEST_F(MoneyBookWindow, AfterARefusalOrADeletedEntryTheListCountAndTotalsAreTheStoredOnes) {
    signIn(true);
    TMain_Pay_Form* w = open();
    ASSERT_NE(w, nullptr);
    // Both endings start from the same two rows, an expense of 1000 that is edited and one of 500
    // beside it.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the entry deleted" : "its amount refused");
        db.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        Row r;
        r.date = today;
        r.direction = u("지 출");
        r.expense = 1000;
        const int edited = add(r);
        r.expense = 500;
        const int beside = add(r);
        w->RzBitBtn50Click();
        ASSERT_EQ(w->RzPanel51->text(), moneybook::countText(2));
        ASSERT_TRUE(pay().locate(QStringLiteral("PANMAE_TOP_COUNT"), edited));
        auto other = db.secondConnection();
        WhenModal change([&](QWidget* m) {
            auto* in = qobject_cast<TPay_IN_Form*>(m);
            ASSERT_NE(in, nullptr);
            in->RzDBEdit5->setValue(2500);
            if (gone)
                other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                               {edited});
            else
                other->execute(QStringLiteral("UPDATE PANMAETOP SET MAEIB_MISU_PAY = 7000 WHERE "
                                              "PANMAE_TOP_COUNT = ?"),
                               {edited});
            // The row beside is changed too, though it is not being edited here. Its 800 in the
            // total shows that the whole list was read again and not just the edited row
            // corrected.
            other->execute(
                QStringLiteral(
                    "UPDATE PANMAETOP SET MAEIB_MISU_PAY = 800 WHERE PANMAE_TOP_COUNT = ?"),
                {beside});
            rec.messages.clear();
            in->RzBitBtn7->click();
            // The entry window of a deleted row closes by itself, so the hook has nothing left to
            // do.
            if (gone) return;
            const QStringList refusals = rec.messages.filter(u("[저장실패]"));
            ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(refusals[0].contains(today.toString(QStringLiteral("yyyy-MM-dd")) +
                                             u(" 지출 1,000원을 고치는 동안")) &&
                        refusals[0].contains(u("같은 항목(지출금액)을")))
                << refusals[0].toStdString();
            // Closed without saving again.
            rec.answer = false;
            in->close();
            rec.answer = true;
        });
        w->RzBitBtn52Click();
        ASSERT_TRUE(change.fired);
        EXPECT_EQ(pay().rowCount(), gone ? 1 : 2);
        EXPECT_EQ(w->RzPanel51->text(), moneybook::countText(gone ? 1 : 2));
        // After the refusal the other PC's 7000 and 800 make 7800. After the deletion the row
        // beside is all that is left, 800.
        EXPECT_EQ(w->RzPanel53->text(), moneybook::amountText(gone ? 800 : 7800));
    }
}
