// The windows a new user meets first, on a screen of exactly 1024x768: the
// customer window in the main window, the customer edit window and the slip
// editors show every command button without scrolling, the customer window's
// slip and line grids and the four editors' line grids show at least six rows
// each, the covered slip's notice fits without scrolling, and the editors'
// customer panels keep every value readable. With VIMBO_SCREENSHOTS set to a folder the
// test leaves screenshots there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/slips/invoicenotice.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "covered_editor.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/hubqueries.h"
#include "customers/windows/gogaekform2.h"
#include "customers/windows/registercustomers.h"
#include "purchases/windows/registerpurchases.h"
#include "reports/windows/registerreports.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/registersales.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/claim_fixture.h"
#include "taxinvoice/invoice_forms.h"
#include "taxinvoice/windows/managementforms.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "test_hub_fixture.h"

using namespace vimbo;

namespace {

// The offscreen platform with one screen of 1024x768, set before the
// application object exists.
const struct Screen1024 {
    Screen1024() { test::useOffscreenScreen(1024, 768); }
} screen1024;

void signIn(TMain_Form& mf) {
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();
}

// Each named control is there, shown, and lies inside the window.
void expectNamedInside(QWidget* window, std::initializer_list<const char*> names,
                       int minWidth = 0) {
    for (const char* name : names) {
        QWidget* c = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(c) << name;
        EXPECT_TRUE(c->isVisible()) << name;
        if (minWidth > 0) {
            EXPECT_GE(c->width(), minWidth) << name;
        }
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        EXPECT_TRUE(window->rect().contains(r)) << name;
    }
}

// Every shown command button of the window lies inside the screen, and the
// window does not scroll.
void expectCommandsOnScreen(QWidget* window) {
    const QRect screen(0, 0, 1024, 768);
    EXPECT_FALSE(window->findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")))
        << "the window scrolls";
    EXPECT_LE(window->width(), 1024);
    EXPECT_LE(window->height(), 768);
    int seen = 0;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->objectName().isEmpty()) continue;
        if (b->objectName().startsWith(QLatin1String("qt_"))) continue;  // scroll bar parts
        if (!qobject_cast<QPushButton*>(b) && !b->inherits("QToolButton")) continue;
        const QRect r(b->mapTo(window, QPoint(0, 0)) + window->geometry().topLeft(), b->size());
        EXPECT_TRUE(screen.contains(r)) << b->objectName().toStdString() << " at " << r.x() << ","
                                        << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GT(r.width(), 10) << b->objectName().toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// The whole window lies on the screen's free area with the frame a desktop
// draws around it (title bar to bottom edge); nothing of it scrolls sideways;
// every shown button shows its whole text and lies in sight, not under the
// edge of a scrolled area.
void expectWholeOnScreen(QWidget* w) {
    const QRect free = w->screen()->availableGeometry();
    const QRect framed = w->geometry().marginsAdded(ui::frameAllowance(w));
    EXPECT_TRUE(free.contains(framed)) << "framed " << framed.x() << "," << framed.y() << " "
                                       << framed.width() << "x" << framed.height();
    EXPECT_TRUE(free.contains(w->frameGeometry()));
    for (QScrollArea* area : w->findChildren<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")))
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the window scrolls sideways";
    int seen = 0;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        ++seen;
        const std::string name = b->objectName().toStdString() + " " + b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << name << " cut";
        for (QWidget* in = b->parentWidget(); in && in != w->parentWidget();
             in = in->parentWidget())
            EXPECT_TRUE(in->rect().contains(QRect(b->mapTo(in, QPoint()), b->size())))
                << name << " out of sight in " << in->objectName().toStdString();
    }
    EXPECT_GT(seen, 0);
}

// Texts of customer 1 as long as a shop's: the editors' customer panel clips
// them instead of widening the window.
void giveLongTexts(test::HubDb& h) {
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET TEL1 = '02-1234-5678', HANDPHON = "
                                    "'010-1234-5678', GITA1 = ?, SAUP_GOGAEKNAME = ?, "
                                    "GO_JIYEG_S = ?, DAMDANGNAME_S = ? WHERE GOGAEKCOUNT = 1"),
                     {QStringLiteral("매월 말일 결제, 세금계산서는 본사 경리팀 메일로 발송"),
                      QStringLiteral("주식회사 가나다라마바사상사 본점"),
                      QStringLiteral("경기도 수원시 팔달구"), QStringLiteral("김영업 과장")});
}

// Every value of an editor's customer panel can be read: it has at least a
// mobile number's width, and a text cut at its edge is whole in its tooltip.
void expectCustomerValuesReadable(QWidget* editor) {
    auto* panel = editor->findChild<QGroupBox*>(QStringLiteral("RzGroupBox2"));
    ASSERT_TRUE(panel);
    const QString mobile = QStringLiteral("010-1234-5678");
    int values = 0;
    for (QLabel* value : panel->findChildren<QLabel*>()) {
        const QString name = value->objectName();
        if (!name.startsWith(QLatin1String("Go_")) && !name.startsWith(QLatin1String("RzDBLabel")))
            continue;
        ++values;
        const int room = value->contentsRect().width();
        EXPECT_TRUE(value->isVisible()) << name.toStdString();
        EXPECT_GE(room, value->fontMetrics().horizontalAdvance(mobile)) << name.toStdString();
        // Cut texts end in an ellipsis and are whole in the tooltip.
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), room)
            << name.toStdString();
        if (value->text() != value->toolTip()) {
            EXPECT_TRUE(value->text().endsWith(QChar(0x2026))) << name.toStdString();
            EXPECT_TRUE(value->toolTip().startsWith(value->text().chopped(1)))
                << name.toStdString();
        }
    }
    EXPECT_GE(values, 10);
    auto* phone = panel->findChild<QLabel*>(QStringLiteral("Go_HandPhon"));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->text(), mobile);
}

int rowsShown(ui::TkccxGrid* g) {
    QTableView* v = g->view();
    return v->viewport()->height() / std::max(1, v->verticalHeader()->defaultSectionSize());
}

}  // namespace

TEST(Screen1024, TheScreenIs1024x768) {
    test::hubApp();
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

TEST(Screen1024, CustomerWindowShowsItsCommandsAndSixRowsPerGrid) {
    test::HubDb h;
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    for (int k = 10; k < 20; ++k)
        h.addSlip(k, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1).addDays(k));
    TMain_Form mf;
    signIn(mf);
    // What a window manager's frame and a task bar leave of the screen.
    mf.resize(1008, 728);
    mf.show();
    test::settle();
    ASSERT_EQ(mf.size(), QSize(1008, 728));
    for (const char* opener : {"RzBitBtn19", "A_RzBitBtn23"}) {  // slip mode, customer mode
        SCOPED_TRACE(opener);
        mf.buttonNamed(QString::fromLatin1(opener))->click();
        test::settle();
        expectCommandsOnScreen(&mf);
        if (QString::fromLatin1(opener) == QLatin1String("RzBitBtn19")) {
            for (const char* grid : {"TOP_dbgd_1", "SB_dbgd"}) {
                auto* g = mf.findChild<ui::TkccxGrid*>(QString::fromLatin1(grid));
                ASSERT_TRUE(g) << grid;
                EXPECT_TRUE(g->isVisible()) << grid;
                EXPECT_GE(rowsShown(g), 6) << grid;
            }
        }
        test::saveShot(&mf, QStringLiteral("1024_%1").arg(QString::fromLatin1(opener)));
    }
    mf.SubForm_Close_Button1Click();
}

TEST(Screen1024, CustomerEditWindowShowsItsCommands) {
    test::HubDb h;
    customers::registerCustomerWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    h.chooseCustomer(1);
    db::Dataset& go = h.ds("Go_Query1");
    customers::TGoGaek_Form_2 w;
    ui::prepareWindow(&w);
    go.edit();
    w.loadColours();
    w.show();
    test::settle();
    expectCommandsOnScreen(&w);
    test::saveShot(&w, QStringLiteral("1024_GoGaek_Form_2"));
    go.cancel();
}

TEST(Screen1024, SalesEditorShowsItsCommands) {
    test::HubDb h;
    customers::registerHubWindows();
    sales::registerSalesWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    giveLongTexts(h);
    h.addSlip(30, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 30));
    std::unique_ptr<QWidget> e(openWindow(customers::newslip::kSaleEditor));
    ASSERT_TRUE(e);
    e->show();
    test::settle();
    expectCommandsOnScreen(e.get());
    expectWholeOnScreen(e.get());
    expectNamedInside(e.get(), {"RzBitBtn6", "RzBitBtn4", "RzRadioGroup1", "RzBitBtn3", "bt_Insert",
                                "bt_JaePum"});
    expectCustomerValuesReadable(e.get());
    test::saveShot(e.get(), QStringLiteral("1024_PanMae_IN_Form"));
    e->close();
}

TEST(Screen1024, PurchaseEditorShowsItsCommands) {
    test::HubDb h;
    customers::registerHubWindows();
    purchases::registerPurchaseWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    giveLongTexts(h);
    h.addSlip(31, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 31));
    std::unique_ptr<QWidget> e(openWindow(customers::newslip::kPurchaseEditor));
    ASSERT_TRUE(e);
    e->show();
    test::settle();
    expectCommandsOnScreen(e.get());
    expectWholeOnScreen(e.get());
    expectNamedInside(e.get(), {"RzBitBtn6", "RzBitBtn4", "RzBitBtn3", "bt_Insert", "bt_JaePum"});
    expectCustomerValuesReadable(e.get());
    test::saveShot(e.get(), QStringLiteral("1024_MaeIB_IN_Form"));
    e->close();
}

// The quotation and interior editors as the customer window opens them: on a
// screen of 1024x768 every command is on screen without scrolling; the input
// row keeps every field.
TEST(Screen1024, QuotationAndInteriorEditorsShowTheirCommands) {
    test::HubDb h;
    customers::registerHubWindows();
    purchases::registerPurchaseWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    giveLongTexts(h);
    h.chooseCustomer(1);
    for (const QString& form :
         {customers::newslip::kQuotationEditor, customers::newslip::kInteriorEditor}) {
        SCOPED_TRACE(form.toStdString());
        std::unique_ptr<QWidget> e(openWindow(form));
        ASSERT_TRUE(e);
        e->show();
        test::settle();
        expectCommandsOnScreen(e.get());
        expectWholeOnScreen(e.get());
        expectNamedInside(
            e.get(),
            {"RzBitBtn10", "RzBitBtn4", "RzBitBtn1", "RzBitBtn2", "RzBitBtn3", "RzEdit2", "RzEdit3",
             "CurrencyEdit3", "eDanWi", "CurrencyEdit2", "CurrencyEdit4", "eBigo"},
            40);
        expectCustomerValuesReadable(e.get());
        test::saveShot(e.get(), QStringLiteral("1024_") + form);
        // Maximised it takes the whole screen, its commands still on it.
        e->showMaximized();
        test::settle();
        expectCommandsOnScreen(e.get());
        e->close();
    }
}

// The totals windows in the main window on this screen: the window does not
// scroll sideways, and every figure (a total receivable of 50,000,000 among
// them) shows whole.
TEST(Screen1024, TheTotalsWindowsShowTheirFiguresWhole) {
    test::HubDb h;
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    reports::registerReportWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"),
                  {{"TOTALMISUPAY", 50000000.0},
                   {"DAMDANGNAME_S", QStringLiteral("김영업")},
                   {"GO_JIYEG_S", QStringLiteral("경기")},
                   {"GOGUBUN_S", QStringLiteral("도매")}});
    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 12345678, TOP_PANMAE_PAY = 12345678, "
                       "TOP_PANMAE_MISU_PAY = 12345678, TOPGITAN2 = 11223344, TOPGITAN1 = 1122334, "
                       "T28N1 = 50000000, TOP_DAMDANGNAME_S = '김영업', TOP_GO_JIYEG_S = '경기', "
                       "TOP_GOGUBUN_S = '도매', TOP_GOGAEKNAME = '가나다라마바사상사 주식회사', "
                       "JAEPUM_SAEBU_CHANGGO_INT = 1, TOP_CHAMGO_GUBUN_S = '일반' "
                       "WHERE PANMAE_TOP_COUNT = 10"));
    TMain_Form mf;
    signIn(mf);
    mf.resize(1008, 728);
    mf.show();
    test::settle();
    for (const char* item :
         {"MenuItem3", "MenuItem5", "N8", "MenuItem6", "N299", "N14", "N3", "MenuItem9"}) {
        SCOPED_TRACE(item);
        QAction* a = mf.actionNamed(QString::fromLatin1(item));
        ASSERT_TRUE(a);
        a->trigger();
        test::settle();
        ASSERT_TRUE(mf.subScreen());
        // The window's content is docked in the main window.
        auto shown = [&](auto* type, const char* name) {
            using W = std::remove_pointer_t<decltype(type)>;
            for (W* w : mf.findChildren<W*>(QString::fromLatin1(name)))
                if (w->isVisible()) return w;
            return static_cast<W*>(nullptr);
        };
        QDateEdit* from = shown(static_cast<QDateEdit*>(nullptr), "PanMae_DateEdit1");
        QPushButton* run = shown(static_cast<QPushButton*>(nullptr), "RzBitBtn89");
        ASSERT_TRUE(from && run);
        from->setDate(QDate(2024, 5, 1));
        run->click();
        test::settle();
        EXPECT_EQ(mf.size(), QSize(1008, 728));
        // Nothing of the docked window is cut off at the right: its close
        // button lies whole inside the main window.
        for (QWidget* panel : mf.findChildren<QWidget*>(QStringLiteral("SUB_RzPanel1"))) {
            if (!panel->isVisible()) continue;
            EXPECT_LE(panel->minimumSizeHint().width(), panel->width());
            auto* close = panel->findChild<QPushButton*>(QStringLiteral("RzBitBtn65"));
            ASSERT_TRUE(close);
            EXPECT_TRUE(mf.rect().contains(QRect(close->mapTo(&mf, QPoint()), close->size())));
        }
        for (QScrollArea* area : mf.findChildren<QScrollArea*>()) {
            if (!area->isVisible()) continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << area->objectName().toStdString() << " scrolls sideways";
        }
        // A figure fits its box, or is drawn smaller to fit but still readable.
        int figures = 0, smaller = 0;
        for (QLabel* l : mf.findChildren<QLabel*>()) {
            static const QRegularExpression digit(QStringLiteral("[0-9]"));
            if (!l->isVisible() || l->wordWrap() || !l->text().contains(digit)) continue;
            ++figures;
            const int text = l->fontMetrics().horizontalAdvance(l->text());
            const int room = l->contentsRect().width();
            if (text <= room) continue;
            ++smaller;
            EXPECT_TRUE(l->property("shrinksToFit").toBool())
                << l->objectName().toStdString() << " cuts \"" << l->text().toStdString() << "\"";
            EXPECT_GE(l->font().pointSizeF() * room / text, 7.0)
                << l->objectName().toStdString() << " too small for \"" << l->text().toStdString()
                << "\"";
        }
        EXPECT_GT(figures, 0);
        if (std::string(item) == "MenuItem3") {
            EXPECT_GT(smaller, 0);  // 12,345,678 in a short box
        }
        test::saveShot(&mf, QStringLiteral("1024_totals_%1").arg(QString::fromLatin1(item)));
        mf.SubForm_Close_Button1Click();
        test::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The invoice management windows as the main window opens them on this screen
// (maximised, as the program shows it here), with invoices listed: each of
// their pages shows whole, without sideways scrolling, every button whole.
TEST(Screen1024, TheInvoiceManagementWindowsShowWhole) {
    test::HubDb h;
    taxinvoice::registerTaxInvoiceWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"), {{"SAUPNO", "123-45-67890"}});
    for (int k = 0; k < 8; ++k) {
        const int kind = 16 + k % 4;
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
                           "PANMAEDATE, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, NCACHE, "
                           "LOGIN_NAME, TOP_SG_SERIALNUM) VALUES (?, 1, ?, ?, ?, '1', ?, ?, ?, "
                           "12345678, 1234567, 13580245, ?, '관리자', ?)"),
            {100 + k, kind, QString::number(kind), kind, 100 + k, QDate(2024, 5, 2 + k),
             QStringLiteral("사무용품 외 여러 가지 품목 묶음"), k % 2 ? 0 : 13580245,
             // Paper invoices have no serial.
             kind >= 18 ? QVariant(QStringLiteral("V_D20240520101010_%1").arg(k)) : QVariant()});
    }
    for (const bool electronic : {true, false}) {
        SCOPED_TRACE(electronic ? "electronic" : "paper");
        settings::setSysUser(QStringLiteral("JJ_YESNO"),
                             electronic ? QStringLiteral("1") : QStringLiteral("0"));
        auto mf = test::signedInMainWindow();
        mf->setWindowState(Qt::WindowMaximized);
        mf->show();
        test::settle();
        bool checked = false;
        test::WhenModal drive([&](QWidget* m) {
            test::settle();
            if (auto* w = qobject_cast<taxinvoice::TMain_SaeGum_JJ_Form*>(m)) {
                for (int page = 0; page < 4; ++page) {
                    SCOPED_TRACE(page);
                    if (page < 3) {
                        w->ui->pc->setCurrentIndex(0);
                        w->ui->JJ_PC->setCurrentIndex(page);
                    } else {
                        w->ui->pc->setCurrentIndex(1);
                    }
                    test::settle();
                    expectWholeOnScreen(w);
                    test::saveShot(w, QStringLiteral("1024_Main_SaeGum_JJ_Form_%1").arg(page));
                }
            } else {
                expectWholeOnScreen(m);
                test::saveShot(m, QStringLiteral("1024_Main_SaeGum_Form"));
            }
            checked = true;
            m->close();
        });
        mf->RzBitBtn31Click();
        EXPECT_TRUE(checked);
        Sub_Screen_Name.clear();
    }
}

// An electronic invoice over a period: "세금계산서 적용" shows the period's
// panel and the window keeps its size, its status line on the screen.
TEST(Screen1024, TheConsolidatedElectronicInvoiceKeepsItsSize) {
    test::HubDb h;
    taxinvoice::registerTaxInvoiceWindows();
    test::claims::addGroup(h.conn(), 1, 11);
    h.chooseCustomer(1);
    auto f = test::shownElectronicInvoice();
    ASSERT_TRUE(f);
    const QSize before = f->size();
    expectWholeOnScreen(f.get());
    test::consolidateOn(*f);
    ASSERT_TRUE(f->ui->pn_ILForm->isVisible());
    EXPECT_EQ(f->ui->RxCalcEdit1->value(), 22000);
    EXPECT_EQ(f->size(), before);
    expectWholeOnScreen(f.get());
    expectNamedInside(f.get(), {"pn_ILForm", "bt_ILClose", "RzBitBtn7", "RzPanel4"});
    test::saveShot(f.get(), QStringLiteral("1024_PanMae_Out_SaeGum_JJ_Form_consolidated"));
    // Its "닫기" hides the panel; the window stays as it is.
    f->ui->bt_ILClose->click();
    test::settle();
    EXPECT_EQ(f->size(), before);
}

// The purchase and sales editors' input row: a size caption that carries an
// earlier price's date (the purchase editor's lookup of a product bought
// before from this supplier writes one) is cut to its column, whole in its
// tooltip; the fields after it stay where they were.
TEST(Screen1024, TheSizeCaptionKeepsTheInputRowInPlace) {
    test::HubDb h;
    customers::registerHubWindows();
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.addSlip(31, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    h.addSlip(30, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    // The supplier's earlier purchase of the bolt, and its price level.
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, MAEIBDANGA, MAECHULDANGA, "
        "HEUNJAEGO, JAE_STOP) VALUES (12, '볼트 M10', 'S', 'EA', 150, 999, 50, '사용')"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, "
        "DANGA, PANMAEDATE, S_JAEPUM_NAME, SAEBU_GIBUN_NAME) VALUES (5001, 999, 1, 12, 6, 133, "
        "'2024-05-02', '볼트 M10', '매입')"));
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = '이전 단가' WHERE GOGAEKCOUNT = 1"));
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
    h.chooseCustomer(1);
    const QString dated = QStringLiteral("규   격(2024-05-02 이전단가)");
    for (const auto& [form, slip] : {std::pair{customers::newslip::kPurchaseEditor, 31},
                                     std::pair{customers::newslip::kSaleEditor, 30}}) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), slip));
        std::unique_ptr<QWidget> e(openWindow(form));
        ASSERT_TRUE(e);
        e->show();
        test::settle();
        auto* caption = e->findChild<QLabel*>(QStringLiteral("Label17"));
        ASSERT_TRUE(caption);
        auto at = [&](const char* name) {
            QWidget* c = e->findChild<QWidget*>(QString::fromLatin1(name));
            return c ? QRect(c->mapTo(e.get(), QPoint()), c->size()) : QRect();
        };
        const QRect quantity = at("CurrencyEdit3"), price = at("CurrencyEdit2"),
                    size = at("RzEdit3"), name = at("RzEdit2");
        const QSize window = e->size();
        if (form == customers::newslip::kPurchaseEditor) {
            e->findChild<QLineEdit*>(QStringLiteral("RzEdit2"))->setText(QStringLiteral("M10"));
            QAction* find = e->findChild<QAction*>(QStringLiteral("RzEdit2Find"));
            ASSERT_TRUE(find);
            find->trigger();
            test::settle();
            EXPECT_EQ(caption->text(), dated);
        }
        for (const QString& text : {dated, QStringLiteral("규   격")}) {
            if (form != customers::newslip::kPurchaseEditor || text != dated)
                caption->setText(text);
            test::settle();
            EXPECT_EQ(at("CurrencyEdit3"), quantity);
            EXPECT_EQ(at("CurrencyEdit2"), price);
            EXPECT_EQ(at("RzEdit3"), size);
            EXPECT_EQ(at("RzEdit2"), name);
            EXPECT_EQ(e->size(), window);
            // The caption keeps to its field's column.
            EXPECT_LE(caption->width(), size.width() + 8);
            caption->grab();  // drawn: a cut caption has its whole text in the tooltip
            const bool cut =
                caption->fontMetrics().horizontalAdvance(text) > caption->contentsRect().width();
            EXPECT_EQ(caption->toolTip(), cut ? text : QString()) << text.toStdString();
        }
        caption->setText(dated);
        test::settle();
        test::saveShot(e.get(), QStringLiteral("1024_%1_dated_size_caption").arg(form));
        e->close();
    }
}

// The four editors on a slip of eight lines, as a line save leaves them (the
// last line current): the line grid shows at least six lines, its column
// titles whole and above the first row, and the first line still in sight
// with the sixth current.
TEST(Screen1024, TheEditorsShowSixLinesUnderWholeTitles) {
    test::HubDb h;
    customers::registerHubWindows();
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    giveLongTexts(h);
    const struct {
        QString form;
        int key, kind;
        const char* kindText;
    } editors[] = {
        {customers::newslip::kSaleEditor, 30, 5, "판 매"},
        {customers::newslip::kPurchaseEditor, 31, 6, "구 매"},
        {customers::newslip::kQuotationEditor, 32, 9, "견적서"},
        {customers::newslip::kInteriorEditor, 33, 9, "견적서"},
    };
    for (const auto& ed : editors) {
        h.addSlip(ed.key, 1, ed.kind, QString::fromUtf8(ed.kindText), QDate(2024, 5, 10));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {ed.key});
        for (int n = 1; n <= 8; ++n)
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN) VALUES (?, ?, "
                               "?, ?, 1, 1000, 1000, ?)"),
                {ed.key * 100 + n, ed.key, n, QStringLiteral("품목%1").arg(n), ed.kind});
    }
    h.chooseCustomer(1);
    for (const auto& ed : editors) {
        SCOPED_TRACE(ed.form.toStdString());
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), ed.key));
        customers::hub::reloadLines(h.dm());
        std::unique_ptr<QWidget> e(openWindow(ed.form));
        ASSERT_TRUE(e);
        e->show();
        test::settle();
        auto* grid = e->findChild<ui::TkccxGrid*>(QStringLiteral("SB_dbgd"));
        ASSERT_TRUE(grid);
        QTableView* v = grid->view();
        ASSERT_EQ(v->model()->rowCount(), 8);
        expectCommandsOnScreen(e.get());
        expectWholeOnScreen(e.get());
        EXPECT_GE(rowsShown(grid), 6);
        QHeaderView* titles = v->horizontalHeader();
        EXPECT_GE(titles->height(), titles->sizeHint().height());
        EXPECT_LE(titles->geometry().bottom(), v->viewport()->geometry().top());
        v->selectRow(5);
        v->scrollTo(v->model()->index(5, 1));
        test::settle();
        EXPECT_GE(v->visualRect(v->model()->index(0, 1)).top(), 0)
            << "the first line scrolled away";
        test::saveShot(e.get(), QStringLiteral("1024_lines_%1").arg(ed.form));
        e->close();
    }
}

// Every control of an editor's header keeps the height it needs and lies
// whole in the header: none is squeezed by a notice beside it.
void expectHeaderWhole(QWidget* editor) {
    auto* header = editor->findChild<QWidget*>(QStringLiteral("RzPanel6"));
    ASSERT_TRUE(header);
    int seen = 0;
    for (QWidget* c : header->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->objectName().isEmpty() ||
            c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++seen;
        const std::string name = c->objectName().toStdString();
        EXPECT_GE(c->height(), c->minimumSizeHint().height()) << name << " squeezed";
        const QRect r(c->mapTo(header, QPoint()), c->size());
        EXPECT_TRUE(header->rect().contains(r)) << name << " cut";
    }
    EXPECT_GT(seen, 10);
    // The VAT mode reads whole, its four choices in it.
    auto* vat = header->findChild<QGroupBox*>(QStringLiteral("RzComboBox1"));
    ASSERT_TRUE(vat);
    EXPECT_GE(vat->height(), vat->sizeHint().height());
    for (QWidget* choice : vat->findChildren<QWidget*>()) {
        if (!choice->isVisible()) continue;
        EXPECT_TRUE(
            vat->contentsRect().contains(QRect(choice->mapTo(vat, QPoint()), choice->size())))
            << choice->objectName().toStdString();
    }
}

// The sales and purchase editors of a slip covered by an invoice, with the
// longest notice (a batch electronic invoice with its serial and a send not
// settled) and a short one (a paper invoice of its own): the notice panel,
// with "발행취소" in the sales editor, shows without the window scrolling;
// every header control keeps its height, the VAT mode among them; a notice
// longer than its room scrolls, whole in its tooltip; the product panel is
// whole, whether the opener shows the notice before the window shows or after.
TEST(Screen1024, TheCoveredSlipsEditorsShowTheirNoticeAndWholeHeaders) {
    test::HubDb h;
    customers::registerHubWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    giveLongTexts(h);
    test::addCoveredSlips(h);
    InvoiceHold batch = test::longestInvoiceHold();
    InvoiceHold paper;
    paper.own = true;
    paper.date = QDate(2024, 5, 31);
    for (const auto& ed : test::kCoveredEditors)
        for (const InvoiceHold* hold : {&batch, &paper})
            for (const bool later : {false, true}) {
                SCOPED_TRACE(ed.form.toStdString() + (hold == &batch ? " batch" : " paper") +
                             (later ? " shown later" : " shown at opening"));
                std::unique_ptr<QWidget> e = test::openCoveredEditor(h, ed, *hold, later);
                ASSERT_TRUE(e);
                const QStringList lines = invoiceLockNoticeOf(*hold, ed.sale);
                auto* notice = e->findChild<QWidget*>(QStringLiteral("pn_ILForm"));
                ASSERT_TRUE(notice && notice->isVisible());
                expectCommandsOnScreen(e.get());
                expectWholeOnScreen(e.get());
                expectHeaderWhole(e.get());
                expectNamedInside(e.get(), {"pn_ILForm", "RzGroupBox3", "JP_DB_1", "SB_dbgd"});
                if (ed.sale) expectNamedInside(e.get(), {"RzBitBtn13"});
                auto* products = e->findChild<QWidget*>(QStringLiteral("RzGroupBox3"));
                EXPECT_GE(products->height(), products->minimumSizeHint().height());
                // The notice: at least its heading and two lines in sight, the
                // rest by scrolling, and the whole of it in the tooltip. What
                // to do (the take-back and where) shows first, under the
                // heading, whole without scrolling; which invoice after it.
                auto* area = notice->findChild<QScrollArea*>(QStringLiteral("NoticeArea"));
                ASSERT_TRUE(area);
                EXPECT_GE(area->viewport()->height(), 3 * area->fontMetrics().lineSpacing());
                EXPECT_EQ(
                    area->toolTip(),
                    QStringList({lines.at(0), lines.at(2), lines.at(1)}).join(QLatin1Char('\n')));
                for (const char* shown : {"RzLabel11", "RzLabel13"}) {
                    auto* line = area->widget()->findChild<QLabel*>(QString::fromLatin1(shown));
                    ASSERT_TRUE(line) << shown;
                    const QRect at(line->mapTo(area->viewport(), QPoint()), line->size());
                    EXPECT_TRUE(area->viewport()->rect().contains(at))
                        << shown << " out of sight: " << line->text().toStdString();
                }
                auto* what = area->widget()->findChild<QLabel*>(QStringLiteral("RzLabel13"));
                auto* which = area->widget()->findChild<QLabel*>(QStringLiteral("RzLabel12"));
                EXPECT_LT(what->y(), which->y());
                const QScrollBar* bar = area->verticalScrollBar();
                EXPECT_EQ(area->widget()->height(), area->viewport()->height() + bar->maximum());
                if (bar->maximum() > 0) {
                    EXPECT_EQ(area->viewport()->height() % area->fontMetrics().lineSpacing(), 0)
                        << "a line shown cut in half";
                }
                EXPECT_GE(area->widget()->height(),
                          area->widget()->layout()->minimumSize().height());
                test::saveShot(e.get(), QStringLiteral("1024_%1_covered_%2_%3")
                                            .arg(ed.form)
                                            .arg(hold == &batch ? "batch" : "paper")
                                            .arg(later));
                e->close();
            }
}

namespace {

// The window's frame, as a window manager draws it around the window, lies
// on the screen's free area, and the window is as wide as its title bar needs
// (or as the screen allows).
void expectFrameAndTitleWhole(QWidget* w) {
    const QRect free = w->screen()->availableGeometry();
    const QRect framed = w->geometry().marginsAdded(ui::frameAllowance(w));
    EXPECT_TRUE(free.contains(framed))
        << w->objectName().toStdString() << " framed " << framed.x() << "," << framed.y() << " "
        << framed.width() << "x" << framed.height();
    EXPECT_GE(w->width(), std::min(ui::titleBarWidth(w), ui::screenRoom(w).width()))
        << w->objectName().toStdString() << " cuts its title";
}

}  // namespace

// The first window a clerk opens after signing in, "자료집계 날짜별", shows
// its whole frame on the screen from its first showing: docked in the main
// window as the first view, or as a window of its own over another view; a
// plain window opened modally (in a dialog made for it) keeps its frame on
// the screen even when asked for a size larger than the screen.
TEST(Screen1024, TheFirstWindowsFrameIsWholeDockedOrSeparate) {
    test::HubDb h;
    customers::registerHubWindows();
    customers::registerCustomerWindows();
    reports::registerReportWindows();
    h.addCustomer(1, QStringLiteral("가나다라마바사상사 주식회사"));
    TMain_Form mf;
    signIn(mf);
    mf.setWindowState(Qt::WindowMaximized);
    mf.show();
    test::settle();

    // Docked: the view lies inside the main window.
    mf.MenuItem3Click();
    test::settle();
    QWidget* docked = mf.subScreen();
    ASSERT_TRUE(docked);
    EXPECT_EQ(mf.findChild<QScrollArea*>(QStringLiteral("ScreenFit_ScrollArea")), nullptr);
    mf.SubForm_Close_Button1Click();
    test::settle();

    // Separate, over the customer window docked first.
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->click();
    test::settle();
    bool seen = false;
    test::WhenModal look([&](QWidget* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("자료집계 날짜별"));
        expectFrameAndTitleWhole(w);
        test::saveShot(w, QStringLiteral("1024_date_totals_separate"));
        w->close();
    });
    mf.MenuItem3Click();
    EXPECT_TRUE(seen);

    // A plain window asked for more than the screen, shown modally.
    auto* plain = new QWidget;
    plain->setWindowTitle(QStringLiteral("자료집계 날짜별"));
    auto* column = new QVBoxLayout(plain);
    column->addWidget(new QLabel(QStringLiteral("내용"), plain));
    plain->resize(1280, 720);
    seen = false;
    test::WhenModal lookAgain([&](QWidget* w) {
        seen = true;
        expectFrameAndTitleWhole(w);
        EXPECT_LE(w->width(), ui::screenRoom(w).width());
        w->close();
    });
    ui::execModal(plain);
    EXPECT_TRUE(seen);
    mf.SubForm_Close_Button1Click();
}
