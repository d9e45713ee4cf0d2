/*
 * Gathers the registration functions of the separate modules behind one call, so that a caller
 * needs no knowledge of which module brings which windows. The functions run one after another on
 * the calling thread, and nothing is returned or kept here.
 */
#include "app/windows/registerall.h"

#include "core/mainform/captionform.h"
#include "core/mainform/messageform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "dataimport/windows/gogaekexcelloadform.h"
#include "ledgers/windows/registerledgers.h"
#include "products/windows/registerproducts.h"
#include "purchases/windows/registerpurchases.h"
#include "reports/windows/registerreports.h"
#include "sales/windows/registersales.h"
#include "signin/windows/configform.h"
#include "signin/windows/dataresetform.h"
#include "signin/windows/loginwindow.h"
#include "signin/windows/usersforms.h"
#include "taxinvoice/windows/registertaxinvoice.h"

namespace vimbo {

// A module with windows of its own needs its registration called here, since this is the list the
// program runs at start, before it builds the main window.
void registerAllWindows() {
    registerCoreWindows();
    registerCaptionWindow();
    signin::registerSigninWindows();
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    dataimport::registerDataImportWindows();
    products::registerProductWindows();
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    ledgers::registerLedgerWindows();
    taxinvoice::registerTaxInvoiceWindows();
    reports::registerReportWindows();
    signin::users::registerUserWindows();
    signin::registerConfigWindows();
    signin::registerDataResetWindow();
}

}  // namespace vimbo
