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
// A handler passes HeaderValues::fromDataset(*DM1->dataset("PanTop_Query1")),
// then applyTotals(on that dataset) and reopens SaeBu_Query1.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"

namespace vimbo::money {

// The header values the totals read, as the entry window holds them while the
// header is being edited (not yet posted). Empty (an invalid QVariant) and 0
// differ where a rule says "when the column is empty".
struct HeaderValues {
    QVariant panmaeDate;       // PANMAEDATE: QDate, QDateTime or "YYYY-MM-DD"
    QVariant panmaeName;       // PANMAENAME
    QVariant junpuGubunS;      // JUNPU_GUBUN_S, kind text
    QVariant topChamgoGubunS;  // TOP_CHAMGO_GUBUN_S, slip category name
    QVariant changgoIntS;      // JAEPUM_SAEBU_CHANGGO_INT_S, warehouse name
    QVariant vatMode;          // TOPGITAS3: "면세", "세별도", "세포함", "영세"
    QVariant topGitaN3;        // TOPGITAN3, running receivable before the slip
    QVariant ibgumPay1;        // IBGUM_PAY1, amount collected
    QVariant dcPay;            // DCPAY
    QVariant dcPay1;           // DCPAY_1, sale discount
    QVariant dcPay2;           // DCPAY_2, purchase discount
    QVariant maeibMisuPay;     // MAEIB_MISU_PAY, amount paid out
    QVariant miVatOc;          // MI_VAT_OC, purchase VAT correction
    QVariant miGongOc;         // MI_GONG_OC
    QVariant topGitapay4Per;   // TOP_GITAPAY4_PER, profit rate

    // The current row of a header dataset, its unposted edits included.
    static HeaderValues fromDataset(const db::Dataset& header);
    // The header as stored (for callers that posted it first).
    static HeaderValues load(db::Connection& conn, int headerKey);
    // The header as the caller's transaction sees it, a row it inserted included.
    static HeaderValues load(db::Connection& conn, db::Transaction& tr, int headerKey);
};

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
// Each totals routine comes in two forms: (conn, headerKey, …) in a
// transaction of its own under db::runInTransaction, and (conn, tr, …) inside
// the caller's transaction, neither committing nor retrying.
TotalsResult computeSaleTotals(db::Connection& conn, int headerKey, const HeaderValues& current);
TotalsResult computeSaleTotals(db::Connection& conn, db::Transaction& tr, int headerKey,
                               const HeaderValues& current);

// Puts the written header values into a header dataset standing on the slip:
// a row being edited takes them and is posted (the totals always leave the
// header posted, with the user's other edits); a browsing row is reread.
void applyTotals(db::Dataset& header, int headerKey, const TotalsResult& result);

}  // namespace vimbo::money
