// The totals-by-customer window as a user drives it: opened from the menu
// docked and modal, the customer search, the tabs and their filters, the
// lists that follow the current customer and slip, the profit rule, Excel,
// and the ledger print read back from its PDF.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/pickers.h"
#include "ledgers/windows/cashbookkit.h"
#include "reports/customer_world.h"
#include "reports/totals_fixture.h"
#include "reports/windows/jibgaegogaeknewform.h"
#include "reports/windows/registerreports.h"
#include "reports/windows/totalschart.h"
#include "support/shippedtemplates.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

namespace vimbo::test {
namespace {

const QString kForm = QStringLiteral("Main_JibGae_GoGaek_New_Form");
using Form = TMain_JibGae_GoGaek_New_Form;

class CustomerTotalsWindow : public CustomerTotals {
  protected:
    void SetUp() override {
        CustomerTotals::SetUp();
        reports::registerReportWindows();
        installShippedTemplates();
        settings::setSysUser(QStringLiteral("USERSANGHO"), u8("비모상사"));
    }
    void TearDown() override {
        session().administrator = true;
        preview::TMain_Print_Form::printFunction() = nullptr;
        CustomerTotals::TearDown();
    }

    void signIn(TMain_Form& mf) { signInForTotals(mf, QDate(2024, 4, 30)); }

    // A window of April, opened as the registry opens it.
    std::unique_ptr<Form> open() {
        std::unique_ptr<Form> w(dynamic_cast<Form*>(openWindow(
            kForm, nullptr, {{QStringLiteral("workingDate"), QStringLiteral("2024-04-30")}})));
        w->PanMae_DateEdit1->setDate(kFrom);
        w->RzBitBtn89->click();
        return w;
    }

    static QString text(QWidget* w, const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }

    // Prints a report item through the preview's print button into pdf; its text.
    static QString printItem(Form& w, int tag, const QString& pdf) {
        preview::TMain_Print_Form::printFunction() = [pdf](const report::PreparedReport& r, bool,
                                                           QWidget*) {
            return report::exportPdf(r, pdf);
        };
        WhenModal preview([](QWidget* m) {
            auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
            ASSERT_TRUE(p);
            p->RzBitBtn1Click();
            p->close();
        });
        for (QAction* a : w.PopupMenu5->actions())
            if (a->data().toInt() == tag) a->trigger();
        EXPECT_TRUE(preview.fired) << tag;
        return pdfText(pdf);
    }

    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(CustomerTotalsWindow, OpensFromTheMenuDockedOrModal) {
    customers::registerHubWindows();
    TMain_Form mf;
    signIn(mf);
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    QAction* item = mf.actionNamed(QStringLiteral("N63"));
    ASSERT_TRUE(item->isEnabled());
    ASSERT_TRUE(mf.actionNamed(QStringLiteral("MenuItem5"))->isEnabled());
    item->trigger();
    QPointer<Form> w = dynamic_cast<Form*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u8("지료집계 업체별"));
    EXPECT_EQ(w->RzLabel_Header->text(), u8("[업체] 업체별 거래 및 판매내역 조회/인쇄"));
    EXPECT_EQ(w->RzPageControl1->count(), 7);
    EXPECT_EQ(w->List_RzComboBox1->count(), 8);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->Go_RzEdit1->hasFocus());
    EXPECT_EQ(w->Go_RzEdit1->maxLength(), 48);
    // The working day: customer 8's slip at 23:59, first customer current.
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 1);
    EXPECT_EQ(w->JibGae_Query1_1->recNo(), 0);
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);
    // Docked, the selected customer's panel follows the current row too.
    w->PanMae_DateEdit1->setDate(kFrom);
    w->RzBitBtn89->click();
    ASSERT_GT(w->JibGae_Query1_1->rowCount(), 1);
    w->JibGae_Query1_1->moveTo(1);
    auto* sales = mf.findChild<QLabel*>(QStringLiteral("RzDBLabel_TOP_PANMAE_PAY"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->text(),
              w->JibGae_Query1_1->displayText(QStringLiteral("TOP_PANMAE_PAY")) + QLatin1Char(' '));
    w->PanMae_DateEdit1->setDate(QDate(2024, 4, 30));
    w->RzBitBtn89->click();
    // Every tab and item works.
    for (int tab = 0; tab < w->RzPageControl1->count(); ++tab)
        EXPECT_TRUE(w->RzPageControl1->isTabEnabled(tab)) << tab;
    for (QAction* a : w->PopupMenu5->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    w->RzBitBtn65->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());

    // Over the docked customer window it is modal and fits 1024 x 768.
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    WhenModal modal([&](QWidget* m) {
        auto* f = dynamic_cast<Form*>(m);
        ASSERT_TRUE(f);
        EXPECT_LE(f->layout()->totalMinimumSize().width(), 1024);
        EXPECT_LE(f->layout()->totalMinimumSize().height(), 768);
        QTest::keyClick(f->Go_RzEdit1, Qt::Key_F12);
    });
    mf.actionNamed(QStringLiteral("MenuItem5"))->trigger();
    EXPECT_TRUE(modal.fired);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
}

TEST_F(CustomerTotalsWindow, TheCustomerSearch) {
    auto w = open();
    MessageRecorder rec;
    auto enter = [&](const QString& typed) {
        w->Go_RzEdit1->setText(typed);
        key(w->Go_RzEdit1, Qt::Key_Return);
    };
    // None: the message, the field keeps the text, nothing runs.
    const int rows = w->JibGae_Query1_1->rowCount();
    enter(u8("없는거래처"));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.at(0),
              u8("[ 자료없음 ] 입력하신 거래처명이 없습니다.. 다시한번 확인하시기 바랍니다."));
    EXPECT_EQ(w->Go_RzEdit1->text(), u8("없는거래처"));
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), rows);
    // One: the full name, and the run narrows to it.
    enter(u8("다라"));
    EXPECT_EQ(w->Go_RzEdit1->text(), u8("다라상회"));
    ASSERT_EQ(w->JibGae_Query1_1->rowCount(), 1);
    EXPECT_EQ(w->JibGae_Query1_1->integer(QStringLiteral("GOGAEKCOUNT")), 8);
    // Several: the picker; a cancel changes nothing, a choice runs.
    WhenModal cancel([](QWidget* m) {
        auto* p = qobject_cast<customers::TGoGaek_Dong_2_Form*>(m);
        ASSERT_TRUE(p);
        p->RzBitBtn2Click();
    });
    enter(u8("상"));
    EXPECT_TRUE(cancel.fired);
    EXPECT_EQ(w->Go_RzEdit1->text(), u8("상"));
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 1);
    WhenModal choose([](QWidget* m) {
        auto* p = qobject_cast<customers::TGoGaek_Dong_2_Form*>(m);
        ASSERT_TRUE(p);
        EXPECT_GE(p->grid->model()->rowCount(), 3);
        p->RzBitBtn1Click();
    });
    enter(u8("상"));
    EXPECT_TRUE(choose.fired);
    EXPECT_NE(w->Go_RzEdit1->text(), u8("상"));
    EXPECT_EQ(w->JibGae_Query1_1->value(QStringLiteral("GOGAEKNAME")).toString(),
              w->Go_RzEdit1->text());
    // Typed text alone filters by exact name at the next run.
    w->Go_RzEdit1->setText(u8("다라"));
    w->RzPageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 0);
    w->Go_RzEdit1->clear();
    w->RzPageControl1->setCurrentIndex(0);
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), rows);
    EXPECT_EQ(rec.messages.size(), 1);
}

TEST_F(CustomerTotalsWindow, TabsFiltersAndListsFollowingTheCustomer) {
    auto w = open();
    auto* category = w->findChild<QWidget*>(QStringLiteral("TOP_GUBUN_RzComboBox1"));
    auto* warehouse = w->findChild<QWidget*>(QStringLiteral("ChangGo_RzComboBox1"));
    for (int tab : {3, 5, 6, 2, 0, 1, 4}) {
        w->RzPageControl1->setCurrentIndex(tab);
        const bool shown = tab == 0 || tab == 1 || tab == 4;
        EXPECT_EQ(category->isVisibleTo(w.get()), shown) << tab;
        EXPECT_EQ(warehouse->isVisibleTo(w.get()), shown) << tab;
        EXPECT_EQ(w->List_RzComboBox1->isVisibleTo(w.get()), tab != 2) << tab;
    }
    w->RzPageControl1->setCurrentIndex(0);
    db::Dataset& groups = *w->JibGae_Query1_1;
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), 8));
    // The slips follow at once, the lines follow the slip.
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 6);
    // Warehouse 11's slip is in no total.
    EXPECT_EQ(text(w.get(), "RzDBLabel_TOP_PANMAE_PAY"), u8("1,540 "));
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), kCustomer));
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 3);
    ASSERT_TRUE(w->JibGae_Query1_2->locate(QStringLiteral("PANMAE_TOP_COUNT"), s3));
    EXPECT_EQ(w->JibGae_Query1_4->rowCount(), 2);
    ASSERT_TRUE(w->JibGae_Query1_2->locate(QStringLiteral("PANMAE_TOP_COUNT"), pay1));
    EXPECT_EQ(w->JibGae_Query1_4->rowCount(), 0);

    // The chart by customer key, labelled by name.
    ASSERT_FALSE(w->DBChart1->labels().isEmpty());
    EXPECT_EQ(w->DBChart1->labels().first(), u8("<<재고관리>>"));
    EXPECT_EQ(w->DBChart1->title(), u8("업체별 판매수금 그래프 현황표"));

    // Tab 3: the lines and their footer; tabs 5 and 6: the money split.
    w->RzPageControl1->setCurrentIndex(3);
    EXPECT_EQ(text(w.get(), "RzLabel45"), QStringLiteral("%1 건").arg(w->JibGae_Query1_5->rowCount()));
    w->RzPageControl1->setCurrentIndex(6);
    EXPECT_EQ(text(w.get(), "RzLabel111"), QStringLiteral("%1 건").arg(w->tbTemp_2->rowCount()));
    w->RzPageControl1->setCurrentIndex(5);
    ASSERT_TRUE(w->tbTemp->locate(QStringLiteral("GOGAEKCOUNT"), 8));
    EXPECT_EQ(w->tbTemp->number(QStringLiteral("NCACHE")), 500);

    // Excel of the active tab's grid and the two detail grids.
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    w->RzBitBtn69->click();  // tab 5
    w->RzPageControl1->setCurrentIndex(0);
    w->RzBitBtn69->click();
    w->Ex_RzBitBtn_1->click();
    w->Ex_RzBitBtn_2->click();
    ASSERT_EQ(opened.size(), 4);
    auto sheet = [](const QString& file) {
        QProcess dump;
        dump.start(QStringLiteral(VIMBO_XLSXDUMP), {file});
        dump.waitForFinished(30000);
        return QString::fromUtf8(dump.readAllStandardOutput());
    };
    EXPECT_TRUE(sheet(opened.at(0)).contains(u8("카드결제")));
    EXPECT_TRUE(sheet(opened.at(1)).contains(u8("판매금액")));
    EXPECT_TRUE(sheet(opened.at(2)).contains(u8("누적잔액")));
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());
}

TEST_F(CustomerTotalsWindow, TheProductsOfTheCurrentCustomer) {
    // Customer 8: one product at two prices, then returned once.
    for (const auto& [key, price, sold, in] :
         std::initializer_list<std::tuple<int, double, double, double>>{
             {80101, 100, 2, 0}, {80102, 120, 1, 0}, {80103, 100, 0, 1}})
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "SAE_GO_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, DANGA, "
                           "MAECHUL_GIBUN_SURANG, MAECHUL_BANIB_SURANG, MAECHUL_GIBUN_PAY) "
                           "VALUES (?, 801, 1, 8, 50, ?, ?, ?, ?, ?)"),
            {key, u8("배"), price, sold, in, sold * price});
    auto w = open();
    w->RzPageControl1->setCurrentIndex(4);
    db::Dataset& groups = *w->JibGae_Query1_1;
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), 8));
    // The lists follow the customer without "확인".
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 1);
    EXPECT_EQ(w->JibGae_Query1_33->rowCount(), 2);
    EXPECT_EQ(w->RzLabel_Products[1]->text(), u8(" 3 "));  // sold
    EXPECT_EQ(w->RzLabel_Products[2]->text(), u8(" 1 "));  // returned in
    // "검색수" counts the list in view.
    EXPECT_EQ(w->RzLabel_Products[0]->text(), u8("1 건"));
    w->RzPageControl2->setCurrentIndex(1);
    EXPECT_EQ(w->RzLabel_Products[0]->text(), u8("2 건"));
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), kCustomer));
    EXPECT_GT(w->JibGae_Query1_3->rowCount(), 0);
    EXPECT_NE(w->JibGae_Query1_3->text(QStringLiteral("S_JAEPUM_NAME")), u8("배"));
    // "수금 보기" lists nothing.
    w->List_RzComboBox1->setCurrentIndex(5);
    EXPECT_EQ(w->JibGae_Query1_33->rowCount(), 0);
    EXPECT_EQ(w->RzLabel_Products[1]->text(), QStringLiteral("0 "));
    w->List_RzComboBox1->setCurrentIndex(0);

    // Excel of the sub-tab's list; an empty one is refused.
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    MessageRecorder rec;
    w->RzBitBtn1->click();  // the per-price list of "수금 보기"'s rerun: the first customer's
    ASSERT_TRUE(groups.locate(QStringLiteral("GOGAEKCOUNT"), 8));
    w->RzBitBtn1->click();
    w->RzPageControl2->setCurrentIndex(0);
    w->RzBitBtn1->click();
    EXPECT_EQ(opened.size() + rec.messages.size(), 3u);
    EXPECT_GE(opened.size(), 2);

    // 7007 prints the current customer's products; 7008 from tab 0 switches
    // to this tab and walks every customer.
    const QString pdf = out.filePath(QStringLiteral("products.pdf"));
    QString printed = printItem(*w, 7007, pdf);
    EXPECT_TRUE(printed.contains(u8("다라상회"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u8("배"))) << printed.toStdString();
    w->RzPageControl1->setCurrentIndex(0);
    printed = printItem(*w, 7008, pdf);
    EXPECT_EQ(w->RzPageControl1->currentIndex(), 4);
    EXPECT_TRUE(printed.contains(u8("다라상회"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u8("배"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u8("가나상사"))) << printed.toStdString();
}

// "이전미수집계" on all three copies of the panel: the slips before the
// period summed exactly and rounded to whole won halves to even, then the
// opening receivables. The history's carry-over is brought to 2 won, then
// slips of 0.7, 0.6 and 0.2 in the carry-over's parts make it 3.5: 4 won.
TEST_F(CustomerTotalsWindow, TheCarryOverIsTheSlipsExactSumHalvesToEven) {
    db::Connection& c = h.conn();
    // The history's own carry-over, summed here slip by slip in cents.
    auto carriedCents = [&] {
        qint64 cents = 0;
        for (const db::Row& r :
             c.select(QStringLiteral("SELECT TOP_PANMAE_MISU_PAY, TOP_MAEIB_MISU_PAY FROM "
                                     "PANMAETOP WHERE PANMAEDATE < ? AND JUNPU_GUBUN > 2 AND "
                                     "JUNPU_GUBUN < 7"),
                      {QDateTime(kFrom, QTime(0, 0))})
                 .rows)
            cents += std::llround(r[0].toDouble() * 100) - std::llround(r[1].toDouble() * 100);
        return cents;
    };
    hand(901001, 8, 3, QDateTime(QDate(2024, 3, 20), QTime(9, 0)),
         {{"TOP_PANMAE_MISU_PAY", double(200 - carriedCents()) / 100}});
    ASSERT_EQ(carriedCents(), 200);
    hand(901002, 9, 5, QDateTime(QDate(2024, 1, 15), QTime(9, 0)), {{"TOP_PANMAE_MISU_PAY", 0.7}});
    hand(901003, -1, 3, QDateTime(QDate(2024, 2, 20), QTime(9, 0)), {{"TOP_PANMAE_MISU_PAY", 0.6}});
    hand(901004, 10, 5, QDateTime(QDate(2024, 3, 31), QTime(9, 0)), {{"TOP_PANMAE_MISU_PAY", 0.2}});
    ASSERT_EQ(carriedCents(), 350);
    const double opening =
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(GICHO_TOP_PAY), 0) FROM GOGAEK")).toDouble();
    auto w = open();
    const QString expected = reports::amountText(4 + opening);
    for (const char* copy : {"RzPanel1_Top_1", "RzPanel1_Top_1_a", "RzPanel1_Top_1_b"})
        EXPECT_EQ(text(w.get(), copy), expected) << copy;
}

TEST_F(CustomerTotalsWindow, TheReceivablesSummary) {
    h.conn().execute(QStringLiteral("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (901, '박영업')"));
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET DAMDANGNAME_S = '박영업' WHERE GOGAEKCOUNT = 8"));
    auto w = open();
    int runs = 0;
    TotalsWindow::runProbe() = [&] { ++runs; };
    w->RzPageControl1->setCurrentIndex(2);
    EXPECT_EQ(runs, 1);
    const int all = w->Gib_kbmMemTable1->rowCount();
    ASSERT_GT(all, 1);
    EXPECT_EQ(w->RzLabel_Receivables[0]->text(), QStringLiteral("%1 건").arg(all));
    // The salesperson list fills from its table as it opens; a choice runs and narrows.
    w->cb_DDJ->showPopup();
    const int park = w->cb_DDJ->findText(u8("박영업"));
    ASSERT_GT(park, 0);
    w->cb_DDJ->hidePopup();
    w->cb_DDJ->setCurrentIndex(park);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(w->Gib_kbmMemTable1->rowCount(), 1);
    EXPECT_EQ(w->Gib_kbmMemTable1->integer(QStringLiteral("GOGAEKCOUNT")), 8);
    // An empty close-up takes the first item again.
    w->cb_DDJ->setCurrentIndex(-1);
    w->cb_DDJ->showPopup();
    w->cb_DDJ->hidePopup();
    EXPECT_EQ(w->cb_DDJ->currentIndex(), 0);
    EXPECT_EQ(w->Gib_kbmMemTable1->rowCount(), all);
    w->cbmisu->setChecked(true);
    EXPECT_GE(w->Gib_kbmMemTable1->rowCount(), all);
    w->G_RzComboBox1->setCurrentIndex(1);
    const db::Dataset& r = *w->Gib_kbmMemTable1;
    for (int i = 1; i < r.rowCount(); ++i)
        EXPECT_LE(r.valueAt(i - 1, r.fieldIndex(QStringLiteral("TOTALMISUPAY"))).toDouble(),
                  r.valueAt(i, r.fieldIndex(QStringLiteral("TOTALMISUPAY"))).toDouble());
    TotalsWindow::runProbe() = nullptr;

    // Both prints carry the salesperson's name; Excel takes the grid.
    w->cb_DDJ->setCurrentIndex(park);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("receivables.pdf"));
    for (int tag : {7006, 70066}) {
        const QString printed = printItem(*w, tag, pdf);
        EXPECT_TRUE(printed.contains(u8("박영업"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(u8("다라상회"))) << printed.toStdString();
    }
    ui::setExcelFolder(out.path());
    QStringList opened;
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    w->RzBitBtn69->click();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CustomerTotalsWindow, ProfitAndTotalReceivableAreTheAdministrators) {
    for (bool admin : {true, false}) {
        session().administrator = admin;
        Form w;
        for (const char* n : {"RzPanel1_Top_11", "RzPanel1_Top_11_a", "RzPanel1_Top_11_b",
                              "RzLabel_Sel_10", "RzDBLabel_JIB_TOP_TOTAL_JIB", "RzLabel54",
                              "RzLabel55"}) {
            auto* l = w.findChild<QWidget*>(QString::fromLatin1(n));
            ASSERT_TRUE(l) << n;
            EXPECT_EQ(l->isHidden(), !admin) << n;
        }
        // The selected customer's panel keeps its profit.
        EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("RzDBLabel_GITAPAY4"))->isHidden());
    }
}

TEST_F(CustomerTotalsWindow, LedgerPrintFromAnotherTabTakesTheFirstCustomer) {
    auto w = open();
    w->Go_RzEdit1->setText(u8("가나상사"));
    w->RzPageControl1->setCurrentIndex(3);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("ledger.pdf"));
    preview::TMain_Print_Form::printFunction() =
        [&](const report::PreparedReport& r, bool, QWidget*) { return report::exportPdf(r, pdf); };
    int width = 0;
    WhenModal print([&](QWidget* m) {
        auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
        ASSERT_TRUE(p);
        width = p->width();
        p->RzBitBtn1Click();
        p->close();
    });
    for (QAction* a : w->PopupMenu5->actions())
        if (a->data().toInt() == 7901) a->trigger();
    ASSERT_TRUE(print.fired);
    // The preview's own width, as far as the screen holds it with its frame.
    const int room = ui::screenRoom(nullptr).width();
    EXPECT_EQ(width, std::min(919, room));
    EXPECT_EQ(w->RzPageControl1->currentIndex(), 0);
    EXPECT_EQ(w->Temp_GO_Q->value(QStringLiteral("GOGAEKNAME")).toString(), u8("가나상사"));
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(u8("가나상사"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u8("이월"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("56,540"))) << printed.toStdString();
    // The landscape ledger at its own width.
    width = 0;
    WhenModal wide([&](QWidget* m) {
        width = m->width();
        m->close();
    });
    for (QAction* a : w->PopupMenu5->actions())
        if (a->data().toInt() == 79012) a->trigger();
    EXPECT_EQ(width, std::min(1191, room));
}

}  // namespace
}  // namespace vimbo::test
