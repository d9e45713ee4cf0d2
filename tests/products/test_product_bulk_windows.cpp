// The maintenance, bulk delete, bulk date, bulk price, search and import
// windows driven headless on a real database, opened as the user opens them:
// the main window's menu and the product window's buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "dataimport/xlsxfixture.h"
#include "products/windows/bulkforms.h"
#include "products/windows/dangaform.h"
#include "products/windows/excelloadform.h"
#include "products/windows/productwindow.h"
#include "products/windows/registerproducts.h"
#include "products/windows/searchform.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::products;
using vimbo::test::WhenModal;

namespace {

// Korean text in the source is decoded as UTF-8 here, so it compares equal to captions, messages
// and stored values.
QString u(const char* s) { return QString::fromUtf8(s); }

// Gives the tests below a signed-in administrator, a database and a main window. GoogleTest builds
// a new fixture for each test, so rows and recorded messages do not carry over. The members are
// destroyed in reverse order: mf goes first, while the message recorder and the database still
// exist.
class BulkWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProductWindows();
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 0);
        settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("1"));
        // The maintenance window is expected to offer this same day in its price date field, so
        // changing it here breaks that check.
        mf.setWorkingDate(QStringLiteral("2024-05-02"));
        mf.setUserName(u("관리자"));
        mf.setAdministrator(true);
        // The session is reached through a free function and is separate from the main window, so
        // administrator is set in both places.
        session().administrator = true;
        for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
        mf.finishSignIn();
        // No start screen; the main buttons leave their waiting cursor.
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, u("프로그램시작화면"), QStringLiteral("2"));
        // The timer's slot is called directly, so no test has to wait for the timer to fire. The
        // setting above has to be written first.
        mf.Form_StartForm_Timer1Timer();
    }
    // deleteLater only posts an event, and no event loop runs between tests. The posted deletions
    // are delivered here by hand, while mf and db are still alive.
    void TearDown() override {
        mf.SubForm_Close_Button1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Inserts one product from six default columns, with more laid over them. A key that is
    // already a column replaces its value: {"GUGAEK", QVariant()} turns the "." into NULL. Another
    // key, such as MEMO, is appended as a seventh column with its value.
    void product(int key, const QString& name, const QString& category, const QVariantMap& more = {}) {
        QStringList cols{QStringLiteral("JAEPUMCOUNT"), QStringLiteral("JAEPUMNAME"),
                         QStringLiteral("GUGAEK"), QStringLiteral("JAEGUBUNK1_S"),
                         QStringLiteral("JAE_STOP"), QStringLiteral("GU_JAEPUMCOUNT")};
        // The values stand in the order of cols. Both lists must keep the same length and order,
        // since the override below uses an index found in one to write into the other.
        db::Params p{key, name, QStringLiteral("."), category, u("사용"), 0};
        for (auto it = more.begin(); it != more.end(); ++it) {
            const qsizetype at = cols.indexOf(it.key());
            if (at >= 0) {
                p[at] = it.value();
                continue;
            }
            cols << it.key();
            p << it.value();
        }
        // There is one question mark per column, so seven columns give seven placeholders. The
        // values are bound, but the column names are pasted into the statement and must be real
        // ones.
        db.conn().execute(QStringLiteral("INSERT INTO JAEPUM (%1) VALUES (%2)")
                              .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                          p);
    }
    // The column name is pasted into the SQL, so pass only literals. The delete test also takes a
    // null result as the sign that the row is gone.
    QVariant stored(int key, const char* column) {
        return db.conn().scalar(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?")
                                    .arg(QLatin1String(column)),
                                {key});
    }
    // Reads the marks from the table and not from a grid, so it shows what a window has really
    // written. Sorting by key keeps the comparisons independent of the list's order.
    QList<int> marked() {
        QList<int> out;
        for (const db::Row& r : db.conn()
                                    .select(QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE "
                                                           "GU_JAEPUMCOUNT = 1 ORDER BY JAEPUMCOUNT"))
                                    .rows)
            out << r[0].toInt();
        return out;
    }
    // Keeps the dataset's own row order, so comparing with the result checks the sorting as well
    // as the content.
    static QList<int> keysOf(db::Dataset* ds) {
        QList<int> out;
        for (int r = 0; r < ds->rowCount(); ++r)
            out << ds->valueAt(r, ds->fieldIndex(QStringLiteral("JAEPUMCOUNT"))).toInt();
        return out;
    }
    int count() { return db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")).toInt(); }
    // Returns the global window pointer after the button's handler has run. Callers assert that it
    // is not null before using it.
    TMain_JaePum_Form* openProducts() {
        mf.RzBitBtn7Click();
        return Main_JaePum_Form;
    }

    // Must stay the first member. Members are initialised in the order they are declared, and the
    // widgets of mf need the application object to exist. The comma operator runs ensureApp and
    // leaves true as the value.
    bool app_ = (test::ensureApp("products_bulk_windows"), true);
    test::TestDb db;
    test::MessageRecorder rec;
    TMain_Form mf;
};

}  // namespace

TEST_F(BulkWindows, MenuItemsAreGreyUntilRegistered) {
    // Pairs of menu action name and the class name its window is registered under.
    const char* items[][2] = {{"N39", "TJaePum_GuGaek_Space_Form"},
                              {"N_JP_Delete", "TJaePum_Delete_Form"},
                              {"N73", "TJaePum_Edit_Form"}};
    for (const auto& i : items) unregisterWindow(QString::fromLatin1(i[1]));
    mf.refreshAvailability();
    for (const auto& i : items) EXPECT_FALSE(mf.actionNamed(QString::fromLatin1(i[0]))->isEnabled()) << i[0];
    registerProductWindows();
    mf.refreshAvailability();
    for (const auto& i : items) EXPECT_TRUE(mf.actionNamed(QString::fromLatin1(i[0]))->isEnabled()) << i[0];
}

// The category order button must leave the window open, and the next button must close it. The
// same window is then opened twice more, for the price date and for F12.
TEST_F(BulkWindows, MaintenanceToolsCloseTheWindowExceptTheCategoryOrder) {
    // The NULL here is what bt_Space has to turn into a point.
    product(1, u("나사"), u("공구"), {{"GUGAEK", QVariant()}});
    bool closedAfterOrder = false;
    {
        // Set up before the trigger, because the trigger does not return until the modal window
        // closes; the lambda works the window in between. A failed ASSERT inside leaves only the
        // lambda, not the test.
        WhenModal act([&](QWidget* w) {
            auto* f = qobject_cast<TJaePum_GuGaek_Space_Form*>(w);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->RzPageControl1->count(), 4);
            EXPECT_EQ(f->Sync_DateEdit->date(), QDate(2024, 1, 30));
            EXPECT_EQ(f->Price_DateEdit->date(), QDate(2024, 5, 2));
            f->bt_BuLu->click();
            // Noted while the window still exists and checked after it has closed. The flag starts
            // as false, so the check on act.fired is needed to show that the lambda ran at all.
            closedAfterOrder = !f->isVisible();
            f->bt_Space->click();
        });
        mf.actionNamed(QStringLiteral("N39"))->trigger();
        EXPECT_TRUE(act.fired);
    }
    EXPECT_FALSE(closedAfterOrder);
    EXPECT_EQ(stored(1, "GUGAEK").toString(), u("."));
    EXPECT_TRUE(rec.messages.contains(u("[거래내역 적용 완료]\r\r거래내역의 모든자료의 규격부분의 "
                                        "공백을 점(.)으로 적용했습니다.")));
    // The price date of every product, then F12 on a fresh window.
    WhenModal date([](QWidget* w) {
        auto* f = static_cast<TJaePum_GuGaek_Space_Form*>(w);
        f->Price_DateEdit->setDate(QDate(2024, 6, 1));
        f->bt_Date->click();
    });
    mf.N39Click();
    EXPECT_EQ(stored(1, "JAEPUMDATE").toDateTime().date(), QDate(2024, 6, 1));
    WhenModal close([](QWidget* w) { test::key(w, Qt::Key_F12); });
    mf.N39Click();
    EXPECT_TRUE(close.fired);
}

// Products 1 and 2 match the search word and are in use, 3 does not match, and 4 matches but is
// stopped. That way the search, the marks and the in-use filter can be told apart.
TEST_F(BulkWindows, DeleteWindowMarksSearchResultsAndDeletesTheMarked) {
    product(1, u("볼트 A"), u("공구"));
    product(2, u("볼트 B"), u("공구"), {{"GU_JAEPUMCOUNT", 1}});  // marked earlier elsewhere
    product(3, u("너트"), u("공구"));
    product(4, u("볼트 중지"), u("공구"), {{"JAE_STOP", u("중지")}});
    db.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME) "
                                     "VALUES (1, 2, ?)"),
                      {u("볼트 B")});
    WhenModal act([&](QWidget* w) {
        auto* f = qobject_cast<TJaePum_Delete_Form*>(w);
        ASSERT_NE(f, nullptr);
        db::Dataset* list = f->list();
        EXPECT_EQ(keysOf(list), (QList<int>{3, 1, 2}));  // in use, by name
        // Row 2 is product 2. Its earlier mark survives the opening of this window, whereas the
        // date window starts by clearing the marks.
        EXPECT_EQ(list->valueAt(2, list->fieldIndex(QStringLiteral("GU_JAEPUMCOUNT"))).toInt(), 1);
        // Nothing happens on a search without hits but the message.
        f->JaePum_RzEdit1->setText(u("없는것"));
        test::key(f->JaePum_RzEdit1, Qt::Key_Return);
        // value() gives an empty string when the index is past the end, so a missing message fails
        // the comparison and does not crash. The index counts from the start of the test.
        EXPECT_EQ(rec.messages.value(0), u("[ 자료없음 ] 찾고자 하는 제품/상품이 없습니다."));
        f->JaePum_RzEdit1->setText(u("볼트"));
        f->JaePum_SearchButton->click();
        EXPECT_TRUE(f->JaePum_RzEdit1->text().isEmpty());
        EXPECT_EQ(keysOf(list), (QList<int>{1, 2}));
        // Clears the old mark on product 2 first, so that the two marks found after bt_All can
        // only come from that button.
        f->bt_None->click();
        EXPECT_TRUE(marked().isEmpty());
        f->bt_All->click();
        EXPECT_EQ(marked(), (QList<int>{1, 2}));
        // A click on the check box of the first row takes its mark away.
        list->moveTo(0);
        f->toggleCurrentMark();
        EXPECT_EQ(marked(), QList<int>{2});
        // The current row is product 1 but the marked one is product 2. That 2 disappears shows
        // that the mark decides, not the cursor.
        list->moveTo(0);
        f->bt_Delete->click();
        EXPECT_EQ(keysOf(list), QList<int>{1});
        EXPECT_EQ(list->integer(QStringLiteral("JAEPUMCOUNT")), 1);
        // This choice brings in the stopped product 4, and product 3 is back because the search
        // word no longer narrows the list.
        f->JP_GuBun_ComboBox->setCurrentIndex(2);
        EXPECT_EQ(keysOf(list), (QList<int>{3, 1, 4}));
        test::key(f, Qt::Key_F12);
    });
    mf.actionNamed(QStringLiteral("N_JP_Delete"))->trigger();
    EXPECT_TRUE(act.fired);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(stored(2, "JAEPUMNAME").isNull());
    // Its slip line stays with its copies.
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 1);
}

// Product 1 is marked beforehand, so an empty marked() inside the window proves that opening it
// cleared the mark.
TEST_F(BulkWindows, DateWindowStartsUnmarkedAndRedatesTheMarked) {
    product(1, u("볼트 A"), u("공구"), {{"GU_JAEPUMCOUNT", 1}});
    product(2, u("볼트 B"), u("공구"));
    product(3, u("너트"), u("공구"));
    // Kept as it was stored, so the later comparison needs no assumption about what an insert
    // without a date leaves there.
    const QVariant untouched = stored(3, "JAEPUMDATE");
    WhenModal act([&](QWidget* w) {
        auto* f = qobject_cast<TJaePum_Edit_Form*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(marked().isEmpty());
        EXPECT_EQ(f->list()->rowCount(), 0);
        EXPECT_EQ(f->Edit_DateEdit->date(), QDate::currentDate());
        EXPECT_TRUE(f->rb_Date2->isChecked());
        EXPECT_EQ(f->bt_Apply->palette().color(QPalette::Button), QColor(227, 254, 218));
        // Selects the product's own date as the target, which is why JAEPUMDATE is checked at the
        // end. The button's colour changes with the choice.
        f->rb_JaePumDate->setChecked(true);
        EXPECT_EQ(f->bt_Apply->palette().color(QPalette::Button), QColor(255, 225, 225));
        f->bt_Apply->click();  // empty list: nothing
        EXPECT_TRUE(rec.messages.isEmpty());
        f->JaePum_RzEdit1->setText(u("볼트"));
        f->searchClick();
        f->bt_All->click();
        f->Edit_DateEdit->setDate(QDate(2024, 8, 15));
        f->bt_Apply->click();
        EXPECT_EQ(rec.messages.value(0), u("*** 자료 일괄수정 적용을 처리했습니다. *** "));
        EXPECT_EQ(f->list()->rowCount(), 2);
        f->reject();
    });
    mf.actionNamed(QStringLiteral("N73"))->trigger();
    EXPECT_TRUE(act.fired);
    EXPECT_EQ(stored(1, "JAEPUMDATE").toDateTime().date(), QDate(2024, 8, 15));
    EXPECT_EQ(stored(2, "JAEPUMDATE").toDateTime().date(), QDate(2024, 8, 15));
    EXPECT_EQ(stored(3, "JAEPUMDATE"), untouched);
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(BulkWindows, BulkPriceFromTheProductWindow) {
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_BULK_PRICE"), QStringLiteral("1"));
    // Emptied so that the two categories below are the only ones, and row 1 of the category list
    // is "abc".
    db.conn().execute(QStringLiteral("DELETE FROM JAEPUM_BULU"));
    db.conn().execute(QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (1, 1, ?)"),
                      {u("빈분류")});
    db.conn().execute(QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (2, 2, ?)"),
                      {u("abc")});
    // The category is written in capitals while the list says "abc"; both products must still be
    // found, so the match ignores case. The stock of 5 feeds the value checked at the end.
    product(1, u("가"), u("ABC"), {{"HEUNJAEGO", 5.0}, {"SIL_HEUNJAEGO", 5.0}});
    product(2, u("나"), u("abc"));
    TMain_JaePum_Form* w = openProducts();
    ASSERT_NE(w, nullptr);
    // isVisibleTo asks whether the button would show if the panel did, so the result does not
    // depend on the window being on screen.
    ASSERT_TRUE(w->bt_DanGa_Edit->isVisibleTo(w->SUB_RzPanel1));
    ASSERT_TRUE(w->bt_DanGa_Edit->isEnabled());
    WhenModal act([&](QWidget* d) {
        auto* f = qobject_cast<TJaePum_DanGa_Form*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->cb_Danga->currentText(), u("매입 단가"));
        EXPECT_EQ(f->products()->rowCount(), 0);  // the first category is empty
        f->Danga_Edit->setFocus();
        // A zero counts as no price and is refused.
        f->Danga_Edit->setText(QStringLiteral("0"));
        f->bt_Apply->click();
        EXPECT_EQ(rec.messages.value(0), u("변경할 단가금액을 먼저 입력해주세요"));
        f->Danga_Edit->setText(QStringLiteral("1,200"));
        // The price is now valid, but the product list is still that of the empty first category,
        // so Apply refuses for a different reason.
        f->bt_Apply->click();
        EXPECT_EQ(rec.messages.value(1),
                  u("분류명과 상품자료와 틀립니다. 분류명을 더블클릭을 해주시기 바랍니다."));
        f->categories()->moveTo(1);
        // The signal is emitted by hand, without a mouse. The dataset is moved to the same row
        // first, as a real double click would have done.
        emit f->BuLu_DB_1->doubleClicked(f->BuLu_DB_1->model()->index(1, 0));
        EXPECT_EQ(f->products()->rowCount(), 2);
        f->Danga_Edit->setFocus();
        f->bt_Apply->click();
        EXPECT_EQ(rec.messages.value(2), u("상품 단가변경을 완료했습니다."));
        EXPECT_EQ(f->RzProgressBar1->value(), f->RzProgressBar1->maximum());
        test::key(f, Qt::Key_F12);
        // If F12 has not closed the window, reject does, so the click that opened it returns.
        if (f->isVisible()) f->reject();
    });
    w->bt_DanGa_Edit->click();
    EXPECT_TRUE(act.fired);
    EXPECT_EQ(stored(1, "MAEIBDANGA").toDouble(), 1200.0);
    // 5 in stock at the new price of 1200 gives 6000. The text "1,200" was therefore read with its
    // thousands separator.
    EXPECT_EQ(stored(1, "JAEGOJASAN").toDouble(), 6000.0);
    EXPECT_EQ(stored(2, "MAEIBDANGA").toDouble(), 1200.0);
}

TEST_F(BulkWindows, SearchDialogFillsTheProductList) {
    product(1, u("볼트"), u("공구"), {{"MEMO", u("abc")}});
    // Has the same memo as product 1, so only its stopped state can keep it out of the result.
    product(2, u("너트"), u("공구"), {{"MEMO", u("abc")}, {"JAE_STOP", u("중지")}});
    TMain_JaePum_Form* w = openProducts();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->RzBitBtn2->isEnabled());
    WhenModal act([&](QWidget* d) {
        auto* f = qobject_cast<TJaePum_Search_Form*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->ck_Stop->isChecked());
        f->bt_Clear->click();
        EXPECT_FALSE(f->ck_Stop->isChecked());
        f->bt_Search->click();
        EXPECT_EQ(rec.messages.value(0), u("[ 조건 없음 ] 조건을 입력하십시요."));
        // Only one of the two code fields is filled, which is refused before a search is made.
        f->ed_Code1->setText(QStringLiteral("A"));
        f->bt_Search->click();
        EXPECT_EQ(rec.messages.value(1), u("[ 검색코드 자료입력 요망 ] 검색코드 자료입력를 정확기 "
                                           "두개모두 입력하시기바랍니다..."));
        f->ed_Code1->clear();
        f->ed_Memo->setText(QStringLiteral("zzz"));
        f->bt_Search->click();
        EXPECT_EQ(rec.messages.value(2), u("[ 자료없음] 찾고자 하는 제품(상품) 자료가 없습니다."));
        EXPECT_TRUE(f->isVisible());
        // The stored memo is "abc", so this hit also shows that the search ignores case.
        f->ed_Memo->setText(QStringLiteral("ABC"));
        f->bt_Search->click();  // closes: the stopped product stays out
        if (f->isVisible()) f->reject();
    });
    w->RzBitBtn2->click();
    EXPECT_TRUE(act.fired);
    db::Dataset* jae = db.dm().dataset(QStringLiteral("Jae_Q1"));
    EXPECT_EQ(keysOf(jae), QList<int>{1});
    EXPECT_EQ(w->L_Count->text(), u(" 1 건"));
}

TEST_F(BulkWindows, ImportWindowReadsSavesAndRefusesBadFiles) {
    product(1, u("볼트"), u("공구"), {{"MAEIBDANGA", 300.0}, {"HEUNJAEGO", 2.0}});
    product(2, u("너트"), u("공구"));
    // The products above were inserted directly with keys 1 and 2, so the counter is set well
    // clear of them before the import adds rows.
    db.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 100 WHERE TABLE_NAME = 'JAEPUM'"));
    TMain_JaePum_Form* w = openProducts();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    // The list as "엑셀전환" writes it, imported back: every product twice.
    const QString exported = dir.filePath(QStringLiteral("list.xlsx"));
    ui::writeGridWorkbook(w->JP_DB_1->view(), exported);
    const QString junk = dir.filePath(QStringLiteral("junk.xls"));
    {
        // The enclosing block closes the file, so its bytes are on disk before loadWorkbook opens
        // it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    WhenModal act([&](QWidget* d) {
        auto* f = qobject_cast<TJaePum_Excel_Load_Form*>(d);
        ASSERT_NE(f, nullptr);
        // Saving before a workbook is loaded only gives a message.
        f->RzBitBtn1->click();
        EXPECT_EQ(rec.messages.value(0), u("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."));
        // A failed load returns false and reports it, and the same window must still accept the
        // good file afterwards.
        EXPECT_FALSE(f->loadWorkbook(junk));
        EXPECT_TRUE(rec.messages.value(1).startsWith(u("[ 자료읽기에러 ]")));
        ASSERT_TRUE(f->loadWorkbook(exported));
        EXPECT_EQ(f->RzPanel_Count->text(), u("2 건"));
        f->RzBitBtn1->click();
        EXPECT_EQ(rec.messages.value(2), u("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."));
        if (f->isVisible()) f->reject();
    });
    w->RzBitBtn6->click();
    EXPECT_TRUE(act.fired);
    // Two products plus two imported rows make 4: a row whose name already exists is added, not
    // merged.
    EXPECT_EQ(count(), 4);
    // The original and its copy both match, so the price and the stock came through the workbook
    // unchanged.
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMNAME = ? AND "
                                              "MAEIBDANGA = 300 AND HEUNJAEGO = 2"),
                               {u("볼트")}).toInt(),
              2);
    EXPECT_EQ(w->L_Count->text(), u(" 4 건"));  // the list was shown again
}
