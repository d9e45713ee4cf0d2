/*
 * Shows a period's trade totals by date on four tabs and feeds the same data to the printed
 * reports. run() loads the datasets a tab shows; on the date tabs it fills the per-date rows, and
 * Button1Click then reads the chosen day's slips and money. JibGae_Query1_2 is shared: it holds
 * one day's slips for tab 0 and the whole period's for tab 2, and periodList_ tells which. The
 * reports read what the last load left behind in the datasets, money_ and broughtForward_, and
 * ILIL_Button1Click fills analysis_ before the daily analysis prints.
 */
#include "reports/windows/datetotalsform.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/money/rounding.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "reports/lines.h"
#include "reports/windows/totalschart.h"

namespace vimbo::reports {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TotalsOptions dateOptions() {
    TotalsOptions o;
    o.formName = QStringLiteral("Main_JibGae_Date_New_Form");
    o.caption = u("자료집계 날짜별");
    o.header = u("[일일] 날짜별 거래 및 판매내역 조회/인쇄");
    o.prefix = QStringLiteral("JibGae_ILIL");
    o.kindItems = 8;
    o.captionRenaming = false;
    o.carryOverShown = o.carryOverComputed = true;
    o.hoverButtons = {QStringLiteral("RzBitBtn65")};
    // These must match the object names given in buildTabs: the D and P pairs are put together by
    // tenFigures from the tag "Profit", the L pair is written out for the line panel. A renamed
    // figure has to be renamed here too.
    o.profitLabels = {QStringLiteral("RzLabel_D_Profit"), QStringLiteral("RzDBLabel_D_Profit"),
                      QStringLiteral("RzLabel_P_Profit"), QStringLiteral("RzPanel_P_Profit"),
                      QStringLiteral("RzLabel_L_Profit"), QStringLiteral("RzPanel_L_Profit")};
    return o;
}

const QString kNote = u("[참고]순이익은 거래목록과 상세내역 순이익과 차이가 있습니다.(거래목록은 "
                        "수금DC금액이 반영됐습니다.)");

// Built before main() runs, when the order between source files is not fixed, so groupSumColumns
// must not depend on namespace-scope objects of another file. Entries have the form
// "COLUMN=caption".
const QStringList kDateColumns =
    QStringList{u("PANMAEDATE=전표일자")} + groupSumColumns(false, true);

// Both variants describe the same dataset, JibGae_Query1_2: false for the day's list on tab 0,
// true for the period's list on tab 2. They differ in two captions and in the place of PANMAENAME,
// which stands before the sales amount for the period and after it for the day.
QStringList daySlipColumns(bool period) {
    QStringList c{u("PANMAEDATE=전표일자"), u("JUNPU_GUBUN_S=구분"), u("TOP_GOGAEKNAME=거래처명"),
                  period ? u("TOP_GOGUBUN_S=업체분류") : u("TOP_GOGUBUN_S=업체구분"),
                  u("TOP_DAMDANGNAME_S=영업담당"), u("TOP_GO_JIYEG_S=지역그룹")};
    if (period) c << u("PANMAENAME=거 래 내 역");
    c << u("TOP_PANMAE_PAY=판매금액");
    if (!period) c << u("PANMAENAME=거래내역");
    c << u("IBGUM_PAY1=수금액") << u("DCPAY_1=DC액") << u("TOP_PANMAE_MISU_PAY=미수잔액")
      << u("TOP_MAEIB_PAY=구매금액") << u("MAEIB_MISU_PAY=지급액") << u("DCPAY_2=구매DC")
      << u("TOP_MAEIB_MISU_PAY=미지급잔액") << u("TOPGITAN2=공급가") << u("TOPGITAN1=세액")
      << u("PANMAEPAY=합계금액") << u("NMONEY=현금결제") << u("NCACHE=카드결제")
      << (period ? u("BANGK=어음통장") : u("BANGK=어음결제")) << u("GITAPAY4=판매이익")
      << u("GITANAME2=전표메모") << u("PANMAE_TOP_JUNPU_NAME=전표번호")
      << u("TOP_CHAMGO_GUBUN_S=전표분류") << u("JAEGO_JANGSO_NAME=창고구분")
      << u("LOGIN_NAME=자료입력자") << u("DATA_EDIT_GUBUN=자료구분")
      << u("DATA_EDIT_DATE=자료수정일");
    return c;
}

// Money rows use the slips' amount columns: IBGUM_PAY1 holds money in and MAEIB_MISU_PAY money
// out, which is how addReportDatasets names them for the reports.
const QStringList kMoneyColumns = {
    u("PANMAEDATE=전표일자"),       u("JUNPU_GUBUN_S=구분"),
    u("PAY_T_NAME_S=계정분류"),     u("PAY_GRUB_NAME_S=계정과목"),
    u("PAY_GRUB_CODE_NAME_S=계정코드"), u("IBGUM_PAY1=수금액"),
    u("MAEIB_MISU_PAY=지급액"),     u("BANK_NAME_S1=통장명"),
    u("LOGIN_NAME=자료입력자"),     u("DATA_EDIT_GUBUN=자료구분"),
    u("DATA_EDIT_DATE=자료수정일/시간")};

const QStringList kSlipLineColumns = {
    u("SAEBU_GIBUN_NAME=구분"),      u("S_JAEPUM_NAME=품명"),
    u("S_GUGAEK=규격"),              u("S_COLOR=자재번호"),
    u("SURANG=수량"),                u("DANGA=단가"),
    u("PANMAEPAY=금액"),             u("S_DANWI=단위"),
    u("S_BIGO=비고"),                u("J_MAEIB_DANGA_SUN=판매이익"),
    u("MAECHUL_GIBUN_SURANG=매출수량"), u("MAECHUL_BANIB_SURANG=반입수량"),
    u("MAEIB_GIBUN_SURANG=매입수량"), u("MAEIB_BANCHUL_SURANG=반출수량"),
    u("DATA_EDIT_GUBUN=자료구분"),   u("DATA_EDIT_DATE=자료수정일/시간")};

// The rows come from many slips, so each carries its slip's date, kind and customer before the
// item. kSlipLineColumns does without them because the slip list above that grid shows them.
const QStringList kPeriodLineColumns = {
    u("PANMAEDATE=전표일자"),         u("JUNPU_GUBUN_S=구분"),
    u("S_TOP_GOGAEKNAME=거래처명"),   u("S_TOP_GOGUBUN_S=업체분류"),
    u("S_TOP_DAMDANGNAME_S=영업담당"), u("S_TOP_GO_JIYEG_S=지역그룹"),
    u("S_JAEPUM_NAME=품명"),          u("S_GUGAEK=규격"),
    u("S_COLOR=자재번호"),            u("SURANG=수량"),
    u("DANGA=단가"),                  u("PANMAEPAY=금액"),
    u("S_DANWI=단위"),                u("S_BIGO=비고"),
    u("S_BOGUANWICHI=보관위치"),      u("S_JAEPUMCODE=품명-바코드"),
    u("J_MAEIB_DANGA_SUN=판매이익"),  u("MAECHUL_GIBUN_SURANG=매출수량"),
    u("MAECHUL_BANIB_SURANG=반입수량"), u("MAEIB_GIBUN_SURANG=매입수량"),
    u("MAEIB_BANCHUL_SURANG=반출수량"), u("DATA_EDIT_GUBUN=자료_구분"),
    u("DATA_EDIT_DATE=자료수정일/시간")};

// Display formats: grid dates "YY-MM-DD", edit stamps with the time,
// amounts "#,###", quantities and unit prices "#,##0.##".
QHash<QString, QString> formats(const QString& date = QStringLiteral("yy-mm-dd")) {
    // One map serves the slips, lines, money and date rows alike, so a column's name alone decides
    // its format. A new amount or quantity column needs its name added to one of the two lists
    // below, or it gets no format from here.
    QHash<QString, QString> f;
    f.insert(QStringLiteral("PANMAEDATE"), date);
    f.insert(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yy-mm-dd hh:mm:ss"));
    for (const char* c :
         {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_PAY",
          "MAEIB_MISU_PAY", "DCPAY_2", "TOP_MAEIB_MISU_PAY", "GITAPAY4", "JIB_TOP_P_M",
          "JIB_TOP_S_J", "JIB_TOP_PAY_DC", "JIB_TOP_GIGAN_MISU_JIB", "SIL_SUN", "TOPGITAN2",
          "TOPGITAN1", "PANMAEPAY", "NMONEY", "NCACHE", "BANGK", "J_MAEIB_DANGA_SUN"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,###"));
    for (const char* c : {"SURANG", "DANGA", "MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG",
                          "MAEIB_GIBUN_SURANG", "MAEIB_BANCHUL_SURANG", "PANMAE_SURANG_2"})
        f.insert(QString::fromLatin1(c), QStringLiteral("#,##0.##"));
    return f;
}

// The ten figures of a row or a total: captions and the columns they show.
struct TenFigure {
    // The tag ends the object names under which tenFigures creates the labels and by which run()
    // and showDayFigures() find them again. Column and tag are read as Latin-1 and must stay plain
    // ASCII, while the caption is UTF-8.
    const char *caption, *column, *tag;
};
// The order matters: buildTabs splits the list after the sixth entry, the sales side first and the
// four purchase figures after it. An entry added to either side moves that split and the layout of
// both panels.
const TenFigure kTen[] = {{"판매금액", "TOP_PANMAE_PAY", "Sales"},
                          {"수금액", "IBGUM_PAY1", "Collected"},
                          {"판매DC", "DCPAY_1", "Dc1"},
                          {"미수잔액", "TOP_PANMAE_MISU_PAY", "Receivable"},
                          {"기간미수집계", "JIB_TOP_GIGAN_MISU_JIB", "Balance"},
                          {"판매 이익", "GITAPAY4", "Profit"},
                          {"구매금액", "TOP_MAEIB_PAY", "Purchases"},
                          {"지급액", "MAEIB_MISU_PAY", "Paid"},
                          {"구매DC", "DCPAY_2", "Dc2"},
                          {"미지급잔액", "TOP_MAEIB_MISU_PAY", "Payable"}};

// The ten figures under caption names RzLabel_<p>_<tag> and values <valuePrefix>_<p>_<tag>.
std::vector<Figure> tenFigures(const QString& p, const QString& valuePrefix) {
    // With p "D" and valuePrefix "RzDBLabel" the first figure gets the caption name
    // RzLabel_D_Sales and the value name RzDBLabel_D_Sales; with "P" and "RzPanel" they are
    // RzLabel_P_Sales and RzPanel_P_Sales. The p part keeps the two panels' names apart.
    std::vector<Figure> out;
    for (const TenFigure& t : kTen)
        out.push_back({QStringLiteral("RzLabel_%1_%2").arg(p, QLatin1String(t.tag)),
                       QString::fromUtf8(t.caption),
                       QStringLiteral("%1_%2_%3").arg(valuePrefix, p, QLatin1String(t.tag))});
    return out;
}

// Turns a loaded dataset back into a query result, so that cashCardBill can add up the rows on
// screen without another read. Cells are fetched by row and column number, which needs no move of
// the current row.
db::QueryResult rowsOf(const db::Dataset& d) {
    db::QueryResult r;
    r.columns = d.columns();
    for (int row = 0; row < d.rowCount(); ++row) {
        db::Row values;
        for (int c = 0; c < int(r.columns.size()); ++c) values.push_back(d.valueAt(row, c));
        r.rows.push_back(std::move(values));
    }
    return r;
}

// Hands back two things: the new widget as the result and its layout through the reference, which
// the caller then fills. The parent owns the widget and the widget owns the layout.
QWidget* vbox(QWidget* parent, QVBoxLayout*& layout) {
    auto* w = new QWidget(parent);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    return w;
}

// The stretch after the title pushes the remaining widgets to the right edge, in the order given.
// Adding a widget to the row also makes it a child of the pane that holds the layout, which is how
// Ex_RzBitBtn_1 and Ex_RzBitBtn_2, not created in buildTabs, get into the right pane; they must
// exist by then.
QHBoxLayout* titleRow(QVBoxLayout* into, QLabel* title, std::initializer_list<QWidget*> right) {
    auto* row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch();
    for (QWidget* w : right) row->addWidget(w);
    into->addLayout(row);
    return row;
}

}  // namespace

TMain_JibGae_Date_New_Form::TMain_JibGae_Date_New_Form(QWidget* parent)
    : TotalsWindow(dateOptions(), parent) {
    // The datasets come before buildTabs because the grids made there are handed these pointers.
    // The report entries and signal connections further down need them as well.
    JibGae_Query1_1 = memoryDataset("JibGae_Query1_1");
    JibGae_Query1_2 = memoryDataset("JibGae_Query1_2");
    JibGae_Query1_3 = memoryDataset("JibGae_Query1_3");
    JibGae_Query1_4 = memoryDataset("JibGae_Query1_4");
    JibGae_Query1_5 = memoryDataset("JibGae_Query1_5");
    buildTabs();
    // The braces hold the main grid of each tab in tab order, 0 to 3; the slip and money grids of
    // tab 0 follow separately. DBGridEh4 is not among them, since RzBitBtn1 exports it.
    setExcelGrids({TOP_dbgd, DBGridEh3, DBGridEh7, SB_dbgd}, DBGridEh1, DBGridEh2);

    // The number after the title agrees with the tab that shows the entry's dataset: 0 and 1 go
    // with the date rows, 2 with the slip list and 3 with the period's lines.
    std::vector<ReportEntry> entries{
        reportEntry(7001, "[선택자료] 일일 거래내역 원장", 0, JibGae_Query1_1, "K_집계_일자별_일일원장_1"),
        reportEntry(7009, "[선택자료] 일일 거래집계 분석", 0, JibGae_Query1_1, "K_집계_일자별_일일분석_1"),
        reportEntry(7002, "[날짜별] 일자별 거래상세 원장", 0, JibGae_Query1_1, "K_집계_일자별_그룹원장_1",
              true),
        reportEntry(7003, "[날짜별] 판매수금 그래프 집계", 1, JibGae_Query1_1, "K_집계_일자별_판매수금_1",
              true),
        reportEntry(7004, "[날짜별] 기간별 거래목록 원장", 2, JibGae_Query1_2, "K_집계_일자별_거래목록_1"),
        reportEntry(7007, "[날짜별] 기간별 거래목록2 원장", 2, JibGae_Query1_2, "K_집계_일자별_거래목록_2",
              true),
        reportEntry(7005, "[날짜별] 기간별 상세내역 원장", 3, JibGae_Query1_5, "K_집계_일자별_상세내역_1")};
    // Picked by position: index 1 is report 7009, the daily analysis, whose figures must be worked
    // out before it prints. An entry inserted ahead of it would hang the hook on the wrong report.
    // It has to be set before the list is moved away on the next line.
    entries[1].before = [this] { ILIL_Button1Click(); };
    setReportEntries(std::move(entries));

    followGroupRows(JibGae_Query1_1);
    connect(JibGae_Query1_2, &db::Dataset::currentChanged, this, [this] {
        // JibGae_Query1_2 also changes its current row while it holds a single day's slips, and
        // tab 0 has no line list to fill, hence the periodList_ test. During a run the handler
        // stands back because run() reads the first slip's lines itself, within its snapshot.
        if (periodList_ && !running()) ui::runGuarded([this] { slipChanged(); });
    });
    // Connected after buildTabs has filled the list and chosen item 0; earlier, that set-up would
    // already have started a read.
    connect(cbJun, &QComboBox::currentIndexChanged, this, [this] { Button1ClickGuarded(); });
    connect(RzBitBtn1, &QPushButton::clicked, this, &TMain_JibGae_Date_New_Form::RzBitBtn1Click);
    // Comes last, when the widgets, report entries and connections it may rely on are in place.
    FormCreate();
}

void TMain_JibGae_Date_New_Form::buildTabs() {
    QWidget* tabs = RzPageControl1;

    // 0 "일자별 거래내역"
    {
        auto* split = new QSplitter(Qt::Horizontal, tabs);
        QVBoxLayout* left;
        // A widget created with a splitter as its parent takes the next place in it, so this pane
        // is number 0 and the one made from r is number 1. The stretch factors at the end of the
        // block use those numbers and share spare width 2 to 3.
        QWidget* l = vbox(split, left);
        left->addWidget(listTitle(l, QStringLiteral("RzLabel_Top"), u("일자별 [금전거래내역집계]")));
        TOP_dbgd = totalsGrid(l, QStringLiteral("TOP_dbgd"), JibGae_Query1_1, kDateColumns);
        left->addWidget(TOP_dbgd, 1);
        left->addWidget(makeSummaryPanel(l, 0));

        QVBoxLayout* right;
        QWidget* r = vbox(split, right);
        cbJun = new ListCombo(r, "cbJun");
        // Button1Click passes the chosen index to dateSlips as the sort order, so the position of
        // an item carries the meaning, not its text. An index of -1 counts as 0 there.
        cbJun->addItems(dateSlipOrderItems());
        cbJun->setCurrentIndex(0);
        cbJun->takeFirstWhenClosedEmpty();
        auto* sortCaption = new QLabel(u("자료정렬"), r);
        sortCaption->setObjectName(QStringLiteral("RzLabel_cbJun"));
        titleRow(right,
                 listTitle(r, QStringLiteral("RzLabel_Slips"),
                           u("전표 거래내역(판매/구매/수금/지불)")),
                 {sortCaption, cbJun, Ex_RzBitBtn_1});
        DBGridEh1 = totalsGrid(r, QStringLiteral("DBGridEh1"), JibGae_Query1_2, daySlipColumns(false));
        right->addWidget(DBGridEh1, 3);
        // Sales side over purchases, cash, card and bill beside them.
        std::vector<Figure> day = tenFigures(QStringLiteral("D"), QStringLiteral("RzDBLabel"));
        // The blank figure fills the seventh place of the first row. With seven to a row, places 0
        // to 5 are the sales side, 6 is blank, 7 to 10 are the purchases and 11 to 13 cash, card
        // and bill, which makes two full rows of seven.
        day.insert(day.begin() + 6, Figure{});
        day.push_back({QStringLiteral("RzLabel_Cash"), u("현금 합계"), QStringLiteral("RzPanel_Cash")});
        day.push_back({QStringLiteral("RzLabel_Card"), u("카드 합계"), QStringLiteral("RzPanel_Card")});
        day.push_back({QStringLiteral("RzLabel_Bill"), u("어음 합계"), QStringLiteral("RzPanel_Bill")});
        dayPanel = figurePanel(r, QStringLiteral("RzPanel_Day"), day, 7);
        right->addWidget(dayPanel.panel);
        titleRow(right,
                 listTitle(r, QStringLiteral("RzLabel_Money"),
                           u("일일 수입/지출 내역 (금전,계정,통장)")),
                 {Ex_RzBitBtn_2});
        DBGridEh2 = totalsGrid(r, QStringLiteral("DBGridEh2"), JibGae_Query1_3, kMoneyColumns);
        right->addWidget(DBGridEh2, 2);
        moneyPanel = figurePanel(
            r, QStringLiteral("RzPanel_Money"),
            {{QStringLiteral("RzLabel_Income"), u("수입합계"), QStringLiteral("RzPanel_Income")},
             {QStringLiteral("RzLabel_Expense"), u("지출합계"), QStringLiteral("RzPanel_Expense")},
             {QStringLiteral("RzLabel_In"), u("수금+수입액"), QStringLiteral("RzPanel_In")},
             {QStringLiteral("RzLabel_Out"), u("지급+지출액"), QStringLiteral("RzPanel_Out")},
             {QStringLiteral("RzLabel_Net"), u("일일금전현황"), QStringLiteral("RzPanel_Net")}},
            5);
        right->addWidget(moneyPanel.panel);
        split->setStretchFactor(0, 2);
        split->setStretchFactor(1, 3);
        RzPageControl1->addTab(split, u("일자별 거래내역"));
    }

    // 1 "판매수금 그래프"
    {
        QVBoxLayout* box;
        QWidget* t = vbox(tabs, box);
        box->addWidget(makeChart(t), 3);
        DBChart1->setStyle(TotalsChart::Style::Lines);
        DBChart1->setSalesAndCollections();
        DBChart1->setTitle(
            u("일자별 판매수금 그래프 현황표(기간이 1일인경우 그래프는 보이지않습니다.)"));
        // A second grid over the dataset TOP_dbgd shows, so one load fills both and they share the
        // current date.
        DBGridEh3 = totalsGrid(t, QStringLiteral("DBGridEh3"), JibGae_Query1_1, kDateColumns);
        box->addWidget(DBGridEh3, 2);
        box->addWidget(makeSummaryPanel(t, 1));
        RzPageControl1->addTab(t, u("판매수금 그래프"));
    }

    // 2 "기간별 거래목록"
    {
        QVBoxLayout* box;
        QWidget* t = vbox(tabs, box);
        box->addWidget(listTitle(t, QStringLiteral("RzLabel_List"),
                                 u("거래목록 내역(판매/구매/수금/지불)")));
        DBGridEh7 = totalsGrid(t, QStringLiteral("DBGridEh7"), JibGae_Query1_2, daySlipColumns(true));
        box->addWidget(DBGridEh7, 3);
        // The count and the sales side over the carry-over and the purchase side.
        std::vector<Figure> ten = tenFigures(QStringLiteral("P"), QStringLiteral("RzPanel"));
        std::vector<Figure> f{
            {QStringLiteral("RzLabel_P_Count"), u("검색수"), QStringLiteral("RzPanel_P_Count")}};
        // The count and the six sales figures make the first row of seven; the carry-over and the
        // four purchase figures make the second, which ends two places short.
        f.insert(f.end(), ten.begin(), ten.begin() + 6);
        f.push_back({QStringLiteral("RzLabel_P_Carried"), u("이전미수집계"),
                     QStringLiteral("RzPanel_P_Carried")});
        f.insert(f.end(), ten.begin() + 6, ten.end());
        periodPanel = figurePanel(t, QStringLiteral("RzPanel_Period"), f, 7);
        box->addWidget(periodPanel.panel);
        RzBitBtn1 = new QPushButton(u("엑셀전환"), t);
        RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
        RzBitBtn1->setAutoDefault(false);
        titleRow(box,
                 listTitle(t, QStringLiteral("RzLabel_ListLines"),
                           u("거래목록 내역의 상세자료(매출/매입)")),
                 {RzBitBtn1});
        DBGridEh4 = totalsGrid(t, QStringLiteral("DBGridEh4"), JibGae_Query1_4, kSlipLineColumns);
        box->addWidget(DBGridEh4, 2);
        auto* note = new QLabel(kNote, t);
        note->setObjectName(QStringLiteral("RzLabel_Note2"));
        box->addWidget(note);
        RzPageControl1->addTab(t, u("기간별 거래목록"));
    }

    // 3 "기간별 상세내역"
    {
        QVBoxLayout* box;
        QWidget* t = vbox(tabs, box);
        box->addWidget(listTitle(t, QStringLiteral("RzLabel_Lines"),
                                 u("거래내역의 상세내역(매출/매입)")));
        SB_dbgd = totalsGrid(t, QStringLiteral("SB_dbgd"), JibGae_Query1_5, kPeriodLineColumns);
        box->addWidget(SB_dbgd, 1);
        linePanel = figurePanel(
            t, QStringLiteral("RzPanel_Lines"),
            {{QStringLiteral("RzLabel_L_Count"), u("검색수"), QStringLiteral("RzPanel_L_Count")},
             {QStringLiteral("RzLabel_L_Sold"), u("매출수량"), QStringLiteral("RzPanel_L_Sold")},
             {QStringLiteral("RzLabel_L_In"), u("반입수량"), QStringLiteral("RzPanel_L_In")},
             {QStringLiteral("RzLabel_L_Bought"), u("매입수량"), QStringLiteral("RzPanel_L_Bought")},
             {QStringLiteral("RzLabel_L_Out"), u("반출수량"), QStringLiteral("RzPanel_L_Out")},
             {QStringLiteral("RzLabel_L_Profit"), u("판매 이익"), QStringLiteral("RzPanel_L_Profit")}},
            6);
        box->addWidget(linePanel.panel);
        auto* note = new QLabel(kNote, t);
        note->setObjectName(QStringLiteral("RzLabel_Note3"));
        box->addWidget(note);
        RzPageControl1->addTab(t, u("기간별 상세내역"));
    }
    // Gives the two counts a zero text before anything has been run. The panels are looked up by
    // name, so this must follow their creation above.
    linePanel[QStringLiteral("RzPanel_L_Count")]->setText(countText(0));
    periodPanel[QStringLiteral("RzPanel_P_Count")]->setText(countText(0));
}

// Returns an invalid date when there are no rows, no current row or no date in it. Callers must
// test for that: Button1Click puts the period's first day in its place, ILIL_Button1Click the
// last.
QDate TMain_JibGae_Date_New_Form::chosenDay() const {
    if (JibGae_Query1_1->isEmpty() || JibGae_Query1_1->recNo() < 0) return {};
    return JibGae_Query1_1->value(QStringLiteral("PANMAEDATE")).toDateTime().date();
}

// Tabs 2 and 3 load their own lists and return, leaving the per-date rows as they were. Any other
// tab number takes the path for the date rows at the end.
void TMain_JibGae_Date_New_Form::run(int tab) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    if (tab == 2) {
        // From here JibGae_Query1_2 stands for the whole period, so a move to another slip reads
        // that slip's lines through slipChanged().
        periodList_ = true;
        inSnapshot(conn, [&](db::Transaction& tr) {
            // The empty date asks for the slips of the whole period; Button1Click passes a real
            // day to get one day's.
            db::QueryResult slips = dateSlips(conn, f, {}, 0, &tr);
            const db::QueryResult sums = periodSlipTotals(conn, f, &tr);
            // The parts are kept apart because working each to whole won and then adding can give
            // another figure than doing so to their sum. Cutting 10.6 and 10.6 first gives 10 + 10
            // = 20, while their sum 21.2 is cut to 21.
            const CarriedOver c = carriedOver(conn, f.from, &tr);
            // Each part cut to whole won before they are added.
            const double carried = double(Round_By_Unit(3, 1, c.slips)) +
                                   double(Round_By_Unit(3, 1, c.opening));
            // Taken now because the next line moves the rows out of slips.
            const int count = int(slips.rows.size());
            loadRows(*JibGae_Query1_2, std::move(slips), formats());
            periodPanel[QStringLiteral("RzPanel_P_Count")]->setText(countText(count));
            periodPanel[QStringLiteral("RzPanel_P_Carried")]->setText(amountText(carried));
            // The totals come from their own select over the period rather than from adding up the
            // listed rows. Each figure finds its value by column name in the single row of sums
            // and its panel by tag.
            for (const TenFigure& t : kTen)
                periodPanel[QStringLiteral("RzPanel_P_%1").arg(QLatin1String(t.tag))]->setText(
                    fmt::formatFloat(sums.value(0, QString::fromLatin1(t.column)).toDouble(),
                                     QStringLiteral("#,##0")));
            // Must follow the load of JibGae_Query1_2, whose current row supplies the key. Passing
            // the transaction keeps the lines in the same snapshot as the slip they belong to.
            // With an empty list there is no key to read and -1 is passed, so the lower list is
            // still reloaded and the lines of an earlier slip do not stay.
            loadRows(*JibGae_Query1_4,
                     JibGae_Query1_2->isEmpty()
                         ? slipLines(conn, -1, kLineOrder, &tr)
                         : slipLines(conn, JibGae_Query1_2->integer(QStringLiteral(
                                               "PANMAE_TOP_COUNT")),
                                     kLineOrder, &tr),
                     formats());
        });
        return;
    }
    if (tab == 3) {
        const db::QueryResult lines = dateLines(conn, f);
        // The footer is worked out from the very rows that go into the grid, so one select is
        // enough for both to agree and no snapshot is opened.
        const LineFooter foot = lineFooter(lines);
        loadRows(*JibGae_Query1_5, lines, formats());
        linePanel[QStringLiteral("RzPanel_L_Count")]->setText(countText(foot.count));
        linePanel[QStringLiteral("RzPanel_L_Sold")]->setText(footerText(foot, foot.sold));
        linePanel[QStringLiteral("RzPanel_L_In")]->setText(footerText(foot, foot.returnedIn));
        linePanel[QStringLiteral("RzPanel_L_Bought")]->setText(footerText(foot, foot.bought));
        linePanel[QStringLiteral("RzPanel_L_Out")]->setText(footerText(foot, foot.returnedOut));
        linePanel[QStringLiteral("RzPanel_L_Profit")]->setText(footerText(foot, foot.profit));
        return;
    }
    // Tabs 0 and 1: the per-date rows; the slip list follows the date again.
    periodList_ = false;
    inSnapshot(conn, [&](db::Transaction& tr) {
        db::QueryResult rows = groupRows(conn, dateGrouping(), f, {}, &tr);
        // Has to come before loadRows, which receives the rows by move.
        Summary s = summarize(rows);
        // This panel takes the whole carry-over to the hundredth, where tab 2 first brings each
        // part to whole won. The two tabs can therefore differ slightly for the same period.
        s.carried = carriedOver(conn, f.from, &tr).total();
        loadRows(*JibGae_Query1_1, std::move(rows), formats(), true);
        showSummary(s);
    });
    DBChart1->fill(*JibGae_Query1_1, QStringLiteral("PANMAEDATE"));
    showDayFigures();
    // The graph tab shows neither the slips nor the money of a day, so their reads are saved
    // there.
    if (tab != 1) Button1Click();
    Button2Click();
}

// Copies the figures of the current date row into the day panel without any query. When there are
// no rows the texts are emptied, so the figures of an earlier run do not stay.
void TMain_JibGae_Date_New_Form::showDayFigures() {
    const bool any = !JibGae_Query1_1->isEmpty();
    for (const TenFigure& t : kTen)
        dayPanel[QStringLiteral("RzDBLabel_D_%1").arg(QLatin1String(t.tag))]->setText(
            any ? fmt::formatFloat(
                      JibGae_Query1_1->value(QString::fromLatin1(t.column)).toDouble(),
                      QStringLiteral("#,###"))
                : QString());
}

// Reloads what hangs on the chosen date: the day figures, the slips, the money rows and the sums
// below them. A change of the sort order comes through here too. The slips and the money are read
// in one snapshot, so the two lists agree with each other.
void TMain_JibGae_Date_New_Form::Button1Click() {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    const QDate day = chosenDay();
    showDayFigures();
    inSnapshot(conn, [&](db::Transaction& tr) {
        // Without a date the lists stay empty, with their columns.
        const QDate on = day.isValid() ? day : f.from;
        // The date passed must be a real one, for an empty date would bring the slips of the whole
        // period, as on tab 2. With no date chosen the period's first day is read merely to obtain
        // the columns.
        db::QueryResult slips = dateSlips(conn, f, on, std::max(0, cbJun->currentIndex()), &tr);
        money_ = moneyOfDay(conn, on, &tr);
        if (!day.isValid()) {
            slips.rows.clear();
            money_.rows.rows.clear();
            money_.income = money_.expense = money_.in = money_.out = 0;
        }
        loadRows(*JibGae_Query1_2, std::move(slips), formats());
        // Reckoned from the period's start, not from the chosen day. It is not shown in the window
        // but kept for the report values eJun_Pay_33 and eJun_Pay_55.
        broughtForward_ = moneyBroughtForward(conn, f.from, &tr);
    });
    loadRows(*JibGae_Query1_3, money_.rows, formats());
    // Without money rows the income and expense panels show a plain "0 ", like the summary panel
    // without rows. The other three are written as amounts in either case.
    const bool none = JibGae_Query1_3->isEmpty();
    moneyPanel[QStringLiteral("RzPanel_Income")]->setText(none ? QStringLiteral("0 ")
                                                               : amountText(money_.income));
    moneyPanel[QStringLiteral("RzPanel_Expense")]->setText(none ? QStringLiteral("0 ")
                                                                : amountText(money_.expense));
    moneyPanel[QStringLiteral("RzPanel_In")]->setText(amountText(money_.in));
    moneyPanel[QStringLiteral("RzPanel_Out")]->setText(amountText(money_.out));
    moneyPanel[QStringLiteral("RzPanel_Net")]->setText(amountText(money_.net()));
    Button2Click();
}

// Adds up the slips now in JibGae_Query1_2, not those in the database, so it must run after that
// list has been loaded.
void TMain_JibGae_Date_New_Form::Button2Click() {
    const CashCardBill c = cashCardBill(rowsOf(*JibGae_Query1_2));
    dayPanel[QStringLiteral("RzPanel_Cash")]->setText(amountText(c.cash));
    dayPanel[QStringLiteral("RzPanel_Card")]->setText(amountText(c.card));
    dayPanel[QStringLiteral("RzPanel_Bill")]->setText(amountText(c.bill));
}

// Fills the line list for the slip the user has moved to. An empty slip list passes -1 instead of
// reading a key from a row that is not there.
void TMain_JibGae_Date_New_Form::slipChanged() {
    const int key = JibGae_Query1_2->isEmpty()
                        ? -1
                        : JibGae_Query1_2->integer(QStringLiteral("PANMAE_TOP_COUNT"));
    loadRows(*JibGae_Query1_4, slipLines(*DM1->pFIBDatabase1, key), formats());
}

// Prepares the figures that frxReport1GetValue hands to report 7009. For a period of the 1st to
// the 15th with no date chosen, the day's side covers the 15th and the period's side the 1st to
// the 15th.
void TMain_JibGae_Date_New_Form::ILIL_Button1Click() {
    const TotalsFilter f = filter();
    const QDate day = chosenDay();
    db::Connection& conn = *DM1->pFIBDatabase1;
    analysis_ = inSnapshot(conn, [&](db::Transaction& tr) {
        return dailyAnalysis(conn, day.isValid() ? day : f.to, f.from, f.to, &tr);
    });
}

void TMain_JibGae_Date_New_Form::RzBitBtn1Click() { exportGrid(DBGridEh4); }

// In each alias the part before "=" is the dataset's column and the part after it the name the
// report gets, so a changed name must be changed in the report templates as well. JibGae_Query1_2
// is registered twice under different names, and both show whichever slips it holds at the time.
void TMain_JibGae_Date_New_Form::addReportDatasets(report::ReportData& data) {
    const QStringList slipAliases{
        u("PANMAEDATE=전표날짜"),       u("JUNPU_GUBUN_S=구 분"),
        u("TOP_GOGAEKNAME=거래처/업체명"), u("TOP_TEL1=대표전화"),
        u("-HANDPHON=휴대번호"),        u("TOP_GOGUBUN_S=업체분류"),
        u("TOP_DAMDANGNAME_S=영업담당"), u("TOP_GO_JIYEG_S=지역그룹"),
        u("TOP_PANMAE_PAY=판매금액"),   u("IBGUM_PAY1=수금액"),
        u("DCPAY_1=판매DC"),            u("TOP_PANMAE_MISU_PAY=미수잔액"),
        u("TOP_MAEIB_PAY=구매금액"),    u("MAEIB_MISU_PAY=지급액"),
        u("DCPAY_2=구매DC"),            u("TOP_MAEIB_MISU_PAY=미지급액"),
        u("TOPGITAN2=공급가"),          u("TOPGITAN1=부가세"),
        u("PANMAEPAY=합계금액"),        u("NMONEY=현금결제"),
        u("NCACHE=카드결제"),           u("BANGK=어음결제"),
        u("GITAPAY4=판매이익"),         u("GITANAME2=전표메모"),
        u("PANMAE_TOP_JUNPU_NAME=전표번호"), u("TOP_CHAMGO_GUBUN_S=전표분류")};
    // The first shared alias is left out because both lists that use the rest put their own
    // leading fields in front of it.
    const QStringList lineAliases = lineReportAliases().mid(1);
    addAliased(data, u("집계_일자별_그룹내역"), JibGae_Query1_1,
               {u("PANMAEDATE=전표날짜"), u("TOP_PANMAE_PAY=판매금액"), u("IBGUM_PAY1=수금액"),
                u("-NMONEY1=현금액"), u("-NCACHE1=카드액"), u("-BANGK1=어음액"),
                u("DCPAY_1=판매DC"), u("TOP_PANMAE_MISU_PAY=미수잔액"),
                u("TOP_MAEIB_PAY=구매금액"), u("MAEIB_MISU_PAY=지급액"), u("DCPAY_2=구매DC"),
                u("TOP_MAEIB_MISU_PAY=미지급액"), u("GITAPAY4=판매이익"),
                u("JIB_TOP_P_M=판매-구매"), u("JIB_TOP_S_J=수금-지급"),
                u("JIB_TOP_PAY_DC=판매DC-구매DC"), u("JIB_TOP_GIGAN_MISU_JIB=기간미수잔액")});
    addAliased(data, u("집계_일자별_거래내역"), JibGae_Query1_2,
               slipAliases + QStringList{u("LOGIN_NAME=자료입력자")});
    addAliased(data, u("집계_일자별_비용내역"), JibGae_Query1_3,
               {u("PANMAEDATE=입출날짜"), u("JUNPU_GUBUN_S=구 분"), u("PAY_T_NAME_S=계정분류"),
                u("PAY_GRUB_NAME_S=계정과목"), u("PAY_GRUB_CODE_NAME_S=계정코드"),
                u("GITANAME1=적요내용"), u("IBGUM_PAY1=수입금액"), u("MAEIB_MISU_PAY=지출금액"),
                u("BANK_NAME_S1=관련통장"), u("BANK_NAME_S2=계좌번호및기타내용"),
                u("LOGIN_NAME=자료입력자")});
    // The list's warehouse is JAEGO_JANGSO_NAME (the query has no JAEGO_JANGSO_NAME1).
    addAliased(data, u("집계_일자별_거래목록"), JibGae_Query1_2,
               slipAliases + QStringList{u("JAEGO_JANGSO_NAME=창고구분"), u("LOGIN_NAME=자료입력자")});
    addAliased(data, u("집계_일자별_목록상세"), JibGae_Query1_4,
               QStringList{u("SAEBU_GIBUN_NAME=구 분")} + lineAliases);
    addAliased(data, u("집계_일자별_상세내역"), JibGae_Query1_5,
               QStringList{u("PANMAEDATE=전표날짜"), u("JUNPU_GUBUN_S=구 분"),
                           u("TOP_GOGAEKNAME=거래처/업체명"), u("TOP_TEL1=대표전화"),
                           u("-HANDPHON=휴대번호"), u("TOP_GOGUBUN_S=업체분류"),
                           u("TOP_DAMDANGNAME_S=영업담당"), u("TOP_GO_JIYEG_S=지역그룹")} +
                   lineAliases + QStringList{u("PANMAE_SURANG_2=PANMAE_SURANG_2")});
    // The day's money as one row.
    auto* day = findChild<db::Dataset*>(QStringLiteral("JibGae_Query1_333"));
    // Created on the first call as a child of the form, which therefore frees it. The search by
    // object name above lets later calls use the same dataset again.
    if (!day) day = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_333"), this);
    db::ColumnInfo in, out, net;
    in.name = in.field = QStringLiteral("IBGUM_PAY1");
    out.name = out.field = QStringLiteral("MAEIB_MISU_PAY");
    net.name = net.field = QStringLiteral("JIB_TOP_GIGAN_MISU_JIB");
    // The values must stand in the order of the columns. They come from money_ as Button1Click
    // last left it, with in and out at 0 when no date was chosen.
    day->setRows({in, out, net}, {{money_.in, money_.out, money_.net()}});
    addAliased(data, u("집계_일자별_일일금액"), day,
               {u("IBGUM_PAY1=수금수입액"), u("MAEIB_MISU_PAY=지급지출액"),
                u("JIB_TOP_GIGAN_MISU_JIB=일일금전액")});
}

// Answers one report variable by name, trying the base class first, then the table of analysis
// figures, then the single names below. True means that value has been set; an unknown name gives
// false and is not assigned a value here.
bool TMain_JibGae_Date_New_Form::frxReport1GetValue(const QString& name, QVariant& value) {
    if (TotalsWindow::frxReport1GetValue(name, value)) return true;
    const DailyAnalysis& a = analysis_;
    // Figures of one side by column, 0 before an analysis.
    using Side = const AnalysisSide DailyAnalysis::*;
    // The table is built once and holds pointers to members instead of figures, so it stays right
    // when a new analysis replaces analysis_. Unpaid purchases are read from TOP_PANMAE_MISU_PAY
    // for the day but from TOP_MAEIB_MISU_PAY for the period, and the two balances further down
    // follow the same split.
    static const QHash<QString, std::pair<Side, const char*>> figures{
        {u("당일매출합계"), {&DailyAnalysis::daySales, "TOP_PANMAE_PAY"}},
        {u("매출_현금액"), {&DailyAnalysis::daySales, "NMONEY1"}},
        {u("매출_카드액"), {&DailyAnalysis::daySales, "NCACHE1"}},
        {u("매출_어음액"), {&DailyAnalysis::daySales, "BANGK1"}},
        {u("매출_DC"), {&DailyAnalysis::daySales, "DCPAY_1"}},
        {u("매출_수금액"), {&DailyAnalysis::daySales, "IBGUM_PAY1"}},
        {u("미수잔액"), {&DailyAnalysis::daySales, "TOP_PANMAE_MISU_PAY"}},
        {u("당일매출이익"), {&DailyAnalysis::daySales, "GITAPAY4"}},
        {u("당일매입합계"), {&DailyAnalysis::dayPurchases, "TOP_MAEIB_PAY"}},
        {u("매입_현금액"), {&DailyAnalysis::dayPurchases, "NMONEY1"}},
        {u("매입_카드액"), {&DailyAnalysis::dayPurchases, "NCACHE1"}},
        {u("매입_어음액"), {&DailyAnalysis::dayPurchases, "BANGK1"}},
        {u("매입_DC"), {&DailyAnalysis::dayPurchases, "DCPAY_1"}},
        {u("매입_지급액"), {&DailyAnalysis::dayPurchases, "IBGUM_PAY1"}},
        {u("미지급액"), {&DailyAnalysis::dayPurchases, "TOP_PANMAE_MISU_PAY"}},
        {u("기간매출합계"), {&DailyAnalysis::periodSales, "TOP_PANMAE_PAY"}},
        {u("기간매출_현금액"), {&DailyAnalysis::periodSales, "NMONEY1"}},
        {u("기간매출_카드액"), {&DailyAnalysis::periodSales, "NCACHE1"}},
        {u("기간매출_어음액"), {&DailyAnalysis::periodSales, "BANGK1"}},
        {u("기간매출_DC"), {&DailyAnalysis::periodSales, "DCPAY_1"}},
        {u("기간매출_수금액"), {&DailyAnalysis::periodSales, "IBGUM_PAY1"}},
        {u("기간미수잔액"), {&DailyAnalysis::periodSales, "TOP_PANMAE_MISU_PAY"}},
        {u("기간매입합계"), {&DailyAnalysis::periodPurchases, "TOP_MAEIB_PAY"}},
        {u("기간매입_현금액"), {&DailyAnalysis::periodPurchases, "NMONEY1"}},
        {u("기간매입_카드액"), {&DailyAnalysis::periodPurchases, "NCACHE1"}},
        {u("기간매입_어음액"), {&DailyAnalysis::periodPurchases, "BANGK1"}},
        {u("기간매입_DC"), {&DailyAnalysis::periodPurchases, "DCPAY_1"}},
        {u("기간매입_지급액"), {&DailyAnalysis::periodPurchases, "IBGUM_PAY1"}},
        {u("기간미지급액"), {&DailyAnalysis::periodPurchases, "TOP_MAEIB_MISU_PAY"}}};
    if (const auto it = figures.find(name); it != figures.end()) {
        value = (a.*(it->first))[QString::fromLatin1(it->second)];
        return true;
    }
    if (name == u("관리자")) {
        value = session().userName;
    } else if (name == u("당일매출백분")) {
        value = profitOverSales(a.daySales[QStringLiteral("GITAPAY4")],
                                a.daySales[QStringLiteral("TOP_PANMAE_PAY")]);
    } else if (name == u("당일잔액")) {
        // What customers still owe for the day less what is still owed to suppliers: 500,000
        // unpaid sales and 200,000 unpaid purchases give 300,000. More unpaid purchases than sales
        // make it negative.
        value = a.daySales[QStringLiteral("TOP_PANMAE_MISU_PAY")] -
                a.dayPurchases[QStringLiteral("TOP_PANMAE_MISU_PAY")];
    } else if (name == u("기간잔액")) {
        value = a.periodSales[QStringLiteral("TOP_PANMAE_MISU_PAY")] -
                a.periodPurchases[QStringLiteral("TOP_MAEIB_MISU_PAY")];
    } else if (name == u("금전당일수입")) {
        value = money_.income;
    } else if (name == u("금전당일지출")) {
        value = money_.expense;
    } else if (name == QStringLiteral("eJun_Pay_33")) {
        value = broughtForward_;
    } else if (name == QStringLiteral("eJun_Pay_55")) {
        // The amount brought forward plus the net of the money list: 1,000,000 and a net of
        // 250,000 give 1,250,000. Both parts date from the last Button1Click.
        value = broughtForward_ + money_.net();
    } else if (name == u("판매_이익")) {
        // Over the slip list's rows; its current row stays.
        const db::Dataset& d = *JibGae_Query1_2;
        const int p = d.fieldIndex(QStringLiteral("GITAPAY4")),
                  s = d.fieldIndex(QStringLiteral("TOP_PANMAE_PAY"));
        double profit = 0, sales = 0;
        // The column test sits in the loop condition, so if either column is missing no row is
        // read. Both sums then stay 0, the same as for an empty list.
        for (int r = 0; r < d.rowCount() && p >= 0 && s >= 0; ++r) {
            profit += d.valueAt(r, p).toDouble();
            sales += d.valueAt(r, s).toDouble();
        }
        value = profitOverCost(profit, sales);
    } else {
        return false;
    }
    return true;
}

}  // namespace vimbo::reports
