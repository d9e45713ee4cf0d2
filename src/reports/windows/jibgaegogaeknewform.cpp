/*
 * Shows totals by customer: JibGae_Query1_1 holds the customer rows, and the slips, the slip's
 * lines and the product quantities follow its current row. The constructor builds datasets, pages
 * and reports in that order, because the grids and report entries take the dataset pointers. run()
 * picks a loader by tab: receivables, period lines and the two money tabs fill memory datasets of
 * their own, and the rest goes through runGroups. The loaders combine the base's filter() with the
 * name in Go_RzEdit1 and then write their totals into labels. Prints read the same datasets under
 * the aliases of addReportDatasets, and the ledger prints also need Button3Click to run first.
 */
#include "reports/windows/jibgaegogaeknewform.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/preview/printform.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "customers/windows/pickers.h"
#include "reports/customertotals.h"
#include "reports/lines.h"
#include "reports/windows/figures.h"
#include "reports/windows/totalschart.h"
#include "ui_jibgaegogaeknewform.h"

namespace vimbo::reports {

namespace lg = ledgers::ledger;

namespace {

const QString kFormName = QStringLiteral("Main_JibGae_GoGaek_New_Form");
// Counted from zero, like the tab passed to run() and the order of the grids given to
// setExcelGrids.
constexpr int kReceivablesTab = 2;

// The group row's twenty-three columns.
const Columns kGroupColumns = {
    {"GOGAEKNAME", "거래처명"},
    {"TOP_PANMAE_PAY", "판매/매출|판매금액"},
    {"PM_GONG", "판매/매출|공급가"},
    {"PM_VAT", "판매/매출|세액"},
    {"IBGUM_PAY1", "판매/매출|수금액"},
    {"DCPAY_1", "판매/매출|DC"},
    {"TOP_PANMAE_MISU_PAY", "미수잔액"},
    {"TOP_MAEIB_PAY", "구매/매입|구매금액"},
    {"MI_GONG", "구매/매입|공급가"},
    {"MI_VAT", "구매/매입|세액"},
    {"MAEIB_MISU_PAY", "구매/매입|지급액"},
    {"DCPAY_2", "구매/매입|DC"},
    {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
    {"GITAPAY4", "이익금"},
    {"JIB_TOP_P_M", "판매-구매"},
    {"JIB_TOP_S_J", "수금-지급"},
    {"JIB_TOP_PAY_DC", "판매DC-구매DC"},
    {"JIB_TOP_GIGAN_MISU_JIB", "기간미수잔액"},
    {"JIB_TOP_TOTAL_JIB", "총미수금"},
    {"TEL1", "대표전화"},
    {"TOPGITAN2", "공급가"},
    {"TOPGITAN1", "세액"},
    {"SIL_SUN", "판매이익-DC"},
};

// The order here is the order on screen. DBGridEh1 freezes two columns, so the first two entries,
// date and kind, are the ones that stay in view while scrolling.
const Columns kSlipColumns = {
    {"PANMAEDATE", "전표일자"},        {"JUNPU_GUBUN_S", "구분"},
    {"PANMAENAME", "거래내역"},        {"PANMAEPAY", "합계금액"},
    {"IBGUM_PAY1", "수금액"},          {"MAEIB_MISU_PAY", "지급액"},
    {"T28N1", "누적잔액"},             {"TOPGITAN3", "전미수금"},
    {"DCPAY_1", "판매DC"},             {"DCPAY_2", "구매DC"},
    {"TOPGITAN2", "공급가"},           {"TOPGITAN1", "세액"},
    {"TOP_PANMAE_PAY", "판매금액"},    {"TOP_PANMAE_MISU_PAY", "미수잔액"},
    {"TOP_MAEIB_PAY", "구매금액"},     {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
    {"NMONEY", "현금결제"},            {"NCACHE", "카드결제"},
    {"BANGK", "어음통장"},             {"GITAPAY4", "판매이익"},
    {"GITANAME2", "전표메모"},         {"GITANAME1", "적요내용"},
    {"PANMAE_TOP_JUNPU_NAME", "전표번호"}, {"IBGUMPAY", "결제액"},
    {"MISUPAY", "당일미수"},           {"T32LOGI", "거래인쇄"},
    {"SAEGUM_PRINT", "세금인쇄"},      {"TOP_CHAMGO_GUBUN_S", "전표분류"},
    {"LOGIN_NAME", "자료입력자"},      {"DATA_EDIT_GUBUN", "자료구분"},
    {"DATA_EDIT_DATE", "자료수정일/시간"},
};

const Columns kSlipLineColumns = {
    {"SAEBU_GIBUN_NAME", "구분"},       {"S_JAEPUM_NAME", "품명"},
    {"S_GUGAEK", "규격"},               {"SURANG", "수량"},
    {"DANGA", "단가"},                  {"PANMAEPAY", "금액"},
    {"S_DANWI", "단위"},                {"S_COLOR", "자재번호"},
    {"S_BIGO", "비고"},                 {"S_BOGUANWICHI", "보관위치"},
    {"S_JAEPUMCODE", "품명-바코드"},    {"J_MAEIB_DANGA_SUN", "판매이익"},
    {"MAECHUL_GIBUN_SURANG", "매출수량"}, {"MAECHUL_BANIB_SURANG", "반입수량"},
    {"MAEIB_GIBUN_SURANG", "매입수량"}, {"MAEIB_BANCHUL_SURANG", "반출수량"},
    {"S_TOP_GOGAEKNAME", "거래처명"},   {"S_TOP_GOGUBUN_S", "업체구분"},
    {"S_TOP_DAMDANGNAME_S", "영업담당"}, {"S_TOP_GO_JIYEG_S", "지역그룹"},
    {"PANMAEDATE", "전표일자"},
};

// These rows come from many slips, so customer, date and slip kind lead. In kSlipLineColumns,
// where the rows belong to one slip, the customer fields and the date stand at the end.
const Columns kPeriodLineColumns = {
    {"S_TOP_GOGAEKNAME", "거래처명"},   {"S_TOP_GOGUBUN_S", "업체구분"},
    {"S_TOP_DAMDANGNAME_S", "영업담당"}, {"PANMAEDATE", "전표일자"},
    {"JUNPU_GUBUN_S", "구분"},          {"S_JAEPUM_NAME", "품명"},
    {"S_GUGAEK", "규격"},               {"SURANG", "수량"},
    {"DANGA", "단가"},                  {"PANMAEPAY", "금액"},
    {"S_DANWI", "단위"},                {"S_COLOR", "자재번호"},
    {"S_BIGO", "비고"},                 {"S_BOGUANWICHI", "보관위치"},
    {"S_JAEPUMCODE", "품명-바코드"},    {"J_MAEIB_DANGA_SUN", "판매이익"},
    {"S_TOP_GO_JIYEG_S", "지역그룹"},   {"GITANAME2", "전표메모"},
    {"MAECHUL_GIBUN_SURANG", "매출수량"}, {"MAECHUL_BANIB_SURANG", "반입수량"},
    {"MAEIB_GIBUN_SURANG", "매입수량"}, {"MAEIB_BANCHUL_SURANG", "반출수량"},
    {"DATA_EDIT_GUBUN", "자료구분"},    {"DATA_EDIT_DATE", "자료수정일/시간"},
};

const Columns kSalesSplitColumns = {
    {"GOGAEKNAME", "거래처명"}, {"TEL1", "전화번호"},     {"NMONEY", "현금결제"},
    {"NCACHE", "카드결제"},     {"BANGK", "어음결제"},    {"DCPAY_1", "판매DC"},
    {"IBGUM_PAY1", "수금액"},   {"TOP_PANMAE_PAY", "판매금액"}, {"SAUPNO", "사업자No"},
    {"SAUPNAME", "대표자명"},
};
// Mirrors the sales table position by position: DCPAY_2, MAEIB_MISU_PAY and TOP_MAEIB_PAY stand
// where DCPAY_1, IBGUM_PAY1 and TOP_PANMAE_PAY stand there.
const Columns kPurchaseSplitColumns = {
    {"GOGAEKNAME", "거래처명"}, {"TEL1", "전화번호"},        {"NMONEY", "현금결제"},
    {"NCACHE", "카드결제"},     {"BANGK", "어음결제"},       {"DCPAY_2", "구매DC"},
    {"MAEIB_MISU_PAY", "지불액"}, {"TOP_MAEIB_PAY", "구매금액"}, {"SAUPNO", "사업자No"},
    {"SAUPNAME", "대표자명"},
};

// Built at the first call and shared afterwards. In this mask notation 0 forces a digit and # does
// not, so a zero amount reads 0 under #,##0 and stays blank under #,###; moving a field between
// the groups changes how its zeros look.
const QHash<QString, QString>& groupFormats() {
    static const auto f = formatsOf(
        {{"#,###.##",
          {"DCPAY_1", "DCPAY_2", "TOP_PANMAE_PAY", "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_PAY",
           "TOP_MAEIB_MISU_PAY", "PM_GONG", "PM_VAT", "MI_GONG", "MI_VAT"}},
         {"#,##0.##", {"TOPGITAN2", "TOPGITAN1"}},
         {"#,##0", {"JIB_TOP_GIGAN_MISU_JIB", "JIB_TOP_TOTAL_JIB", "GITAPAY4", "SIL_SUN"}},
         {"#,###", {"IBGUM_PAY1", "MAEIB_MISU_PAY", "JIB_TOP_P_M", "JIB_TOP_S_J",
                    "JIB_TOP_PAY_DC", "TOTALMISUPAY"}}});
    return f;
}

// The two product lists of tab 4; the per-price list shows the price too.
Columns quantityColumns(bool byPrice) {
    Columns c{{"S_JAEPUM_NAME", "품명"}, {"S_GUGAEK", "규격"}};
    // Added at this point so that the price stands between size and unit. Appending it later would
    // put it behind the material number.
    if (byPrice) c.push_back({"DANGA", "단가"});
    c.push_back({"S_DANWI", "단위"});
    c.push_back({"S_COLOR", "자재번호"});
    return withQuantitySums(c);
}

// In the time mask nn means minutes, because mm is already taken by the month.
const QHash<QString, QString>& slipFormats() {
    static const auto f = formatsOf(
        {{"#,##0", {"PANMAEPAY", "TOPGITAN1", "TOPGITAN2", "TOPGITAN3", "GITAPAY4", "T28N1"}},
         {"#,###.##", {"DCPAY_1", "DCPAY_2", "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_MISU_PAY"}},
         {"#,###", {"IBGUM_PAY1", "MAEIB_MISU_PAY", "TOP_PANMAE_PAY", "TOP_MAEIB_PAY", "NMONEY",
                    "NCACHE", "BANGK", "IBGUMPAY", "MISUPAY"}},
         {"yyyy-mm-dd", {"PANMAEDATE", "SEVER_DATA_IN_DATE"}},
         {"yy-mm-dd hh:nn:ss", {"DATA_EDIT_DATE"}}});
    return f;
}

// Serves both the lines of one slip, after JibGae_Query1_4 opens, and the period's lines loaded by
// runLines.
const QHash<QString, QString>& lineFormats() {
    static const auto f = formatsOf(
        {{"#,##0.##", {"SURANG", "DANGA", "BOX_JAEGO", "J_MAEIB_DANGA_SUN", "MAECHUL_MAEIB_HAP"}},
         {"#,##0", {"PANMAEPAY", "PANMAE_NO"}},
         {"yyyy-mm-dd", {"PANMAEDATE"}},
         {"yy-mm-dd hh:nn:ss", {"DATA_EDIT_DATE"}}});
    return f;
}

// One table for both money tabs, which is why it names sales and purchase fields side by side.
const QHash<QString, QString>& splitFormats() {
    static const auto f = formatsOf(
        {{"#,##0", {"EJUN_MISU_PAY", "TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_MAEIB_PAY",
                    "MAEIB_MISU_PAY", "DCPAY_2", "JIB_TOP_GIGAN_MISU_JIB",
                    "JIB_TOP_GIGAN_SIL_MISU_JIB", "TOTALMISUPAY", "NMONEY", "NCACHE", "BANGK"}}});
    return f;
}

// Fields the result lacks are skipped, so one format table can serve queries with different select
// lists. The dataset has to be open by then, since hasField asks about its fields; the callers
// here are after-open handlers.
void applyFormats(db::Dataset* d, const QHash<QString, QString>& formats) {
    for (auto it = formats.begin(); it != formats.end(); ++it)
        if (d->hasField(it.key())) d->setDisplayFormat(it.key(), it.value());
}

// Writes pairs in the same "FIELD=alias" form as the literal lists in addReportDatasets, so a
// field PM_GONG with the alias 공급가 becomes PM_GONG=공급가.
QStringList aliasList(const std::vector<std::pair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& [f, a] : pairs) out << f + QLatin1Char('=') + a;
    return out;
}

// Shortest plain decimal, no grouping (the report variables' numbers).
QString plainNumber(double v) { return QString::number(v, 'f', QLocale::FloatingPointShortest); }

TotalsOptions customerOptions() {
    TotalsOptions o;
    o.formName = kFormName;
    o.caption = QStringLiteral("지료집계 업체별");
    o.header = QStringLiteral("[업체] 업체별 거래 및 판매내역 조회/인쇄");
    o.prefix = QStringLiteral("JibGae_GoGaek");
    o.kindItems = 8;
    // Both carry-over switches go on together; the amount itself is supplied by runGroups through
    // Summary::carried.
    o.carryOverShown = o.carryOverComputed = true;
    o.hoverButtons = {QStringLiteral("RzBitBtn65"), QStringLiteral("RzMenuButton3"),
                      QStringLiteral("RzBitBtn69")};
    // These are object names, so renaming such a label means changing it here too. RzLabel55, for
    // example, is the profit figure that runLines writes, and RzLabel103 is the last caption of
    // the third summary panel.
    o.profitLabels = {QStringLiteral("RzLabel_Sel_10"), QStringLiteral("RzDBLabel_JIB_TOP_TOTAL_JIB"),
                      QStringLiteral("RzLabel54"),      QStringLiteral("RzLabel55"),
                      QStringLiteral("RzLabel103")};
    return o;
}

}  // namespace

TMain_JibGae_GoGaek_New_Form::TMain_JibGae_GoGaek_New_Form(QWidget* parent)
    : TotalsWindow(customerOptions(), parent), ui_(std::make_unique<Ui::JibGae_GoGaek_Pages>()) {
    buildDatasets();
    buildPages();
    buildReports();
    FormCreate();
}

// Defined here, where the generated form header is included, because deleting the form object held
// by ui_ needs its complete type.
TMain_JibGae_GoGaek_New_Form::~TMain_JibGae_GoGaek_New_Form() = default;

// Creates two sorts of datasets. The memory datasets are filled with finished rows by the run
// functions, while the others hold SQL and read from the connection. Nothing is opened here:
// opening waits for a run, when the filter and the current customer are known.
void TMain_JibGae_GoGaek_New_Form::buildDatasets() {
    db::Connection* conn = DM1->pFIBDatabase1;
    JibGae_Query1_1 = memoryDataset("JibGae_Query1_1");
    chartRows_ = memoryDataset("Chart_Rows");
    JibGae_Query1_5 = memoryDataset("JibGae_Query1_5");
    tbTemp = memoryDataset("tbTemp");
    Gib_kbmMemTable1 = memoryDataset("Gib_kbmMemTable1");
    tbTemp_2 = memoryDataset("tbTemp_2");
    ILIL_Table1 = memoryDataset("ILIL_Table1");
    Temp_GO_Q = new db::Dataset(conn, QStringLiteral("Temp_GO_Q"), this);
    // Supplies the customer's name and phone numbers for the ledger prints; Button3Click sets the
    // key and opens it.
    Temp_GO_Q->setSelectSql(QStringLiteral(
        "SELECT GOGAEKCOUNT, GOGAEKNAME, TEL1, FAX FROM GOGAEK WHERE GOGAEKCOUNT = :A_GoGaekCount "
        "ORDER BY GOGAEKNAME, GOGAEKCOUNT"));
    // Tab 4's lists follow the current customer too.
    auto quantities = [&](const char* name, bool byPrice) {
        auto* d = new db::Dataset(conn, QString::fromLatin1(name), this);
        d->setMaster(JibGae_Query1_1, {QStringLiteral("GOGAEKCOUNT")});
        // Formats and totals hang on the open itself, so they are renewed whenever a list is
        // opened. The handler ends in showProductTotals, which reads RzPageControl2 and the value
        // labels, so none of these lists may be opened before buildProductPanel has run.
        d->setAfterOpen([this, byPrice](db::Dataset& q) {
            applyFormats(&q, quantitySumFormats());
            if (byPrice) q.setDisplayFormat(QStringLiteral("DANGA"), QStringLiteral("#,##0"));
            showProductTotals();
        });
        return d;
    };
    JibGae_Query1_3 = quantities("JibGae_Query1_3", false);
    JibGae_Query1_33 = quantities("JibGae_Query1_33", true);
    JibGae_Query1_31 = quantities("JibGae_Query1_31", false);
    // The slips follow the current customer, the lines the current slip.
    JibGae_Query1_2 = new db::Dataset(conn, QStringLiteral("JibGae_Query1_2"), this);
    JibGae_Query1_2->setMaster(JibGae_Query1_1, {QStringLiteral("GOGAEKCOUNT")});
    JibGae_Query1_2->setAfterOpen([](db::Dataset& d) { applyFormats(&d, slipFormats()); });
    JibGae_Query1_4 = new db::Dataset(conn, QStringLiteral("JibGae_Query1_4"), this);
    // The select for the lines does not depend on the filter and is set once. The slips get theirs
    // in runGroups, because it changes with the filter and the name.
    JibGae_Query1_4->setSelectSql(slipLinesSelect());
    JibGae_Query1_4->setMaster(JibGae_Query1_2, {QStringLiteral("PANMAE_TOP_COUNT")});
    JibGae_Query1_4->setAfterOpen([](db::Dataset& d) { applyFormats(&d, lineFormats()); });
    // Moving to another customer rewrites the figures beside the grids from the row already
    // loaded, without a query.
    connect(JibGae_Query1_1, &db::Dataset::currentChanged, this,
            &TMain_JibGae_GoGaek_New_Form::showSelected);
}

void TMain_JibGae_GoGaek_New_Form::buildPages() {
    // The pages come from the form file and move into the frame's tabs.
    adoptForm(*ui_);
    TOP_dbgd = ui_->TOP_dbgd;
    DBGridEh1 = ui_->DBGridEh1;
    DBGridEh2 = ui_->DBGridEh2;
    DBGridEh4 = ui_->DBGridEh4;
    DBGridEh5 = ui_->DBGridEh5;
    DBGridEh7 = ui_->DBGridEh7;
    DBGridEh8 = ui_->DBGridEh8;
    DBGridEh9 = ui_->DBGridEh9;

    // Shares of 11 and 9 out of 20 give the first pane 55 percent and the second 45 percent of the
    // space to be divided.
    ui_->RzSplitter1->setStretchFactor(0, 11);
    ui_->RzSplitter1->setStretchFactor(1, 9);

    // The customer field after the period.
    RzLabel68 = new QLabel(QStringLiteral("거래처명"), SUB_RzPanel1);
    RzLabel68->setObjectName(QStringLiteral("RzLabel68"));
    Go_RzEdit1 = new QLineEdit(SUB_RzPanel1);
    Go_RzEdit1->setObjectName(QStringLiteral("Go_RzEdit1"));
    Go_RzEdit1->setMaxLength(48);
    Go_RzEdit1->setMinimumWidth(100);
    Go_RzEdit1->installEventFilter(this);
    // Caption first, then the field in the next position; what stood at stripSlot moves to the
    // right of both.
    stripLayout->insertWidget(stripSlot, RzLabel68);
    stripLayout->insertWidget(stripSlot + 1, Go_RzEdit1);

    setColumns(TOP_dbgd, kGroupColumns);
    setColumns(DBGridEh2, kGroupColumns);
    Columns tab4 = kGroupColumns;
    // Tab 4: the amount paid before the purchase supply value and VAT.
    auto paid = std::find_if(tab4.begin(), tab4.end(),
                             [](const auto& c) { return c.first == std::string("MAEIB_MISU_PAY"); });
    // Copied before the erase, because paid is an iterator into tab4 and is no longer valid
    // afterwards. It is dereferenced without a test, so MAEIB_MISU_PAY has to stay in
    // kGroupColumns.
    const auto paidColumn = *paid;
    tab4.erase(paid);
    // The position is searched afresh, since the erase shifted the columns behind it. The purchase
    // part then reads TOP_MAEIB_PAY, MAEIB_MISU_PAY, MI_GONG, MI_VAT, DCPAY_2. Comparing with a
    // std::string compares the text, not the addresses of two literals.
    tab4.insert(std::find_if(tab4.begin(), tab4.end(),
                             [](const auto& c) { return c.first == std::string("MI_GONG"); }),
                paidColumn);
    // In kGroupColumns the two balances stand alone; for this grid their titles get the sales and
    // the purchase prefix. tab4 is a copy, so the other two grids keep the plain titles.
    for (auto& c : tab4) {
        if (c.first == std::string("TOP_PANMAE_MISU_PAY")) c.second = "판매/매출|미수잔액";
        if (c.first == std::string("TOP_MAEIB_MISU_PAY")) c.second = "구매/매입|미지금잔액";
    }
    setColumns(DBGridEh8, tab4);
    setColumns(DBGridEh1, kSlipColumns);
    setColumns(DBGridEh4, kSlipLineColumns);
    setColumns(DBGridEh5, kPeriodLineColumns);
    setColumns(DBGridEh7, kSalesSplitColumns);
    setColumns(DBGridEh9, kPurchaseSplitColumns);
    // The three grids share one dataset and with it one current row, so choosing a customer on one
    // tab also sets the customer for the slips, the figures and the product lists of the others.
    for (ui::TkccxGrid* g : {TOP_dbgd, DBGridEh2, DBGridEh8}) g->setDataSource(JibGae_Query1_1);
    DBGridEh1->setDataSource(JibGae_Query1_2);
    DBGridEh4->setDataSource(JibGae_Query1_4);
    DBGridEh5->setDataSource(JibGae_Query1_5);
    DBGridEh7->setDataSource(tbTemp);
    DBGridEh9->setDataSource(tbTemp_2);
    new ui::FrozenColumns(TOP_dbgd, 1);
    new ui::FrozenColumns(DBGridEh1, 2);
    new ui::FrozenColumns(DBGridEh7, 2);

    ui_->PanelSlot0->layout()->addWidget(makeSummaryPanel(ui_->PanelSlot0, 0));
    ui_->PanelSlot1->layout()->addWidget(makeSummaryPanel(ui_->PanelSlot1, 1));
    ui_->ChartSlot->layout()->addWidget(makeChart(ui_->ChartSlot));
    DBChart1->setTitle(QStringLiteral("업체별 판매수금 그래프 현황표"));
    DBChart1->setStyle(TotalsChart::Style::Bars);
    DBChart1->setSalesAndCollections();
    ui_->ExSlot1->layout()->addWidget(Ex_RzBitBtn_1);
    ui_->ExSlot2->layout()->addWidget(Ex_RzBitBtn_2);

    // The third copy of the panel, captions RzLabel81, 83 .. 103.
    ui_->PanelSlot2->layout()->addWidget(makeSummaryPanel(ui_->PanelSlot2, 2));
    // Twelve captions with odd numbers: i = 0 gives 81 and i = 11 gives 81 + 22 = 103.
    for (int i = 0; i < 12; ++i)
        RzPanel1_Caption[2][i]->setObjectName(QStringLiteral("RzLabel%1").arg(81 + 2 * i));

    buildProductPanel();
    buildReceivablesPanel();

    // One grid for each tab in tab order, with TOP_dbgd standing for tab 0 and again for tab 4,
    // followed by the grids of the slips and their lines. DBGridEh3 is created in
    // buildReceivablesPanel, so the panels have to be built before this call.
    setExcelGrids({TOP_dbgd, DBGridEh2, DBGridEh3, DBGridEh5, TOP_dbgd, DBGridEh7, DBGridEh9},
                  DBGridEh1, DBGridEh4);
}

void TMain_JibGae_GoGaek_New_Form::buildReports() {
    // Adds the preview width to the shared reportEntry. The default of 919 serves the upright
    // pages, and the two landscape reports pass 1191.
    auto entry = [](int tag, const char* caption, int tab, db::Dataset* rows, const char* file,
                    int width = 919) {
        ReportEntry e = reportEntry(tag, caption, tab, rows, file);
        e.previewWidth = width;
        return e;
    };
    std::vector<ReportEntry> e{
        entry(7901, "[선택자료]업체상세원장-세로 (거래처 제출용)", 0, JibGae_Query1_1,
              "K_WJ_SaeRo_11ca1"),
        entry(79012, "[선택자료]업체상세원장-가로 (거래처 제출용)", 0, JibGae_Query1_1,
              "K_WJ_GaRo_11ca1", 1191),
        entry(7010, "[선택자료] 업체 거래목록 (거래처 제출용)", 0, JibGae_Query1_1,
              "K_집계_업체별_업체원장_2FAX"),
        entry(7001, "[선택자료] 업체 거래내역-순이익 (사내 보관용)", 0, JibGae_Query1_1,
              "K_집계_업체별_업체원장_1"),
        entry(7004, "[업체별] 업체별 거래목록 원장", 0, JibGae_Query1_1, "K_집계_업체별_그룹원장_2"),
        entry(7014, "[업체별] 업체별 거래목록 원장2", 0, JibGae_Query1_1,
              "K_집계_업체별_그룹원장_22b"),
        entry(7002, "[업체별] 업체별 거래상세 원장", 0, JibGae_Query1_1, "K_집계_업체별_그룹원장_1"),
        entry(70020, "[업체별] 업체별 거래상세 원장2", 0, JibGae_Query1_1,
              "K_집계_업체별_그룹원장_2"),
        entry(7003, "[업체별] 판매수금 그래프 집계", 1, JibGae_Query1_1, "K_집계_업체별_판매수금_1"),
        entry(7006, "[업체별] 업체별 거래내역 집계", 2, Gib_kbmMemTable1,
              "K_집계_업체별_거래집계_1a"),
        entry(70066, "[업체별] 업체별 거래내역 집계(가로)", 2, Gib_kbmMemTable1, "JG_GG_2b_ac",
              1191),
        entry(7005, "[업체별] 기간별 상세내역 원장", 3, JibGae_Query1_5, "K_집계_업체별_상세내역_1"),
        entry(7007, "[선택자료] 업체 제품수량 집계", 4, JibGae_Query1_1, "K_집계_업체별_개별제품_1"),
        entry(7008, "[업체별] 기간별 제품수량 집계", 4, JibGae_Query1_1, "K_집계_업체별_제품집계_1"),
    };
    // The hooks go to the first two entries by position, so these have to remain the upright and
    // the landscape ledger. Each hook fills the customer, the ledger rows and the ledger totals
    // for its layout; the other entries print datasets that a run has already loaded.
    e[0].before = [this] { Button3Click(lg::SaeRo); };
    e[1].before = [this] { Button3Click(lg::GaRo); };
    setReportEntries(std::move(e));
}

QWidget* TMain_JibGae_GoGaek_New_Form::firstField() const { return Go_RzEdit1; }

// Enter in the customer field starts the search and is consumed here. Everything else goes to the
// base's filter, which must still be called for the objects it watches itself.
bool TMain_JibGae_GoGaek_New_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Go_RzEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Go_RzBitBtn1Click();
            return true;
        }
    }
    return TotalsWindow::eventFilter(watched, event);
}

// Finds two lists and their labels by object name in the filter strip and skips a name that is not
// there. Hiding a list does not reset it, so its choice is back when the list is shown again.
void TMain_JibGae_GoGaek_New_Form::showFilters(bool shown) {
    for (const QString& n : {QStringLiteral("TOP_GUBUN_RzComboBox1"),
                             QStringLiteral("ChangGo_RzComboBox1"),
                             QStringLiteral("RzLabel_TOP_GUBUN_RzComboBox1"),
                             QStringLiteral("RzLabel_ChangGo_RzComboBox1")})
        if (QWidget* w = SUB_RzPanel1->findChild<QWidget*>(n)) w->setVisible(shown);
}

// Chooses what to load for a tab and adjusts the strip first, so that it matches the tab even if
// loading fails. Tabs 5 and 6 share runMoney, with true for the sales side. Tabs 0, 1 and 4 reach
// the default branch, which also brings back the two lists another tab may have hidden.
void TMain_JibGae_GoGaek_New_Form::run(int tab) {
    // The kind list does not act on the receivables summary.
    List_RzComboBox1->setVisible(tab != kReceivablesTab);
    if (auto* l = SUB_RzPanel1->findChild<QWidget*>(QStringLiteral("RzLabel_List_RzComboBox1")))
        l->setVisible(tab != kReceivablesTab);
    switch (tab) {
        case kReceivablesTab:
            showFilters(false);
            runReceivables();
            break;
        case 3:
            showFilters(false);
            runLines();
            break;
        case 5:
        case 6:
            showFilters(false);
            runMoney(tab == 5);
            break;
        default:
            showFilters(true);
            runGroups(tab);
    }
}

// Loads the customers for the group tabs and then what hangs on them. The dependent datasets are
// closed first, the customer rows replaced, the summary and chart written, and after that the
// slips and lines opened, so that no detail query runs with the last run's SQL against the new
// customers.
void TMain_JibGae_GoGaek_New_Form::runGroups(int tab) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    const QString name = Go_RzEdit1->text().trimmed();
    // The lists are closed while the customers load, then follow them.
    JibGae_Query1_4->close();
    JibGae_Query1_2->close();
    for (db::Dataset* d : {JibGae_Query1_3, JibGae_Query1_33, JibGae_Query1_31}) d->close();
    CustomerTotalsRun run = customerTotals(conn, f, name);
    // Has to come before loadRows, which takes the rows by std::move; they must not be read from
    // run afterwards. The other loaders compute their totals before loading for the same reason.
    Summary s = summarize(run.rows);
    s.carried = carriedOverWholeWon(run.carried);
    loadRows(*JibGae_Query1_1, std::move(run.rows), groupFormats());
    showSummary(s);
    // The sales supply value and VAT are added up from the loaded rows, for the two extra figures
    // in RzLabel143 and RzLabel145.
    double gong = 0, vat = 0;
    for (int r = 0; r < JibGae_Query1_1->rowCount(); ++r) {
        gong += JibGae_Query1_1->valueAt(r, JibGae_Query1_1->fieldIndex(QStringLiteral("PM_GONG")))
                    .toDouble();
        vat += JibGae_Query1_1->valueAt(r, JibGae_Query1_1->fieldIndex(QStringLiteral("PM_VAT")))
                   .toDouble();
    }
    ui_->RzLabel143->setText(s.count == 0 ? QStringLiteral("0 ") : amountText(gong));
    ui_->RzLabel145->setText(s.count == 0 ? QStringLiteral("0 ") : amountText(vat));

    // The chart runs by customer key.
    std::vector<db::Row> byKey;
    // The chart gets a copy of the rows because it needs another order. Sorting JibGae_Query1_1
    // itself would rearrange the three grids bound to it.
    for (int r = 0; r < JibGae_Query1_1->rowCount(); ++r) {
        db::Row row;
        for (int c = 0; c < int(JibGae_Query1_1->columns().size()); ++c)
            row.push_back(JibGae_Query1_1->valueAt(r, c));
        byKey.push_back(std::move(row));
    }
    chartRows_->setRows(JibGae_Query1_1->columns(), std::move(byKey));
    if (!chartRows_->isEmpty()) chartRows_->sortLocally({QStringLiteral("GOGAEKCOUNT")});
    DBChart1->fill(*chartRows_, QStringLiteral("GOGAEKNAME"));

    // The chart tab shows no slips, so its run leaves both datasets closed as they were at the
    // top, which saves the two queries.
    if (tab != 1) {
        const Select slips = customerSlipsSelect(f, name);
        JibGae_Query1_2->setSelectSql(slips.sql);
        // Which parameters the select has can change with the filter, so values from an earlier
        // run are dropped before the new ones are set.
        JibGae_Query1_2->clearParams();
        for (auto it = slips.params.begin(); it != slips.params.end(); ++it)
            JibGae_Query1_2->setParam(it.key(), it.value());
        // Slips first: the lines take PANMAE_TOP_COUNT from the current slip, which exists only
        // once the slips are open.
        JibGae_Query1_2->open();
        JibGae_Query1_4->open();
    }
    if (tab == 4) Button2Click();
    // Called directly as well as through the signal, so that the figures are sure to go blank when
    // the run found no customer.
    showSelected();
}

// Finds each label by its field, for example RzDBLabel_GITAPAY4 for GITAPAY4, and skips a field
// without a label in the strip. displayText applies the masks of groupFormats, so the figures look
// as they do in the grid. Without a current row the labels are emptied instead of keeping the last
// customer's amounts.
void TMain_JibGae_GoGaek_New_Form::showSelected() {
    const db::Dataset& d = *JibGae_Query1_1;
    const bool has = d.isOpen() && !d.isEmpty() && d.recNo() >= 0;
    for (const char* f : {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_PANMAE_MISU_PAY",
                          "TOP_MAEIB_PAY", "MAEIB_MISU_PAY", "DCPAY_2", "TOP_MAEIB_MISU_PAY",
                          "JIB_TOP_GIGAN_MISU_JIB", "JIB_TOP_TOTAL_JIB", "GITAPAY4"}) {
        const QString field = QString::fromLatin1(f);
        if (auto* l = SUB_RzPanel1->findChild<QLabel*>(QStringLiteral("RzDBLabel_") + field))
            l->setText(has ? d.displayText(field) + QLatin1Char(' ') : QString());
    }
}

// Builds the product part of tab 4: a heading with the Excel button, ten totals and two lists on
// inner tabs. The list with prices has to stay at index 1 of RzPageControl2, because
// showProductTotals and RzBitBtn1Click recognise it by that index.
void TMain_JibGae_GoGaek_New_Form::buildProductPanel() {
    auto* panel = new QWidget(ui_->ProductSlot);
    panel->setObjectName(QStringLiteral("RzPanel_Products"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("전표 제품별 세부 수량집계"), panel);
    title->setObjectName(QStringLiteral("RzLabel_T9"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title);
    head->addStretch();
    RzBitBtn1 = new QPushButton(QStringLiteral("엑셀전환"), panel);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setAutoDefault(false);
    head->addWidget(RzBitBtn1);
    box->addLayout(head);

    // The customer's totals.
    auto* totals = new QGridLayout;
    const char* const captions[] = {"검색수",   "매출수량", "반입수량", "매입수량", "반출수량",
                                    "매출금액", "반입금액", "매입금액", "반출금액", "판매이익"};
    // Two blocks of five, each with the captions above their values. For i = 7, 7 / 5 * 2 is 2 and
    // 7 % 5 is 2, so the caption goes to row 2, column 2 and its value to row 3. showProductTotals
    // writes by position, so captions 1 to 9 must keep the order of quantitySumColumns().
    for (int i = 0; i < 10; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), panel);
        caption->setObjectName(QStringLiteral("RzLabel_PQ%1").arg(i));
        auto* value = new QLabel(panel);
        value->setObjectName(QStringLiteral("RzLabel_PQ%1_v").arg(i));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        totals->addWidget(caption, i / 5 * 2, i % 5);
        totals->addWidget(value, i / 5 * 2 + 1, i % 5);
        RzLabel_Products[i] = value;
    }
    box->addLayout(totals);

    RzPageControl2 = new QTabWidget(panel);
    RzPageControl2->setObjectName(QStringLiteral("RzPageControl2"));
    DBGridEh6 = new ui::TkccxGrid(RzPageControl2);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    DBGridEh10 = new ui::TkccxGrid(RzPageControl2);
    DBGridEh10->setObjectName(QStringLiteral("DBGridEh10"));
    RzPageControl2->addTab(DBGridEh6, QStringLiteral("품명/규격 수량합계"));
    RzPageControl2->addTab(DBGridEh10, QStringLiteral("품명/규격/단가 수량합"));
    box->addWidget(RzPageControl2, 1);
    ui_->ProductSlot->layout()->addWidget(panel);

    setColumns(DBGridEh6, quantityColumns(false));
    setColumns(DBGridEh10, quantityColumns(true));
    DBGridEh6->setDataSource(JibGae_Query1_3);
    DBGridEh10->setDataSource(JibGae_Query1_33);
    new ui::FrozenColumns(DBGridEh6, 1);
    new ui::FrozenColumns(DBGridEh10, 1);
    // Switching the lists only rewrites the count.
    connect(RzPageControl2, &QTabWidget::currentChanged, this,
            &TMain_JibGae_GoGaek_New_Form::showProductTotals);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TMain_JibGae_GoGaek_New_Form::RzBitBtn1Click);
}

// Builds tab 2: a strip with its own filters and sort order, the grid and thirteen totals. These
// filters narrow the receivables in addition to the period and customer name that the whole window
// shares.
void TMain_JibGae_GoGaek_New_Form::buildReceivablesPanel() {
    auto* panel = new QWidget(ui_->ReceivablesSlot);
    panel->setObjectName(QStringLiteral("RzPanel_Receivables"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("업체별 판매/구매/수금/지불 집계"), panel);
    title->setObjectName(QStringLiteral("RzLabel_T3"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    strip->addWidget(title);
    // Creates a labelled list with its first entry selected. In the three filter lists that entry
    // stands for no restriction, and runReceivables relies on it being at index 0.
    auto list = [&](const char* name, const char* caption, const QStringList& items) {
        auto* l = new QLabel(QString::fromUtf8(caption), panel);
        l->setObjectName(QStringLiteral("RzLabel_") + QLatin1String(name));
        auto* c = new ListCombo(panel, name);
        c->addItems(items);
        c->setCurrentIndex(0);
        c->takeFirstWhenClosedEmpty();
        c->setMinimumWidth(100);
        strip->addWidget(l);
        strip->addWidget(c);
        return c;
    };
    Go_RzComboBox1 = list("Go_RzComboBox1", "업체분류", {kAllEntries});
    cb_DDJ = list("cb_DDJ", "영업구분", {QStringLiteral("전체보기")});
    cb_JY = list("cb_JY", "지역그룹", {QStringLiteral("전체보기")});
    // An entry's position is its meaning: runReceivables casts the index to
    // ReceivablesChoice::Sort, and runMoney uses it as an index into sortFields. A new or moved
    // entry has to be matched in both places.
    G_RzComboBox1 = list("G_RzComboBox1", "자료정렬",
                         {QStringLiteral("거래처명순"), QStringLiteral("총미수액순"),
                          QStringLiteral("영업담당순"), QStringLiteral("판매금액순"),
                          QStringLiteral("구매금액순")});
    cbmisu = new QCheckBox(QStringLiteral("미수금없는 업체포함"), panel);
    cbmisu->setObjectName(QStringLiteral("cbmisu"));
    strip->addWidget(cbmisu);
    strip->addStretch();
    box->addLayout(strip);

    DBGridEh3 = new ui::TkccxGrid(panel);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    box->addWidget(DBGridEh3, 1);
    setColumns(DBGridEh3, {{"GOGAEKNAME", "거래처명"},
                           {"TEL1", "전화번호"},
                           {"GOGUBUN_S", "업체분류"},
                           {"EJUN_MISU_PAY", "이전미수"},
                           {"TOP_PANMAE_PAY", "판매/매출|판매금액"},
                           {"PM_GONG", "판매/매출|공급가"},
                           {"PM_VAT", "판매/매출|세액"},
                           {"IBGUM_PAY1", "판매/매출|수금액"},
                           {"DCPAY_1", "판매/매출|DC"},
                           {"TOP_MAEIB_PAY", "구매/매입|구매금액"},
                           {"MAEIB_MISU_PAY", "구매/매입|지급액"},
                           {"DCPAY_2", "구매/매입|DC"},
                           {"JIB_TOP_GIGAN_MISU_JIB", "기간미수잔액"},
                           {"JIB_TOP_GIGAN_SIL_MISU_JIB", "기간까지미수"},
                           {"TOTALMISUPAY", "총미수금"},
                           {"DAMDANGNAME", "영업담당"},
                           {"JIYEG_NAME", "지역분류"},
                           {"SAUP_GOGAEKNAME", "업체코드"}});
    DBGridEh3->setDataSource(Gib_kbmMemTable1);
    new ui::FrozenColumns(DBGridEh3, 1);

    auto* totals = new QGridLayout;
    const char* const captions[] = {"검색수",   "이전미수합계", "판매금액", "구매금액",
                                    "수금액",   "지급액",       "판매DC",   "구매DC",
                                    "기간미수집계", "기간까지미수", "총_미수잔액", "판매공급",
                                    "판매세액"};
    // Seven captions to a row, each above its value. For i = 9, 9 / 7 * 2 is 2 and 9 % 7 is 2, so
    // the caption stands in row 2, column 2 and the value in row 3. Caption 0 is the count; the
    // other twelve follow the order of the sums array in runReceivables.
    for (int i = 0; i < 13; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), panel);
        caption->setObjectName(QStringLiteral("RzLabel_RV%1").arg(i));
        auto* value = new QLabel(panel);
        value->setObjectName(QStringLiteral("RzLabel_RV%1_v").arg(i));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        totals->addWidget(caption, i / 7 * 2, i % 7);
        totals->addWidget(value, i / 7 * 2 + 1, i % 7);
        RzLabel_Receivables[i] = value;
    }
    // The loop fills slots 0 to 12, and this one is set to null so that it does not hold an
    // undefined pointer. runReceivables writes no further than slot 12.
    RzLabel_Receivables[13] = nullptr;
    box->addLayout(totals);
    ui_->ReceivablesSlot->layout()->addWidget(panel);

    // The lists refill as they open; every change runs.
    connect(Go_RzComboBox1, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] {
            Go_RzComboBox1->setEntries(customerCategoryEntries(*DM1->pFIBDatabase1));
        });
    });
    connect(cb_DDJ, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] { cb_DDJ->setEntries(salespersonEntries(*DM1->pFIBDatabase1)); });
    });
    connect(cb_JY, &ListCombo::aboutToOpen, this, [this] {
        ui::runGuarded([this] { cb_JY->setEntries(regionEntries(*DM1->pFIBDatabase1)); });
    });
    // Connected after the lists have received their entries and first index, so building the panel
    // does not start a run.
    for (ListCombo* c : {Go_RzComboBox1, cb_DDJ, cb_JY, G_RzComboBox1})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { RzBitBtn89Click(); });
    connect(cbmisu, &QCheckBox::toggled, this, [this] { RzBitBtn89Click(); });
}

// Loads tab 2 with its own filters and writes the totals below the grid. Changing one of the lists
// or the check box comes back here through RzBitBtn89Click, so the choices are read afresh at each
// run.
void TMain_JibGae_GoGaek_New_Form::runReceivables() {
    ReceivablesChoice c;
    c.includeZero = cbmisu->isChecked();
    // Index 0 and the -1 of an empty list both become an empty text, so the caption of the first
    // entry is not mistaken for a category. Salesperson and region work the same way.
    c.category = Go_RzComboBox1->currentIndex() > 0 ? Go_RzComboBox1->currentText() : QString();
    c.salesperson = cb_DDJ->currentIndex() > 0 ? cb_DDJ->currentText() : QString();
    c.region = cb_JY->currentIndex() > 0 ? cb_JY->currentText() : QString();
    // The -1 of a list without a selection is raised to 0, the first sort order, before the cast.
    c.sort = ReceivablesChoice::Sort(std::max(0, G_RzComboBox1->currentIndex()));
    db::QueryResult rows =
        receivables(*DM1->pFIBDatabase1, filter(), Go_RzEdit1->text().trimmed(), c);
    const ReceivablesTotals t = receivablesTotals(rows);
    QHash<QString, QString> formats;
    // The totals also say which columns are amounts: a column that was summed gets the
    // whole-number mask, and the rest keep their plain text.
    for (const db::ColumnInfo& col : rows.columns)
        if (t.sums.contains(col.name)) formats.insert(col.name, QStringLiteral("#,##0"));
    loadRows(*Gib_kbmMemTable1, std::move(rows), formats);
    RzLabel_Receivables[0]->setText(countText(t.count));
    // Entry i belongs to label i + 1, label 0 being the count. TOTALMISUPAY at position 9, for
    // instance, goes to label 10, whose caption is the total balance.
    const char* const sums[] = {"EJUN_MISU_PAY", "TOP_PANMAE_PAY", "TOP_MAEIB_PAY",
                                "IBGUM_PAY1",    "MAEIB_MISU_PAY", "DCPAY_1",
                                "DCPAY_2",       "JIB_TOP_GIGAN_MISU_JIB",
                                "JIB_TOP_GIGAN_SIL_MISU_JIB", "TOTALMISUPAY",
                                "PM_GONG",       "PM_VAT"};
    for (int i = 0; i < 12; ++i)
        RzLabel_Receivables[i + 1]->setText(amountText(t.sums.value(QLatin1String(sums[i]))));
}

// The count comes from the list on the visible inner tab, while the nine sums come from
// JibGae_Query1_31 and stay the same when the tab changes. This also runs from the after-open
// handler of each list, when the others may still be closed, so it tests isOpen and shows zeros
// until they follow.
void TMain_JibGae_GoGaek_New_Form::showProductTotals() {
    const db::Dataset& list = RzPageControl2->currentIndex() == 1 ? *JibGae_Query1_33
                                                                   : *JibGae_Query1_3;
    RzLabel_Products[0]->setText(countText(list.isOpen() ? list.rowCount() : 0));
    const db::Dataset& t = *JibGae_Query1_31;
    const bool has = t.isOpen() && !t.isEmpty();
    for (int i = 0; i < 9; ++i)
        RzLabel_Products[i + 1]->setText(
            has ? amountText(t.number(QLatin1String(quantitySumColumns()[i].first)))
                : QStringLiteral("0 "));
}

// Reopens the three product datasets for tab 4 with one filter and one name, so that the sums and
// both lists describe the same slips. They take the customer from the current row of
// JibGae_Query1_1, so runGroups calls this after the customers are loaded.
void TMain_JibGae_GoGaek_New_Form::Button2Click() {
    const TotalsFilter f = filter();
    const QString name = Go_RzEdit1->text().trimmed();
    // The totals come first, so they are already open when the after-open handlers of the two
    // lists write the sums.
    const std::pair<db::Dataset*, QuantityList> lists[] = {
        {JibGae_Query1_31, QuantityList::Totals},
        {JibGae_Query1_3, QuantityList::PerProduct},
        {JibGae_Query1_33, QuantityList::PerPrice}};
    for (const auto& [d, which] : lists) {
        const Select s = productQuantitiesSelect(f, name, which);
        d->close();
        d->setSelectSql(s.sql);
        d->clearParams();
        for (auto it = s.params.begin(); it != s.params.end(); ++it) d->setParam(it.key(), it.value());
        d->open();
    }
}

// Exports the list on the visible inner tab. When the price list is showing but has no rows, the
// list by name and size is exported.
void TMain_JibGae_GoGaek_New_Form::RzBitBtn1Click() {
    exportGrid(RzPageControl2->currentIndex() == 1 && !JibGae_Query1_33->isEmpty() ? DBGridEh10
                                                                                   : DBGridEh6);
}

void TMain_JibGae_GoGaek_New_Form::runLines() {
    db::QueryResult rows =
        customerLines(*DM1->pFIBDatabase1, filter(), Go_RzEdit1->text().trimmed());
    // footerText receives the whole footer along with the single amount, so the footer has to be
    // complete before the first label is written.
    const LineFooter f = lineFooter(rows);
    loadRows(*JibGae_Query1_5, std::move(rows), lineFormats());
    // The values go to the odd-numbered labels 45 to 55 of the form: count, sold, returned in,
    // bought, returned out and profit.
    ui_->RzLabel45->setText(countText(f.count));
    ui_->RzLabel47->setText(footerText(f, f.sold));
    ui_->RzLabel49->setText(footerText(f, f.returnedIn));
    ui_->RzLabel51->setText(footerText(f, f.bought));
    ui_->RzLabel53->setText(footerText(f, f.returnedOut));
    ui_->RzLabel55->setText(footerText(f, f.profit));
}

// Serves both money tabs: sales fill tbTemp and the first set of labels, purchases tbTemp_2 and
// the second. Keeping two datasets lets one tab hold its rows while the other is run.
void TMain_JibGae_GoGaek_New_Form::runMoney(bool sales) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    db::QueryResult rows = moneySplit(conn, filter(), Go_RzEdit1->text().trimmed(),
                                      sales ? MoneySide::Sales : MoneySide::Purchases);
    const MoneySplitTotals t = moneySplitTotals(rows);
    loadRows(sales ? *tbTemp : *tbTemp_2, std::move(rows), splitFormats());
    // Tab 5 follows the sort of tab 2's list (by name until it is changed).
    const char* const sortFields[] = {"GOGAEKNAME", "TOTALMISUPAY", "DAMDANGNAME",
                                      "TOP_PANMAE_PAY", "TOP_MAEIB_PAY"};
    // The clamp turns the -1 of an empty selection into 0 and keeps the index inside the five
    // fields. Index 3, for example, sorts by TOP_PANMAE_PAY.
    const QString by = QLatin1String(sortFields[std::clamp(G_RzComboBox1->currentIndex(), 0, 4)]);
    // Sorting by name needs no work here, as the rows stay in the order they were loaded. The
    // other sorts need the field to be present in the result, and GOGAEKCOUNT settles the order
    // between equal values.
    if (sales && !tbTemp->isEmpty() && by != QLatin1String("GOGAEKNAME") && tbTemp->hasField(by))
        tbTemp->sortLocally({by, QStringLiteral("GOGAEKCOUNT")});
    const QString count = QString::number(t.count) + QStringLiteral(" 건");
    if (sales) {
        // Label 0 takes the count and labels 1 to 6 the six values of v, so the two lists have to
        // stay in the same order.
        const QList<QLabel*> l{ui_->RzLabel61, ui_->RzLabel63, ui_->RzLabel65, ui_->RzLabel67,
                               ui_->RzLabel71, ui_->RzLabel73, ui_->RzLabel75};
        const double v[] = {t.sales, t.collected, t.salesDc, t.cash, t.card, t.bill};
        l[0]->setText(count);
        for (int i = 0; i < 6; ++i) l[i + 1]->setText(amountText(v[i]));
    } else {
        const QList<QLabel*> l{ui_->RzLabel111, ui_->RzLabel113, ui_->RzLabel115, ui_->RzLabel117,
                               ui_->RzLabel119, ui_->RzLabel121, ui_->RzLabel123};
        // Purchases, payments and purchase DC take the places of the sales figures; cash, card and
        // bill keep theirs.
        const double v[] = {t.purchases, t.paid, t.purchaseDc, t.cash, t.card, t.bill};
        l[0]->setText(count);
        for (int i = 0; i < 6; ++i) l[i + 1]->setText(amountText(v[i]));
    }
}

// Completes the typed part of a customer name and then runs the window with it. The text may stand
// anywhere in the name, since it is searched between two percent signs. With no hit, or when the
// choice among several is cancelled, the field and the totals on screen stay as they are.
void TMain_JibGae_GoGaek_New_Form::Go_RzBitBtn1Click() {
    bool found = false;
    ui::runGuarded([&] {
        db::Dataset* temp = DM1->dataset(QStringLiteral("Go_Temp_Query2"));
        temp->setSelectSql(customerSearchSelect());
        temp->setParam(QStringLiteral("A_SJuso1"),
                       QLatin1Char('%') + Go_RzEdit1->text() + QLatin1Char('%'));
        temp->open();
        if (temp->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 입력하신 거래처명이 없습니다.. 다시한번 "
                                           "확인하시기 바랍니다."),
                            QStringLiteral("자료없음"));
            return;
        }
        if (temp->rowCount() > 1 && !customers::chooseFromTempCustomers(this)) return;
        // The name is taken from the current row of Go_Temp_Query2, so the choice above has to
        // leave the chosen customer current there.
        Go_RzEdit1->setText(temp->text(QStringLiteral("GOGAEKNAME")));
        found = true;
    });
    // Started after the guarded lookup has ended, and only if it set a name; work that broke off
    // inside leaves found false.
    if (found) RzBitBtn89Click();
}

// Prepares a ledger print for the current customer: Temp_GO_Q receives the customer's data,
// ILIL_Table1 the ledger rows and ledgerTotals_ the sums that frxReport1GetValue hands to the
// report. Without a current customer it returns before touching any of them. The layout comes from
// the report hook, lg::SaeRo or lg::GaRo.
void TMain_JibGae_GoGaek_New_Form::Button3Click(int layout) {
    const db::Dataset& d = *JibGae_Query1_1;
    if (d.isEmpty() || d.recNo() < 0) return;
    const int key = d.integer(QStringLiteral("GOGAEKCOUNT"));
    Temp_GO_Q->setParam(QStringLiteral("A_GoGaekCount"), key);
    Temp_GO_Q->open();
    lg::LedgerRun r = customerLedger(*DM1->pFIBDatabase1, filter(), Go_RzEdit1->text().trimmed(),
                                     key, layout);
    ILIL_Table1->setRows(lg::ledgerColumns(), std::move(r.rows));
    ledgerTotals_ = r.totals;
}

// Offers the window's datasets to the reports under fixed names. In each "FIELD=alias" the left
// side is the dataset's field and the right side the name the report sees; blanks inside an alias,
// as in "품   명", belong to it. Changing a dataset name or an alias therefore means changing the
// report files that use it.
void TMain_JibGae_GoGaek_New_Form::addReportDatasets(report::ReportData& data) {
    QStringList groups = aliasList(lg::periodSumAliases());
    addAliased(data, QStringLiteral("집계_업체별_그룹내역"), JibGae_Query1_1, groups);
    addAliased(data, QStringLiteral("집계_업체별_그룹거래"), JibGae_Query1_2,
               aliasList(lg::slipListAliases()));
    // Kept in a variable because the period's dataset further down reuses the list without its
    // first entry.
    const QStringList lines = texts(
        {"SAEBU_GIBUN_NAME=구분", "S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격", "S_COLOR=자재번호",
         "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액", "S_DANWI=단위",
         "MAECHUL_GIBUN_SURANG=매출수량", "MAECHUL_BANIB_SURANG=반입수량",
         "MAEIB_GIBUN_SURANG=매입수량", "MAEIB_BANCHUL_SURANG=반출수량",
         "MAECHUL_GIBUN_PAY=매출금액", "MAECHUL_BANIB_PAY=반입금액", "MAEIB_GIBUN_PAY=매입금액",
         "MAEIB_BANCHUL_PAY=반출금액", "J_MAEIB_DANGA_SUN=판매이익"});
    addAliased(data, QStringLiteral("집계_업체별_그룹상세"), JibGae_Query1_4, lines);
    addAliased(data, QStringLiteral("집계_업체별_거래집계"), Gib_kbmMemTable1,
               texts({"GOGAEKNAME=거래처/업체명", "TEL1=대표전화", "SAUP_GOGAEKNAME=업체코드",
                          "DAMDANGNAME=영업담당", "EJUN_MISU_PAY=이전미수",
                          "TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=판매DC",
                          "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액", "DCPAY_2=구매DC",
                          "JIB_TOP_GIGAN_MISU_JIB=기간미수잔액",
                          "JIB_TOP_GIGAN_SIL_MISU_JIB=기간까지미수",
                          "TOTALMISUPAY=총_미수잔액"}));
    addAliased(data, QStringLiteral("집계_업체별_제품집계"), JibGae_Query1_3,
               texts({"S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격", "S_COLOR=자재번호",
                          "S_DANWI=단위", "MAECHUL_GIBUN_SURANG=매출수량",
                          "MAECHUL_BANIB_SURANG=반입수량", "MAEIB_GIBUN_SURANG=매입수량",
                          "MAEIB_BANCHUL_SURANG=반출수량", "MAECHUL_GIBUN_PAY=매출금액",
                          "MAECHUL_BANIB_PAY=반입금액", "MAEIB_GIBUN_PAY=매입금액",
                          "MAEIB_BANCHUL_PAY=반출금액", "J_MAEIB_DANGA_SUN=판매이익"}));
    QStringList period = texts({"PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분",
                                    "TOP_GOGAEKNAME=거래처/업체명", "TOP_GOGUBUN_S=업체분류",
                                    "TOP_DAMDANGNAME_S=영업담당", "TOP_GO_JIYEG_S=지역그룹"});
    // mid(1) drops SAEBU_GIBUN_NAME, the first entry of lines, as the period list has its own kind
    // field in JUNPU_GUBUN_S. An entry put in front of it in lines would be dropped in its place.
    period << lines.mid(1) << QStringLiteral("PANMAE_SURANG_2=PANMAE_SURANG_2");
    addAliased(data, QStringLiteral("집계_업체별_상세내역"), JibGae_Query1_5, period);
    addAliased(data, QStringLiteral("집계_업체별_매출매입"), tbTemp,
               texts({"GOGAEKNAME=거래처/업체명", "Tel1=대표전화", "SAUP_GOGAEKNAME=업체코드",
                          "DAMDANGNAME_S=영업담당", "EJun_MiSu_PAY=이전미수",
                          "TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=판매DC",
                          "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액", "DCPAY_2=구매DC",
                          "JIB_TOP_GIGAN_MISU_JIB=기간미수잔액",
                          "JIB_TOP_GIGAN_Sil_MISU_JIB=기간까지미수",
                          "TotalMiSuPay=총_미수잔액"}));
    addAliased(data, QStringLiteral("집계_업체상세내역_제출"), ILIL_Table1,
               aliasList(lg::ledgerAliases()));
    addAliased(data, QStringLiteral("거래처정보"), Temp_GO_Q, aliasList(lg::customerAliases()));
}

// Answers the report's questions for variables by name. The base is asked first, so a name it
// knows is not reached here. True means that value has been set, and false that the name is
// unknown to this window as well.
bool TMain_JibGae_GoGaek_New_Form::frxReport1GetValue(const QString& name, QVariant& value) {
    if (TotalsWindow::frxReport1GetValue(name, value)) return true;
    if (name == QStringLiteral("자사상호")) {
        value = settings::sysUser(QStringLiteral("USERSANGHO"));
        return true;
    }
    // These come from the last ledger that Button3Click prepared, so the hook has to run before
    // the report asks. They are handed over as plain text without digit grouping.
    const std::pair<const char*, double> numbers[] = {{"Bigo_SR", ledgerTotals_.quantity},
                                                      {"Bigo_G", ledgerTotals_.supply},
                                                      {"Bigo_V", ledgerTotals_.vat},
                                                      {"Bigo_H", ledgerTotals_.total}};
    for (const auto& [n, v] : numbers) {
        if (name == QLatin1String(n)) {
            value = plainNumber(v);
            return true;
        }
    }
    if (name == QStringLiteral("DDJ")) {
        value = cb_DDJ->currentText();
        return true;
    }
    // The answer is the name itself, so the report prints this word as a heading.
    if (name == QStringLiteral("누적잔액")) {
        value = name;
        return true;
    }
    return false;
}

}  // namespace vimbo::reports
