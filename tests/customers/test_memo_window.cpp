// The memo window and the memo pick list driven as a user would, against a
// real database: what each way of closing keeps, the refusal without a title,
// the question, reminders in both message lists, keys with modifiers, the
// window size and the captions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/payment/printmemory.h"
#include "core/programfolder.h"
#include "core/slips/slips.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "customers/hubqueries.h"
#include "customers/hub/newslipcontract.h"
#include "customers/windows/memoform.h"
#include "customers/newslips.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;
using vimbo::test::MessageRecorder;

namespace {

// Compared with the recorded messages as whole strings, so a change in the wording shown to the
// user has to be repeated here.
const QString kQuestion = QStringLiteral("[자료 저장확인] 본 내용을 저장하시겠습니까?");
const QString kRefusal = QStringLiteral("[ 저장불가 ] 메모제목이 없을경우 저장할수 없습니다.");

// Delivers press and release directly, and both are handled before the function returns. The
// widget must survive the press: the memo window only hides when a key closes it, which is why the
// tests delete it themselves.
void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, m, text);
    QApplication::sendEvent(w, &release);
}

// Sends each character as a key press with text but no key code, so finished Korean syllables go
// in without an input method. The text is inserted at the cursor and does not replace what is
// there.
void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    for (const QChar c : text) key(w, 0, Qt::NoModifier, QString(c));
}

// Records a failure naming the missing widget and returns null. EXPECT is used because gtest's
// ASSERT macros cannot be used in a function that returns a value.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Empties the field with a key press instead of clear(), so the window sees an edit made by the
// user.
void clearLine(QLineEdit* e) {
    e->setFocus();
    e->selectAll();
    key(e, Qt::Key_Backspace);
}

// Starts each test with two customers, of whom only customer 1 has slips: sale 100 and memo 200.
// The open helpers bring the slip list into the state the window expects and note the memo's key
// in memoKey, which stored() then uses to look the memo up.
class MemoWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"));
        h.addCustomer(2, QStringLiteral("다라무역"));
        h.addSlip(100, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, SUB_MEMO, TOP_MAESAEGE_CHECK, "
                "LOGIN_NAME, DATA_EDIT_DATE) VALUES (200, 1, 7, '메 모', ?, '기존 메모', "
                "'내용', 'False', '관리자', ?)"),
            {QDate(2024, 5, 10), QDate(2024, 5, 10)});
        h.chooseCustomer(1);
    }

    // As the memo command leaves it: the stored row in edit state, the new-memo caption.
    TGoGaek_Memo_Form* openNew() {
        memoKey = newslips::writeNewHeader(h.dm(), newslips::Command::Memo).key;
        auto* w = new TGoGaek_Memo_Form;
        top().edit();
        w->setWindowTitle(newslip::kNewMemoTitle);
        w->show();
        return w;
    }
    // As the slip dispatcher leaves it: the list on the memo.
    TGoGaek_Memo_Form* openExisting() {
        memoKey = 200;
        EXPECT_TRUE(top().locate(QStringLiteral("PANMAE_TOP_COUNT"), 200));
        auto* w = new TGoGaek_Memo_Form;
        w->show();
        return w;
    }

    db::Dataset& top() { return h.ds("PanTop_Query1"); }
    // Reads the database and not the slip list, so edits that were never saved do not show. No
    // rows means that the memo was removed.
    db::QueryResult stored() {
        return h.conn().select(
            QStringLiteral("SELECT PANMAENAME, SUB_MEMO, TOP_MAESAEGE_CHECK FROM PANMAETOP "
                           "WHERE PANMAE_TOP_COUNT = ?"),
            {memoKey});
    }

    HubDb h;
    int memoKey = 0;
};

// Runs each way of closing against new and existing memos. A new memo that is not saved must
// vanish from the database, while an existing one must stay with its old title. The message counts
// tell apart closing silently, being asked and being refused.
TEST_F(MemoWindow, EachWayOfClosingKeepsWhatThePartSays) {
    enum Close { CloseButton, F12, SaveAndClose, F5, Escape };
    struct Case {
        const char* what;
        bool isNew;
        std::function<void(TGoGaek_Memo_Form&)> edit;
        Close close;
        // The reply the recorder gives to a question. It has no effect in cases that expect no
        // question.
        bool answer;
        bool kept;
        QString title;  // stored title when kept
        int questions;
        int refusals;
    };
    // Builds an edit step for a given title. The inner lambda copies the text because it runs
    // later, from the case table.
    auto title = [](const QString& t) {
        return [t](TGoGaek_Memo_Form& w) { typeInto(child<QLineEdit>(&w, "RzDBEdit5"), t); };
    };
    auto clearTitle = [](TGoGaek_Memo_Form& w) { clearLine(child<QLineEdit>(&w, "RzDBEdit5")); };
    auto nothing = [](TGoGaek_Memo_Form&) {};
    const Case cases[] = {
        {"new, empty title, F12: removed without a question",
         true,
         nothing,
         F12,
         true,
         false,
         {},
         0,
         0},
        {"new, titled, close: asked, yes", true, title(QStringLiteral("전화할것")), CloseButton,
         true, true, QStringLiteral("전화할것"), 1, 0},
        {"new, titled, close: asked, no removes it",
         true,
         title(QStringLiteral("전화할것")),
         CloseButton,
         false,
         false,
         {},
         1,
         0},
        {"new, empty title, save and close: refused, then removed",
         true,
         nothing,
         SaveAndClose,
         true,
         false,
         {},
         0,
         1},
        {"new, titled, F5 saves without a question", true, title(QStringLiteral("견적 보낼것")), F5,
         true, true, QStringLiteral("견적 보낼것"), 0, 0},
        {"existing, title cleared, close: yes stores the stand-in title", false, clearTitle,
         CloseButton, true, true, QStringLiteral("메모제목 없음"), 1, 0},
        {"existing, title cleared, save and close: refused, then asked, no", false, clearTitle,
         SaveAndClose, false, true, QStringLiteral("기존 메모"), 1, 1},
        {"existing, unchanged, Escape", false, nothing, Escape, true, true,
         QStringLiteral("기존 메모"), 0, 0},
        {"existing, text changed, close: no keeps the stored memo", false,
         [](TGoGaek_Memo_Form& w) {
             typeInto(child<QPlainTextEdit>(&w, "RzDBMemo2"), QStringLiteral("추가"));
         },
         CloseButton, false, true, QStringLiteral("기존 메모"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts memo 200 back to its first title and text, since an earlier case may have stored
        // another title in it. The customer is then chosen again so the list is read afresh.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '기존 메모', SUB_MEMO = '내용' "
                           "WHERE PANMAE_TOP_COUNT = 200"));
        h.chooseCustomer(1);
        MessageRecorder rec;
        rec.answer = c.answer;
        TGoGaek_Memo_Form* w = c.isNew ? openNew() : openExisting();
        c.edit(*w);
        switch (c.close) {
            case CloseButton:
                child<QPushButton>(w, "RzBitBtn5")->click();
                break;
            case F12:
                // F12 is sent to the title field and F5 to the text box, so these cases also prove
                // that the keys reach the window from its child fields.
                key(child<QLineEdit>(w, "RzDBEdit5"), Qt::Key_F12);
                break;
            case SaveAndClose:
                child<QPushButton>(w, "RzBitBtn2")->click();
                break;
            case F5:
                key(child<QPlainTextEdit>(w, "RzDBMemo2"), Qt::Key_F5);
                break;
            case Escape:
                key(w, Qt::Key_Escape);
                break;
        }
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(rec.messages.count(kQuestion), c.questions);
        for (int i = 0; i < c.questions; ++i) {
            EXPECT_EQ(rec.questionTitles.value(i), QStringLiteral("저장확인"));
            EXPECT_EQ(rec.questionIcons.value(i), ui::Icon::Warning);
        }
        EXPECT_EQ(rec.messages.count(kRefusal), c.refusals);
        const db::QueryResult r = stored();
        // Has to stop the test on a mismatch, because the checks below read the first row.
        ASSERT_EQ(r.rows.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(r.rows[0][0].toString(), c.title);
        }
        // The text must be unchanged in all cases with an existing memo, including the one that
        // types into it and then answers no.
        if (!c.isNew) {
            EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("내용"));
        }
        // The list is left browsing, on the memo when it is kept.
        EXPECT_FALSE(top().editing());
        if (c.kept) {
            EXPECT_EQ(top().integer(QStringLiteral("PANMAE_TOP_COUNT")), memoKey);
        }
        delete w;
    }
}

// The title is filled in so that a plain F5 would save and a plain F12 would ask. With Ctrl held,
// the window must stay open, the row must stay in edit state and no message may appear. The final
// click shows that the memo can still be saved.
TEST_F(MemoWindow, KeysWithModifiersDoNothing) {
    MessageRecorder rec;
    TGoGaek_Memo_Form* w = openNew();
    typeInto(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("제목"));
    for (int k : {Qt::Key_F5, Qt::Key_F12}) {
        key(child<QLineEdit>(w, "RzDBEdit5"), k, Qt::ControlModifier);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(top().editing());
    }
    EXPECT_TRUE(rec.messages.isEmpty());
    child<QPushButton>(w, "RzBitBtn2")->click();
    EXPECT_EQ(stored().rows.at(0)[0].toString(), QStringLiteral("제목"));
    delete w;
}

TEST_F(MemoWindow, ATickedMemoOfTodayReachesBothMessageLists) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        // Removes memo 200 and the memo of the previous pass, so the lists can hold at most the
        // one written below and the counts are exactly 1 or 0.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE JUNPU_GUBUN = 7"));
        h.chooseCustomer(1);
        MessageRecorder rec;
        TGoGaek_Memo_Form* w = openNew();
        typeInto(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("수금 전화"));
        if (ticked) child<QCheckBox>(w, "RzDBCheckBox1")->click();
        child<QPushButton>(w, "RzBitBtn2")->click();
        delete w;
        EXPECT_EQ(stored().rows.at(0)[2].toString() == QStringLiteral("True"), ticked);
        // Built after the save, so its row count reflects what the database holds now. The second
        // list is an open dataset and has to be reloaded explicitly.
        TMessage_Form list;
        EXPECT_EQ(list.rowCount(), ticked ? 1 : 0);
        payment::reloadMessageList(h.dm());
        EXPECT_EQ(h.ds("Temp_Message_Query1").rowCount(), ticked ? 1 : 0);
    }
}

// Counts how often the slip list is reset by a save. For customer 2 the new memo is the only row
// and a reset is expected; for customer 1, who already has slips, there must be none. In both
// cases the list stays on the memo.
TEST_F(MemoWindow, AMemoAloneInTheListIsReadAgainAfterItsSave) {
    for (const int customer : {2, 1}) {  // no slips yet; a memo and a sale already
        h.chooseCustomer(customer);
        int resets = 0;
        auto c = QObject::connect(&top(), &db::Dataset::rowsReset, [&] { ++resets; });
        TGoGaek_Memo_Form* w = openNew();
        typeInto(child<QLineEdit>(w, "RzDBEdit5"), QStringLiteral("첫 메모"));
        // Opening the window may reset the list too, so the count starts again just before the
        // save.
        resets = 0;
        EXPECT_TRUE(w->Save_Button1Click());
        EXPECT_EQ(resets > 0, customer == 2) << customer;
        EXPECT_EQ(top().integer(QStringLiteral("PANMAE_TOP_COUNT")), memoKey);
        // The handler refers to this pass's counter while the dataset lives on, so it has to be
        // disconnected before the counter goes out of scope.
        QObject::disconnect(c);
        delete w;
    }
}

// Closing reads the newest slips the list shows (those after the 100th
// newest slip's day) and stands on the memo;
// every slip of the customer only when the memo is older than all of them.
TEST_F(MemoWindow, ClosingReadsTheNewestSlipsUnlessTheMemoIsOlder) {
    // Adds 120 sales on consecutive days, 2024-06-01 to 2024-09-28. With sale 100 and memo 200,
    // customer 1 then has 122 slips.
    for (int i = 0; i < 120; ++i)
        h.addSlip(1000 + i, 1, 5, QStringLiteral("판 매"), QDate(2024, 6, 1).addDays(i));
    struct Case {
        const char* what;
        QDate memoDate;
        int rows;  // of the list after the close
    } cases[] = {{"the newest memo", QDate(2025, 1, 1), 99},
                 {"a memo older than the newest 100", QDate(2024, 5, 10), 122}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = 200"),
            {c.memoDate});
        h.chooseCustomer(1);
        // Brings the customer's older slips into the list as well, since openExisting() must be
        // able to find the memo dated before the sales.
        hub::reloadAllSlips(h.dm(), false);
        MessageRecorder rec;
        TGoGaek_Memo_Form* w = openExisting();
        child<QPushButton>(w, "RzBitBtn5")->click();
        EXPECT_EQ(top().rowCount(), c.rows);
        EXPECT_EQ(top().integer(QStringLiteral("PANMAE_TOP_COUNT")), 200);
        delete w;
    }
}

TEST_F(MemoWindow, SizeIsKeptAndCaptionsComeFromTheCaptionFile) {
    const QString folder = ProgramFolder::path();
    IniFile config(folder + QStringLiteral("VOSK_CONFIG.INI"));
    // Written before the window is opened, because the stored size is applied on opening. The
    // check below expects 640 wide and 500 high.
    config.writeInteger(QStringLiteral("GoGaek_Memo_Form"), QStringLiteral("height"), 500);
    config.writeInteger(QStringLiteral("GoGaek_Memo_Form"), QStringLiteral("Width"), 640);
    // The entry is named after the label it renames. The date label has no entry and must keep its
    // built-in text.
    IniFile(folder + QStringLiteral("VOSK_User.INI"))
        .writeString(QStringLiteral("GoGaek_Memo_Form"), QStringLiteral("k_G1_PANMAENAME"),
                     QStringLiteral("제목"));
    MessageRecorder rec;
    TGoGaek_Memo_Form* w = openExisting();
    EXPECT_EQ(w->size(), QSize(640, 500));
    EXPECT_EQ(child<QLabel>(w, "k_G1_PANMAENAME")->text(), QStringLiteral("제목"));
    EXPECT_EQ(child<QLabel>(w, "k_G1_PANMAEDATE")->text(), QStringLiteral("메모일자"));
    EXPECT_TRUE(child<QPushButton>(w, "RzBitBtn1")->isHidden());
    w->resize(700, 560);
    w->close();
    // This object read the file before the window wrote its new size, so it has to read it again.
    config.reload();
    EXPECT_EQ(config.readInteger(QStringLiteral("GoGaek_Memo_Form"), QStringLiteral("height")),
              560);
    EXPECT_EQ(config.readInteger(QStringLiteral("GoGaek_Memo_Form"), QStringLiteral("Width")), 700);
    delete w;

    // Renaming a label goes through the main window, which refuses a clerk.
    TMain_Form mf;
    mf.setAdministrator(false);
    w = openExisting();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(child<QLabel>(w, "k_G1_PANMAEDATE"), &dbl);
    EXPECT_TRUE(rec.messages.contains(
        QStringLiteral("[ 관리자용 ] 관리자만 캡션부분을 수정할수 있습니다.")));
    w->close();
    delete w;
}

// Closes the pick list in three ways. The dialog result differs, rejected for F12 and accepted for
// the button and Enter, but the dataset must stay on the chosen memo each time, since that row is
// how the choice is passed on.
TEST_F(MemoWindow, PickListClosedAnyWayKeepsTheCurrentRow) {
    db::Dataset& found = h.ds("PanTop_JunPu_Query1");
    for (int k = 0; k < 3; ++k)
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, SUB_MEMO) "
                           "VALUES (?, 1, 7, '메 모', ?, ?, '찾는 말')"),
            {300 + k, QDate(2024, 5, 1 + k), QStringLiteral("메모%1").arg(k)});
    struct Case {
        const char* what;
        std::function<void(TGoGaek_Memo_Dong_Form&)> close;
        int result;
    };
    const Case cases[] = {
        {"F12", [](TGoGaek_Memo_Dong_Form& d) { key(&d, Qt::Key_F12); }, QDialog::Rejected},
        {"Ctrl+F12 stays, then the button",
         [](TGoGaek_Memo_Dong_Form& d) {
             key(&d, Qt::Key_F12, Qt::ControlModifier);
             EXPECT_TRUE(d.isVisible());
             d.RzBitBtn1->click();
         },
         QDialog::Accepted},
        {"Enter in the grid",
         [](TGoGaek_Memo_Dong_Form& d) { key(d.DBGridEh1->view(), Qt::Key_Return); },
         QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass closes and reopens the query so that it starts from a fresh list and not from
        // the row the last pass left.
        found.close();
        found.setSelectSql(
            QStringLiteral("Select T.*, T.TOP_GOGAEKNAME As GOGAEKNAME From PanMaeTop T "
                           "Where T.SUB_MEMO = '찾는 말' Order By T.PANMAE_TOP_COUNT"));
        found.open();
        // Rows count from 0 and the query sorts by key, so this is the second memo, 301, dated
        // 2024-05-02. Staying on a row other than the first shows that closing does not move the
        // list back to the top.
        found.moveTo(1);
        TGoGaek_Memo_Dong_Form d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("메모내용 검색"));
        // Shown without exec(), so the test keeps control and can send keys. The dialog still sets
        // its result when it closes.
        d.show();
        c.close(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), c.result);
        EXPECT_EQ(found.integer(QStringLiteral("PANMAE_TOP_COUNT")), 301);
        EXPECT_EQ(found.displayText(QStringLiteral("PANMAEDATE")), QStringLiteral("24-05-02"));
    }
}

TEST_F(MemoWindow, PickListRestoresItsGridLayoutAndSavesItWhenDestroyed) {
    const QString section = QStringLiteral("GoGaek_Memo_Dong_Form_DBGridEh1");
    IniFile(ui::gridLayoutFile())
        .writeStrings(
            section,
            {{QStringLiteral("DBGridEh1.PANMAENAME"), QStringLiteral("0,177,0,1,0,0,0,0,0")},
             {QStringLiteral("DBGridEh1.SUB_MEMO"), QStringLiteral("3,90,0,0,0,0,0,0,0")}});
    h.ds("PanTop_JunPu_Query1").open();
    {
        // Lives in its own block because the layout is saved on destruction. The file may be read
        // only after the block has ended.
        TGoGaek_Memo_Dong_Form d;
        ui::TkccxGrid* g = d.DBGridEh1;
        QHeaderView* hv = g->view()->horizontalHeader();
        // Turns the first place on screen into the grid's own column number. The header's size and
        // hidden checks take such column numbers too, which is why they go through columnOf().
        EXPECT_EQ(g->fieldAt(hv->logicalIndex(0)), QStringLiteral("PANMAENAME"));
        EXPECT_EQ(hv->sectionSize(g->columnOf(QStringLiteral("PANMAENAME"))), 177);
        EXPECT_TRUE(g->view()->isColumnHidden(g->columnOf(QStringLiteral("SUB_MEMO"))));
        // Changes a column that the stored layout did not mention, so finding 133 in the file
        // proves that the dialog wrote it.
        hv->resizeSection(g->columnOf(QStringLiteral("GOGAEKNAME")), 133);
        d.show();
        key(&d, Qt::Key_F12);
    }
    const IniFile ini(ui::gridLayoutFile());
    EXPECT_EQ(ini.readString(section, QStringLiteral("DBGridEh1.GOGAEKNAME")).section(',', 1, 1),
              QStringLiteral("133"));
    // The hidden column must still be stored as hidden: saving keeps the restored state and does
    // not fall back to the defaults.
    EXPECT_EQ(ini.readString(section, QStringLiteral("DBGridEh1.SUB_MEMO")).section(',', 3, 3),
              QStringLiteral("0"));
}

}  // namespace
