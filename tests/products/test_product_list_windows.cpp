// The product code-table windows driven headless on a real database, opened
// from the main window as the user opens them: categories, second groupings,
// main suppliers and the warehouse names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/captionform.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/gridlayout.h"
#include "products/windows/productlistforms.h"
#include "products/windows/registerproducts.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

void ensureApp() { test::ensureApp("products_list_windows"); }

using test::WhenModal;

// A widget of the right name but another class counts as missing too; the failure then names it
// and null comes back.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Delivers press and release straight to the widget, wherever the focus is, and returns once both
// are handled; sendEvent does not take ownership, so the events can live on the stack. The text is
// what a line edit inserts.
void key(QWidget* w, Qt::Key k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// A line edit inserts the event's text whatever the key code, which lets Hangul through without a
// code for each letter. Nothing is removed first, so a field that holds a value needs clear()
// before it.
void type(QLineEdit* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) key(w, Qt::Key_unknown, QString(c));
}

// Empties the field by keys as a user would. Changing the text from code does not emit textEdited,
// so anything listening for user edits would miss it.
void clear(QLineEdit* w) {
    w->setFocus();
    w->selectAll();
    key(w, Qt::Key_Backspace);
}

// A disabled button ignores click(), so a test notices only by the effect that fails to appear.
void click(QWidget* w, const char* button) { child<QPushButton>(w, button)->click(); }

// Makes the grid's row current as a click on it does.
void pickRow(QWidget* w, const char* grid, int row) {
    // Rows count from 0, so row 2 is the third one shown.
    auto* g = child<QTableView>(w, grid);
    g->setCurrentIndex(g->model()->index(row, 0));
}

// One code table and its window, described by names so that the same test body can run on each of
// them.
struct List {
    const char* opener;  // the main window's menu item
    const char* table;
    const char* key;
    const char* name;
    // Column with the row's place in the list, counted from 1; moving a row changes this and
    // leaves the key alone.
    const char* order;
    // Shown when a move is asked for in a list with fewer than two rows.
    const char* moveRefusal;
    // Column of JAEPUM in which a product keeps its own copy of the list's name.
    const char* productColumn;
};

// Some tests pick an entry by position, [2] being the suppliers, so new entries belong at the end.
const List kLists[] = {
    {"N56", "JAEPUM_BULU", "JAE_COUNT", "BULU_NAME", "BULU_NO", "제품분류 자료가 없습니다.",
     "JAEGUBUNK1_S"},
    {"N72", "JAEPUM_BULU_2", "JAE2_COUNT", "BULU2_NAME", "BULU_NO2", "제품분류 자료가 없습니다.",
     "JP_TOP_GB_S"},
    {"N57", "JAEPUM_MAEIB", "J_MJ_COUNT", "MAEIBCHU_NAME", "J_MJ_NO", "구입처 자료가 없습니다.",
     "JAEGUBUNK2_S"},
};

class ListWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        // Comes before the main window is built and asked to open any of them.
        products::registerProductWindows();
        // Captioned messages go into the same list as the recorder's own, in the order shown, with
        // their captions kept apart in titles. Questions do not pass here; their titles are in
        // rec.questionTitles.
        ui::setCaptionedMessageHandler(
            [this](const QString& text, const QString& caption, ui::Icon) {
                rec.messages << text;
                titles << caption;
            });
        mf = std::make_unique<TMain_Form>();
        signIn(false);
    }
    // The main window goes first, while the handler and the database are still there. The handler
    // captures this fixture, so it must be replaced before the fixture is destroyed.
    void TearDown() override {
        mf.reset();
        ui::setCaptionedMessageHandler({});
        session().userName.clear();
    }

    // All nine rights are granted either way, so the administrator flag is the only difference
    // between two sign-ins. finishSignIn comes last, after the values are set.
    void signIn(bool administrator) {
        mf->setWorkingDate(QStringLiteral("2024-05-17"));
        mf->setUserName(QStringLiteral("직원"));
        mf->setAdministrator(administrator);
        for (int n = 1; n <= 9; ++n) mf->setRight(n, QStringLiteral("Yes"));
        mf->finishSignIn();
    }

    // Opens the list's window from the main window and runs f in it; f leaves
    // it closed.
    void open(const List& l, const std::function<void(QWidget*)>& f) {
        // Triggering the menu item blocks while the window is open, so f runs from inside that
        // call and the driver has to be set up beforehand.
        WhenModal drive([&](QWidget* w) {
            f(w);
            EXPECT_FALSE(w->isVisible());
        });
        if (QLatin1String(l.opener) == QLatin1String("N72"))
            mf->N72Click();  // hidden in the menu; the product form calls it
        else
            mf->actionNamed(QString::fromLatin1(l.opener))->trigger();
        EXPECT_TRUE(drive.fired);
    }

    // Keys and places both start at 1 and run together: 가, 나 becomes 1:1:가 and 2:2:나. After a move
    // or a delete the two numbers part, which lets the tests tell a renumbered row from a replaced
    // one.
    void fill(const List& l, const QStringList& names) {
        db.conn().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(l.table));
        for (int i = 0; i < names.size(); ++i)
            db.conn().execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                  .arg(l.table, l.key, l.name, l.order),
                              {i + 1, names[i], i + 1});
    }

    // "key:order:name" of every row, in order.
    QString rows(const List& l) {
        // Joining NULL to a text gives NULL in SQL and LIST skips it, so without COALESCE a row
        // with no name would vanish from the result. The key settles the order of rows that share
        // a place.
        return db.conn()
            .scalar(QStringLiteral("SELECT LIST(R, ',') FROM (SELECT %1 || ':' || %2 || ':' || "
                                   "COALESCE(%3, '') AS R FROM %4 ORDER BY %2, %1)")
                        .arg(l.key, l.order, l.name, l.table))
            .toString();
    }

    // "order:name" of every row, in order (keys come from the counter).
    QString ordersAndNames(const List& l) {
        QStringList out;
        // Cuts the key off each entry, so "4:2:라" becomes "2:라". Skipping empty parts makes an
        // empty table give an empty string.
        for (const QString& r : rows(l).split(',', Qt::SkipEmptyParts))
            out << r.section(':', 1);
        return out.join(',');
    }

    test::TestDb db;
    test::MessageRecorder rec;
    // Captions of the captioned messages only, so it can be shorter than rec.messages.
    QStringList titles;
    std::unique_ptr<TMain_Form> mf;
};

}  // namespace

TEST_F(ListWindows, AddingMovingInAShortListAndClosingWithARowInEdit) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.table);
        fill(l, {});
        // The second round builds on the rows the first one left, so the No round has to come
        // before the Yes round.
        for (bool saveOnClose : {false, true}) {
            rec.messages.clear();
            rec.questionTitles.clear();
            rec.questionIcons.clear();
            titles.clear();
            rec.answer = saveOnClose;
            open(l, [&](QWidget* w) {
                auto* name = child<QLineEdit>(w, "RzDBEdit1");
                if (!saveOnClose) {
                    click(w, "RzBitBtn5");  // up in an empty list
                    click(w, "RzBitBtn1");
                    type(name, u("가"));
                    click(w, "RzBitBtn4");
                    click(w, "RzBitBtn7");  // down in a list of one
                    key(w, Qt::Key_F2);     // no key but F12
                    // The new row was posted by the button, and F2 must not have put it back into
                    // edit.
                    EXPECT_FALSE(static_cast<products::ProductListForm*>(w)->dataset()->editing());
                    click(w, "RzBitBtn1");
                    type(name, u("나"));
                    key(name, Qt::Key_Return);  // posts it and starts the next row
                    // Left unsaved when F12 closes the window; the answer No drops it.
                    type(name, u("다"));
                } else {
                    click(w, "RzBitBtn1");
                    type(name, u("라"));
                }
                key(w, Qt::Key_F12);
            });
            const QString question = u("[자료 저장확인] 본 내용을 저장하시겠습니까?");
            if (!saveOnClose) {
                const QString refusal = u(l.moveRefusal);
                // Up in the empty list and down in the list of one give a refusal each, then the
                // close asks its question. titles holds just the two refusals.
                EXPECT_EQ(rec.messages, (QStringList{refusal, refusal, question}));
                EXPECT_EQ(titles, (QStringList{u("자료이동불가"), u("자료이동불가")}));
                EXPECT_EQ(ordersAndNames(l), u("1:가,2:나"));
            } else {
                EXPECT_EQ(rec.messages, QStringList{question});
            }
            EXPECT_EQ(rec.questionTitles, QStringList{u("저장확인")});
            EXPECT_EQ(rec.questionIcons, QList<ui::Icon>{ui::Icon::Warning});
        }
        // 다 was dropped in the first round without using up a place, so 라 becomes third.
        EXPECT_EQ(ordersAndNames(l), u("1:가,2:나,3:라"));
    }
}

TEST_F(ListWindows, DeleteRenumbersKeepsTheNextRowAndRefusesRowOneMovesAtTheEndsDoNothing) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.table);
        fill(l, {u("가"), u("나"), u("다"), u("라"), u("마")});
        rec.messages.clear();
        titles.clear();
        open(l, [&](QWidget* w) {
            auto* form = static_cast<products::ProductListForm*>(w);
            // The third row is 다 with key 3. Deleting it makes 라, key 4, the current row and
            // closes the gap: 라 goes from place 4 to 3 and 마 from 5 to 4, while their keys stay.
            pickRow(w, "DBGridEh2", 2);
            click(w, "RzBitBtn3");
            EXPECT_EQ(form->dataset()->integer(QString::fromLatin1(l.key)), 4);
            EXPECT_EQ(rows(l), u("1:1:가,2:2:나,4:3:라,5:4:마"));
            // Up on the first row and down on the last change nothing and, unlike moves in a list
            // that is too short, show no message.
            pickRow(w, "DBGridEh2", 0);
            click(w, "RzBitBtn5");
            pickRow(w, "DBGridEh2", 3);
            click(w, "RzBitBtn7");
            EXPECT_EQ(rows(l), u("1:1:가,2:2:나,4:3:라,5:4:마"));
            EXPECT_EQ(form->dataset()->integer(QString::fromLatin1(l.key)), 5);
            // Down swaps 나 with 라, so 나 takes place 3 and 라 place 2. The moved row stays current,
            // so a further click would carry on with it.
            pickRow(w, "DBGridEh2", 1);
            click(w, "RzBitBtn7");
            EXPECT_EQ(rows(l), u("1:1:가,4:2:라,2:3:나,5:4:마"));
            EXPECT_EQ(form->dataset()->integer(QString::fromLatin1(l.key)), 2);
            // The first row cannot be deleted; this gives the only message of the test.
            pickRow(w, "DBGridEh2", 0);
            click(w, "RzBitBtn3");
            click(w, "RzBitBtn6");
        });
        EXPECT_EQ(rows(l), u("1:1:가,4:2:라,2:3:나,5:4:마"));
        EXPECT_EQ(rec.messages, QStringList{u("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다.")});
        EXPECT_EQ(titles, QStringList{u("삭제불가")});
    }
}

TEST_F(ListWindows, AnEmptiedNameRemovesTheRowExceptRowOne) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.table);
        fill(l, {u("가"), u("나"), u("다"), u("라")});
        // Only the close at the end asks anything, and No must leave the first row as stored.
        rec.answer = false;
        rec.messages.clear();
        open(l, [&](QWidget* w) {
            auto* name = child<QLineEdit>(w, "RzDBEdit1");
            pickRow(w, "DBGridEh2", 2);
            click(w, "RzBitBtn2");
            clear(name);
            click(w, "RzBitBtn4");
            // Unlike the delete button, saving an emptied name does not renumber: 라 keeps place 4
            // and leaves a gap at 3.
            EXPECT_EQ(rows(l), u("1:1:가,2:2:나,4:4:라"));
            // A new row left empty is dropped the same way.
            click(w, "RzBitBtn1");
            click(w, "RzBitBtn4");
            // Row 1 keeps its name; closing asks, and No keeps the stored row.
            pickRow(w, "DBGridEh2", 0);
            click(w, "RzBitBtn2");
            clear(name);
            click(w, "RzBitBtn4");
            // The save did not go through for the first row, so the edit is still open and the
            // close has something to ask about.
            EXPECT_TRUE(static_cast<products::ProductListForm*>(w)->dataset()->editing());
            click(w, "RzBitBtn6");
        });
        EXPECT_EQ(rows(l), u("1:1:가,2:2:나,4:4:라"));
        // One question in all: the two rows dropped for their empty names went without any.
        EXPECT_EQ(rec.messages, QStringList{u("[자료 저장확인] 본 내용을 저장하시겠습니까?")});
    }
}

TEST_F(ListWindows, RenamingAndReorderingChangeOnlyTheListRows) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.table);
        fill(l, {u("기본"), u("음료"), u("과자")});
        db.conn().execute(QStringLiteral("DELETE FROM JAEPUM"));
        // The product refers to the second entry by name, and for JAEPUM_BULU also by its place,
        // 2, in JAEGUBUNK1.
        db.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, %1, JAEGUBUNK1) "
                           "VALUES (700, '콜라', '.', ?, ?)")
                .arg(l.productColumn),
            {u("음료"), QLatin1String(l.table) == QLatin1String("JAEPUM_BULU") ? 2 : 1});
        open(l, [&](QWidget* w) {
            pickRow(w, "DBGridEh2", 1);
            auto* name = child<QLineEdit>(w, "RzDBEdit1");
            click(w, "RzBitBtn2");
            clear(name);
            type(name, u("주류"));
            click(w, "RzBitBtn4");
            // Moves the renamed row from place 2 to 3, so both the name and the number held by the
            // product are now out of step with the list.
            click(w, "RzBitBtn7");
            key(w, Qt::Key_F12);
        });
        EXPECT_EQ(rows(l), u("1:1:기본,3:2:과자,2:3:주류"));
        auto product = [&](const char* column) {
            return db.conn().scalar(
                QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = 700").arg(column));
        };
        EXPECT_EQ(product(l.productColumn).toString(), u("음료"));
        // JAEGUBUNK1 goes with the first list only, so the other two are done here.
        if (QLatin1String(l.table) != QLatin1String("JAEPUM_BULU")) continue;
        EXPECT_EQ(product("JAEGUBUNK1").toInt(), 2);
        // Its next save finds no category of that name.
        db::Dataset& jae = *db.dm().dataset(QStringLiteral("Jae_Q1"));
        // Reopens the product and posts it without a change, because saving is what looks the
        // category up again. The product still says 음료, the list now says 주류, and the number
        // becomes 10000.
        db.dm().Open_Select(&jae, QStringLiteral("JaePum"), QStringLiteral("*"),
                            QStringLiteral("JAEPUMCOUNT = 700"), {}, {}, 0);
        jae.edit();
        jae.post();
        EXPECT_EQ(product("JAEGUBUNK1").toInt(), 10000);
    }
}

TEST_F(ListWindows, OpenersReloadTheListsInTheirOrder) {
    const List& suppliers = kLists[2];
    fill(suppliers, {u("가"), u("나")});
    // 3 minus the place swaps 1 and 2, so the order shown must differ from the key order.
    db.conn().execute(u("UPDATE JAEPUM_MAEIB SET J_MJ_NO = 3 - J_MJ_NO"));
    db::Dataset& ds = *db.dm().dataset(QStringLiteral("Jae_JUIbChu_Query1"));
    // Opened before the next insert, so the dataset does not hold the third row yet. Seeing three
    // rows in the window proves that opening it reloads the list.
    ds.open();
    db.conn().execute(u("INSERT INTO JAEPUM_MAEIB (J_MJ_COUNT, MAEIBCHU_NAME, J_MJ_NO) "
                        "VALUES (9, '다', 3)"));
    open(suppliers, [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "DBGridEh2");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u("나"));
        EXPECT_EQ(grid->model()->index(2, 0).data().toString(), u("다"));
        key(w, Qt::Key_F12);
    });

    // A label's double-click goes to the main window's caption editor, which
    // refuses a clerk and leaves the label as it was.
    open(kLists[0], [&](QWidget* w) {
        auto* label = child<QLabel>(w, "k_G1_GO_JIYEG");
        EXPECT_EQ(label->text(), u("품목분류명"));
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &dbl);
        EXPECT_EQ(label->text(), u("품목분류명"));
        click(w, "RzBitBtn6");
    });
    EXPECT_EQ(rec.messages.last(), u("[ 관리자용 ] 관리자만 캡션부분을 수정할수 있습니다."));
    EXPECT_EQ(titles.last(), u("관리자용"));
}

TEST_F(ListWindows, CategoryAndGroupingEditorsKeepTheirGridLayoutTheSupplierEditorDoesNot) {
    // Refers to the entry in kLists instead of copying it; kLists lives for the whole run.
    struct Case {
        const List& list;
        const char* form;
        bool keeps;
    };
    const Case cases[] = {{kLists[0], "JaePum_BuLu_Form", true},
                          {kLists[1], "JaePum_BuLu_2_Form", true},
                          {kLists[2], "JaePum_GuIbChu_Form", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        fill(c.list, {u("가")});
        const QString section = QString::fromLatin1(c.form) + QStringLiteral("_DBGridEh2");
        const QString columnKey = QStringLiteral("DBGridEh2.") + QString::fromLatin1(c.list.name);
        // A stored layout that hides the name column.
        IniFile(ui::gridLayoutFile())
            .writeString(section, columnKey, QStringLiteral("0,80,0,0,0,0,0,0,0"));
        open(c.list, [&](QWidget* w) {
            EXPECT_EQ(w->objectName(), QString::fromLatin1(c.form));
            auto* grid = child<QTableView>(w, "DBGridEh2");
            // The stored layout hides the column, so it is hidden only where the window reads the
            // layout.
            EXPECT_EQ(grid->isColumnHidden(0), c.keeps);
            // Gives the close something to save that differs from the file: a window that keeps
            // its layout writes 1 over the 0, the other leaves the 0.
            grid->setColumnHidden(0, false);
            key(w, Qt::Key_F12);
        });
        // Closing saved the shown column, or left the file as it was.
        const QString stored = IniFile(ui::gridLayoutFile()).readString(section, columnKey);
        // Parts count from 0, so this is the fourth figure, the one that says whether the column
        // is shown.
        EXPECT_EQ(stored.section(',', 3, 3), c.keeps ? u("1") : u("0"));
    }
}

TEST_F(ListWindows, AnAdministratorRenamesTheLabelOnceThroughTheCaptionEditor) {
    registerCaptionWindow();
    mf->setAdministrator(true);
    int editors = 0;
    // The caption editor opens on top of the list window while the double-click is still being
    // handled, so the code after sendEvent cannot reach it. A timer keeps firing in the editor's
    // own event loop and does the typing.
    QTimer captionEditor;
    captionEditor.setInterval(5);
    QObject::connect(&captionEditor, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        // Until the editor appears, the active modal window is the list itself; the object name
        // keeps the timer from acting on that one.
        if (!m || !m->isVisible() || m->objectName() != QLatin1String("Caption_Form")) return;
        ++editors;
        auto* edit = child<QLineEdit>(m, "Caption_RzEdit1");
        edit->setText(u("대분류"));
        click(m, "Save_Append_RzBitBtn1");
    });
    captionEditor.start();
    open(kLists[0], [&](QWidget* w) {
        auto* label = child<QLabel>(w, "k_G1_GO_JIYEG");
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2),
                        label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(label, &dbl);
        // sendEvent returns only after the editor has closed, so the new caption can be checked at
        // once.
        EXPECT_EQ(label->text(), u("대분류"));
        click(w, "RzBitBtn6");
    });
    captionEditor.stop();
    // A second editor opened by the same double-click would raise the count.
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(mf->Caption_Edit_Result, u("대분류"));
}

TEST_F(ListWindows, WarehouseNamesAreTheAdministratorsAndSaveOnCloseWithoutAQuestion) {
    // SetUp signed in a clerk. The call is refused before any window opens, so it needs no driver.
    mf->RzBitBtn81Click();
    EXPECT_EQ(rec.messages, QStringList{u("[ 자료접근 권한없음 ] 관리자만 자료접근이 가능합니다...")});
    EXPECT_EQ(titles, QStringList{u("자료접근 권한없음")});
    rec.messages.clear();

    signIn(true);
    // Each way of closing writes a name of its own, so the second round cannot pass on what the
    // first one saved.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F12" : "button");
        WhenModal drive([&](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBGridEh1");
            EXPECT_EQ(grid->model()->rowCount(), 10);
            EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u("창고-No"));
            // The third row carries warehouse number 3, the key looked up after the close.
            pickRow(w, "DBGridEh1", 2);
            EXPECT_EQ(child<QLabel>(w, "RzDBText1")->text(), QStringLiteral("3"));
            auto* name = child<QLineEdit>(w, "RzDBEdit1");
            click(w, "RzBitBtn2");
            clear(name);
            type(name, byKey ? u("냉동창고") : u("본사창고"));
            if (byKey)
                key(w, Qt::Key_F12);
            else
                click(w, "RzBitBtn6");
            EXPECT_FALSE(w->isVisible());
        });
        mf->RzBitBtn81Click();
        EXPECT_TRUE(drive.fired);
        const QString expected = byKey ? u("냉동창고") : u("본사창고");
        EXPECT_EQ(db.conn()
                      .scalar(u("SELECT JAEGO_JANGSO_NAME FROM JAE_CHANG_NAME WHERE "
                                "JAE_N_COUNT = 3"))
                      .toString(),
                  expected);
        // The shared dataset must come out of the close open, with no edit pending and already
        // showing the new name, as well as the table.
        db::Dataset& names = *db.dm().dataset(QStringLiteral("Jae_Jaego_Name_Query1"));
        EXPECT_TRUE(names.isOpen());
        EXPECT_FALSE(names.editing());
        ASSERT_TRUE(names.locate(QStringLiteral("JAE_N_COUNT"), 3));
        EXPECT_EQ(names.text(QStringLiteral("JAEGO_JANGSO_NAME")), expected);
    }
    // Covers both rounds: neither way of closing asked or reported anything, though a row was
    // still in edit.
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(db.conn().scalar(u("SELECT COUNT(*) FROM JAE_CHANG_NAME")).toInt(), 10);
}
