/*
 * Builds the window that totals a period per salesperson, mostly by configuring GroupTotalsWindow.
 * salespersonSpec describes the shared tabs to the base class, and the constructor then adds a
 * customer list as tab 2 and a carry-over table as tab 4 around the base's details tab. A search
 * on those two tabs arrives in runOther, which queries, loads a dataset and writes the sums under
 * the grid. Prints read the same datasets, except the ledger, which buildLedger fills from the
 * current group row. Tab numbers, report entries and the grid list in the constructor have to stay
 * in step.
 */
#include "reports/windows/salespersontotalsform.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/report/reportdata.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "reports/salespersontotals.h"

namespace vimbo::reports {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QStringList& groupColumns() {
    // Entries have the form FIELD=caption. The salesperson goes in front of the sum columns that
    // groupSumColumns supplies; the list is built on the first call and shared afterwards.
    static const QStringList c =
        QStringList{u("TOP_DAMDANGNAME_S=영업담당")} + groupSumColumns(false, true);
    return c;
}

const QStringList& slipColumns() {
    static const QStringList c{
        u("PANMAEDATE=전표일자"),       u("JUNPU_GUBUN_S=구분"),
        u("PANMAENAME=거래내역"),       u("TOP_PANMAE_PAY=판매금액"),
        u("IBGUM_PAY1=수금액"),         u("DCPAY_1=DC액"),
        u("T28N1=누적잔액"),            u("TOPGITAN3=전미수금"),
        u("TOP_MAEIB_PAY=구매금액"),    u("MAEIB_MISU_PAY=지급액"),
        u("DCPAY_2=구매DC"),            u("GITAPAY4=이익금"),
        u("GITANAME1=적요내용"),        u("GITANAME2=전표메모"),
        u("PANMAEPAY=합계금액"),        u("TOPGITAN2=공급가"),
        u("TOPGITAN1=세액"),            u("TOP_PANMAE_MISU_PAY=미수잔액"),
        u("TOP_MAEIB_MISU_PAY=미지급잔액"), u("IBGUMPAY=결제액"),
        u("MISUPAY=당일미수"),          u("NMONEY=현금결제"),
        u("NCACHE=카드결제"),           u("BANGK=어음통장"),
        u("T32LOGI=거래인쇄"),          u("SAEGUM_PRINT=세금인쇄"),
        u("PANMAE_TOP_JUNPU_NAME=전표번호"), u("TOP_GOGAEKNAME=거래처명"),
        u("TOP_GOGUBUN_S=업체구분"),    u("TOP_DAMDANGNAME_S=영업담당"),
        u("TOP_CHAMGO_GUBUN_S=전표분류"), u("LOGIN_NAME=작성자"),
        u("DATA_EDIT_GUBUN=자료구분"),  u("DATA_EDIT_DATE=자료수정일")};
    return c;
}

const QStringList& lineColumns() {
    static const QStringList c{
        u("SAEBU_GIBUN_NAME=구분"),      u("S_JAEPUM_NAME=품명"),
        u("S_GUGAEK=규격"),              u("SURANG=수량"),
        u("DANGA=단가"),                 u("PANMAEPAY=금액"),
        u("S_DANWI=단위"),               u("S_COLOR=자재번호"),
        u("S_BIGO=비고"),                u("MAECHUL_GIBUN_SURANG=매출수량"),
        u("MAECHUL_BANIB_SURANG=반입수량"), u("MAEIB_GIBUN_SURANG=매입수량"),
        u("MAEIB_BANCHUL_SURANG=반출수량"), u("S_BOGUANWICHI=보관위치"),
        u("S_JAEPUMCODE=품명-바코드"),   u("J_MAEIB_DANGA_SUN=판매이익"),
        u("S_TOP_GOGAEKNAME=거래처명"),  u("S_TOP_GOGUBUN_S=업체구분"),
        u("S_TOP_DAMDANGNAME_S=영업담당"), u("S_TOP_GO_JIYEG_S=지역그룹"),
        u("PANMAEDATE=전표일자")};
    return c;
}

const QStringList& detailsColumns() {
    // Starts with salesperson, customer, date and kind, which lineColumns has at its end or lacks,
    // because these lines are not shown beneath one chosen slip.
    static const QStringList c{
        u("TOP_DAMDANGNAME_S=영업담당자"), u("S_TOP_GOGAEKNAME=거래처명"),
        u("S_TOP_GOGUBUN_S=업체구분"),   u("PANMAEDATE=전표일자"),
        u("JUNPU_GUBUN_S=구분"),         u("S_JAEPUM_NAME=품명"),
        u("S_GUGAEK=규격"),              u("SURANG=수량"),
        u("DANGA=단가"),                 u("PANMAEPAY=금액"),
        u("S_DANWI=단위"),               u("S_COLOR=자재번호"),
        u("S_BIGO=비고"),                u("S_BOGUANWICHI=보관위치"),
        u("S_JAEPUMCODE=품명-바코드"),   u("J_MAEIB_DANGA_SUN=판매이익"),
        u("MAECHUL_GIBUN_SURANG=매출수량"), u("MAECHUL_BANIB_SURANG=반입수량"),
        u("MAEIB_GIBUN_SURANG=매입수량"), u("MAEIB_BANCHUL_SURANG=반출수량")};
    return c;
}

const QStringList& carryColumns() {
    // Used three times: as the grid's columns, as the source of the field names in bt_44Click and
    // as the report aliases. A change here reaches the screen and the print together.
    static const QStringList c{
        u("TOP_DAMDANGNAME_S=영업담당"), u("EJUN_MISU_PAY=이전미수"),
        u("TOP_PANMAE_PAY=판매금액"),   u("IBGUM_PAY1=수금액"),
        u("DCPAY_1=판매DC"),            u("TOP_PANMAE_MISU_PAY=미수잔액"),
        u("TOP_MAEIB_PAY=구매금액"),    u("MAEIB_MISU_PAY=지급액"),
        u("DCPAY_2=구매DC"),            u("TOP_MAEIB_MISU_PAY=미지급잔액"),
        u("JIB_TOP_P_M=판매-구매"),     u("JIB_TOP_S_J=수금-지급"),
        u("JIB_TOP_PAY_DC=판매DC-구매DC"), u("JIB_TOP_GIGAN_MISU_JIB=기간미수잔액"),
        u("JIB_TOP_GIGAN_SIL_MISU_JIB=기간까지미수")};
    return c;
}


GroupSpec salespersonSpec() {
    // Runs as an argument to the base constructor, before this window's own members exist. It
    // therefore uses free functions only, and its lambdas receive the connection and filter as
    // parameters instead of capturing the window.
    GroupSpec s;
    s.grouping = salespersonGrouping();
    s.keyColumn = QStringLiteral("TOP_DAMDANGNAME_S");
    s.tabCaptions = {u("영업별 거래내역"), u("판매수금 그래프"), u("영업별 상세내역")};
    s.groupGrid = QStringLiteral("DBGridEh5");
    s.groupTitle = u("영업별 [기간내 판매 현황]");
    s.groupColumns = groupColumns();
    s.chartTitle = u("영업담당별 판매수금 그래프 현황표");
    s.slipTitle = u("전표 거래내역(판매/구매/수금/지불)");
    s.slipColumns = slipColumns();
    s.slipSql = salespersonSlipColumns();
    // Slips run by date, and PANMAE_TOP_COUNT settles the order within one date. The PT prefix has
    // to be an alias in the query this text is put into.
    s.slipOrder = QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");
    s.lineTitle = u("거래 상세자료(매출/매입/반입/반출)");
    s.lineColumns = lineColumns();
    s.detailsGrid = QStringLiteral("SB_dbgd");
    s.detailsTitle = u("거래내역의 상세내역(매출/매입)");
    s.detailsColumns = detailsColumns();
    // The caller's transaction is passed on, so the lines can be read in the same transaction as
    // the caller's other queries.
    s.details = [](db::Connection& c, const TotalsFilter& f, const QString& box,
                   db::Transaction* tr) { return salespersonLines(c, f, box, tr); };
    s.boxName = QStringLiteral("Go_JikWon_RzComboBox1");
    s.boxCaption = u("영업담당");
    s.boxMaxLength = 28;
    s.boxEntries = [](db::Connection& c) { return salespersonNames(c); };
    return s;
}

QVBoxLayout* page(QTabWidget* tabs, QWidget*& w) {
    // The new page comes back through w and its layout as the result. The page is not yet a tab:
    // the caller adds it with addTab once it is filled, and that moment decides its index.
    w = new QWidget(tabs);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    return l;
}

}  // namespace

TMain_JibGae_DamDang_New_Form::TMain_JibGae_DamDang_New_Form(QWidget* parent)
    : GroupTotalsWindow(groupTotalsOptions("Main_JibGae_DamDang_New_Form", "지료집계 영업담당별",
                                           "[영업] 영업별 거래 및 판매내역 조회/인쇄",
                                           "JibGae_DamDang"),
                        salespersonSpec(), parent) {
    // A second name for the combo box the base class holds, not another widget.
    Go_JikWon_RzComboBox1 = box;
    // The datasets have to exist before the grids and report entries below, which take their
    // pointers. This window is their parent and deletes them.
    JibGae_Query1_3 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_3"), this);
    Gib_kbmMemTable11 = new db::Dataset(nullptr, QStringLiteral("Gib_kbmMemTable11"), this);
    ILIL_Table1 = new db::Dataset(nullptr, QStringLiteral("ILIL_Table1"), this);
    // Has to come before the block below, since the tabs are numbered by the order they are added
    // and runOther and the report entries count on the customer list being 2.
    buildGroupTabs();

    // 2 "영업별 목록내역": the customers of the salespersons.
    {
        QWidget* t;
        QVBoxLayout* l = page(RzPageControl1, t);
        auto* row = new QHBoxLayout;
        row->addWidget(listTitle(t, QStringLiteral("RzLabel_Customers"),
                                 u("거래내역의 목록내역(매출/매입)")));
        row->addStretch();
        auto* sortCaption = new QLabel(u("자료정렬"), t);
        sortCaption->setObjectName(QStringLiteral("RzLabel_Sort"));
        G_RzComboBox1 = new ListCombo(t, "G_RzComboBox1");
        // Filling the list and choosing index 0 happen before the signal is connected at the end
        // of the constructor, so neither starts a search while the window is half built.
        G_RzComboBox1->addItems(customerSortItems());
        G_RzComboBox1->setCurrentIndex(0);
        G_RzComboBox1->takeFirstWhenClosedEmpty();
        row->addWidget(sortCaption);
        row->addWidget(G_RzComboBox1);
        l->addLayout(row);
        DBGridEh7 = totalsGrid(
            t, QStringLiteral("DBGridEh7"), JibGae_Query1_3,
            {u("DAMDANGNAME_S=영업담당자"), u("GOGAEKNAME=거래처명"), u("TEL1=전화번호"),
             u("TEL2_NO=업체직원"), u("HANDPHON=휴대폰"), u("TOTAL_YEISIN_PAY=여신한도"),
             u("TOTALMISUPAY=총미수금"), u("TOP_PANMAE_PAY=기간내의매출액"),
             u("TOP_MAEIB_PAY=기간내의매입액")});
        l->addWidget(DBGridEh7, 1);
        // A figure has three texts: the caption label's name, the caption, and the value label's
        // name. The last is the key used later, as in customerTotals["RzLabel41"] for the count.
        customerTotals = figurePanel(
            t, QStringLiteral("RzPanel_Customers"),
            {{QStringLiteral("RzLabel_C0"), u("검색수"), QStringLiteral("RzLabel41")},
             {QStringLiteral("RzLabel_C1"), u("기간내의 매출합계"), QStringLiteral("RzLabel55")},
             {QStringLiteral("RzLabel_C2"), u("기간내의 매입합계"), QStringLiteral("RzLabel57")},
             {QStringLiteral("RzLabel_C3"), u("기간내의 차익합계"), QStringLiteral("RzLabel59")}},
            4);
        customerTotals[QStringLiteral("RzLabel41")]->setText(countText(0));
        l->addWidget(customerTotals.panel);
        RzPageControl1->addTab(t, u("영업별 목록내역"));
    }
    // Called between the two blocks so that the details become tab 3 and the carry-over table tab
    // 4.
    buildDetailsTab();  // 3
    // 4 "영업별 거래집계": the carry-over table.
    {
        QWidget* t;
        QVBoxLayout* l = page(RzPageControl1, t);
        bt_44 = new QPushButton(u("bt_44 거래집계"), t);
        bt_44->setObjectName(QStringLiteral("bt_44"));
        // The button stays hidden, so users get the table through runOther(4). The connection
        // below serves a click made from code, which then runs inside runGuarded.
        bt_44->hide();
        DBGridEh3 = totalsGrid(t, QStringLiteral("DBGridEh3"), Gib_kbmMemTable11, carryColumns());
        l->addWidget(DBGridEh3, 1);
        const char* const captions[] = {"검색수", "이전미수합계", "판매금액", "수금액",
                                         "판매DC", "구매금액", "지급액", "구매DC",
                                         "기간미수집계", "기간까지미수"};
        // Matched to the captions by position, not by number: index 4 is 판매DC with RzLabel105 and
        // index 5 is 구매금액 with RzLabel102. bt_44Click repeats this array, and both have to keep
        // the same order.
        const int names[] = {98, 100, 101, 103, 105, 102, 104, 106, 107, 108};
        std::vector<Figure> f;
        // For i = 1 this gives caption label RzLabel_K1, caption 이전미수합계 and value label
        // RzLabel100.
        for (int i = 0; i < 10; ++i)
            f.push_back({QStringLiteral("RzLabel_K%1").arg(i), QString::fromUtf8(captions[i]),
                         QStringLiteral("RzLabel%1").arg(names[i])});
        carryTotals = figurePanel(t, QStringLiteral("RzPanel_Carry"), f, 5);
        carryTotals[QStringLiteral("RzLabel98")]->setText(countText(0));
        l->addWidget(carryTotals.panel);
        RzPageControl1->addTab(t, u("영업별 거래집계"));
        connect(bt_44, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { bt_44Click(); }); });
    }
    // Changing the sort order goes through RzBitBtn89Click, because the order is an argument of
    // the customer query and not something the grid applies to loaded rows.
    connect(G_RzComboBox1, &QComboBox::currentIndexChanged, this, [this] { RzBitBtn89Click(); });

    // The third argument is the tab the print belongs to and the fourth its dataset. Three entries
    // share groups, and 7003 belongs to the chart tab.
    std::vector<ReportEntry> entries{
        reportEntry(7001, "[선택자료] 영업 거래내역 원장", 0, groups, "JG_DDJ_WJ_1"),
        reportEntry(7002, "[영업별] 영업별 거래내역 원장", 0, groups, "K_집계_영업별_그룹원장_1"),
        reportEntry(7003, "[영업별] 판매수금 그래프 집계", 1, groups, "K_집계_영업별_판매수금_1"),
        reportEntry(7005, "[영업별] 기간별 목록내역 원장", 2, JibGae_Query1_3, "K_집계_영업별_목록내역_1"),
        reportEntry(7006, "[영업별] 기간별 상세내역 원장", 3, details, "K_집계_영업별_상세내역_2"),
        reportEntry(7010, "[영업별] 기간별 거래내역 집계", 4, Gib_kbmMemTable11, "K_집계_영업사원_거래집계")};
    // Addresses report 7001 by position. An entry inserted ahead of it would attach the ledger
    // step to the wrong print, and ILIL_Table1 would not be filled for 7001.
    entries[0].before = [this] { buildLedger(); };
    setReportEntries(std::move(entries));
    // One grid per tab in tab order, five in all. The chart tab has no grid of its own, so
    // groupGrid stands for both 0 and 1.
    finish({groupGrid, groupGrid, DBGridEh7, detailsGrid, DBGridEh3});
}

// Serves the two tabs this class adds; for any other number it does nothing.
void TMain_JibGae_DamDang_New_Form::runOther(int tab) {
    db::Connection& conn = *DM1->pFIBDatabase1;
    if (tab == 4) {
        bt_44Click();
        return;
    }
    if (tab == 2) {
        // An empty combo box reports index -1, which is raised to 0 and so means the first sort
        // order.
        const db::QueryResult rows = salespersonCustomers(conn, filter(), boxText(),
                                                          std::max(0, G_RzComboBox1->currentIndex()));
        const CustomerListTotals t = customerListTotals(rows);
        loadRows(*JibGae_Query1_3, rows, formats());
        // With no rows the sums read "0 " instead of going through amountText. The count label is
        // set separately with countText.
        auto text = [&](double v) { return t.count == 0 ? QStringLiteral("0 ") : amountText(v); };
        customerTotals[QStringLiteral("RzLabel41")]->setText(countText(t.count));
        customerTotals[QStringLiteral("RzLabel55")]->setText(text(t.sales));
        customerTotals[QStringLiteral("RzLabel57")]->setText(text(t.purchases));
        customerTotals[QStringLiteral("RzLabel59")]->setText(text(t.difference()));
    }
}

void TMain_JibGae_DamDang_New_Form::bt_44Click() {
    // Takes the filter alone; unlike the customer list on tab 2, the text of the salesperson box
    // is not passed.
    const db::QueryResult rows = carryOverRows(*DM1->pFIBDatabase1, filter());
    const CarryOverTotals t = carryOverTotals(rows);
    QHash<QString, QString> f;
    // Cuts the field name off at the equals sign: "EJUN_MISU_PAY=이전미수" yields EJUN_MISU_PAY, which
    // becomes the key of its display format.
    for (const QString& c : carryColumns()) f.insert(c.section(QLatin1Char('='), 0, 0), QStringLiteral("#,###"));
    loadRows(*Gib_kbmMemTable11, rows, f);
    // Slot 0 only fills the place of the count, which is written with countText, so the loop
    // starts at 1. Slot 5, t.purchases, goes to names[5], RzLabel102, under 구매금액.
    const double values[] = {0, t.before, t.sales, t.collected, t.dc1,
                             t.purchases, t.paid, t.dc2, t.period, t.toDate};
    const int names[] = {98, 100, 101, 103, 105, 102, 104, 106, 107, 108};
    carryTotals[QStringLiteral("RzLabel98")]->setText(countText(t.count));
    for (int i = 1; i < 10; ++i)
        carryTotals[QStringLiteral("RzLabel%1").arg(names[i])]->setText(amountText(values[i]));
}

void TMain_JibGae_DamDang_New_Form::buildLedger() {
    // Name and balance come from the row groups stands on at this moment, so that row has to be
    // the wanted salesperson. An empty balance becomes 0.
    const QVariant name = groups->value(QStringLiteral("TOP_DAMDANGNAME_S"));
    const double balance = groups->value(QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble();
    db::Connection& conn = *DM1->pFIBDatabase1;
    const TotalsFilter f = filter();
    // The ledger is read inside the transaction inSnapshot provides, and the result replaces a
    // separate query on screen: ILIL_Table1 has no grid here and serves the print only.
    loadRows(*ILIL_Table1, inSnapshot(conn, [&](db::Transaction& tr) {
                 return salespersonLedger(conn, f, name, balance, &tr);
             }));
}

void TMain_JibGae_DamDang_New_Form::addReportDatasets(report::ReportData& data) {
    addAliased(data, u("집계_영업별_그룹내역"), groups,
               QStringList{u("TOP_DAMDANGNAME_S=영업담당")} + groupSumReportAliases());
    addAliased(data, u("집계_영업별_그룹거래"), slips, groupSlipReportAliases());
    addAliased(data, u("집계_영업별_그룹상세"), lines, lineReportAliases());
    // Puts six fields of its own first, then the shared line aliases without their first entry. If
    // lineReportAliases gets a new first item, mid(1) drops that one instead.
    addAliased(data, u("집계_영업별_상세내역"), details,
               QStringList{u("TOP_DAMDANGNAME_S=영업담당"), u("TOP_GOGAEKNAME=거래처/업체명"),
                           u("TOP_GOGUBUN_S=업체분류"), u("TOP_GO_JIYEG_S=지역그룹"),
                           u("PANMAEDATE=전표날짜"), u("JUNPU_GUBUN_S=구 분")} +
                   lineReportAliases().mid(1));
    addAliased(data, u("집계_영업별_목록내역"), JibGae_Query1_3,
               {u("DAMDANGNAME_S=영업담당"), u("GOGAEKNAME=거래처/업체명"), u("Tel1=대표전화"),
                u("Tel2_No=업체직원"), u("HandPhon=휴대전화"), u("TOTAL_YEISIN_PAY=여신한도"),
                u("TotalMiSuPay=총미수금"), u("TOP_PANMAE_PAY=기간내의매출액"),
                u("TOP_MAEIB_PAY=기간내의매입액")});
    addAliased(data, u("집계_영업사원_거래집계"), Gib_kbmMemTable11, carryColumns());
    // Added without aliases, so the report sees the field names as salespersonLedger returns them.
    data.addDataset(u("집계_영업담당_원장"), ILIL_Table1);
}

}  // namespace vimbo::reports
