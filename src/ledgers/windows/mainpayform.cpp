/*
 * Cash book window: it lists income and expense rows for a date range, a kind of entry and a bank
 * account, shows their totals, and lets the user add, change, delete, transfer, print and export.
 * The filter controls feed moneybook queries that fill the dataset Pay_Query1; the grid, the
 * totals and the edit commands all work on that dataset and its current row. Commands that change
 * data end by recomputing the panels or by running the search again. openScreen builds the window
 * and runs the first search, and closing cancels a pending edit before the dataset is closed.
 */
#include "ledgers/windows/mainpayform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/ui/connectguarded.h"
#include "core/ui/datebox.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "ledgers/accounts.h"
#include "ledgers/windows/cashbookkit.h"
#include "ledgers/windows/payinform.h"
#include "ledgers/windows/paysearchform.h"
#include "ledgers/windows/paytransferform.h"

namespace vimbo::ledgers {

using namespace cashbook;

namespace {

// Key field of a list row. The same value serves as the slip number when a row is deleted or its
// slip is looked up.
const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");
const QString kNoDataTitle = QStringLiteral("자료없음");

// Field, title and display format for each grid column, in grid order. Field names and formats are
// read as Latin-1 and titles as UTF-8, so Korean text may stand only in the middle entry.
const char* const kColumns[][3] = {
    {"PANMAEDATE", "전표일자", "yy-mm-dd"},
    {"SUIB_JICHUL_GUBUN_S", "구분", ""},
    {"PAY_T_NAME_S", "계정분류", ""},
    {"PAY_GRUB_NAME_S", "계정과목", ""},
    {"PAY_GRUB_CODE_NAME_S", "계정코드", ""},
    {"GITANAME1", "적요내용", ""},
    {"IBGUM_PAY1", "수입금액", "#,###"},
    {"MAEIB_MISU_PAY", "지출금액", "#,###"},
    {"TOP_PANMAEDATE_2", "실결제일", "yy-mm-dd"},
    {"BANK_NAME_S1", "통장명", ""},
    {"BANK_NAME_S2", "계좌번호", ""},
    {"TOP_GOGAEKNAME", "거래처명", ""},
    {"NMONEY", "현금결제", "#,###"},
    {"NCACHE", "카드결제", "#,###"},
    {"BANGK", "어음결제", "#,###"},
    {"LOGIN_NAME", "자료입력자", ""},
    {"DATA_EDIT_GUBUN", "자료구분", ""},
    {"DATA_EDIT_DATE", "자료수정일/시간", "yy-mm-dd hh:mm:ss"},
    {"DATA_EDIT_TIME", "자료수정시간", ""},
};

// An empty format string fails the test on its first character, so that field keeps its display as
// it is. Both the list and the print call this on their own dataset right after openQuery.
void applyFormats(db::Dataset& ds) {
    for (const auto& c : kColumns)
        if (*c[2]) ds.setDisplayFormat(QString::fromLatin1(c[0]), QString::fromLatin1(c[2]));
}

// The report dataset "수입지출" under the names the templates use.
std::vector<std::pair<QString, QString>> reportAliases() {
    // These names are separate from the grid titles: PANMAEDATE is "전표일자" in the grid but "입출날짜"
    // in a template. Spaces, as in "구 분", are part of the name, so a changed alias no longer
    // matches the templates that use it.
    static const char* const kPairs[][2] = {
        {"PANMAEDATE", "입출날짜"},          {"SUIB_JICHUL_GUBUN_S", "구 분"},
        {"PAY_T_NAME_S", "계정분류"},        {"PAY_GRUB_NAME_S", "계정과목"},
        {"PAY_GRUB_CODE_NAME_S", "계정코드"}, {"IBGUM_PAY1", "수입(수금)액"},
        {"MAEIB_MISU_PAY", "지출(지불)액"},   {"BANK_NAME_S1", "관련통장"},
        {"BANK_NAME_S2", "계좌번호및기타내용"}, {"GITANAME1", "적요내용"},
        {"TOP_GOGAEKNAME", "거래처/업체명"},  {"LOGIN_NAME", "자료입력자"},
    };
    std::vector<std::pair<QString, QString>> out;
    for (const auto& p : kPairs) out.emplace_back(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
    return out;
}

// Without a main window the session's own flag decides.
bool administrator() { return Main_Form ? Main_Form->administrator() : session().administrator; }

}  // namespace

TMain_Pay_Form::TMain_Pay_Form(const QDate& workingDate, QWidget* parent)
    : QWidget(parent, Qt::Window), workingDate_(workingDate) {
    setObjectName(QStringLiteral("Main_Pay_Form"));
    setWindowTitle(QStringLiteral("금전관련"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Must be set before buildUi, which hands it to the grid as data source.
    pay_ = DM1->dataset(QStringLiteral("Pay_Query1"));
    buildUi();
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    // The lambda holds this window, so the hook has to be cleared before the window is gone;
    // closeEvent and the destructor both do it.
    report::printEnvironment().cashBookValue = [this](const QString& name) {
        return reportValue(name);
    };
}

// The grid layout is saved first, while the grid still exists. The hook is cleared again here for
// a window destroyed without a close event. The panel may sit in another window by now and would
// then not be deleted as a child of this one, so it is dealt with separately.
TMain_Pay_Form::~TMain_Pay_Form() {
    ui::Grid_Layout_Save(this);
    report::printEnvironment().cashBookValue = nullptr;
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// The first search runs inside runGuarded, and the window is returned whether or not that search
// brings rows. Focus is set by a zero timer, once control is back in the event loop; with
// DateEdit1 as its context, the call is dropped if the box is gone by then.
TMain_Pay_Form* TMain_Pay_Form::openScreen(const QDate& workingDate, QWidget* parent) {
    auto* w = new TMain_Pay_Form(workingDate, parent);
    w->DateEdit1->setDate(workingDate);
    w->DateEdit2->setDate(workingDate);
    ui::runGuarded([w] { w->RzBitBtn50Click(); });
    QTimer::singleShot(0, w->DateEdit1, [e = w->DateEdit1] { e->setFocus(); });
    return w;
}

// The controls are made children of SUB_RzPanel1 and not of the window, so they go along when the
// panel is shown elsewhere. Signals are connected last, after the dates, choices and accounts are
// filled in; connected earlier, filling RzComboBox1 would already start a search.
void TMain_Pay_Form::buildUi() {
    const ui::SubScreenPanel sub = ui::makeSubScreenPanel(this);
    SUB_RzPanel1 = sub.panel;
    QVBoxLayout* box = sub.box;
    QWidget* p = SUB_RzPanel1;

    auto* heading = label(p, "RzLabel1", QStringLiteral("금전 관리 (수입/지출)"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    heading->setFont(hf);
    box->addWidget(heading);

    auto* bar = new QHBoxLayout;
    box->addLayout(bar);
    bar->addWidget(label(p, "RzLabel2", QStringLiteral("기간")));
    DateEdit1 = new ui::DateBox(p);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new ui::DateBox(p);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    ui::setSearchDates({DateEdit1, DateEdit2});
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(workingDate_);
    }
    bar->addWidget(DateEdit1);
    bar->addWidget(label(p, "RzLabel3", QStringLiteral("~")));
    bar->addWidget(DateEdit2);
    bar->addWidget(label(p, "RzLabel4", QStringLiteral("까지")));
    RzComboBox1 = new QComboBox(p);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->addItems({QStringLiteral("모든 자료"), QStringLiteral("수입 지출"),
                           QStringLiteral("수금 지불")});
    bar->addWidget(RzComboBox1);
    auto* banks = new ListCombo(p, "cb_Bank");
    cb_Bank = banks;
    bar->addWidget(cb_Bank);
    RzBitBtn50 = button(p, "RzBitBtn50", QStringLiteral("확인"));
    RzBitBtn95 = button(p, "RzBitBtn95", QStringLiteral("전월"));
    RzBitBtn96 = button(p, "RzBitBtn96", QStringLiteral("당월"));
    for (QPushButton* b : {RzBitBtn50, RzBitBtn95, RzBitBtn96}) bar->addWidget(b);
    bar->addStretch();

    auto* commands = new QHBoxLayout;
    box->addLayout(commands);
    RzBitBtn51 = button(p, "RzBitBtn51", QStringLiteral("금전등록"));
    RzBitBtn52 = button(p, "RzBitBtn52", QStringLiteral("수정"));
    RzBitBtn53 = button(p, "RzBitBtn53", QStringLiteral("삭제"));
    RzBitBtn55 = button(p, "RzBitBtn55", QStringLiteral("조건검색"));
    RzBitBtn1 = button(p, "RzBitBtn1", QStringLiteral("통장이체"));
    RzMenuButton4 = new QToolButton(p);
    RzMenuButton4->setObjectName(QStringLiteral("RzMenuButton4"));
    RzMenuButton4->setText(QStringLiteral("인쇄하기"));
    RzMenuButton4->setPopupMode(QToolButton::InstantPopup);
    PopupMenu4 = new QMenu(RzMenuButton4);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    // Each action captures its own tag, and Pay_PrintClick uses that tag to pick both the query
    // and the template.
    for (int tag : moneybook::printTags()) {
        if (tag == 301) PopupMenu4->addSeparator();
        QAction* a = PopupMenu4->addAction(moneybook::printCaption(tag));
        a->setObjectName(QStringLiteral("Pay_Print_%1").arg(tag));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { Pay_PrintClick(tag); });
    }
    RzMenuButton4->setMenu(PopupMenu4);
    Print_RzCheckBox3 = new QCheckBox(QStringLiteral("인쇄편집"), p);
    Print_RzCheckBox3->setObjectName(QStringLiteral("Print_RzCheckBox3"));
    RzBitBtn49 = button(p, "RzBitBtn49", QStringLiteral("엑셀전환"));
    RzBitBtn46 = button(p, "RzBitBtn46", QStringLiteral("닫기[F12]"));
    Pay_Hap_Button1 = button(p, "Pay_Hap_Button1", QStringLiteral("합계"));
    // Kept out of the button row as well; the code reaches the totals by calling
    // Pay_Hap_Button1Click directly.
    Pay_Hap_Button1->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{RzBitBtn51, RzBitBtn52, RzBitBtn53,
                                                      RzBitBtn55, RzBitBtn1, RzMenuButton4,
                                                      Print_RzCheckBox3, RzBitBtn49})
        commands->addWidget(w);
    commands->addStretch();
    commands->addWidget(RzBitBtn46);

    TOP_dbgd = new ui::TkccxGrid(p);
    TOP_dbgd->setObjectName(QStringLiteral("TOP_dbgd"));
    QStringList fields, titles;
    for (const auto& c : kColumns) {
        fields << QString::fromLatin1(c[0]);
        titles << QString::fromUtf8(c[1]);
    }
    TOP_dbgd->setColumns(fields, titles);
    TOP_dbgd->setDataSource(pay_);
    box->addWidget(TOP_dbgd, 1);
    if (QTableView* v = TOP_dbgd->view())
        v->setColumnHidden(TOP_dbgd->columnOf(QStringLiteral("DATA_EDIT_TIME")), true);

    auto* panels = new QGridLayout;
    box->addLayout(panels);
    // A panel takes two grid columns, the caption at col * 2 and the value at col * 2 + 1, so
    // panel column 3 fills grid columns 6 and 7. Both labels are returned because the two balance
    // captions change with the filter; the other callers keep just the value.
    auto addPanel = [&](int row, int col, const char* capName, const QString& caption,
                        const char* name) {
        QLabel* cap = label(p, capName, caption);
        panels->addWidget(cap, row, col * 2);
        QLabel* v = panel(p, name);
        panels->addWidget(v, row, col * 2 + 1);
        return std::make_pair(cap, v);
    };
    RzPanel51 = addPanel(0, 0, "RzLabel51", QStringLiteral("검색수"), "RzPanel51").second;
    RzPanel52 = addPanel(0, 1, "RzLabel52", QStringLiteral("수입 합계"), "RzPanel52").second;
    RzPanel53 = addPanel(0, 2, "RzLabel53", QStringLiteral("지출 합계"), "RzPanel53").second;
    RzPanel59 = addPanel(0, 3, "RzLabel59", QStringLiteral("차액 금액"), "RzPanel59").second;
    auto fw = addPanel(1, 0, "RzLabel174", QStringLiteral("전체 이전잔액"), "RzPanel174");
    L_Forward = fw.first;
    RzPanel174 = fw.second;
    auto cu = addPanel(1, 1, "RzLabel55", QStringLiteral("전체 누적잔액"), "RzPanel55");
    L_Cumulative = cu.first;
    RzPanel55 = cu.second;
    RzPanel61 = addPanel(2, 0, "RzLabel61", QStringLiteral("업체 수금"), "RzPanel61").second;
    RzPanel62 = addPanel(2, 1, "RzLabel62", QStringLiteral("업체 지급"), "RzPanel62").second;
    RzPanel63 = addPanel(2, 2, "RzLabel63", QStringLiteral("차액 금액"), "RzPanel63").second;
    RzPanel64 = addPanel(3, 0, "RzLabel64", QStringLiteral("금전 수입"), "RzPanel64").second;
    RzPanel65 = addPanel(3, 1, "RzLabel65", QStringLiteral("금전 지출"), "RzPanel65").second;
    RzPanel66 = addPanel(3, 2, "RzLabel66", QStringLiteral("차액 금액"), "RzPanel66").second;

    fillBanks();

    ui::connectGuarded(RzBitBtn50, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn50Click);
    ui::connectGuarded(RzBitBtn51, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn51Click);
    ui::connectGuarded(RzBitBtn52, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn52Click);
    ui::connectGuarded(RzBitBtn53, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn53Click);
    ui::connectGuarded(RzBitBtn55, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn55Click);
    ui::connectGuarded(RzBitBtn1, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn1Click);
    ui::connectGuarded(RzBitBtn95, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn95Click);
    ui::connectGuarded(RzBitBtn96, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn96Click);
    ui::connectGuarded(RzBitBtn49, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn49Click);
    connect(RzBitBtn46, &QPushButton::clicked, this, &TMain_Pay_Form::RzBitBtn46Click);
    ui::connectGuarded(Pay_Hap_Button1, &QPushButton::clicked, this,
                       &TMain_Pay_Form::Pay_Hap_Button1Click);
    ui::connectGuarded(TOP_dbgd, &ui::TkccxGrid::doubleClicked, this,
                       &TMain_Pay_Form::RzBitBtn52Click);
    // One flag serves all columns, so a click on any title reverses the direction of the last
    // sort, even when the column is a different one. The sort works on the rows already listed and
    // runs no query.
    connect(TOP_dbgd, &ui::TkccxGrid::titleClicked, this, [this](int column) {
        ascending_ = !ascending_;
        TOP_dbgd->sortLocally(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    ui::connectGuarded(RzComboBox1, &QComboBox::currentIndexChanged, this,
                       &TMain_Pay_Form::RzBitBtn50Click);
    ui::connectGuarded(cb_Bank, &QComboBox::currentIndexChanged, this,
                       &TMain_Pay_Form::RzBitBtn50Click);
    ui::connectGuarded(banks, &ListCombo::aboutToOpen, this, &TMain_Pay_Form::cb_BankDropDown);
    // An empty date takes the start of the working month or the working date.
    connect(DateEdit1, &QDateEdit::editingFinished, this, [this] {
        if (!DateEdit1->date().isValid())
            DateEdit1->setDate(QDate(workingDate_.year(), workingDate_.month(), 1));
    });
    connect(DateEdit2, &QDateEdit::editingFinished, this, [this] {
        if (!DateEdit2->date().isValid()) DateEdit2->setDate(workingDate_);
    });
    // F12 closes, docked or on its own.
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), SUB_RzPanel1);
    // The shortcut belongs to the panel and works while the focus is on the panel or inside it, so
    // it does not depend on which window holds the panel.
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, [this] {
        // A dialog of this window in front keeps its own F12.
        if (!QApplication::activeModalWidget()) RzBitBtn46Click();
    });
    // Has to come after the last button is made, since findChildren sees just those that exist
    // now. RzMenuButton4 is a QToolButton and is not among them.
    for (QPushButton* b : SUB_RzPanel1->findChildren<QPushButton*>()) b->installEventFilter(this);
}

// Reads the account names again and keeps the selection by its text. The "모든 통장 보기" entry must
// stay at index 0, because filter() takes that index as no account. If the old name is no longer
// listed, findText gives -1 and std::max turns it into 0. Signals are blocked because clear and
// addItems change the index, which would otherwise start a search.
void TMain_Pay_Form::fillBanks() {
    QStringList names{QStringLiteral("모든 통장 보기")};
    ui::runGuarded([&] { names << accounts::names(*DM1->pFIBDatabase1); });
    const QSignalBlocker b(cb_Bank);
    const QString text = cb_Bank->currentText();
    cb_Bank->clear();
    cb_Bank->addItems(names);
    cb_Bank->setCurrentIndex(std::max(0, cb_Bank->findText(text)));
}

// Runs just before the box opens, so accounts added since the last fill can be chosen.
void TMain_Pay_Form::cb_BankDropDown() { fillBanks(); }

// Reads the controls afresh on each call, so the totals and the print follow what the controls
// show now, not what the last search used. The combo index is cast straight to Choice: the third
// item gives Choice(2), so the items must stay in the order of the enum. An index of -1, no
// selection, counts as the first item. An empty account means all accounts.
moneybook::Filter TMain_Pay_Form::filter() const {
    moneybook::Filter f;
    f.from = DateEdit1->date();
    f.to = DateEdit2->date();
    f.choice = moneybook::Choice(std::max(0, RzComboBox1->currentIndex()));
    if (cb_Bank->currentIndex() > 0) f.account = cb_Bank->currentText().trimmed();
    return f;
}

// Gives 0 when the list is closed or empty, which returnTo takes as nowhere to go.
int TMain_Pay_Form::currentKey() const {
    return pay_->isOpen() && !pay_->isEmpty() ? pay_->integer(kKey) : 0;
}

// ---- search and totals ------------------------------------------------------------

void TMain_Pay_Form::RzBitBtn50Click() {
    if (Main_Form) Main_Form->bt_TimeClick();
    // One filter value serves both the query and the balance captions, so the captions match the
    // rows. The totals come last because they are added up from the rows just opened.
    const moneybook::Filter f = filter();
    moneybook::openQuery(*pay_, moneybook::listQuery(f));
    applyFormats(*pay_);
    const moneybook::BalanceCaptions c =
        moneybook::balanceCaptions(f.choice, !f.account.isEmpty());
    L_Forward->setText(c.forward);
    L_Cumulative->setText(c.cumulative);
    Pay_Hap_Button1Click();
}

// The balance brought forward is read from the database, while the sums come from the rows in the
// list. After an entry or a deletion the panels can therefore be brought up to date without
// running the list query again.
void TMain_Pay_Form::Pay_Hap_Button1Click() {
    const double forward = moneybook::broughtForward(*DM1->pFIBDatabase1, filter());
    const moneybook::Totals t =
        pay_->isOpen() ? moneybook::totalsOfRows(*pay_) : moneybook::Totals{};
    showPanels(t, forward);
}

// The cumulative balance is the amount brought forward plus income minus expense: with 1,000
// forward, 500 income and 200 expense the difference shows 300 and the balance 1,300. The customer
// and own amounts each get a difference of their own, without the amount brought forward.
void TMain_Pay_Form::showPanels(const moneybook::Totals& t, double forward) {
    using moneybook::amountText;
    RzPanel174->setText(amountText(forward));
    RzPanel51->setText(moneybook::countText(t.count));
    RzPanel52->setText(amountText(t.income));
    RzPanel53->setText(amountText(t.expense));
    RzPanel59->setText(amountText(t.income - t.expense));
    RzPanel55->setText(amountText(forward + t.income - t.expense));
    RzPanel61->setText(amountText(t.customerIncome));
    RzPanel62->setText(amountText(t.customerExpense));
    RzPanel63->setText(amountText(t.customerIncome - t.customerExpense));
    RzPanel64->setText(amountText(t.ownIncome));
    RzPanel65->setText(amountText(t.ownExpense));
    RzPanel66->setText(amountText(t.ownIncome - t.ownExpense));
}

// Takes finished sums instead of rows. They come without the split into customer and own amounts,
// so panels 61 to 66 keep what they showed before.
void TMain_Pay_Form::showSearchTotals(int count, double income, double expense, double forward) {
    using moneybook::amountText;
    RzPanel51->setText(moneybook::countText(count));
    RzPanel52->setText(amountText(income));
    RzPanel53->setText(amountText(expense));
    RzPanel59->setText(amountText(income - expense));
    RzPanel174->setText(amountText(forward));
    RzPanel55->setText(amountText(income - expense + forward));
}

void TMain_Pay_Form::returnTo(int key) {
    if (key && pay_->isOpen()) pay_->locate(kKey, key);
}

// Both ends are worked out from the first day of the working month: for a working date of
// 2024-03-15 that is 2024-03-01, and the range becomes 2024-02-01 to 2024-02-29. Going back one
// day from the first gives the right month end for any month length.
void TMain_Pay_Form::RzBitBtn95Click() {
    const QDate first(workingDate_.year(), workingDate_.month(), 1);
    DateEdit1->setDate(first.addMonths(-1));
    DateEdit2->setDate(first.addDays(-1));
    RzBitBtn50Click();
}

// Ends at the working date and not at the end of the month: 2024-03-15 gives 2024-03-01 to
// 2024-03-15.
void TMain_Pay_Form::RzBitBtn96Click() {
    DateEdit1->setDate(QDate(workingDate_.year(), workingDate_.month(), 1));
    DateEdit2->setDate(workingDate_);
    RzBitBtn50Click();
}

// ---- new, change, delete ----------------------------------------------------------

void TMain_Pay_Form::RzBitBtn51Click() {
    // The new row is appended to the list's own dataset, which has to be open for that.
    if (!pay_->isOpen()) RzBitBtn50Click();
    // The unique_ptr frees the form if append or loadRow throws; release gives it up once
    // execModal takes over. The form edits the row appended to pay_, so loadRow must come after
    // append.
    std::unique_ptr<TPay_IN_Form> entry(new TPay_IN_Form(pay_, workingDate_, this));
    bool readAgain = false;
    // The flag is captured by reference, which holds because the form runs inside execModal while
    // this function is still active.
    connect(entry.get(), &TPay_IN_Form::storedElsewhere, this, [&readAgain] { readAgain = true; });
    pay_->append();
    entry->loadRow();
    ui::execModal(entry.release());
    if (pay_->editing()) {
        pay_->cancel();  // a refused store leaves nothing behind
    }
    showAfterEntry(currentKey(), readAgain);
}

// After an entry: the totals of the rows listed, or, where a save met another
// PC's change or a deleted row, the list as stored with its count and totals.
void TMain_Pay_Form::showAfterEntry(int key, bool readAgain) {
    if (readAgain)
        RzBitBtn50Click();
    else
        Pay_Hap_Button1Click();
    // A new search does not keep the current row, so the key was taken by the caller before it and
    // finds the row again here.
    returnTo(key);
}

// Judges the current row by who entered it and when it was last changed, so there must be a row;
// the caller checks that first. The refusal is shown here, and the caller just returns.
bool TMain_Pay_Form::mayChange() const {
    if (administrator()) return true;
    if (!rights::mayEdit(pay_->text(QStringLiteral("LOGIN_NAME")).trimmed(),
                         pay_->value(QStringLiteral("DATA_EDIT_DATE")))) {
        ui::showMessage(rights::kNoRights, rights::kNoRightsTitle);
        return false;
    }
    return true;
}

void TMain_Pay_Form::RzBitBtn52Click() {
    if (!pay_->isOpen() || pay_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 수정할수 없습니다.."),
                        kNoDataTitle);
        return;
    }
    if (!mayChange()) return;
    const int key = currentKey();
    // A row with a customer name belongs to a slip and is not edited in this window. If the user
    // agrees to switch, the row's key is left in Find_Slip_No before JP_Time is started, so the
    // number is in place when the main window acts on it.
    if (!pay_->text(QStringLiteral("TOP_GOGAEKNAME")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료수정불가 ] 거래처[업체] 수금/지불 관련 자료는 "
                                       "전표작성화면에서 수정/삭제할수 있습니다."),
                        QStringLiteral("자료수정불가"));
        if (!ui::askYesNo(QStringLiteral("[ 화면전환 ] 자료의 해당전표 화면으로 이동하시겠습니까?"),
                          QStringLiteral("화면전환여부"), ui::Icon::Question))
            return;
        Find_Slip_No = QString::number(key);
        if (Main_Form) Main_Form->JP_Time->start();
        return;
    }
    std::unique_ptr<TPay_IN_Form> entry(new TPay_IN_Form(pay_, workingDate_, this));
    bool readAgain = false;
    connect(entry.get(), &TPay_IN_Form::storedElsewhere, this, [&readAgain] { readAgain = true; });
    pay_->edit();
    for (const char* f : {"BANK_NAME_S1", "BANK_NAME_S2", "SUIB_JICHUL_GUBUN_S"})
        pay_->setValue(QString::fromLatin1(f), pay_->value(QString::fromLatin1(f)));
    entry->loadRow();
    ui::execModal(entry.release());
    // An edit the form left open is dropped, so the list does not stay in edit state.
    if (pay_->editing()) pay_->cancel();
    // Uses the key read before the form opened, since the current row may be a different one
    // afterwards.
    showAfterEntry(key, readAgain);
}

void TMain_Pay_Form::RzBitBtn53Click() {
    if (!pay_->isOpen() || pay_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다.."),
                        kNoDataTitle);
        return;
    }
    db::Connection& conn = *DM1->pFIBDatabase1;
    const int slip = currentKey();
    using Outcome = moneybook::EntryDelete::Outcome;
    // Checks without deleting. The outcome Deleted means here that the entry may be deleted, so
    // the question follows; InItsSlip sends the user to the slip. An outcome with no message that
    // is neither of these skips both the question and the deletion, and the row just leaves the
    // list.
    const moneybook::EntryDelete check = moneybook::entryDeleteRefusal(conn, slip, administrator());
    if (check.outcome == Outcome::InItsSlip) {
        ui::showMessage(check.message, check.title);
        if (!ui::askYesNo(QStringLiteral("[ 화면전환 ] 자료의 해당전표 화면으로 이동하시겠습니까?"),
                          QStringLiteral("화면전환여부"), ui::Icon::Question))
            return;
        // The lambda runs after this function has returned, so it takes copies of both keys. Its
        // context is qApp and not this window, so the call still comes if the window is gone by
        // then.
        const int customer = check.customerKey;
        // Opening the customer window frees this one: after this handler.
        QTimer::singleShot(0, qApp, [customer, slip] { customers::showSlip(customer, slip); });
        return;
    }
    if (!check.message.isEmpty()) {
        ui::showMessage(check.message, check.title);
        return;
    }
    if (check.outcome == Outcome::Deleted &&
        !ui::askYesNo(QStringLiteral("[ 자료삭제 ] 수입지출 내역을 삭제하시겠습니까?"),
                      QStringLiteral("삭제확인"), ui::Icon::Question))
        return;
    if (check.outcome == Outcome::Deleted) {
        // The rules are applied again at the deletion itself, because the entry may have changed
        // while the question was open. A refusal leaves the row in the list.
        const moneybook::EntryDelete r = moneybook::deleteEntry(conn, slip, administrator());
        if (!r.message.isEmpty()) {
            ui::showMessage(r.message, r.title);
            return;
        }
    }
    // Deleted here or by another PC: the row leaves the list.
    if (pay_->locate(kKey, slip)) pay_->forgetCurrentRow();
    // The row that is current once the deleted one has left. Its key is read before the totals and
    // restored after them, so the position holds even if adding up the rows moves the cursor; with
    // the list now empty it is 0 and nothing is located.
    const int key = currentKey();
    Pay_Hap_Button1Click();
    returnTo(key);
}

// ---- other commands ---------------------------------------------------------------

void TMain_Pay_Form::RzBitBtn55Click() {
    std::unique_ptr<TPay_Search_Form> s(new TPay_Search_Form(this, workingDate_));
    ui::execModal(s.release());
}

void TMain_Pay_Form::RzBitBtn1Click() {
    auto* t = new TMain_Pay_Bank_Form(workingDate_, this);
    const bool done = ui::execModal(t) == QDialog::Accepted;
    // The two rows pass by the list: show them.
    if (done) RzBitBtn50Click();
}

void TMain_Pay_Form::RzBitBtn49Click() {
    if (!pay_->isOpen() || pay_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"));
        return;
    }
    ui::Grid_To_Excel(TOP_dbgd);
}

// The list must hold rows, although the print then reads its own with the query for the tag and
// the current filter.
void TMain_Pay_Form::Pay_PrintClick(int tag) {
    if (!pay_->isOpen() || pay_->isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 출력하고자 하는 자료가 없습니다.."),
                        kNoDataTitle);
        return;
    }
    // The menu actions are connected with plain connect, unlike most buttons, so the guard is
    // placed here.
    ui::runGuarded([&] {
        // The print's rows in a dataset of their own: the list stays as it is.
        db::Dataset rows(DM1->pFIBDatabase1, QStringLiteral("수입지출"));
        moneybook::openQuery(rows, moneybook::printQuery(tag, filter()));
        applyFormats(rows);
        // Must follow applyFormats, which sets the two-digit year of the grid: 5 March 2024 prints
        // as 2024-03-05 instead of 24-03-05.
        rows.setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yyyy-mm-dd"));
        report::ReportData data = report::standardReportData(*DM1, report::VariableScope::Preview);
        // The dataset is passed by address. It is declared before data and so outlives it, and
        // showTemplate is called while both exist.
        data.addDataset(QStringLiteral("수입지출"), &rows, reportAliases());
        preview::ShowOptions o;
        o.design = Print_RzCheckBox3->isChecked();
        o.parent = this;
        o.dimmed = Main_Form;
        preview::showTemplate(moneybook::printTemplate(tag), data, o);
    });
}

// Answers the templates from the controls and panels themselves, so a printed balance has the same
// figure and format as the screen: eJun_Pay_1 is the amount brought forward, eJun_Pay_2 the
// difference and eJun_Pay_3 the cumulative balance. An unknown name gives a null string.
QString TMain_Pay_Form::reportValue(const QString& name) const {
    if (name == QLatin1String("Pay_Date1")) return DateEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("Pay_Date2")) return DateEdit2->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("eJun_Pay_1")) return RzPanel174->text().trimmed();
    if (name == QLatin1String("eJun_Pay_2")) return RzPanel59->text().trimmed();
    if (name == QLatin1String("eJun_Pay_3")) return RzPanel55->text().trimmed();
    return {};
}

// ---- closing ------------------------------------------------------------------------

void TMain_Pay_Form::RzBitBtn46Click() { TMain_Form::closeSubScreen(this); }

// A pending edit is cancelled before the dataset is closed. The print hook is cleared here
// already, because WA_DeleteOnClose deletes the window later, and until then a report could still
// ask a window whose list is closed.
void TMain_Pay_Form::closeEvent(QCloseEvent* event) {
    if (pay_->editing()) pay_->cancel();
    pay_->close();
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    report::printEnvironment().cashBookValue = nullptr;
    event->accept();
}

// Passes the start and end of hovering over a button to the main window, and does nothing without
// one. The event itself is not consumed: the base class result is returned, so the button still
// reacts as usual.
bool TMain_Pay_Form::eventFilter(QObject* watched, QEvent* event) {
    if (Main_Form && (event->type() == QEvent::Enter || ui::endsHover(event))) {
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            if (event->type() == QEvent::Enter)
                Main_Form->bt_JPSSMouseEnter(w);
            else
                Main_Form->bt_JPSSMouseLeave(w);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vimbo::ledgers
