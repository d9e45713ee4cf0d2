// The totals window frame through a small member that totals by slip kind,
// registered under the date window's name: opened from the real menu docked
// and modal, closed every way, runs, deferred refresh, failures, profit,
// Excel and prints.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_money_rows.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "core/ui/listcombo.h"
#include "reports/windows/totalschart.h"
#include "reports/windows/totalswindow.h"
#include "reports/totals_fixture.h"
#include "support/testdb.h"
#include "support/timing.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

// Turns UTF-8 source text into a QString, so the Korean captions, kinds and dataset names in the
// tests can be written as plain literals.
QString u(const char* s) { return QString::fromUtf8(s); }

const QString kForm = QStringLiteral("Main_JibGae_Date_New_Form");
// The day the checks are built around. It lies in March 2024, so the previous month is the 29-day
// February that the docked test expects.
const QDate kDay(2024, 3, 10);

// Groups slips by one key. The pair holds the SQL expression and the column name the result
// carries; Button1Click() reads that second name back from the current row, so the two must stay
// in step with the grid columns.
Grouping byKind() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.JUNPU_GUBUN_S"), QStringLiteral("JUNPU_GUBUN_S")}};
    g.order = QStringLiteral("PT.JUNPU_GUBUN_S");
    return g;
}

// The prefix also names the report variables: the template prints [JibGae_ILIL_Date1] and
// [JibGae_ILIL_Date2]. The 8 in kindItems is the entry count the last test expects in
// List_RzComboBox1, and deferredRefresh is what the row-move test relies on.
TotalsOptions kindOptions() {
    TotalsOptions o;
    o.formName = kForm;
    o.caption = u("자료집계 시험");
    o.header = u("[시험] 구분별 집계");
    o.prefix = QStringLiteral("JibGae_ILIL");
    o.kindItems = 8;
    o.carryOverShown = o.carryOverComputed = true;
    o.deferredRefresh = true;
    o.hoverButtons = {QStringLiteral("RzBitBtn65")};
    return o;
}

// A member by slip kind: the group rows with the panel and the chart, the
// slips of the current kind after Timer1.
class KindTotals : public TotalsWindow {
  public:
    // Builds both tabs around the same group dataset and calls FormCreate() after the pages,
    // grids, Excel choices and report entry have been set up.
    explicit KindTotals(QWidget* parent = nullptr) : TotalsWindow(kindOptions(), parent) {
        JibGae_Query1_1 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_1"), this);
        JibGae_Query1_2 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_2"), this);
        auto* t0 = new QWidget(RzPageControl1);
        auto* l0 = new QVBoxLayout(t0);
        TOP_dbgd = grid(t0, "TOP_dbgd", JibGae_Query1_1);
        l0->addWidget(TOP_dbgd);
        // The second argument is the index into RzPanel1_Top and RzPanel1_Caption: 0 for the panel
        // on this tab, 1 for the one on the chart tab.
        l0->addWidget(makeSummaryPanel(t0, 0));
        DBGridEh1 = grid(t0, "DBGridEh1", JibGae_Query1_2);
        l0->addWidget(Ex_RzBitBtn_1);
        l0->addWidget(DBGridEh1);
        RzPageControl1->addTab(t0, u("구분별 거래내역"));
        auto* t1 = new QWidget(RzPageControl1);
        auto* l1 = new QVBoxLayout(t1);
        // makeChart() has to come before the next line, which already works on DBChart1.
        l1->addWidget(makeChart(t1), 1);
        DBChart1->setSalesAndCollections();
        DBGridEh3 = grid(t1, "DBGridEh3", JibGae_Query1_1);
        l1->addWidget(DBGridEh3);
        l1->addWidget(makeSummaryPanel(t1, 1));
        RzPageControl1->addTab(t1, u("판매수금 그래프"));
        // The list follows tab order: TOP_dbgd sits on tab 0 and DBGridEh3 on tab 1. A new tab
        // with a group grid needs its entry at the same position.
        setExcelGrids({TOP_dbgd, DBGridEh3}, DBGridEh1, nullptr);
        ReportEntry e;
        e.tag = 7001;
        e.caption = u("[시험] 구분별 원장");
        e.tab = 0;
        // Ties printing to the group rows: when this dataset is empty, the menu entry gives a "no
        // data" message and opens no preview.
        e.mustHaveRows = JibGae_Query1_1;
        // Must match the .fr3 file name that the print test writes into the Report_V folder.
        e.templateName = u("K_시험_집계");
        setReportEntries({e});
        // Connects row moves in the group dataset to the delayed slip refresh, so moving through
        // the rows starts Timer1 instead of querying at once.
        followGroupRows(JibGae_Query1_1);
        FormCreate();
    }

    // Makes a grid bound to the dataset. Columns and headings pair up by position, and since all
    // three grids share them, both queries must deliver JUNPU_GUBUN_S and TOP_PANMAE_PAY. The
    // object name matters too: it becomes part of the section name in the saved grid layouts.
    ui::TkccxGrid* grid(QWidget* parent, const char* name, db::Dataset* d) {
        auto* g = new ui::TkccxGrid(parent);
        g->setObjectName(QString::fromLatin1(name));
        g->setColumns({QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("TOP_PANMAE_PAY")},
                      {u("구분"), u("판매금액")});
        g->setDataSource(d);
        return g;
    }

    // Reads the group rows and the balance carried over in one snapshot, then fills the grid, the
    // summary and the chart from them. The slips follow through Button1Click(), except on tab 1,
    // which has no slip grid.
    void run(int tab) override {
        ++runs;
        db::Connection& conn = *DM1->pFIBDatabase1;
        const TotalsFilter f = filter();
        // Both queries get the same transaction, so a slip saved between them cannot appear in the
        // rows and be missing from the carried balance, or the other way round.
        inSnapshot(conn, [&](db::Transaction& tr) {
            db::QueryResult rows = groupRows(conn, byKind(), f, {}, &tr);
            // The summary is taken before loadRows(), because the rows are moved away there and
            // must not be read afterwards.
            Summary s = summarize(rows);
            s.carried = carriedOver(conn, f.from, &tr).total();
            loadRows(*JibGae_Query1_1, std::move(rows), {}, true);
            showSummary(s);
        });
        // The chart reads the dataset and not the query result, so it has to be filled after
        // loadRows().
        DBChart1->fill(*JibGae_Query1_1, QStringLiteral("JUNPU_GUBUN_S"));
        if (tab != 1) Button1Click();
    }
    // Loads the slips of the current group row with the same grouping and filter as the run. It is
    // called from run() and after a row move, so details counts both.
    void Button1Click() override {
        ++details;
        // With no group rows the key is a list holding one null value, not an empty list, so it
        // still has one entry for the one grouping key.
        const QVariantList key{JibGae_Query1_1->isEmpty()
                                   ? QVariant()
                                   : JibGae_Query1_1->value(QStringLiteral("JUNPU_GUBUN_S"))};
        loadRows(
            *JibGae_Query1_2,
            groupSlips(*DM1->pFIBDatabase1, byKind(), &key, filter(), {},
                       QStringLiteral("PT.PANMAE_TOP_COUNT, PT.JUNPU_GUBUN_S, PT.TOP_PANMAE_PAY"),
                       QStringLiteral("PT.PANMAE_TOP_COUNT")));
    }
    // Offers the group rows to the report under readable names, written as "field=alias". The
    // leading minus keeps the profit column out, so asking for its alias later finds no field
    // behind it.
    void addReportDatasets(report::ReportData& data) override {
        addAliased(data, u("집계_시험"), JibGae_Query1_1,
                   {u("JUNPU_GUBUN_S=구 분"), u("TOP_PANMAE_PAY=판매금액"), u("-GITAPAY4=이익")});
    }
    using TotalsWindow::reportData;

    db::Dataset *JibGae_Query1_1, *JibGae_Query1_2;
    ui::TkccxGrid *TOP_dbgd, *DBGridEh1, *DBGridEh3;
    // Both counters go up on entry, before any query, so a run or refresh that fails halfway is
    // counted as well.
    int runs = 0, details = 0;
};

// The names in brackets must match what reportData() supplies: the period variables, the chart
// dataset and the aliases from addReportDatasets(). The alias with a space is quoted. Format
// "#,##0" turns 30000 into the "30,000" that the print test looks for.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Name="K_시험_집계">
  <Page PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <Band Type="ReportTitle" Name="Title1" Height="50">
      <Memo Name="M1" Left="0" Top="0" Width="190" Height="6">[JibGae_ILIL_Date1] ~ [JibGae_ILIL_Date2] [개발사]</Memo>
      <Picture Name="P1" Left="0" Top="8" Width="120" Height="40" DataSet="집계_그래프" DataField="GRAPH"/>
    </Band>
    <Band Type="MasterData" Name="Data1" Height="6" DataSet="집계_시험">
      <Memo Name="M2" Left="0" Top="0" Width="60" Height="6">[집계_시험."구 분"]</Memo>
      <Memo Name="M3" Left="60" Top="0" Width="40" Height="6" Format="#,##0">[집계_시험."판매금액"]</Memo>
    </Band>
  </Page>
</Report>
)";

class TotalsWindowTest : public ::testing::Test {
  protected:
    // Registers the test member before a main form exists and seeds four slips. Two kinds fall on
    // kDay, a purchase on the day before and an older sale in January, so widening the period by
    // one day raises the group rows from 2 to 3.
    void SetUp() override {
        test::ensureApp("totals_window");
        registerTotalsWindow(kForm, [](QWidget* p) { return new KindTotals(p); });
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"), {{"GICHO_TOP_PAY", 1000.0}});
        const test::Cols store{{"JAEPUM_SAEBU_CHANGGO_INT", 1}};
        // Adds the store column to a slip's own columns, so all four slips belong to store 1.
        auto with = [&](test::Cols c) {
            c.insert(c.end(), store.begin(), store.end());
            return c;
        };
        rows.slip(1, 1, 5, u("판 매"), kDay,
                  with({{"TOP_PANMAE_PAY", 30000.0}, {"GITAPAY4", 5000.0}}));
        rows.slip(2, 1, 3, u("수 금"), kDay, with({{"IBGUM_PAY1", 10000.0}}));
        rows.slip(3, 1, 6, u("구 매"), kDay.addDays(-1), with({{"TOP_MAEIB_PAY", 7000.0}}));
        rows.slip(4, 1, 5, u("판 매"), QDate(2024, 1, 5), with({{"TOP_PANMAE_MISU_PAY", 400.0}}));
        settings::setSysUser(QStringLiteral("USERSANGHO"), u("비모상사"));
    }
    // The probe, the registration and the administrator flag outlive a single test. Resetting them
    // here also covers a test that stopped early at an ASSERT, and the profit test, whose last
    // pass leaves the flag false.
    void TearDown() override {
        TotalsWindow::runProbe() = nullptr;
        unregisterWindow(kForm);
        session().administrator = true;
    }

    void signIn(TMain_Form& mf) { test::signInForTotals(mf, kDay); }

    test::TestDb db;
    test::MessageRecorder rec;
};

// Counts the SUB_RzPanel1 widgets at any depth below w; zero in the main form means no docked
// panel was left behind.
int panels(QWidget& w) {
    return int(w.findChildren<QWidget*>(QStringLiteral("SUB_RzPanel1")).size());
}

TEST_F(TotalsWindowTest, OpensDockedFromItsMenuOnceAndCloses) {
    TMain_Form mf;
    signIn(mf);
    mf.show();
    // The focus check further down needs an active window, as a widget in an inactive one does not
    // report focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    QAction* n32 = mf.actionNamed(QStringLiteral("N32"));
    ASSERT_TRUE(n32->isEnabled());
    n32->trigger();
    // QPointer turns null when the window is destroyed, so the isNull() checks below tell a
    // deleted window from one that is merely hidden.
    QPointer<KindTotals> w = dynamic_cast<KindTotals*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(Sub_Screen_Name, kForm);
    EXPECT_EQ(w->PanMae_DateEdit1->date(), kDay);
    EXPECT_EQ(w->PanMae_DateEdit2->date(), kDay);
    EXPECT_EQ(w->runs, 1);
    // The run: two kinds on the day, the last one current with its slips.
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 2);
    EXPECT_EQ(w->JibGae_Query1_1->recNo(), 1);
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);
    EXPECT_EQ(w->RzPanel1_Top[0][0]->text(), u("2 건"));
    EXPECT_EQ(w->RzPanel1_Top[0][1]->text(), u(" 1,400 "));  // 1,000 opening and 400 before
    EXPECT_EQ(w->RzPanel1_Top[0][2]->text(), u(" 30,000 "));
    EXPECT_EQ(w->RzPanel1_Top[1][3]->text(), u(" 10,000 "));
    EXPECT_TRUE(w->RzPanel1_Top[0][1]->isVisibleTo(w->SUB_RzPanel1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PanMae_DateEdit1->hasFocus());
    EXPECT_EQ(w->DBChart1->labels().size(), 2);

    // The same item again does nothing.
    n32->trigger();
    EXPECT_EQ(mf.subScreen(), w.data());
    EXPECT_EQ(w->runs, 1);

    // A list change runs once, a tab change once.
    w->List_RzComboBox1->setCurrentIndex(1);
    EXPECT_EQ(w->runs, 2);
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 1);
    w->RzPageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->runs, 3);
    w->RzPageControl1->setCurrentIndex(0);
    w->List_RzComboBox1->setCurrentIndex(0);

    // Leaving a date runs nothing; "전월" takes the working date and runs.
    const int before = w->runs;
    w->PanMae_DateEdit1->setDate(kDay.addDays(-3));
    EXPECT_EQ(w->runs, before);
    w->RzBitBtn95->click();
    // The start date of 7 March set above is ignored: the period comes from the working date, 10
    // March, and gives 1 to 29 February. No slip lies in it, hence the zeros below.
    EXPECT_EQ(w->PanMae_DateEdit1->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w->PanMae_DateEdit2->date(), QDate(2024, 2, 29));
    EXPECT_EQ(w->runs, before + 1);
    EXPECT_EQ(w->RzPanel1_Top[0][2]->text(), u("0 "));
    EXPECT_EQ(w->RzPanel1_Top[0][0]->text(), u("0 건"));

    // Close: the panel goes back, nothing stays docked.
    w->RzBitBtn65->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mf.subScreen(), nullptr);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    EXPECT_EQ(panels(mf), 0);

    // Again, then F12; then close-all writes the grid layouts.
    n32->trigger();
    w = dynamic_cast<KindTotals*>(mf.subScreen());
    ASSERT_TRUE(w);
    mf.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    w->PanMae_DateEdit1->setFocus();
    QTest::keyClick(w->PanMae_DateEdit1, Qt::Key_F12);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    // An old layout file could already hold the section, so it is removed first; what is found
    // afterwards was written by this close.
    QFile::remove(ui::gridLayoutFile());
    n32->trigger();
    ASSERT_TRUE(mf.subScreen());
    mf.SubForm_Close_Button1Click();
    IniFile layouts(ui::gridLayoutFile());
    EXPECT_TRUE(layouts.sectionExists(kForm + QStringLiteral("_TOP_dbgd")));
    EXPECT_EQ(panels(mf), 0);
}

TEST_F(TotalsWindowTest, OverTheDockedCustomerWindowItIsModal) {
    customers::registerHubWindows();
    TMain_Form mf;
    signIn(mf);
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    QWidget* hub = mf.subScreen();
    bool seen = false;
    // Has to be set up before the menu item is triggered, since trigger() does not return until
    // the modal window is closed.
    test::WhenModal modal([&](QWidget* m) {
        auto* w = dynamic_cast<KindTotals*>(m);
        ASSERT_TRUE(w);
        // A failed ASSERT leaves just the lambda, not the test. The flag tells the test body that
        // the window was really the expected one.
        seen = true;
        EXPECT_EQ(w->runs, 1);
        EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
        // Fits a 1024 x 768 screen.
        EXPECT_LE(w->layout()->totalMinimumSize().width(), 1024);
        EXPECT_LE(w->layout()->totalMinimumSize().height(), 768);
        QTest::keyClick(w->PanMae_DateEdit1, Qt::Key_F12);
    });
    mf.actionNamed(QStringLiteral("N32"))->trigger();
    EXPECT_TRUE(seen);
    // The modal window must not take over the docked slot: both the name and the sub screen still
    // belong to the customer window.
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    EXPECT_EQ(mf.subScreen(), hub);
    // The close button too.
    test::WhenModal again([&](QWidget* m) { dynamic_cast<KindTotals*>(m)->RzBitBtn65->click(); });
    mf.actionNamed(QStringLiteral("MenuItem3"))->trigger();
    EXPECT_TRUE(again.fired);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
}

TEST_F(TotalsWindowTest, RowMovesRefreshOnceAFailedRunLeavesTheWindowUsable) {
    std::unique_ptr<KindTotals> w(dynamic_cast<KindTotals*>(
        openWindow(kForm, nullptr, {{QStringLiteral("workingDate"), kDay.toString(Qt::ISODate)}})));
    ASSERT_TRUE(w);
    w->PanMae_DateEdit1->setDate(kDay.addDays(-1));
    w->RzBitBtn89->click();
    // The purchase of the 9th joins the sale and the collection of the 10th.
    ASSERT_EQ(w->JibGae_Query1_1->rowCount(), 3);
    const int details = w->details;
    // Ten quick moves over rows 0, 1, 2 and round again, ending on row 0. They must lead to one
    // slip refresh, for the row that is current at the end.
    for (int i = 0; i < 10; ++i) w->JibGae_Query1_1->moveTo(i % 3);
    EXPECT_TRUE(w->Timer1->isActive());
    // Fired (however late a loaded machine lets it), then nothing more.
    ASSERT_TRUE(test::pumpUntil([&] { return !w->Timer1->isActive(); }));
    // Longer than four timer intervals of 300 ms, so a timer that kept repeating would show up as
    // extra refreshes.
    QTest::qWait(1400);
    EXPECT_EQ(w->details, details + 1);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 300);
    EXPECT_EQ(w->JibGae_Query1_2->value(QStringLiteral("JUNPU_GUBUN_S")).toString(),
              w->JibGae_Query1_1->value(QStringLiteral("JUNPU_GUBUN_S")).toString());

    TotalsWindow::runProbe() = [] { throw std::runtime_error("test trigger"); };
    w->RzBitBtn89->click();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.at(0).contains(QStringLiteral("test trigger")));
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 3);  // what was shown stays
    TotalsWindow::runProbe() = nullptr;
    // A normal run after the failure: February has no slips, so zero rows show that new data
    // replaced the three kept ones.
    w->RzBitBtn95->click();
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 0);
    EXPECT_TRUE(w->isEnabled());

    // A window that fails its first run still opens.
    TotalsWindow::runProbe() = [] { throw std::runtime_error("first run"); };
    std::unique_ptr<QWidget> failed(openWindow(kForm, nullptr, {}));
    EXPECT_TRUE(failed);
    TotalsWindow::runProbe() = nullptr;
}

TEST_F(TotalsWindowTest, ProfitIsTheAdministratorsOnly) {
    for (bool admin : {true, false}) {
        // Set before the window is built, because the panels are checked straight after
        // construction.
        session().administrator = admin;
        KindTotals w;
        for (int c = 0; c < 2; ++c) {
            // isHidden() is used because this window is not shown; isVisible() would be false for
            // every label. Index 11 is the profit figure, index 2 the sales figure that stays for
            // everyone.
            EXPECT_EQ(w.RzPanel1_Top[c][11]->isHidden(), !admin);
            EXPECT_EQ(w.RzPanel1_Caption[c][11]->isHidden(), !admin);
            EXPECT_FALSE(w.RzPanel1_Top[c][2]->isHidden());
        }
    }
}

TEST_F(TotalsWindowTest, ExcelAndPrintsReadBackTheirData) {
    std::unique_ptr<KindTotals> w(dynamic_cast<KindTotals*>(
        openWindow(kForm, nullptr, {{QStringLiteral("workingDate"), kDay.toString(Qt::ISODate)}})));
    ASSERT_TRUE(w);

    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    // Records the path and reports success instead of opening the file. The lambda refers to a
    // local list, so the hook must be cleared before the test ends.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    w->RzBitBtn69->click();
    w->Ex_RzBitBtn_1->click();
    ASSERT_EQ(opened.size(), 2);
    QProcess dump;
    dump.start(QStringLiteral(VIMBO_XLSXDUMP), {opened.at(0)});
    // The result is not checked here: if the dump tool fails to start or times out, its output
    // lacks the texts and the checks below fail.
    dump.waitForFinished(30000);
    const QString sheet = QString::fromUtf8(dump.readAllStandardOutput());
    EXPECT_TRUE(sheet.contains(u("판매금액"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(u("판 매"))) << sheet.toStdString();

    // The report: the period, the trade name and the rows; the chart as a picture.
    QDir().mkpath(ProgramFolder::sub(QStringLiteral("Report_V")));
    {
        QFile f(ProgramFolder::sub(QStringLiteral("Report_V")) + u("K_시험_집계.fr3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
    }
    const report::ReportData data = w->reportData();
    ASSERT_TRUE(data.dataset(u("집계_그래프")));
    // The chart travels as PNG bytes; the test looks for the signature that starts such a file.
    EXPECT_TRUE(data.dataset(u("집계_그래프"))
                    ->value(QStringLiteral("GRAPH"))
                    .toByteArray()
                    .startsWith("\x89PNG"));
    EXPECT_EQ(data.fieldFor(u("집계_시험"), u("구 분")), QStringLiteral("JUNPU_GUBUN_S"));
    // For an alias without a field, fieldFor() hands back the name it was given.
    EXPECT_EQ(data.fieldFor(u("집계_시험"), u("이익")), u("이익"));  // left out

    const QString pdf = out.filePath(QStringLiteral("totals.pdf"));
    // Sends the prepared report to a PDF instead of a printer, so its text and pictures can be
    // read back with command line tools.
    preview::TMain_Print_Form::printFunction() =
        [&](const report::PreparedReport& r, bool, QWidget*) { return report::exportPdf(r, pdf); };
    test::WhenModal print([](QWidget* m) {
        auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
        ASSERT_TRUE(p);
        p->RzBitBtn1Click();
        p->close();
    });
    w->PopupMenu5->actions().at(0)->trigger();
    preview::TMain_Print_Form::printFunction() = nullptr;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("2024-03-10"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("비모상사"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("30,000"))) << printed.toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    images.waitForFinished(30000);
    // The listing begins with two heading lines, so a third line means at least one picture, the
    // chart, reached the page.
    EXPECT_GE(QString::fromUtf8(images.readAllStandardOutput()).count(QLatin1Char('\n')), 3);

    // "인쇄편집" opens the designer.
    w->Print_JibGae_RzCheckBox1->setChecked(true);
    test::WhenModal design([](QWidget* m) {
        EXPECT_TRUE(qobject_cast<preview::TReportDesigner*>(m));
        m->close();
    });
    w->PopupMenu5->actions().at(0)->trigger();
    EXPECT_TRUE(design.fired);
    w->Print_JibGae_RzCheckBox1->setChecked(false);

    // Nothing to export or print.
    w->RzBitBtn96->click();
    w->PanMae_DateEdit1->setDate(QDate(2030, 1, 1));
    w->PanMae_DateEdit2->setDate(QDate(2030, 1, 1));
    w->RzBitBtn89->click();
    // Cleared so that the exact comparison below sees just the two refusals, Excel first and then
    // print.
    rec.messages.clear();
    w->RzBitBtn69->click();
    w->PopupMenu5->actions().at(0)->trigger();
    EXPECT_EQ(rec.messages, (QStringList{u("[ 자료없음 ] 자료가 없습니다..."),
                                         u("[ 자료없음 ] 출력하고자 하는 자료가 없습니다..")}));
    EXPECT_EQ(opened.size(), 2);
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());
}

TEST_F(TotalsWindowTest, TheListsRefillAndKeepTheirChoice) {
    db.conn().execute(
        QStringLiteral("INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (7, ?)"),
        {u("특판")});
    KindTotals w;
    w.openAt(kDay, false);
    const int runs = w.runs;
    // Stands in for the user opening the list, which is when its entries are read again from the
    // database.
    emit w.TOP_GUBUN_RzComboBox1->aboutToOpen();
    EXPECT_EQ(w.TOP_GUBUN_RzComboBox1->itemText(0), kAllEntries);
    EXPECT_EQ(w.TOP_GUBUN_RzComboBox1->currentIndex(), 0);
    EXPECT_EQ(w.runs, runs);  // a refill runs nothing
    w.TOP_GUBUN_RzComboBox1->setCurrentIndex(w.TOP_GUBUN_RzComboBox1->findText(u("특판")));
    EXPECT_EQ(w.runs, runs + 1);
    EXPECT_EQ(w.filter().category, u("특판"));
    // None of the seeded slips was given this category, so the filtered run comes back empty.
    EXPECT_EQ(w.JibGae_Query1_1->rowCount(), 0);
    // A second refill rebuilds the entries while a real choice is set; the choice must survive it.
    emit w.TOP_GUBUN_RzComboBox1->aboutToOpen();
    EXPECT_EQ(w.TOP_GUBUN_RzComboBox1->currentText(), u("특판"));
    emit w.ChangGo_RzComboBox1->aboutToOpen();
    EXPECT_EQ(w.ChangGo_RzComboBox1->count(), 7);
    EXPECT_EQ(w.List_RzComboBox1->count(), 8);
}

}  // namespace
