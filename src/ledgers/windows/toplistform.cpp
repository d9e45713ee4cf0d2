/*
 * Lists the slips of a day or period in a dialog where rows can be marked, statements printed for
 * the marked sales and the customer window moved to a slip. Each search hands its result to a
 * dataset without a connection, so marks live only in that copy and vanish with the next search.
 * Moving and printing both go through jumpTo(), which reloads the customer and slip datasets
 * shared through DM1. Printing also fills DM1's memory tables and records each printed slip in the
 * database. DM1 must exist before the window is created, because the constructor ends by running
 * the first search.
 */
#include "ledgers/windows/toplistform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/payment/printmemory.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/preview/renderer.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/namedwidgets.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "customers/slipsearch.h"
#include "ledgers/sliplist.h"
#include "sales/slipprint.h"

namespace vimbo::ledgers {

namespace sl = sliplist;

namespace {

const QString kNoCustomer = QStringLiteral("[자료없음] 찾고자 하는 거래처/업체가 없습니다.");
const QString kNoDataTitle = QStringLiteral("자료없음");

using ui::button;

// Takes the date from the session and falls back to today when the text is not a valid yyyy-MM-dd
// date.
QDate workingDay() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// Dereferences the lookup directly, so use it only with names that DM1 is sure to hold.
db::Dataset& dataset(const char* name) { return *DM1->dataset(QString::fromLatin1(name)); }

// A value of the window's own rows; nothing reaches the database.
void setRowValue(db::Dataset& d, int row, const QString& field, const QVariant& value) {
    // The row becomes the current one and stays so afterwards. Callers that care about the
    // position have to restore it, as setMarks() does.
    d.moveTo(row);
    d.edit();
    d.setValue(field, value);
    d.post();
}

}  // namespace

TPanMae_TopList_Form::TPanMae_TopList_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_TopList_Form"));
    setWindowTitle(QStringLiteral("전체 목록보기"));
    // Has no connection because it never runs SQL of its own: setRows() fills it from the result
    // of sl::search().
    JibGae_Query1_2 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_2"), this);

    auto* grid = new QGridLayout(this);
    RzLabel1 = new QLabel(QStringLiteral("전표목록 리스트"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    cb_GB = new QComboBox(this);
    cb_GB->setObjectName(QStringLiteral("cb_GB"));
    // The search receives only the index of the chosen entry, so the order of kindFilters() has to
    // match what sl::search() expects.
    cb_GB->addItems(sl::kindFilters());
    eMemo = new QLineEdit(this);
    eMemo->setObjectName(QStringLiteral("eMemo"));
    eMemo->setMaxLength(30);
    DateEdit1 = new ui::DateBox(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new ui::DateBox(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    ui::setSearchDates({DateEdit1, DateEdit2});
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    RzBitBtn95 = button(this, "RzBitBtn95", QStringLiteral("전일"));
    RzBitBtn96 = button(this, "RzBitBtn96", QStringLiteral("당일"));
    RzBitBtn97 = button(this, "RzBitBtn97", QStringLiteral("익일"));
    RzBitBtn50 = button(this, "RzBitBtn50", QStringLiteral("확인"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("전체선택"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("선택취소"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("자료이동"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("거래명세서 인쇄"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("엑셀전환"));
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("닫기[F12]"));

    // Two rows of controls so the window fits a small screen.
    auto* filters = new QHBoxLayout;
    filters->addWidget(RzLabel1);
    filters->addStretch();
    filters->addWidget(new QLabel(QStringLiteral("구분"), this));
    filters->addWidget(cb_GB);
    filters->addWidget(new QLabel(QStringLiteral("메모"), this));
    filters->addWidget(eMemo);
    filters->addWidget(new QLabel(QStringLiteral("기간"), this));
    filters->addWidget(DateEdit1);
    filters->addWidget(new QLabel(QStringLiteral("~"), this));
    filters->addWidget(DateEdit2);
    filters->addWidget(new QLabel(QStringLiteral("까지"), this));
    grid->addLayout(filters, 0, 0);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {RzBitBtn95, RzBitBtn96, RzBitBtn97, RzBitBtn50}) commands->addWidget(b);
    commands->addStretch();
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5, RzBitBtn6})
        commands->addWidget(b);
    grid->addLayout(commands, 1, 0);

    DBGridEh1 = new ui::TkccxGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(sl::gridColumns(), sl::gridTitles());
    DBGridEh1->setDataSource(JibGae_Query1_2);
    // The marks and print flags show as ticks.
    DBGridEh1->getCellText = [this](int row, const QString& field, QString& text) {
        // Other columns keep the text the grid prepared. In the mark column an unmarked row shows
        // blank, not its stored value, and the index test covers the time before a result has
        // brought the column in.
        if (field != sl::kMarkColumn) return;
        const int c = JibGae_Query1_2->fieldIndex(field);
        text = c >= 0 && sl::marked(JibGae_Query1_2->valueAt(row, c)) ? QStringLiteral("√")
                                                                      : QString();
    };
    ui::tickPrintMarks(DBGridEh1);
    grid->addWidget(DBGridEh1, 2, 0);
    frozen_ = new ui::FrozenColumns(DBGridEh1, 2);
    RzLabel2 =
        new QLabel(QStringLiteral("[알림] 전표를 더블클릭하면, 선택/취소를 할수있습니다."), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    grid->addWidget(RzLabel2, 3, 0);
    resize(1100, 640);

    connect(RzBitBtn95, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn95Click);
    connect(RzBitBtn96, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn96Click);
    connect(RzBitBtn97, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn97Click);
    connect(RzBitBtn50, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn50Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPanMae_TopList_Form::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGridEh1, &ui::TkccxGrid::doubleClicked, this,
            &TPanMae_TopList_Form::DBGridEh1DblClick);
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    // Last, so the controls, connections and saved layout are in place when the first rows arrive.
    // It also gives the two date boxes their first value, the working day.
    RzBitBtn96Click();
}

// The child widgets are still alive here, since QWidget deletes them only after this body has run.
TPanMae_TopList_Form::~TPanMae_TopList_Form() { ui::Grid_Layout_Save(this); }

void TPanMae_TopList_Form::setDay(int offset) {
    // Counted from the working day, not from the day on show, so pressing the previous-day button
    // twice gives the same day. With working day 2024-03-01 an offset of -1 gives 2024-02-29. Both
    // ends get the same date, and the search reads them from the boxes.
    const QDate d = workingDay().addDays(offset);
    DateEdit1->setDate(d);
    DateEdit2->setDate(d);
    RzBitBtn50Click();
}

void TPanMae_TopList_Form::RzBitBtn96Click() { setDay(0); }
void TPanMae_TopList_Form::RzBitBtn95Click() { setDay(-1); }
void TPanMae_TopList_Form::RzBitBtn97Click() { setDay(1); }

void TPanMae_TopList_Form::RzBitBtn50Click() {
    ui::runGuarded([this] {
        // The period, kind and memo text are read from the controls on each run, so edits made
        // before the click take effect.
        db::QueryResult r = sl::search(*DM1->pFIBDatabase1, DateEdit1->date(), DateEdit2->date(),
                                       cb_GB->currentIndex(), eMemo->text());
        // Replaces all rows, and with them the marks set so far. The result is moved, so r must
        // not be used after this line.
        JibGae_Query1_2->setRows(std::move(r.columns), std::move(r.rows));
        // Set again after each search, because setRows() has just brought in a new set of columns.
        for (const char* c :
             {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1", "TOP_MAEIB_PAY", "MAEIB_MISU_PAY",
              "DCPAY_2", "TOPGITAN2", "TOPGITAN1", "PANMAEPAY", "NMONEY", "NCACHE", "BANGK",
              "GITAPAY4", "TOP_PANMAE_MISU_PAY", "TOP_MAEIB_MISU_PAY"})
            JibGae_Query1_2->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("#,###"));
        JibGae_Query1_2->setDisplayFormat(QStringLiteral("TOP_GITAPAY4_PER"),
                                          QStringLiteral("#,###.##"));
        for (const char* c : {"PANMAEDATE", "TOP_PANMAEDATE_2"})
            JibGae_Query1_2->setDisplayFormat(QString::fromLatin1(c), QStringLiteral("yy-mm-dd"));
        JibGae_Query1_2->first();
        frozen_->place();
    });
}

// Writes the same mark to each row. Doing so walks the current row down to the last one, hence the
// return to the first at the end.
void TPanMae_TopList_Form::setMarks(const QString& mark) {
    db::Dataset& d = *JibGae_Query1_2;
    if (d.isEmpty()) return;
    for (int r = 0; r < d.rowCount(); ++r) setRowValue(d, r, sl::kMarkColumn, mark);
    d.first();
}

void TPanMae_TopList_Form::RzBitBtn1Click() { setMarks(QStringLiteral("1")); }
void TPanMae_TopList_Form::RzBitBtn2Click() { setMarks(QStringLiteral("0")); }

void TPanMae_TopList_Form::DBGridEh1DblClick() {
    db::Dataset& d = *JibGae_Query1_2;
    // A negative number means there is no current row to toggle. recNo() counts from 0 like the
    // row argument of setRowValue(), so it is passed on unchanged.
    if (d.isEmpty() || d.recNo() < 0) return;
    setRowValue(d, d.recNo(), sl::kMarkColumn, sl::toggled(d.value(sl::kMarkColumn)));
}

// Loads the given customer, reloads the slip list and then looks for the slip in it. It shows its
// own messages and leaves closing the window to the caller. The shared datasets stay changed even
// when the slip is not found.
TPanMae_TopList_Form::Jump TPanMae_TopList_Form::jumpTo(int slipKey, int customerKey) {
    customers::hub::listCustomers(*DM1, {customerKey});
    db::Dataset& go = dataset("Go_Query1");
    customers::hub::reloadSlipList(*DM1, customers::hub::oldestFirst());
    if (!go.isOpen() || go.isEmpty()) {
        ui::showMessage(kNoCustomer, kNoDataTitle);
        return Jump::NoCustomer;
    }
    db::Dataset& top = dataset("PanTop_Query1");
    // locate() also makes the slip the current row of PanTop_Query1, which is what moves the
    // customer window.
    if (top.isOpen() && top.locate(QStringLiteral("PANMAE_TOP_COUNT"), slipKey)) return Jump::Found;
    // The hint about the range appears only if the slip was not found and the list holds more than
    // 50 rows: with 51 it is shown, with 50 the function returns without a message.
    if (top.isOpen() && top.rowCount() > 50)
        ui::showMessage(QStringLiteral("[자료범위] 전표는 최대 50개까지 보여줌니다, "
                                       "자료집계부분을 이용하시기 바랍니다."),
                        QStringLiteral("자료범위"));
    return Jump::NotListed;
}

void TPanMae_TopList_Form::RzBitBtn3Click() {
    ui::runGuarded([this] {
        db::Dataset& d = *JibGae_Query1_2;
        if (d.isEmpty()) {
            ui::showMessage(QStringLiteral("[자료없음] 자료가 없습니다..."), kNoDataTitle);
            return;
        }
        // Works on the current row and pays no heed to marks. If the customer or slip is not found
        // the window stays open, so another row can be tried.
        if (jumpTo(d.integer(QStringLiteral("PANMAE_TOP_COUNT")),
                   d.integer(QStringLiteral("GOGAEKCOUNT"))) == Jump::Found)
            close();
    });
}

// Prints one statement after another for the rows that are both marked and sales. Each slip is
// located, loaded, put into the memory tables, printed and only then recorded as printed.
void TPanMae_TopList_Form::RzBitBtn4Click() {
    ui::runGuarded([this] {
        db::Dataset& d = *JibGae_Query1_2;
        db::Connection& conn = *DM1->pFIBDatabase1;
        const settings::StatementPaper paper = settings::statementPaper();
        // Chosen once for the whole batch. The same paper setting later decides how many rows fit
        // on a half page, so template and row count stay in step.
        const QString file = sl::statementTemplate(paper) + QStringLiteral(".fr3");
        const int rows = d.rowCount();
        // The column positions are looked up once, before the loop. They stay valid because the
        // loop changes values but never loads new rows.
        const int mark = d.fieldIndex(sl::kMarkColumn);
        const int kind = d.fieldIndex(QStringLiteral("JUNPU_GUBUN_S"));
        const int keyColumn = d.fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
        const int customerColumn = d.fieldIndex(QStringLiteral("GOGAEKCOUNT"));
        for (int r = 0; r < rows; ++r) {
            // The kind is compared with its inner space, since trimmed() removes blanks only at
            // the ends. Marked rows of another kind are passed over without a message.
            if (!sl::marked(d.valueAt(r, mark)) ||
                d.valueAt(r, kind).toString().trimmed() != QStringLiteral("판 매"))
                continue;
            const int key = d.valueAt(r, keyColumn).toInt();
            // Puts the shared customer and slip datasets on this slip before the report data is
            // built from DM1. A slip that can't be located is skipped and the batch goes on.
            // Afterwards the customer window stands on the last slip tried.
            if (jumpTo(key, d.valueAt(r, customerColumn).toInt()) != Jump::Found) continue;
            const std::optional<sales::SlipPrintData> slip = sales::loadSlipPrintData(conn, key);
            if (!slip) continue;
            // Done for each slip before fillHalfPage() fills the tables again, so that lines of
            // the previous statement don't carry over.
            payment::resetSlipPrintTables(*DM1);
            sales::fillHalfPage(*slip, sales::halfPageRows(paper), dataset("kbmMemTable1"),
                                dataset("kbmMemTable2"), sales::HalfPageStyle::SlipList);
            report::ReportData data = report::standardReportData(*DM1);
            data.setVariable(QStringLiteral("명세서제목"), QStringLiteral("거 래 명 세 서"));
            // Marked only once the print went out; a missing template or a
            // failed print stops the batch (its message was shown).
            if (!preview::printTemplateDirect(file, data, this, false)) return;
            // The database is updated first, then the row on screen, so the flag shows without a
            // new search. If the second of three slips fails to print, the first stays recorded
            // and the third is not tried. The selection mark is left on, so another press prints
            // the slip again.
            sl::markPrinted(conn, key);
            setRowValue(d, r, QStringLiteral("T32LOGI"), QStringLiteral("1"));
        }
    });
}

void TPanMae_TopList_Form::RzBitBtn5Click() {
    ui::runGuarded([this] {
        // A search without hits leaves the list empty, and the user then gets a message and no
        // export.
        if (JibGae_Query1_2->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::Grid_To_Excel(DBGridEh1);
    });
}

void TPanMae_TopList_Form::keyPressEvent(QKeyEvent* event) {
    // With Shift, Ctrl or Alt held, F12 is not taken here and goes on to QDialog like other keys.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ledgers
