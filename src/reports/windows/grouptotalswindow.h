#pragma once
// GroupTotalsWindow: the totals windows that group by one text of the slip
// header (salesperson, region, slip category, warehouse) share one shape, set
// up from a table (GroupSpec):
//   tab 0  the group rows over the summary panel; the current group's slips
//          (Ex_RzBitBtn_1) and the current slip's lines (Ex_RzBitBtn_2); the
//          group's figures beside them
//   tab 1  the chart of the group rows, their grid and the panel's copy
//   a details tab with the period's lines and their footer
// and a box in the filter strip (the salesperson's or region's name). A member
// adds its own tabs, options and prints around them.
#include <functional>

#include "reports/lines.h"
#include "reports/windows/figures.h"
#include "reports/windows/totalswindow.h"

namespace vimbo::reports {

struct GroupSpec {
    Grouping grouping;
    QString keyColumn;  // the group row's key column (the chart's labels)
    QStringList tabCaptions;  // tab 0, tab 1 and the details tab
    // The group rows' grid: name, title, "FIELD=title" columns, frozen columns.
    QString groupGrid, groupTitle;
    QStringList groupColumns;
    int frozenColumns = 1;
    QString chartGrid = QStringLiteral("DBGridEh2"), chartTitle;
    QStringList chartColumns;  // the chart tab's grid (empty: groupColumns)
    bool chartMarks = false;
    // The slips of the current group and the lines of the current slip.
    QString slipGrid = QStringLiteral("DBGridEh1"), slipTitle;
    QStringList slipColumns;
    QString slipSql, slipOrder;  // select list over PT and T_Chang; ORDER BY
    QString lineGrid = QStringLiteral("DBGridEh4"), lineTitle;
    QStringList lineColumns;
    QString lineOrder = kLineOrder;
    // The figures of the current group row: caption names, value names (the
    // salesperson window's names unless given).
    QStringList boundCaptionNames, boundValueNames;
    // The details tab: grid, title, columns, its rows and the footer's value
    // names (count, sold, returned in, bought, returned out, profit) and
    // caption names.
    QString detailsGrid, detailsTitle;
    QStringList detailsColumns;
    std::function<db::QueryResult(db::Connection&, const TotalsFilter&, const QString& box,
                                  db::Transaction*)>
        details;
    QStringList footerValueNames, footerCaptionNames;
    // "판매-구매 금액" (RzLabel19) in the footer: sale lines less purchase lines.
    bool footerDifference = false;
    // The group box: object name, caption, width in characters (0: none),
    // its entries at each drop-down, and its caption's object name.
    QString boxName, boxCaption, boxCaptionName = QStringLiteral("RzLabel68");
    int boxMaxLength = 0;
    std::function<QStringList(db::Connection&)> boxEntries;
    // Report datasets: "<reportPrefix>_그룹내역", "_그룹거래", "_그룹상세" and
    // "_상세내역" with their aliases ("FIELD=alias"); with printAllLines
    // "_그룹상세" holds the lines of every slip of the group, so a print shows
    // each slip with its lines.
    QString reportPrefix;
    QStringList groupAliases, slipAliases, detailsAliases;
    bool printAllLines = false;
    // Dataset names: group rows, slips, lines, details.
    QString groupData = QStringLiteral("JibGae_Query1_1"), slipData = QStringLiteral("JibGae_Query1_2"),
            lineData = QStringLiteral("JibGae_Query1_4"), detailsData = QStringLiteral("JibGae_Query1_5");
};

// A box of names in the filter strip after the period (the salesperson's or
// the region's): editable, maxLength characters, 50 entries shown, refilled
// at each drop-down; a change runs nothing.
ListCombo* addNameBox(TotalsWindow& window, const QString& name, const QString& caption,
                      const QString& captionName, int maxLength,
                      std::function<QStringList(db::Connection&)> entries);

// The options the group windows share: five kinds, the deferred refresh, the
// eight profit labels of the panels, the bound figures and the details footer.
TotalsOptions groupTotalsOptions(const char* formName, const char* caption, const char* header,
                                 const char* prefix);

class GroupTotalsWindow : public TotalsWindow {
    Q_OBJECT
  public:
    GroupTotalsWindow(const TotalsOptions& options, const GroupSpec& spec,
                      QWidget* parent = nullptr);

    const GroupSpec& spec() const { return spec_; }
    // The box's text (empty: every group).
    QString boxText() const;

    db::Dataset *groups, *slips, *lines, *details;
    db::Dataset* groupLines;  // every listed slip's lines, for prints
    ui::TkccxGrid *groupGrid, *chartGrid, *slipGrid, *lineGrid, *detailsGrid;
    ListCombo* box = nullptr;
    FigurePanel bound, footer;
    int detailsTab = -1;

    // The key of the current group row (NULL: the headers without one).
    QVariantList currentKey() const;

  public slots:
    // The slips of the current group and the lines of the current slip.
    void Button1Click() override;

  protected:
    // Tabs 0 and 1 (call first), then the details tab where the member wants it.
    void buildGroupTabs();
    void buildDetailsTab();
    // Call last in the member's constructor: Excel grids, hooks, FormCreate.
    void finish(const QList<ui::TkccxGrid*>& excelByTab);

    void run(int tab) override;
    // The member's own tabs.
    virtual void runOther(int tab) { (void)tab; }
    // The display formats of every dataset of the window.
    virtual QHash<QString, QString> formats() const;

    void showBound();
    void slipChanged();
    // Moves a filter list with its caption into the period row (before "확인").
    void moveToPeriodRow(ListCombo* list, const QString& captionName, const QString& caption);
    // The report datasets the size names.
    void addReportDatasets(report::ReportData& data) override;

  private:
    GroupSpec spec_;
};

}  // namespace vimbo::reports
