#pragma once
// What the consolidation dialog (TSaeGum_GibGae_Form) writes into the invoice
// form that opened it: the paper form and the electronic form implement it.
#include <QDate>
#include <QString>
#include <vector>

#include "taxinvoice/consolidation.h"

namespace vimbo::taxinvoice {

class ConsolidationTarget {
  public:
    virtual ~ConsolidationTarget() = default;
    // RzPanel3 of the dialog reads "전자세금계산서" for the electronic form.
    virtual bool electronicTarget() const = 0;
    virtual bool exemptTitleShown() const = 0;
    // The form's own "일괄집계" button is shown (not the preview's direct run).
    virtual bool consolidateButtonShown() const = 0;
    // The seven boxes: item, size, quantity, unit price, supply, VAT, total.
    virtual void setItemAndSize(const QString& item, const QString& size) = 0;
    virtual void setQuantityAndPrice(double quantity, double unitPrice) = 0;
    virtual void setInvoiceAmounts(double supply, double vat, double total) = 0;
    virtual void enableBoxes() = 0;
    virtual void exemptTitle() = 0;  // RzBitBtn8Click
    virtual void taxTitle() = 0;     // RzBitBtn9Click
    virtual void drawCells() = 0;    // Button1Click
    virtual void showConsolidationPanel(bool shown, const QDate& from, const QDate& to) = 0;
    virtual void setInvoiceDate(const QDate& date) = 0;
    // What "일괄집계" read: the save and the issue check it again.
    virtual void setConsolidationBasis(ConsolidationBasis basis) = 0;
};

}  // namespace vimbo::taxinvoice
