// The customer windows driven headless on a real database: the edit window
// through the new / change / delete commands, the pickers, the search window,
// the code-table windows and the bulk edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/db/codec.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/ui/windowregistry.h"
#include "customer_fixture.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "customers/windows/codetableforms.h"
#include "customers/windows/customercommands.h"
#include "customers/customerhub.h"
#include "customers/customerrecord.h"
#include "customers/windows/gogaekform2.h"
#include "customers/windows/pickers.h"
#include "customers/windows/registercustomers.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::WhenModal;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// SetUp calls this first because Qt needs a QApplication before any widget is constructed.
QApplication& app() { return test::ensureApp("customers_windows"); }

// Looks a widget up by its exact object name, searching nested children as findChild does. A
// missing widget is recorded as a failure and null is still returned, since the ASSERT macros work
// only in functions returning void. A renamed control in a form therefore shows up here with its
// name.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Key presses as the keyboard delivers them; unhandled keys travel up to the window.
void key(QWidget* w, Qt::Key k, const QString& text = QString()) {
    // sendEvent delivers synchronously, so the window's handlers have finished when key() returns
    // and the next line of a test can check their effect.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Sends the text one character at a time, so limits that act per keystroke take part. ASCII
// letters and digits carry their real key code ('a' goes as Qt::Key_A); Korean syllables, blanks
// and punctuation go as Key_unknown, and the edit inserts them from the event's text. Existing
// content is not cleared: select it all or clear the box first to replace it.
void type(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text)
        key(w,
            c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode())
                                                      : Qt::Key_unknown,
            QString(c));
}

// Runs the customer commands against a fresh database. The commands block while their window is
// open, so a test first sets up a WhenModal whose callback drives the window, then calls the
// command. The callback has to end by closing the window, or the command does not return. rec
// collects the messages shown, and rec.answer is the reply given to questions, so it must be set
// before the command that asks.
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        registerCustomerWindows();
        // The hub is one shared object for the process. Starting from an empty one keeps a hook
        // set by an earlier test from being called here.
        customerHub() = CustomerHub{};
        customerHub().showCustomerCount = [this](int n) { shownCount = n; };
        // A borrowed pointer to the dataset the commands themselves work on, so its current row is
        // the customer they change or delete.
        go = db.dm()["Go_Query1"];
    }
    // The hooks capture this fixture or a test's local variables by reference, so they must be
    // gone before those are destroyed.
    void TearDown() override { customerHub() = CustomerHub{}; }

    // Reopens the plain customer list and makes the given key the current row, which is what
    // changeCustomer and deleteCustomer act on. Any filter left by an earlier search is replaced.
    // The ASSERT ends only this helper; the calling test goes on.
    void locate(int key) {
        go->close();
        go->setSelectSql("Select * From GoGaek\nOrder By GoGaekName");
        go->open();
        ASSERT_TRUE(go->locate("GOGAEKCOUNT", key));
    }
    // The condition is joined to the SQL as it stands, so values belong in params behind a
    // question mark. count("1 = 1") counts the whole table, including the row with key 0 that the
    // database starts with.
    int count(const char* where, const QVariantList& params = {}) {
        return db.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE ") + where, params)
            .toInt();
    }

    test::CustomerDb db;
    test::MessageRecorder rec;
    db::Dataset* go = nullptr;
    // No list can have -1 rows, so this value means the count hook has not been called.
    int shownCount = -1;
};

}  // namespace

TEST_F(Windows, NewCustomerWarnsOfADuplicateAndSavesOnClose) {
    db.addCustomer(1001, u("한국상사"));
    // The quote and the percent sign would break or widen a statement that had the name pasted
    // into it; the row must come back under exactly this text.
    const QString name = u("새상사 O'Neil 100%");
    WhenModal drive([&](QWidget* w) {
        auto* nameEdit = child<QLineEdit>(w, "RzDBEdit1");
        // The duplicate check runs on Return in the name box, so typing alone gives no message
        // yet.
        type(nameEdit, u("한국상사"));
        key(nameEdit, Qt::Key_Return);
        EXPECT_EQ(rec.messages.value(0),
                  u("[중복자료체크] 기존에 등록된 거래처/업체명이 같은자료가 있습니다."));
        // After the warning the focus stays on the name so it can be corrected. With a name not
        // yet in use, Return adds no second message and moves on to the next box.
        EXPECT_EQ(w->focusWidget(), nameEdit);
        nameEdit->clear();
        type(nameEdit, name);
        key(nameEdit, Qt::Key_Return);
        EXPECT_EQ(rec.messages.size(), 1);
        EXPECT_EQ(w->focusWidget(), child<QWidget>(w, "RzDBComboBox1"));
        type(child<QLineEdit>(w, "RzDBEdit3"), "02-999-0000");
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    ASSERT_TRUE(drive.fired);
    EXPECT_EQ(rec.messages.size(), 1);  // a new customer is saved without a question
    const db::QueryResult r = db.conn().select(
        "SELECT GOGAEKCOUNT, TEL1, LOGIN_NAME, DATA_EDIT_GUBUN, GOGAEKDATE, GG_SG_M_GOGAEKCOUNT, "
        "PAN_SELECT_NAME, "
        "DANGACHACK_NAME, GG_SHARE_N, MEMOTOP2 FROM GOGAEK WHERE GOGAEKNAME = ?",
        {name});
    ASSERT_EQ(r.rows.size(), 1u);
    const db::Row& row = r.rows[0];
    // The key has to come from the counter, not from the row's position or a default.
    EXPECT_GT(row[0].toInt(), 1);  // a key from the counter
    EXPECT_EQ(row[1].toString(), "02-999-0000");
    EXPECT_EQ(row[2].toString(), u("관리자"));
    EXPECT_EQ(row[3].toString(), u("입력"));
    EXPECT_EQ(row[4].toDateTime().date().toString("yyyy-MM-dd"), db.today);
    // A customer that belongs to no head office points to itself here. Unlinking a branch restores
    // the same state.
    EXPECT_EQ(row[5].toInt(), row[0].toInt());
    EXPECT_EQ(row[6].toString(), u("님"));
    EXPECT_EQ(row[7].toString(), u("이전 단가"));
    EXPECT_EQ(row[8].toInt(), 1);
    EXPECT_EQ(row[9].toString(), "\r\n");
    // The hook must have been given the row count of the list as it stands after the save.
    EXPECT_EQ(shownCount, go->rowCount());
    // The existing name was typed into the new row only; the customer who already has it is
    // untouched.
    EXPECT_EQ(db.customerValue(1001, "GOGAEKNAME").toString(), u("한국상사"));
}

TEST_F(Windows, AnEmptyNewRowIsDiscardedAndAFaxAloneIsSaved) {
    const int before = count("1 = 1");
    {
        // F12 would normally save. With nothing entered there is nothing worth keeping, so the row
        // is dropped and the table count stays the same.
        WhenModal drive([](QWidget* w) { key(w, Qt::Key_F12); });
        newCustomer(nullptr);
        ASSERT_TRUE(drive.fired);
    }
    EXPECT_EQ(count("1 = 1"), before);
    {
        WhenModal drive([](QWidget* w) {
            // One filled field is enough to keep the row, even without a name. Closing does not
            // insist on a name, unlike the command that saves and adds another.
            type(child<QLineEdit>(w, "RzDBEdit6"), "02-777-0000");
            child<QPushButton>(w, "RzBitBtn5")->click();
        });
        newCustomer(nullptr);
    }
    EXPECT_EQ(count("FAX = ?", {"02-777-0000"}), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(Windows, SaveAndAddAnotherNeedsAName) {
    WhenModal drive([&](QWidget* w) {
        auto* append = child<QPushButton>(w, "Save_Append_RzBitBtn1");
        // Clicked with the name empty: the message appears and the window stays open on the same
        // row, so the test can go on typing into it.
        append->click();
        EXPECT_EQ(rec.messages.value(0),
                  u("[거래처명입력] 거래처(업체)명을 꼭 입력하셔야합니다.."));
        auto* nameEdit = child<QLineEdit>(w, "RzDBEdit1");
        type(nameEdit, u("첫째상회"));
        // F6 runs the same command as the button. It posts the first customer and starts an empty
        // row in the same window, which is why the name box is blank straight afterwards.
        key(w, Qt::Key_F6);
        EXPECT_TRUE(nameEdit->text().isEmpty());  // a fresh row
        type(nameEdit, u("둘째상회"));
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    // One call of newCustomer produced both rows: the first was saved by F6, the second by F12.
    EXPECT_EQ(count("GOGAEKNAME IN (?, ?)", {u("첫째상회"), u("둘째상회")}), 2);
}

// A registration date typed and not yet taken when "저장후 업체 연속입력"
// (a button that takes no focus) is clicked: the customer is saved with the
// date typed, and the next new customer starts at the working date.
TEST_F(Windows, ATypedRegistrationDateIsSavedWithItsCustomer) {
    const QDate today = QDate::fromString(db.today, Qt::ISODate);
    // Two months back and three days on can never be today, so a date lost on the way shows up as
    // the wrong value. With today at 2024-05-15 this gives 2024-03-18, typed below as 240318.
    const QDate typed = today.addMonths(-2).addDays(3);
    WhenModal drive([&](QWidget* w) {
        type(child<QLineEdit>(w, "RzDBEdit1"), u("첫째상회"));
        auto* date = child<QDateEdit>(w, "RzDBDateTimeEdit1");
        date->setFocus();
        test::typeKeys(date, typed.toString(QStringLiteral("yyMMdd")));
        auto* append = child<QPushButton>(w, "Save_Append_RzBitBtn1");
        // A click at a position, as the mouse makes it. The date box keeps the focus, so no focus
        // change takes over the typed text; the command has to do that itself before it saves.
        test::clickAt(append, append->rect().center());
        EXPECT_TRUE(child<QLineEdit>(w, "RzDBEdit1")->text().isEmpty());  // a fresh row
        // The typed date belongs to the first customer only and must not carry over into the next
        // row.
        EXPECT_EQ(date->date(), today);
        type(child<QLineEdit>(w, "RzDBEdit1"), u("둘째상회"));
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    ASSERT_TRUE(drive.fired);
    auto dateOf = [&](const QString& name) {
        return db.conn()
            .scalar(QStringLiteral("SELECT GOGAEKDATE FROM GOGAEK WHERE GOGAEKNAME = ?"), {name})
            .toDateTime()
            .date();
    };
    EXPECT_EQ(dateOf(u("첫째상회")), typed);
    EXPECT_EQ(dateOf(u("둘째상회")), today);
}

// The edit window saves on its close: a refused or unfinished registration
// date keeps it open, told by name, whichever way it is closed, and saves
// nothing; Esc in the box gives the date back and the same way then saves.
TEST_F(Windows, ACloseNeverDropsATypedRegistrationDate) {
    enum Way { F12, CloseButton, TitleBar };
    // Numbers the names from 1 to 6 over the three ways and two texts. Each round can then look
    // for its own row without meeting one saved by a round before it.
    int n = 0;
    for (const Way way : {F12, CloseButton, TitleBar}) {
        // Neither text gives a date. The second has seven digits, one short of a full year, month
        // and day.
        for (const char* typed : {"1399", "2024051"}) {
            SCOPED_TRACE(
                QStringLiteral("way %1, %2").arg(int(way)).arg(QLatin1String(typed)).toStdString());
            const QString name = u("닫기상회") + QString::number(++n);
            rec.messages.clear();
            // Kept outside the callback because the stored date is compared with it after the
            // window has closed.
            QDate shown;
            WhenModal drive([&](QWidget* w) {
                auto* date = child<QDateEdit>(w, "RzDBDateTimeEdit1");
                auto* closeButton = child<QPushButton>(w, "RzBitBtn5");
                type(child<QLineEdit>(w, "RzDBEdit1"), name);
                // Read before typing: this is the date Esc must bring back and the save must
                // store.
                shown = date->date();
                date->setFocus();
                test::typeKeys(date, QString::fromLatin1(typed));
                // Used twice, first while the date is bad and then after Esc, so the refusal and
                // the save are tested through the same way out.
                auto closeBy = [&] {
                    switch (way) {
                        case F12:
                            key(date, Qt::Key_F12);
                            break;
                        case CloseButton:
                            test::clickAt(closeButton, closeButton->rect().center());
                            break;
                        case TitleBar:
                            w->close();
                            break;
                    }
                    // Lets pending events run, so the checks see the window after the close
                    // attempt has been dealt with.
                    test::settle();
                };
                closeBy();
                EXPECT_TRUE(w->isVisible());
                ASSERT_EQ(rec.messages.size(), 1);
                EXPECT_TRUE(rec.messages[0].startsWith(u("[ 날짜 확인 ] 등록일자: ")))
                    << rec.messages[0].toStdString();
                EXPECT_TRUE(rec.messages[0].contains(u("창을 닫지 않았습니다")));
                EXPECT_TRUE(date->hasFocus());
                // The refused text stays in the box as typed, so the user can correct it instead
                // of starting again.
                EXPECT_EQ(date->text(), QLatin1String(typed)) << rec.messages[0].toStdString();
                EXPECT_EQ(count("GOGAEKNAME = ?", {name}), 0);
                // With an unfinished date in the box, Esc belongs to the box: it restores the date
                // and the window stays open.
                key(date, Qt::Key_Escape);
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(date->date(), shown);
                closeBy();
                // If the second attempt did not close the window, newCustomer would never return.
                // This lets the test end and the checks below report the failure.
                if (w->isVisible()) w->close();
            });
            newCustomer(nullptr);
            ASSERT_TRUE(drive.fired);
            // Still the one message of the refused attempt: the second close went through without
            // another.
            EXPECT_EQ(rec.messages.size(), 1);
            const QVariant stored = db.conn().scalar(
                QStringLiteral("SELECT GOGAEKDATE FROM GOGAEK WHERE GOGAEKNAME = ?"), {name});
            EXPECT_EQ(stored.toDateTime().date(), shown);
        }
    }
}

// The edit window shows 사업자No in its written form (3-2-5), as the lists do,
// and stores it as before: untouched it keeps the stored text, typed it keeps
// what was typed and shows it written once left.
TEST_F(Windows, TheBusinessNumberShowsWrittenAndIsStoredAsTyped) {
    db.addCustomer(1001, u("가나상사"), {{"SAUPNO", "1138612349"}});
    locate(1001);
    WhenModal untouched([&](QWidget* w) {
        // Ten digits are cut 3-2-5: 1138612349 is shown as 113-86-12349.
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit13")->text(), u("113-86-12349"));
        auto* tel = child<QLineEdit>(w, "RzDBEdit3");
        // Selecting everything makes the typed number replace the stored one; otherwise it would
        // be inserted into it.
        tel->selectAll();
        type(tel, "02-555");
        key(w, Qt::Key_F12);
    });
    rec.answer = true;
    EXPECT_TRUE(changeCustomer(nullptr));
    EXPECT_EQ(db.customerValue(1001, "TEL1").toString(), "02-555");
    // Saving another field must not write the displayed form back: the column still holds the
    // digits without hyphens.
    EXPECT_EQ(db.customerValue(1001, "SAUPNO").toString(), "1138612349");
    locate(1001);
    WhenModal typed([&](QWidget* w) {
        auto* number = child<QLineEdit>(w, "RzDBEdit13");
        number->selectAll();
        type(number, "2208712345");
        // The written form appears when the box is left, not while typing. The save then has to
        // store the digits, not the text on display.
        test::focusOut(number);
        EXPECT_EQ(number->text(), u("220-87-12345"));
        key(w, Qt::Key_F12);
    });
    EXPECT_TRUE(changeCustomer(nullptr));
    EXPECT_EQ(db.customerValue(1001, "SAUPNO").toString(), "2208712345");
}

TEST_F(Windows, ChangeRenamesTheSlipCopiesAndNoKeepsTheRow) {
    db.addCustomer(
        1001, u("가나상사"),
        {{"TEL1", "02-111"}, {"DAMDANGNAME_S", u("박영업")}, {"LOGIN_NAME", u("김입력")},
         {"JAMGO_1", u("세별도")}});
    // Both customers have the same name and a slip each. Copies updated by name instead of by key
    // would change this one's slip too, which the comparison with otherSlips would catch.
    db.addCustomer(1002, u("가나상사"));  // a namesake: no warning while changing
    db.addSlip(501, 1001);
    db.addSlip(502, 1002);
    const QStringList otherSlips = db.slipCopies(1002);
    locate(1001);

    WhenModal rename([&](QWidget* w) {
        // Adding another customer makes no sense while changing one, so the button is hidden in
        // this mode.
        EXPECT_TRUE(child<QPushButton>(w, "Save_Append_RzBitBtn1")->isHidden());
        auto* nameEdit = child<QLineEdit>(w, "RzDBEdit1");
        nameEdit->selectAll();
        type(nameEdit, u("가나상사 O'Neil"));
        key(nameEdit, Qt::Key_Return);
        key(w, Qt::Key_F12);
    });
    rec.answer = true;
    EXPECT_TRUE(changeCustomer(nullptr));
    // The list is compared as a whole: the save question is the only message, so Return in the
    // name box gave no duplicate warning although a namesake exists.
    EXPECT_EQ(rec.messages, QStringList{u("[자료 저장확인] 본 내용을 저장하시겠습니까?")});
    EXPECT_EQ(db.customerValue(1001, "GOGAEKNAME").toString(), u("가나상사 O'Neil"));
    EXPECT_EQ(db.customerValue(1001, "DATA_EDIT_GUBUN").toString(), u("수정"));
    // Each copy begins with the customer's name followed by a bar; including the bar in the
    // comparison rules out a longer name that merely starts the same.
    for (const QString& c : db.slipCopies(1001))
        EXPECT_TRUE(c.startsWith(u("가나상사 O'Neil|"))) << c.toStdString();
    EXPECT_EQ(db.slipCopies(1002), otherSlips);

    // Answered No: nothing changes, in the row or its slips.
    const QStringList slipsBefore = db.slipCopies(1001);
    WhenModal refuse([&](QWidget* w) {
        auto* tel = child<QLineEdit>(w, "RzDBEdit3");
        tel->selectAll();
        type(tel, "02-999");
        key(w, Qt::Key_F12);
    });
    // Answering No must undo the typed number in the row and also keep the slip copies from being
    // rewritten.
    rec.answer = false;
    changeCustomer(nullptr);
    EXPECT_EQ(db.customerValue(1001, "TEL1").toString(), "02-111");
    EXPECT_EQ(db.slipCopies(1001), slipsBefore);

    // Opened for a change and left as it was, with Esc, F12 or "닫기": no
    // question, nothing written.
    const QVariant stamp = db.customerValue(1001, "DATA_EDIT_TIME");
    // The edit time is the witness here: a save that changed no visible field would still move it
    // away from stamp.
    for (const char* leave : {"Esc", "F12", "RzBitBtn5"}) {
        SCOPED_TRACE(leave);
        rec.messages.clear();
        WhenModal untouched([&](QWidget* w) {
            // The VAT mode is shown, not chosen here: its buttons look it.
            for (const char* r : {"rb_Vat_1", "rb_Vat_2", "rb_Vat_3", "rb_Vat_4"}) {
                EXPECT_FALSE(child<QRadioButton>(w, r)->isEnabled()) << r;
                // The customer was added with JAMGO_1 set to 세별도, which is the mode the second
                // button stands for; the other three must be off.
                EXPECT_EQ(child<QRadioButton>(w, r)->isChecked(), std::string(r) == "rb_Vat_2")
                    << r;
            }
            if (std::string(leave) == "Esc") key(w, Qt::Key_Escape);
            else if (std::string(leave) == "F12") key(w, Qt::Key_F12);
            else child<QPushButton>(w, leave)->click();
        });
        changeCustomer(nullptr);
        EXPECT_TRUE(untouched.fired);
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        EXPECT_EQ(db.customerValue(1001, "DATA_EDIT_TIME"), stamp);
    }

    // The salesperson is not among the copies that follow a change.
    WhenModal salesperson([&](QWidget* w) {
        // The text is typed into the combo box's own line edit, so a name that is not in its list
        // can be entered.
        auto* combo = child<QComboBox>(w, "RzDBComboBox3");
        combo->setFocus();
        combo->lineEdit()->selectAll();
        type(combo->lineEdit(), u("최신입"));
        key(w, Qt::Key_F12);
    });
    rec.answer = true;
    changeCustomer(nullptr);
    EXPECT_EQ(db.customerValue(1001, "DAMDANGNAME_S").toString(), u("최신입"));
    EXPECT_EQ(db.slipCopies(1001), slipsBefore);
}

// Another PC walks the customer's balance while the edit window is open: the
// save writes what the window changed and leaves the walk's total and kind.
TEST_F(Windows, ASaveLeavesTheBalanceAnotherPcWalkedMeanwhile) {
    db.addCustomer(1001, u("가나상사"),
                   {{"TEL1", "02-111"}, {"TOTALMISUPAY", 100.0}, {"GG_WALK_KIND", 1}});
    locate(1001);
    // A connection of its own, so the update below reaches the row without the open dataset
    // knowing of it.
    std::unique_ptr<db::Connection> otherPc = db.t.secondConnection();
    WhenModal edit([&](QWidget* w) {
        // Runs after the window has loaded the row, so the dataset still holds 100 and kind 1. A
        // save that wrote every column would put those old values back over 555 and 2.
        otherPc->execute(
            QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 555, GG_WALK_KIND = 2 "
                           "WHERE GOGAEKCOUNT = 1001"));
        auto* tel = child<QLineEdit>(w, "RzDBEdit3");
        tel->selectAll();
        type(tel, "02-999");
        key(w, Qt::Key_F12);
    });
    rec.answer = true;
    EXPECT_TRUE(changeCustomer(nullptr));
    EXPECT_TRUE(edit.fired);
    EXPECT_EQ(db.customerValue(1001, "TEL1").toString(), "02-999");
    EXPECT_EQ(db.customerValue(1001, "TOTALMISUPAY").toDouble(), 555);
    EXPECT_EQ(db.customerValue(1001, "GG_WALK_KIND").toInt(), 2);
    EXPECT_EQ(db.customerValue(1001, "DATA_EDIT_GUBUN").toString(), u("수정"));
    // The window shows the row as stored.
    EXPECT_EQ(go->number("TOTALMISUPAY"), 555);
}

TEST_F(Windows, ClerksAndStockKeepingRowsAreRefusedBeforeTheWindowOpens) {
    // Both rows were last edited today and differ in who entered them. That difference decides
    // which refusal user 2 gets: 1001 is reserved for the administrator, for 1002 the rights are
    // missing.
    db.addCustomer(1001, u("오늘저장"),
                   {{"LOGIN_NAME", u("김입력")},
                    {"DATA_EDIT_DATE", QDate::fromString(db.today, "yyyy-MM-dd")}});
    db.addCustomer(1002, u("남의것"),
                   {{"LOGIN_NAME", u("관리자")},
                    {"DATA_EDIT_DATE", QDate::fromString(db.today, "yyyy-MM-dd")}});
    db.signIn(2);
    // Expected not to run. Should a window open after all, it is closed at once, so the test fails
    // instead of hanging.
    WhenModal never([](QWidget* w) { w->close(); });
    locate(1001);
    EXPECT_FALSE(changeCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), QString::fromUtf8(msg::kAdminOnlyChange));
    EXPECT_FALSE(deleteCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), QString::fromUtf8(msg::kAdminOnlyDelete));
    locate(1002);
    EXPECT_FALSE(changeCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), QString::fromUtf8(msg::kNoRightsChange));
    db.signIn(1);
    // The row with key 0 is protected even from the administrator, for changing and for deleting.
    locate(0);
    EXPECT_FALSE(changeCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), QString::fromUtf8(msg::kProtected));
    EXPECT_FALSE(deleteCustomer(nullptr));
    // Gives a window that was opened by mistake the chance to trigger the callback before fired is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(never.fired);
    // The two customers added here and the row with key 0: none was deleted.
    EXPECT_EQ(count("1 = 1"), 3);
}

TEST_F(Windows, DeleteIsRefusedForACustomerWithSlipsAndAsksOtherwise) {
    db.addCustomer(1001, u("메모있음"));
    db.addCustomer(1002, u("지울상사"));
    db.addSlip(501, 1001, 7);
    bool totals = false;
    customerHub().customerModeOnly = [] { return true; };
    // Records whether the delete asked for the listed totals to be worked out again, since the
    // removed customer no longer counts in them.
    customerHub().recomputeListedTotals = [&] { totals = true; };
    locate(1001);
    EXPECT_FALSE(deleteCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), QString::fromUtf8(msg::kHasSlips));
    locate(1002);
    // The same row is tried twice. No must leave it in the table, so that the following Yes still
    // has something to delete.
    rec.answer = false;
    EXPECT_FALSE(deleteCustomer(nullptr));
    EXPECT_EQ(count("GOGAEKCOUNT = 1002"), 1);
    rec.answer = true;
    EXPECT_TRUE(deleteCustomer(nullptr));
    EXPECT_EQ(rec.messages.last(), u("[삭제] 거래처/업체를 삭제하시겠습니까?"));
    EXPECT_EQ(rec.questionTitles.last(), u("삭제확인"));
    EXPECT_EQ(count("GOGAEKCOUNT = 1002"), 0);
    EXPECT_EQ(count("GOGAEKCOUNT = 1001"), 1);
    EXPECT_TRUE(totals);
    // Customer 1001 and the row with key 0 are left, and the count hook was told so.
    EXPECT_EQ(shownCount, 2);
}

TEST_F(Windows, SimilarNamePickerShowsOnlyForSeveralAndEscKeepsTheRow) {
    db.addCustomer(1001, u("가나다라마바사아자차카"));
    db.addCustomer(1002, u("한국상사 본점"));
    db.addCustomer(1003, u("한국상사 지점"));
    db.addCustomer(1004, u("한국무역"));
    {
        WhenModal never([](QWidget* w) { w->close(); });
        // Fourteen syllables are typed and the search uses the first nine, 18 bytes, which still
        // match customer 1001. A single match is taken directly, without showing the window.
        EXPECT_TRUE(pickCustomerBySimilarName(nullptr, u("가나다라마바사아자차카타파")));
        QApplication::processEvents();
        EXPECT_FALSE(never.fired);
        EXPECT_EQ(go->integer("GOGAEKCOUNT"), 1001);
    }
    {
        WhenModal drive([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "GoGaek_Dong_Form");
            auto* grid = child<QTableView>(w, "DBGridEh1");
            // 한국무역 shares only the first two syllables with the text and must not be listed.
            EXPECT_EQ(grid->model()->rowCount(), 2);
            w->resize(700, 320);
            grid->setFocus();
            // The rows are in name order, so Down goes from 본점 to 지점. Esc then closes the window
            // but leaves that row current, and the call still counts as a pick.
            key(grid, Qt::Key_Down);
            key(w, Qt::Key_Escape);
        });
        EXPECT_TRUE(pickCustomerBySimilarName(nullptr, u("한국상사")));
        ASSERT_TRUE(drive.fired);
        EXPECT_EQ(go->text("GOGAEKNAME"), u("한국상사 지점"));
    }
    // The size given to the picker above is stored when it closes: 700 as the width and 320 as the
    // height, under the form's name.
    IniFile ini(ProgramFolder::path() + "VOSK_CONFIG.INI");
    EXPECT_EQ(ini.readInteger("GoGaek_Dong_Form", "Garo_Form"), 700);
    EXPECT_EQ(ini.readInteger("GoGaek_Dong_Form", "Saero_Form"), 320);
    {
        // The registry's opener: the preset text is cut and shown cut; the size comes back.
        std::unique_ptr<QWidget> w(
            openWindow("TGoGaek_Dong_Form", nullptr, {{"text", u("가나다라마바사아자차카")}}));
        auto* picker = qobject_cast<TGoGaek_Dong_Form*>(w.get());
        ASSERT_NE(picker, nullptr);
        // Eleven syllables are 22 bytes in the database's encoding; nine of them fill the 18
        // allowed.
        EXPECT_EQ(picker->Go_RzEdit1->text(), u("가나다라마바사아자"));
        EXPECT_EQ(picker->size(), QSize(700, 320));
        // Typing stops at 18 bytes.
        picker->Go_RzEdit1->clear();
        // Twelve syllables would be 24 bytes, so the box has to stop accepting keys on the way.
        type(picker->Go_RzEdit1, u("마바사아자차카타파하가나"));
        EXPECT_LE(codec::byteLength(picker->Go_RzEdit1->text()), 18);
    }
    rec.messages.clear();
    // With no match there is nothing to choose from: the user gets a message and the caller gets
    // false.
    EXPECT_FALSE(pickCustomerBySimilarName(nullptr, u("없는상호")));
    EXPECT_EQ(rec.messages, QStringList{u("[ 자료없음 ] 찾고자 하는 거래처/업체가 없습니다.")});
}

TEST_F(Windows, ChooserConfirmsWithItsCaption) {
    db.addCustomer(1001, u("가상사"), {{"SAUP_GOGAEKNAME", "K-01"}});
    db.addCustomer(1002, u("나상사"), {{"SAUP_GOGAEKNAME", "K-02"}});
    // The chooser shows what this dataset already holds, so the rows must be loaded before it is
    // opened. It is a different dataset from the customer list in go.
    db::Dataset& temp = *db.dm()["Go_Temp_Query2"];
    temp.close();
    temp.setSelectSql(
        "Select * From GoGaek\nWhere SAUP_GOGAEKNAME like :P\nOrder By SAUP_GOGAEKNAME");
    temp.setParam("P", "K-%");
    temp.open();
    {
        WhenModal drive([](QWidget* w) {
            key(child<QTableView>(w, "DBGridEh1"), Qt::Key_Down);
            // F9 confirms in this window, whereas in the edit window it cancels. The row chosen is
            // the one Down moved to, K-02.
            key(w, Qt::Key_F9);
        });
        EXPECT_TRUE(chooseFromTempCustomers(nullptr));
        EXPECT_EQ(temp.text("GOGAEKNAME"), u("나상사"));
    }
    {
        // Here Esc means no choice and returns false, unlike the similar-name picker, which keeps
        // the row.
        WhenModal drive([](QWidget* w) { key(w, Qt::Key_Escape); });
        EXPECT_FALSE(chooseFromTempCustomers(nullptr));
    }
}

TEST_F(Windows, MultiCriteriaWindowReloadsTheListOrSaysWhy) {
    db.addCustomer(1001, u("한국상사"));
    db.addCustomer(1002, u("한국무역"));
    db.addCustomer(1003, u("대한상사"));
    std::unique_ptr<QWidget> w(openWindow("TGo_Search_Form"));
    auto* dialog = qobject_cast<QDialog*>(w.get());
    ASSERT_NE(dialog, nullptr);
    // Shown without exec(), so the test can click and check line by line, with no callback. A
    // successful search then shows itself by hiding the dialog and setting its result.
    dialog->show();
    child<QPushButton>(dialog, "RzBitBtn1")->click();
    EXPECT_EQ(rec.messages.last(), u("[ 조건 없음 ] 조건을 입력하십시요."));
    EXPECT_TRUE(dialog->isVisible());
    type(child<QLineEdit>(dialog, "Go_Date_RzDateTimeEdit1"), "20240301");
    child<QPushButton>(dialog, "RzBitBtn1")->click();  // a "from" date alone is no criterion
    EXPECT_EQ(rec.messages.last(), u("[ 조건 없음 ] 조건을 입력하십시요."));
    child<QPushButton>(dialog, "RzBitBtn2")->click();
    type(child<QLineEdit>(dialog, "Go_Name_RzEdit1"), u("없는"));
    child<QPushButton>(dialog, "RzBitBtn1")->click();
    // A search without a match leaves the window open, so the criteria can be changed and tried
    // again.
    EXPECT_EQ(rec.messages.last(), u("[ 자료없음] 찾고자 하는 거래처/업체가 없습니다."));
    EXPECT_TRUE(dialog->isVisible());
    // This button empties the boxes. Without it the next name would be added to the last one and
    // match nothing.
    child<QPushButton>(dialog, "RzBitBtn2")->click();
    type(child<QLineEdit>(dialog, "Go_Name_RzEdit1"), u("한국"));
    child<QPushButton>(dialog, "RzBitBtn1")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The accepted search has replaced the rows of the main list with the two names containing 한국.
    EXPECT_EQ(go->rowCount(), 2);
}

TEST_F(Windows, CodeTableWindowsAddAndCloseAsTheirKindDoes) {
    // Each table starts with one row numbered 1, so a row added through its window must get number
    // 2.
    db.conn().execute(
        "INSERT INTO GO_JIYEG_GUBUN (GO_COUNT, GO_JIYEG_NAME, GO_JIYEG_NO) VALUES (1, ?, 1)",
        {u("서울")});
    db.conn().execute("INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT, GOSELECT_NO) VALUES (1, ?, 1)",
                      {u("일반")});
    // Opens a code-table window by its registered name and runs it modally. The function passed in
    // drives it and must close it, since exec() returns only then.
    auto run = [](const char* form, std::function<void(QWidget*)> f) {
        WhenModal drive(std::move(f));
        std::unique_ptr<QWidget> w(openWindow(QString::fromLatin1(form)));
        static_cast<QDialog*>(w.get())->exec();
        EXPECT_TRUE(drive.fired);
    };
    // The region window asks before saving an unsaved row.
    rec.answer = true;
    run("TGO_JIYEG_GUBUN_Form", [](QWidget* w) {
        child<QPushButton>(w, "RzBitBtn1")->click();
        type(child<QLineEdit>(w, "RzDBEdit1"), u("제주"));
        key(w, Qt::Key_F12);
    });
    EXPECT_EQ(rec.messages.last(), u("[자료 저장확인] 본 내용을 저장하시겠습니까?"));
    EXPECT_EQ(
        db.conn()
            .scalar("SELECT GO_JIYEG_NO FROM GO_JIYEG_GUBUN WHERE GO_JIYEG_NAME = ?", {u("제주")})
            .toInt(),
        2);

    // The category window posts silently and refuses to delete its basic row.
    rec.messages.clear();
    // Delete is clicked while the table has just its basic row, which is refused; then a new row
    // is added and typed.
    run("TGoGuBun_Form", [](QWidget* w) {
        auto* grid = child<QTableView>(w, "DBGridEh2");
        grid->setFocus();
        child<QPushButton>(w, "RzBitBtn3")->click();
        child<QPushButton>(w, "RzBitBtn1")->click();
        type(child<QLineEdit>(w, "RzDBEdit1"), u("도매"));
        // In this window Esc closes and keeps the unsaved row; the number read back below proves
        // it was posted.
        key(w, Qt::Key_Escape);
    });
    // The refusal is the only message, so posting the new row asked nothing, unlike the region
    // window.
    EXPECT_EQ(rec.messages,
              QStringList{u("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다.")});
    EXPECT_EQ(db.conn()
                  .scalar("SELECT GOSELECT_NO FROM GO_GUBUN WHERE GOSELECT = ?", {u("도매")})
                  .toInt(),
              2);

    // The salesperson window moves customers from a typed old name.
    db.conn().execute("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (1, ?)", {u("박영업")});
    db.addCustomer(1001, u("가상사"), {{"DAMDANGNAME_S", u("김퇴사")}});
    rec.messages.clear();
    run("TJikWon_Form", [](QWidget* w) {
        // The old name is typed because 김퇴사 is no longer in the salesperson table. The table's one
        // row, 박영업, is the name the customers move to.
        type(child<QLineEdit>(w, "GO_YUDD"), u("김퇴사"));
        child<QPushButton>(w, "RzBitBtn5")->click();
        // The command may have closed the window already; F12 is sent only if it is still open.
        if (w->isVisible()) key(w, Qt::Key_F12);
    });
    EXPECT_EQ(db.customerValue(1001, "DAMDANGNAME_S").toString(), u("박영업"));
}

TEST_F(Windows, BulkEditWindowChangesEveryCustomerAndCloses) {
    db.addCustomer(1001, u("가상사"));
    db.addCustomer(1002, u("나상사"));
    WhenModal drive([](QWidget* w) {
        // Tabs count from 0, so 3 is the fourth.
        EXPECT_EQ(child<QTabWidget>(w, "RzPageControl1")->currentIndex(),
                  3);  // opens on the last tab
        child<QComboBox>(w, "RzComboBox1")->setCurrentText(u("소매 단가"));
        // The callback sends no closing key: the command has to close the window itself once the
        // change is done, or exec() would not return.
        child<QPushButton>(w, "RzBitBtn1")->click();
    });
    std::unique_ptr<QWidget> w(openWindow("TGoGaek_ADD_JR_Form"));
    static_cast<QDialog*>(w.get())->exec();
    EXPECT_TRUE(drive.fired);
    EXPECT_EQ(rec.messages.last(),
              u("[업체자료 일괄수정완료] 거래처의 가격등급 자료를 일괄 수정완료했습니다.."));
    // Two customers were added, and the row with key 0 is changed along with them.
    EXPECT_EQ(count("DANGACHACK_NAME = ?", {u("소매 단가")}), 3);
}

TEST_F(Windows, BranchLinkAndUnlinkThroughTheEditWindow) {
    // This setting makes the branch box appear in the edit window. Settings are held in memory, so
    // the reload is needed before the window is built.
    db.conn().execute("UPDATE LAN_CON1 SET P_GITA_15 = '2'");
    settings::reload();
    // Kept as typed long ago, found and compared as the lists show them.
    db.addCustomer(1001, u("본사상사"), {{"SAUPNO", "1111111111"}});
    db.addCustomer(1002, u("지사상사"), {{"SAUPNO", "2222222222"}});
    db.addSlip(801, 1002);
    locate(1001);
    rec.answer = true;
    WhenModal drive([&](QWidget* w) {
        EXPECT_TRUE(child<QWidget>(w, "gb_GG_SG")->isVisible());
        auto* number = child<QLineEdit>(w, "GG_SUJ_No");
        // Typed with hyphens while the stored number is 1111111111. It has to be recognised as the
        // customer's own number despite that, and refused, because a customer cannot be its own
        // branch.
        type(number, "111-11-11111");
        child<QPushButton>(w, "bt_ADD")->click();  // its own number
        EXPECT_TRUE(rec.messages.last().startsWith(u("[#003]")));
        number->clear();
        type(number, "999");
        key(number, Qt::Key_Return);
        EXPECT_EQ(rec.messages.last(), u("[#004] 지사의 사업자No 자료가 없습니다."));
        number->clear();
        type(number, "222-22-22222");
        // Links 1002 under 1001. The checks run with the window still open, so the link is written
        // at once, not on the final save: the head office gets 1, the branch 2, and both the head
        // office's number and the branch's existing slip are brought up to date.
        child<QPushButton>(w, "bt_ADD")->click();
        EXPECT_EQ(child<QTableView>(w, "sub_Go_dbgd")->model()->rowCount(), 1);
        EXPECT_TRUE(number->text().isEmpty());
        EXPECT_EQ(db.customerValue(1001, "GG_SG_GG_N").toInt(), 1);
        EXPECT_EQ(db.customerValue(1001, "GG_SG_M_SAUPNO").toString(), "1111111111");
        EXPECT_EQ(db.customerValue(1002, "GG_SG_GG_N").toInt(), 2);
        EXPECT_EQ(
            db.conn()
                .scalar(
                    "SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 801")
                .toInt(),
            1001);
        // Removes the one branch in the grid, which has to undo the link in all the places the add
        // wrote to.
        child<QPushButton>(w, "bt_Del")->click();
        EXPECT_EQ(child<QTableView>(w, "sub_Go_dbgd")->model()->rowCount(), 0);
        key(w, Qt::Key_F12);
    });
    changeCustomer(nullptr);
    ASSERT_TRUE(drive.fired);
    // The last branch gone, the head office stands alone again.
    EXPECT_EQ(db.customerValue(1001, "GG_SG_GG_N").toInt(), 0);
    EXPECT_EQ(db.customerValue(1001, "GG_SG_M_SAUPNO").toString(), "");
    EXPECT_EQ(db.customerValue(1002, "GG_SG_GG_N").toInt(), 0);
    // The former branch points to itself again, and its slip follows back to 1002.
    EXPECT_EQ(db.customerValue(1002, "GG_SG_M_GOGAEKCOUNT").toInt(), 1002);
    EXPECT_EQ(
        db.conn()
            .scalar("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 801")
            .toInt(),
        1002);
    EXPECT_EQ(go->integer("GOGAEKCOUNT"), 1001);  // reloaded and back on the same row
}

TEST_F(Windows, AddressLookupCopyAndTheNameByteLimit) {
    QString asked;
    // Stands in for the address window: it notes the search text it was given and returns a fixed
    // choice.
    customerHub().addressLookup = [&](QWidget*, const QString& text) {
        asked = text;
        AddressChoice c;
        c.caption = u("도로명 선택");
        c.kPost = "04001";
        c.kAddrList = u("가좌로 19 (동교동)");
        return c;
    };
    WhenModal drive([&](QWidget* w) {
        auto* nameEdit = child<QLineEdit>(w, "RzDBEdit1");
        // Nineteen syllables take 38 bytes. The twentieth would make 40 and is refused whole, not
        // cut in half.
        type(nameEdit, u("가나다라마바사아자차카타파하가나다라마바"));             // 20 syllables
        EXPECT_EQ(nameEdit->text(), u("가나다라마바사아자차카타파하가나다라마"));  // 38 bytes
        // Return in an empty search box asks for a text and does not call the lookup.
        key(child<QLineEdit>(w, "RzEdit1"), Qt::Key_Return);
        EXPECT_EQ(rec.messages.last(), u("찾고자 하는 도로명주소나 읍/동/면을 입력하십시요."));
        auto* search = child<QLineEdit>(w, "RzEdit2");
        type(search, u("가좌로 19"));
        key(search, Qt::Key_Return);
        EXPECT_EQ(asked, u("가좌로 19"));
        // The chosen address is divided at the bracket: the road part keeps its trailing blank,
        // and the part in brackets goes to the second box with a blank in front.
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit18")->text(), u("가좌로 19 "));
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit20")->text(), u(" (동교동)"));
        EXPECT_EQ(w->focusWidget(), child<QWidget>(w, "RzDBEdit20"));
        // The copy would overwrite the address just filled in, so it is refused with a message.
        child<QPushButton>(w, "RzBitBtn1")->click();  // the business-place address is not empty
        EXPECT_TRUE(rec.messages.last().startsWith(u("[사업장 주소 자료있음]")));
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    ASSERT_TRUE(drive.fired);
    // The only other customer has key 0, so the highest key is the one just added.
    const int added = db.conn().scalar("SELECT MAX(GOGAEKCOUNT) FROM GOGAEK").toInt();
    EXPECT_EQ(db.customerValue(added, "POST").toString(), "04001");
    EXPECT_EQ(db.customerValue(added, "DDD").toString(), u("신"));
    // The choice filled one address; the other was never entered and stays null instead of
    // becoming an empty text.
    EXPECT_TRUE(db.customerValue(added, "PC_ADDR1").isNull());

    // Without the lookup the buttons say so.
    customerHub().addressLookup = nullptr;
    // With the hook empty, the search must give a message instead of calling it. Copying an
    // address needs no lookup and still works, this time into an empty box.
    WhenModal later([&](QWidget* w) {
        auto* search = child<QLineEdit>(w, "RzEdit1");
        type(search, u("동교동"));
        key(search, Qt::Key_Return);
        EXPECT_TRUE(rec.messages.last().startsWith(u("[주소검색]")));
        type(child<QLineEdit>(w, "RzDBEdit10"), u("서울 마포구 동교동"));
        auto* copy = child<QPushButton>(w, "RzBitBtn1");
        copy->click();
        EXPECT_EQ(child<QLineEdit>(w, "RzDBEdit18")->text(), u("서울 마포구 동교동"));
        // F9 cancels the whole new row, although it has an address by now; the table count must
        // not change.
        key(w, Qt::Key_F9);  // cancel: nothing is kept
    });
    const int before = count("1 = 1");
    newCustomer(nullptr);
    EXPECT_EQ(count("1 = 1"), before);
}

TEST_F(Windows, SaveAndWriteASaleOnlyOutsideCustomerMode) {
    int sales = 0;
    bool customerMode = true;
    // Reads the local variable on each call, so changing customerMode below switches the mode for
    // the next window.
    customerHub().customerModeOnly = [&] { return customerMode; };
    customerHub().startSaleSlip = [&] { ++sales; };
    WhenModal inCustomerMode([&](QWidget* w) {
        EXPECT_FALSE(child<QPushButton>(w, "Save_Close_RzBitBtn1")->isEnabled());
        type(child<QLineEdit>(w, "RzDBEdit1"), u("고객모드상사"));
        // F5 is the key for the disabled button. The window staying open shows that the key does
        // not bypass the button's state.
        key(w, Qt::Key_F5);  // the disabled command stays off
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    EXPECT_EQ(sales, 0);
    customerMode = false;
    // Without the sales editor the command waits for it, in slip mode too.
    unregisterWindow(QStringLiteral("TPanMae_IN_Form"));
    WhenModal noEditor([&](QWidget* w) {
        auto* b = child<QPushButton>(w, "Save_Close_RzBitBtn1");
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), TMain_Form::kNotAvailable);
        type(child<QLineEdit>(w, "RzDBEdit1"), u("편집기없음상사"));
        key(w, Qt::Key_F5);
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_F12);
    });
    newCustomer(nullptr);
    EXPECT_EQ(sales, 0);
    // The opener returns no window; its being registered is what enables the command. The sale
    // itself is counted through the startSaleSlip hook.
    registerWindow(QStringLiteral("TPanMae_IN_Form"),
                   [](QWidget*, const QVariantMap&) -> QWidget* { return nullptr; });
    WhenModal inSlipMode([&](QWidget* w) {
        EXPECT_TRUE(child<QPushButton>(w, "Save_Close_RzBitBtn1")->isEnabled());
        type(child<QLineEdit>(w, "RzDBEdit1"), u("전표모드상사"));
        // No F12 follows: F5 saves the customer, closes the window and starts the sale.
        key(w, Qt::Key_F5);
    });
    newCustomer(nullptr);
    // The registry is shared like the hub, and TearDown does not reset it, so the entry is removed
    // here.
    unregisterWindow(QStringLiteral("TPanMae_IN_Form"));
    EXPECT_EQ(sales, 1);
    EXPECT_EQ(count("GOGAEKNAME IN (?, ?, ?)",
                    {u("고객모드상사"), u("편집기없음상사"), u("전표모드상사")}),
              3);
    // The new customer is the current row after the command.
    EXPECT_EQ(go->text("GOGAEKNAME"), u("전표모드상사"));
}

// Pictures of the edit window and the picker for a person to look at:
// VIMBO_SCREENSHOT_DIR=/some/folder.
TEST_F(Windows, Screenshots) {
    const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR");
    // Skipped unless a folder is named, so an ordinary run writes no pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "VIMBO_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    db.addCustomer(1001, u("한국상사 본점"),
                   {{"SAUP_GOGAEKNAME", "K-0001"},
                    {"GOGUBUN_S", u("도매")},
                    {"DAMDANGNAME_S", u("박영업")},
                    {"TEL1", "02-555-1234"},
                    {"HANDPHON", "010-1234-5678"},
                    {"GITA1", u("매주 화요일 방문")},
                    {"SAUPNO", "123-45-67890"},
                    {"SAUPNAME", u("홍길동")},
                    {"UPTAE", u("도소매")},
                    {"JONGMUK", u("사무용품")},
                    {"ADDR1", u("서울특별시 마포구 가좌로 19 ")},
                    {"ADDR2", u(" (동교동)")},
                    {"POST", "04001"},
                    {"PC_ADDR1", u("서울특별시 마포구 가좌로 19 ")},
                    {"JAMGO_1", u("세별도")},
                    {"DANGACHACK_NAME", u("A_단가")},
                    {"GG_NAME_COLOR", "clBlue"},
                    {"MEMOTOP", u("결제는 월말 현금")},
                    {"TOTALMISUPAY", 1250000.0},
                    {"GOGAEKDATE", QDate(2024, 3, 1)},
                    {"PAN_SELECT_NAME", u("귀하")}});
    db.addCustomer(1002, u("한국상사 지점"),
                   {{"TEL1", "031-222-3333"},
                    {"TOTALMISUPAY", -50000.0},
                    {"SAUPNO", "222-22-22222"},
                    {"GG_SG_GG_N", 2},
                    {"GG_SG_M_GOGAEKCOUNT", 1001},
                    {"GG_SG_M_SAUPNO", "123-45-67890"}});
    db.addCustomer(1003, u("한국무역"), {{"GOGUBUN_S", u("소매")}, {"TEL1", "02-777-8888"}});
    // Builds the edit window directly instead of through changeCustomer, so nothing blocks while
    // the picture is taken. It therefore hides the button that a change hides, and puts the row
    // into edit before the colours are loaded and the window is shown.
    auto shoot = [&](const QString& file) {
        locate(1001);
        TGoGaek_Form_2 w;
        w.findChild<QWidget*>("Save_Append_RzBitBtn1")->hide();
        w.findChild<QWidget*>("Label35")->hide();
        go->edit();
        w.loadColours();
        w.show();
        // Layout and painting have to be finished before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + "/" + file));
        std::printf("%s: %dx%d (least %dx%d)\n", qPrintable(file), w.width(), w.height(),
                    w.minimumSizeHint().width(), w.minimumSizeHint().height());
        // Cancelled before the close button is clicked, so the window finds no open edit to save
        // or ask about.
        go->cancel();
        w.findChild<QPushButton*>("RzBitBtn5")->click();
    };
    shoot("customer_edit.png");
    // The same customer once more, now with the branch box showing; customer 1002 was added as its
    // branch for this picture.
    db.conn().execute("UPDATE LAN_CON1 SET P_GITA_15 = '2'");
    settings::reload();
    shoot("customer_edit_branches.png");
    {
        std::unique_ptr<QWidget> w(openWindow("TGoGaek_Dong_Form", nullptr, {{"text", u("한국")}}));
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + "/customer_picker.png"));
    }
}
