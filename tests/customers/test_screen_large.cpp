// The slip editors on a screen with room for them (1920x1080): they open at
// their own sizes without scrolling, and the quotation editor's official
// letter gets its full width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "core/dm1.h"
#include "covered_editor.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/windows/registersales.h"
#include "support/widgetdrive.h"
#include "test_hub_fixture.h"

using namespace vimbo;
namespace newslip = vimbo::customers::newslip;

namespace {

const struct LargeScreen {
    LargeScreen() { test::useOffscreenScreen(1920, 1080); }
} largeScreen;

}  // namespace

TEST(LargeScreen, TheSlipEditorsOpenAtTheirOwnSizes) {
    test::HubDb h;
    customers::registerHubWindows();
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    h.chooseCustomer(1);
    const struct {
        const QString& form;
        QSize size;
    } editors[] = {{newslip::kQuotationEditor, {1034, 831}},
                   {newslip::kInteriorEditor, {1024, 768}},
                   {newslip::kSaleEditor, {1024, 769}}};
    for (const auto& ed : editors) {
        SCOPED_TRACE(ed.form.toStdString());
        std::unique_ptr<QWidget> e(openWindow(ed.form));
        ASSERT_TRUE(e);
        e->show();
        test::settle();
        EXPECT_FALSE(e->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")));
        EXPECT_EQ(e->size(), ed.size);
        e->close();
    }
}

// The customer's earlier price dates the size caption ("규   격(2024-05-02
// 이전단가)"): the name field gives the caption its room and the window keeps
// its size, through the search, the save and the cleared row.
TEST(LargeScreen, TheQuotationEditorKeepsItsSizeWithADatedSizeCaption) {
    test::HubDb h;
    customers::registerHubWindows();
    purchases::registerPurchaseWindows();
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, MAECHULDANGA, JAE_STOP) "
        "VALUES (9001, '사과', '대', 10, 2000, '사용')"));
    h.addSlip(800, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAE SET JAEPUMCOUNT = 9001, S_JAEPUM_NAME = '사과', DANGA = 1800, "
        "SAE_GUBUN = 5, SAE_GO_COUNT = 1, PANMAEDATE = '2024-05-02' WHERE PANMAE_TOP_COUNT = 800"));
    h.addSlip(801, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 10));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 801));
    std::unique_ptr<QWidget> e(openWindow(newslip::kQuotationEditor));
    ASSERT_TRUE(e);
    e->show();
    test::settle();
    ASSERT_EQ(e->size(), QSize(1034, 831));
    auto* name = e->findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
    auto* caption = e->findChild<QLabel*>(QStringLiteral("Label17"));
    const int nameWidth = name->width();
    name->setText(QStringLiteral("사과"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(name, &enter);
    test::settle();
    EXPECT_EQ(caption->text(), QStringLiteral("규   격(2024-05-02 이전단가)"));
    EXPECT_EQ(e->size(), QSize(1034, 831));
    // The name gave the caption what it could; the date shows.
    EXPECT_LT(name->width(), nameWidth);
    const QString shown = caption->fontMetrics().elidedText(caption->text(), Qt::ElideRight,
                                                            caption->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("규   격(2024-05-02"))) << shown.toStdString();
    if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
        e->grab().save(shots + QStringLiteral("/quotation_editor_dated_caption.png"));
    e->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    test::settle();
    EXPECT_EQ(caption->text(), QStringLiteral("규   격"));
    EXPECT_EQ(e->size(), QSize(1034, 831));
    EXPECT_EQ(name->width(), nameWidth);
    e->close();
}

TEST(LargeScreen, TheOfficialLetterTakesItsFullWidth) {
    test::HubDb h;
    customers::registerHubWindows();
    purchases::registerPurchaseWindows();
    const QString section = QStringLiteral("견적전표");
    TDM1::ExeIni_Write(section, QStringLiteral("공문서"), QStringLiteral("1"));
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.chooseCustomer(1);
    std::unique_ptr<QWidget> e(openWindow(newslip::kQuotationEditor));
    ASSERT_TRUE(e);
    e->show();
    test::settle();
    auto* titles = e->findChild<QComboBox*>(newslip::kQuotationTitleCombo);
    auto* name = e->findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
    ASSERT_TRUE(titles && name);
    const int plain = name->width();
    EXPECT_GE(plain, 150);
    EXPECT_LE(plain, 243);
    titles->setCurrentIndex(titles->count() - 1);
    emit titles->activated(titles->count() - 1);
    test::settle();
    EXPECT_EQ(name->width(), 709);
    // Back to a quotation: no wider than the name's own width again.
    titles->setCurrentIndex(0);
    emit titles->activated(0);
    test::settle();
    EXPECT_LE(name->width(), 243);
    e->close();
    TDM1::ExeIni_Write(section, QStringLiteral("공문서"), QString());
}

// With room on the screen, the lock notice of a covered slip shows whole in
// the sales and purchase editors, also when the editor shows it only after it
// opened (an invoice issued from it): the editor grows to it.
TEST(LargeScreen, TheCoveredSlipsNoticeShowsWhole) {
    test::HubDb h;
    customers::registerHubWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    test::addCoveredSlips(h);
    for (const auto& ed : test::kCoveredEditors)
        for (const bool later : {false, true}) {
            SCOPED_TRACE(ed.form.toStdString() + (later ? " shown later" : " shown at opening"));
            std::unique_ptr<QWidget> e =
                test::openCoveredEditor(h, ed, test::longestInvoiceHold(), later);
            ASSERT_TRUE(e);
            auto* area = e->findChild<QScrollArea*>(QStringLiteral("NoticeArea"));
            ASSERT_TRUE(area && area->isVisible());
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the notice scrolls";
            EXPECT_FALSE(e->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")));
            test::saveShot(e.get(), QStringLiteral("large_%1_covered_%2").arg(ed.form).arg(later));
            e->close();
        }
}
