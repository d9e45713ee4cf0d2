// How the entry windows show the typed presets of newslipcontract.h on their
// own named controls; the windows and the tests' stand-ins share it.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/businessnumber.h"
#include "core/slips/invoicemarks.h"
#include "customers/hub/newslipcontract.h"

namespace vimbo::customers::newslip {

namespace {

// Looks through the whole widget tree below w, not just its direct children, and gives null when
// no child has both this name and this type. The callers test for null, so a preset may name a
// control that a particular window does not have.
template <class T = QWidget>
T* own(QWidget* w, const QString& name) {
    return w->findChild<T*>(name);
}

void setEnabled(QWidget* w, const QStringList& names, bool on) {
    for (const QString& n : names)
        if (QWidget* c = own(w, n)) c->setEnabled(on);
}

void setShown(QWidget* w, const QString& name, bool shown) {
    if (QWidget* c = own(w, name)) c->setVisible(shown);
}

// Text, date or number into an edit of whatever kind the window uses.
void setField(QWidget* w, const QString& name, const QVariant& value) {
    // The QVariant is converted to suit the control found, so one preset value can serve windows
    // that show it in different kinds of edit.
    QWidget* c = own(w, name);
    // A control missing from this window is skipped without an error.
    if (!c) return;
    // QPushButton and QLabel have no common text interface in Qt, hence a branch for each kind.
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(value.toString());
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(c)) {
        // QDateEdit derives from QDateTimeEdit, so both kinds land here. If neither conversion
        // gives a valid date, setDate ignores it and the edit keeps the date it had.
        d->setDate(value.toDateTime().isValid() ? value.toDateTime().date() : value.toDate());
    } else if (auto* n = qobject_cast<QDoubleSpinBox*>(c)) {
        // A value that is not a number becomes 0, and the spin box limits the result to its own
        // range.
        n->setValue(value.toDouble());
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(value.toString());
    } else if (auto* b = qobject_cast<QPushButton*>(c)) {
        b->setText(value.toString());
    } else {
        // Any other control gets a "text" property. If its class declares one, its setter runs;
        // otherwise Qt just stores the value on the object.
        c->setProperty("text", value.toString());
    }
}

// An item of a radio group or combo (left alone for -1).
void setItem(QWidget* w, const QString& name, int item) {
    QWidget* c = own(w, name);
    if (!c || item < 0) return;
    // The item goes into the property for every kind of control, so a group that is not a
    // QComboBox receives it too. A combo also has its current index moved.
    c->setProperty(kVatItemProperty, item);
    if (auto* combo = qobject_cast<QComboBox*>(c)) combo->setCurrentIndex(item);
}

void showNotice(QWidget* w, const QStringList& texts) {
    setShown(w, kNoticePanel, true);
    // Texts and labels are paired by position until the shorter list ends. With one text, only the
    // first label is written and the others keep what they showed before.
    for (int i = 0; i < kNoticeLabels.size() && i < texts.size(); ++i)
        setField(w, kNoticeLabels[i], texts[i]);
}

}  // namespace

void enableOwn(QWidget* self, const QStringList& names, bool on) { setEnabled(self, names, on); }

void showOwn(QWidget* self, const QStringList& names, bool shown) {
    for (const QString& n : names) setShown(self, n, shown);
}

void fillOwn(QWidget* self, const QString& name, const QVariant& value) { setField(self, name, value); }

// Gives showEditorPreset the control names that differ per editor, so that one function can serve
// all four forms. Names that are the same everywhere are used there directly.
EditorControls editorControls(const QString& form) {
    if (form == kSaleEditor) return {kSaleNewSlipButton, kSaleInvoiceLocked, kSaleViewOnly, true};
    if (form == kPurchaseEditor)
        return {kPurchaseNewSlipButton, kPurchaseInvoiceLocked, kPurchaseViewOnly, true};
    // Quotation and interior editors share one new-slip button. They have no controls to lock for
    // an invoice and show no view-only notice.
    if (form == kQuotationEditor) return {kQuotationNewSlipButton, {}, kQuotationViewOnly, false};
    if (form == kInteriorEditor) return {kQuotationNewSlipButton, {}, kInteriorViewOnly, false};
    return {};
}

// The steps run in a fixed order and later ones win. The view-only step comes last, so its texts
// replace an invoice notice already written to the same labels.
void showEditorPreset(QWidget* editor, const EditorPreset& p, const EditorControls& c) {
    if (p.newSlipButtonHidden) setShown(editor, c.newSlipButton, false);
    // An item of -1 leaves the editor's own choice as it is; the title combo below follows the
    // same rule.
    setItem(editor, kVatGroup, p.vatItem);
    if (p.wideText)
        if (QWidget* e = own(editor, kQuotationWideEdit)) e->setFixedWidth(kQuotationWideWidth);
    setItem(editor, kQuotationTitleCombo, p.titleItem);
    if (p.processing) {
        setField(editor, kSalePrintButton, kProcessingPrintCaption);
        for (const QString& name : kProcessingHidden) setShown(editor, name, false);
    }
    // There are three cases: no value leaves the label alone, an empty name hides it, and any
    // other name is written and shown.
    if (p.warehouse)
        if (auto* label = own<QLabel>(editor, kWarehouseLabel)) {
            if (!p.warehouse->isEmpty()) label->setText(*p.warehouse);
            label->setVisible(!p.warehouse->isEmpty());
        }
    // This only locks. A preset without the flag does not unlock a date edit that is already
    // disabled.
    if (p.dateLocked)
        if (QWidget* date = own(editor, kDateEdit)) date->setEnabled(false);
    if (p.invoiceLocked) {
        setEnabled(editor, c.invoiceLocked, false);
        // The panel appears even without notice texts; the labels then keep the wording they
        // already have.
        setShown(editor, kNoticePanel, true);
        if (!p.invoiceNotice.isEmpty()) showNotice(editor, p.invoiceNotice);
    }
    if (p.openedDate) {
        setField(editor, kEditMarker, kEditMarkerText);
        setField(editor, kOpenedDate, *p.openedDate);
    }
    if (p.viewOnly) {
        setEnabled(editor, c.viewOnly, false);
        // Sale and purchase editors also hide one control and show the notice. The other two only
        // get their controls disabled.
        if (c.viewOnlyNotice) {
            setShown(editor, kViewOnlyHidden, false);
            showNotice(editor, kViewOnlyTexts);
        }
    }
}

// Order matters here too: the split can enable edits and buttons, and the disabling steps further
// down must come after it to have effect.
void showCollectionPreset(QWidget* w, const CollectionPreset& p) {
    if (p.account)
        if (auto* combo = own<QComboBox>(w, kAccountCombo)) {
            // findText looks for an exact match and returns -1 when the stored account is not in
            // the list.
            const int i = combo->findText(*p.account);
            if (i >= 0) {
                combo->setCurrentIndex(i);
            } else {
                // An account no longer in the list is shown as stored.
                combo->setEditable(true);
                // Needs the combo to be editable already, because setEditText does nothing while
                // there is no line edit.
                combo->setEditText(*p.account);
                if (QWidget* number = own(w, kAccountNumber)) number->setEnabled(true);
            }
        }
    if (p.split) {
        const payment::PaymentSplit& s = *p.split;
        for (int i = 0; i < 8; ++i) {
            // CurrencyEdit1 to 4 take the receipts and 5 to 8 the payments. For i = 5 the edit is
            // CurrencyEdit6 and the value is payment[1].
            QWidget* edit = own(w, QStringLiteral("CurrencyEdit%1").arg(i + 1));
            if (!edit) continue;
            const double v = i < 4 ? s.receipt[size_t(i)] : s.payment[size_t(i - 4)];
            // A control with a "value" property gets the number itself. A plain line edit gets it
            // as text without decimals, so 12500.0 is shown as 12500.
            if (edit->metaObject()->indexOfProperty("value") >= 0)
                edit->setProperty("value", v);
            else if (auto* line = qobject_cast<QLineEdit*>(edit))
                line->setText(QString::number(v, 'f', 0));
            edit->setEnabled(i < 4 ? s.receiptEnabled : s.paymentEnabled);
        }
        // kPostingButtons is ordered like the edits: the first four names follow the receipt side
        // and the rest the payment side.
        setEnabled(w, kPostingButtons.mid(0, 4), s.receiptEnabled);
        setEnabled(w, kPostingButtons.mid(4), s.paymentEnabled);
    }
    if (p.accountNumber) setField(w, kAccountNumber, *p.accountNumber);
    if (p.date) setField(w, kCollectionDate, *p.date);
    // The four amounts go to consecutive numbers from firstAmount, so 5 fills edits 5 to 8. Both
    // name families are tried and the one the window lacks is skipped. These amounts replace any
    // the split wrote to the same CurrencyEdit.
    if (p.amounts)
        for (int i = 0; i < 4; ++i) {
            setField(w, QStringLiteral("CurrencyEdit%1").arg(p.firstAmount + i), (*p.amounts)[i]);
            setField(w, QStringLiteral("RzNumericEdit%1").arg(p.firstAmount + i), (*p.amounts)[i]);
        }
    if (p.postingButtonsDisabled) setEnabled(w, kPostingButtons, false);
    if (p.locked) setEnabled(w, kCollectionLocked, false);
    if (p.viewOnly) setShown(w, kViewOnlyHidden, false);
    if (p.viewOnlyNotice) showNotice(w, kViewOnlyTexts);
    // Fills the labels without showing the panel. Unlike showNotice it writes to every label, and
    // value(i) gives an empty text past the end of the list, which clears the surplus ones.
    if (p.viewOnlyLabels)
        for (int i = 0; i < kNoticeLabels.size(); ++i)
            setField(w, kNoticeLabels[i], kViewOnlyTexts.value(i));
    // Written last, so an invoice notice replaces view-only texts on the labels it reaches.
    if (!p.invoiceNotice.isEmpty()) showNotice(w, p.invoiceNotice);
}

void showMemoPreset(QWidget* w, const MemoPreset& p) {
    if (p.existing) setShown(w, kMemoAddButton, false);
    if (p.viewOnly) setEnabled(w, kMemoViewOnly, false);
}

// Shows a stored letter for reading only: the fields are filled, then locked together with
// RzBitBtn1. RzBitBtn2 is not in the locked list and becomes the print button.
void showDemandLetterPreset(QWidget* w, const DemandLetterPreset& p) {
    setField(w, QStringLiteral("DateEdit1"), p.date);
    setField(w, QStringLiteral("Edit1"), p.title);
    setField(w, QStringLiteral("Edit2"), p.recipient);
    setField(w, QStringLiteral("CurrencyEdit1"), p.amount);
    setEnabled(w,
               {QStringLiteral("DateEdit1"), QStringLiteral("Edit1"), QStringLiteral("Edit2"),
                QStringLiteral("CurrencyEdit1"), QStringLiteral("RzBitBtn1")},
               false);
    setField(w, QStringLiteral("RzBitBtn2"), QStringLiteral("인쇄하기"));
}

void showPalletPreset(QWidget* w, const PalletPreset& p) {
    setField(w, kPalletHeading, kPalletEditHeading);
    // Matched to kPalletFields by position. A change in the order of that list needs the same
    // change here, and it must not hold more than four names.
    const QVariant values[] = {p.date, p.out, p.in, p.memo};
    for (int i = 0; i < kPalletFields.size(); ++i) setField(w, kPalletFields[i], values[i]);
    if (p.viewOnly) {
        setEnabled(w, kPalletViewOnly, false);
        showNotice(w, kViewOnlyTexts);
    }
}

// Fills the window in steps and calls back through run where the window has to do its own work. An
// empty run skips those callbacks but still fills the fields.
void showInvoiceWindowPreset(QWidget* w, const QString& form, const InvoiceWindowPreset& p,
                             const std::function<void(InvoiceStep)>& run) {
    if (!p.titleAfterCells && !p.title.isEmpty()) w->setWindowTitle(p.title);
    if (p.buyer) {
        const InvoiceWindowPreset::Buyer& b = *p.buyer;
        // Shown as the prints write it; the form hands on its digits.
        const QString number = BusinessNumber(b.saupno).printed();
        // The edit numbers do not follow the order of the data: addr1 goes to FlatEdit4, while
        // uptae and jongmuk take 5 and 6.
        const std::pair<const char*, QString> fields[] = {
            {"FlatEdit1", number},     {"FlatEdit2", b.name},    {"FlatEdit3", b.ceo},
            {"FlatEdit5", b.uptae},    {"FlatEdit6", b.jongmuk}, {"FlatEdit4", b.addr1},
            {"FlatEdit7", b.addr2},    {"eGo_Email", b.email},   {"eGo_Tel", b.tel},
            {"eGo_DamDang", b.contact}};
        if (b.withBranch) setField(w, QStringLiteral("FlatEdit1_7"), b.branchNo);
        for (const auto& [name, value] : fields) setField(w, QString::fromLatin1(name), value);
    }
    if (p.openForIssue) {
        for (const char* name : {"Panel2", "RzBitBtn5", "RzBitBtn10"})
            setEnabled(w, {QString::fromLatin1(name)}, true);
        // Resending is closed while an invoice is still to be issued; the issued step further down
        // opens it again.
        setEnabled(w, {kElectronicResendButton}, false);
    }
    if (p.date) setField(w, QStringLiteral("DateEdit1"), *p.date);
    if (p.amounts) {
        const InvoiceWindowPreset::Amounts& a = *p.amounts;
        setField(w, QStringLiteral("Edit1"), a.item);
        if (a.quantities) {
            setField(w, QStringLiteral("Edit2"), a.spec);
            // An invalid variant means that no figure is known, so the edit is left alone instead
            // of showing 0.
            if (a.quantity.isValid()) setField(w, QStringLiteral("CurrencyEdit3"), a.quantity);
            if (a.unitPrice.isValid()) setField(w, QStringLiteral("CurrencyEdit4"), a.unitPrice);
        }
        setField(w, QStringLiteral("RxCalcEdit1"), a.total);
        setField(w, QStringLiteral("CurrencyEdit2"), a.vat);
        setField(w, QStringLiteral("CurrencyEdit1"), a.supply);
    }
    if (p.remarks) {
        setField(w, QStringLiteral("eBigo1"), p.remarks->first);
        setField(w, QStringLiteral("eBigo2"), p.remarks->second);
    }
    // The paper purchase window has its save button under another name than the other invoice
    // forms.
    const QString save =
        form == kPaperPurchaseInvoice ? QStringLiteral("RzBitBtn4") : QStringLiteral("RzBitBtn1");
    if (!p.saveCaption.isEmpty() && !p.saveCaptionAfterCells) setField(w, save, p.saveCaption);
    if (run && p.vatTitle != InvoiceWindowPreset::VatTitle::Keep)
        run(p.vatTitle == InvoiceWindowPreset::VatTitle::Tax ? InvoiceStep::TaxTitle
                                                             : InvoiceStep::ExemptTitle);
    // The title and the save caption are each set either before or after this step, depending on
    // their AfterCells flag. A flagged one therefore has the last word over anything the step
    // writes.
    if (run) run(InvoiceStep::DrawCells);
    if (!p.saveCaption.isEmpty() && p.saveCaptionAfterCells) setField(w, save, p.saveCaption);
    if (p.titleAfterCells && !p.title.isEmpty()) w->setWindowTitle(p.title);
    if (p.issued) {
        // Issued already: only a resend of the e-mail is left.
        setEnabled(w, kElectronicSalesDisabled, false);
        // Must follow the disabling above, so that the button ends up enabled even if that list
        // names it.
        setEnabled(w, {kElectronicResendButton}, true);
    }
    setItem(w, kInvoiceKindCombo, p.kindItem);
    setItem(w, kInvoiceRadioGroup, p.receiptItem);
    if (!p.serial.isEmpty()) setField(w, QStringLiteral("eSN"), p.serial);
    if (!p.notice.isEmpty()) setField(w, QStringLiteral("RzPanel4"), p.notice);
    // Stays last among the steps for this button, so a blocked resend overrides the issued state.
    if (p.resendBlocked) setEnabled(w, {kElectronicResendButton}, false);
}

QString unsettledInvoiceNotice(const QString& serial, bool underWay) {
    if (underWay)
        return QStringLiteral(
                   "[ 전송중 ] 이 전자세금계산서(일련번호 %1)는 지금 전송 중입니다. 잠시 "
                   "후(1분 뒤) 전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
            .arg(serial);
    return QStringLiteral(
               "[ 전송확인 필요 ] 이 전자세금계산서(일련번호 %1)는 전송 결과를 아직 "
               "확인하지 못했습니다. 전자세금계산관리에서 [전송확인]을 하시기 "
               "바랍니다.")
        .arg(serial);
}

QString coveredSlipNotice(const QDate& date, const QString& serial, int kind) {
    const QString day =
        date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    // A real serial number is quoted first. Without one, or with the manual marker, kind picks the
    // wording: 16 gives the paper invoice, 18 the electronic one, anything else the general term.
    const QString which = !serial.isEmpty() && serial != kManualInvoiceSerial
                              ? QStringLiteral("일련번호 ") + serial
                          : kind == 16 ? QStringLiteral("종이 세금계산서")
                          : kind == 18 ? QStringLiteral("전자세금계산서")
                                       : QStringLiteral("세금계산서");
    return QStringLiteral(
               "[ 일괄 세금계산서 ] 이 전표는 일괄 세금계산서(작성일자 %1, %2)에 "
               "포함되어 있어 수정하거나 따로 발행할 수 없습니다.")
        .arg(day, which);
}

QString sentInvoiceNotice(const QDate& date, const QString& serial) {
    const QString day =
        date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    // An invoice saved by hand was not sent from this program, so its notice rules out resending
    // the e-mail as well as editing.
    if (serial == kManualInvoiceSerial)
        return QStringLiteral(
                   "수동저장한 전표의 전자세금계산서(작성일자 %1, 수동저장)는 수정할 수 "
                   "없습니다...(이 프로그램에서 전송한 계산서가 아니므로 e메일 재발송도 할 수 "
                   "없습니다)")
            .arg(day);
    // The serial is put into its own phrase first. The two-argument arg then fills both places in
    // one pass, so a percent sign in the serial is not taken for a placeholder.
    return QStringLiteral(
               "발행된 전표의 전자세금계산서(작성일자 %1, %2)는 e메일 재발송만 "
               "가능합니다...(전송한 전자세금계산서는 수정불가)")
        .arg(day, QStringLiteral("일련번호 %1, 발행완료").arg(serial));
}

QString ownPaperInvoiceNotice(const QDate& date) {
    const QString day =
        date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    return QStringLiteral(
               "[ 발행한 세금계산서 ] 이 전표는 세금계산서(작성일자 %1)로 발행된 전표입니다. 다시 "
               "발행하려면 먼저 판매 전표의 '발행취소'로 그 계산서를 취소하시기 바랍니다.")
        .arg(day);
}

void showBatchStatementPreset(QWidget* w, const BatchStatementPreset& p) {
    // Every pair that exists in the window gets the same period, so its different print sections
    // start out alike.
    const std::pair<const char*, const char*> periods[] = {{"DateEdit1", "DateEdit2"},
                                                           {"DateEdit3", "DateEdit4"},
                                                           {"RzDateTimeEdit1", "RzDateTimeEdit2"},
                                                           {"DateEdit5", "DateEdit6"}};
    for (const auto& [from, to] : periods) {
        setField(w, QString::fromLatin1(from), p.from);
        setField(w, QString::fromLatin1(to), p.to);
    }
    // Only the property is set here; unlike setItem, this does not move the index of a combo.
    if (QWidget* group = own(w, kVatGroup); group && p.vatItem >= 0)
        group->setProperty(kVatItemProperty, p.vatItem);
    // Only ticks the box. When unpaid is false, the window's own setting stays.
    if (p.unpaid)
        if (auto* box = own<QCheckBox>(w, QStringLiteral("RzDBCheckBox1"))) box->setChecked(true);
}

}  // namespace vimbo::customers::newslip
