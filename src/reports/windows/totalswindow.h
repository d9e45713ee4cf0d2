#pragma once
// TotalsWindow: the frame every period totals window ("자료집계 …") is built
// on. A member is a subclass that adds its tabs, grids and datasets and
// answers a few virtual functions; the frame owns the rest.
//
// What the frame owns (object names as the forms name them):
//   SUB_RzPanel1        the whole content; docked into the main window's panel
//   PanMae_DateEdit1/2  the period, beside "기간" and "~"
//   RzBitBtn95/96/4     "전월", "당월", "전전" (options.twoMonthsBack)
//   RzBitBtn89          "확인": RzBitBtn89Click
//   List_RzComboBox1    "구 분", the kind list (options.kindItems)
//   TOP_GUBUN_RzComboBox1 / ChangGo_RzComboBox1   slip category and warehouse
//   RzPageControl1      the tabs (the member adds them; a change runs)
//   RzMenuButton3 + PopupMenu5, Print_JibGae_RzCheckBox1   "인쇄하기", "인쇄편집"
//   RzBitBtn69, Ex_RzBitBtn_1, Ex_RzBitBtn_2   "엑셀전환" (the member places the
//                       last two over its detail grids)
//   RzBitBtn65          "닫기[F12]"
//   Timer1              the deferred detail refresh (options.deferredRefresh)
//   RzPanel1_Top_0..11 (and _a)  the summary panel and its copy (makeSummaryPanel)
//
// How a member is made:
//   1. Its constructor calls TotalsWindow(options, parent), builds its tabs in
//      RzPageControl1 (summary panels through makeSummaryPanel, the chart
//      through makeChart), creates its datasets, then calls
//      setExcelGrids, setReportEntries and, where its details follow the
//      group rows, followGroupRows; last, FormCreate().
//   2. It overrides run(tab) (the run of the active tab: the frame calls it
//      inside ui::runGuarded for "확인", a list or tab change, a period button
//      and the opener) and Button1Click (the details of the current group).
//      Its run usually reads in one snapshot (reports::inSnapshot), loads rows
//      with loadRows and shows the panel with showSummary.
//   3. For prints it overrides addReportDatasets (the report datasets, with
//      addAliased) and frxReport1GetValue (its variables; call the frame's).
//   4. src/app registers it with registerTotalsWindow(formName, factory).
//
// Opening (the main window's openTotals): both dates at the working date, one
// run, and when docked the focus on firstField(). A failed run is shown; the
// window still opens with what it has.
// Closing: docked, through TMain_Form::closeSubScreen; Sub_Screen_Name is
// cleared only when it names this window. Grid layouts are saved when the
// window object goes. F12 closes, docked or modal.
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/totalsframe.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::report {
class ReportData;
}
namespace vimbo::ui {
class ListCombo;
class TkccxGrid;
}

namespace vimbo::reports {

class TotalsChart;
using ui::ListCombo;

struct TotalsOptions {
    QString formName;   // "Main_JibGae_Date_New_Form": object name, caption and layout sections
    QString caption;    // the window's title
    QString header;     // the banner over the filter strip
    QString prefix;     // report variables <prefix>_Date1 and _Date2
    int kindItems = 5;  // 5 or 8; 0: the member fills List_RzComboBox1 itself
    bool categoryList = true;  // TOP_GUBUN_RzComboBox1
    QString categoryListName = QStringLiteral("TOP_GUBUN_RzComboBox1");
    bool warehouseList = true;       // ChangGo_RzComboBox1
    bool twoMonthsBack = true;       // "전전"
    bool captionRenaming = true;     // VOSK_User.INI and RzLabel68's editor
    bool carryOverShown = false;     // "이전미수집계" on the panel
    bool carryOverComputed = false;  // computed at each run (showSummary's caller)
    bool deferredRefresh = false;    // Timer1 between a group row change and Button1Click
    QStringList hoverButtons;        // buttons with the main window's hover effect
    QStringList profitLabels;        // further "판매 이익" captions and values
    // Object names of the panel's twelve captions (empty: RzLabel_Top_<n>) and
    // of its copy (empty: RzLabel_Top_<n>_a).
    QStringList panelCaptionNames, panelCopyCaptionNames;
    enum class Centre { Default, Screen, MainWindow };
    Centre modalCentre = Centre::Default;  // where a modal window first shows
};

// One item of the report menu (PopupMenu5).
struct ReportEntry {
    int tag = 0;
    QString caption;
    int tab = -1;                         // the tab it needs (-1: any)
    db::Dataset* mustHaveRows = nullptr;  // "자료없음" when empty
    QString templateName;                 // without ".fr3"
    QString folder = QStringLiteral("Report_V");
    bool separatorAfter = false;
    std::function<void()> before;  // after the row check, before the template
    int previewWidth = 0;          // the preview's width (0: its own)
};
// An entry of the report menu by its table's columns.
ReportEntry reportEntry(int tag, const char* caption, int tab, db::Dataset* mustHaveRows,
                        const char* templateName, bool separatorAfter = false);

class TotalsWindow : public QDialog {
    Q_OBJECT
  public:
    TotalsWindow(const TotalsOptions& options, QWidget* parent = nullptr);
    ~TotalsWindow() override;

    const TotalsOptions& options() const { return options_; }

    // The filter the strip shows now.
    TotalsFilter filter() const;
    // The working date the window opened with (period buttons take the main
    // window's at the moment they are pressed).
    QDate workingDate() const;

    // Sets both dates, runs once and, docked, focuses firstField (the opener).
    void openAt(const QDate& workingDate, bool docked);

    QFrame* SUB_RzPanel1;
    QLabel* RzLabel_Header;
    QHBoxLayout* stripLayout;  // the filter strip; members insert their boxes
    int stripSlot = 0;         // where a member's box goes (after the period)
    QDateEdit *PanMae_DateEdit1, *PanMae_DateEdit2;
    QPushButton *RzBitBtn89, *RzBitBtn95, *RzBitBtn96, *RzBitBtn4, *RzBitBtn65, *RzBitBtn69;
    QPushButton *Ex_RzBitBtn_1, *Ex_RzBitBtn_2;
    ListCombo *List_RzComboBox1, *TOP_GUBUN_RzComboBox1, *ChangGo_RzComboBox1;
    QTabWidget* RzPageControl1;
    QToolButton* RzMenuButton3;
    QMenu* PopupMenu5;
    QCheckBox* Print_JibGae_RzCheckBox1;
    QTimer* Timer1;
    TotalsChart* DBChart1 = nullptr;
    // The panel's values, [0] on the first tab, [1] the chart tab's copy and
    // [2] a third copy where a member has one (suffix "_b").
    QLabel* RzPanel1_Top[3][12] = {};
    QLabel* RzPanel1_Caption[3][12] = {};

    // Tests: runs at the start of every run (a throw fails the run).
    static std::function<void()>& runProbe();

  public slots:
    // The run of the active tab under ui::runGuarded.
    void RzBitBtn89Click();
    // The details of the current group row (guarded).
    void Button1ClickGuarded();
    void RzBitBtn95Click();  // 전월
    void RzBitBtn96Click();  // 당월
    void RzBitBtn4Click();   // 전전
    void RzBitBtn65Click();  // 닫기
    void RzBitBtn69Click();  // Excel of the active tab's grid
    void Ex_RzBitBtn_1Click();
    void Ex_RzBitBtn_2Click();
    void MenuItem1_1Click(int tag);
    void Timer1Timer();

  protected:
    // The member's run of tab (the active one, -1 none).
    virtual void run(int tab) = 0;
    // The member's details of the current group row.
    virtual void Button1Click() {}
    // Called when the current group row changes (after followGroupRows):
    // deferred through Timer1 or at once, as the options say.
    virtual void groupRowChanged();
    // Where the focus goes when the window is docked.
    virtual QWidget* firstField() const;
    // The member's report datasets.
    virtual void addReportDatasets(report::ReportData& data);
    // Report variables: <prefix>_Date1/_Date2 and "개발사"; the member adds
    // its own and calls this. True when it answered.
    virtual bool frxReport1GetValue(const QString& name, QVariant& value);

    // Creation in the forms' order: grid layouts, theme, captions, profit rule.
    void FormCreate();

    // Moves the pages of a form file's tab widget into RzPageControl1.
    void adoptPages(QTabWidget* pages);
    // A form file's pages: set up in a hidden holder, then adopted.
    template <class Pages>
    void adoptForm(Pages& form) {
        auto* holder = new QWidget(this);
        holder->hide();
        form.setupUi(holder);
        adoptPages(form.Pages);
    }
    // A dataset of rows the window loads itself (no connection).
    db::Dataset* memoryDataset(const char* name);

    // The summary panel (twelve captions and values), copy 0, 1 or 2.
    QWidget* makeSummaryPanel(QWidget* parent, int copy);
    void showSummary(const Summary& summary);
    // The chart of the chart tab.
    TotalsChart* makeChart(QWidget* parent);

    // Detail refresh of the group rows' dataset: Timer1 or at once.
    void followGroupRows(db::Dataset* groups);
    // Loads rows into a dataset of the window with its formats ("FIELD" ->
    // format), the last row current when last (the summary walk's end).
    void loadRows(db::Dataset& dataset, db::QueryResult rows,
                  const QHash<QString, QString>& formats = {}, bool last = false);
    // True while a run is loading: row changes start no refresh.
    bool running() const { return running_; }

    // The grids RzBitBtn69 exports by tab, and the two detail grids.
    void setExcelGrids(const QList<ui::TkccxGrid*>& byTab, ui::TkccxGrid* detail1,
                       ui::TkccxGrid* detail2);
    // Exports one grid, or says "자료없음" under "엑셀불가".
    void exportGrid(ui::TkccxGrid* grid);

    void setReportEntries(std::vector<ReportEntry> entries);
    const std::vector<ReportEntry>& reportEntries() const { return entries_; }
    // A report dataset with its aliases "FIELD=alias" (a leading "-" leaves
    // the field out, blanks in the alias count).
    static void addAliased(report::ReportData& data, const QString& name, db::Dataset* dataset,
                           const QStringList& aliases);

    // The frame's report data: the standard datasets, the member's, the
    // chart picture ("집계_그래프", field GRAPH) and the variables.
    report::ReportData reportData();

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildFrame();
    void setPeriod(const PeriodRange& range);
    void periodButtonClicked(PeriodButton button);
    void fillList(ListCombo* list, const std::function<QStringList()>& entries);

    TotalsOptions options_;
    QDate workingDate_;
    bool running_ = false;
    bool created_ = false;
    bool placed_ = false;
    db::Dataset* chartData_ = nullptr;
    QList<ui::TkccxGrid*> excelByTab_;
    ui::TkccxGrid *excelDetail1_ = nullptr, *excelDetail2_ = nullptr;
    std::vector<ReportEntry> entries_;
};

// Registers a member under its form name: the registry's opener creates it,
// sets the period to the working date and runs it (args "workingDate" and
// "embedded" of TMain_Form::openTotals).
using TotalsFactory = std::function<TotalsWindow*(QWidget* parent)>;
void registerTotalsWindow(const QString& formName, TotalsFactory factory);

}  // namespace vimbo::reports
