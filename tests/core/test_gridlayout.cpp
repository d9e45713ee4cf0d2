// Grid layouts kept between runs in V_22_ehGird.Ini, the common grid look,
// the per-user .CFG column files and the main window's reset.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/datasetmodel.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "customers/test_hub_fixture.h"

using namespace vimbo;
using vimbo::test::HubDb;

namespace {

// No event loop runs in a test, so an object given to deleteLater() would stay alive; this
// delivers the waiting deletions for all objects.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A new IniFile for each look, not one kept open across the saves.
IniFile layoutIni() { return IniFile(ui::gridLayoutFile()); }

// A window with named grids over one dataset of five fields.
struct GridWindow {
    // The object names matter: a layout is stored in section window_grid under the key grid.field,
    // for example section W_G with key G.A1. Each grid gets its own model, but all of them share
    // the one dataset.
    GridWindow(db::Dataset* ds, const QString& name, const QStringList& grids,
               const QStringList& fields = {"A1", "B2", "C3", "D4", "E5"}) {
        w = std::make_unique<QWidget>();
        w->setObjectName(name);
        auto* box = new QVBoxLayout(w.get());
        for (const QString& g : grids) {
            auto* v = new QTableView(w.get());
            v->setObjectName(g);
            auto* m = new db::DatasetModel(ds, v);
            m->setColumns(fields, {});
            v->setModel(m);
            box->addWidget(v);
            views << v;
        }
    }
    // Visual order of the grid's fields, hidden ones in brackets.
    QStringList order(int grid = 0) const {
        QTableView* v = views[grid];
        QStringList out;
        for (int i = 0; i < v->horizontalHeader()->count(); ++i) {
            // The loop runs over visual positions, while the field name and the hidden state are
            // asked for by logical column. Hidden sections are part of count(), so they are listed
            // at their place.
            const int c = v->horizontalHeader()->logicalIndex(i);
            const QString f = ui::gridColumnField(v, c);
            out << (v->isColumnHidden(c) ? '[' + f + ']' : f);
        }
        return out;
    }
    // Owns the grids as child widgets; views only points to them and must not be used after w is
    // gone.
    std::unique_ptr<QWidget> w;
    QList<QTableView*> views;
};

// Holds an open dataset of one row with five constant fields. RDB$DATABASE has exactly one row, so
// no table has to be made.
class GridLayouts : public ::testing::Test {
  protected:
    void SetUp() override {
        ds = &h.ds("Temp_Query1");
        ASSERT_TRUE(ds);
        ds->setSelectSql(
            QStringLiteral("SELECT 1 AS A1, 2 AS B2, 3 AS C3, 4 AS D4, 5 AS E5 FROM RDB$DATABASE"));
        ds->open();
    }
    HubDb h;
    db::Dataset* ds = nullptr;
};

// A stored value starts with the position, the width, a sort mark and 1 for visible or 0 for
// hidden. In the second case B2 has position 0, C3 1 and A1 2, so they come in that order, and D4
// and E5, which have no key, follow.
TEST_F(GridLayouts, FileCasesAsATable) {
    struct Case {
        const char* name;
        QStringList stored;  // "key=value" written into section W_G before the load
        QStringList order;   // what the grid shows after the load
        QList<int> widths;   // widths of A1..E5 after the load (0: design)
    };
    const QList<Case> cases = {
        {"no file gives the design", {}, {"A1", "B2", "C3", "D4", "E5"}, {0, 0, 0, 0, 0}},
        {"stored positions, width and a hidden column",
         {"G.A1=2,40,0,1,0,0,0,0,0", "G.B2=0,77,1,1,0,0,0,0,0", "G.C3=1,60,0,0,0,0,0,0,0"},
         {"B2", "[C3]", "A1", "D4", "E5"},
         {40, 77, 0, 0, 0}},
        {"the first four numbers count, the other five are free",
         {"G.E5=0,90,2,1,7,7,7,7,7"},
         {"E5", "A1", "B2", "C3", "D4"},
         {0, 0, 0, 0, 90}},
        {"a value with fewer than four numbers is passed over",
         {"G.A1=4,50"},
         {"A1", "B2", "C3", "D4", "E5"},
         {0, 0, 0, 0, 0}},
        {"a key of a column the grid lacks is passed over",
         {"G.ZZ=0,50,0,1,0,0,0,0,0", "G.D4=0,55,0,1,0,0,0,0,0"},
         {"D4", "A1", "B2", "C3", "E5"},
         {0, 0, 0, 55, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so no key of the case before can take part.
        QFile::remove(ui::gridLayoutFile());
        IniFile ini(ui::gridLayoutFile());
        for (const QString& kv : c.stored)
            ini.writeString(QStringLiteral("W_G"), kv.section('=', 0, 0), kv.section('=', 1));
        // A new window for each case, since loading changes the grid, and built after the keys are
        // written.
        GridWindow gw(ds, QStringLiteral("W"), {QStringLiteral("G")});
        // Read before the load, as this is the width that a 0 in the case's widths stands for.
        const int design = gw.views[0]->horizontalHeader()->defaultSectionSize();
        ui::Grid_Layout_Load(gw.w.get());
        EXPECT_EQ(gw.order(), c.order);
        for (int i = 0; i < 5; ++i) {
            QHeaderView* hv = gw.views[0]->horizontalHeader();
            // Qt reports size 0 for a hidden section, so the stored 60 of C3 can't be compared
            // here.
            if (hv->isSectionHidden(i)) continue;
            EXPECT_EQ(hv->sectionSize(i), c.widths[i] ? c.widths[i] : design) << i;
        }
    }
}

// Saving has to merge into the file: it writes the keys of the window's own columns and leaves the
// rest, even a key in its own section whose column the grid no longer has.
TEST_F(GridLayouts, SaveKeepsOtherSectionsAndKeysAndWritesNineNumbers) {
    {
        // The braces end this IniFile before the windows below load and save the same file.
        IniFile ini(ui::gridLayoutFile());
        ini.writeString(QStringLiteral("Other_Form_G"), QStringLiteral("G.X"),
                        QStringLiteral("0,10,0,1,0,0,0,0,0"));
        ini.writeString(QStringLiteral("W_G"), QStringLiteral("G.REMOVED"),
                        QStringLiteral("3,33,0,1,0,0,0,0,0"));
    }
    // Two windows open at once, each saving its own grids.
    GridWindow one(ds, QStringLiteral("W"), {QStringLiteral("G"), QStringLiteral("H")});
    // This grid is named G as well; only the window's name keeps V_G apart from W_G.
    GridWindow two(ds, QStringLiteral("V"), {QStringLiteral("G")});
    ui::Grid_Layout_Load(one.w.get());
    ui::Grid_Layout_Load(two.w.get());
    QHeaderView* hv = one.views[0]->horizontalHeader();
    hv->moveSection(hv->visualIndex(3), 0);  // D4 first
    // Section numbers are logical, so this is still B2 after the move, and 4 below is E5.
    hv->resizeSection(1, 123);
    one.views[0]->setColumnHidden(4, true);
    // Sets a sort so that the save has a mark to write and the later load has one to ignore.
    hv->setSortIndicatorShown(true);
    hv->setSortIndicator(0, Qt::DescendingOrder);
    two.views[0]->horizontalHeader()->resizeSection(0, 44);
    ui::Grid_Layout_Save(two.w.get());
    // Saved last, though it was loaded before the other window's save; it must not put back an
    // older state of V_G.
    ui::Grid_Layout_Save(one.w.get());

    const IniFile ini = layoutIni();
    EXPECT_EQ(ini.readString(QStringLiteral("Other_Form_G"), QStringLiteral("G.X")),
              QStringLiteral("0,10,0,1,0,0,0,0,0"));
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.REMOVED")),
              QStringLiteral("3,33,0,1,0,0,0,0,0"));
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.D4")).section(',', 0, 0),
              QStringLiteral("0"));
    // The third and fourth numbers of A1: 2 for the descending sort, 1 for visible.
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.A1")).section(',', 2, 3),
              QStringLiteral("2,1"));
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.B2")).section(',', 1, 1),
              QStringLiteral("123"));
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.E5")).split(',').size(), 9);
    // The fourth number is 0 because E5 was hidden.
    EXPECT_EQ(ini.readString(QStringLiteral("W_G"), QStringLiteral("G.E5")).section(',', 3, 3),
              QStringLiteral("0"));
    // H was never touched, yet its columns are written too.
    EXPECT_TRUE(ini.valueExists(QStringLiteral("W_H"), QStringLiteral("H.A1")));
    // The width from the first save is still there after the second one.
    EXPECT_EQ(ini.readString(QStringLiteral("V_G"), QStringLiteral("G.A1")).section(',', 1, 1),
              QStringLiteral("44"));

    // Reopened: the same layout, the hidden column keeps its width, no sort arrow.
    GridWindow again(ds, QStringLiteral("W"), {QStringLiteral("G"), QStringLiteral("H")});
    ui::Grid_Layout_Load(again.w.get());
    EXPECT_EQ(again.order(), (QStringList{"D4", "A1", "B2", "C3", "[E5]"}));
    EXPECT_EQ(again.views[0]->horizontalHeader()->sectionSize(1), 123);
    // The mark 2 is in the file, but loading doesn't bring the arrow back.
    EXPECT_FALSE(again.views[0]->horizontalHeader()->isSortIndicatorShown());
    // A hidden section has size 0, so it is shown before its width is read. It was never resized
    // and has the default width.
    again.views[0]->setColumnHidden(4, false);
    EXPECT_EQ(again.views[0]->horizontalHeader()->sectionSize(4),
              again.views[0]->horizontalHeader()->defaultSectionSize());
}

// Grid_Layout_Load() gets only the window, so the scheme and the compact setting must reach it
// through shared state: Color_Scheme of the main form and GRID_CON_N1. Both are set before each
// load, and the main form lives through all the cases.
TEST_F(GridLayouts, LookCompactHeightsAndSchemeColours) {
    TMain_Form mf;
    struct Case {
        int scheme;
        bool compact;
        QColor even, fixed;  // fixed invalid: as designed
    };
    const QList<Case> cases = {
        {0, false, QColor(243, 241, 228), QColor()},
        {1, true, QColor(230, 230, 230), QColor(219, 219, 219)},
        {2, false, QColor(230, 230, 230), QColor(219, 219, 219)},
        {3, true, QColor(255, 225, 225), QColor(255, 185, 185)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        mf.Color_Scheme = c.scheme;
        settings::setLanCon1(QStringLiteral("GRID_CON_N1"), c.compact ? 1 : 0);
        // Two grids, because the compact setting treats them differently: both get the low title,
        // but only DBGridEh1 gets the low rows.
        GridWindow gw(ds, QStringLiteral("W"),
                      {QStringLiteral("DBGridEh1"), QStringLiteral("ehDG_JP")});
        // The colour and the row height before the load, to compare with where a case expects them
        // unchanged.
        const QColor designFixed =
            gw.views[0]->horizontalHeader()->palette().color(QPalette::Button);
        const int designRow = gw.views[1]->verticalHeader()->defaultSectionSize();
        ui::Grid_Layout_Load(gw.w.get());
        for (QTableView* v : gw.views) {
            EXPECT_TRUE(v->alternatingRowColors());
            EXPECT_EQ(v->palette().color(QPalette::AlternateBase), c.even);
            EXPECT_TRUE(v->horizontalHeader()->sectionsMovable());
            // Scheme 0 has no title colour in the table, so there the title must keep the colour
            // it had.
            EXPECT_EQ(v->horizontalHeader()->palette().color(QPalette::Button),
                      c.fixed.isValid() ? c.fixed : designFixed);
        }
        if (c.compact) {
            EXPECT_EQ(gw.views[0]->horizontalHeader()->height(), 11);
            EXPECT_EQ(gw.views[0]->verticalHeader()->defaultSectionSize(), 15);
            EXPECT_EQ(gw.views[1]->horizontalHeader()->height(), 11);
            // ehDG_JP keeps its own row height even in the compact look.
            EXPECT_EQ(gw.views[1]->verticalHeader()->defaultSectionSize(), designRow);
        } else {
            EXPECT_NE(gw.views[0]->verticalHeader()->defaultSectionSize(), 15);
        }
    }
}

TEST_F(GridLayouts, CfgFilesRoundTripPerUserAndAMissingFolderIsPassedOver) {
    // The user's folder has to be there beforehand, since saving doesn't create it, as the clerk
    // part below shows.
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("CFG/admin"));
    GridWindow gw(ds, QStringLiteral("JP_DongName_22a_FM"), {QStringLiteral("DBGridEh1")});
    QHeaderView* hv = gw.views[0]->horizontalHeader();
    hv->moveSection(hv->visualIndex(2), 0);
    hv->resizeSection(0, 99);
    gw.views[0]->setColumnHidden(1, true);
    // The display format belongs to the dataset, not to the grid, but it is saved with the column.
    ds->setDisplayFormat(QStringLiteral("E5"), QStringLiteral("#,##0"));
    ui::Grid_CFG_Save(gw.w.get());
    const QString file =
        ProgramFolder::path() + QStringLiteral("CFG/admin/JP_DongName_22a_FM_DBGridEh1.CFG");
    ASSERT_TRUE(QFile::exists(file));
    // Cleared so that the format found after the load can only have come from the file; both
    // windows share this dataset.
    ds->setDisplayFormat(QStringLiteral("E5"), QString());

    // A window designed with fewer columns takes the stored list whole.
    GridWindow designed(ds, QStringLiteral("JP_DongName_22a_FM"), {QStringLiteral("DBGridEh1")},
                        {"A1", "E5"});
    ui::Grid_CFG_Load(designed.w.get());
    EXPECT_EQ(designed.order(), (QStringList{"C3", "A1", "[B2]", "D4", "E5"}));
    // Section 0 is still A1, the column that was resized, although C3 is now shown first.
    EXPECT_EQ(designed.views[0]->horizontalHeader()->sectionSize(0), 99);
    EXPECT_EQ(ds->displayFormat(QStringLiteral("E5")), QStringLiteral("#,##0"));

    // Another user without a folder: nothing is written, nothing is read.
    session().loginId = QStringLiteral("clerk");
    GridWindow other(ds, QStringLiteral("JP_DongName_22a_FM"), {QStringLiteral("DBGridEh1")});
    ui::Grid_CFG_Save(other.w.get());
    ui::Grid_CFG_Load(other.w.get());
    // With no file to read, the columns stay as designed.
    EXPECT_EQ(other.order(), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
    EXPECT_FALSE(QDir(ProgramFolder::path() + QStringLiteral("CFG/clerk")).exists());
    // A login ID that is no plain folder name never leads outside CFG.
    session().loginId = QStringLiteral("../x");
    // Joined to CFG, this ID would lead to the folder x beside it, which is where the next check
    // looks.
    ui::Grid_CFG_Save(other.w.get());
    EXPECT_FALSE(QFile::exists(ProgramFolder::path() +
                               QStringLiteral("x/JP_DongName_22a_FM_DBGridEh1.CFG")));
    session().loginId = QStringLiteral("admin");
}

// Adds the customer hub window and two customers to the dataset fixture, for layouts saved and
// loaded by a real window.
class HubLayouts : public GridLayouts {
  protected:
    void SetUp() override {
        // First, because it opens the shared dataset on h; the customers below go into the same
        // database.
        GridLayouts::SetUp();
        customers::registerHubWindows();
        h.addCustomer(1, QStringLiteral("가나상사"));
        h.addCustomer(2, QStringLiteral("다라유통"));
        settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
    }
    // The global pointer is null once the window has closed itself, and deleting null does
    // nothing, so this covers both a closed and a still open window.
    void TearDown() override { delete customers::Main_GoGaek_Form; }
    customers::TMain_GoGaek_Form* open(bool slip) {
        return qobject_cast<customers::TMain_GoGaek_Form*>(openWindow(
            QStringLiteral("Main_GoGaek_Form"), nullptr,
            {{QStringLiteral("mode"), slip ? QStringLiteral("Main_JunPu_Form") : QString()}}));
    }
};

TEST_F(HubLayouts, MovedResizedHiddenColumnsComeBackWithoutTheSortArrow) {
    customers::TMain_GoGaek_Form* w = open(false);
    ASSERT_TRUE(w);
    QTableView* v = w->GG_dbgd->view();
    QHeaderView* hv = v->horizontalHeader();
    ASSERT_GE(hv->count(), 4);
    // Kept by name and read before anything moves, because the window is opened in another mode
    // further down and its columns are then looked up by field.
    const QString moved = w->GG_dbgd->fieldAt(2), resized = w->GG_dbgd->fieldAt(1),
                  hidden = w->GG_dbgd->fieldAt(3);
    hv->moveSection(hv->visualIndex(2), 0);
    hv->resizeSection(1, 171);
    v->setColumnHidden(3, true);
    // Leaves a sort arrow on the grid, which must not come back later.
    w->GG_dbgd->sortLocally(1, Qt::AscendingOrder);
    // Shown inside a host, as the main window shows it: the sections still
    // carry the customer window's name, and the host's own save leaves them.
    QWidget host;
    host.setObjectName(QStringLiteral("Main_Form"));
    ui::embedSubScreen(w, &host);
    ui::Grid_Layout_Save(&host);
    EXPECT_TRUE(layoutIni().keys(QStringLiteral("Main_Form_GG_dbgd")).isEmpty());
    // The window stores its own layout as it closes: the host's save left it out, and the sections
    // are read only after this.
    w->close();
    // The window is deleted later, not inside close(); without this the global pointer would still
    // be set at the next check.
    flushDeletes();
    ASSERT_EQ(customers::Main_GoGaek_Form, nullptr);
    const IniFile ini = layoutIni();
    EXPECT_EQ(ini.readString(QStringLiteral("Main_GoGaek_Form_GG_dbgd"),
                             QStringLiteral("GG_dbgd.") + moved)
                  .section(',', 0, 0),
              QStringLiteral("0"));
    // The window's second grid is stored as well, though nothing in it was changed.
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("Main_GoGaek_Form_SB_dbgd")));

    // Opened in the other mode this time. The window's name is the same, so the layout comes from
    // the same sections.
    w = open(true);
    ASSERT_TRUE(w);
    v = w->GG_dbgd->view();
    hv = v->horizontalHeader();
    EXPECT_EQ(w->GG_dbgd->fieldAt(hv->logicalIndex(0)), moved);
    // The column number is looked up again by field instead of reusing 1 from the first window.
    EXPECT_EQ(hv->sectionSize(w->GG_dbgd->columnOf(resized)), 171);
    EXPECT_TRUE(v->isColumnHidden(w->GG_dbgd->columnOf(hidden)));
    EXPECT_FALSE(hv->isSortIndicatorShown());
}

// A sub-screen writes its layout when it closes, so the reset has to close it before deleting the
// file; the other way round the file would come straight back.
TEST_F(HubLayouts, ResetDeletesTheFileAfterTheSubScreensSavedAndKeepsCfgFiles) {
    customers::registerCustomerWindows();
    test::MessageRecorder rec;
    TMain_Form mf;
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setAdministrator(true);
    // The administrator mark and the nine rights are set before finishSignIn(), and N36 is
    // expected to be enabled after it.
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();  // the toolbar is ready
    QAction* n36 = mf.actionNamed(QStringLiteral("N36"));
    ASSERT_TRUE(n36);
    EXPECT_TRUE(n36->isEnabled());

    // Without the file nothing happens, the sub-screen stays.
    QFile::remove(ui::gridLayoutFile());
    mf.A_RzBitBtn23Click();
    ASSERT_TRUE(mf.subScreen());
    // Without a layout file the reset ends at once: no message, and the sub-screen isn't closed.
    n36->trigger();
    EXPECT_TRUE(mf.subScreen());
    EXPECT_TRUE(rec.messages.isEmpty());

    // A column file under CFG, which the reset must leave alone.
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("CFG/admin"));
    const QString cfg = ProgramFolder::path() + QStringLiteral("CFG/admin/X_DBGridEh1.CFG");
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();
    // One key is enough to make the layout file exist, so the second trigger does its work.
    layoutIni().writeString(QStringLiteral("Main_GoGaek_Form_GG_dbgd"),
                            QStringLiteral("GG_dbgd.GOGAEKNAME"),
                            QStringLiteral("5,50,0,1,0,0,0,0,0"));
    n36->trigger();
    EXPECT_FALSE(mf.subScreen());
    // Checked without flushDeletes(): the window must be gone when the action returns, not at some
    // later event.
    EXPECT_EQ(customers::Main_GoGaek_Form, nullptr);
    // Covers the order of the steps too, since a save after the deletion would have written the
    // file again.
    EXPECT_FALSE(QFile::exists(ui::gridLayoutFile()));
    EXPECT_TRUE(QFile::exists(cfg));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("그리드부분, 기본값으로 복구했습니다.")});
}

}  // namespace
