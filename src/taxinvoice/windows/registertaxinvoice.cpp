#include "taxinvoice/windows/registertaxinvoice.h"

#include "core/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "taxinvoice/windows/saegummiforma.h"

namespace vimbo::taxinvoice {

void registerTaxInvoiceWindows() {
    namespace ns = customers::newslip;
    registerWindow(ns::kPaperSalesInvoice, [](QWidget* parent, const QVariantMap& args) {
        return new TSaeGumMiFormA(parent, args);
    });
}

}  // namespace vimbo::taxinvoice
