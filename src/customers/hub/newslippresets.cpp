// How the entry windows show the typed presets of newslipcontract.h on their
// own named controls; the windows and the tests' stand-ins share it.
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "customers/hub/newslipcontract.h"

namespace vimbo::customers::newslip {

namespace {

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
    QWidget* c = own(w, name);
    if (!c) return;
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(value.toString());
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(c)) {
        d->setDate(value.toDateTime().isValid() ? value.toDateTime().date() : value.toDate());
    } else if (auto* n = qobject_cast<QDoubleSpinBox*>(c)) {
        n->setValue(value.toDouble());
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(value.toString());
    } else if (auto* b = qobject_cast<QPushButton*>(c)) {
        b->setText(value.toString());
    } else {
        c->setProperty("text", value.toString());
    }
}

// An item of a radio group or combo (left alone for -1).
void setItem(QWidget* w, const QString& name, int item) {
    QWidget* c = own(w, name);
    if (!c || item < 0) return;
    c->setProperty(kVatItemProperty, item);
    if (auto* combo = qobject_cast<QComboBox*>(c)) combo->setCurrentIndex(item);
}

void showNotice(QWidget* w, const QStringList& texts) {
    setShown(w, kNoticePanel, true);
    for (int i = 0; i < kNoticeLabels.size() && i < texts.size(); ++i)
        setField(w, kNoticeLabels[i], texts[i]);
}

}  // namespace

EditorControls editorControls(const QString& form) {
    if (form == kSaleEditor) return {kSaleNewSlipButton, kSaleInvoiceLocked, kSaleViewOnly, true};
    if (form == kPurchaseEditor)
        return {kPurchaseNewSlipButton, kPurchaseInvoiceLocked, kPurchaseViewOnly, true};
    if (form == kQuotationEditor || form == kInteriorEditor)
        return {kQuotationNewSlipButton, {}, kQuotationViewOnly, false};
    return {};
}

void showEditorPreset(QWidget* editor, const EditorPreset& p, const EditorControls& c) {
    if (p.newSlipButtonHidden) setShown(editor, c.newSlipButton, false);
    setItem(editor, kVatGroup, p.vatItem);
    if (p.wideText)
        if (QWidget* e = own(editor, kQuotationWideEdit)) e->setFixedWidth(kQuotationWideWidth);
    setItem(editor, kQuotationTitleCombo, p.titleItem);
    if (p.processing) {
        setField(editor, kSalePrintButton, kProcessingPrintCaption);
        for (const QString& name : kProcessingHidden) setShown(editor, name, false);
    }
    if (p.warehouse)
        if (auto* label = own<QLabel>(editor, kWarehouseLabel)) {
            if (!p.warehouse->isEmpty()) label->setText(*p.warehouse);
            label->setVisible(!p.warehouse->isEmpty());
        }
    if (p.dateLocked)
        if (QWidget* date = own(editor, kDateEdit)) date->setEnabled(false);
    if (p.invoiceLocked) {
        setEnabled(editor, c.invoiceLocked, false);
        setShown(editor, kNoticePanel, true);
        if (p.invoiceNotice) showNotice(editor, kInvoiceNoticeTexts);
    }
    if (p.openedDate) {
        setField(editor, kEditMarker, kEditMarkerText);
        setField(editor, kOpenedDate, *p.openedDate);
    }
    if (p.viewOnly) {
        setEnabled(editor, c.viewOnly, false);
        if (c.viewOnlyNotice) {
            setShown(editor, kViewOnlyHidden, false);
            showNotice(editor, kViewOnlyTexts);
        }
    }
}

void showCollectionPreset(QWidget* w, const CollectionPreset& p) {
    if (p.account)
        if (auto* combo = own<QComboBox>(w, kAccountCombo)) {
            const int i = combo->findText(*p.account);
            if (i >= 0) {
                combo->setCurrentIndex(i);
            } else {
                // An account no longer in the list is shown as stored.
                combo->setEditable(true);
                combo->setEditText(*p.account);
                if (QWidget* number = own(w, kAccountNumber)) number->setEnabled(true);
            }
        }
    if (p.accountNumber) setField(w, kAccountNumber, *p.accountNumber);
    if (p.date) setField(w, kCollectionDate, *p.date);
    if (p.amounts)
        for (int i = 0; i < 4; ++i) {
            setField(w, QStringLiteral("CurrencyEdit%1").arg(p.firstAmount + i), (*p.amounts)[i]);
            setField(w, QStringLiteral("RzNumericEdit%1").arg(p.firstAmount + i), (*p.amounts)[i]);
        }
    if (p.postingButtonsDisabled) setEnabled(w, kPostingButtons, false);
    if (p.locked) setEnabled(w, kCollectionLocked, false);
    if (p.viewOnly) setShown(w, kViewOnlyHidden, false);
    if (p.viewOnlyNotice) showNotice(w, kViewOnlyTexts);
    if (p.viewOnlyLabels)
        for (int i = 0; i < kNoticeLabels.size(); ++i) setField(w, kNoticeLabels[i], kViewOnlyTexts.value(i));
}

}  // namespace vimbo::customers::newslip
