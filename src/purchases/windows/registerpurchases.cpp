/*
 * Ties four form names to factories, so that a window can be opened by name without its class
 * being known to the opener. The factories pass on the parent alone and ignore the parameter map,
 * so values handed over that way do not reach these windows.
 */
#include "purchases/windows/registerpurchases.h"

#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/geunpanform.h"
#include "purchases/windows/maeibinform.h"

namespace vimbo::purchases {

void registerPurchaseWindows() {
    namespace ns = customers::newslip;
    registerWindow(ns::kPurchaseEditor,
                   [](QWidget* parent, const QVariantMap&) { return new TMaeIB_IN_Form(parent); });
    registerWindow(ns::kQuotationEditor,
                   [](QWidget* parent, const QVariantMap&) { return new TGeun_IN_Form(parent); });
    registerWindow(ns::kInteriorEditor,
                   [](QWidget* parent, const QVariantMap&) { return new TGeun_IN_Form_2(parent); });
    registerWindow(ns::kSlipCopyDialog,
                   [](QWidget* parent, const QVariantMap&) { return new TGeun_Pan_Form(parent); });
}

}  // namespace vimbo::purchases
