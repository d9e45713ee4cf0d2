/*
 * Puts the sales windows into the window registry, each under a name with a small factory that
 * builds it on request. Callers then open a window by name and need not include its class. The new
 * window belongs to the parent it is given, by the usual Qt ownership.
 */
#include "sales/windows/registersales.h"

#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "sales/windows/panmaedelform.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/panmaeinselecform.h"
#include "sales/windows/panmaepaletteform.h"
#include "sales/windows/panmaeparcelform.h"
#include "sales/windows/panmaetopgubunform.h"

namespace vimbo::sales {

void registerSalesWindows() {
    namespace ns = customers::newslip;
    registerWindow(ns::kSaleEditor,
                   [](QWidget* parent, const QVariantMap&) { return new TPanMae_IN_Form(parent); });
    registerWindow(ns::kDateWarehouseDialog, [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_In_Selec_Form(parent);
    });
    registerWindow(QStringLiteral("TPanMae_Top_GuBun_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Top_GuBun_Form(parent);
    });
    registerWindow(ns::kBulkDeleteWindow, [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Del_Form(parent);
    });
    // The one factory here that reads its arguments: without a slip key in args, toInt gives 0 and
    // the window is built with key 0.
    registerWindow(ns::kPalletWindow, [](QWidget* parent, const QVariantMap& args) {
        return new TPanMae_Palette_Form(parent, args.value(ns::kArgSlipKey).toInt());
    });
    registerWindow(QStringLiteral("TPanMae_Parcel"),
                   [](QWidget* parent, const QVariantMap&) { return new TPanMae_Parcel(parent); });
}

}  // namespace vimbo::sales
