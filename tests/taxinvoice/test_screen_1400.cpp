// The invoice forms on a screen of 1400x950: a consolidation's period panel
// leaves the electronic and the paper invoice form at their size, bottom and
// status line on the screen. With VIMBO_SCREENSHOTS set to a folder the test
// leaves screenshots there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>

#include "claim_fixture.h"
#include "core/ui/screenfit.h"
#include "customers/test_hub_fixture.h"
#include "invoice_forms.h"
#include "support/widgetdrive.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "taxinvoice/windows/saegummiforma.h"

using namespace vimbo;

namespace {

const struct Screen1400 {
    Screen1400() { test::useOffscreenScreen(1400, 950); }
} screen1400;

template <class Form>
void expectSizeKeptAndOnScreen(Form& f, const char* shot) {
    const QSize before = f.size();
    test::consolidateOn(f);
    ASSERT_TRUE(f.ui->pn_ILForm->isVisible());
    EXPECT_EQ(f.ui->RxCalcEdit1->value(), 22000);
    EXPECT_EQ(f.size(), before);
    const QRect free = f.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(f.geometry().marginsAdded(ui::frameAllowance(&f))));
    QWidget* bottom = f.ui->RzBitBtn7;  // 닫기[F12], on the last row of commands
    EXPECT_TRUE(free.contains(QRect(bottom->mapToGlobal(QPoint()), bottom->size())));
    test::saveShot(&f, QStringLiteral("1400_%1").arg(QString::fromLatin1(shot)));
}

}  // namespace

TEST(Screen1400, AConsolidationKeepsTheInvoiceFormsSize) {
    test::HubDb h;
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1400, 950));
    taxinvoice::registerTaxInvoiceWindows();
    test::claims::addGroup(h.conn(), 1, 11);
    h.chooseCustomer(1);
    {
        SCOPED_TRACE("electronic");
        auto f = test::shownElectronicInvoice();
        ASSERT_TRUE(f);
        expectSizeKeptAndOnScreen(*f, "PanMae_Out_SaeGum_JJ_Form_consolidated");
        auto* status = f->findChild<QLabel*>(QStringLiteral("RzPanel4"));
        ASSERT_TRUE(status);
        EXPECT_TRUE(f->screen()->availableGeometry().contains(
            QRect(status->mapToGlobal(QPoint()), status->size())));
    }
    {
        SCOPED_TRACE("paper");
        taxinvoice::TSaeGumMiFormA f(nullptr, {});
        f.show();
        expectSizeKeptAndOnScreen(f, "SaeGumMiFormA_consolidated");
    }
}
