/*
 * Builds the window that issues one sale slip as its own paper tax invoice, and carries out its
 * three actions: mark and print, print only, mark only. The slip key from the arguments is the one
 * thing that mark() and print() share; both read the chosen options straight from the radio groups
 * and check boxes. Marking comes before printing, so paper handed out by the combined button
 * belongs to a slip already marked in the database. Every closing goes through done(), which
 * stores the paper choice and posts a pending edit of the customer row.
 */
#include "taxinvoice/windows/panmaeoutsaegumform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/output.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/ui/formkit.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowshell.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "sales/windows/invoicepresetview.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/formkeys.h"
#include "taxinvoice/windows/invoiceformkit.h"

namespace vimbo::taxinvoice {

namespace {

// Null while DM1 does not exist; hasRow() accepts that null, so the two can be chained without a
// separate check.
db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

// Runs a button's work and shows what it throws, so that no std::exception reaches the Qt event
// loop. The rest of the work after the throwing line is skipped, a closing close() included.
template <class F>
void guard(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

ui::RadioGroup* radioGroup(const QString& title, const QStringList& items, const char* name,
                               QWidget* parent) {
    auto* g = new ui::RadioGroup(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTitle(title);
    auto* l = new QHBoxLayout(g);
    for (const QString& t : items) l->addWidget(new QRadioButton(t, g));
    // The first item is chosen at the start, so the group does not open without a choice.
    g->setItemIndex(0);
    return g;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter could press one. Turning it off keeps a
    // stray Enter from marking or printing the slip.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TPanMae_Out_SaeGum_Form::TPanMae_Out_SaeGum_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), slipKey_(args.value(customers::newslip::kArgSlipKey).toInt()) {
    setObjectName(QStringLiteral("PanMae_Out_SaeGum_Form"));
    setWindowTitle(customers::newslip::kPaperSlipInvoiceTitle);
    auto* top = new QVBoxLayout(this);
    lb_Banner = new QLabel(QStringLiteral("매출 세금계산서 출력부분"), this);
    lb_Banner->setObjectName(QStringLiteral("lb_Banner"));
    QFont big = lb_Banner->font();
    big.setBold(true);
    // Scaled from the current font rather than set outright: 10 points become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lb_Banner->setFont(big);
    top->addWidget(lb_Banner);
    // Names the consolidated invoice that covers the slip, when one does.
    auto* covered = new QLabel(this);
    // No member keeps this label, so its object name is how other code finds it. It stays hidden
    // until there is something to say.
    covered->setObjectName(customers::newslip::kPaperSlipInvoiceCovered);
    covered->setWordWrap(true);
    covered->setFrameShape(QFrame::Panel);
    covered->hide();
    top->addWidget(covered);

    auto* group = new QGroupBox(QStringLiteral("[ 매출 세금계산서 출력 내역]"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* gl = new QVBoxLayout(group);
    auto* heading = new QLabel(QStringLiteral("세금계산서 출력금액 구분선택"), group);
    heading->setObjectName(QStringLiteral("lb_Heading"));
    gl->addWidget(heading);
    RzPanel4 = new QFrame(group);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    auto* p4 = new QHBoxLayout(RzPanel4);
    p4->setContentsMargins(0, 0, 0, 0);
    RzRadioGroup1 = radioGroup(QStringLiteral("[출력구분]"),
                               {ClaimMark::Claim, ClaimMark::Receipt, ClaimMark::Neither},
                               "RzRadioGroup1", RzPanel4);
    p4->addWidget(RzRadioGroup1);
    gl->addWidget(RzPanel4);
    RadioGroup1_7 = radioGroup(QStringLiteral("[양식선택]"),
                               {QStringLiteral("폼용지1/2"), QStringLiteral("순백지1/2")},
                               "RadioGroup1_7", group);
    gl->addWidget(RadioGroup1_7);
    auto* boxes = new QHBoxLayout;
    Print_RzCheckBox1 = new QCheckBox(QStringLiteral("출력물편집"), group);
    Print_RzCheckBox1->setObjectName(QStringLiteral("Print_RzCheckBox1"));
    RzDBCheckBox2 = new QCheckBox(QStringLiteral("날짜인쇄함"), group);
    RzDBCheckBox2->setObjectName(QStringLiteral("RzDBCheckBox2"));
    boxes->addWidget(Print_RzCheckBox1);
    boxes->addWidget(RzDBCheckBox2);
    boxes->addStretch();
    gl->addLayout(boxes);
    for (const char* note :
         {"※ 본 내용을 인쇄하시면 자동으로 세금계산서 관리", "    부분에 저장됩니다.",
          "    (메인메뉴 상단에 세금계산서 관리부분에서 별도",
          "     로 세무서제출용인 세금합계표를 출력할수 있음)"})
        gl->addWidget(new QLabel(QString::fromUtf8(note), group));
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = button(QStringLiteral("인쇄 저장"), "RzBitBtn1", this);
    RzBitBtn2 = button(QStringLiteral("인쇄만함"), "RzBitBtn2", this);
    RzBitBtn4 = button(QStringLiteral("저장만함"), "RzBitBtn4", this);
    RzBitBtn6 = button(QStringLiteral("닫기[F12]"), "RzBitBtn6", this);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn4}) {
        buttons->addWidget(b);
        ui::installHoverEmphasis(b, true);
    }
    buttons->addStretch();
    buttons->addWidget(RzBitBtn6);
    ui::installHoverEmphasis(RzBitBtn6, false);
    top->addLayout(buttons);

    // Item 0 is the form paper and item 1 the plain paper; FormCloseQuery() stores the choice by
    // the same numbering.
    RadioGroup1_7->setItemIndex(settings::statementOnFormPaper() ? 0 : 1);
    // Without a customer row the date box stays unbound: it can still be ticked and print() still
    // reads it, but the tick is stored nowhere.
    if (db::Dataset* go = dataset("Go_Query1"); hasRow(go)) {
        goBinder_ = new ui::FieldBinder(go, this);
        goBinder_->bindCheck(RzDBCheckBox2, QStringLiteral("DATE_PRINT"), QStringLiteral("True"),
                             QStringLiteral("False"));
        // Brings the stored DATE_PRINT into the box before the window is shown.
        goBinder_->refresh();
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Out_SaeGum_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_Out_SaeGum_Form::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TPanMae_Out_SaeGum_Form::RzBitBtn4Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
}

// Writes the marks for the chosen claim type and tells whether the slip now carries them. False
// also covers a no to the question about an earlier electronic invoice, and then no further
// message follows. The editor's header row is refreshed only when it stands on this slip and is
// not being edited.
bool TPanMae_Out_SaeGum_Form::mark() {
    // The items stand as claim 0, receipt 1, neither 2; an index of -1 for no choice is passed on
    // as 0.
    const int claim = std::max(0, RzRadioGroup1->itemIndex());
    SlipMark m = markSlipAsPaperInvoice(*DM1->pFIBDatabase1, slipKey_, claim);
    if (m.askFirst) {
        // The slip was in an earlier electronic invoice: only a yes marks it.
        if (!ui::askYesNo(m.refusal, m.caption, ui::Icon::Warning)) return false;
        // The last argument carries the user's yes. The second answer still has to pass the marked
        // check below, as the slip may be refused for another reason.
        m = markSlipAsPaperInvoice(*DM1->pFIBDatabase1, slipKey_, claim, true);
    }
    if (!m.marked) {
        ui::showMessage(m.refusal, m.caption, ui::Icon::Warning);
        return false;
    }
    // The editor's next post writes every column: it must carry the new marks.
    if (db::Dataset* top = dataset("PanTop_Query1");
        hasRow(top) && !top->editing() &&
        top->integer(QStringLiteral("PANMAE_TOP_COUNT")) == slipKey_)
        top->refreshRow();
    return true;
}

// Prints from the database, not from the sales editor's boxes, and changes no marks. The paper
// choice decides both the template and whether the report goes straight to the printer.
void TPanMae_Out_SaeGum_Form::print() {
    const bool form = RadioGroup1_7->itemIndex() == 0;
    const std::optional<SlipInvoicePrint> p =
        slipInvoicePrint(*DM1->pFIBDatabase1, slipKey_, form, RzDBCheckBox2->isChecked(),
                         std::max(0, RzRadioGroup1->itemIndex()),
                         settings::option(QStringLiteral("P_SAUPJA_GUBUN12")));
    if (!p) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return;
    }
    // The row is put into DM1 first, because invoiceReportData() is given nothing but DM1 and
    // builds the report from there.
    fillInvoicePrint(*DM1, p->row);
    const report::ReportData data = invoiceReportData(*DM1);
    // Only form paper with the edit box off skips the preview. Plain paper is previewed, and opens
    // in design mode only when the edit box is ticked.
    if (Print_RzCheckBox1->isChecked() || !form) {
        preview::ShowOptions o;
        o.design = Print_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(p->templateFile, data, o);
        return;
    }
    preview::printTemplateDirect(p->templateFile, data, this);
}

void TPanMae_Out_SaeGum_Form::RzBitBtn1Click() {
    // The slot is public, so it can be called without a click; a disabled button must then do
    // nothing either.
    if (!RzBitBtn1->isEnabled()) return;
    guard([&] {
        // Has to match the choice in print(): true for form paper with the edit box off, false for
        // each preview.
        const bool direct = RadioGroup1_7->itemIndex() == 0 && !Print_RzCheckBox1->isChecked();
        // Asked before mark(), so that a missing printer leaves the slip unmarked.
        if (!printerReadyBeforeSave(direct)) return;
        if (!mark()) return;
        {
            // The note lives just for the print() call, so a print failure is reported together
            // with the fact that the slip is already saved.
            report::PrintFailureNote note(kSavedNotPrintedNote);
            print();
        }
        close();
    });
}

// Leaves marks and window as they are, so it can be repeated.
void TPanMae_Out_SaeGum_Form::RzBitBtn2Click() {
    guard([&] { print(); });
}

void TPanMae_Out_SaeGum_Form::RzBitBtn4Click() {
    if (!RzBitBtn4->isEnabled()) return;
    guard([&] {
        if (!mark()) return;
        ui::showMessage(kSavedMessage, kSavedTitle);
        close();
    });
}

void TPanMae_Out_SaeGum_Form::FormCloseQuery() {
    guard([&] {
        settings::setStatementFormPaper(RadioGroup1_7->itemIndex() == 0);
        // The date box is bound to this row. A row still in edit is posted here, otherwise the
        // change would be left pending after the window is gone.
        if (db::Dataset* go = dataset("Go_Query1"); hasRow(go) && go->editing()) go->post();
    });
}

void TPanMae_Out_SaeGum_Form::done(int result) {
    // The flag is set before the work, so a second pass through done() neither stores nor posts
    // again. A failed post is shown by guard() and the window closes all the same.
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

void TPanMae_Out_SaeGum_Form::keyPressEvent(QKeyEvent* event) {
    // The keys shared by the invoice windows come first; what they leave, such as Esc, gets
    // QDialog's usual handling.
    if (!invoiceDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void TPanMae_Out_SaeGum_Form::takePreset(const sales::InvoicePreset& preset) {
    // The empty callback means nothing is recalculated afterwards, as this window has no amount
    // boxes.
    sales::showInvoicePreset(this, preset, {});
}

}  // namespace vimbo::taxinvoice
