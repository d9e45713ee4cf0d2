/*
 * Gathers the sales of a period into one row per customer and VAT mode and issues the ticked rows,
 * either saved and printed on paper or sent electronically. The base class fills a table held by
 * DM1 from a search, and the two windows derived from it read their rows back from that table, so
 * ticks and changes live there. The slips behind each row stay in a map beside the table and are
 * joined to the rows again on reading. The request of the last search is kept with the list,
 * because saving and sending must use the period the rows were summed for. Each window creates its
 * widgets and hands them to the base before the form is started, which ends in a first search.
 */
#include "taxinvoice/windows/batchissueform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/payment/printmemory.h"
#include "core/preview/output.h"
#include "core/preview/showreport.h"
#include "core/printtables.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridexcel.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/radiogroup.h"
#include "core/ui/subscreen.h"
#include "core/ui/theme.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowshell.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "customers/windows/pickers.h"
#include "platform/taxagent.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/invoiceformkit.h"
#include "taxinvoice/windows/saegummierror.h"
#include "ui_mainsaegumprintform.h"
#include "ui_mainsaegumprintjjform.h"

namespace vimbo::taxinvoice {

namespace {

// Stands for "no date". It is the minimum of each date box, and Qt shows the special value text,
// here a blank, in place of the minimum, so a box can look empty while it still holds a valid
// QDate.
const QDate kEmptyDate(1900, 1, 1);
const QString kListTable = QStringLiteral("SaeGum_P_LIST_kbmMemTable1");

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// An emptied box gives an invalid QDate, which is what request() tests for before it falls back on
// the working date.
QDate dateOf(const QDateEdit* e) { return e->date() == kEmptyDate ? QDate() : e->date(); }

// Rounds to whole units and groups with commas whatever the system locale is: 1234567.4 becomes
// "1,234,567 ", with a space at the end.
QString moneyText(double v) { return QLocale(QLocale::English).toString(v, 'f', 0) + u' '; }

// Go_Query1 on the customer and PanTop_Query1 on the invoice, without the
// customer window (the batch window closed it).
void relocate(int customerKey, int invoiceKey, bool oldestFirst) {
    db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
    go.close();
    go.setSelectSql(QStringLiteral("Select * From GoGaek Where (GoGaekCount = :A_GoGaekCount)"));
    go.setParam(QStringLiteral("A_GoGaekCount"), customerKey);
    go.open();
    customers::hub::locateSlip(*DM1, invoiceKey, oldestFirst);
}

}  // namespace

// Only the kind is stored here. The widgets do not exist until the derived constructor has run
// setupUi, so the rest of the set-up waits for start().
BatchIssueForm::BatchIssueForm(bool electronic, QWidget* parent)
    : QWidget(parent), electronic_(electronic) {}

BatchIssueForm::~BatchIssueForm() {
    // Child widgets live until the QWidget destructor runs, so the grid can still be read here
    // although the derived part of the form is already gone. The panel may sit inside the main
    // window, where deleting this form would not take it along, so it is deleted explicitly.
    ui::Grid_Layout_Save(this);
    ui::deletePanelShownElsewhere(this, SUB_RzPanel1);
}

// The table belongs to DM1 and is found by name at each call; the form does not own it, and both
// windows work on the same one.
db::Dataset* BatchIssueForm::list() const { return DM1->dataset(kListTable); }

// Sets the defaults, the columns and the signals shared by both windows, whose own buttons are
// passed in. The search near the end reads the boxes through request(), so their defaults have to
// be set before it.
void BatchIssueForm::start(const QDate& workingDate, QPushButton* confirm, QPushButton* previous,
                           QPushButton* current, QPushButton* find, QPushButton* all,
                           QPushButton* none, QPushButton* excel, QPushButton* close) {
    workingDate_ = workingDate.isValid() ? workingDate : QDate::currentDate();
    for (QDateEdit* d : {SaeGum_RzDateTimeEdit1, SaeGum_RzDateTimeEdit2, issueDate}) {
        d->setMinimumDate(kEmptyDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(workingDate_);
        d->installEventFilter(this);
    }
    ui::setSearchDates({SaeGum_RzDateTimeEdit1, SaeGum_RzDateTimeEdit2});
    Go_RzEdit1->installEventFilter(this);
    ComboBox1->setItemIndex(0);
    RzComboBox2->setCurrentIndex(0);
    P_CB->setChecked(true);

    // Fields and titles are paired by position, so a column added to one list must be added to the
    // other at the same place. The electronic window puts its extra column ninth in both, which
    // gives 16 columns against 15 on paper.
    QStringList fields{QStringLiteral("SEL_PRINT7"),    QStringLiteral("TOPGITAS3"),
                       QStringLiteral("GOGAEKNAME"),    QStringLiteral("TOP_TOPGITAN2"),
                       QStringLiteral("TOP_TOPGITAN1"), QStringLiteral("TOP_PANMAE_PAY"),
                       QStringLiteral("SAUPNO"),        QStringLiteral("SAUPNAME")};
    QStringList titles{QStringLiteral("인쇄여부"), QStringLiteral("과세구분"),
                       QStringLiteral("거래처명"), QStringLiteral("공급가"),
                       QStringLiteral("세액"),     QStringLiteral("합계금액"),
                       QStringLiteral("사업자No"), QStringLiteral("대표자명")};
    if (electronic_) {
        fields << QStringLiteral("SAEGUM_BU_NO");
        titles << QStringLiteral("종사업장");
    }
    fields << QStringLiteral("UPTAE") << QStringLiteral("JONGMUK") << QStringLiteral("NAME2")
           << QStringLiteral("ADDR1") << QStringLiteral("ADDR2") << QStringLiteral("GITA1")
           << QStringLiteral("GO_JUMIN_NO");
    titles << QStringLiteral("업태") << QStringLiteral("종목") << QStringLiteral("e-메일")
           << QStringLiteral("주소1") << QStringLiteral("주소2") << QStringLiteral("참고사항")
           << QStringLiteral("주민등록No");
    DBGridEh2->setDataSource(list());
    DBGridEh2->setColumns(fields, titles);
    // The issue mark shows as the program's other lists show a mark: a tick or nothing.
    DBGridEh2->getCellText = [this](int row, const QString& field, QString& text) {
        if (field.compare(QLatin1String("SEL_PRINT7"), Qt::CaseInsensitive) != 0) return;
        const db::Dataset* l = list();
        const int c = l ? l->fieldIndex(field) : -1;
        const bool ticked =
            c >= 0 && l->valueAt(row, c).toString().trimmed() == QLatin1String("Yes");
        text = ticked ? QStringLiteral("√") : QString();
    };

    connect(confirm, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn64Click);
    connect(previous, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn95Click);
    connect(current, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn96Click);
    connect(find, &QPushButton::clicked, this, &BatchIssueForm::Go_RzBitBtn1Click);
    connect(all, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn2Click);
    connect(none, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn3Click);
    connect(excel, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn63Click);
    connect(close, &QPushButton::clicked, this, &BatchIssueForm::RzBitBtn54Click);
    connect(DBGridEh2, &ui::TkccxGrid::doubleClicked, this, &BatchIssueForm::DBGridEh2DblClick);
    // The categories are read anew each time the list drops down, so a category added while the
    // window is open can be chosen without reopening it.
    if (auto* c = qobject_cast<ui::DropDownComboBox*>(Go_GuBun_RzComboBox1))
        connect(c, &ui::DropDownComboBox::dropDown, this, &BatchIssueForm::refillCategories);
    for (QPushButton* b : findChildren<QPushButton*>()) ui::installHoverEmphasis(b, true);
    // F12 closes wherever the focus is, also while the panel sits in the main window.
    for (QWidget* w : SUB_RzPanel1->findChildren<QWidget*>()) w->installEventFilter(this);
    SUB_RzPanel1->installEventFilter(this);

    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
    // The first search fills the list with the sales of the working date alone, since both ends of
    // the period were set to it above.
    RzBitBtn64Click();
    // The focus is set from the event loop, after the caller has had the chance to show the form.
    QTimer::singleShot(0, SaeGum_RzDateTimeEdit1, [d = SaeGum_RzDateTimeEdit1] { d->setFocus(); });
}

bool BatchIssueForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F12 counts only without modifiers. Returning true swallows the key, so the widget that
        // had the focus does not act on it as well.
        if (k->key() == Qt::Key_F12 && k->modifiers() == Qt::NoModifier) {
            RzBitBtn54Click();
            return true;
        }
        // Qt reports the Enter key of the main keyboard as Key_Return and the one of the number
        // pad as Key_Enter; both start the customer lookup.
        if (watched == Go_RzEdit1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            Go_RzBitBtn1Click();
            return true;
        }
    }
    // With 17 May as the working date, an emptied start or issue date becomes 1 May and an emptied
    // end date becomes 17 May. The event is passed on below, so the box still handles the loss of
    // focus itself.
    if (event->type() == QEvent::FocusOut) {
        // An emptied date is filled again when it is left.
        if (watched == SaeGum_RzDateTimeEdit1 || watched == issueDate) {
            auto* d = static_cast<QDateEdit*>(watched);
            if (d->date() == kEmptyDate) d->setDate(firstOfMonth(workingDate_));
        } else if (watched == SaeGum_RzDateTimeEdit2 &&
                   SaeGum_RzDateTimeEdit2->date() == kEmptyDate) {
            SaeGum_RzDateTimeEdit2->setDate(workingDate_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the boxes as they stand now. The period has a fallback for empty dates, needed when a
// search runs while the emptied box still has the focus. The issue date has none and may come out
// invalid.
BatchRequest BatchIssueForm::request() const {
    BatchRequest q;
    q.from = dateOf(SaeGum_RzDateTimeEdit1);
    q.to = dateOf(SaeGum_RzDateTimeEdit2);
    if (!q.from.isValid()) q.from = firstOfMonth(workingDate_);
    if (!q.to.isValid()) q.to = workingDate_;
    q.issueDate = dateOf(issueDate);
    // A combo box without a selection reports -1, which is read as the first mode.
    q.mode = ComboBox1->itemIndex() < 0 ? 0 : ComboBox1->itemIndex();
    q.excludeIssued = P_CB->isChecked();
    q.name = Go_RzEdit1->text();
    // The first entry, or no selection, means no limit by category; only a later entry passes its
    // text on.
    q.category =
        Go_GuBun_RzComboBox1->currentIndex() > 0 ? Go_GuBun_RzComboBox1->currentText() : QString();
    q.electronic = electronic_;
    return q;
}

// The period and the filters come from the last search, since the rows were summed under them;
// only the issue date is taken from its box as it stands now. If the list was built for March and
// the boxes are then set to April, saving still works on March. Before a first search has
// succeeded, the boxes are used.
BatchRequest BatchIssueForm::listedRequest() const {
    BatchRequest q = listRequest_.value_or(request());
    q.issueDate = request().issueDate;
    return q;
}

// Rebuilds the rows from the table, so the ticks set in the grid are included. The position in the
// vector equals the row in the table, and saveTicked and the sending loop rely on this when they
// write back or remove by index.
std::vector<BatchRow> BatchIssueForm::rows() const {
    std::vector<BatchRow> out;
    const db::Dataset* l = list();
    if (!l->isOpen()) return out;
    const QStringList names = l->fieldNames();
    for (int r = 0; r < l->rowCount(); ++r) {
        QVariantMap v;
        // Names are put in upper case so that the lookup by key does not depend on how the table
        // spells its columns.
        for (int c = 0; c < names.size(); ++c) v.insert(names[c].toUpper(), l->valueAt(r, c));
        out.push_back(batchRowFrom(v));
        // A customer can have several rows with different VAT modes, so the customer key alone
        // would not find the right slips.
        const auto it = listedSlips_.find({out.back().customerKey, out.back().vatMode});
        if (it != listedSlips_.end()) out.back().slips = it->second;
    }
    return out;
}

// Leaves the table positioned on the written row. Values the table has no column for are skipped.
void BatchIssueForm::writeRow(int row, const BatchRow& values) {
    db::Dataset* l = list();
    l->moveTo(row);
    l->edit();
    const QVariantMap v = batchRowValues(values);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (l->hasField(it.key())) l->setValue(it.key(), it.value());
    l->post();
}

// No selection, -1, counts as the first entry. The index goes into the saved and printed paper
// invoice, and the electronic window reads 1 as a receipt.
int BatchIssueForm::claim() const { return std::max(0, RzComboBox2->currentIndex()); }

void BatchIssueForm::showList(const BatchList& l) {
    payment::prepareTaxInvoiceListTable(*DM1);
    std::vector<db::ColumnInfo> columns = printTableColumns(kListTable);
    std::vector<db::Row> data;
    data.reserve(l.rows.size());
    for (const BatchRow& r : l.rows) {
        const QVariantMap v = batchRowValues(r);
        db::Row row;
        // The cells must follow the order of the columns, so each is fetched by column name. A
        // name the row does not supply gives an empty QVariant, which keeps the later cells in
        // their places.
        for (const db::ColumnInfo& c : columns) row.push_back(v.value(c.name));
        data.push_back(std::move(row));
    }
    list()->setRows(std::move(columns), std::move(data));
    list()->first();
    // Emptied first, so that groups of an earlier search do not leave their slips behind.
    listedSlips_.clear();
    for (const BatchRow& r : l.rows) listedSlips_[{r.customerKey, r.vatMode}] = r.slips;
    // "검색수" counts the rows listed: a group passed over (issued already,
    // a branch its head office sums) is not in the list and not counted.
    L_Count->setText(QString::number(list()->rowCount()) + QStringLiteral(" 건"));
    L_Supply->setText(moneyText(l.supply));
    L_Vat->setText(moneyText(l.vat));
    L_Total->setText(moneyText(l.total));
}

// The rows below move up by one, so the next row then has the index just removed. The sending loop
// must not advance after this call.
void BatchIssueForm::removeSentRow(int row) {
    db::Dataset* l = list();
    l->moveTo(row);
    l->remove();
}

// Adds the amounts up from the table again, ticked or not, because the sums that came with the
// search still include rows that have since been sent and removed.
void BatchIssueForm::showSums() {
    double supply = 0, vat = 0, total = 0;
    for (const BatchRow& r : rows()) {
        supply += r.supply;
        vat += r.vat;
        total += r.total;
    }
    L_Count->setText(QString::number(list()->rowCount()) + QStringLiteral(" 건"));
    L_Supply->setText(moneyText(supply));
    L_Vat->setText(moneyText(vat));
    L_Total->setText(moneyText(total));
}

void BatchIssueForm::RzBitBtn64Click() {
    guard([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor also when the search throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        const BatchRequest q = request();
        const BatchList l = buildBatchList(*DM1->pFIBDatabase1, q);
        // Stored only once the search has succeeded. If it throws, the old rows and the request
        // they were built from stay together.
        listRequest_ = q;
        listHasGroups_ = l.groups > 0;
        showList(l);
    });
}

// Going to the first of the month before subtracting avoids trouble with short months. A working
// date of 31 March 2024 gives 1 February, and adding 29 - 1 days gives 29 February as the end.
void BatchIssueForm::RzBitBtn95Click() {
    const QDate first = firstOfMonth(workingDate_).addMonths(-1);
    SaeGum_RzDateTimeEdit1->setDate(first);
    SaeGum_RzDateTimeEdit2->setDate(first.addDays(first.daysInMonth() - 1));
    RzBitBtn64Click();
}

// The period ends on the working date, not on the last day of the month.
void BatchIssueForm::RzBitBtn96Click() {
    SaeGum_RzDateTimeEdit1->setDate(firstOfMonth(workingDate_));
    SaeGum_RzDateTimeEdit2->setDate(workingDate_);
    RzBitBtn64Click();
}

void BatchIssueForm::Go_RzBitBtn1Click() {
    guard([&] {
        const bool found = customers::pickCustomerBySimilarName(this, Go_RzEdit1->text());
        const db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        // The picker leaves its choice in Go_Query1, from which the full name is taken. Without a
        // choice the box is emptied. The list itself does not change until the next search.
        Go_RzEdit1->setText(found && go->isOpen() && !go->isEmpty()
                                ? go->text(QStringLiteral("GOGAEKNAME"))
                                : QString());
    });
}

void BatchIssueForm::refillCategories() {
    guard([&] {
        const QStringList items =
            customers::hub::filterValues(*DM1->pFIBDatabase1, customers::hub::FilterKind::Category);
        // Clearing and refilling would otherwise announce changes of the selection that the user
        // did not make. If there are no items the index stays at -1, which request() reads as no
        // category.
        QSignalBlocker block(Go_GuBun_RzComboBox1);
        Go_GuBun_RzComboBox1->clear();
        Go_GuBun_RzComboBox1->addItems(items);
        Go_GuBun_RzComboBox1->setCurrentIndex(0);
    });
}

void BatchIssueForm::DBGridEh2DblClick() {
    guard([&] {
        db::Dataset* l = list();
        if (!l->isOpen() || l->isEmpty()) return;
        // Works on the current record of the table. Whatever is not exactly "Yes" counts as
        // unticked, so a blank mark turns into "Yes" at the first double click.
        const bool ticked = l->text(QStringLiteral("SEL_PRINT7")) == QLatin1String("Yes");
        l->edit();
        l->setValue(QStringLiteral("SEL_PRINT7"),
                    ticked ? QStringLiteral("No") : QStringLiteral("Yes"));
        l->post();
    });
}

void BatchIssueForm::setAllTicks(bool ticked) {
    guard([&] {
        db::Dataset* l = list();
        if (!l->isOpen() || l->isEmpty()) return;
        // The loop moves the current record through the whole table, so the position is noted here
        // and restored at the end.
        const int at = l->recNo();
        for (int r = 0; r < l->rowCount(); ++r) {
            l->moveTo(r);
            l->edit();
            l->setValue(QStringLiteral("SEL_PRINT7"),
                        ticked ? QStringLiteral("Yes") : QStringLiteral("No"));
            l->post();
        }
        l->moveTo(at);
    });
}

void BatchIssueForm::RzBitBtn2Click() { setAllTicks(true); }
void BatchIssueForm::RzBitBtn3Click() { setAllTicks(false); }

void BatchIssueForm::RzBitBtn63Click() {
    guard([&] {
        const db::Dataset* l = list();
        if (!l->isOpen() || l->isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"), ui::Icon::Information);
            return;
        }
        ui::Grid_To_Excel(DBGridEh2);
    });
}

void BatchIssueForm::RzBitBtn54Click() { TMain_Form::closeSubScreen(this); }

void BatchIssueForm::closeEvent(QCloseEvent* event) {
    ui::releaseSubScreen(this);
    Sub_Screen_Name.clear();
    event->accept();
}

// ---- paper --------------------------------------------------------------------------------

TMain_SaeGum_Print_Form::TMain_SaeGum_Print_Form(QWidget* parent, const QVariantMap& args)
    : BatchIssueForm(false, parent), ui(std::make_unique<Ui::TMain_SaeGum_Print_Form>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Main_SaeGum_Print_Form"));
    // The order matters: setupUi creates the widgets, takeWidgets passes the shared ones to the
    // base, and the issue date box, which has another name in each window, is set by hand because
    // start() configures it together with the other dates.
    takeWidgets(*ui);
    issueDate = ui->SaeGum_RzDateTimeEdit3;
    ui->RadioGroup1_7->setItemIndex(0);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TMain_SaeGum_Print_Form::RzBitBtn1Click);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, &TMain_SaeGum_Print_Form::RzBitBtn5Click);
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, &TMain_SaeGum_Print_Form::RzBitBtn4Click);
    startWith(*ui, args);
}

// Defined where the Ui class is complete, as the unique_ptr needs its full type to delete it.
TMain_SaeGum_Print_Form::~TMain_SaeGum_Print_Form() = default;

namespace {
// Only the second paper choice, index 1, passes false as the first argument; no selection counts
// like the first choice. The second argument is true unless the option is "1".
QString paperTemplate(int paper) {
    return invoiceTemplate(
        paper != 1, settings::option(QStringLiteral("P_SAUPJA_GUBUN12")) != QLatin1String("1"));
}
}  // namespace

void TMain_SaeGum_Print_Form::RzBitBtn1Click() {
    guard([&] {
        // The checks that can stop the press come before saveTicked, because invoices it has
        // written stay written even when the print then fails.
        if (auto r = checkBatchPrint(listHasGroups_, issueDate->text().trimmed(), rows())) {
            ui::showMessage(r->message, r->caption, ui::Icon::Information);
            return;
        }
        // A missing template is reported before anything is written.
        const QString file = paperTemplate(ui->RadioGroup1_7->itemIndex());
        if (!QFileInfo::exists(report::templatePath(file))) {
            fillInvoicePrint(*DM1, {});
            preview::printTemplateDirect(file, invoiceReportData(*DM1), this);
            return;
        }
        // Every invoice goes straight to the printer: none is written without one.
        if (!printerReadyBeforeSave(true)) return;
        // False means that nothing was saved and at least one row was declined, so the press ends
        // without printing.
        if (!saveTicked()) return;
        printTicked(true);
    });
}

void TMain_SaeGum_Print_Form::RzBitBtn5Click() {
    // The result only tells whether a print should follow, so it is not needed here.
    guard([&] { saveTicked(); });
}

// Saves the ticked rows one at a time, so a failure further down leaves the earlier invoices in
// place. The rows are read once at the start; their indexes stay valid because rows are rewritten
// here but not removed. A declined or refused row loses its tick in the table, and since
// printTicked reads the ticks from there, this is what keeps it from the printer.
bool TMain_SaeGum_Print_Form::saveTicked() {
    const BatchRequest q = listedRequest();
    const std::vector<BatchRow> all = rows();
    int lastCustomer = 0, lastInvoice = 0, saved = 0, declined = 0;
    QStringList refusals;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i].ticked) continue;
            BatchSaved s = savePaperBatchRow(*DM1->pFIBDatabase1, q, all[i], claim());
            BatchRow row = all[i];
            if (!s.askFirst.isEmpty()) {
                // Its slips were in an earlier electronic invoice: only a yes
                // writes it; a no leaves it unwritten and unprinted.
                QApplication::restoreOverrideCursor();
                const bool yes =
                    ui::askYesNo(QStringLiteral("[ 거래처 ] %1\r\r").arg(row.name) + s.askFirst,
                                 kEarlierCaption, ui::Icon::Warning);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (!yes) {
                    row.ticked = false;
                    writeRow(int(i), row);
                    ++declined;
                    continue;
                }
                // The second call repeats the save with the confirmation. Its result replaces the
                // first, so a refusal that comes only now is still caught below.
                s = savePaperBatchRow(*DM1->pFIBDatabase1, q, all[i], claim(), true);
            }
            if (!s.refusal.isEmpty()) {
                // Not written: not printed either.
                row.ticked = false;
                writeRow(int(i), row);
                refusals << row.name + QStringLiteral(": ") + s.refusal;
                continue;
            }
            // The number goes back into the table so that printTicked, which reads the rows again,
            // has it for the print.
            row.slipNumber = s.slipNumber;
            writeRow(int(i), row);
            ++saved;
            lastCustomer = row.customerKey;
            lastInvoice = s.key;
            // Lets the window repaint between rows while holding back clicks and keys, so that no
            // second save can start in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // Invoices saved before the exception remain, so the customer and the invoice list are
        // moved to the last of them before the error goes on to the caller.
        if (lastInvoice) relocate(lastCustomer, lastInvoice, customers::hub::oldestFirst());
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (lastInvoice) relocate(lastCustomer, lastInvoice, customers::hub::oldestFirst());
    if (!refusals.isEmpty())
        ui::showMessage(refusals.join(QStringLiteral("\r\r")), kConflictCaption, ui::Icon::Warning);
    // Every invoice declined at the question: nothing to print or call saved.
    return saved > 0 || declined == 0;
}

void TMain_SaeGum_Print_Form::RzBitBtn4Click() {
    guard([&] { printTicked(false); });
}

void TMain_SaeGum_Print_Form::printTicked(bool justSaved) {
    const BatchRequest q = request();
    const QString kind = settings::option(QStringLiteral("P_SAUPJA_GUBUN12"));
    const QString file = paperTemplate(ui->RadioGroup1_7->itemIndex());
    int printed = 0;
    for (const BatchRow& row : rows()) {
        if (!row.ticked) continue;
        // After the save a print that fails says what stays saved and what went out.
        std::optional<report::PrintFailureNote> note;
        // The note lives until the end of this pass and so covers both the filling and the
        // printing of this invoice. If the third of five fails, printed is 2 and the text says
        // that all were saved and 2 were printed.
        if (justSaved)
            note.emplace(printed == 0 ? kSavedNotPrintedNote
                                      : QStringLiteral("선택한 세금계산서는 모두 저장했고, 그중 "
                                                       "%1건은 인쇄했습니다. \"인쇄만함\"은 "
                                                       "선택한 세금계산서를 모두 다시 "
                                                       "인쇄합니다.")
                                            .arg(printed));
        fillInvoicePrint(*DM1, paperBatchPrintRow(q, row, claim(), kind));
        // The first print that does not succeed ends the run, without the closing message and
        // without trying the remaining rows.
        if (!preview::printTemplateDirect(file, invoiceReportData(*DM1), this, false)) return;
        ++printed;
    }
    ui::showMessage(kSavedMessage, kSavedTitle, ui::Icon::Information);
}

// ---- electronic ---------------------------------------------------------------------------

TMain_SaeGum_Print_JJ_Form::TMain_SaeGum_Print_JJ_Form(QWidget* parent, const QVariantMap& args)
    : BatchIssueForm(true, parent), ui(std::make_unique<Ui::TMain_SaeGum_Print_JJ_Form>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Main_SaeGum_Print_JJ_Form"));
    takeWidgets(*ui);
    issueDate = ui->DateEdit1;
    connect(ui->RzBitBtn10, &QPushButton::clicked, this,
            &TMain_SaeGum_Print_JJ_Form::RzBitBtn10Click);
    connect(ui->RzBitBtn15, &QPushButton::clicked, this,
            &TMain_SaeGum_Print_JJ_Form::RzBitBtn15Click);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this,
            &TMain_SaeGum_Print_JJ_Form::RzBitBtn5Click);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this,
            &TMain_SaeGum_Print_JJ_Form::RzBitBtn6Click);
    startWith(*ui, args);
}

TMain_SaeGum_Print_JJ_Form::~TMain_SaeGum_Print_JJ_Form() = default;

bool TMain_SaeGum_Print_JJ_Form::agentInstalled() {
    // Shows its own message when the agent is absent, so the buttons that call it simply return on
    // false.
    if (platform::taxInvoiceAgentInstalled()) return true;
    ui::showMessage(platform::agentNotInstalledMessage(), ui::Icon::Warning);
    return false;
}

void TMain_SaeGum_Print_JJ_Form::RzBitBtn15Click() {
    guard([&] {
        if (!agentInstalled()) return;
        // The returned text is empty when the update went well and otherwise holds the reason to
        // show.
        const QString failed =
            agentSelfUpdateWithin(ui::windowWaiter(this, ui::kAgentWaitText), readAccount());
        if (!failed.isEmpty()) ui::showMessage(failed, ui::Icon::Warning);
    });
}

// Sends the ticked rows one by one from the top. An accepted row leaves the table at once, while
// refused and declined rows stay in it with their ticks. After a stop, pressing again therefore
// takes up what is still listed instead of what was already accepted.
void TMain_SaeGum_Print_JJ_Form::RzBitBtn10Click() {
    guard([&] {
        if (!agentInstalled()) return;
        const Account account = readAccount();
        if (auto r = checkOwnAccount(account)) {
            ui::showMessage(r->message, r->caption, ui::Icon::Information);
            // The settings window closes every sub-screen, this one too: it
            // runs once this handler has returned.
            QTimer::singleShot(0, Main_Form, [] {
                if (Main_Form) Main_Form->N34Click();
            });
            return;
        }
        // Nothing to send: say how to choose, before the agent is asked anything.
        if (auto r = checkBatchSend(issueDate->text(), rows())) {
            ui::showMessage(r->message, r->caption, ui::Icon::Information);
            return;
        }
        // However the send ends, the footer follows the list.
        struct FollowList {
            TMain_SaeGum_Print_JJ_Form* form;
            ~FollowList() { form->showSums(); }
        } follow{this};
        // The agent's update first; an agent that does not answer at all ends
        // the press with its one message.
        bool down = false;
        const QString updateFailed =
            agentSelfUpdateWithin(ui::windowWaiter(this, ui::kAgentWaitText), account,
                                  QDeadlineTimer(platform::kAgentCeilingMs), &down);
        if (down) {
            ui::showMessage(updateFailed + batchNothingSentNote(), ui::Icon::Warning);
            return;
        }
        // An update that failed although the agent answered is only a warning, and the sending
        // goes on.
        if (!updateFailed.isEmpty()) ui::showMessage(updateFailed, ui::Icon::Warning);
        TSaeGumMi_Error report(this);
        // Each ticked row has its own ceiling.
        QStringList blocks;
        int refused = 0, issued = 0;
        // The refused rows' result blocks, shown however the press ends: first
        // what they mean for their slips, then the service's reasons.
        auto showRefused = [&] {
            if (blocks.isEmpty()) return;
            ui::showMessage(batchRefusedMessage(refused), kRefusedCaption, ui::Icon::Warning);
            report.showReport(blocks);
            report.exec();
            // Emptied once shown, so that a later call does not bring the same refusals up again.
            blocks.clear();
            refused = 0;
        };
        // How many were issued, said before what stopped the press.
        auto issuedSoFar = [&] {
            return issued > 0
                       ? QStringLiteral("\r\r(이번에 발행한 전자세금계산서: %1건)").arg(issued)
                       : QString();
        };
        const BatchRequest q = listedRequest();
        const bool receipt = claim() == 1;
        db::Dataset* l = list();
        // The index moves only when a row stays. With A, B and C ticked and A accepted, B slides
        // to index 0 and is taken next; advancing would skip it. The row count and the rows are
        // read again on each pass for the same reason.
        for (int i = 0; l->isOpen() && i < l->rowCount();) {
            const BatchRow row = rows().at(size_t(i));
            if (!row.ticked) {
                ++i;
                continue;
            }
            BatchSend s = sendBatchRow(*DM1->pFIBDatabase1, account, q, row, receipt,
                                       ui::windowWaiter(this, ui::kAgentWaitText));
            const QString customer = QStringLiteral("[ 거래처 ] %1\r\r").arg(row.name);
            if (s.status == BatchSend::Status::AskFirst) {
                // Its slips were issued before and taken back: only a yes sends it.
                if (!ui::askYesNo(customer + s.message, s.caption, ui::Icon::Warning)) {
                    // A no leaves the row listed and ticked, and the loop goes on with the next
                    // one.
                    ++i;
                    continue;
                }
                // The deadline is created after the question has been answered, so the time the
                // user took does not count against it. The last argument passes on the
                // confirmation.
                s = sendBatchRow(*DM1->pFIBDatabase1, account, q, row, receipt,
                                 ui::windowWaiter(this, ui::kAgentWaitText),
                                 QDeadlineTimer(platform::kAgentCeilingMs), true);
            }
            switch (s.status) {
                // Ends the press for the remaining rows too. Refusals collected so far are shown
                // first, then the reason together with the number already issued. A message
                // without a caption appears as a warning, one with a caption as information.
                case BatchSend::Status::Stopped:
                    showRefused();
                    if (s.caption.isEmpty())
                        ui::showMessage(s.message + issuedSoFar(), ui::Icon::Warning);
                    else
                        ui::showMessage(s.message + issuedSoFar(), s.caption,
                                        ui::Icon::Information);
                    return;
                // AskFirst can get here only after the user has already said yes, and is then
                // treated as a refusal. The index has to advance, or the same row would be tried
                // without end.
                case BatchSend::Status::AskFirst:
                case BatchSend::Status::Refused:
                    if (s.caption.isEmpty())
                        ui::showMessage(customer + s.message, ui::Icon::Warning);
                    else
                        ui::showMessage(customer + s.message, s.caption, ui::Icon::Warning);
                    ++i;
                    break;
                case BatchSend::Status::Unsettled:
                    // The server went after the claim: the program says what
                    // stands as it ends, and nothing more is read here.
                    if (s.recordLost) return;
                    // Claimed and perhaps issued: it leaves the list, and the
                    // agent that stopped answering is not asked for more.
                    removeSentRow(i);
                    // The row was copied before it was removed from the table, so its customer key
                    // is still at hand.
                    relocate(row.customerKey, s.key, false);
                    showRefused();
                    ui::showMessage(customer + s.message + issuedSoFar(), s.caption,
                                    ui::Icon::Warning);
                    return;
                case BatchSend::Status::NotAccepted:
                    // Collected instead of shown at once, so the remaining rows are sent without a
                    // dialog after each refusal.
                    blocks << s.report;
                    ++refused;
                    ++i;
                    break;
                case BatchSend::Status::Accepted:
                    ++issued;
                    removeSentRow(i);
                    relocate(row.customerKey, s.key, false);
                    break;
            }
        }
        // When every row was declined or refused with its own message, neither of these two shows
        // anything.
        if (issued > 0)
            ui::showMessage(batchIssuedMessage(issued), kBatchIssuedCaption, ui::Icon::Information);
        showRefused();
    });
}

// Needs no list and no ticked row, only the agent and the account. RzBitBtn6Click works the same
// way and differs only in the page it names.
void TMain_SaeGum_Print_JJ_Form::RzBitBtn5Click() {
    guard([&] {
        if (!agentInstalled()) return;
        openServicePage(ui::windowWaiter(this, ui::kAgentWaitText), readAccount(),
                        QStringLiteral("DTI_S_SEARCH"));
    });
}

void TMain_SaeGum_Print_JJ_Form::RzBitBtn6Click() {
    guard([&] {
        if (!agentInstalled()) return;
        openServicePage(ui::windowWaiter(this, ui::kAgentWaitText), readAccount(),
                        QStringLiteral("DTI_LARGE_SEARCH"));
    });
}

}  // namespace vimbo::taxinvoice
