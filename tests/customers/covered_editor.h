#pragma once
// The sales and purchase editors of a slip an invoice holds, as the customer
// window opens them: the lock notice shown before the editor shows, or after
// it opened (an invoice issued from it).
#include <QDate>
#include <QStringList>
#include <memory>

#include "core/slips/invoicenotice.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/windows/registersales.h"
#include "support/widgetdrive.h"
#include "test_hub_fixture.h"

namespace vimbo::test {

// The longest notice: a batch electronic invoice with its serial and a send
// not settled.
inline InvoiceHold longestInvoiceHold() {
    InvoiceHold hold;
    hold.electronic = true;
    hold.date = QDate(2024, 5, 31);
    hold.serial = QStringLiteral("V_D240531101010_1234567");
    hold.sendState = SendState::Unsettled;
    return hold;
}

struct CoveredEditor {
    const QString& form;
    int slip;
    bool sale;
};
// A sale (30) and a purchase (31) of customer 1, which the fixture's caller adds.
inline const CoveredEditor kCoveredEditors[] = {{customers::newslip::kSaleEditor, 30, true},
                                                {customers::newslip::kPurchaseEditor, 31, false}};

inline void addCoveredSlips(HubDb& h) {
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    h.addSlip(30, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.addSlip(31, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    h.chooseCustomer(1);
}

// The editor on its slip, shown, with the notice of hold.
inline std::unique_ptr<QWidget> openCoveredEditor(HubDb& h, const CoveredEditor& ed,
                                                  const InvoiceHold& hold, bool later) {
    customers::newslip::EditorPreset covered;
    covered.invoiceLocked = true;
    covered.invoiceNotice = invoiceLockNoticeOf(hold, ed.sale);
    if (!h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), ed.slip)) return nullptr;
    std::unique_ptr<QWidget> e(openWindow(ed.form));
    if (!e) return nullptr;
    const auto controls = customers::newslip::editorControls(ed.form);
    if (!later) customers::newslip::showEditorPreset(e.get(), covered, controls);
    e->show();
    settle();
    if (later) {
        customers::newslip::showEditorPreset(e.get(), covered, controls);
        settle();
    }
    return e;
}

}  // namespace vimbo::test
