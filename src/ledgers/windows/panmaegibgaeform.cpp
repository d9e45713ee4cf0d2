/*
 * Builds and previews the statements of the customer on which the shared Go_Query1 stands; without
 * one, the print buttons do nothing. Each of them takes its period from its own pair of date
 * boxes, has the figures built from the database, puts them into datasets and opens a preview. The
 * ledger run is held in lastRun_, from which the slip list and the lines of the current slip are
 * filled without another query. Report totals travel through number boxes found by name, so these
 * are set before the preview opens. Closing stores the chosen layout and a clicked receivable box.
 */
#include "ledgers/windows/panmaegibgaeform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "core/ui/radiogroup.h"
#include "ledgers/periodstatements.h"
#include "ui_panmaegibgaeform.h"

namespace vimbo::ledgers {

namespace {

namespace lg = ledger;
namespace st = statements;

// The lowest date the boxes accept, used as the mark of an emptied box: at its minimum a QDateEdit
// shows the special value text, here a single blank, and eventFilter looks for this same date.
const QDate kEmptyDate(1900, 1, 1);
const QString kIniSection = QStringLiteral("WongJang");
const QString kIniKey = QStringLiteral("cb_GR");

// The two parts are joined as they are, so the folder path has to end with its separator.
QString iniPath() { return ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"); }

// Numbers handed to the report and the preview's labels as text.
QString general(double v) { return QString::number(v, 'g', 15); }

// The session keeps the date as text. A text that does not parse gives an invalid date, and today
// is taken so that the month arithmetic below has a real date to start from.
QDate workingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}
QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// Fetched at each call, so the window follows the row on which the shared set stands at that
// moment. Callers check isOpen and isEmpty before they read a field.
db::Dataset& customers() { return *DM1->dataset(QStringLiteral("Go_Query1")); }

}  // namespace

TPanMae_GibGae_Form::TPanMae_GibGae_Form(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPanMae_GibGae_Form>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("TPanMae_GibGae_Form"));
    // These sets are filled with setRows from results already built. They are children of the
    // window and are deleted with it.
    ILIL_Table1 = new db::Dataset(nullptr, QStringLiteral("ILIL_Table1"), this);
    JibGae_Query1_1 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_1"), this);
    JibGae_Query1_2 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_2"), this);
    JibGae_Query1_4 = new db::Dataset(nullptr, QStringLiteral("JibGae_Query1_4"), this);
    // Moving to another slip refilters the lines. followSlip reads lastRun_, so a new run has to
    // be stored there before the slip set is given its rows.
    connect(JibGae_Query1_2, &db::Dataset::currentChanged, this, [this] { followSlip(); });
    for (const char* f : {"Top_Nu_Pay", "TOP_GITAN3", "Hap", "Gong_PAY", "VAT_PAY", "Top_Hap",
                          "Top_Gong", "Top_Vat", "Top_SuGumPay", "Top_DC_PAY"})
        ILIL_Table1->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0"));

    // Dates: the periods' starts and ends, shown "YYYY-MM-DD"; an emptied one
    // is filled when it is left.
    const QDate today = workingDate();
    for (QDateEdit* d : {ui_->RzDateTimeEdit1, ui_->DateEdit1, ui_->DateEdit3, ui_->DateEdit5,
                         ui_->RzDateTimeEdit2, ui_->DateEdit2, ui_->DateEdit4, ui_->DateEdit6}) {
        // The blank text of an emptied box works only together with the minimum date: one marks
        // the value, the other decides how it looks. The event filter then sees the box lose the
        // focus.
        ui::setSearchDates({d});
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumDate(kEmptyDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->installEventFilter(this);
    }
    for (QDateEdit* d : {ui_->RzDateTimeEdit1, ui_->DateEdit1, ui_->DateEdit3, ui_->DateEdit5})
        d->setDate(firstOfMonth(today));
    for (QDateEdit* d : {ui_->RzDateTimeEdit2, ui_->DateEdit2, ui_->DateEdit4, ui_->DateEdit6})
        d->setDate(today);

    // A list closed without a choice takes its first item.
    for (QComboBox* c : {ui_->cb_GR, ui_->List_RzComboBox1})
        connect(c, &QComboBox::currentIndexChanged, this, [c](int i) {
            // Setting index 0 raises the signal once more, now with i = 0, which ends the
            // recursion. An empty list is left at -1, as there is nothing to choose.
            if (i < 0 && c->count() > 0) c->setCurrentIndex(0);
        });
    const QString stored = IniFile(iniPath()).readString(kIniSection, kIniKey);
    // Just one digit from 0 to 4 is accepted: "3" gives layout 3, while "7", "12" or a missing
    // entry give 0. The text is checked before the conversion, so a damaged file cannot select an
    // index outside the layouts.
    const int layout = stored.size() == 1 && stored[0] >= u'0' && stored[0] <= u'4'
                           ? stored.toInt()
                           : 0;
    ui_->cb_GR->setCurrentIndex(layout);
    ui_->List_RzComboBox1->setCurrentIndex(0);
    ui_->RzComboBox1->setItemIndex(0);

    db::Dataset& go = customers();
    if (go.isOpen() && !go.isEmpty())
        ui_->RzDBCheckBox1->setChecked(go.text(QStringLiteral("MISU_PRINT")).trimmed() ==
                                       QStringLiteral("True"));
    // clicked is raised by the user and not by setChecked, so filling the box above does not count
    // as a change. FormCloseQuery writes the customer row only when this flag is set.
    connect(ui_->RzDBCheckBox1, &QCheckBox::clicked, this, [this] { misuTouched_ = true; });

    connect(ui_->RzBitBtn7, &QPushButton::clicked, this, &TPanMae_GibGae_Form::RzBitBtn7Click);
    connect(ui_->suiButton7, &QPushButton::clicked, this, &TPanMae_GibGae_Form::Button1Click);
    connect(ui_->RzBitBtn1, &QPushButton::clicked, this, &TPanMae_GibGae_Form::Button2Click);
    connect(ui_->RzBitBtn10, &QPushButton::clicked, this, &TPanMae_GibGae_Form::RzBitBtn10Click);
    connect(ui_->RzBitBtn6, &QPushButton::clicked, this, &TPanMae_GibGae_Form::RzBitBtn6Click);
    // One month button: the pair of date boxes it sets and how many months it goes back from the
    // working date.
    struct Month {
        QPushButton* button;
        QDateEdit *from, *to;
        int back;
    };
    const Month months[] = {
        {ui_->RzBitBtn11, ui_->RzDateTimeEdit1, ui_->RzDateTimeEdit2, 2},
        {ui_->RzBitBtn4, ui_->RzDateTimeEdit1, ui_->RzDateTimeEdit2, 1},
        {ui_->RzBitBtn5, ui_->RzDateTimeEdit1, ui_->RzDateTimeEdit2, 0},
        {ui_->RzBitBtn12, ui_->DateEdit1, ui_->DateEdit2, 2},
        {ui_->RzBitBtn95, ui_->DateEdit1, ui_->DateEdit2, 1},
        {ui_->RzBitBtn96, ui_->DateEdit1, ui_->DateEdit2, 0},
        {ui_->RzBitBtn13, ui_->DateEdit3, ui_->DateEdit4, 2},
        {ui_->RzBitBtn2, ui_->DateEdit3, ui_->DateEdit4, 1},
        {ui_->RzBitBtn3, ui_->DateEdit3, ui_->DateEdit4, 0},
        {ui_->RzBitBtn8, ui_->DateEdit5, ui_->DateEdit6, 1},
        {ui_->RzBitBtn9, ui_->DateEdit5, ui_->DateEdit6, 0},
    };
    // The entry is captured by value because the array ends with the constructor. A button that
    // goes back takes the whole month, the one with back = 0 stops at the working date.
    for (const Month& m : months)
        connect(m.button, &QPushButton::clicked, this,
                [this, m] { setMonth(m.from, m.to, m.back, m.back > 0); });
}

TPanMae_GibGae_Form::~TPanMae_GibGae_Form() = default;

// Counts from the first of the working month, which exists in each month, so addMonths never has
// to shorten a day. With the working date 2024-03-15, back = 1 gives 2024-02-01 to 2024-02-29, and
// back = 0 gives 2024-03-01 to 2024-03-15.
void TPanMae_GibGae_Form::setMonth(QDateEdit* from, QDateEdit* to, int back, bool wholeMonth) {
    const QDate first = firstOfMonth(workingDate()).addMonths(-back);
    from->setDate(first);
    to->setDate(wholeMonth ? first.addMonths(1).addDays(-1) : workingDate());
}

bool TPanMae_GibGae_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* d = qobject_cast<QDateEdit*>(watched); d && d->date() == kEmptyDate) {
            // A start box gets the first of the working month and an end box the working date, the
            // same values the constructor gave them. The event is passed on afterwards, so the box
            // still handles its loss of focus.
            const bool isFrom = d == ui_->RzDateTimeEdit1 || d == ui_->DateEdit1 ||
                                d == ui_->DateEdit3 || d == ui_->DateEdit5;
            d->setDate(isFrom ? firstOfMonth(workingDate()) : workingDate());
        }
    return QDialog::eventFilter(watched, event);
}

// F12 and Esc both close the window through close(), so the choices are stored by closeEvent.
// Combined with Shift, Ctrl or Alt the keys keep the dialog's usual handling.
void TPanMae_GibGae_Form::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_F12 || event->key() == Qt::Key_Escape) &&
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPanMae_GibGae_Form::RzBitBtn6Click() { close(); }

void TPanMae_GibGae_Form::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    QDialog::closeEvent(event);
}

// Runs once per window: closed_ is set before the first write, so a repeated close stores nothing
// again. The layout and the customer row are written in separate guarded steps, the layout first.
void TPanMae_GibGae_Form::FormCloseQuery() {
    if (closed_) return;
    closed_ = true;
    ui::runGuarded([this] {
        IniFile(iniPath()).writeString(kIniSection, kIniKey,
                                       QString::number(std::max(0, ui_->cb_GR->currentIndex())));
    });
    // The receivable box as the user left it goes to the customer row.
    if (!misuTouched_) return;
    ui::runGuarded([this] {
        db::Dataset& go = customers();
        if (!go.isOpen() || go.isEmpty()) return;
        const QString value = ui_->RzDBCheckBox1->isChecked() ? QStringLiteral("True")
                                                              : QStringLiteral("False");
        // An unchanged value is not posted, so clicking the box twice leaves the customer row
        // alone.
        if (go.text(QStringLiteral("MISU_PRINT")) == value) return;
        try {
            // The set is shared and may already be in edit mode, in which case that edit is used.
            if (!go.editing()) go.edit();
            go.setValue(QStringLiteral("MISU_PRINT"), value);
            go.post();
        } catch (...) {
            // A failed post would otherwise leave the shared set in edit mode for the other
            // windows. The error is passed on to the guard after the cancel.
            if (go.editing()) go.cancel();
            throw;
        }
    });
}

// The value -1 means that there is no customer, and the callers stop on a negative key.
int TPanMae_GibGae_Form::customerKey() const {
    db::Dataset& go = customers();
    if (!go.isOpen() || go.isEmpty()) return -1;
    return go.integer(QStringLiteral("GOGAEKCOUNT"));
}

// A spin box rounds to its decimals and clamps to its range, so the unrounded number is kept
// beside it as a property. With two decimals 1234.567 shows as 1234.57, while holder() still
// returns 1234.567. A name that is not on the form is passed over.
void TPanMae_GibGae_Form::setHolder(const char* name, double value) {
    if (auto* e = findChild<QDoubleSpinBox*>(QString::fromLatin1(name))) {
        e->setValue(value);
        e->setProperty("exact", value);
    }
}

// Prefers the exact number over the shown one. A box that setHolder has not filled gives its own
// value, and an unknown name gives 0.
double TPanMae_GibGae_Form::holder(const char* name) const {
    auto* e = findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
    if (!e) return 0;
    const QVariant exact = e->property("exact");
    return exact.isValid() ? exact.toDouble() : e->value();
}

// Resolves a report variable by its name. Number variables are looked up first in a table that
// leads to the holder boxes, where several names may share one box; the rest are answered from the
// date boxes and settings. False means that the name is not one of this window's.
bool TPanMae_GibGae_Form::frxReport1GetValue(const QString& name, QVariant& value) const {
    static const QHash<QString, const char*> holders = {
        {QStringLiteral("Bigo_SR"), "ce_SR"},          {QStringLiteral("Bigo_G"), "ce_1"},
        {QStringLiteral("Bigo_V"), "ce_2"},            {QStringLiteral("Bigo_H"), "ce_3"},
        {QStringLiteral("공급_금전"), "ce_1"},         {QStringLiteral("세액_금전"), "ce_2"},
        {QStringLiteral("합계_금전"), "ce_3"},         {QStringLiteral("결제_금전"), "ce_33_SB"},
        {QStringLiteral("현금_금전"), "RzNumericEdit1"}, {QStringLiteral("카드_금전"), "RzNumericEdit2"},
        {QStringLiteral("통장_금전"), "RzNumericEdit3"}, {QStringLiteral("디씨_금전"), "RzNumericEdit4"}};
    if (auto it = holders.constFind(name); it != holders.constEnd()) {
        // Fifteen significant digits keep large amounts readable: 1234567 goes out as "1234567",
        // where the default precision of six would give "1.23457e+06".
        value = general(holder(it.value()));
        return true;
    }
    if (name == QStringLiteral("JibGae_GoGaek_Date1")) {
        value = ui_->RzDateTimeEdit1->text();
    } else if (name == QStringLiteral("JibGae_GoGaek_Date2")) {
        value = ui_->RzDateTimeEdit2->text();
    } else if (name == QStringLiteral("개발사")) {
        value = settings::sysUser(QStringLiteral("USERSANGHO"));
    } else if (name == QStringLiteral("누적잔액")) {
        value = QStringLiteral("누적잔액");
    } else if (name == QStringLiteral("금전_기간")) {
        value = ui_->DateEdit5->text() + QStringLiteral(" 부터 ") + ui_->DateEdit6->text() +
                QStringLiteral(" 까지");
    } else {
        return false;
    }
    return true;
}

// The standard data comes first, then this window's sets under the names and field aliases the
// templates use. The handler keeps a pointer to the window, so the result must not be used after
// the window is gone.
report::ReportData TPanMae_GibGae_Form::reportData() {
    report::ReportData data = report::standardReportData(*DM1);
    data.addDataset(QStringLiteral("집계_업체상세내역_제출"), ILIL_Table1, lg::ledgerAliases());
    data.addDataset(QStringLiteral("집계_업체별_그룹내역"), JibGae_Query1_1, lg::periodSumAliases());
    data.addDataset(QStringLiteral("집계_업체별_그룹거래"), JibGae_Query1_2, lg::slipListAliases());
    data.addDataset(QStringLiteral("거래처정보"), &customers(), lg::customerAliases());
    data.addHandler([this](const QString& name, QVariant& value) {
        return frxReport1GetValue(name, value);
    });
    return data;
}

// The ledger is filled before the preview is prepared, because both the report variables and the
// preview's labels read the holders that fillLedger sets.
void TPanMae_GibGae_Form::RzBitBtn7Click() {
    ui::runGuarded([this] {
        if (!fillLedger()) return;
        const int layout = std::max(0, ui_->cb_GR->currentIndex());
        const QDate from = ui_->RzDateTimeEdit1->date(), to = ui_->RzDateTimeEdit2->date();
        preview::ShowOptions o;
        o.design = ui_->Print_JibGae_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        // Layout and dates are captured by value, since the locals they come from do not belong to
        // the preview.
        o.setup = [this, layout, from, to](preview::TMain_Print_Form& f) {
            f.RzDateTimeEdit1->setDate(from);
            f.RzDateTimeEdit2->setDate(to);
            f.BT_SaeGumPrint->setVisible(true);
            f.lp_Top_Name->setText(QStringLiteral("물품거래내역 외"));
            f.lp_Hap->setText(general(holder("ce_3")));
            f.lp_Vat->setText(general(holder("ce_1")));
            f.lp_Gong->setText(general(holder("ce_2")));
            if (layout != lg::SaeRo) f.resize(1191, f.height());
        };
        preview::showTemplate(lg::templateFor(layout), reportData(), o);
    });
}

// Builds the whole run in one call and then spreads it over the window: ledger rows, period sums,
// slips with their lines, and totals. The customer is checked first, so without one the previous
// run stays untouched.
bool TPanMae_GibGae_Form::fillLedger() {
    const int key = customerKey();
    if (key < 0) return false;
    lg::LedgerRequest rq;
    rq.customerKey = key;
    rq.from = ui_->RzDateTimeEdit1->date();
    rq.to = ui_->RzDateTimeEdit2->date();
    rq.layout = std::max(0, ui_->cb_GR->currentIndex());
    // Stored before any set is filled: the slip set's change signal leads to followSlip, which
    // must find the lines of this run and not of the last one.
    lastRun_ = lg::buildLedger(*DM1->pFIBDatabase1, rq);
    ILIL_Table1->setRows(lg::ledgerColumns(), lastRun_.rows);
    for (const auto& [field, label] : lg::ledgerLabels()) ILIL_Table1->setDisplayLabel(field, label);
    JibGae_Query1_1->setRows(lastRun_.sums.columns, lastRun_.sums.rows);
    Button3Click();
    const lg::LedgerTotals& t = lastRun_.totals;
    setHolder("ce_SR", t.quantity);
    setHolder("ce_1", t.supply);
    setHolder("ce_2", t.vat);
    setHolder("ce_3", t.total);
    if (t.settled) setHolder("ce_33_SB", t.settledTotal);
    return true;
}

// Shows the stored run again without reading the database. followSlip is called explicitly, so the
// lines are right even if setRows raises no change of the current row.
void TPanMae_GibGae_Form::Button3Click() {
    JibGae_Query1_2->setRows(lastRun_.slips.columns, lastRun_.slips.rows);
    followSlip();
}

// Picks the lines of the current slip out of the stored run by comparing their first column with
// the slip's key. With slip 120 current, the rows that start with 120 are shown. Without a slip
// the key is -1, which an empty first column does not match, as it reads as 0.
void TPanMae_GibGae_Form::followSlip() {
    const int key = JibGae_Query1_2->isOpen() && !JibGae_Query1_2->isEmpty()
                        ? JibGae_Query1_2->integer(QStringLiteral("PANMAE_TOP_COUNT"))
                        : -1;
    std::vector<db::Row> rows;
    for (const db::Row& r : lastRun_.lines.rows)
        if (r[0].toInt() == key) rows.push_back(r);
    // The columns are handed over even if no row was picked, so the set keeps its fields.
    JibGae_Query1_4->setRows(lastRun_.lines.columns, std::move(rows));
}

// An index of -1, meaning nothing chosen, is raised to 0 for both choices. The receivable box is
// taken as it stands on screen, whether or not it has been saved to the customer yet.
void TPanMae_GibGae_Form::Button1Click() {
    ui::runGuarded([this] {
        const int key = customerKey();
        if (key < 0) return;
        st::CombinedRequest rq;
        rq.period = {key, ui_->DateEdit1->date(), ui_->DateEdit2->date()};
        rq.kinds = std::max(0, ui_->List_RzComboBox1->currentIndex());
        rq.vat = std::max(0, ui_->RzComboBox1->itemIndex());
        rq.receivable = ui_->RzDBCheckBox1->isChecked();
        const st::Statement s = st::buildCombined(*DM1->pFIBDatabase1, rq);
        // Checked before putStatement, so an empty period leaves the data module's sets as they
        // were.
        if (s.empty) {
            ui::showMessage(st::kNoSales, st::kNoDataTitle);
            return;
        }
        st::putStatement(*DM1, s);
        preview::ShowOptions o;
        o.design = ui_->Print_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        // The statement is copied into the setup function, which therefore does not depend on this
        // local.
        o.setup = [s](preview::TMain_Print_Form& f) {
            f.BT_SaeGumPrint->setVisible(true);
            f.lp_Top_Name->setText(s.title);
            f.lp_Hap->setText(general(s.total));
            f.lp_Gong->setText(general(s.vat));
            f.lp_Vat->setText(general(s.supply));
        };
        preview::showTemplate(st::kCombinedTemplate, report::standardReportData(*DM1), o);
    });
}

// Uses the second pair of date boxes and needs no setup function, as it sets no preview labels.
// The sets are filled before the report data is gathered.
void TPanMae_GibGae_Form::Button2Click() {
    ui::runGuarded([this] {
        const int key = customerKey();
        if (key < 0) return;
        const st::Statement s = st::buildSlipList(
            *DM1->pFIBDatabase1, {key, ui_->DateEdit3->date(), ui_->DateEdit4->date()});
        if (s.empty) {
            ui::showMessage(st::kNoSlips, st::kNoDataTitle);
            return;
        }
        st::putStatement(*DM1, s);
        preview::ShowOptions o;
        o.design = ui_->Print_RzCheckBox2->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(st::kSlipListTemplate, report::standardReportData(*DM1), o);
    });
}

// Unlike the other two statements, this one prints with the window's own report data, because its
// template's amounts come from the holder boxes.
void TPanMae_GibGae_Form::RzBitBtn10Click() {
    ui::runGuarded([this] {
        const int key = customerKey();
        if (key < 0) return;
        const st::MoneyView v = st::buildMoneyView(
            *DM1->pFIBDatabase1, {key, ui_->DateEdit5->date(), ui_->DateEdit6->date()});
        if (v.empty) {
            ui::showMessage(st::kNoSlips, st::kNoDataTitle);
            return;
        }
        st::putMoneyView(*DM1, v);
        setHolder("ce_1", v.total);
        setHolder("ce_2", v.vat);
        setHolder("ce_3", v.supply);
        setHolder("ce_33_SB", v.collected);
        // The order follows the report variables behind these boxes: index 0 is cash, 1 card, 2
        // bank and 3 discount. A change of order in the money view has to be matched here.
        setHolder("RzNumericEdit1", v.money[0]);
        setHolder("RzNumericEdit2", v.money[1]);
        setHolder("RzNumericEdit3", v.money[2]);
        setHolder("RzNumericEdit4", v.money[3]);
        preview::ShowOptions o;
        o.design = ui_->Print_RzCheckBox3->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(st::kMoneyTemplate, reportData(), o);
    });
}

void TPanMae_GibGae_Form::takePreset(const customers::newslip::BatchStatementPreset& preset) {
    customers::newslip::showBatchStatementPreset(this, preset);
}

}  // namespace vimbo::ledgers
