#pragma once
// The tax-invoice windows in the window registry, under their form names.
namespace vimbo::taxinvoice {

void registerTaxInvoiceWindows();

}  // namespace vimbo::taxinvoice
