#pragma once
// How the tax-invoice windows the sales editor opens show its
// sales::InvoicePreset on their own named controls (newslipcontract.h lists
// them); the windows and the tests' stand-ins share it.
#include <functional>

#include "sales/invoicepreset.h"

class QWidget;

namespace vimbo::sales {

// drawCells is the window's Button1Click, run after the fields of the
// electronic form are filled and before its tax-only boxes are decided.
void showInvoicePreset(QWidget* invoice, const InvoicePreset& preset,
                       const std::function<void()>& drawCells);

}  // namespace vimbo::sales
