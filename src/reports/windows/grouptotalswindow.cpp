/*
 * Runs a grouped totals window from its GroupSpec: the groups, the slips of the current group, the
 * lines of the current slip, and a details list on its own tab. run() loads the groups with their
 * summary and chart, Button1Click() the slips and slipChanged() the lines, so each level is read
 * from the current row of the one above. The group grid and the chart's grid share one dataset and
 * therefore one current row. The constructor makes the datasets; a form then calls
 * buildGroupTabs(), buildDetailsTab() and finish(), in that order.
 */
#include "reports/windows/grouptotalswindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/report/reportdata.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "reports/grouptotals.h"
#include "reports/windows/totalschart.h"

namespace vimbo::reports {

namespace {

// The group row's figures beside the slips, in the forms' order.
const char* const kBound[][2] = {
    {"판매금액", "TOP_PANMAE_PAY"}, {"수금액", "IBGUM_PAY1"},       {"판매DC", "DCPAY_1"},
    {"미수잔액", "TOP_PANMAE_MISU_PAY"}, {"구매금액", "TOP_MAEIB_PAY"}, {"지급액", "MAEIB_MISU_PAY"},
    {"구매DC", "DCPAY_2"},          {"미지급잔액", "TOP_MAEIB_MISU_PAY"},
    {"기간미수집계", "JIB_TOP_GIGAN_MISU_JIB"}, {"판매 이익", "GITAPAY4"}};

// The first entry is a row count and is written apart from the rest; the others stand in the order
// of values[] in run().
const char* const kFooter[] = {"검색수", "매출수량", "반입수량", "매입수량", "반출수량", "판매 이익"};

// The forms' names of the bound figures and the details footer.
QStringList names(const char* pattern, std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers) out << QString::fromLatin1(pattern).arg(n);
    return out;
}
// Position alone ties these names to kBound and kFooter. At index 9, for example, RzLabel30 and
// RzDBLabel11 belong to the profit, GITAPAY4, and at index 5 RzLabel47 and RzLabel67 are the
// footer's profit. An entry added to a table needs one at the same place in both of its name
// lists.
const QStringList kBoundCaptions = names("RzLabel%1", {21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
const QStringList kBoundValues = names("RzDBLabel%1", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
const QStringList kFooterCaptions = names("RzLabel%1", {44, 48, 50, 63, 65, 47});
const QStringList kFooterValues = names("RzLabel%1", {45, 49, 51, 64, 66, 67});



// With a splitter as parent, the new widget becomes its next pane without being added, so the
// order of the calls decides left and right.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* w = new QWidget(parent);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    return w;
}

void titled(QVBoxLayout* into, QLabel* title, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch();
    if (right) row->addWidget(right);
    into->addLayout(row);
}

}  // namespace

GroupTotalsWindow::GroupTotalsWindow(const TotalsOptions& options, const GroupSpec& spec,
                                     QWidget* parent)
    : TotalsWindow(options, parent), spec_(spec) {
    // The names are filled in only where the spec left them empty, so a spec can bring its own.
    // This has to happen before the tabs are built, as the panels are made and later searched by
    // these names.
    if (spec_.boundCaptionNames.isEmpty()) spec_.boundCaptionNames = kBoundCaptions;
    if (spec_.boundValueNames.isEmpty()) spec_.boundValueNames = kBoundValues;
    if (spec_.footerCaptionNames.isEmpty()) spec_.footerCaptionNames = kFooterCaptions;
    if (spec_.footerValueNames.isEmpty()) spec_.footerValueNames = kFooterValues;
    groupLines = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_44"), this);
    groups = new db::Dataset(nullptr, spec_.groupData, this);
    slips = new db::Dataset(nullptr, spec_.slipData, this);
    lines = new db::Dataset(nullptr, spec_.lineData, this);
    details = new db::Dataset(nullptr, spec_.detailsData, this);
    // Without a length no box is made, and boxText() then gives an empty string to the queries.
    if (spec_.boxMaxLength > 0)
        box = addNameBox(*this, spec_.boxName, spec_.boxCaption, spec_.boxCaptionName,
                         spec_.boxMaxLength, spec_.boxEntries);
}

TotalsOptions groupTotalsOptions(const char* formName, const char* caption, const char* header,
                                 const char* prefix) {
    TotalsOptions o;
    o.formName = QString::fromLatin1(formName);
    o.caption = QString::fromUtf8(caption);
    o.header = QString::fromUtf8(header);
    o.prefix = QString::fromLatin1(prefix);
    o.kindItems = 5;
    o.deferredRefresh = true;
    // Caption and value names of the profit in the places it is shown: RzLabel30 and RzDBLabel11
    // beside the slips, RzLabel47 and RzLabel67 in the details footer, RzLabel17 and RzLabel40 as
    // captions of the summary panels. They repeat the names in the lists above, so a spec with its
    // own names needs its own entries here.
    o.profitLabels = {QStringLiteral("RzLabel30"), QStringLiteral("RzDBLabel11"),
                      QStringLiteral("RzLabel17"), QStringLiteral("RzLabel40"),
                      QStringLiteral("RzLabel47"), QStringLiteral("RzLabel67")};
    // Eleven empty names come first, so RzLabel17 lands at index 11, the twelfth caption; the
    // empty ones give no name of their own.
    o.panelCaptionNames = QStringList(11) << QStringLiteral("RzLabel17");
    o.panelCopyCaptionNames = QStringList(11) << QStringLiteral("RzLabel40");
    return o;
}

ListCombo* addNameBox(TotalsWindow& w, const QString& name, const QString& caption,
                      const QString& captionName, int maxLength,
                      std::function<QStringList(db::Connection&)> entries) {
    auto* cap = new QLabel(caption, w.SUB_RzPanel1);
    cap->setObjectName(captionName);
    auto* box = new ListCombo(w.SUB_RzPanel1, name.toLatin1().constData(), true);
    box->setMaxVisibleItems(50);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(5);
    box->lineEdit()->setMaxLength(maxLength);
    w.stripLayout->insertWidget(w.stripSlot, cap);
    w.stripLayout->insertWidget(w.stripSlot + 1, box);
    // The slot moves past the caption and the box, so whatever is inserted next comes after them.
    w.stripSlot += 2;
    // A drop-down refills the names and keeps the text; a change runs nothing ("확인" does).
    QObject::connect(box, &ListCombo::aboutToOpen, box, [box, entries] {
        // The outer lambda holds its own copy of entries, since it runs long after this function
        // has returned. The text is saved before the refill and put back after it, so a typed name
        // that is not in the list survives.
        ui::runGuarded([&] {
            const QString text = box->currentText();
            box->setEntries(entries(*DM1->pFIBDatabase1));
            box->setEditText(text);
        });
    });
    return box;
}

QString GroupTotalsWindow::boxText() const { return box ? box->currentText().trimmed() : QString(); }

QVariantList GroupTotalsWindow::currentKey() const {
    QVariantList key;
    // One value for each key column, in the grouping's order, read from the current group row.
    // Both callers make sure first that groups is not empty.
    for (const GroupKey& k : spec_.grouping.keys) key << groups->value(k.column);
    return key;
}

void GroupTotalsWindow::buildGroupTabs() {
    QWidget* tabs = RzPageControl1;
    {
        auto* split = new QSplitter(Qt::Horizontal, tabs);
        QVBoxLayout* left;
        QWidget* l = column(split, left);
        left->addWidget(listTitle(l, QStringLiteral("RzLabel_Groups"), spec_.groupTitle));
        groupGrid = totalsGrid(l, spec_.groupGrid, groups, spec_.groupColumns);
        if (spec_.frozenColumns > 0) new ui::FrozenColumns(groupGrid, spec_.frozenColumns);
        left->addWidget(groupGrid, 1);
        left->addWidget(makeSummaryPanel(l, 0));

        QVBoxLayout* right;
        QWidget* r = column(split, right);
        titled(right, listTitle(r, QStringLiteral("RzLabel_Slips"), spec_.slipTitle), Ex_RzBitBtn_1);
        slipGrid = totalsGrid(r, spec_.slipGrid, slips, spec_.slipColumns);
        right->addWidget(slipGrid, 3);
        titled(right, listTitle(r, QStringLiteral("RzLabel_Lines"), spec_.lineTitle), Ex_RzBitBtn_2);
        lineGrid = totalsGrid(r, spec_.lineGrid, lines, spec_.lineColumns);
        right->addWidget(lineGrid, 2);
        // The sales side with the balance and the profit over the purchase side.
        std::vector<Figure> figures;
        // The numbers index kBound, and six figures fit in a row. The first row takes the four
        // sales figures, then 8 (period balance) and 9 (profit); the second takes the purchase
        // figures 4 to 7. Captions and values keep their kBound index, which is how showBound()
        // finds them again.
        for (int i : {0, 1, 2, 3, 8, 9, 4, 5, 6, 7})
            figures.push_back({spec_.boundCaptionNames.value(i, QStringLiteral("RzLabel_B%1").arg(i)),
                               QString::fromUtf8(kBound[i][0]),
                               spec_.boundValueNames.value(i, QStringLiteral("RzDBLabel_B%1").arg(i))});
        bound = figurePanel(r, QStringLiteral("RzPanel_Bound"), figures, 6);
        right->addWidget(bound.panel);
        split->setStretchFactor(0, 2);
        split->setStretchFactor(1, 3);
        RzPageControl1->addTab(split, spec_.tabCaptions.value(0));
    }
    {
        QVBoxLayout* box;
        QWidget* t = column(tabs, box);
        box->addWidget(makeChart(t), 3);
        DBChart1->setStyle(TotalsChart::Style::Bars);
        DBChart1->setSalesAndCollections();
        DBChart1->setTitle(spec_.chartTitle);
        DBChart1->setValueMarks(spec_.chartMarks);
        // A spec without chart columns shows the group grid's columns here again.
        chartGrid = totalsGrid(t, spec_.chartGrid, groups,
                               spec_.chartColumns.isEmpty() ? spec_.groupColumns
                                                            : spec_.chartColumns);
        box->addWidget(chartGrid, 2);
        box->addWidget(makeSummaryPanel(t, 1));
        RzPageControl1->addTab(t, spec_.tabCaptions.value(1));
    }
    followGroupRows(groups);
    connect(groups, &db::Dataset::currentChanged, this, [this] { showBound(); });
    // Loading the slips can move their current row, and Button1Click() calls slipChanged() itself
    // afterwards. Ignoring the signal while running() holds keeps the lines from being queried
    // twice.
    connect(slips, &db::Dataset::currentChanged, this, [this] {
        if (!running()) ui::runGuarded([this] { slipChanged(); });
    });
}

void GroupTotalsWindow::buildDetailsTab() {
    QVBoxLayout* box;
    QWidget* t = column(RzPageControl1, box);
    box->addWidget(listTitle(t, QStringLiteral("RzLabel_Details"), spec_.detailsTitle));
    detailsGrid = totalsGrid(t, spec_.detailsGrid, details, spec_.detailsColumns);
    box->addWidget(detailsGrid, 1);
    std::vector<Figure> figures;
    for (int i = 0; i < 6; ++i)
        figures.push_back({spec_.footerCaptionNames.value(i, QStringLiteral("RzLabel_F%1").arg(i)),
                           QString::fromUtf8(kFooter[i]),
                           spec_.footerValueNames.value(i, QStringLiteral("RzLabel_FV%1").arg(i))});
    // Goes in last, after the six fixed figures, so their indexes stay as they are. run() finds
    // the value by the same literal name, RzLabel19.
    if (spec_.footerDifference)
        figures.push_back({QStringLiteral("RzLabel18"), QStringLiteral("판매-구매 금액"),
                           QStringLiteral("RzLabel19")});
    footer = figurePanel(t, QStringLiteral("RzPanel_Footer"), figures, int(figures.size()));
    // The count starts from zero before the first search. The label is used without a test, so the
    // first footer value name must not be empty.
    footer[figures[0].valueName]->setText(countText(0));
    box->addWidget(footer.panel);
    // run() compares its tab with this index to recognise the details tab.
    detailsTab = RzPageControl1->addTab(t, spec_.tabCaptions.value(2));
}

// Has to be the last step of a form's constructor: the grids passed on here are made by the two
// build methods, and FormCreate() starts on a window that is fully put together.
void GroupTotalsWindow::finish(const QList<ui::TkccxGrid*>& excelByTab) {
    setExcelGrids(excelByTab, slipGrid, lineGrid);
    FormCreate();
}

QHash<QString, QString> GroupTotalsWindow::formats() const {
    // One map serves the groups, slips, lines and details, so a field has the same format wherever
    // it is shown. Dates, whole amounts and quantities with up to two decimals are set by field
    // name; a new numeric column needs its name in one of these lists.
    QHash<QString, QString> f;
    f.insert(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
    f.insert(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yy-mm-dd hh:mm:ss"));
    for (const char* c :
         {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_PAY",
          "MAEIB_MISU_PAY", "DCPAY_2", "TOP_MAEIB_MISU_PAY", "JIB_TOP_P_M", "JIB_TOP_S_J",
          "JIB_TOP_PAY_DC", "JIB_TOP_GIGAN_MISU_JIB", "TOPGITAN2", "TOPGITAN1", "IBGUMPAY",
          "MISUPAY", "NMONEY", "NCACHE", "BANGK"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,###"));
    for (const char* c : {"GITAPAY4", "SIL_SUN", "T28N1", "TOPGITAN3", "PANMAEPAY"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,##0"));
    for (const char* c : {"SURANG", "DANGA", "J_MAEIB_DANGA_SUN", "MAECHUL_GIBUN_SURANG",
                          "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG", "MAEIB_BANCHUL_SURANG"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,##0.##"));
    return f;
}

void GroupTotalsWindow::run(int tab) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    // This test has to stay ahead of the one for tabs above 1: the details tab is itself above 1
    // and would otherwise go to runOther().
    if (tab == detailsTab) {
        const db::QueryResult rows = spec_.details(conn, f, boxText(), nullptr);
        const LineFooter foot = lineFooter(rows);
        loadRows(*details, rows, formats());
        // Lined up with kFooter. The leading 0 only holds the place of the count, which is written
        // separately, so the loop below starts at 1.
        const double values[] = {0, foot.sold, foot.returnedIn, foot.bought, foot.returnedOut,
                                 foot.profit};
        footer[spec_.footerValueNames.value(0, QStringLiteral("RzLabel_FV0"))]->setText(
            countText(foot.count));
        for (int i = 1; i < 6; ++i)
            footer[spec_.footerValueNames.value(i, QStringLiteral("RzLabel_FV%1").arg(i))]->setText(
                footerText(foot, values[i]));
        // Worked out from the result rows, which is why they are passed to loadRows() above
        // without being moved.
        if (spec_.footerDifference)
            footer[QStringLiteral("RzLabel19")]->setText(footerText(foot, salesLessPurchases(rows)));
        return;
    }
    if (tab > 1) {
        runOther(tab);
        return;
    }
    // The summary is taken from the same rows that fill the grid, and before they are moved into
    // the dataset; after the move there would be nothing left to sum.
    inSnapshot(conn, [&](db::Transaction& tr) {
        db::QueryResult rows = groupRows(conn, spec_.grouping, f, boxText(), &tr);
        const Summary s = summarize(rows);
        loadRows(*groups, std::move(rows), formats(), true);
        showSummary(s);
    });
    DBChart1->fill(*groups, spec_.keyColumn);
    showBound();
    // The chart and the bound figures need only the groups. On the chart tab the slips are not
    // queried, so they keep what was loaded before.
    if (tab != 1) Button1Click();
}

// Called both after a run and on every change of the group row. With no groups the labels are
// blanked instead of showing a zero, and a label the panel does not have is skipped.
void GroupTotalsWindow::showBound() {
    const bool any = !groups->isEmpty();
    for (int i = 0; i < 10; ++i)
        if (QLabel* l = bound[spec_.boundValueNames.value(i, QStringLiteral("RzDBLabel_B%1").arg(i))])
            l->setText(any ? fmt::formatFloat(
                                 groups->value(QString::fromLatin1(kBound[i][1])).toDouble(),
                                 QStringLiteral("#,###"))
                           : QString());
}

void GroupTotalsWindow::Button1Click() {
    db::Connection& conn = *DM1->pFIBDatabase1;
    if (groups->isEmpty()) {
        // The columns are handed back unchanged, so only the rows go. Without this, slips and
        // lines of the previous search would stay beside an empty group list.
        slips->setRows(slips->columns(), {});
        lines->setRows(lines->columns(), {});
        return;
    }
    // The key picks the current group, while the filter and the box text are read again as they
    // stand now. The lines follow at once through slipChanged().
    const QVariantList key = currentKey();
    loadRows(*slips,
             groupSlips(conn, spec_.grouping, &key, filter(), boxText(), spec_.slipSql,
                        spec_.slipOrder),
             formats());
    slipChanged();
}

void GroupTotalsWindow::slipChanged() {
    // With no slip the key is -1 and the query still runs, so the lines are reloaded instead of
    // staying those of the slip before. PANMAE_TOP_COUNT is not a grid column, so the spec's slip
    // query has to supply it.
    const int key = slips->isEmpty() ? -1 : slips->integer(QStringLiteral("PANMAE_TOP_COUNT"));
    loadRows(*lines, slipLines(*DM1->pFIBDatabase1, key, spec_.lineOrder), formats());
}

}  // namespace vimbo::reports

namespace vimbo::reports {

void GroupTotalsWindow::moveToPeriodRow(ListCombo* list, const QString& captionName,
                                        const QString& caption) {
    // The caption is found through the list's object name. If there is none, the list stays where
    // it was. The label is renamed afterwards, so a second call for the same list would find
    // nothing and change nothing.
    QLabel* cap = SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("RzLabel_") + list->objectName());
    if (!cap) return;
    cap->setObjectName(captionName);
    cap->setText(caption);
    // Both widgets leave the layout before they go back in at the slot. With stripSlot at 4, the
    // caption goes to 4, the list to 5, and the next pair starts at 6.
    stripLayout->removeWidget(cap);
    stripLayout->removeWidget(list);
    stripLayout->insertWidget(stripSlot, cap);
    stripLayout->insertWidget(stripSlot + 1, list);
    stripSlot += 2;
}

// Adds four datasets named after the prefix, such as "집계_지역별_그룹내역". A spec without a prefix adds
// none.
void GroupTotalsWindow::addReportDatasets(report::ReportData& data) {
    if (spec_.reportPrefix.isEmpty()) return;
    const QString p = spec_.reportPrefix;
    addAliased(data, p + QStringLiteral("_그룹내역"), groups, spec_.groupAliases);
    addAliased(data, p + QStringLiteral("_그룹거래"), slips, spec_.slipAliases);
    db::Dataset* lineSet = lines;
    // By default the report gets the lines of the selected slip. With printAllLines it gets those
    // of every slip in the current group, queried now into groupLines, a dataset of its own, so
    // the line grid on screen keeps its rows. With no groups there is no key to ask for, and the
    // default stands.
    if (spec_.printAllLines && !groups->isEmpty()) {
        const QVariantList key = currentKey();
        // Ordering by slip first and by line second keeps the lines of one slip together. Both
        // orders are joined by a comma, so neither may be empty.
        loadRows(*groupLines,
                 slipLines(*DM1->pFIBDatabase1, spec_.grouping, &key, filter(), boxText(),
                           spec_.slipOrder + QStringLiteral(", ") + spec_.lineOrder),
                 formats());
        lineSet = groupLines;
    }
    addAliased(data, p + QStringLiteral("_그룹상세"), lineSet, lineReportAliases());
    addAliased(data, p + QStringLiteral("_상세내역"), details, spec_.detailsAliases);
}

}  // namespace vimbo::reports
