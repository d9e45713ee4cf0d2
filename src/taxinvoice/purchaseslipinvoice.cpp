/*
 * Changes the header of an existing purchase slip in two ways: it flags the slip as invoiced, on
 * paper or electronically, or it recomputes the slip's VAT with a typed adjustment. Both go
 * through holdHeader first, which locks the row and supplies the stored VAT mode and supply, and
 * both give an empty or false result when the slip is gone. The writes carry a fresh audit stamp,
 * and the change signal waits for the commit.
 */
#include "taxinvoice/purchaseslipinvoice.h"

#include <cmath>

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/storedfigures.h"

namespace vimbo::taxinvoice {

namespace {

const QString kElectronicSerial = QStringLiteral("전자매입");

// The header held for the write; its VAT mode and supply, none when gone.
std::optional<db::Row> holdHeader(db::Connection& conn, db::Transaction& tr, int slipKey) {
    // The customer is held before the header, the same order as in the sales invoice save; keeping
    // one order stops two transactions from each waiting for the other's row.
    if (!money::holdSlipCustomer(conn, tr, slipKey)) return std::nullopt;
    // WITH LOCK keeps the row from being changed by others until the transaction ends, so figures
    // computed from it still fit when they are written. Callers read the columns by position: 0 is
    // the VAT mode, 1 the supply.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT TOPGITAS3, TOPGITAN2 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                       "WITH LOCK"),
        {slipKey}, &tr);
    if (r.rows.empty()) return std::nullopt;
    return r.rows.front();
}

}  // namespace

// The stored mode is trimmed before comparing. An unknown or blank mode gives an empty text, which
// the caller takes as a sign to leave the title alone.
QString purchaseInvoiceTitle(const QString& vatMode) {
    const QString m = vatMode.trimmed();
    if (m == QStringLiteral("세포함") || m == QStringLiteral("세별도")) return InvoiceTitleText::Tax;
    if (m == QStringLiteral("영세")) return InvoiceTitleText::ZeroRated;
    if (m == QStringLiteral("면세")) return InvoiceTitleText::Exempt;
    return {};
}

bool flagPurchaseInvoice(db::Connection& conn, int slipKey, PurchaseInvoiceMode mode,
                         const QString& claim) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const std::optional<db::Row> head = holdHeader(conn, tr, slipKey);
        if (!head) return false;
        const AuditStamp s = makeAuditStamp(conn, false);
        const bool electronic = mode == PurchaseInvoiceMode::Electronic;
        // The SQL text and params must grow in step, as placeholders are matched by position. The
        // fixed part has six; an electronic invoice adds the serial text and, for a known mode,
        // the title; the slip key comes last. That makes seven parameters on paper and up to nine
        // electronically.
        QString sql = QStringLiteral(
            "UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = ?, HAISA_SANGHO_NAME = ?, "
            "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?");
        db::Params params{electronic ? JunPu_GuBun_Code::PurchaseElectronicInvoice
                                     : JunPu_GuBun_Code::PurchaseTaxInvoice,
                          claim, s.loginName, s.gubun, s.date, s.time};
        if (electronic) {
            sql += QStringLiteral(", TOP_SG_SERIALNUM = ?");
            params << kElectronicSerial;
            const QString title = purchaseInvoiceTitle(head->at(0).toString());
            if (!title.isEmpty()) {
                sql += QStringLiteral(", SS_GUBUN_S = ?");
                params << title;
            }
        }
        sql += QStringLiteral(" WHERE PANMAE_TOP_COUNT = ?");
        params << slipKey;
        conn.execute(sql, params, &tr);
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return true;
    });
}

// Runs the adjustment in a transaction of its own; the overload below joins one the caller already
// has open.
std::optional<VatAdjustment> adjustPurchaseVat(db::Connection& conn, int slipKey,
                                               double adjustment) {
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return adjustPurchaseVat(conn, tr, slipKey, adjustment); });
}

std::optional<VatAdjustment> adjustPurchaseVat(db::Connection& conn, db::Transaction& tr,
                                               int slipKey, double adjustment) {
    const std::optional<db::Row> head = holdHeader(conn, tr, slipKey);
    if (!head) return std::nullopt;
    // Whole won throughout: no floating error moves a won.
    const long long t = static_cast<long long>(std::trunc(
        conn.scalar(QStringLiteral("SELECT COALESCE(SUM(PANMAEPAY), 0) FROM PANMAE WHERE "
                                   "PANMAE_TOP_COUNT = ?"),
                    {slipKey}, &tr)
            .toDouble()));
    // Integer division drops the fraction. With VAT on top, lines of 105 give 1155 / 10 = 115,
    // less 105 = 10; with VAT included, lines of 100000 give 100000 / 11 = 9090. Any other mode
    // leaves 0, so the adjustment alone becomes the VAT.
    const QString mode = head->at(0).toString().trimmed();
    long long v = 0;
    if (mode == QStringLiteral("세별도"))
        v = t * 11 / 10 - t;
    else if (mode == QStringLiteral("세포함"))
        v = t / 11;
    VatAdjustment out;
    out.lineTotal = double(t);
    // The VAT is computed anew from the lines, not from the stored VAT, so a new adjustment
    // replaces the earlier one instead of adding to it. With a computed 10000, an adjustment of -1
    // and a stored supply of 100000, the VAT is 9999 and the total 109999.
    out.vat = double(v) + adjustment;
    out.total = head->at(1).toDouble() + out.vat;
    // What is typed, and the slip's figures it makes, within the range of amounts.
    requireAmount(adjustment, QStringLiteral("부가세 조정금액"));
    // The results are checked as well as the typed figure, since an acceptable adjustment can
    // still push a sum out of range. This happens before the UPDATE, so a failure here leaves the
    // header as it was.
    requireStoredFigure(QStringLiteral("PANMAETOP"), QStringLiteral("TOPGITAN1"), out.vat);
    requireStoredFigure(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAEPAY"), out.total);
    const AuditStamp s = makeAuditStamp(conn, false);
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET MI_VAT_OC = ?, TOPGITAN1 = ?, PANMAEPAY = ?, "
                                "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                "DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
                 {adjustment, out.vat, out.total, s.loginName, s.gubun, s.date, s.time, slipKey},
                 &tr);
    afterCommit(tr, [] { emit changes().slipsChanged(-1); });
    return out;
}

}  // namespace vimbo::taxinvoice
