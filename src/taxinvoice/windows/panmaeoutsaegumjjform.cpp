/*
 * Runs the form for an electronic sales tax invoice, for one slip, standing alone, or as a batch
 * over a period. Most of its state sits in the widgets: the window title tells a standalone
 * invoice and the batch panel a batch. filled() turns the boxes into one ElectronicInvoice, from
 * which issuing, mail resending, manual saving and printing start. Issuing checks the agent, the
 * form and the account, has the agent update itself, and then acts on the returned status. After a
 * record is written, afterRecord() brings the sales editor back in step with the database.
 */
#include "taxinvoice/windows/panmaeoutsaegumjjform.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/ui/formkit.h"
#include "core/ui/radiogroup.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "platform/taxagent.h"
#include "sales/windows/invoicepresetview.h"
#include "sales/windows/panmaeinform.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/formkeys.h"
#include "taxinvoice/windows/invoiceformkit.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "taxinvoice/windows/saegummierror.h"
#include "ui_panmaeoutsaegumjjform.h"

namespace vimbo::taxinvoice {

// This caption is also a mode switch: standalone() compares the whole title with it, final full
// stop included, so a change of title changes how the invoice is recorded.
const QString TPanMae_Out_SaeGum_JJ_Form::kStandaloneCaption =
    QStringLiteral("전자세금계산서 매출.");

namespace {

// The date that counts as none: while DateEdit1 shows it, filled() leaves the write date unset.
const QDate kNoDate(1900, 1, 1);
const QString kSaved = QStringLiteral("저장완료");
// Serves both print paths: as the failure note of the direct print and as part of the message
// after a preview that printed nothing. It must stay above kNotPrintedMessage, which is built from
// it at start-up.
const QString kNotSavedNote =
    QStringLiteral("세금계산서가 인쇄되지 않아 수동저장 하지 않았습니다.");
const QString kNotPrintedMessage = QStringLiteral("[ 인쇄 안 됨 ] ") + kNotSavedNote;

db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

// After a refusal of the company's own data: the company's settings window,
// where its 사업자No, e-mail and account are typed, in every mode (the
// server administrator's window has none of them), with the cursor in the
// field the refusal named.
void openOwnSettings(QWidget* parent, const QString& field) {
    // A number of blanks counts as empty, so it is passed on as not locked and can still be typed.
    const bool filled = !settings::company(QStringLiteral("SAUPNO")).trimmed().isEmpty();
    if (QWidget* w = openWindow(QStringLiteral("TConfig_Form"), parent,
                                {{QStringLiteral("businessNumberLocked"), filled},
                                 {QStringLiteral("page"), 0},
                                 {QStringLiteral("focus"), field}}))
        ui::execModal(w);
}

}  // namespace

TPanMae_Out_SaeGum_JJ_Form::TPanMae_Out_SaeGum_JJ_Form(QWidget* parent, const QVariantMap& args)
    : SalesInvoiceForm(parent, customers::newslip::kElectronicSalesInvoice),
      ui(new Ui::TPanMae_Out_SaeGum_JJ_Form) {
    ui->setupUi(this);
    setBoxes(ui);
    // A missing argument gives 0, which slipKey() takes as a sign to look at the sales editor's
    // current slip.
    slipKey_ = args.value(customers::newslip::kArgSlipKey).toInt();
    boldHeading();
    // Every field shows the focus colour (15259592).
    setStyleSheet(
        QStringLiteral("QLineEdit:focus, QDateEdit:focus, QComboBox:focus "
                       "{ background-color: #C8D7E8; }"));

    // 1. Remarks, date format, titles.
    fillRemarksAndDate();
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(0);
    // 2. The automatic exempt title.
    if (automaticExemptTitle()) {
        // Setting the index from code does not emit activated, so cbChange does not run and the
        // layout is switched by hand on the next line.
        ui->cb->setCurrentIndex(1);
        showTitleLayout(this, true);
    }
    ui->RadioGroup1_7->setItemIndex(0);
    fillPartyLabels(this);

    makeAmounts(kElectronicSalesRules);
    // Supply, VAT and total keep their format while typed in.
    for (AmountEdit* e : {ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1})
        e->setKeepFormatOnEntry(true);

    connect(ui->cb, &QComboBox::activated, this, &TPanMae_Out_SaeGum_JJ_Form::cbChange);
    // An index of -1 goes back to the first title. The count check keeps an empty list out, and
    // the signal that follows carries 0, so this does not repeat.
    connect(ui->cb, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 && ui->cb->count() > 0) ui->cb->setCurrentIndex(0);
    });
    // One table for the plain click slots. The close buttons are connected apart from it, since
    // they do not call slots of this class.
    const std::pair<QPushButton*, void (TPanMae_Out_SaeGum_JJ_Form::*)()> buttons[] = {
        {ui->Button1, &TPanMae_Out_SaeGum_JJ_Form::Button1Click},
        {ui->RzBitBtn8, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn8Click},
        {ui->RzBitBtn9, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn9Click},
        {ui->RzBitBtn10, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click},
        {ui->RzBitBtn11, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn11Click},
        {ui->RzBitBtn15, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn15Click},
        {ui->btSave, &TPanMae_Out_SaeGum_JJ_Form::btSaveClick},
        {ui->RzBitBtn4, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn4Click},
        {ui->RzBitBtn5, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn5Click},
        {ui->RzBitBtn4_4, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn4_4Click},
        {ui->bt_Pan, &TPanMae_Out_SaeGum_JJ_Form::bt_PanClick},
        {ui->RzBitBtn1, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn1Click},
        {ui->RzBitBtn6, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn6Click}};
    for (const auto& [b, slot] : buttons) connect(b, &QPushButton::clicked, this, slot);
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &QDialog::close);
    // The batch panel's "닫기": the boxes open again, no slips covered.
    connect(ui->bt_ILClose, &QPushButton::clicked, this, [this] {
        enableBoxes();
        ui->pn_ILForm->hide();
    });
    for (QPushButton* b : {ui->RzBitBtn10, ui->RzBitBtn11, ui->btSave, ui->RzBitBtn4, ui->RzBitBtn5,
                           ui->RzBitBtn1, ui->RzBitBtn6})
        ui::installHoverEmphasis(b, true);
    ui::installHoverEmphasis(ui->RzBitBtn7, false);
    navigateFields();
    ui->RzBitBtn11->setEnabled(false);

    // Comes before the preview branch, so the buyer fields and buttons set there have the last
    // word.
    applyArgs(this, args);
    if (args.value(QStringLiteral("fromPreview")).toBool()) {
        // The preview hands over a batch invoice of its period.
        setWindowTitle(kStandaloneCaption);
        const db::Dataset* go = dataset("Go_Query1");
        const std::pair<const char*, const char*> buyer[] = {
            {"FlatEdit1", "SAUPNO"},   {"FlatEdit1_7", "SAEGUM_BU_NO"}, {"FlatEdit2", "GOGAEKNAME"},
            {"FlatEdit3", "SAUPNAME"}, {"FlatEdit5", "UPTAE"},          {"FlatEdit6", "JONGMUK"},
            {"FlatEdit4", "ADDR1"},    {"FlatEdit7", "ADDR2"},          {"eGo_Email", "NAME2"},
            {"eGo_Tel", "TEL1"},       {"eGo_DamDang", "DAMDANGNAME_S"}};
        // The boxes are found by object name and a name not found is skipped. Without a customer
        // row they are emptied, so no earlier buyer stays behind.
        for (const auto& [edit, column] : buyer)
            if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(edit)))
                e->setText(hasRow(go) ? go->displayText(QString::fromLatin1(column)) : QString());
        ui->RzBitBtn10->setEnabled(true);
        ui->RzBitBtn11->setEnabled(false);
        // The shown panel is what makes filled() treat the invoice as a batch.
        ui->pn_ILForm->show();
        // Hiding this button is a signal as well: together with the shown panel it makes
        // showEvent() start the consolidation, and RzBitBtn5Click() then runs it without asking
        // for a period.
        ui->RzBitBtn5->hide();
        Button1Click();
    }
}

TPanMae_Out_SaeGum_JJ_Form::~TPanMae_Out_SaeGum_JJ_Form() { delete ui; }

bool TPanMae_Out_SaeGum_JJ_Form::standalone() const { return windowTitle() == kStandaloneCaption; }

// The key given at opening wins; otherwise the current row of the sales editor's header counts. 0
// means there is no slip at all.
int TPanMae_Out_SaeGum_JJ_Form::slipKey() const {
    if (slipKey_ != 0) return slipKey_;
    const db::Dataset* top = dataset("PanTop_Query1");
    return hasRow(top) ? top->integer(QStringLiteral("PANMAE_TOP_COUNT")) : 0;
}

// ---- titles and amounts ---------------------------------------------------------------

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn8Click() {
    // Only the index and the layout change here; setCurrentIndex does not set off cbChange.
    ui->cb->setCurrentIndex(1);
    showTitleLayout(this, true);
}

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn9Click() {
    ui->cb->setCurrentIndex(0);
    showTitleLayout(this, false);
}

void TPanMae_Out_SaeGum_JJ_Form::CurrencyEdit1Change() { amounts_->run(AmountBox::Supply); }
void TPanMae_Out_SaeGum_JJ_Form::RxCalcEdit1Change() { amounts_->run(AmountBox::Total); }

void TPanMae_Out_SaeGum_JJ_Form::Button1Click() {
    // While the cursor is in the total box the amounts may still be half typed, so the cells wait.
    if (ui->RxCalcEdit1->hasFocus()) return;
    drawSupplyCells(this, ui->CurrencyEdit1->value());
    const QString kind = settings::option(QStringLiteral("P_SAUPJA_GUBUN12"));
    // A VAT of 0 is drawn as a figure only under options 1 and 3. Supply 50,000 with VAT 0 shows a
    // zero under option 1, and blank VAT cells under option 2.
    if (ui->CurrencyEdit2->value() != 0 || kind == QLatin1String("1") || kind == QLatin1String("3"))
        drawVatCells(this, ui->CurrencyEdit2->value());
    else
        clearVatCells(this);
}

// ---- the form as filled ------------------------------------------------------------------

QString TPanMae_Out_SaeGum_JJ_Form::buyerNumber() const { return ui->FlatEdit1->text(); }

// Takes a snapshot of the boxes for one action; later typing does not reach it. It is not const
// because hidden remarks are really emptied in their boxes, not just left out.
ElectronicInvoice TPanMae_Out_SaeGum_JJ_Form::filled() {
    // Hidden remark edits carry nothing.
    if (ui->eBigo1->isHidden()) {
        ui->eBigo1->clear();
        ui->eBigo2->clear();
    }
    ElectronicInvoice in;
    in.standalone = standalone();
    const db::Dataset* go = dataset("Go_Query1");
    // 0 stands for no customer row.
    in.customerKey = hasRow(go) ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
    // A standalone invoice must not touch the slip that happens to be open in the editor, so its
    // key is dropped.
    in.slipKey = in.standalone ? 0 : slipKey();
    // Taken from the preset and not read afresh, so it describes the slip the boxes were filled
    // from, even if the slip has changed since.
    if (!in.standalone) in.slipAsFilled = slipIdentity_;
    InvoiceDocument& d = in.doc;
    // 0 is taxable, 1 exempt and 2 zero-rated, in the order the titles were added. Other methods
    // test for not 0 to mean an invoice without VAT.
    d.kind = std::max(0, ui->cb->currentIndex());
    if (ui->DateEdit1->date() != kNoDate)
        d.writeDate = ui->DateEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Filled by position, and all values are text, so a swap would compile unnoticed. The second
    // address (FlatEdit7) comes before FlatEdit5 and FlatEdit6.
    d.buyer = {ui->FlatEdit1->text(), ui->FlatEdit1_7->text(), ui->FlatEdit2->text(),
               ui->FlatEdit3->text(), ui->FlatEdit4->text(),   ui->FlatEdit7->text(),
               ui->FlatEdit5->text(), ui->FlatEdit6->text(),   ui->eGo_Email->text(),
               ui->eGo_Tel->text(),   ui->eGo_DamDang->text()};
    d.remark1 = ui->eBigo1->text();
    d.remark2 = ui->eBigo2->text();
    d.remarksHidden = ui->eBigo1->isHidden();
    // Item 1 is the receipt; anything else, no choice included, counts as a claim.
    d.receipt = ui->RadioGroup1->itemIndex() == 1;
    d.item = ui->Edit1->text();
    d.spec = ui->Edit2->text();
    d.quantity = ui->CurrencyEdit3->value();
    d.unitPrice = ui->CurrencyEdit4->value();
    d.supply = ui->CurrencyEdit1->value();
    d.vat = ui->CurrencyEdit2->value();
    // Read from its own box, not summed from supply and VAT.
    in.total = ui->RxCalcEdit1->value();
    // isHidden() asks about the panel's own flag. isVisible() would also be false while the window
    // itself is not shown yet.
    in.batch = !ui->pn_ILForm->isHidden();
    // Period, covered slips and basis are set for a batch only, so dates left in a closed panel do
    // not reach the record.
    if (in.batch) {
        in.periodFrom = ui->eDate_11->text();
        in.periodTo = ui->eDate_22->text();
        in.coveredSlips = coveredSlipKeys();
        in.basis = basis_;
    }
    return in;
}

// Shows the message itself, so callers just return on false.
bool TPanMae_Out_SaeGum_JJ_Form::agentInstalled() {
    if (platform::taxInvoiceAgentInstalled()) return true;
    ui::showMessage(platform::agentNotInstalledMessage(), ui::Icon::Warning);
    return false;
}

bool TPanMae_Out_SaeGum_JJ_Form::checksPass(const ElectronicInvoice& in, const Account& account,
                                            bool form) {
    // Resending a mail passes false: it needs a usable account and buyer, but the amounts and
    // items on the form do not matter to it.
    if (form) {
        const QString refusal = checkElectronicForm(in);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return false;
        }
    }
    if (const std::optional<Refusal> r = checkAccount(account, in.doc.buyer)) {
        ui::showMessage(r->message, r->caption, ui::Icon::Information);
        // The result stays false even if the settings are corrected in that window; the user
        // presses the button again and the account is read anew.
        if (r->openSettings) openOwnSettings(this, r->setting);
        return false;
    }
    return true;
}

void TPanMae_Out_SaeGum_JJ_Form::afterRecord(int key) {
    // The claim and its answer rewrote the slip's marks: the editor's copy of
    // the header must carry them before it posts again.
    const int slip = standalone() ? 0 : slipKey();
    // The editor is locked only when a record was written for a slip. Key 57 with slip 57 locks
    // and reloads 57; key 0 with slip 57 only reloads it; a standalone invoice with key 57 reloads
    // 57 without a lock; a standalone one with key 0 does nothing.
    if (key != 0 && slip != 0) bt_PanClick();
    if (key != 0 || slip != 0) customers::hub::relocateSlip(*DM1, key != 0 ? key : slip);
}

// ---- issue, resend, self-update -------------------------------------------------------------

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn15Click() {
    selfUpdate(QDeadlineTimer(platform::kAgentCeilingMs));
}

// True means the agent answered, not that the update worked: a reported failure is shown and the
// caller still goes on. False covers a missing agent, no answer in time and an error on the way.
// whenDown is added to the message only when the agent did not answer.
bool TPanMae_Out_SaeGum_JJ_Form::selfUpdate(QDeadlineTimer deadline, const QString& whenDown) {
    bool answered = false;
    guard([&] {
        if (!agentInstalled()) return;
        bool down = false;
        QString failed = agentSelfUpdateWithin(agentWait(), readAccount(), deadline, &down);
        if (down) failed += whenDown;
        if (!failed.isEmpty()) ui::showMessage(failed, ui::Icon::Warning);
        // Last on purpose: whatever leaves the block earlier keeps the initial false.
        answered = !down;
    });
    return answered;
}

platform::AgentWaiter TPanMae_Out_SaeGum_JJ_Form::agentWait() {
    return ui::windowWaiter(this, ui::kAgentWaitText);
}

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click() {
    guard([&] {
        if (!agentInstalled()) return;
        // The checks and the issue all work on this one snapshot, so what was checked is what gets
        // sent.
        ElectronicInvoice in = filled();
        const Account account = readAccount();
        if (!checksPass(in, account, true)) return;
        // An agent that does not answer ends the press before anything is claimed.
        if (!selfUpdate(QDeadlineTimer(platform::kAgentCeilingMs),
                        notSentNote(!standalone() || in.batch, false)))
            return;
        if (electronicDuplicateExists(*DM1->pFIBDatabase1, in) &&
            ui::askYesNo(kDuplicateQuestion, QStringLiteral("중복발행확인"), ui::Icon::Warning))
            return;
        // The send's ceiling starts once the user has answered, never while a
        // box waits for them.
        IssueResult r = issueElectronicInvoice(*DM1->pFIBDatabase1, account, in, agentWait(), false,
                                               QDeadlineTimer(platform::kAgentCeilingMs));
        // The slips were issued before and nothing has been decided yet. A no ends the press; a
        // yes repeats the call with the answer as its last argument.
        if (r.status == IssueResult::Status::AskFirst) {
            if (!ui::askYesNo(r.message, r.caption, ui::Icon::Warning)) return;
            in = filled();
            r = issueElectronicInvoice(*DM1->pFIBDatabase1, account, in, agentWait(), true);
        }
        // What the agent said is recorded by now; only then is anything shown.
        // The VAT the document carried (0 for the exempt titles).
        if (in.doc.kind != 0) amounts_->setQuietly(ui->CurrencyEdit2, 0.0);
        switch (r.status) {
            case IssueResult::Status::Accepted:
                ui->eSN->setText(r.serial);
                ui::showMessage(r.message, r.caption, ui::Icon::Information);
                // A written record with its key: the slip's editor is locked and reloaded before
                // the window goes.
                afterRecord(r.key);
                close();
                return;
            case IssueResult::Status::NotAccepted: {
                // First what it means for the slip, then the service's reasons.
                ui::showMessage(r.message, r.caption, ui::Icon::Warning);
                // Modal, so the reasons can be read before the slip is reloaded and the form is
                // free again.
                TSaeGumMi_Error report(this);
                report.showReport(r.report);
                report.exec();
                // Key 0 reloads the slip but does not lock its editor. The window stays open, so
                // the entries can be corrected and sent again.
                afterRecord(0);
                return;
            }
            case IssueResult::Status::Unsettled:
                // The server went after the claim: the program says what
                // stands as it ends, and nothing more is read here.
                if (r.recordLost) return;
                // The outcome is unknown but the record stands, so the slip is handled as for an
                // accepted invoice: serial shown, editor locked, window closed. Leaving the form
                // open would invite a second send.
                ui->eSN->setText(r.serial);
                ui::showMessage(r.message, r.caption, ui::Icon::Warning);
                afterRecord(r.key);
                close();
                return;
            // These three end alike: the message, a reload of the slip without a lock, and the
            // form left open. An empty caption picks the plain warning box.
            case IssueResult::Status::AskFirst:
            case IssueResult::Status::Refused:
            case IssueResult::Status::NotSent:
                if (r.caption.isEmpty())
                    ui::showMessage(r.message, ui::Icon::Warning);
                else
                    ui::showMessage(r.message, r.caption, ui::Icon::Information);
                afterRecord(0);
                return;
        }
    });
}

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn11Click() {
    guard([&] {
        if (!agentInstalled()) return;
        ElectronicInvoice in = filled();
        const Account account = readAccount();
        if (!checksPass(in, account, false)) return;
        if (!selfUpdate(QDeadlineTimer(platform::kAgentCeilingMs))) return;
        // The serial comes from the slip's stored record, while the mail address and the other
        // buyer data come from the boxes, so a corrected address is used.
        const SendResult r =
            resendInvoiceMail(agentWait(), account, slipSerial(*DM1->pFIBDatabase1, slipKey()),
                              in.doc.buyer, QDeadlineTimer(platform::kAgentCeilingMs));
        if (r.caption.isEmpty())
            ui::showMessage(r.message, ui::Icon::Warning);
        else
            ui::showMessage(r.message, r.caption, ui::Icon::Information);
        // After a failure the window stays, so the address can be changed and the mail tried
        // again.
        if (r.status == SendResult::Status::Accepted) close();
    });
}

// ---- manual save and print ----------------------------------------------------------------

bool TPanMae_Out_SaeGum_JJ_Form::manualSave() {
    // Records the invoice without sending it to the agent. The flag is handed out of the guarded
    // block, which cannot return a value itself.
    bool saved = false;
    guard([&] {
        ElectronicInvoice in = filled();
        const QString refusal = checkElectronicForm(in);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        // Stricter than issuing: a duplicate is refused outright here, where issuing puts a
        // question.
        if (electronicDuplicateExists(*DM1->pFIBDatabase1, in)) {
            ui::showMessage(kDuplicateRefusal, QStringLiteral("중복발행불가"));
            return;
        }
        // Exempt and zero-rated invoices carry no VAT. Both the snapshot and the box are cleared,
        // so the record and the screen agree; with title 2 a typed 5,000 becomes 0 in each.
        if (in.doc.kind != 0) {
            in.doc.vat = 0;
            amounts_->setQuietly(ui->CurrencyEdit2, 0.0);
        }
        Recorded rec = saveElectronicManually(*DM1->pFIBDatabase1, readAccount(), in);
        if (rec.askFirst) {
            // Its slips were in an earlier electronic invoice: only a yes saves.
            if (!ui::askYesNo(rec.refusal, rec.caption, ui::Icon::Warning)) return;
            // The same snapshot is saved with the user's yes. The account is read again for this
            // call.
            rec = saveElectronicManually(*DM1->pFIBDatabase1, readAccount(), in, true);
        }
        if (!rec.recorded) {
            ui::showMessage(rec.refusal, rec.caption, ui::Icon::Warning);
            return;
        }
        // Set as soon as the record stands, before the editor is reloaded, since a failure there
        // no longer undoes the save.
        saved = true;
        afterRecord(rec.key);
        ui::showMessage(QStringLiteral("본 세금계산서 내용을 수동저장 했습니다.."), kSaved);
        close();
    });
    return saved;
}

void TPanMae_Out_SaeGum_JJ_Form::btSaveClick() { manualSave(); }

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn4Click() {
    guard([&] {
        const ElectronicInvoice in = filled();
        const QString refusal = checkElectronicForm(in);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        // Paper and title together pick one of four templates. Form paper with title 0 gives
        // R_SG_21_1.fr3, plain paper with title 0 gives R_SG_21_2.fr3, and titles 1 and 2 share
        // the exempt pair.
        const bool form = ui->RadioGroup1_7->itemIndex() == 0;
        const bool exempt = in.doc.kind != 0;
        const QString file = form ? (exempt ? QStringLiteral("R_세금계산21_1면세.fr3")
                                            : QStringLiteral("R_SG_21_1.fr3"))
                                  : (exempt ? QStringLiteral("R_세금계산21_2면세.fr3")
                                            : QStringLiteral("R_SG_21_2.fr3"));
        QVariantMap row;
        if (const db::Dataset* go = dataset("Go_Query1"); hasRow(go)) {
            QVariantMap customer;
            for (const QString& c : go->fieldNames()) customer.insert(c, go->value(c));
            // Replaces the whole map, so the customer has to come first; slip and form values are
            // then laid over it.
            row = invoicePrintCustomer(customer);
        }
        if (const db::Dataset* top = dataset("PanTop_Query1"); hasRow(top)) {
            row.insert(QStringLiteral("PANMAE_TOP_COUNT"),
                       top->value(QStringLiteral("PANMAE_TOP_COUNT")));
            row.insert(QStringLiteral("GUBUN_NAME"), top->value(QStringLiteral("JUNPU_GUBUN_S")));
            row.insert(QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                       top->value(QStringLiteral("PANMAE_TOP_JUNPU_NAME")));
        }
        // From here on the form's own values are inserted, and insert() overwrites an equal key,
        // so the print shows what is on screen rather than what is stored.
        row.insert(QStringLiteral("PANMAEDATE"), in.doc.writeDate);
        row.insert(QStringLiteral("PANMAENAME"), in.doc.item);
        row.insert(QStringLiteral("GITANAME1"), in.doc.remark1);
        row.insert(QStringLiteral("GITANAME2"), in.doc.remark2);
        row.insert(QStringLiteral("PANMAEPAY"), in.total);
        row.insert(QStringLiteral("TOPGITAN2"), in.doc.supply);
        // An empty value and not 0, so that the exempt print has no VAT figure.
        row.insert(QStringLiteral("TOPGITAN1"), exempt ? QVariant() : QVariant(in.doc.vat));
        row.insert(QStringLiteral("Chung_GuBun_NAME"),
                   in.doc.receipt ? ClaimMark::Receipt : ClaimMark::Claim);
        // Must run before invoiceReportData(), which reads the prepared row out of DM1.
        fillInvoicePrint(*DM1, row);
        const report::ReportData data = invoiceReportData(*DM1);
        // Editing the template ends here: nothing counts as printed and nothing is saved.
        if (ui->Print_RzCheckBox1->isChecked()) {
            preview::ShowOptions o;
            o.design = true;
            o.parent = this;
            preview::showTemplate(file, data, o);
            return;
        }
        // Only what went to the printer is saved; one box says why not.
        bool printed = false, told = false;
        if (form) {
            // Adds to a print failure that the invoice was not saved. shown() then tells whether
            // the user has already read it, so the message below does not repeat it.
            report::PrintFailureNote note(kNotSavedNote);
            printed = preview::printTemplateDirect(file, data, this);
            told = note.shown();
        } else {
            preview::ShowOptions o;
            o.dimmed = Main_Form;
            o.parent = this;
            // Closing a preview does not tell whether anything was printed, so its reportPrinted
            // signal sets the flag. The lambda refers to a local variable, so the preview has to
            // be finished by the time showTemplate() returns.
            o.setup = [&printed](preview::TMain_Print_Form& preview) {
                QObject::connect(&preview, &preview::TMain_Print_Form::reportPrinted,
                                 [&printed] { printed = true; });
            };
            preview::showTemplate(file, data, o);
        }
        if (!printed) {
            if (!told)
                ui::showMessage(kNotPrintedMessage, QStringLiteral("인쇄만함"),
                                ui::Icon::Information);
            return;
        }
        // The final full stop marks the caption only while the save runs.
        ui->RzBitBtn4->setText(QStringLiteral("인쇄만함."));
        // Reads the boxes again and repeats the form and duplicate checks before it saves.
        manualSave();
        ui->RzBitBtn4->setText(QStringLiteral("인쇄만함"));
    });
}

// ---- consolidation, marking, the editor's lock ------------------------------------------

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn5Click() {
    guard([&] {
        TSaeGum_GibGae_Form dialog(this, this);
        // The default period, which stays in force wherever no valid date replaces it below.
        dialog.presetPeriod();
        dialog.lb_Heading->setText(QStringLiteral("전자세금계산서"));
        // With the button showing, the user chooses the period in the dialog. Hidden, it means the
        // preview has already given the period, and the dialog is never shown.
        if (!ui->RzBitBtn5->isHidden()) {
            dialog.exec();
            return;
        }
        const QDate from = QDate::fromString(ui->eDate_11->text(), QStringLiteral("yyyy-MM-dd"));
        const QDate to = QDate::fromString(ui->eDate_22->text(), QStringLiteral("yyyy-MM-dd"));
        // A text that is not a yyyy-MM-dd date gives an invalid QDate and leaves the preset one
        // alone.
        if (from.isValid()) dialog.DateEdit19->setDate(from);
        if (to.isValid()) dialog.DateEdit29->setDate(to);
        // Presses the dialog's button from code; its result goes to this form, which the dialog
        // was given when it was made.
        dialog.suiButton7Click();
    });
}

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn4_4Click() {
    guard([&] {
        db::Dataset* t2 = dataset("Temp_Query2");
        const int invoice = slipKey();
        // Needs both a filled slip list and an invoice to mark the slips with; otherwise nothing
        // is written.
        if (!hasRow(t2) || invoice == 0) return;
        const std::vector<int> keys = coveredSlipKeys();
        markCoveredSlips(*DM1->pFIBDatabase1, invoice, keys);
        // The marks were written directly to the database, so the hub is brought back to the
        // invoice's slip to show them.
        customers::hub::relocateSlip(*DM1, invoice);
    });
}

void TPanMae_Out_SaeGum_JJ_Form::bt_PanClick() {
    // With no sales editor open there is nothing to lock.
    if (sales::TPanMae_IN_Form* editor = sales::saleEditor()) editor->lockForIssuedInvoice();
}

void TPanMae_Out_SaeGum_JJ_Form::openWebPage(const QString& page) {
    guard([&] {
        if (!agentInstalled()) return;
        openServicePage(agentWait(), readAccount(), page);
    });
}

void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn1Click() { openWebPage(QStringLiteral("DTI_S_SEARCH")); }
void TPanMae_Out_SaeGum_JJ_Form::RzBitBtn6Click() {
    openWebPage(QStringLiteral("DTI_LARGE_SEARCH"));
}

// ---- what the consolidation writes --------------------------------------------------------

// ---- showing --------------------------------------------------------------------------------

void TPanMae_Out_SaeGum_JJ_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This title only loses its full stop. It is not the standalone caption, whose full stop has
    // to stay for standalone() to work.
    if (windowTitle() == QLatin1String("세금 계산서."))
        setWindowTitle(QStringLiteral("세금 계산서"));
    // A window gets a show event each time it appears; what follows is meant for the first one
    // only.
    if (activated_) return;
    activated_ = true;
    // The preview's batch invoice is consolidated at once.
    if (!ui->pn_ILForm->isHidden() && ui->RzBitBtn5->isHidden() && !ranBatch_) {
        ranBatch_ = true;
        // Queued, so the window finishes showing before the consolidation starts. Run directly,
        // its messages would come up from inside the show event.
        QMetaObject::invokeMethod(this, &TPanMae_Out_SaeGum_JJ_Form::RzBitBtn5Click,
                                  Qt::QueuedConnection);
    }
}

void TPanMae_Out_SaeGum_JJ_Form::takePreset(const sales::InvoicePreset& preset) {
    // Kept for filled(), which hands it on as the state of the slip these boxes came from.
    slipIdentity_ = preset.identity;
    // The callback redraws the supply and VAT cells from the preset's amounts.
    sales::showInvoicePreset(this, preset, [this] { Button1Click(); });
}

}  // namespace vimbo::taxinvoice
