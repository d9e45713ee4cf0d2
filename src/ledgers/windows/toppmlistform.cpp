/*
 * Shows one customer's slips in a dialog, with a grid for sales and a grid for purchases that are
 * both built from one column table. The constructor makes the datasets, grids and buttons; a press
 * of RzBitBtn50 leads through fill to balancelist::walk, which returns the rows, the totals and
 * the start date. fill moves the rows into the dataset of the chosen page, then sets the display
 * formats, the footer and the frozen columns. The grid layout is loaded at the end of construction
 * and saved in the destructor.
 */
#include "ledgers/windows/toppmlistform.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/ui/datebox.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/namedwidgets.h"
#include "ledgers/balancelist.h"

namespace vimbo::ledgers {

namespace {

// Counts from the left of kColumns, so it covers PANMAEDATE and JUNPU_GUBUN_S; reordering that
// table changes which columns are meant.
constexpr int kFrozenColumns = 2;

// The grid's columns in order, with their titles; {side} is PM on the sales
// page and MI on the purchase page.
const char* const kColumns[][2] = {
    {"PANMAEDATE", "전표일자"},        {"JUNPU_GUBUN_S", "구분"},
    {"TOP_PANMAE_PAY", "판매금액"},    {"IBGUM_PAY1", "수금액"},
    {"DCPAY_1", "판매DC"},             {"TOP_{side}_T28N1", "{side_name}_누적액"},
    {"TOP_{side}_TOPGITAN3", "{side_name}_전미수금"},
    {"TOP_MAEIB_PAY", "구매금액"},     {"MAEIB_MISU_PAY", "지급액"},
    {"DCPAY_2", "구매DC"},             {"TOPGITAN2", "공급가"},
    {"TOPGITAN1", "세액"},             {"PANMAEPAY", "합계금액"},
    {"NMONEY", "현금결제"},            {"NCACHE", "카드결제"},
    {"BANGK", "통장어음"},             {"GITAPAY4", "판매이익"},
    {"TOP_GITAPAY4_PER", "이익률%"},   {"GITANAME2", "전표메모"},
    {"PANMAE_TOP_JUNPU_NAME", "전표번호"}, {"PANMAENAME", "거래내역"},
    {"TOP_SG_SERIALNUM", "전자세금SN"}, {"LOGIN_NAME", "작성자"},
    {"TOP_TEL1", "대표전화"},          {"TOP_GOGUBUN_S", "업체분류"},
    {"TOP_DAMDANGNAME_S", "영업담당"}, {"TOP_GO_JIYEG_S", "지역그룹"},
    {"TOP_PANMAE_MISU_PAY", "미수잔액"}, {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
    {"TOP_GOGAEKNAME", "거래처명"},    {"T32LOGI", "거래인쇄"},
    {"SAEGUM_PRINT", "세금인쇄"},
};

// fill hands this whole list to whichever dataset it has just filled, so the PM and the MI names
// both stand here although each grid has columns for one of them only.
const char* const kAmountColumns[] = {
    "TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_PM_T28N1", "TOP_PM_TOPGITAN3", "TOP_MI_T28N1",
    "TOP_MI_TOPGITAN3", "TOP_MAEIB_PAY", "MAEIB_MISU_PAY", "DCPAY_2", "TOPGITAN2", "TOPGITAN1",
    "PANMAEPAY", "NMONEY", "NCACHE", "BANGK", "GITAPAY4", "TOP_PANMAE_MISU_PAY",
    "TOP_MAEIB_MISU_PAY"};

using ui::button;

// Builds the grid of one page by filling in the placeholders of kColumns. With sales true,
// "TOP_{side}_T28N1" becomes "TOP_PM_T28N1" under the title "판매_누적액"; with sales false it becomes
// "TOP_MI_T28N1" under "구매_누적액". Entries without a placeholder are the same on both pages.
ui::TkccxGrid* makeGrid(QWidget* parent, const char* name, db::Dataset* ds, bool sales) {
    auto* g = new ui::TkccxGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    QStringList fields, titles;
    for (const auto& c : kColumns) {
        QString f = QString::fromUtf8(c[0]), t = QString::fromUtf8(c[1]);
        f.replace(QStringLiteral("{side}"), sales ? QStringLiteral("PM") : QStringLiteral("MI"));
        t.replace(QStringLiteral("{side_name}"), sales ? QStringLiteral("판매") : QStringLiteral("구매"));
        fields << f;
        titles << t;
    }
    // Fields and titles are matched by position, and fill sets its footer texts by column number,
    // so the order of kColumns must not change without changing fill too.
    g->setColumns(fields, titles);
    g->setDataSource(ds);
    ui::tickPrintMarks(g);
    return g;
}

}  // namespace

// The customer is fixed for the life of the window; another customer needs another window. Nothing
// is read from the database here: the grids get their rows only when RzBitBtn50 is pressed.
TTop_PM_List_fm::TTop_PM_List_fm(int customerKey, QWidget* parent)
    : QDialog(parent), customer_(customerKey) {
    setObjectName(QStringLiteral("Top_PM_List_fm"));
    setWindowTitle(QStringLiteral("판매전표-누적잔액"));
    Q_1 = new db::Dataset(nullptr, QStringLiteral("Q_1"), this);
    Q_2 = new db::Dataset(nullptr, QStringLiteral("Q_2"), this);

    auto* grid = new QGridLayout(this);
    RzLabel1 = new QLabel(QStringLiteral("전표목록 리스트"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    DateEdit1 = new ui::DateBox(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new ui::DateBox(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    ui::setSearchDates({DateEdit1, DateEdit2});
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The user cannot edit the period: the start is replaced by the walk's own start date in
        // fill, and the end stays as set below.
        d->setEnabled(false);
    }
    // A provisional start for the first walk. After a sales walk the box holds the date the walk
    // returned, and the next press passes that date in.
    DateEdit1->setDate(QDate(2000, 1, 1));
    // A working date that is empty or not in this pattern gives an invalid QDate, and the
    // computer's current date is taken instead.
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    DateEdit2->setDate(today.isValid() ? today : QDate::currentDate());
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("전월"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("당월"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("전전월"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3}) b->setEnabled(false);
    RzBitBtn50 = button(this, "RzBitBtn50", QStringLiteral("확인"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("닫기[F12]"));
    auto* top = new QHBoxLayout;
    top->addWidget(RzLabel1);
    top->addStretch();
    top->addWidget(DateEdit1);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(DateEdit2);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn50, RzBitBtn4}) top->addWidget(b);
    grid->addLayout(top, 0, 0);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    // Q_1 with DBGridEh1 is the sales pair and Q_2 with DBGridEh2 the purchase pair; fill relies
    // on this pairing, and on the sales page being tab 0.
    DBGridEh1 = makeGrid(this, "DBGridEh1", Q_1, true);
    DBGridEh2 = makeGrid(this, "DBGridEh2", Q_2, false);
    RzPageControl1->addTab(DBGridEh1, QStringLiteral("판매/수금-부분"));
    RzPageControl1->addTab(DBGridEh2, QStringLiteral("구매/지불-부분"));
    // Only the sales page is shown.
    RzPageControl1->setTabVisible(1, false);
    grid->addWidget(RzPageControl1, 1, 0);
    frozen1_ = new ui::FrozenColumns(DBGridEh1, kFrozenColumns);
    frozen2_ = new ui::FrozenColumns(DBGridEh2, kFrozenColumns);
    resize(1000, 600);

    connect(RzBitBtn50, &QPushButton::clicked, this, &TTop_PM_List_fm::RzBitBtn50Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &QDialog::close);
    // Comes after the widgets, their object names and the grid columns are in place, since it is
    // given the window as a whole and can work only on what exists by then.
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
}

// The destructor's body runs before QWidget deletes its children, so the grids still exist when
// their layout is saved.
TTop_PM_List_fm::~TTop_PM_List_fm() { ui::Grid_Layout_Save(this); }

// The tab index chooses the side, 0 being sales. With the other tab hidden the index stays 0, so a
// press fills the sales page.
void TTop_PM_List_fm::RzBitBtn50Click() {
    ui::runGuarded([this] { fill(RzPageControl1->currentIndex() == 0); });
}

// Walks the slips of one side and shows the result. The walk is finished before any widget or
// dataset is touched, so if it throws, the rows and footer of the last successful walk stay on
// screen.
void TTop_PM_List_fm::fill(bool sales) {
    balancelist::Walk w =
        balancelist::walk(*DM1->pFIBDatabase1, customer_,
                          sales ? balancelist::Side::Sales : balancelist::Side::Purchases,
                          DateEdit1->date(), DateEdit2->date());
    // The walk may start on another date than the one asked for, so the box is set to the date the
    // rows really begin from.
    if (sales) DateEdit1->setDate(w.from);
    db::Dataset* ds = sales ? Q_1 : Q_2;
    // The rows are handed over with std::move; after this line only the totals of w may be read.
    ds->setRows(w.columns, std::move(w.rows));
    for (const char* c : kAmountColumns) ds->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,###"));
    ds->setDisplayFormat(QStringLiteral("TOP_GITAPAY4_PER"), QStringLiteral("#,###.##"));
    // Dataset patterns write the month in lower case, unlike the Qt pattern "yyyy-MM-dd" of the
    // date boxes.
    ds->setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
    ds->setDisplayFormat(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yyyy-mm-dd"));
    ds->last();
    ui::TkccxGrid* g = sales ? DBGridEh1 : DBGridEh2;
    // The numbers are positions in kColumns. On the sales page 2 is TOP_PANMAE_PAY, 3 is
    // IBGUM_PAY1, 4 is DCPAY_1 and 5 is TOP_PM_T28N1, so each total stands under its own column.
    g->setFooterText(0, sales ? QStringLiteral("판매금액") : QStringLiteral("구매금액"));
    g->setFooterText(2, balancelist::footerText(w.amount));
    g->setFooterText(3, balancelist::footerText(w.paid));
    g->setFooterText(4, balancelist::footerText(w.discount));
    g->setFooterText(5, balancelist::footerText(double(w.balance)));
    (sales ? frozen1_ : frozen2_)->place();
}

// Closes on F12 alone. With Shift, Ctrl or Alt held the key goes on to QDialog, as do all other
// keys, which keeps Escape working.
void TTop_PM_List_fm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
