/*
 * Fills in three GroupSpec tables, for regions, slip categories and warehouses, and builds one
 * window from each. A spec names the grouping, the grids' columns, the queries and the report
 * aliases; GroupTotalsWindow copies it and does the loading. The warehouse spec starts as a copy
 * of the category spec, so a change there reaches both windows unless the field is set again. The
 * form constructors keep one order: build the group and chart tabs, build the details tab, list
 * the reports, then call finish(), which needs the grids already made.
 */
#include "reports/windows/grouptotalsforms.h"

#include <QTabWidget>

#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "reports/grouptotals.h"

namespace vimbo::reports {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }



// The lines of a slip from the product name on; quantities last after the date.
QStringList lineColumns(bool quantitiesLast, bool kindFirst) {
    // Just one of the three tests on the flags below holds, so the quantities go in once. (true,
    // true), the region's slip lines, gives kind, product fields, storage place to profit,
    // customer fields, date, quantities; (true, false), the warehouse's, is the same without the
    // kind. When quantitiesLast is false they come before the storage place if the kind leads, and
    // after the profit if it does not.
    QStringList c;
    if (kindFirst) c << u("SAEBU_GIBUN_NAME=구분");
    c << texts({"S_JAEPUM_NAME=품명", "S_GUGAEK=규격", "SURANG=수량", "DANGA=단가", "PANMAEPAY=금액",
               "S_DANWI=단위", "S_COLOR=자재번호", "S_BIGO=비고"});
    const QStringList quantities =
        texts({"MAECHUL_GIBUN_SURANG=매출수량", "MAECHUL_BANIB_SURANG=반입수량",
              "MAEIB_GIBUN_SURANG=매입수량", "MAEIB_BANCHUL_SURANG=반출수량"});
    if (!quantitiesLast && kindFirst) c << quantities;
    c << texts({"S_BOGUANWICHI=보관위치", "S_JAEPUMCODE=품명-바코드", "J_MAEIB_DANGA_SUN=판매이익"});
    if (!kindFirst && !quantitiesLast) c << quantities;
    c << texts({"S_TOP_GOGAEKNAME=거래처명", "S_TOP_GOGUBUN_S=업체구분", "S_TOP_DAMDANGNAME_S=영업담당",
               "S_TOP_GO_JIYEG_S=지역그룹", "PANMAEDATE=전표일자"});
    if (quantitiesLast) c << quantities;
    return c;
}

// The details grids' line part, from the product name to the last quantity.
const QStringList& detailLineColumns() {
    // Built once, on the first call, and shared by reference; callers join it to other lists with
    // +, which leaves this one unchanged. The category and warehouse specs both use it, so a
    // column added here appears in several grids.
    static const QStringList c = texts(
        {"S_JAEPUM_NAME=품명", "S_GUGAEK=규격", "SURANG=수량", "DANGA=단가", "PANMAEPAY=금액",
         "S_DANWI=단위", "S_COLOR=자재번호", "S_BIGO=비고", "S_BOGUANWICHI=보관위치",
         "S_JAEPUMCODE=품명-바코드", "J_MAEIB_DANGA_SUN=판매이익", "MAECHUL_GIBUN_SURANG=매출수량",
         "MAECHUL_BANIB_SURANG=반입수량", "MAEIB_GIBUN_SURANG=매입수량",
         "MAEIB_BANCHUL_SURANG=반출수량"});
    return c;
}


// Category and warehouse slips in the reports.
const QStringList& storeSlipAliases() {
    // These titles are apart from the grid's: BANGK is "어음결제" here but "어음통장" in the category's
    // slip grid. Renaming a grid column therefore leaves the report's alias as it was. The
    // warehouse spec gets this list through its copy of the category spec.
    static const QStringList a = texts(
        {"PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분", "TOP_GOGAEKNAME=거래처/업체명",
         "TOP_GOGUBUN_S=업체분류", "TOP_DAMDANGNAME_S=영업담당", "TOP_GO_JIYEG_S=지역그룹",
         "TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=판매DC",
         "TOP_PANMAE_MISU_PAY=미수잔액", "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액",
         "DCPAY_2=구매DC", "TOP_MAEIB_MISU_PAY=미지급잔액", "TOPGITAN2=공급가", "TOPGITAN1=부가세",
         "PANMAEPAY=합계금액", "NMONEY=현금결제", "NCACHE=카드결제", "BANGK=어음결제",
         "GITAPAY4=판매이익", "GITANAME2=전표메모", "PANMAE_TOP_JUNPU_NAME=전표번호",
         "TOP_CHAMGO_GUBUN_S=전표분류", "JAEGO_JANGSO_NAME=창고구분", "LOGIN_NAME=자료입력자"});
    return a;
}


// ---- region ----

GroupSpec regionSpec() {
    // The key column is named three times: in keyColumn, which the chart is filled by, and at the
    // head of groupColumns and groupAliases. The three have to stay in step.
    GroupSpec s;
    s.grouping = regionGrouping();
    s.keyColumn = QStringLiteral("TOP_GO_JIYEG_S");
    s.tabCaptions = texts({"지역별 거래내역", "판매수금 그래프", "지역별 상세내역"});
    s.groupGrid = QStringLiteral("TOP_dbgd");
    s.groupTitle = u("지역별 [기간내 판매 현황]");
    s.groupColumns = QStringList{u("TOP_GO_JIYEG_S=지역그룹")} + groupSumColumns(true, true);
    // A value above zero makes buildGroupTabs() freeze that many columns of the group grid: here
    // the region name and the first sum after it.
    s.frozenColumns = 2;
    s.chartTitle = u("지역별 판매수금 그래프 현황표");
    s.slipTitle = u("전표 거래내역(판매/구매/수금/지불)");
    s.slipColumns = texts(
        {"PANMAEDATE=전표일자", "JUNPU_GUBUN_S=구분", "TOP_GOGAEKNAME=거래처명", "PANMAENAME=거래내역",
         "PANMAEPAY=합계금액", "IBGUM_PAY1=수금액", "MAEIB_MISU_PAY=지급액", "T28N1=누적잔액",
         "TOPGITAN3=전미수금", "DCPAY_1=판매DC", "DCPAY_2=구매DC", "TOPGITAN2=공급가",
         "TOPGITAN1=세액", "TOP_PANMAE_PAY=판매금액", "TOP_PANMAE_MISU_PAY=미수잔액",
         "TOP_MAEIB_PAY=구매금액", "TOP_MAEIB_MISU_PAY=미지급잔액", "NMONEY=현금결제",
         "NCACHE=카드결제", "BANGK=어음통장", "GITAPAY4=판매이익", "GITANAME2=잔표메모",
         "GITANAME1=적요내용", "PANMAE_TOP_JUNPU_NAME=전표번호", "IBGUMPAY=결제액",
         "MISUPAY=당일미수", "T32LOGI=거래인쇄", "SAEGUM_PRINT=세금인쇄",
         "TOP_CHAMGO_GUBUN_S=전표분류", "TOP_TEL1=대표전화", "LOGIN_NAME=자료입력자",
         "DATA_EDIT_GUBUN=자료구분", "DATA_EDIT_DATE=자료수정일/시간"});
    s.slipSql = groupSlipColumns();
    s.slipOrder = kRegionSlipOrder;
    s.lineTitle = u("거래 상세자료(매출/매입/반입/반출)");
    s.lineColumns = lineColumns(true, true);
    s.lineOrder = kRegionLineOrder;
    s.detailsGrid = QStringLiteral("DBGridEh3");
    s.detailsTitle = u("거래내역의 상세내역(매출/매입)");
    s.detailsColumns =
        texts({"TOP_GO_JIYEG_S=지역그룹", "TOP_GOGAEKNAME=거래처명", "TOP_GOGUBUN_S=업체분류",
              "TOP_DAMDANGNAME_S=영업담당자", "PANMAEDATE=전표일자", "JUNPU_GUBUN_S=구분",
              "S_JAEPUM_NAME=품명", "S_GUGAEK=규격", "SURANG=수량", "DANGA=단가", "PANMAEPAY=금액",
              "S_DANWI=단위", "S_COLOR=자재번호", "S_BIGO=비고", "S_BOGUANWICHI=보관위치",
              "S_JAEPUMCODE=품명-바코드", "J_MAEIB_DANGA_SUN=판매이익", "S_TOP_GOGAEKNAME=거래처명",
              "S_TOP_GOGUBUN_S=업체구분", "S_TOP_DAMDANGNAME_S=영업담당", "S_TOP_GO_JIYEG_S=지역그룹",
              "MAECHUL_GIBUN_SURANG=매출수량", "MAECHUL_BANIB_SURANG=반입수량",
              "MAEIB_GIBUN_SURANG=매입수량", "MAEIB_BANCHUL_SURANG=반출수량"});
    // Here the box text goes on to the query, so the details can be narrowed by region name; the
    // category and warehouse specs ignore that argument.
    s.details = [](db::Connection& c, const TotalsFilter& f, const QString& box,
                   db::Transaction* tr) { return regionLines(c, f, box, tr); };
    // Adds a seventh figure to the details footer, and has run() work it out from the loaded rows
    // with salesLessPurchases().
    s.footerDifference = true;
    s.boxName = QStringLiteral("Go_JIYEG_RzComboBox1");
    s.boxCaption = u("지역명");
    // Besides limiting what can be typed, a length above zero is the switch that makes the base
    // constructor add the box at all.
    s.boxMaxLength = 48;
    s.boxEntries = [](db::Connection& c) { return regionNames(c); };
    s.reportPrefix = u("집계_지역별");
    s.groupAliases = QStringList{u("TOP_GO_JIYEG_S=지역그룹명")} + groupSumReportAliases();
    s.slipAliases = groupSlipReportAliases();
    // "품   명" is the product name (the kind under that heading would say nothing).
    s.detailsAliases = texts({"TOP_GO_JIYEG_S=지역그룹", "TOP_GOGAEKNAME=거래처/업체명",
                             "TOP_GOGUBUN_S=업체분류", "TOP_DAMDANGNAME_S=영업담당",
                             "PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분"}) +
                       lineReportAliases().mid(1);
    // The report then gets the lines of the whole current group instead of those of the slip
    // selected on screen.
    s.printAllLines = true;
    return s;
}

// ---- slip category ----

GroupSpec categorySpec() {
    GroupSpec s;
    s.grouping = slipCategoryGrouping();
    s.keyColumn = QStringLiteral("TOP_CHAMGO_GUBUN_S");
    s.tabCaptions = texts({"분류별 거래내역", "판매수금 그래프", "분류별 상세내역"});
    s.groupGrid = QStringLiteral("TOP_dbgd");
    s.groupTitle = u("분류별 [기간내 판매 현황]");
    s.groupColumns = QStringList{u("TOP_CHAMGO_GUBUN_S=전표분류")} + groupSumColumns(false, true);
    s.chartTitle = u("분류별 판매수금 그래프 현황표");
    s.chartMarks = true;
    s.slipTitle = u("전표 거래내역(판매/구매/수금/지불)");
    s.slipColumns = texts(
        {"PANMAEDATE=전표일자", "JUNPU_GUBUN_S=구 분", "TOP_GOGAEKNAME=거래처명",
         "TOP_GOGUBUN_S=업체구분", "TOP_DAMDANGNAME_S=영업담당", "TOP_GO_JIYEG_S=지역그룹",
         "TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=DC액", "TOP_PANMAE_MISU_PAY=미수잔액",
         "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액", "DCPAY_2=구매DC",
         "TOP_MAEIB_MISU_PAY=미지급잔액", "TOPGITAN2=공급가", "TOPGITAN1=부가세", "PANMAEPAY=합계금액",
         "NMONEY=현금결제", "NCACHE=카드결제", "BANGK=어음통장", "GITAPAY4=이익금",
         "PANMAENAME=거래내역", "GITANAME2=전표메모", "PANMAE_TOP_JUNPU_NAME=전표번호",
         "LOGIN_NAME=자료입력자", "DATA_EDIT_GUBUN=자료구분", "DATA_EDIT_DATE=자료수정일/시간"});
    s.slipSql = groupSlipColumns();
    s.slipOrder = kCustomerSlipOrder;
    s.lineTitle = u("거래 상세자료(매출/매입/반입/반출)");
    // Fifteen product fields with five customer and date fields after them make twenty columns.
    // The details grid below puts six fields in front of the same fifteen, which makes twenty-one.
    s.lineColumns = detailLineColumns() +
                    texts({"S_TOP_GOGAEKNAME=거래처명", "S_TOP_GOGUBUN_S=업체구분",
                          "S_TOP_DAMDANGNAME_S=영업담당", "S_TOP_GO_JIYEG_S=지역그룹",
                          "PANMAEDATE=전표일자"});
    s.detailsGrid = QStringLiteral("DBGridEh3");
    s.detailsTitle = u("거래내역의 상세내역(매출/매입)");
    s.detailsColumns = texts({"JUNPU_GUBUN_S=구분", "S_TOP_GOGAEKNAME=거래처명",
                             "S_TOP_GOGUBUN_S=업체구분", "S_TOP_DAMDANGNAME_S=영업담당",
                             "S_TOP_GO_JIYEG_S=지역그룹", "PANMAEDATE=전표일자"}) +
                       detailLineColumns();
    s.details = [](db::Connection& c, const TotalsFilter& f, const QString&, db::Transaction* tr) {
        return slipCategoryLines(c, f, tr);
    };
    s.reportPrefix = u("집계_분류별");
    s.groupAliases = QStringList{u("TOP_CHAMGO_GUBUN_S=전표분류")} + groupSumReportAliases();
    s.slipAliases = storeSlipAliases();
    // Seven slip fields, then the thirteen shared line fields with the kind included. The group
    // key has to stay first, because warehouseSpec() cuts off the first entry and puts its own key
    // there.
    s.detailsAliases = texts({"TOP_CHAMGO_GUBUN_S=전표분류", "JUNPU_GUBUN_S=구 분",
                             "TOP_GOGAEKNAME=거래처/업체명", "TOP_GOGUBUN_S=업체분류",
                             "TOP_DAMDANGNAME_S=영업담당", "TOP_GO_JIYEG_S=지역그룹",
                             "PANMAEDATE=전표날짜"}) +
                       lineReportAliases();
    s.printAllLines = true;
    return s;
}

// ---- warehouse ----

GroupSpec warehouseSpec() {
    // Whatever is not set again below stays the category's: slipTitle, slipSql, slipOrder,
    // slipAliases, lineTitle, the details grid's name and title, and printAllLines. Check this
    // copy when one of those changes in categorySpec().
    GroupSpec s = categorySpec();
    s.grouping = warehouseGrouping();
    s.keyColumn = QStringLiteral("JAEGO_JANGSO_NAME");
    s.tabCaptions = texts({"창고별 거래내역", "판매수금 그래프", "창고별 상세내역"});
    s.groupGrid = QStringLiteral("DBGridEh1");
    s.groupTitle = u("창고별 [기간내 판매 현황]");
    // The group list goes without SIL_SUN here, while the chart's grid still shows it as the last
    // of its own columns.
    s.groupColumns = QStringList{u("JAEGO_JANGSO_NAME=창고구분")} + groupSumColumns(true, false);
    s.frozenColumns = 2;
    s.chartTitle = u("창고별 판매수금 그래프 현황표");
    // The sales and purchase figures under their two title bands.
    s.chartColumns = texts({"JAEGO_JANGSO_NAME=창고구분", "TOP_PANMAE_PAY=판매/매출\n판매금액",
                            "IBGUM_PAY1=판매/매출\n수금액", "DCPAY_1=판매/매출\nDC",
                            "TOP_PANMAE_MISU_PAY=미수잔액", "TOP_MAEIB_PAY=구매/매입\n구매금액",
                            "MAEIB_MISU_PAY=구매/매입\n지급액", "DCPAY_2=구매/매입\nDC",
                            "TOP_MAEIB_MISU_PAY=미지급잔액", "GITAPAY4=이익금", "JIB_TOP_P_M=판매-구매",
                            "JIB_TOP_S_J=수금-지급", "JIB_TOP_PAY_DC=판매DC-구매DC",
                            "JIB_TOP_GIGAN_MISU_JIB=기간미수잔액", "SIL_SUN=판매이익-DC"});
    // Undoes the true that came with the copied category spec.
    s.chartMarks = false;
    s.slipGrid = QStringLiteral("DBGridEh5");
    // The edits below compare whole "FIELD=title" texts. If one of these titles is changed in
    // categorySpec(), its text here has to change too, or the edit finds nothing and silently
    // leaves the column as it was. Of the category's 27 columns 26 remain, since the region group
    // is taken out and two others only get a new title.
    QStringList slips = s.slipColumns;
    slips.removeAll(u("TOP_GO_JIYEG_S=지역그룹"));
    slips.replaceInStrings(u("JUNPU_GUBUN_S=구 분"), u("JUNPU_GUBUN_S=구분"));
    slips.replaceInStrings(u("BANGK=어음통장"), u("BANGK=어음결제"));
    s.slipColumns = slips;
    s.lineColumns = lineColumns(true, false);
    s.detailsColumns = texts({"S_TOP_GOGAEKNAME=거래처명", "S_TOP_GOGUBUN_S=업체구분",
                             "S_TOP_DAMDANGNAME_S=영업담당", "S_TOP_GO_JIYEG_S=지역그룹",
                             "PANMAEDATE=전표일자", "JUNPU_GUBUN_S=구분"}) +
                       detailLineColumns();
    s.details = [](db::Connection& c, const TotalsFilter& f, const QString&, db::Transaction* tr) {
        return warehouseLines(c, f, tr);
    };
    s.reportPrefix = u("집계_창고별");
    s.groupAliases = QStringList{u("JAEGO_JANGSO_NAME=창고구분")} + groupSumReportAliases();
    // mid(1) drops the category alias at the head and keeps the other nineteen, so the warehouse
    // key takes its place.
    s.detailsAliases = QStringList{u("JAEGO_JANGSO_NAME=창고구분")} + s.detailsAliases.mid(1);
    return s;
}

}  // namespace

TMain_JibGae_GO_JIYEG_New_Form::TMain_JibGae_GO_JIYEG_New_Form(QWidget* parent)
    : GroupTotalsWindow(groupTotalsOptions("Main_JibGae_GO_JIYEG_New_Form", "지료집계 지역별",
                                     "[지역] 지역별 거래 및 판매내역 조회/인쇄", "JibGae_JIYEG"),
                        regionSpec(), parent) {
    // The base constructor has already made the box from the spec's box fields; this is a second
    // pointer to the same widget, not another box.
    Go_JIYEG_RzComboBox1 = box;
    buildGroupTabs();
    buildDetailsTab();
    setReportEntries(
        {reportEntry(7001, "[선택자료] 지역 거래내역 원장", 0, groups, "K_집계_지역별_지역원장SH"),
         reportEntry(7002, "[지역별] 지역별 거래내역 원장", 0, groups, "K_집계_지역별_그룹원장SH"),
         reportEntry(7003, "[지역별] 판매수금 그래프 집계", 1, groups, "K_집계_지역별_판매수금_1"),
         reportEntry(7005, "[지역별] 기간별 상세내역 원장", 2, details, "K_집계_지역별_상세내역_1")});
    // The list holds one grid for each tab, in tab order. The chart tab hands over the group grid,
    // as the first tab does, and not its own chartGrid.
    finish({groupGrid, groupGrid, detailsGrid});
}

TMain_JibGae_GuBun_New_Form::TMain_JibGae_GuBun_New_Form(QWidget* parent)
    : GroupTotalsWindow(
          [] {
              // The base class takes the options in its constructor, so they have to be complete
              // before this body runs. The lambda, called on the spot, adjusts the shared defaults
              // in time.
              TotalsOptions o = groupTotalsOptions("Main_JibGae_GuBun_New_Form", "자료집계 판매분류별",
                                             "[판매] 분류별 거래 및 판매내역 조회/인쇄",
                                             "JibGae_BuLu");
              o.categoryListName = QStringLiteral("Top_GuBun_RzComboBox1");
              o.modalCentre = TotalsOptions::Centre::Screen;
              o.hoverButtons = {QStringLiteral("RzBitBtn65"), QStringLiteral("RzMenuButton3"),
                                QStringLiteral("RzBitBtn69")};
              return o;
          }(),
          categorySpec(), parent) {
    // "분류명" with its list in the period row.
    moveToPeriodRow(TOP_GUBUN_RzComboBox1, QStringLiteral("RzLabel68"), u("분류명"));
    // The tabs are added in the order 0 groups, 1 chart, 2 details. run() treats tab 1 as the
    // chart, so buildDetailsTab() must not come first.
    buildGroupTabs();
    buildDetailsTab();
    setReportEntries(
        {reportEntry(7001, "[선택자료] 분류 거래내역 원장", 0, groups, "K_집계_분류별_분류원장_1"),
         reportEntry(7002, "[분류별] 분류별 거래내역 원장", 0, groups, "K_집계_분류별_그룹원장_1"),
         reportEntry(7003, "[분류별] 판매수금 그래프 집계", 1, groups, "K_집계_분류별_판매수금_1"),
         reportEntry(7005, "[분류별] 기간별 상세내역 원장", 2, details, "K_집계_분류별_상세내역_1")});
    finish({groupGrid, groupGrid, detailsGrid});
}

TMain_JibGae_ChangGo_New_Form::TMain_JibGae_ChangGo_New_Form(QWidget* parent)
    : GroupTotalsWindow(
          [] {
              // groupTotalsOptions() turns deferredRefresh on, and this window turns it off again.
              // That is why it also overrides groupRowChanged(), which the other two leave alone.
              TotalsOptions o = groupTotalsOptions("Main_JibGae_ChangGo_New_Form", "자료집계 제품창고별",
                                             "[창고] 창고별 거래 및 판매내역 조회/인쇄",
                                             "JibGae_ChangGo");
              o.twoMonthsBack = false;
              o.deferredRefresh = false;  // the slips follow the row at once
              o.modalCentre = TotalsOptions::Centre::MainWindow;
              o.hoverButtons = {QStringLiteral("RzBitBtn65"), QStringLiteral("RzMenuButton3"),
                                QStringLiteral("RzBitBtn69")};
              return o;
          }(),
          warehouseSpec(), parent) {
    moveToPeriodRow(ChangGo_RzComboBox1, QStringLiteral("RzLabel68"), u("창고명"));
    buildGroupTabs();
    buildDetailsTab();
    setReportEntries(
        {reportEntry(7001, "[선택자료] 창고 거래내역 원장", 0, groups, "K_집계_창고별_창고원장_1"),
         reportEntry(7002, "[창고별] 창고별 거래내역 원장", 0, groups, "K_집계_창고별_그룹원장_1"),
         reportEntry(7003, "[창고별] 판매수금 그래프 집계", 1, groups, "K_집계_창고별_판매수금_1"),
         reportEntry(7005, "[창고별] 기간별 상세내역 원장", 2, details, "K_집계_창고별_상세내역_1")});
    finish({groupGrid, groupGrid, detailsGrid});
}

// The chart tab's grid stands on the same groups dataset as the group grid, so a row change made
// there would reload slips that are on another tab. Index 1 is the chart's place from
// buildGroupTabs(); if the tabs are reordered, this number has to follow, together with the tests
// in run().
void TMain_JibGae_ChangGo_New_Form::groupRowChanged() {
    // The slips follow the row at once, except on the chart.
    if (RzPageControl1->currentIndex() != 1) GroupTotalsWindow::groupRowChanged();
}

}  // namespace vimbo::reports
