/*
 * Shows one day's accounts, money rows and trade slips on two pages, and prints or exports them.
 * compute reads the day from DateEdit1 and fills three datasets and the total labels; accountMoved
 * then loads the fourth dataset with the current account's rows, and does so again on each move in
 * the account list. computing_ keeps that handler quiet while compute swaps the account rows.
 * Confirming, the two day buttons, a page change and a print all go through compute. Field names
 * tie grids, labels and report aliases together, so a renamed field must be changed in each of
 * them.
 */
#include "ledgers/windows/dailyledgerform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/theme.h"
#include "core/ui/namedwidgets.h"
#include "ledgers/dailyledger.h"

namespace vimbo::ledgers {

namespace dl = daily;

namespace {

// Positions matter: compute fills its rows in exactly this order, so a field added or moved here
// needs the same change in its push_back. BANK_COUNT becomes 10, 20, 30 and so on, and
// BANK_JUPU_COUNT is 0 for each account.
const char* const kAccountFields[] = {"BANK_COUNT",    "PAY_BANK_NAME",   "BANK_GITA1",
                                      "BANK_EJUN_PAY", "BANK_SU_PAY",     "BANK_JI_PAY",
                                      "BANK_HAP_PAY",  "BANK_TOTHAP_PAY", "BANK_JUPU_COUNT"};

// These titles are for the screen; the report has its own names for the same fields. IBGUM_PAY1 is
// 수입금액 here and 수입(수금)액 in registerReportData, so changing one list does not change the other.
const char* const kMoneyColumns[][2] = {{"PANMAEDATE", "전표일자"},
                                        {"SUIB_JICHUL_GUBUN_S", "구분"},
                                        {"PAY_T_NAME_S", "계정분류"},
                                        {"PAY_GRUB_NAME_S", "계정과목"},
                                        {"PAY_GRUB_CODE_NAME_S", "계정코드"},
                                        {"GITANAME1", "적요내용"},
                                        {"IBGUM_PAY1", "수입금액"},
                                        {"MAEIB_MISU_PAY", "지출금액"},
                                        {"BANK_NAME_S1", "통장명"},
                                        {"BANK_NAME_S2", "계좌번호"},
                                        {"TOP_GOGAEKNAME", "거래처명"},
                                        {"NMONEY", "현금결제"},
                                        {"NCACHE", "카드결제"},
                                        {"BANGK", "어름결제"},
                                        {"LOGIN_NAME", "자료입력자"},
                                        {"DATA_EDIT_GUBUN", "자료구분"},
                                        {"DATA_EDIT_DATE", "자료수정일/시간"}};

// The report uses the same slip dataset and names fields this grid does not show, such as
// TOP_GOGAEKNAME, so the columns tradeSlips delivers cannot be cut down to this list.
const char* const kSlipColumns[][2] = {{"PANMAEDATE", "전표일자"},
                                       {"JUNPU_GUBUN_S", "구분"},
                                       {"PANMAENAME", "거래내역"},
                                       {"PANMAEPAY", "합계금액"},
                                       {"TOPGITAN2", "공급가"},
                                       {"TOPGITAN1", "세액"},
                                       {"TOPGITAN3", "전미수금"},
                                       {"T28N1", "누적잔액"},
                                       {"IBGUM_PAY1", "수금액"},
                                       {"IBGUMPAY", "결제액"},
                                       {"DCPAY_1", "판매DC"},
                                       {"BANGK", "통장결제"},
                                       {"NMONEY", "현금결제"},
                                       {"NCACHE", "카드결제"},
                                       {"GITAPAY4", "순이익"},
                                       {"MAEIB_MISU_PAY", "지불액"},
                                       {"DCPAY_2", "구매DC"},
                                       {"GITANAME1", "적요내용"},
                                       {"GITANAME2", "전표메모"},
                                       {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
                                       {"T32LOGI", "거래인쇄"},
                                       {"SAEGUM_PRINT", "세금인쇄"},
                                       {"TOP_SG_SERIALNUM", "전자세금SN"},
                                       {"LOGIN_NAME", "작성자"},
                                       {"DATA_EDIT_GUBUN", "자료구분"},
                                       {"DATA_EDIT_DATE", "자료수정일/시간"}};

// The array is taken by reference so that N comes from its own length, and a row can be added
// without keeping a count. Field names are plain ASCII and titles UTF-8, hence the two
// conversions.
template <size_t N>
void setColumns(ui::TkccxGrid* g, const char* const (&cols)[N][2]) {
    QStringList f, t;
    for (const auto& c : cols) {
        f << QString::fromLatin1(c[0]);
        t << QString::fromUtf8(c[1]);
    }
    g->setColumns(f, t);
}

using ui::button;

QLabel* figure(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    return l;
}

ui::TkccxGrid* grid(QWidget* parent, const char* name, db::Dataset* ds) {
    auto* g = new ui::TkccxGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(ds);
    return g;
}

// Fields missing from the dataset are passed over, which lets load hand one list to both money
// rows and slip rows although their columns differ.
void formatAmounts(db::Dataset& d, const QStringList& fields) {
    for (const QString& f : fields)
        if (d.hasField(f)) d.setDisplayFormat(f, QStringLiteral("#,##0"));
}

// The result is taken by value and its columns and rows are moved into the dataset, so figures
// computed from it must be ready before the call; compute runs tradeTotals first for that reason.
// The date gets its format just when the column is there, and the dataset ends on its first row.
void load(db::Dataset& d, db::QueryResult r) {
    d.setRows(std::move(r.columns), std::move(r.rows));
    formatAmounts(
        d, {QStringLiteral("IBGUM_PAY1"), QStringLiteral("MAEIB_MISU_PAY"),
            QStringLiteral("NMONEY"), QStringLiteral("NCACHE"), QStringLiteral("BANGK"),
            QStringLiteral("PANMAEPAY"), QStringLiteral("TOPGITAN1"), QStringLiteral("TOPGITAN2"),
            QStringLiteral("TOPGITAN3"), QStringLiteral("T28N1"), QStringLiteral("IBGUMPAY"),
            QStringLiteral("DCPAY_1"), QStringLiteral("DCPAY_2"), QStringLiteral("GITAPAY4")});
    if (d.hasField(QStringLiteral("PANMAEDATE")))
        d.setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yyyy-mm-dd"));
    d.first();
}

// Reads the list two at a time, field name and then report name, and takes the second without a
// test, so the count must be even. {"BANK_SU_PAY", "수입금액"} gives one pair; leaving out a single
// name would shift all pairs after it.
std::vector<std::pair<QString, QString>> aliases(std::initializer_list<const char*> pairs) {
    std::vector<std::pair<QString, QString>> out;
    for (auto it = pairs.begin(); it != pairs.end(); it += 2)
        out.emplace_back(QString::fromLatin1(*it), QString::fromUtf8(*(it + 1)));
    return out;
}

}  // namespace

TMain_ILIL_Form::TMain_ILIL_Form(const QDate& day, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Main_ILIL_Form"));
    setWindowTitle(QStringLiteral("일일 원장 (거래전표/수금/지불/수입/지출)"));
    KM_Bank_Q = new db::Dataset(nullptr, QStringLiteral("KM_Bank_Q"), this);
    ILIL_Q1 = new db::Dataset(nullptr, QStringLiteral("ILIL_Q1"), this);
    ILIL_Q7 = new db::Dataset(nullptr, QStringLiteral("ILIL_Q7"), this);
    ILIL_Q2 = new db::Dataset(nullptr, QStringLiteral("ILIL_Q2"), this);
    // The flag stays up until the window is built, so a row change reported in the meantime does
    // not send accountMoved to the database.
    computing_ = true;
    QStringList names;
    for (const char* f : kAccountFields) names << QString::fromLatin1(f);
    // The account list has no query behind it: its columns are defined once here, and compute
    // takes them back through columns() each time it replaces the rows.
    KM_Bank_Q->defineMemoryColumns(names);
    buildUi();
    computing_ = false;
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    // An invalid day falls back to today. The date must be set before the first compute, which
    // reads it from the box.
    DateEdit1->setDate(day.isValid() ? day : QDate::currentDate());
    RzBitBtn50Click();
    // The focus is set from the event loop, after the constructor has returned. With DateEdit1 as
    // the context, the call is dropped if the box is deleted first.
    QTimer::singleShot(0, DateEdit1, [d = DateEdit1] { d->setFocus(); });
}

TMain_ILIL_Form::~TMain_ILIL_Form() {
    // The layouts are saved while the grids still exist. A panel that sits under another parent is
    // not destroyed by Qt along with this widget, so it is deleted separately.
    ui::Grid_Layout_Save(this);
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// Everything goes into SUB_RzPanel1 and not onto the form itself, so the panel can be shown under
// another parent with its buttons and shortcut intact. The datasets must exist before this runs,
// since the grids are bound to them here, and the signals are connected last.
void TMain_ILIL_Form::buildUi() {
    const ui::SubScreenPanel sub = ui::makeSubScreenPanel(this);
    SUB_RzPanel1 = sub.panel;
    QVBoxLayout* box = sub.box;
    box->setContentsMargins(4, 4, 4, 4);
    QWidget* p = SUB_RzPanel1;

    auto* top = new QHBoxLayout;
    RzLabel1 = new QLabel(windowTitle(), p);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    QFont tf = RzLabel1->font();
    tf.setBold(true);
    RzLabel1->setFont(tf);
    DateEdit1 = new ui::DateBox(p);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    ui::setSearchDates({DateEdit1});  // the day the ledger shows
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit1->setCalendarPopup(true);
    RzBitBtn50 = button(p, "RzBitBtn50", QStringLiteral("확인"));
    RzBitBtn95 = button(p, "RzBitBtn95", QStringLiteral("전일"));
    RzBitBtn96 = button(p, "RzBitBtn96", QStringLiteral("당일"));
    RzMenuButton4 = new QToolButton(p);
    RzMenuButton4->setObjectName(QStringLiteral("RzMenuButton4"));
    RzMenuButton4->setText(QStringLiteral("인쇄하기"));
    RzMenuButton4->setPopupMode(QToolButton::InstantPopup);
    PopupMenu4 = new QMenu(RzMenuButton4);
    const std::pair<int, const char*> prints[] = {{301, "일일 은행계좌/수금지불 원장"},
                                                  {302, "일일 은행/수금지불/전표 원장"},
                                                  {304, "일일 통장별 잔액현환"},
                                                  {305, "일일 수금/지불/수입/지출"}};
    // The tag picks the template in printTag. It is captured by value, as the loop variables are
    // gone by the time the menu is used.
    for (const auto& [tag, text] : prints) {
        QAction* a = PopupMenu4->addAction(QString::fromUtf8(text));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { printTag(tag); });
    }
    RzMenuButton4->setMenu(PopupMenu4);
    Print_RzCheckBox3 = new QCheckBox(QStringLiteral("인쇄편집"), p);
    Print_RzCheckBox3->setObjectName(QStringLiteral("Print_RzCheckBox3"));
    RzMenuButton1 = new QToolButton(p);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setText(QStringLiteral("엑셀전환"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(RzMenuButton1);
    const char* excel[] = {"일일 통장별 잔액현환", "일일 수금/지불/수입/지출",
                           "일일 전표 [판매/구매]"};
    // The index is the item number excelItem expects: 0 the accounts, 1 the current account's
    // rows, 2 the slips. A new entry needs its own case there.
    for (int i = 0; i < 3; ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(excel[i]));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { excelItem(i); });
    }
    RzMenuButton1->setMenu(PopupMenu1);
    RzBitBtn46 = button(p, "RzBitBtn46", QStringLiteral("닫기[F12]"));
    top->addWidget(RzLabel1);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("기간"), p));
    top->addWidget(DateEdit1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{RzBitBtn50, RzBitBtn95, RzBitBtn96, RzMenuButton4,
                                         Print_RzCheckBox3, RzMenuButton1, RzBitBtn46})
        top->addWidget(w);
    box->addLayout(top);

    RzPageControl1 = new QTabWidget(p);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    box->addWidget(RzPageControl1, 1);

    // Page 1: the accounts and the current account's rows.
    auto* money = new QWidget(RzPageControl1);
    auto* m = new QGridLayout(money);
    dbgd_1 = grid(money, "dbgd_1", KM_Bank_Q);
    dbgd_1->setColumns(
        {QStringLiteral("PAY_BANK_NAME"), QStringLiteral("BANK_GITA1"),
         QStringLiteral("BANK_EJUN_PAY"), QStringLiteral("BANK_SU_PAY"),
         QStringLiteral("BANK_JI_PAY"), QStringLiteral("BANK_HAP_PAY"),
         QStringLiteral("BANK_TOTHAP_PAY")},
        {QStringLiteral("통장명"), QStringLiteral("계좌번호"), QStringLiteral("이전잔액"),
         QStringLiteral("수입금액"), QStringLiteral("지출금액"), QStringLiteral("합계금액"),
         QStringLiteral("누적잔액")});
    m->addWidget(dbgd_1, 0, 0, 1, 10);
    L_In = figure(money, "L_In");
    L_Out = figure(money, "L_Out");
    L_Diff = figure(money, "L_Diff");
    L_Before = figure(money, "L_Before");
    L_Closing = figure(money, "L_Closing");
    const std::pair<QLabel*, const char*> totals[] = {{L_In, "수입액"},
                                                      {L_Out, "지출액"},
                                                      {L_Diff, "차액금액"},
                                                      {L_Before, "이전잔액"},
                                                      {L_Closing, "누적잔액"}};
    // Each total takes two cells, caption and figure, so the five pairs fill columns 0 to 9, the
    // width the grids span.
    int col = 0;
    for (const auto& [label, text] : totals) {
        m->addWidget(new QLabel(QString::fromUtf8(text), money), 1, col++);
        m->addWidget(label, 1, col++);
    }
    L_Bank = figure(money, "L_Bank");
    L_BankNo = figure(money, "L_BankNo");
    for (QLabel* l : {L_Bank, L_BankNo}) l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    L_BankIn = figure(money, "L_BankIn");
    L_BankOut = figure(money, "L_BankOut");
    L_BankDiff = figure(money, "L_BankDiff");
    L_BankBefore = figure(money, "L_BankBefore");
    L_BankClosing = figure(money, "L_BankClosing");
    m->addWidget(L_Bank, 2, 0, 1, 2);
    m->addWidget(L_BankNo, 2, 2, 1, 2);
    // The account's name and number cover columns 0 to 3. The five figures follow in 4 to 8, in
    // the order of the grid's amount columns and not in that of the day's totals above them.
    col = 4;
    for (QLabel* l : {L_BankBefore, L_BankIn, L_BankOut, L_BankDiff, L_BankClosing})
        m->addWidget(l, 2, col++);
    DBGridEh1 = grid(money, "DBGridEh1", ILIL_Q1);
    setColumns(DBGridEh1, kMoneyColumns);
    m->addWidget(DBGridEh1, 3, 0, 1, 10);
    auto* note =
        new QLabel(QStringLiteral("[안내] 업체 초기미수금은 금고(현금)에 자동 반영됍니다."), money);
    note->setObjectName(QStringLiteral("RzLabel_Note"));
    m->addWidget(note, 4, 0, 1, 10);
    m->setRowStretch(0, 2);
    m->setRowStretch(3, 3);
    RzPageControl1->addTab(money, QStringLiteral("통장[수입/지출] 현황"));

    // Page 2: the day's trade slips.
    auto* trade = new QWidget(RzPageControl1);
    auto* t = new QGridLayout(trade);
    L_Count = figure(trade, "L_Count");
    L_Sales = figure(trade, "L_Sales");
    L_Purchases = figure(trade, "L_Purchases");
    L_SalesTax = figure(trade, "L_SalesTax");
    L_PurchaseTax = figure(trade, "L_PurchaseTax");
    const std::pair<QLabel*, const char*> panels[] = {{L_Count, "검색수"},
                                                      {L_Sales, "판매 합계"},
                                                      {L_Purchases, "구매 합계"},
                                                      {L_SalesTax, "매출세금"},
                                                      {L_PurchaseTax, "매입세금"}};
    col = 0;
    for (const auto& [label, text] : panels) {
        t->addWidget(new QLabel(QString::fromUtf8(text), trade), 0, col++);
        t->addWidget(label, 0, col++);
    }
    TOP_dbgd = grid(trade, "TOP_dbgd", ILIL_Q2);
    setColumns(TOP_dbgd, kSlipColumns);
    ui::tickPrintMarks(TOP_dbgd);
    t->addWidget(TOP_dbgd, 1, 0, 1, 10);
    t->setRowStretch(1, 1);
    RzPageControl1->addTab(trade, QStringLiteral("거래[판매/구매] 현황"));

    connect(RzBitBtn50, &QPushButton::clicked, this, &TMain_ILIL_Form::RzBitBtn50Click);
    connect(RzBitBtn95, &QPushButton::clicked, this, &TMain_ILIL_Form::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this, &TMain_ILIL_Form::RzBitBtn96Click);
    connect(RzBitBtn46, &QPushButton::clicked, this, &TMain_ILIL_Form::closeScreen);
    // Connected after both pages are in place: adding the first page to an empty QTabWidget
    // already changes the current index, which would start a compute too early.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzBitBtn50Click(); });
    connect(KM_Bank_Q, &db::Dataset::currentChanged, this, &TMain_ILIL_Form::accountMoved);
    // The shortcut belongs to the panel and covers its children, so F12 works wherever the focus
    // is inside the panel, also when the panel sits under another parent.
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), SUB_RzPanel1);
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, &TMain_ILIL_Form::closeScreen);
}

// No signal of the date box is connected here, so changing the date does not start a compute; the
// day buttons call this slot after setting it.
void TMain_ILIL_Form::RzBitBtn50Click() {
    ui::runGuarded([this] { compute(); });
}

void TMain_ILIL_Form::RzBitBtn96Click() {
    DateEdit1->setDate(QDate::currentDate());
    RzBitBtn50Click();
}

// Counts from today's date and not from the day shown, so a second press stays on yesterday.
void TMain_ILIL_Form::RzBitBtn95Click() {
    DateEdit1->setDate(QDate::currentDate().addDays(-1));
    RzBitBtn50Click();
}

void TMain_ILIL_Form::compute() {
    db::Connection& conn = *DM1->pFIBDatabase1;
    const QDate day = DateEdit1->date();
    // Replacing the account rows can report a new current row while labels and detail rows still
    // belong to the previous state. The flag makes accountMoved wait for the explicit call at the
    // end.
    computing_ = true;
    try {
        const std::vector<dl::AccountDay> accounts = dl::accounts(conn, day);
        std::vector<db::ColumnInfo> columns = KM_Bank_Q->columns();
        std::vector<db::Row> rows;
        int key = 0;
        for (const dl::AccountDay& a : accounts)
            rows.push_back({key += 10, a.name, a.number, a.before, a.in, a.out, a.difference(),
                            a.closing(), 0.0});
        KM_Bank_Q->setRows(std::move(columns), std::move(rows));
        formatAmounts(*KM_Bank_Q, {QStringLiteral("BANK_EJUN_PAY"), QStringLiteral("BANK_SU_PAY"),
                                   QStringLiteral("BANK_JI_PAY"), QStringLiteral("BANK_HAP_PAY"),
                                   QStringLiteral("BANK_TOTHAP_PAY")});
        const dl::Totals total = dl::totals(accounts);
        L_In->setText(dl::totalText(total.in));
        L_Out->setText(dl::totalText(total.out));
        L_Diff->setText(dl::totalText(total.difference));
        L_Before->setText(dl::totalText(total.before));
        L_Closing->setText(dl::totalText(total.closing));
        // These money rows are asked for without naming an account and go to ILIL_Q7, which is
        // bound to no grid and serves the printed reports. The grid on the first page gets ILIL_Q1
        // from accountMoved.
        load(*ILIL_Q7, dl::moneyRows(conn, day));

        db::QueryResult slips = dl::tradeSlips(conn, day);
        const dl::TradeTotals trade = dl::tradeTotals(slips);
        load(*ILIL_Q2, std::move(slips));
        L_Count->setText(dl::totalText(trade.count));
        L_Sales->setText(dl::totalText(trade.sales));
        L_Purchases->setText(dl::totalText(trade.purchases));
        L_SalesTax->setText(dl::totalText(trade.salesInvoices));
        L_PurchaseTax->setText(dl::totalText(trade.purchaseInvoices));
    } catch (...) {
        // The flag has to come down on failure too, or accountMoved would ignore the row changes
        // that follow. Rethrowing tells the caller that the figures are incomplete.
        computing_ = false;
        throw;
    }
    computing_ = false;
    // first() alone may report nothing when the cursor already stands on the first row or there
    // are no accounts, so the handler is also called outright to refresh the labels and the detail
    // rows.
    KM_Bank_Q->first();
    accountMoved();
}

void TMain_ILIL_Form::accountMoved() {
    if (computing_) return;
    ui::runGuarded([this] {
        db::Dataset& a = *KM_Bank_Q;
        // With the list closed or empty the seven labels are blanked instead of showing 0, and the
        // rows of the account shown before are cleared.
        const bool on = a.isOpen() && !a.isEmpty();
        const QString name = on ? a.text(QStringLiteral("PAY_BANK_NAME")) : QString();
        const QString number = on ? a.text(QStringLiteral("BANK_GITA1")) : QString();
        L_Bank->setText(name);
        L_BankNo->setText(number);
        auto show = [&](QLabel* l, const char* f) {
            l->setText(on ? dl::totalText(a.number(QString::fromLatin1(f))) : QString());
        };
        show(L_BankBefore, "BANK_EJUN_PAY");
        show(L_BankIn, "BANK_SU_PAY");
        show(L_BankOut, "BANK_JI_PAY");
        show(L_BankDiff, "BANK_HAP_PAY");
        show(L_BankClosing, "BANK_TOTHAP_PAY");
        // The account is identified by its name and number, not by BANK_COUNT, which compute hands
        // out anew each time.
        if (on)
            load(*ILIL_Q1, dl::moneyRows(*DM1->pFIBDatabase1, DateEdit1->date(), name, number));
        else
            ILIL_Q1->setRows({}, {});
    });
}

// The templates look up datasets and fields by these Korean names, so they must stay as spelled
// even where a grid's title for the same field differs. 일일_수입지출 is ILIL_Q7 and not the ILIL_Q1
// seen on the first page, so a print does not depend on which account is selected.
void TMain_ILIL_Form::registerReportData(report::ReportData& data) {
    data.addDataset(
        QStringLiteral("일일_은행계좌"), KM_Bank_Q,
        aliases({"PAY_BANK_NAME", "관련통장", "BANK_GITA1", "계좌_비고", "BANK_EJUN_PAY",
                 "이전잔액", "BANK_SU_PAY", "수입금액", "BANK_JI_PAY", "지출금액", "BANK_HAP_PAY",
                 "합계금액", "BANK_TOTHAP_PAY", "누적잔액", "BANK_JUPU_COUNT", "전표매수"}));
    data.addDataset(
        QStringLiteral("일일_수입지출"), ILIL_Q7,
        aliases(
            {"PANMAEDATE",           "입출날짜",           "SUIB_JICHUL_GUBUN_S", "구 분",
             "PAY_T_NAME_S",         "계정분류",           "PAY_GRUB_NAME_S",     "계정과목",
             "PAY_GRUB_CODE_NAME_S", "계정코드",           "IBGUM_PAY1",          "수입(수금)액",
             "MAEIB_MISU_PAY",       "지출(지불)액",       "BANK_NAME_S1",        "관련통장",
             "BANK_NAME_S2",         "계좌번호및기타내용", "GITANAME1",           "적요내용",
             "TOP_GOGAEKNAME",       "거래처/업체명",      "LOGIN_NAME",          "자료입력자"}));
    data.addDataset(QStringLiteral("일일_거래목록"), ILIL_Q2,
                    aliases({"PANMAEDATE",
                             "전표날짜",
                             "JUNPU_GUBUN_S",
                             "구 분",
                             "TOP_GOGAEKNAME",
                             "거래처/업체명",
                             "TOP_TEL1",
                             "대표전화",
                             "TOP_GOGUBUN_S",
                             "업체분류",
                             "TOP_DAMDANGNAME_S",
                             "영업담당",
                             "TOP_GO_JIYEG_S",
                             "지역그룹",
                             "TOP_PANMAE_PAY",
                             "판매금액",
                             "IBGUM_PAY1",
                             "수금액",
                             "DCPAY_1",
                             "판매DC",
                             "TOP_PANMAE_MISU_PAY",
                             "미수잔액",
                             "TOP_MAEIB_PAY",
                             "구매금액",
                             "MAEIB_MISU_PAY",
                             "지급액",
                             "DCPAY_2",
                             "구매DC",
                             "TOP_MAEIB_MISU_PAY",
                             "미지급액",
                             "TOPGITAN2",
                             "공급가",
                             "TOPGITAN1",
                             "부가세",
                             "PANMAEPAY",
                             "합계금액",
                             "NMONEY",
                             "현금결제",
                             "NCACHE",
                             "카드결제",
                             "BANGK",
                             "어음결제",
                             "GITAPAY4",
                             "판매이익",
                             "GITANAME2",
                             "전표메모",
                             "PANMAE_TOP_JUNPU_NAME",
                             "전표번호",
                             "TOP_CHAMGO_GUBUN_S",
                             "전표분류",
                             "JAEGO_JANGSO_NAME1",
                             "창고구분",
                             "LOGIN_NAME",
                             "자료입력자"}));
    data.setVariable(QStringLiteral("일일_일자"),
                     DateEdit1->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TMain_ILIL_Form::printTag(int tag) {
    ui::runGuarded([this, tag] {
        // Tag 305 has no test of its own: it takes the last file, as a tag not listed would.
        const char* file = tag == 301   ? "A_일일_은행수금.fr3"
                           : tag == 302 ? "A_일일_은행수금전표.fr3"
                           : tag == 304 ? "A_일일_은행계좌.fr3"
                                        : "A_일일_수금지불.fr3";
        // Every figure is summed afresh before a print.
        compute();
        // compute was called directly and not through RzBitBtn50Click, so an exception leaves this
        // lambda before a report is put together from partly replaced rows.
        report::ReportData data = report::standardReportData(*DM1, report::VariableScope::Preview);
        registerReportData(data);
        preview::ShowOptions o;
        o.design = Print_RzCheckBox3->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(QString::fromUtf8(file), data, o);
        // The report runs on the same dataset the grid shows, so the account list is put back on
        // its first row afterwards.
        KM_Bank_Q->first();
    });
}

void TMain_ILIL_Form::excelItem(int item) {
    ui::runGuarded([this, item] {
        // The slips are on the page with index 1, the other two lists on index 0. Coming from the
        // other page, the switch reloads everything through currentChanged and goes to the first
        // account, so item 1 then exports that account's rows. With the page already in front, the
        // rows are exported as they stand.
        const int page = item == 2 ? 1 : 0;
        if (RzPageControl1->currentIndex() != page)
            RzPageControl1->setCurrentIndex(page);  // computes
        ui::TkccxGrid* g = item == 0 ? dbgd_1 : item == 1 ? DBGridEh1 : TOP_dbgd;
        if (!g->DataSource() || g->DataSource()->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::Grid_To_Excel(g);
    });
}

void TMain_ILIL_Form::closeScreen() { TMain_Form::closeSubScreen(this); }

void TMain_ILIL_Form::closeEvent(QCloseEvent* event) {
    // The panel is released and the open screen's name cleared whenever the close event arrives; a
    // name left behind would go on standing for a screen that is gone.
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    event->accept();
}

}  // namespace vimbo::ledgers
