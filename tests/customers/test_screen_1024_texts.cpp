// Texts a new user reads on a screen of exactly 1024x768, in windows opened
// from the main window as the user opens them: the settings window's locked
// business number whole beside "고치기" and its shown-only boxes read only;
// the customer list of the slip screen back from "업체목록" as it was, its
// filters whole; the electronic invoice form's two business numbers both
// written 3-2-5. With VIMBO_SCREENSHOTS set to a folder the test leaves
// screenshots there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "signin/windows/configform.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "test_hub_fixture.h"

using namespace vimbo;

namespace {

// The offscreen platform with one screen of 1024x768, set before the
// application object exists.
const struct Screen1024 {
    Screen1024() { test::useOffscreenScreen(1024, 768); }
} screen1024;

// The main window as the sign-in leaves it, at what a window manager's frame
// and a task bar leave of the screen.
void openMainWindow(TMain_Form& mf) {
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    mf.setModeCaption(QStringLiteral("단일 제품"));
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();
    mf.resize(1008, 728);
    mf.show();
    test::settle();
}

template <class T>
T* named(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

class Screen1024Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        customers::registerCustomerWindows();
        customers::registerHubWindows();
        signin::registerConfigWindows();
        taxinvoice::registerTaxInvoiceWindows();
        for (const auto& [column, value] :
             std::initializer_list<std::pair<const char*, const char*>>{
                 {"USERSANGHO", "(주)한빛상사"},
                 {"SAUPNO", "1058112343"},
                 {"E_MAIL", "shop@hanbit.kr"},
                 {"HOME_PAGE", "hanbit.kr"},
                 {"JJ_YESNO", "1"},
                 {"JJ_EMAIL", "tax@hanbit.kr"}})
            settings::setSysUser(QString::fromLatin1(column), QString::fromUtf8(value));
        h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"),
                      {{"SAUPNO", QStringLiteral("2208512349")},
                       {"NAME2", QStringLiteral("buyer@example.com")},
                       {"JAMGO_1", QStringLiteral("세별도")}});
        for (int k = 10; k < 14; ++k)
            h.addSlip(k, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1).addDays(k));
    }
    void TearDown() override {
        if (Main_Form) Main_Form->SubForm_Close_Button1Click();
    }
    test::HubDb h;
};

}  // namespace

TEST_F(Screen1024Texts, TheScreenIs1024x768) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

TEST_F(Screen1024Texts, SettingsWindowShowsTheLockedNumberWholeAndShownBoxesReadOnly) {
    TMain_Form mf;
    openMainWindow(mf);
    bool checked = false;
    test::WhenModal drive([&](QWidget* w) {
        const auto closing = qScopeGuard([w] { w->close(); });
        ASSERT_TRUE(qobject_cast<signin::TConfig_Form*>(w)) << w->objectName().toStdString();
        auto* number = named<QLineEdit>(w, "RzDBEdit7");
        auto* unlock = named<QPushButton>(w, "btBizNoUnlock");
        ASSERT_TRUE(number && unlock);
        EXPECT_EQ(number->text(), QStringLiteral("105-81-12343"));
        EXPECT_TRUE(test::showsWholeText(number)) << number->width();
        EXPECT_TRUE(unlock->isVisible());
        EXPECT_GE(unlock->geometry().left(), number->geometry().right());
        const QColor white = named<QLineEdit>(w, "RzDBEdit1")->palette().color(QPalette::Base);
        for (const char* shownOnly : {"RzDBEdit11", "RzDBEdit12"}) {
            auto* e = named<QLineEdit>(w, shownOnly);
            ASSERT_TRUE(e) << shownOnly;
            EXPECT_TRUE(e->isReadOnly()) << shownOnly;
            EXPECT_EQ(e->focusPolicy(), Qt::NoFocus) << shownOnly;
            EXPECT_NE(e->palette().color(QPalette::Base), white) << shownOnly;
        }
        EXPECT_LE(w->frameGeometry().height(), 768);
        // Taller than the screen, narrower than it: it scrolls down only.
        for (QScrollArea* area :
             w->findChildren<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")))
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the window scrolls sideways";
        test::saveShot(w, QStringLiteral("settings_1024"));
        checked = true;
    });
    mf.N34Click();
    EXPECT_TRUE(checked);
}

// The closing date's administrator prompt ("관리자" beside "기준일자") shows
// its whole title and its whole frame on the screen.
TEST_F(Screen1024Texts, TheClosingDatesAdministratorPromptShowsItsWholeTitle) {
    TMain_Form mf;
    openMainWindow(mf);
    bool prompted = false;
    test::WhenModal drive([&](QWidget* settingsWindow) {
        const auto closing = qScopeGuard([settingsWindow] { settingsWindow->close(); });
        auto* admin = named<QPushButton>(settingsWindow, "RzBitBtn7");
        ASSERT_TRUE(admin);
        EXPECT_EQ(admin->text(), QStringLiteral("관리자"));
        test::WhenModal prompt([&](QWidget* w) {
            prompted = true;
            EXPECT_EQ(w->objectName(), QStringLiteral("TPass_ADM_Fm"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral("비밀번호변경"));
            EXPECT_GE(w->width(), ui::titleBarWidth(w)) << "the title is cut";
            const QRect framed = w->geometry().marginsAdded(ui::frameAllowance(w));
            EXPECT_TRUE(w->screen()->availableGeometry().contains(framed));
            test::saveShot(w, QStringLiteral("admin_prompt_1024"));
            named<QPushButton>(w, "RzBitBtn1")->click();
        });
        admin->click();
        EXPECT_TRUE(prompt.fired);
    });
    mf.N34Click();
    EXPECT_TRUE(drive.fired);
    EXPECT_TRUE(prompted);
}

// The settings window scrolls on the page that needs it and only there: the
// first page shows whole with no bar and "닫기[F12]" in sight, the longest
// page scrolls down (never sideways), and back on the first the bar is gone.
TEST_F(Screen1024Texts, SettingsWindowScrollsOnlyOnThePageThatNeedsIt) {
    TMain_Form mf;
    openMainWindow(mf);
    bool checked = false;
    test::WhenModal drive([&](QWidget* w) {
        const auto closing = qScopeGuard([w] { w->close(); });
        auto* area = w->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea"));
        auto* pages = named<QTabWidget>(w, "RzPageControl1");
        auto* close = named<QPushButton>(w, "RzBitBtn1");
        ASSERT_TRUE(area && pages && close);
        ASSERT_EQ(close->text(), QStringLiteral("닫기[F12]"));
        QScrollBar* down = area->verticalScrollBar();
        EXPECT_FALSE(down->isVisible()) << "a bar at opening";
        int scrolling = 0;
        for (const int page : {0, 1, 2, 3, 4, 0}) {
            SCOPED_TRACE(page);
            pages->setCurrentIndex(page);
            test::settle();
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            const int content = area->widget()->layout()->totalMinimumSize().height();
            const bool needs = content > area->viewport()->height() + 1;
            EXPECT_EQ(down->isVisible(), needs) << content << " in " << area->height();
            if (page == 0) {
                EXPECT_FALSE(needs) << "the first page is short";
            }
            // A bar never scrolls over empty space: its range is what the
            // page needs beyond the window.
            if (down->isVisible()) {
                ++scrolling;
                EXPECT_LE(down->maximum(), content - area->viewport()->height());
                test::saveShot(w, QStringLiteral("settings_1024_page%1").arg(page));
            } else {
                EXPECT_EQ(area->widget()->height(), area->viewport()->height());
                EXPECT_TRUE(w->rect().contains(QRect(close->mapTo(w, QPoint()), close->size())));
            }
            EXPECT_LE(w->frameGeometry().bottom(), 767);
        }
        EXPECT_FALSE(down->isVisible());  // the first page again
        EXPECT_GE(scrolling, 1);          // the longest page needs more than the screen
        checked = true;
    });
    mf.N34Click();
    EXPECT_TRUE(checked);
}

TEST_F(Screen1024Texts, CustomerListComesBackFromItsButtonAsItWas) {
    TMain_Form mf;
    openMainWindow(mf);
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->click();  // the slip screen
    test::settle();
    auto* list = named<QFrame>(&mf, "RzSizePanel3");
    auto* toggle = named<QPushButton>(&mf, "RzBitBtn44");
    ASSERT_TRUE(list && toggle);
    ASSERT_EQ(toggle->text(), QStringLiteral("업체목록"));
    // The filters of the list, each showing its choice whole.
    auto filterWidths = [&] {
        QList<int> widths;
        for (QComboBox* c : named<QFrame>(&mf, "Go_RzPanel_List")->findChildren<QComboBox*>()) {
            if (!c->isVisible()) continue;
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.currentText = c->currentText();
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o,
                                                           QStyle::SC_ComboBoxEditField, c);
            EXPECT_LE(c->fontMetrics().horizontalAdvance(c->currentText()), field.width())
                << c->objectName().toStdString();
            widths << c->width();
        }
        return widths;
    };
    const int width = list->width();
    const QList<int> filters = filterWidths();
    ASSERT_EQ(filters.size(), 3);
    toggle->click();
    test::settle();
    EXPECT_EQ(list->width(), customers::TMain_GoGaek_Form::kCollapsed);
    toggle->click();
    test::settle();
    EXPECT_EQ(list->width(), width);
    EXPECT_EQ(filterWidths(), filters);
    test::saveShot(&mf, QStringLiteral("main_after_list_button_twice_1024"));
}

TEST_F(Screen1024Texts, ElectronicInvoiceFormWritesBothNumbers325) {
    TMain_Form mf;
    openMainWindow(mf);
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->click();
    test::settle();
    ASSERT_TRUE(customers::Main_GoGaek_Form);
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
    bool checked = false;
    test::WhenModal drive([&](QWidget* w) {
        const auto closing = qScopeGuard([w] { w->close(); });
        auto* own = named<QLabel>(w, "DBText_SaUpNo");
        auto* buyer = named<QLineEdit>(w, "FlatEdit1");
        ASSERT_TRUE(own && buyer) << w->objectName().toStdString();
        EXPECT_EQ(own->text(), QStringLiteral("105-81-12343"));
        EXPECT_EQ(buyer->text(), QStringLiteral("220-85-12349"));
        EXPECT_LE(w->frameGeometry().height(), 768);
        // Every box of the supplier's block, filled or empty, has room to be
        // read, and the buyer's name still shows whole.
        EXPECT_TRUE(test::showsWholeText(named<QLineEdit>(w, "FlatEdit2")));
        const int number = own->fontMetrics().horizontalAdvance(own->text());
        EXPECT_GE(own->contentsRect().width(), number) << own->width();
        for (const char* box :
             {"DBText_UserSangHo", "DBText_UserName", "DBText_UpTae", "DBText_JungMuk"}) {
            auto* l = named<QLabel>(w, box);
            ASSERT_TRUE(l) << box;
            EXPECT_GE(l->width(), number / 2) << box;
        }
        test::saveShot(w, QStringLiteral("einvoice_form_1024"));
        checked = true;
    });
    customers::Main_GoGaek_Form->RzBitBtn43Click();  // 수동매출계산발행
    EXPECT_TRUE(checked);
    // What is stored stays as it was typed.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT SAUPNO FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toString(),
              QStringLiteral("2208512349"));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT SAUPNO FROM SYSUSER")).toString(),
              QStringLiteral("1058112343"));
}
