/*
 * Fills a tax-invoice window from a preset, finding its controls by object name, so the window's
 * class need not be known here. The small helpers do the lookup and pass most writes on to the
 * shared newslip functions; nothing is kept between calls. A paper invoice takes a short path and
 * returns early. An electronic one runs through buyer, amounts, sent or unsent state, the caller's
 * redraw, the tax-dependent captions and lastly the lock. Later steps overwrite what earlier ones
 * wrote to the same controls, so their order matters.
 */
#include "sales/windows/invoicepresetview.h"

#include <QComboBox>

#include "core/businessnumber.h"
#include "core/slips/invoicemarks.h"
#include "customers/hub/newslipcontract.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

namespace {

// Null when the window has no such child or it is of another type, so a caller has to test the
// result before using it.
template <class T = QWidget>
T* own(QWidget* w, const QString& name) {
    return w->findChild<T*>(name);
}

void enable(QWidget* w, const QStringList& names, bool on) { newslip::enableOwn(w, names, on); }
void show(QWidget* w, const QStringList& names, bool shown) { newslip::showOwn(w, names, shown); }
void fill(QWidget* w, const QString& name, const QVariant& value) { newslip::fillOwn(w, name, value); }

// Selects by position in two kinds of control: a combo box takes its current index, anything else
// gets the number in its itemIndex property.
void chooseItem(QWidget* w, const QString& name, int item) {
    QWidget* c = own(w, name);
    // A negative item leaves the selection as it stands; passed on, -1 would empty a combo box.
    if (!c || item < 0) return;
    if (auto* combo = qobject_cast<QComboBox*>(c))
        combo->setCurrentIndex(item);
    else
        c->setProperty("itemIndex", item);
}

}  // namespace

// The notice is chosen by precedence: no text unless the slip is consolidated, then the covering
// invoice when coveringKey is set, then the slip's own paper invoice when it has its mark but no
// serial. A consolidated slip matching neither is locked without a text.
void showInvoicePreset(QWidget* invoice, const InvoicePreset& p,
                       const std::function<void()>& drawCells) {
    // A locked slip's form names the invoice that holds it: the one that
    // covers it, or its own (an electronic one, sent, is named below).
    const QString covered =
        !p.consolidated ? QString()
        : p.coveringKey != 0
            ? newslip::coveredSlipNotice(p.coveringDate, p.coveringSerial, p.coveringKind)
        : p.ownMark && p.serial.isEmpty() ? newslip::ownPaperInvoiceNotice(p.date)
                                          : QString();
    if (!p.electronic) {
        invoice->setWindowTitle(newslip::kPaperSlipInvoiceTitle);
        chooseItem(invoice, newslip::kPaperSlipInvoiceKind, p.receiptItem);
        // An empty notice hides its control here, while the lock applies either way.
        if (p.consolidated) {
            enable(invoice, newslip::kPaperSlipInvoiceLocked, false);
            fill(invoice, newslip::kPaperSlipInvoiceCovered, covered);
            show(invoice, {newslip::kPaperSlipInvoiceCovered}, !covered.isEmpty());
        }
        return;
    }
    invoice->setWindowTitle(newslip::kElectronicSlipInvoiceTitle);
    enable(invoice, newslip::kElectronicSlipInvoiceFixed, false);
    show(invoice, {QStringLiteral("RzBitBtn5")}, false);
    // Shown as the prints write it; the form hands on its digits.
    const QString number = BusinessNumber(p.saupno).printed();
    const std::pair<const char*, QString> buyer[] = {
        {"FlatEdit1", number},  {"FlatEdit2", p.name},       {"FlatEdit3", p.ceo},
        {"FlatEdit5", p.uptae}, {"FlatEdit6", p.jongmuk},    {"FlatEdit4", p.addr1},
        {"FlatEdit7", p.addr2}, {"FlatEdit1_7", p.branchNo}, {"eGo_Email", p.email},
        {"eGo_Tel", p.tel},     {"eGo_DamDang", p.contact}};
    for (const auto& [edit, value] : buyer) fill(invoice, QString::fromLatin1(edit), value);
    const std::pair<const char*, QVariant> amounts[] = {{"DateEdit1", p.date},
                                                        {"Edit1", p.item},
                                                        {"Edit2", p.spec},
                                                        {"CurrencyEdit3", p.quantity},
                                                        {"CurrencyEdit4", p.unitPrice},
                                                        {"CurrencyEdit1", p.supply},
                                                        {"CurrencyEdit2", p.vat},
                                                        {"RxCalcEdit1", p.total}};
    for (const auto& [edit, value] : amounts) fill(invoice, QString::fromLatin1(edit), value);
    fill(invoice, QStringLiteral("eBigo1"), p.remark1);
    fill(invoice, QStringLiteral("eBigo2"), p.remark2);
    chooseItem(invoice, newslip::kInvoiceKindCombo, p.vatKind);
    enable(invoice, {newslip::kInvoiceKindCombo}, false);
    // A serial stands for an invoice already sent: resending is offered while the other action
    // buttons are switched off. Without one it is the other way round.
    if (!p.serial.isEmpty()) {
        enable(invoice, {newslip::kElectronicResendButton}, true);
        enable(invoice,
               {QStringLiteral("RzBitBtn10"), QStringLiteral("Panel2"), QStringLiteral("btSave")},
               false);
        fill(invoice, QStringLiteral("eSN"), p.serial);
        chooseItem(invoice, newslip::kInvoiceRadioGroup, p.receiptItem);
        show(invoice, {QStringLiteral("RzBitBtn5")}, false);
        // Takes back the resend button enabled a few lines above, so this test has to stay after
        // it.
        if (sendUnsettled(p.sendState)) {
            // The service may not hold it yet: no resend until it is settled.
            enable(invoice, {newslip::kElectronicResendButton}, false);
            fill(invoice, QStringLiteral("RzPanel4"),
                 newslip::unsettledInvoiceNotice(p.serial, p.sendUnderWay));
        } else {
            fill(invoice, QStringLiteral("RzPanel4"),
                 newslip::sentInvoiceNotice(p.serialDate, p.serial));
        }
    } else {
        enable(invoice, {newslip::kElectronicResendButton}, false);
        enable(invoice, {QStringLiteral("RzBitBtn10")}, true);
        fill(invoice, QStringLiteral("RzPanel4"),
             QStringLiteral("[참고] 매출전표에서는 전표메모내역이 있어, 세금계산서의 "
                            "비고부분을 입력할수 없습니다."));
    }
    // An empty function may be passed, and calling one would throw. The captions and the total set
    // below come later so that they have the last word over the redraw.
    if (drawCells) drawCells();
    const bool taxed = p.vatKind == 0;
    fill(invoice, QStringLiteral("Label65"),
         taxed ? QStringLiteral("세          액")
               : QStringLiteral("                    비        고"));
    fill(invoice, QStringLiteral("Label73"),
         taxed ? QStringLiteral("세    액") : QStringLiteral("비           고"));
    show(invoice, newslip::kElectronicSlipInvoiceTaxOnly, taxed);
    // The total was filled from p.total above; outside kind 0 the supply amount replaces it. With
    // supply 100000 and total 110000, kind 0 keeps 110000 and kind 1 shows 100000.
    if (!taxed) fill(invoice, QStringLiteral("RxCalcEdit1"), p.supply);
    // The slip's own sent invoice is shown above; any other hold locks the form.
    if (p.consolidated && p.serial.isEmpty()) {
        // Comes last because the branch without a serial has just enabled RzBitBtn10 and put its
        // memo hint in RzPanel4; the lock and the covering notice replace both.
        enable(invoice, newslip::kElectronicSalesDisabled, false);
        if (!covered.isEmpty()) fill(invoice, QStringLiteral("RzPanel4"), covered);
    }
}

}  // namespace vimbo::sales
