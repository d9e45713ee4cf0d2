// The slip editors on a screen with room for them (1920x1080): they open at
// their own sizes without scrolling, and the quotation editor's official
// letter gets its full width.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>

#include "core/dm1.h"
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

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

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
        settle();
        EXPECT_FALSE(e->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")));
        EXPECT_EQ(e->size(), ed.size);
        e->close();
    }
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
    settle();
    auto* titles = e->findChild<QComboBox*>(newslip::kQuotationTitleCombo);
    auto* name = e->findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
    ASSERT_TRUE(titles && name);
    const int plain = name->width();
    EXPECT_GE(plain, 150);
    EXPECT_LE(plain, 243);
    titles->setCurrentIndex(titles->count() - 1);
    emit titles->activated(titles->count() - 1);
    settle();
    EXPECT_EQ(name->width(), 709);
    // Back to a quotation: no wider than the name's own width again.
    titles->setCurrentIndex(0);
    emit titles->activated(0);
    settle();
    EXPECT_LE(name->width(), 243);
    e->close();
    TDM1::ExeIni_Write(section, QStringLiteral("공문서"), QString());
}
