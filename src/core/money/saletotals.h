#pragma once
// Slip totals: a slip's lines renumbered, their VAT columns set by the slip's
// VAT mode, and the header's total, supply value, VAT, receivable, running
// receivable after the slip, profit, quantity total, name and amount in words
// written from the database's sum of the lines.
//
// Handlers of the main window that call these (the window is not business code):
//
//   handler                     routine                 hidden button  header
//   --------------------------  ----------------------  -------------  ----------------
//   TMain_Form.RzBitBtn15Click  computeSaleTotals       "판매_계산"    saletotals.h
//   TMain_Form.RzBitBtn23Click  computePurchaseTotals   "구매_계산"    purchasetotals.h
//   TMain_Form.RzBitBtn24Click  computeQuotationTotals  "견적_계산"    purchasetotals.h
//
// A handler posts the header dataset's typed edits first, then computes and
// applies the totals (applyTotals) and reopens SaeBu_Query1.
//
// Every figure the totals write (the lines' numbers, dates and VAT columns,
// the header's total, receivable and payable, running receivable, profit,
// name, amount in words) is computed from the header as stored, read under
// its lock inside the totals' transaction: a caller writes the clerk's
// changed items first in that transaction. No window's copy of the header
// reaches them, so a payment or date another PC stored since a window read
// the slip is never written over.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"

namespace vimbo::money {

struct TotalsResult {
    double total = 0;   // T
    double supply = 0;  // G, TOPGITAN2
    double vat = 0;     // V, TOPGITAN1
    int lines = 0;
    int linesRewritten = 0;
    // Header columns as written, in the order written, the audit stamp and the
    // sale-side / purchase-side copies of the stamped post last.
    std::vector<std::pair<QString, QVariant>> header;
    QVariant value(const QString& column) const;  // invalid when not written
};

// Sale slip totals. The lines and the header are written in one transaction;
// a line is rewritten (and stamped) only when its number, date, category
// texts or VAT columns change. Reads P_GITA_13 and P_SUN_CHECK of LAN_CON1,
// the session's working date and user name. Throws MoneyError when the header
// row does not exist.
// Each totals routine comes in two forms: (conn, headerKey) in a transaction
// of its own under db::runInTransaction, the slip's customer held first; and
// (conn, tr, headerKey) inside the caller's transaction (which holds the
// customer), neither committing nor retrying.
TotalsResult computeSaleTotals(db::Connection& conn, int headerKey);
TotalsResult computeSaleTotals(db::Connection& conn, db::Transaction& tr, int headerKey);

// Puts the written header values into a header dataset standing on the slip:
// a row being edited takes them and is posted (the totals always leave the
// header posted, with the user's other edits); a browsing row is reread.
void applyTotals(db::Dataset& header, int headerKey, const TotalsResult& result);

}  // namespace vimbo::money
