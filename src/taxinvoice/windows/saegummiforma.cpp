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

#include "core/codec.h"
#include "core/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/invoicemarks.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips.h"
#include "core/ui/availability.h"
#include "core/ui/windowshell.h"
#include "customers/formkit.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/slipconflict.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/formkeys.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "ui_saegummiforma.h"

namespace vimbo::taxinvoice {

namespace {

const QString kNewCaption = QStringLiteral("인쇄 저장");
const QString kSaveCaption = QStringLiteral("저장만함");
// The empty date of DateEdit1 ("no date" of the first check).
const QDate kNoDate(1900, 1, 1);

db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

QString errorText(const std::exception& e) {
    if (auto* v = dynamic_cast<const vimbo::Error*>(&e)) return v->userMessage();
    return QString::fromUtf8(e.what());
}

// Every user action ends here: the message, the window left usable.
template <class F>
void guard(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ui::showMessage(errorText(e), ui::Icon::Error);
    }
}

QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

TSaeGumMiFormA::TSaeGumMiFormA(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(new Ui::TSaeGumMiFormA) {
    ui->setupUi(this);
    slipKey_ = args.value(customers::newslip::kArgSlipKey).toInt();
    QFont heading = ui->lb_Heading->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    ui->lb_Heading->setFont(heading);
    QFont title = ui->cb->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    ui->cb->setFont(title);

    // 1. Remarks from the company, the date format.
    ui->eBigo1->setText(settings::company(QStringLiteral("SYS_GITA_1")));
    ui->eBigo2->setText(settings::company(QStringLiteral("SYS_GITA_2")));
    for (QLineEdit* e : {ui->eBigo1, ui->eBigo2}) e->setMaxLength(120);
    ui->Edit1->setMaxLength(100);
    ui->Edit2->setMaxLength(80);
    ui->DateEdit1->setMinimumDate(kNoDate);
    ui->DateEdit1->setSpecialValueText(QStringLiteral(" "));
    ui->DateEdit1->setDate(kNoDate);
    // 2. The titles.
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(0);
    // 3. The automatic exempt title.
    const db::Dataset* top = dataset("PanTop_Query1");
    const db::Dataset* go = dataset("Go_Query1");
    const QString slipTitle = hasRow(top) && top->hasField(QStringLiteral("SS_GUBUN_S"))
                                  ? top->text(QStringLiteral("SS_GUBUN_S"))
                                  : QString();
    if (slipTitle != InvoiceTitleText::Tax &&
        settings::option(QStringLiteral("P_SAUPJA_GUBUN12")) != QLatin1String("1") && hasRow(go) &&
        go->text(QStringLiteral("JAMGO_1")).trimmed() == VAT_GuBun_Code::TaxFree) {
        ui->cb->setCurrentIndex(1);
        showTitleLayout(true);
    }
    // 4. The paper.
    ui->RadioGroup1_7->setItemIndex(settings::statementOnFormPaper() ? 0 : 1);

    fillParties();
    if (db::Dataset* g = dataset("Go_Query1"); hasRow(g)) {
        goBinder_ = new customers::FieldBinder(g, this);
        goBinder_->bindCheck(ui->RzDBCheckBox2, QStringLiteral("DATE_PRINT"),
                             QStringLiteral("True"), QStringLiteral("False"));
        goBinder_->refresh();
    }

    // Amounts follow each other as the user types.
    const struct {
        AmountEdit* edit;
        AmountBox box;
    } boxes[] = {{ui->CurrencyEdit3, AmountBox::Quantity},
                 {ui->CurrencyEdit4, AmountBox::UnitPrice},
                 {ui->CurrencyEdit1, AmountBox::Supply},
                 {ui->CurrencyEdit2, AmountBox::Vat},
                 {ui->RxCalcEdit1, AmountBox::Total}};
    for (const auto& b : boxes) {
        const AmountBox box = b.box;
        connect(b.edit, &QLineEdit::textChanged, this, [this, box] { runAmountRule(box); });
    }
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
    customers::installFieldNavigation(
        {ui->cb, ui->DateEdit1, ui->Edit1, ui->Edit2, ui->CurrencyEdit3, ui->CurrencyEdit4,
         ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1, ui->eBigo1, ui->eBigo2},
        true);
    for (AmountEdit* e : {ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1, ui->CurrencyEdit3,
                          ui->CurrencyEdit4})
        e->setAmount(0.0);
    applyArgs(args);
}

TSaeGumMiFormA::~TSaeGumMiFormA() { delete ui; }

InvoiceTitle TSaeGumMiFormA::title() const {
    const int i = ui->cb->currentIndex();
    return i == 1 ? InvoiceTitle::Exempt : i == 2 ? InvoiceTitle::ZeroRated : InvoiceTitle::Tax;
}

void TSaeGumMiFormA::applyArgs(const QVariantMap& args) {
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        QWidget* w = findChild<QWidget*>(it.key());
        if (!w) continue;
        if (auto* d = qobject_cast<QDateEdit*>(w)) {
            const QDate date = dateOf(it.value());
            if (date.isValid()) d->setDate(date);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(it.value().typeId() == QMetaType::QDate
                           ? it.value().toDate().toString(QStringLiteral("yyyy-MM-dd"))
                           : it.value().toString());
        }
    }
    if (args.value(QStringLiteral("fromPreview")).toBool()) {
        Button1Click();
        ui->RzBitBtn1->setText(kNewCaption);
    }
}

void TSaeGumMiFormA::fillParties() {
    const struct {
        QLabel* label;
        const char* column;
    } own[] = {{ui->DBText_SaUpNo, "SAUPNO"},
               {ui->DBText_UserSangHo, "USERSANGHO"},
               {ui->DBText_UserName, "USERNAME"},
               {ui->DBText_SaupJangAddre, "SAUPJANGADDRE"},
               {ui->DBText_SaupJangAddre2, "SAUPJANGADDRE2"},
               {ui->DBText_UpTae, "UPTAE"},
               {ui->DBText_JungMuk, "JUNGMUK"}};
    for (const auto& o : own) o.label->setText(settings::company(QString::fromLatin1(o.column)));
    const db::Dataset* go = dataset("Go_Query1");
    const struct {
        QLabel* label;
        const char* column;
    } buyer[] = {
        {ui->DBText_Go_SAUPNO, "SAUPNO"},     {ui->DBText_Go_GOGAEKNAME, "GOGAEKNAME"},
        {ui->DBText_Go_SAUPNAME, "SAUPNAME"}, {ui->DBText_Go_ADDR1, "ADDR1"},
        {ui->DBText_Go_ADDR2, "ADDR2"},       {ui->DBText_Go_UPTAE, "UPTAE"},
        {ui->DBText_Go_JONGMUK, "JONGMUK"},   {ui->DBText_Go_SAEGUM_BU_NO, "SAEGUM_BU_NO"}};
    for (const auto& b : buyer) {
        const QString column = QString::fromLatin1(b.column);
        b.label->setText(hasRow(go) && go->hasField(column) ? go->text(column) : QString());
    }
}

// ---- titles and amounts ------------------------------------------------------------------

void TSaeGumMiFormA::showTitleLayout(bool exempt) {
    ui->Label_VatHead->setText(exempt ? QStringLiteral("                    비        고")
                                      : QStringLiteral("세          액"));
    ui->Label_ItemVat->setText(exempt ? QStringLiteral("비           고")
                                      : QStringLiteral("세    액"));
    QList<QWidget*> hidden{ui->Label_BigoHead, ui->Label_S1, ui->Label_ItemBigo, ui->CurrencyEdit2,
                           ui->Shape_Vat};
    for (int i = 1; i <= 9; ++i) {
        hidden << findChild<QWidget*>(QStringLiteral("Label_V%1").arg(i));
        hidden << findChild<QWidget*>(QStringLiteral("Label%1").arg(97 + i));
    }
    for (QWidget* w : hidden)
        if (w) w->setVisible(!exempt);
}

void TSaeGumMiFormA::cbChange(int index) {
    guard([&] {
        if (index < 0) ui->cb->setCurrentIndex(0);
        const bool exempt = exemptLike(title());
        showTitleLayout(exempt);
        if (exempt) {
            const QSignalBlocker quiet(ui->RxCalcEdit1);
            ui->RxCalcEdit1->setAmount(ui->CurrencyEdit1->value());
        }
        // A change back to the tax title recomputes the VAT from the supply.
        const bool enabled = ui->CurrencyEdit1->isEnabled();
        ui->CurrencyEdit1->setEnabled(true);
        ui->CurrencyEdit1->setFocus();
        runAmountRule(AmountBox::Supply);
        ui->CurrencyEdit1->setEnabled(enabled);
    });
}

void TSaeGumMiFormA::RzBitBtn8Click() {
    ui->cb->clear();
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(1);
    showTitleLayout(true);
}

void TSaeGumMiFormA::RzBitBtn9Click() {
    ui->cb->clear();
    ui->cb->addItems(
        {InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    ui->cb->setCurrentIndex(0);
    showTitleLayout(false);
}

AmountBox TSaeGumMiFormA::focusedBox() const {
    const QWidget* f = QApplication::focusWidget();
    if (f == ui->CurrencyEdit3) return AmountBox::Quantity;
    if (f == ui->CurrencyEdit4) return AmountBox::UnitPrice;
    if (f == ui->CurrencyEdit1) return AmountBox::Supply;
    if (f == ui->CurrencyEdit2) return AmountBox::Vat;
    if (f == ui->RxCalcEdit1) return AmountBox::Total;
    return AmountBox::None;
}

void TSaeGumMiFormA::runAmountRule(AmountBox changed) {
    if (computing_) return;
    computing_ = true;
    const InvoiceAmounts in{ui->CurrencyEdit3->amount(), ui->CurrencyEdit4->amount(),
                            ui->CurrencyEdit1->amount(), ui->CurrencyEdit2->amount(),
                            ui->RxCalcEdit1->amount()};
    const AmountEntry e =
        Invoice_Amount_Entry(changed, focusedBox(), title(), in, kPaperSalesRules);
    const struct {
        AmountEdit* edit;
        std::optional<double> before, after;
        AmountBox box;
    } boxes[] = {
        {ui->CurrencyEdit3, in.quantity, e.amounts.quantity, AmountBox::Quantity},
        {ui->CurrencyEdit4, in.unitPrice, e.amounts.unitPrice, AmountBox::UnitPrice},
        {ui->CurrencyEdit1, in.supply, e.amounts.supply, AmountBox::Supply},
        {ui->CurrencyEdit2, in.vat, e.amounts.vat, AmountBox::Vat},
        {ui->RxCalcEdit1, in.total, e.amounts.total, AmountBox::Total},
    };
    for (const auto& b : boxes) {
        // The box being typed in keeps its text; a value set by code takes its format.
        if (b.edit->hasFocus() && b.before == b.after) continue;
        if (b.box == changed && b.edit->hasFocus()) continue;
        const QSignalBlocker quiet(b.edit);
        b.edit->setAmount(b.after);
    }
    drawCells(e.supplyCells, e.vatCells);
    computing_ = false;
}

void TSaeGumMiFormA::drawCells(bool supply, bool vat) {
    if (supply) {
        const DigitCells d = Amount_Digit_Cells(ui->CurrencyEdit1->value(), 10);
        ui->Label87->setText(QString::number(d.blankCount));
        for (int i = 0; i < 10; ++i)
            if (auto* l = findChild<QLabel*>(QStringLiteral("Label%1").arg(88 + i)))
                l->setText(d.cells[i]);
    }
    if (vat) {
        const DigitCells d = Amount_Digit_Cells(ui->CurrencyEdit2->value(), 9);
        for (int i = 0; i < 9; ++i)
            if (auto* l = findChild<QLabel*>(QStringLiteral("Label%1").arg(98 + i)))
                l->setText(d.cells[i]);
    }
}

void TSaeGumMiFormA::Button1Click() {
    if (ui->RxCalcEdit1->hasFocus()) return;
    drawCells(true, false);
    if (settings::invoiceKindChoice() == 1) {
        drawCells(false, true);
    } else {
        for (int i = 0; i < 9; ++i)
            if (auto* l = findChild<QLabel*>(QStringLiteral("Label%1").arg(98 + i))) l->clear();
    }
}

// ---- save ----------------------------------------------------------------------------------

PaperSalesInvoice TSaeGumMiFormA::filled() const {
    const db::Dataset* go = dataset("Go_Query1");
    const db::Dataset* top = dataset("PanTop_Query1");
    PaperSalesInvoice in;
    in.customerKey = hasRow(go) ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
    if (ui->RzBitBtn1->text() != kNewCaption)
        in.existingKey = slipKey_ != 0 ? slipKey_
                         : hasRow(top) ? top->integer(QStringLiteral("PANMAE_TOP_COUNT"))
                                       : 0;
    in.title = title();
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
    in.claim = std::max(0, ui->RadioGroup1->itemIndex());
    in.consolidated = !ui->pn_ILForm->isHidden();
    if (in.consolidated) {
        in.periodFrom = ui->eDate_11->text();
        in.periodTo = ui->eDate_22->text();
        if (const db::Dataset* t2 = dataset("Temp_Query2"); hasRow(t2)) {
            const int c = t2->fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
            for (int r = 0; c >= 0 && r < t2->rowCount(); ++r)
                in.coveredSlips.push_back(t2->valueAt(r, c).toInt());
        }
    }
    return in;
}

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
            const QSignalBlocker quiet(ui->CurrencyEdit2);
            ui->CurrencyEdit2->setAmount(0.0);
        }
        const SavedInvoice r = savePaperSalesInvoice(*DM1->pFIBDatabase1, in);
        if (r.status == SavedInvoice::Status::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        if (r.status != SavedInvoice::Status::Saved) {
            ui::showMessage(r.message, kInputTitle);
            return;
        }
        saved = true;
        slipKey_ = r.key;
        customers::TMain_GoGaek_Form::relocateSlip(r.key);
    });
    return saved;
}

void TSaeGumMiFormA::print() {
    const PaperSalesInvoice in = filled();
    const bool form = ui->RadioGroup1_7->itemIndex() == 0;
    const db::Dataset* top = dataset("PanTop_Query1");
    const db::Dataset* go = dataset("Go_Query1");
    QVariantMap row;
    if (hasRow(go)) {
        QVariantMap customer;
        for (const QString& c : go->fieldNames()) customer.insert(c, go->value(c));
        row = invoicePrintCustomer(customer);
    }
    // The list's current row: the invoice after a save, else whatever slip stands there.
    if (hasRow(top)) {
        row.insert(QStringLiteral("PANMAE_TOP_COUNT"),
                   top->value(QStringLiteral("PANMAE_TOP_COUNT")));
        row.insert(QStringLiteral("GUBUN_NAME"), top->value(QStringLiteral("JUNPU_GUBUN_S")));
        row.insert(QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                   top->value(QStringLiteral("PANMAE_TOP_JUNPU_NAME")));
    }
    row.insert(QStringLiteral("PANMAEDATE"),
               ui->RzDBCheckBox2->isChecked() && in.date.isValid()
                   ? QVariant(in.date.toString(QStringLiteral("yyyy-MM-dd")))
                   : QVariant());
    row.insert(QStringLiteral("PANMAENAME"), in.item);
    row.insert(QStringLiteral("GITANAME1"), in.remark1);
    row.insert(QStringLiteral("GITANAME2"), in.remark2);
    row.insert(QStringLiteral("PANMAEPAY"), in.total);
    row.insert(QStringLiteral("TOPGITAN2"), in.supply);
    row.insert(QStringLiteral("TOPGITAN1"),
               settings::option(QStringLiteral("P_SAUPJA_GUBUN12")) == QLatin1String("1")
                   ? QVariant(in.vat)
                   : QVariant());
    row.insert(QStringLiteral("Chung_GuBun_NAME"), printedClaim(in.claim));
    const QString file = invoiceTemplate(form, exemptLike(in.title));
    fillInvoicePrint(*DM1, row);
    const report::ReportData data = invoiceReportData(*DM1);
    if (ui->Print_RzCheckBox1->isChecked() || !form) {
        preview::ShowOptions o;
        o.design = ui->Print_RzCheckBox1->isChecked();
        o.dimmed = Main_Form;
        o.parent = this;
        preview::showTemplate(file, data, o);
        return;
    }
    preview::printTemplateDirect(file, data, this);
}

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
        const QString refusal = checkPaperSalesInvoice(filled());
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, kInputTitle);
            return;
        }
        // The save neither tells nor closes while its caption carries the dot.
        ui->RzBitBtn4->setText(kSaveCaption + QLatin1Char('.'));
        const bool saved = save();
        ui->RzBitBtn4->setText(kSaveCaption);
        if (!saved) return;
        print();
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

bool TSaeGumMiFormA::consolidateButtonShown() const { return !ui->RzBitBtn5->isHidden(); }

void TSaeGumMiFormA::setItemAndSpec(const QString& item, const QString& spec) {
    ui->Edit1->setText(item);
    ui->Edit2->setText(spec);
}

void TSaeGumMiFormA::setQuantityAndPrice(double quantity, double unitPrice) {
    for (auto [edit, v] :
         {std::pair{ui->CurrencyEdit3, quantity}, {ui->CurrencyEdit4, unitPrice}}) {
        const QSignalBlocker quiet(edit);
        edit->setAmount(v);
    }
}

void TSaeGumMiFormA::setInvoiceAmounts(double supply, double vat, double total) {
    for (auto [edit, v] : {std::pair{ui->CurrencyEdit1, supply},
                           {ui->CurrencyEdit2, vat},
                           {ui->RxCalcEdit1, total}}) {
        const QSignalBlocker quiet(edit);
        edit->setAmount(v);
    }
}

void TSaeGumMiFormA::enableBoxes() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->CurrencyEdit3, ui->CurrencyEdit4,
                                         ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1})
        w->setEnabled(true);
}

void TSaeGumMiFormA::showConsolidationPanel(bool shown, const QDate& from, const QDate& to) {
    ui->eDate_11->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
    ui->eDate_22->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
    ui->pn_ILForm->setVisible(shown);
}

void TSaeGumMiFormA::setInvoiceDate(const QDate& date) { ui->DateEdit1->setDate(date); }

void TSaeGumMiFormA::RzBitBtn4Click() {
    if (!save()) return;
    if (ui->RzBitBtn4->text() == kSaveCaption) {
        ui::showMessage(kSavedMessage, kSavedTitle);
        close();
    }
}

void TSaeGumMiFormA::RzBitBtn4_4Click() {
    guard([&] {
        db::Dataset* t2 = dataset("Temp_Query2");
        db::Dataset* top = dataset("PanTop_Query1");
        if (!hasRow(t2) || !hasRow(top)) return;
        std::vector<int> keys;
        const int c = t2->fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
        for (int r = 0; c >= 0 && r < t2->rowCount(); ++r)
            keys.push_back(t2->valueAt(r, c).toInt());
        const int invoice = top->integer(QStringLiteral("PANMAE_TOP_COUNT"));
        markCoveredSlips(*DM1->pFIBDatabase1, invoice, keys);
        customers::TMain_GoGaek_Form::relocateSlip(invoice);
    });
}

// ---- showing and closing -------------------------------------------------------------------

void TSaeGumMiFormA::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    if (exemptLike(title())) cbChange(ui->cb->currentIndex());
}

void TSaeGumMiFormA::keyPressEvent(QKeyEvent* event) {
    if (!invoiceDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void TSaeGumMiFormA::FormCloseQuery() {
    guard([&] {
        settings::setStatementFormPaper(ui->RadioGroup1_7->itemIndex() == 0);
        if (db::Dataset* go = dataset("Go_Query1"); hasRow(go) && go->editing()) go->post();
    });
}

void TSaeGumMiFormA::done(int result) {
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

}  // namespace vimbo::taxinvoice
