/*
 * Fills the window registry with one factory per tax-invoice window, so that a window can be
 * opened by its key without the caller including its class. A factory runs when its window is
 * asked for and creates the form on the heap under the given parent, which then owns it by Qt's
 * rules. Most factories pass the caller's arguments on to the form; the consolidation dialog and
 * the Excel import take none and drop them.
 */
#include "taxinvoice/windows/registertaxinvoice.h"

#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "taxinvoice/windows/batchissueform.h"
#include "taxinvoice/windows/consolidationtarget.h"
#include "taxinvoice/windows/managementforms.h"
#include "taxinvoice/windows/receivedforms.h"
#include "taxinvoice/windows/panmaeoutsaegumform.h"
#include "taxinvoice/windows/panmaeoutsaegumjjform.h"
#include "taxinvoice/windows/purchaseinvoicedialogs.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "taxinvoice/windows/saegummiforma.h"

namespace vimbo::taxinvoice {

void registerTaxInvoiceWindows() {
    namespace ns = customers::newslip;
    registerWindow(ns::kPaperSalesInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TSaeGumMiFormA(parent, args);
    });
    registerWindow(ns::kElectronicSalesInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TPanMae_Out_SaeGum_JJ_Form(parent, args);
    });
    registerWindow(ns::kPaperSlipInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TPanMae_Out_SaeGum_Form(parent, args);
    });
    registerWindow(ns::kPurchaseInvoiceFlag, [](QWidget* parent, const QVariantMap& args) {
        return new TMaeIB_IN_SaeGum_Form(parent, args);
    });
    registerWindow(ns::kVatAdjustDialog, [](QWidget* parent, const QVariantMap& args) {
        return new TPan_VAT(parent, args);
    });
    // Consolidates into the invoice form that opens it.
    registerWindow(QStringLiteral("TSaeGum_GibGae_Form"), [](QWidget* parent, const QVariantMap&) {
        // The cast gives null when the parent is null or does not itself implement
        // ConsolidationTarget, so the invoice form must be the direct parent and not one of its
        // inner widgets. With a null target the dialog still opens, but applying it ends in the
        // "select a customer" error.
        return new TSaeGum_GibGae_Form(parent, dynamic_cast<ConsolidationTarget*>(parent));
    });
    registerWindow(ns::kPaperPurchaseInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TMaeIB_SaeGum_Form(parent, args);
    });
    registerWindow(ns::kElectronicPurchaseInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TMaeIB_IN_SaeGum_JJ_Form(parent, args);
    });
    registerWindow(QStringLiteral("TSaeGum_EDI_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TSaeGum_EDI_Form(parent);
    });
    // This key and the three after it lack the leading T of their class names, and a caller has to
    // use exactly this spelling.
    registerWindow(QStringLiteral("Main_SaeGum_Form"), [](QWidget* parent, const QVariantMap& args) {
        return new TMain_SaeGum_Form(parent, args);
    });
    registerWindow(QStringLiteral("Main_SaeGum_JJ_Form"),
                   [](QWidget* parent, const QVariantMap& args) {
                       return new TMain_SaeGum_JJ_Form(parent, args);
                   });
    registerWindow(QStringLiteral("Main_SaeGum_Print_Form"),
                   [](QWidget* parent, const QVariantMap& args) {
                       return new TMain_SaeGum_Print_Form(parent, args);
                   });
    registerWindow(QStringLiteral("Main_SaeGum_Print_JJ_Form"),
                   [](QWidget* parent, const QVariantMap& args) {
                       return new TMain_SaeGum_Print_JJ_Form(parent, args);
                   });
}

}  // namespace vimbo::taxinvoice
