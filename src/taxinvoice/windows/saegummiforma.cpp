/*
 * Runs the paper sales tax invoice window: the boxes are gathered into a PaperSalesInvoice,
 * checked, stored and printed together with the customer and slip rows of DM1. The constructor
 * prepares the boxes in steps that build on each other, and the first show event finishes an
 * exempt title. Saving and printing each take a fresh reading through filled(), so the widgets
 * hold the invoice and slipKey_ only remembers which row it was stored in. Closing passes through
 * done(), which keeps the paper choice and posts a pending customer edit.
 */
#include "taxinvoice/windows/saegummiforma.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/output.h"
#include "core/preview/showreport.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/ui/availability.h"
#include "core/ui/formkit.h"
#include "core/ui/windowshell.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/formkeys.h"
#include "taxinvoice/windows/invoiceformkit.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "ui_saegummiforma.h"

namespace vimbo::taxinvoice {

namespace {

// These captions are state as well as text: filled() compares RzBitBtn1 with the first to tell a
// new invoice from an opened one, and RzBitBtn4Click compares RzBitBtn4 with the second before it
// closes. A new wording has to match to the letter wherever the captions are set.
const QString kNewCaption = QStringLiteral("인쇄 저장");
const QString kSaveCaption = QStringLiteral("저장만함");
// The empty date of DateEdit1 ("no date" of the first check).
const QDate kNoDate(1900, 1, 1);

// Null when DM1 does not exist. hasRow() accepts null, so a lookup can go straight into it, and a
// true answer also proves that DM1 is there.
db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

}  // namespace

TSaeGumMiFormA::TSaeGumMiFormA(QWidget* parent, const QVariantMap& args)
    : SalesInvoiceForm(parent, customers::newslip::kPaperSalesInvoice),
      ui(new Ui::TSaeGumMiFormA) {
    ui->setupUi(this);
    // The base class reaches the widgets through boxes_, whose pointers are null until this call,
    // so boldHeading(), fillRemarksAndDate() and the rest have to come after it.
    setBoxes(ui);
    // A missing argument reads as 0, which filled() takes as "no slip of its own".
    slipKey_ = args.value(customers::newslip::kArgSlipKey).toInt();
    boldHeading();
    QFont titleFont = ui->cb->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    ui->cb->setFont(titleFont);

    // 1. Remarks from the company, the date format.
    fillRemarksAndDate();
    // 2. The titles.
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(0);
    // 3. The automatic exempt title.
    if (automaticExemptTitle()) {
        ui->cb->setCurrentIndex(1);
        showTitleLayout(this, true);
    }
    // 4. The paper.
    ui->RadioGroup1_7->setItemIndex(settings::statementOnFormPaper() ? 0 : 1);

    fillPartyLabels(this);
    // Without a customer row there is nothing to bind: goBinder_ stays null and the check box
    // keeps its state in the widget alone.
    if (db::Dataset* g = dataset("Go_Query1"); hasRow(g)) {
        goBinder_ = new ui::FieldBinder(g, this);
        goBinder_->bindCheck(ui->RzDBCheckBox2, QStringLiteral("DATE_PRINT"),
                             QStringLiteral("True"), QStringLiteral("False"));
        goBinder_->refresh();
    }

    // Amounts follow each other as the user types.
    makeAmounts(kPaperSalesRules);
    // activated fires for the user's choice only, so the setCurrentIndex() calls in this class
    // change the title without recomputing amounts.
    connect(ui->cb, &QComboBox::activated, this, &TSaeGumMiFormA::cbChange);
    // A list left without a choice falls back to the first title.
    connect(ui->cb, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 && ui->cb->count() > 0) ui->cb->setCurrentIndex(0);
    });
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn4Click);
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button1, &QPushButton::clicked, this, &TSaeGumMiFormA::Button1Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn8Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn9Click);
    connect(ui->RzBitBtn4_4, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn4_4Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn1Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn3Click);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, &TSaeGumMiFormA::RzBitBtn5Click);

    for (QPushButton* b : {ui->RzBitBtn1, ui->RzBitBtn3, ui->RzBitBtn4, ui->RzBitBtn5})
        ui::installHoverEmphasis(b, true);
    ui::installHoverEmphasis(ui->RzBitBtn7, false);
    navigateFields();
    // Applied after the defaults, so a passed remark or date replaces the one filled in above.
    applyArgs(this, args);
    // The cells are drawn from the amounts applyArgs() has just set, so this cannot move up. The
    // caption then makes filled() report a new invoice.
    if (args.value(QStringLiteral("fromPreview")).toBool()) {
        Button1Click();
        ui->RzBitBtn1->setText(kNewCaption);
    }
}

TSaeGumMiFormA::~TSaeGumMiFormA() { delete ui; }

// ---- titles and amounts ------------------------------------------------------------------

void TSaeGumMiFormA::RzBitBtn8Click() {
    // Clearing passes through index -1 with an empty list, which the fallback slot ignores because
    // of its count check. Only the title and its layout change here; the amounts stay as they are,
    // unlike in cbChange().
    ui->cb->clear();
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(1);
    showTitleLayout(this, true);
}

// The counterpart of RzBitBtn8Click() for the tax title, which stands at index 0; the
// consolidation and the preset reach both through the base class.
void TSaeGumMiFormA::RzBitBtn9Click() {
    ui->cb->clear();
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(0);
    showTitleLayout(this, false);
}

void TSaeGumMiFormA::Button1Click() {
    // While the user is in the total box the cells are left as they stand.
    if (ui->RxCalcEdit1->hasFocus()) return;
    drawSupplyCells(this, ui->CurrencyEdit1->value());
    // Only choice 1 shows VAT digits; otherwise old digits are wiped, so that none remain from an
    // earlier drawing.
    if (settings::invoiceKindChoice() == 1)
        drawVatCells(this, ui->CurrencyEdit2->value());
    else
        clearVatCells(this);
}

// ---- save ----------------------------------------------------------------------------------

PaperSalesInvoice TSaeGumMiFormA::filled() const {
    // Reads the whole form without changing it. A missing customer gives key 0, which save() has
    // already ruled out by its own test.
    const db::Dataset* go = dataset("Go_Query1");
    const db::Dataset* top = dataset("PanTop_Query1");
    PaperSalesInvoice in;
    in.customerKey = hasRow(go) ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
    // A new invoice keeps the default key. An opened one uses its own slipKey_ first and the
    // list's current row second: with slipKey_ 0 and the list on slip 812, the key is 812.
    if (ui->RzBitBtn1->text() != kNewCaption)
        in.existingKey = slipKey_ != 0 ? slipKey_
                         : hasRow(top) ? top->integer(QStringLiteral("PANMAE_TOP_COUNT"))
                                       : 0;
    in.title = title();
    // The placeholder date is not copied, so in.date keeps its default and the check sees an empty
    // date instead of the year 1900.
    if (ui->DateEdit1->date() != kNoDate) in.date = ui->DateEdit1->date();
    in.item = ui->Edit1->text();
    in.spec = ui->Edit2->text();
    in.quantity = ui->CurrencyEdit3->amount();
    in.unitPrice = ui->CurrencyEdit4->amount();
    in.supply = ui->CurrencyEdit1->value();
    in.vat = ui->CurrencyEdit2->value();
    in.total = ui->RxCalcEdit1->value();
    in.remark1 = ui->eBigo1->text();
    in.remark2 = ui->eBigo2->text();
    // With no radio button chosen the index is -1, which becomes 0.
    in.claim = std::max(0, ui->RadioGroup1->itemIndex());
    // isHidden() tells whether the panel itself was hidden; isVisible() would also be false while
    // the window is not on screen. The period, the slips and the basis are filled only when the
    // panel is shown.
    in.consolidated = !ui->pn_ILForm->isHidden();
    if (in.consolidated) {
        in.periodFrom = ui->eDate_11->text();
        in.periodTo = ui->eDate_22->text();
        in.coveredSlips = coveredSlipKeys();
        in.basis = basis_;
    }
    return in;
}

// A return inside the lambda leaves only the lambda, so each refusal ends here with saved still
// false.
bool TSaeGumMiFormA::save() {
    bool saved = false;
    guard([&] {
        if (!hasRow(dataset("Go_Query1")))
            throw Error(QStringLiteral("[ 거래처/업체 자료없음 ] 거래처를 먼저 선택하세요."));
        const PaperSalesInvoice in = filled();
        const QString refusal = checkPaperSalesInvoice(in);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        if (exemptLike(in.title)) {
            // Blocked signals keep this zero from setting off whatever listens to the VAT box.
            const QSignalBlocker quiet(ui->CurrencyEdit2);
            ui->CurrencyEdit2->setAmount(0.0);
        }
        SavedInvoice r = savePaperSalesInvoice(*DM1->pFIBDatabase1, in);
        if (r.status == SavedInvoice::Status::AskFirst) {
            // Its slips were in an earlier electronic invoice: only a yes writes.
            if (!ui::askYesNo(r.message, r.caption, ui::Icon::Warning)) return;
            // The extra true carries the user's yes. The answer replaces r, so the status tests
            // below judge the second attempt.
            r = savePaperSalesInvoice(*DM1->pFIBDatabase1, in, true);
        }
        if (r.status == SavedInvoice::Status::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        if (r.status != SavedInvoice::Status::Saved) {
            if (r.caption.isEmpty())
                ui::showMessage(r.message, kInputTitle);
            else
                ui::showMessage(r.message, r.caption, ui::Icon::Warning);
            return;
        }
        // Set before the list is moved, because the invoice is stored by now whatever
        // relocateSlip() meets.
        saved = true;
        // Later saves of an opened invoice aim at this row, even if the list moves to another
        // slip.
        slipKey_ = r.key;
        customers::hub::relocateSlip(*DM1, r.key);
    });
    return saved;
}

void TSaeGumMiFormA::print() {
    const PaperSalesInvoice in = filled();
    const bool form = ui->RadioGroup1_7->itemIndex() == 0;
    // Copies the current row into a map. An empty column list means every field; a column the
    // dataset lacks is left out, and no row gives an empty map.
    auto values = [](const db::Dataset* ds, const QStringList& columns) {
        QVariantMap out;
        if (hasRow(ds))
            for (const QString& c : columns.isEmpty() ? ds->fieldNames() : columns)
                if (ds->hasField(c)) out.insert(c, ds->value(c));
        return out;
    };
    // The list's current row: the invoice after a save, else whatever slip stands there.
    const QVariantMap row = paperSalesInvoicePrintRow(
        in, values(dataset("Go_Query1"), {}),
        values(dataset("PanTop_Query1"),
               {QStringLiteral("PANMAE_TOP_COUNT"), QStringLiteral("JUNPU_GUBUN_S"),
                QStringLiteral("PANMAE_TOP_JUNPU_NAME")}),
        ui->RzDBCheckBox2->isChecked(), settings::option(QStringLiteral("P_SAUPJA_GUBUN12")));
    const QString file = invoiceTemplate(form, exemptLike(in.title));
    // The row goes into DM1 first, since the report data is then read from DM1.
    fillInvoicePrint(*DM1, row);
    const report::ReportData data = invoiceReportData(*DM1);
    if (!printsDirect()) {
        preview::ShowOptions o;
        o.design = ui->Print_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(file, data, o);
        return;
    }
    preview::printTemplateDirect(file, data, this);
}

// Index 0 is form paper. RzBitBtn1Click() passes this answer to the printer check and print() acts
// on it, so both follow the same route.
bool TSaeGumMiFormA::printsDirect() const {
    return ui->RadioGroup1_7->itemIndex() == 0 && !ui->Print_RzCheckBox1->isChecked();
}

// Prints without storing, under the print's own check instead of the one for saving.
void TSaeGumMiFormA::RzBitBtn3Click() {
    guard([&] {
        const QString refusal = checkPaperSalesInvoicePrint(filled());
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        print();
    });
}

void TSaeGumMiFormA::RzBitBtn1Click() {
    guard([&] {
        // save() checks the same again; asking here first lets a refusal come before the printer
        // is looked at.
        const QString refusal = checkPaperSalesInvoice(filled());
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        // Stops before anything is written, so a printer that is not ready leaves no stored
        // invoice behind.
        if (!printerReadyBeforeSave(printsDirect())) return;
        // The save neither tells nor closes while its caption carries the dot.
        ui->RzBitBtn4->setText(kSaveCaption + QLatin1Char('.'));
        const bool saved = save();
        ui->RzBitBtn4->setText(kSaveCaption);
        if (!saved) return;
        {
            // Saved: a print that fails says so in its box; the window closes
            // all the same, so that a second press cannot save it twice.
            report::PrintFailureNote note(kSavedNotPrintedNote);
            print();
        }
        close();
    });
}

void TSaeGumMiFormA::RzBitBtn5Click() {
    guard([&] {
        TSaeGum_GibGae_Form dialog(this, this);
        dialog.presetPeriod();
        dialog.exec();
    });
}

// ---- the consolidation's writes ---------------------------------------------------------

void TSaeGumMiFormA::RzBitBtn4Click() {
    if (!save()) return;
    // The caption has to match exactly: with the trailing dot that RzBitBtn1Click() adds, the
    // window would give no message and stay open.
    if (ui->RzBitBtn4->text() == kSaveCaption) {
        ui::showMessage(kSavedMessage, kSavedTitle);
        close();
    }
}

void TSaeGumMiFormA::RzBitBtn4_4Click() {
    guard([&] {
        db::Dataset* t2 = dataset("Temp_Query2");
        db::Dataset* top = dataset("PanTop_Query1");
        // Does nothing, without a message, unless there are covered slips and a current invoice to
        // mark them for.
        if (!hasRow(t2) || !hasRow(top)) return;
        const std::vector<int> keys = coveredSlipKeys();
        const int invoice = top->integer(QStringLiteral("PANMAE_TOP_COUNT"));
        markCoveredSlips(*DM1->pFIBDatabase1, invoice, keys);
        customers::hub::relocateSlip(*DM1, invoice);
    });
}

// ---- showing and closing -------------------------------------------------------------------

void TSaeGumMiFormA::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event again when a minimized window returns; the flag keeps that from
    // recomputing amounts the user has since edited.
    if (activated_) return;
    activated_ = true;
    // The constructor only set the exempt layout. This brings the total in line with the supply
    // and puts the cursor in the supply box.
    if (exemptLike(title())) cbChange(ui->cb->currentIndex());
}

void TSaeGumMiFormA::FormCloseQuery() {
    guard([&] {
        // The constructor reads this setting back as the starting paper choice.
        settings::setStatementFormPaper(ui->RadioGroup1_7->itemIndex() == 0);
        // A tick in the bound check box can leave the customer row in edit mode; posting it here
        // keeps the change.
        if (db::Dataset* go = dataset("Go_Query1"); hasRow(go) && go->editing()) go->post();
    });
}

// QDialog sends accept, reject and the close button through done(), so the closing work sits here.
// closing_ is never reset, so it runs once in the window's life.
void TSaeGumMiFormA::done(int result) {
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

}  // namespace vimbo::taxinvoice
