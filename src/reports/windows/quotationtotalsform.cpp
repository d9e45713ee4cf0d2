/*
 * Builds and fills a totals window for quotations grouped by salesperson. On tab 0 the data runs
 * through three linked datasets: run() loads the groups into JibGae_Query1_1, the current group
 * selects the documents in JibGae_Query1_2, and the current document selects the lines in
 * JibGae_Query1_4. Tab 1 shows the same groups as a chart and a grid, while tabs 2 and 3 each have
 * a query and dataset of their own. The text of the salesperson box goes into the group, customer,
 * document and period-line queries. Reports read the same datasets, plus one that is loaded when
 * the report data is put together.
 */
#include "reports/windows/quotationtotalsform.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/report/reportdata.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "reports/lines.h"
#include "reports/quotationtotals.h"
#include "reports/salespersontotals.h"
#include "reports/windows/grouptotalswindow.h"
#include "reports/windows/totalschart.h"

namespace vimbo::reports {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }


TotalsOptions quotationOptions() {
    TotalsOptions o;
    o.formName = QStringLiteral("Main_JibGae_GeunJuk_New_Form");
    o.caption = u("자료집계 견적영업별");
    o.header = u("[견적] 견적별 영업 기간내  견적내역 조회/인쇄");
    o.prefix = QStringLiteral("JibGae_DamDang");
    // No kinds are requested from the frame here; the constructor fills the list with the
    // quotation kinds itself.
    o.kindItems = 0;
    o.categoryList = o.warehouseList = false;
    o.deferredRefresh = true;
    return o;
}

// Used by the group grids of tabs 0 and 1, which show the same dataset. Each entry is a column
// name, an equals sign and the caption.
const QStringList kRowColumns = texts({"TOP_DAMDANGNAME_S=영업담당자", "PANMAEPAY=합계금액",
                                      "TOPGITAN1=세액", "TOPGITAN2=공급가"});

// One map for all the datasets of this window. It also names columns that only some of them have,
// such as TOTALMISUPAY for the customer list.
QHash<QString, QString> formats() {
    QHash<QString, QString> f;
    f.insert(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
    f.insert(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yy-mm-dd hh:mm:ss"));
    for (const char* c : {"PANMAEPAY", "TOPGITAN1", "TOPGITAN2", "TOTAL_YEISIN_PAY",
                          "TOTALMISUPAY", "J_MAEIB_DANGA_SUN"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,##0"));
    for (const char* c : {"SURANG", "DANGA"}) f.insert(QString::fromLatin1(c), QStringLiteral("#,##0.##"));
    return f;
}

// Returns a new page and hands its layout back through l. The page owns the layout, so the caller
// only adds to it; whatever l pointed to before is overwritten.
QWidget* page(QWidget* parent, QVBoxLayout*& l) {
    auto* w = new QWidget(parent);
    l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    return w;
}

// The suffix keeps the object names of the two copies apart: tab 0 passes none and gets
// RzPanel1_Top_0, tab 1 passes "_a" and gets RzPanel1_Top_0_a. showSums() finds the value labels
// by these names.
FigurePanel sums(QWidget* parent, const QString& name, const QString& suffix) {
    return figurePanel(
        parent, name,
        {{QStringLiteral("RzLabel_Top_0") + suffix, u("검색수"), QStringLiteral("RzPanel1_Top_0") + suffix},
         {QStringLiteral("RzLabel_Top_1") + suffix, u("합계금액"), QStringLiteral("RzPanel1_Top_1") + suffix},
         {QStringLiteral("RzLabel_Top_2") + suffix, u("부가세"), QStringLiteral("RzPanel1_Top_2") + suffix},
         {QStringLiteral("RzLabel_Top_3") + suffix, u("공급가"), QStringLiteral("RzPanel1_Top_3") + suffix}},
        4);
}

// names must hold four label names in the order count, total, VAT, supply value; they are taken by
// position without a check. With a count of 0 the three amounts read "0 ".
void showSums(const FigurePanel& p, const QStringList& names, const QuotationSums& s) {
    auto amount = [&](double v) { return s.count == 0 ? QStringLiteral("0 ") : amountText(v); };
    p[names[0]]->setText(countText(s.count));
    p[names[1]]->setText(amount(s.total));
    p[names[2]]->setText(amount(s.vat));
    p[names[3]]->setText(amount(s.supply));
}

}  // namespace

TMain_JibGae_GeunJuk_New_Form::TMain_JibGae_GeunJuk_New_Form(QWidget* parent)
    : TotalsWindow(quotationOptions(), parent) {
    JibGae_Query1_1 = memoryDataset("JibGae_Query1_1");
    JibGae_Query1_2 = memoryDataset("JibGae_Query1_2");
    JibGae_Query1_3 = memoryDataset("JibGae_Query1_3");
    JibGae_Query1_4 = memoryDataset("JibGae_Query1_4");
    JibGae_Query1_5 = memoryDataset("JibGae_Query1_5");
    // Used only by addReportDatasets(), so loading the lines of all documents for a print leaves
    // the line grid on screen alone.
    allLines = memoryDataset("JibGae_Query1_44");
    {
        // Adding the first item to an empty combo box moves its index from -1 to 0 and emits a
        // change. The signals are blocked so that filling the list does not set off whatever
        // listens to it.
        const QSignalBlocker b(List_RzComboBox1);
        List_RzComboBox1->addItems(quotationKindItems());
        List_RzComboBox1->setCurrentIndex(0);
    }
    // The salesperson's box keeps its text between runs; a change runs nothing.
    Go_JikWon_RzComboBox1 =
        addNameBox(*this, QStringLiteral("Go_JikWon_RzComboBox1"), u("영업담당"),
                   QStringLiteral("RzLabel68"), 28,
                   [](db::Connection& c) { return salespersonNames(c); });

    // The blocks below add the pages in index order, and run(), setExcelGrids() and the report
    // entries all go by these numbers. A page inserted in between means changing all three.
    QWidget* tabs = RzPageControl1;
    {  // 0 "영업별 거래내역"
        auto* split = new QSplitter(Qt::Horizontal, tabs);
        QVBoxLayout* l;
        QWidget* left = page(split, l);
        l->addWidget(listTitle(left, QStringLiteral("RzLabel_Groups"), u("영업별 [기간내 견적 현황]")));
        TOP_dbgd = totalsGrid(left, QStringLiteral("TOP_dbgd"), JibGae_Query1_1, kRowColumns);
        l->addWidget(TOP_dbgd, 1);
        panel = sums(left, QStringLiteral("RzPanel1_Top"), {});
        l->addWidget(panel.panel);
        QVBoxLayout* r;
        QWidget* right = page(split, r);
        // Puts a title on the left and an export button on the right. It captures r by reference,
        // so page() must have set r before the first call.
        auto row = [&](QLabel* title, QWidget* button) {
            auto* h = new QHBoxLayout;
            h->addWidget(title);
            h->addStretch();
            h->addWidget(button);
            r->addLayout(h);
        };
        row(listTitle(right, QStringLiteral("RzLabel_Docs"),
                      u("전표 거래내역(견적/발주/청구/지시/의뢰/내역)")),
            Ex_RzBitBtn_1);
        DBGridEh1 = totalsGrid(
            right, QStringLiteral("DBGridEh1"), JibGae_Query1_2,
            texts({"PANMAEDATE=전표일자", "JUNPU_GUBUN_S=구분", "PANMAENAME=거래내역",
                  "PANMAEPAY=합계금액", "TOPGITAN1=세액", "TOPGITAN2=공급가", "GITANAME2=전표메모",
                  "GITANAME1=적요내용", "PANMAE_TOP_JUNPU_NAME=전표번호", "LOGIN_NAME=자료입력자",
                  "DATA_EDIT_GUBUN=자료구분", "DATA_EDIT_DATE=자료수정일/시간"}));
        r->addWidget(DBGridEh1, 3);
        row(listTitle(right, QStringLiteral("RzLabel_Lines"),
                      u("거래 상세자료(견적/발주/청구/지시/의뢰/내역)")),
            Ex_RzBitBtn_2);
        DBGridEh4 = totalsGrid(
            right, QStringLiteral("DBGridEh4"), JibGae_Query1_4,
            texts({"S_JAEPUM_NAME=품명", "S_GUGAEK=규격", "SURANG=수량", "DANGA=단가",
                  "PANMAEPAY=금액", "S_DANWI=단위", "S_COLOR=자재번호", "S_BIGO=비고",
                  "S_BOGUANWICHI=보관위치", "S_JAEPUMCODE=품명-바코드",
                  "J_MAEIB_DANGA_SUN=판매이익", "S_TOP_GOGAEKNAME=거래처명",
                  "S_TOP_GOGUBUN_S=업체구분", "S_TOP_DAMDANGNAME_S=영업담당",
                  "S_TOP_GO_JIYEG_S=지역그룹", "PANMAEDATE=전표일자"}));
        r->addWidget(DBGridEh4, 2);
        rowPanel = figurePanel(
            right, QStringLiteral("RzPanel_Row"),
            {{QStringLiteral("RzLabel_R1"), u("합계금액"), QStringLiteral("RzDBLabel1")},
             {QStringLiteral("RzLabel_R2"), u("부가세"), QStringLiteral("RzDBLabel2")},
             {QStringLiteral("RzLabel_R3"), u("공급가"), QStringLiteral("RzDBLabel3")}},
            3);
        r->addWidget(rowPanel.panel);
        split->setStretchFactor(0, 2);
        split->setStretchFactor(1, 3);
        RzPageControl1->addTab(split, u("영업별 거래내역"));
    }
    {  // 1 "견적합계 그래프"
        QVBoxLayout* l;
        QWidget* t = page(tabs, l);
        // makeChart() comes before the first use of DBChart1, which the next lines set up for bars
        // and quotation totals.
        l->addWidget(makeChart(t), 3);
        DBChart1->setStyle(TotalsChart::Style::Bars);
        DBChart1->setQuotationTotal();
        DBChart1->setTitle(u("영업담당별 견적 그래프 현황표"));
        DBGridEh2 = totalsGrid(t, QStringLiteral("DBGridEh2"), JibGae_Query1_1, kRowColumns);
        l->addWidget(DBGridEh2, 2);
        panelCopy = sums(t, QStringLiteral("RzPanel1_Top_a"), QStringLiteral("_a"));
        l->addWidget(panelCopy.panel);
        RzPageControl1->addTab(t, u("견적합계 그래프"));
    }
    {  // 2 "영업별 목록내역"
        QVBoxLayout* l;
        QWidget* t = page(tabs, l);
        l->addWidget(listTitle(t, QStringLiteral("RzLabel_List"),
                               u("전표 거래내역(견적/발주/청구/지시/의뢰/내역)")));
        DBGridEh3 = totalsGrid(
            t, QStringLiteral("DBGridEh3"), JibGae_Query1_3,
            texts({"TOP_DAMDANGNAME_S=영업담당자", "GOGAEKNAME=거래처명", "TEL1=전화번호",
                  "TEL2_NO=업체직원", "HANDPHON=휴대폰", "TOTAL_YEISIN_PAY=여신한도",
                  "TOTALMISUPAY=총미수금", "PANMAEPAY=기간내 합계금액", "TOPGITAN1=세액",
                  "TOPGITAN2=공급가"}));
        l->addWidget(DBGridEh3, 1);
        customerPanel = figurePanel(
            t, QStringLiteral("RzPanel_List"),
            {{QStringLiteral("RzLabel_C0"), u("검색수"), QStringLiteral("RzLabel41")},
             {QStringLiteral("RzLabel_C1"), u("기간내의 합계금액"), QStringLiteral("RzLabel55")},
             {QStringLiteral("RzLabel_C2"), u("기간내의 부가세"), QStringLiteral("RzLabel57")},
             {QStringLiteral("RzLabel_C3"), u("기간내의 공급가"), QStringLiteral("RzLabel59")}},
            4);
        l->addWidget(customerPanel.panel);
        RzPageControl1->addTab(t, u("영업별 목록내역"));
    }
    {  // 3 "영업별 상세내역"
        QVBoxLayout* l;
        QWidget* t = page(tabs, l);
        l->addWidget(listTitle(t, QStringLiteral("RzLabel_AllLines"),
                               u("거래내역의 상세내역(견적/발주/청구/지시/의뢰/내역)")));
        DBGridEh5 = totalsGrid(
            t, QStringLiteral("DBGridEh5"), JibGae_Query1_5,
            texts({"TOP_DAMDANGNAME_S=영업담당", "TOP_GOGAEKNAME=거래처명", "TOP_GOGUBUN_S=고객분류",
                  "PANMAEDATE=전표일자", "S_JAEPUM_NAME=품명", "S_GUGAEK=규격", "SURANG=수량",
                  "DANGA=단가", "PANMAEPAY=금액", "S_DANWI=단위", "S_COLOR=자재번호",
                  "S_BIGO=비고", "S_BOGUANWICHI=보관위치", "S_JAEPUMCODE=품명-바코드",
                  "J_MAEIB_DANGA_SUN=판매이익", "S_TOP_GOGUBUN_S=업체구분",
                  "S_TOP_GO_JIYEG_S=지역그룹"}));
        l->addWidget(DBGridEh5, 1);
        linePanel = figurePanel(
            t, QStringLiteral("RzPanel_AllLines"),
            {{QStringLiteral("RzLabel_L0"), u("검색수"), QStringLiteral("RzLabel45")}}, 1);
        l->addWidget(linePanel.panel);
        RzPageControl1->addTab(t, u("영업별 상세내역"));
    }
    // Until the first run only the two count labels get a text, a count of zero.
    for (const auto& [p, suffix] :
         {std::pair{&panel, QString()}, std::pair{&panelCopy, QStringLiteral("_a")}})
        (*p)[QStringLiteral("RzPanel1_Top_0") + suffix]->setText(countText(0));
    // The grids in the list stand in tab order, 0 to 3. The two after it are the document and line
    // grids of tab 0, whose buttons were placed in the titles above.
    setExcelGrids({TOP_dbgd, DBGridEh2, DBGridEh3, DBGridEh5}, DBGridEh1, DBGridEh4);

    std::vector<ReportEntry> entries{
        reportEntry(7001, "[선택자료] 견적 거래내역 원장", 0, JibGae_Query1_1, "K_집계_견적별_영업원장_1"),
        reportEntry(7002, "[견적별] 영업별 거래내역 원장", 0, JibGae_Query1_1, "K_집계_견적별_그룹원장_1"),
        reportEntry(7003, "[견적별] 영업견적 그래프 집계", 1, JibGae_Query1_1, "K_집계_견적별_거래목록_1"),
        reportEntry(7005, "[견적별] 영업별 기간목록 원장", 2, JibGae_Query1_3, "K_집계_견적별_목록내역_1"),
        reportEntry(7006, "[견적별] 영업별 상세내역 원장", 3, JibGae_Query1_5, "K_JG_GJ_SB_1a")};
    // The entries are addressed by position: 1 is report 7002 and 4 is report 7006. Adding or
    // moving an entry above means adjusting these indexes.
    entries[1].separatorAfter = true;
    entries[4].folder = u("REPO_출력물");
    setReportEntries(std::move(entries));

    followGroupRows(JibGae_Query1_1);
    connect(JibGae_Query1_1, &db::Dataset::currentChanged, this, [this] { showRow(); });
    // Moving to another document reloads its lines. During a run this handler stays quiet, because
    // Button1Click() calls documentChanged() itself once the documents are loaded.
    connect(JibGae_Query1_2, &db::Dataset::currentChanged, this, [this] {
        if (!running()) ui::runGuarded([this] { documentChanged(); });
    });
    FormCreate();
}

QString TMain_JibGae_GeunJuk_New_Form::boxText() const {
    return Go_JikWon_RzComboBox1->currentText().trimmed();
}

// Tabs 2 and 3 load their own list and return early. Tabs 0 and 1 share the rest: the groups are
// loaded, both sum panels and the chart are filled, and only tab 0 goes on to documents and lines.
void TMain_JibGae_GeunJuk_New_Form::run(int tab) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    if (tab == 2) {
        const db::QueryResult rows = quotationCustomers(conn, f, boxText());
        const QuotationSums s = quotationSums(rows);
        loadRows(*JibGae_Query1_3, rows, formats());
        showSums(customerPanel,
             {QStringLiteral("RzLabel41"), QStringLiteral("RzLabel55"), QStringLiteral("RzLabel57"),
              QStringLiteral("RzLabel59")},
             s);
        return;
    }
    if (tab == 3) {
        const db::QueryResult rows = quotationLines(conn, f, boxText());
        loadRows(*JibGae_Query1_5, rows, formats());
        // rows is const, so loadRows() cannot empty it and it can still be counted here.
        linePanel[QStringLiteral("RzLabel45")]->setText(countText(int(rows.rows.size())));
        return;
    }
    const db::QueryResult rows = groupRows(conn, quotationGrouping(), f, boxText());
    const QuotationSums s = quotationSums(rows);
    loadRows(*JibGae_Query1_1, rows, formats(), true);
    // Both panels get the same sums; only the suffix of the label names differs, so tabs 0 and 1
    // agree without a second query.
    for (const auto& [p, suffix] : {std::pair{&panel, QString()}, std::pair{&panelCopy, QStringLiteral("_a")}})
        showSums(*p,
             {QStringLiteral("RzPanel1_Top_0") + suffix, QStringLiteral("RzPanel1_Top_1") + suffix,
              QStringLiteral("RzPanel1_Top_2") + suffix, QStringLiteral("RzPanel1_Top_3") + suffix},
             s);
    // The chart reads the dataset, not rows, so it has to be filled after loadRows().
    DBChart1->fill(*JibGae_Query1_1, QStringLiteral("TOP_DAMDANGNAME_S"));
    showRow();
    if (tab != 1) Button1Click();
}

void TMain_JibGae_GeunJuk_New_Form::showRow() {
    const bool any = !JibGae_Query1_1->isEmpty();
    const char* const columns[] = {"PANMAEPAY", "TOPGITAN1", "TOPGITAN2"};
    // Pairs each column with a label by position: i = 0 puts PANMAEPAY into RzDBLabel1, i = 2 puts
    // TOPGITAN2 into RzDBLabel3. With no group row the labels are blank rather than zero, so an
    // empty list does not look like a total of 0.
    for (int i = 0; i < 3; ++i)
        rowPanel[QStringLiteral("RzDBLabel%1").arg(i + 1)]->setText(
            any ? fmt::formatFloat(JibGae_Query1_1->value(QString::fromLatin1(columns[i])).toDouble(),
                                   QStringLiteral("#,##0"))
                : QString());
}

// Loads the documents of the current salesperson and then the lines of the current document.
void TMain_JibGae_GeunJuk_New_Form::Button1Click() {
    if (JibGae_Query1_1->isEmpty()) {
        // Without a group there is no name to query by. Both lists are emptied but keep their
        // columns, so no rows of an earlier run remain.
        JibGae_Query1_2->setRows(JibGae_Query1_2->columns(), {});
        JibGae_Query1_4->setRows(JibGae_Query1_4->columns(), {});
        return;
    }
    loadRows(*JibGae_Query1_2,
             quotationDocuments(*DM1->pFIBDatabase1, filter(), boxText(),
                                JibGae_Query1_1->value(QStringLiteral("TOP_DAMDANGNAME_S"))),
             formats());
    // Called directly because the currentChanged handler does nothing while a run is in progress;
    // without it the lines would still belong to the previous document.
    documentChanged();
}

void TMain_JibGae_GeunJuk_New_Form::documentChanged() {
    // With no document the key is -1 and the query still runs, so its result replaces the lines of
    // the document shown before.
    const int key = JibGae_Query1_2->isEmpty()
                        ? -1
                        : JibGae_Query1_2->integer(QStringLiteral("PANMAE_TOP_COUNT"));
    loadRows(*JibGae_Query1_4, slipLines(*DM1->pFIBDatabase1, key), formats());
}

// Hands the window's datasets to the report under fixed names. The documents and group rows are
// those on screen, but the lines are read again here, for whichever report is being prepared.
void TMain_JibGae_GeunJuk_New_Form::addReportDatasets(report::ReportData& data) {
    addAliased(data, u("집계_견적별_그룹내역"), JibGae_Query1_1,
               texts({"TOP_DAMDANGNAME_S=영업담당", "PANMAEPAY=합계금액", "TOPGITAN1=부가세",
                     "TOPGITAN2=공급가"}));
    addAliased(data, u("집계_견적별_그룹거래"), JibGae_Query1_2,
               texts({"TOP_DAMDANGNAME_S=거래처/업체명", "PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분",
                     "PANMAENAME=거 래 내 역", "PANMAEPAY=합계금액", "TOPGITAN1=부가세",
                     "TOPGITAN2=공급가", "GITANAME2=전표메모", "PANMAE_TOP_JUNPU_NAME=전표번호",
                     "LOGIN_NAME=자료입력자"}));
    // Every listed document's lines, so a print shows each document with its lines.
    db::Dataset* lines = JibGae_Query1_4;
    if (!JibGae_Query1_1->isEmpty()) {
        const QVariantList key{JibGae_Query1_1->value(QStringLiteral("TOP_DAMDANGNAME_S"))};
        // Reads the lines of all documents of the current salesperson. Sorting by date and then by
        // document key keeps each document together: with documents 12 and 15 on one day, all
        // lines of 12 come before those of 15. key is passed by address and needs to live only for
        // this call.
        loadRows(*allLines,
                 slipLines(*DM1->pFIBDatabase1, quotationGrouping(), &key, filter(), boxText(),
                           QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT, ") + kLineOrder),
                 formats());
        lines = allLines;
    }
    addAliased(data, u("집계_견적별_그룹상세"), lines,
               texts({"SAEBU_GIBUN_NAME=구분", "S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격",
                     "S_COLOR=자재번호", "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액",
                     "S_DANWI=단위"}));
    // This dataset and the next are passed on as they stand: they hold the rows of the last run on
    // tabs 2 and 3, and nothing is queried for them here.
    addAliased(data, u("집계_견적별_목록내역"), JibGae_Query1_3,
               texts({"TOP_DAMDANGNAME_S=영업담당", "GOGAEKNAME=거래처/업체명", "Tel1=대표전화",
                     "Tel2_No=업체직원", "HandPhon=휴대전화", "TOTAL_YEISIN_PAY=여신한도",
                     "TotalMiSuPay=총미수금", "PANMAEPAY=기간내 합계금액",
                     "TOPGITAN1=기간내 부가세", "TOPGITAN2=기간내 공급가"}));
    addAliased(data, u("집계_견적별_상세내역"), JibGae_Query1_5,
               texts({"TOP_DAMDANGNAME_S=영업담당", "TOP_GOGAEKNAME=거래처/업체명",
                     "TOP_GOGUBUN_S=업체분류", "TOP_GO_JIYEG_S=지역그룹", "PANMAEDATE=전표날짜",
                     "JUNPU_GUBUN_S=구 분", "S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격",
                     "S_COLOR=자재번호", "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액",
                     "S_DANWI=단위"}));
}

}  // namespace vimbo::reports
