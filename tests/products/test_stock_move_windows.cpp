// The stock tools' windows driven headless from the main window on a real
// database: the installation switches, a warehouse move through the widgets,
// the recompute window, and the production view docked and released.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "products/windows/productionforms.h"
#include "products/windows/productwindow.h"
#include "products/windows/registerproducts.h"
#include "products/windows/stockbatchforms.h"
#include "products/windows/stockmoveform.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::products;
using vimbo::test::WhenModal;

namespace {

// Tests the stock tools from the main window down to the stored stock figures. Installation
// switches are read from a file, so each test writes them first and then has the main window
// built, which is why it is held by pointer and not as a plain member. From there a test opens the
// product window or the production view, works the modal tools through a handler armed beforehand,
// and compares stock columns and slip rows in the database.
QString u(const char* s) { return QString::fromUtf8(s); }

double stockOf(db::Connection& c, int key, const char* column) {
    return stocktest::productNumber(c, key, QString::fromLatin1(column));
}

class StockWindows : public ::testing::Test {
  protected:
    // The application is created here and not in a member, which works because the main window is
    // not built until start is called.
    void SetUp() override {
        test::ensureApp("products_stock_windows");
        registerProductWindows();
        stocktest::applySettings({{"P_GUGAEK5", "1"}, {"P_JUN_JAEGO3", "2"}});
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 0);
    }
    void TearDown() override {
        // The pointer is null when a test has already released its window, or ended before
        // building one.
        if (mf) mf->SubForm_Close_Button1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The main window as this installation's switches make it.
    void start(const char* production, const char* bulkMatch) {
        // Both switches have to be in the file before the main window is constructed below.
        IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
        ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PRODUCTION"),
                        QLatin1String(production));
        ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_BULK_MATCH"),
                        QLatin1String(bulkMatch));
        // make_unique builds the new window before the old one is released. A test that calls
        // start again must reset the pointer first, or two main windows exist for a moment.
        mf = std::make_unique<TMain_Form>();
        mf->setWorkingDate(QStringLiteral("2024-06-01"));
        session().workingDate = QStringLiteral("2024-06-01");
        mf->setUserName(u("김직원"));
        mf->setAdministrator(true);
        session().administrator = true;
        for (int n = 1; n <= 9; ++n) mf->setRight(n, QStringLiteral("Yes"));
        mf->finishSignIn();
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"),
                         QStringLiteral("2"));
        mf->Form_StartForm_Timer1Timer();
    }
    // Gives both stock columns the same figure, so a later difference between them comes from the
    // tool under test.
    void product(int key, const QString& name, double stock) {
        stocktest::insertProduct(db.conn(), key,
                                 {{"JAEPUMNAME", name},
                                  {"JAE_STOP", u("사용")},
                                  {"HEUNJAEGO", stock},
                                  {"SIL_HEUNJAEGO", stock}});
    }

    test::TestDb db;
    test::MessageRecorder rec;
    // Declared last and so destroyed first, while the database and the recorder are still there.
    std::unique_ptr<TMain_Form> mf;
};

}  // namespace

TEST_F(StockWindows, SwitchesShowProductionAndChooseTheTidyWindow) {
    // Both switches change together: production decides whether the bt_JPSS button shows, bulk
    // match which tidy window opens.
    const struct {
        const char* production;
        const char* bulk;
        bool shown;
        const char* window;
    } cases[] = {{"0", "0", false, "JaePum_JaeGo_JungLi_Form"},
                 {"1", "1", true, "JaePum_JungLi_Form"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.production);
        start(k.production, k.bulk);
        // The main window is not shown in this test, so isVisible would be false in both cases.
        // isHidden tells whether the button itself was hidden.
        EXPECT_EQ(!mf->buttonNamed(QStringLiteral("bt_JPSS"))->isHidden(), k.shown);
        mf->RzBitBtn7Click();
        ASSERT_TRUE(Main_JaePum_Form);
        ASSERT_TRUE(Main_JaePum_Form->RzBitBtn9->isEnabled());
        ASSERT_TRUE(Main_JaePum_Form->bt_Move->isEnabled());
        // Stays empty if no window comes up, and the comparison after the click then fails.
        QString opened;
        WhenModal w([&](QWidget* win) {
            opened = win->objectName();
            test::key(win, Qt::Key_F5);  // bound to nothing
            EXPECT_TRUE(win->isVisible());
            // F12 has to close the window, because the click that opened it returns when it is
            // closed.
            test::key(win, Qt::Key_F12);
        });
        Main_JaePum_Form->RzBitBtn9->click();
        EXPECT_EQ(opened, QLatin1String(k.window));
        mf->SubForm_Close_Button1Click();
        // The closed window is deleted before its main window goes, and the next case then starts
        // from its own switches.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mf.reset();
    }
}

TEST_F(StockWindows, AMoveThroughTheWidgets) {
    product(1, u("나사"), 10);
    product(2, u("볼트"), 5);
    start("0", "0");
    mf->RzBitBtn7Click();
    ASSERT_TRUE(Main_JaePum_Form);
    // Stock typed without lines: the recompute after the move asks, and the
    // user keeps the stock.
    rec.answer = false;
    WhenModal w([&](QWidget* win) {
        auto* f = qobject_cast<TJaePum_Move_Form*>(win);
        // Inside a handler a failed assertion leaves the handler and not the test, so the checks
        // after the click still run.
        ASSERT_TRUE(f);
        // Refusals first: nothing to move, then the same warehouse twice.
        f->RzBitBtn5->click();
        // The first entry is also the source warehouse at this point, which brings the second
        // refusal.
        f->ChangGo_In->setCurrentIndex(0);
        f->RzBitBtn5->click();
        f->ChangGo_In->setCurrentIndex(2);  // 창고_3
        // Typed in lower case: the search finds the product and fills the row.
        f->JaePum_Edit->setText(u("나사"));
        f->Search_Button->click();
        EXPECT_EQ(f->GuGaek_Edit->text(), u("."));
        f->SuRang_Edit->setFocus();
        f->SuRang_Edit->setText(QStringLiteral("4"));
        f->RzBitBtn1->click();
        f->JaePum_Edit->setText(u("볼트"));
        // The second line is typed in full without a search; name and size together identify the
        // product.
        f->GuGaek_Edit->setText(u("."));
        f->SuRang_Edit->setValue(2);
        f->RzBitBtn1->click();
        f->JaePum_Edit->setText(u("없는상품"));
        f->RzBitBtn1->click();  // refused: not registered
        // The unregistered product is refused and adds no line, so two remain.
        EXPECT_EQ(f->Move_MT()->rowCount(), 2);
        // Makes 볼트 the current line before saving. The slips checked below are titled with that
        // name and the count of other lines, here 1.
        f->Move_MT()->moveTo(1);
        f->RzBitBtn5->click();
    });
    Main_JaePum_Form->bt_Move->click();
    EXPECT_TRUE(w.fired);
    // Guards the indexed reads that follow, which need the messages to be there.
    ASSERT_GE(rec.messages.size(), 4);
    EXPECT_TRUE(rec.messages[0].contains(u("창고 이동할 자료가 없습니다")));
    EXPECT_TRUE(rec.messages[1].contains(u("같으면 안됍니다")));
    EXPECT_TRUE(rec.messages.join('|').contains(u("미등록 제품")));
    EXPECT_TRUE(rec.messages.last().contains(u("재고 이동처리가 정상 처리됐습니다")));
    EXPECT_EQ(rec.questionTitles.size(), 2);
    db::Connection& c = db.conn();
    // 10 - 4 = 6 are left and the 4 moved appear in warehouse 3; for the second product the same
    // column holds 2.
    EXPECT_DOUBLE_EQ(stockOf(c, 1, "SIL_HEUNJAEGO"), 6);
    EXPECT_DOUBLE_EQ(stockOf(c, 1, "CHANGGO_03"), 4);
    EXPECT_DOUBLE_EQ(stockOf(c, 2, "CHANGGO_03"), 2);
    // One move writes two slip heads, both under the same title.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAENAME = ?"),
                       {u("볼트 외 1건")})
                  .toInt(),
              2);
}

TEST_F(StockWindows, TheProductionViewDocksAndF12ReleasesIt) {
    product(1, u("나사"), 0);
    start("1", "0");
    mf->buttonNamed(QStringLiteral("bt_JPSS"))->click();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JaePum_SS_Form"));
    auto* view = qobject_cast<TMain_JaePum_SS_Form*>(mf->subScreen());
    ASSERT_TRUE(view);
    // The view's content sits in the main window, as with the product window.
    EXPECT_TRUE(ui::movedPanel(view));
    // The entry books 3; the view shows it on the day.
    WhenModal w([&](QWidget* win) {
        auto* e = qobject_cast<TMain_JaePum_SS_IN_Form*>(win);
        ASSERT_TRUE(e);
        // Saving before the list is loaded must be refused and book nothing, or the total below
        // would not be 3.
        e->RzBitBtn2->click();  // not loaded: refused
        e->RzBitBtn1->click();
        ASSERT_EQ(e->SS_Grid->rowCount(), 1);
        // Sets the quantity in the grid cell as typing would; the save that follows reads it from
        // there.
        e->SS_Grid->item(0, TMain_JaePum_SS_IN_Form::kQuantityColumn)->setText(QStringLiteral("3"));
        e->RzBitBtn2->click();
        test::key(e, Qt::Key_F12);
    });
    view->RzBitBtn4->click();
    EXPECT_TRUE(rec.messages.join('|').contains(u("생산수량을 추가했습니다")));
    // The view does not have to follow the entry by itself, so it is reloaded before its rows are
    // read.
    view->RzBitBtn3->click();
    db::Dataset* list = view->list();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_DOUBLE_EQ(list->number(QStringLiteral("SS_JAEGO")), 3);
    // The booked 3 pieces show in the production list alone; the product's stock stays at 0.
    EXPECT_DOUBLE_EQ(stockOf(db.conn(), 1, "HEUNJAEGO"), 0);
    // Sent to the grid, since the docked view's widgets live in the main window and the key has to
    // find its way from there.
    test::key(view->SS_Grid, Qt::Key_F12);
    QCoreApplication::processEvents();
    // Carries out the deferred deletion, after which the main window must no longer hold the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    EXPECT_EQ(mf->subScreen(), nullptr);
}
