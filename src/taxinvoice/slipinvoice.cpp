/*
 * Marks a sales slip as issued on a paper tax invoice and gathers the data for printing it.
 * markSlipAsPaperInvoice holds the customer and the slip, runs its refusals in order and writes
 * the mark in that same transaction, so what it checked still holds when it writes.
 * slipInvoicePrint separately loads the slip and picks a template and one row of print fields.
 * Both report a slip that is gone through their result.
 */
#include "taxinvoice/slipinvoice.h"

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "customers/slipconflict.h"
#include "sales/slipprint.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

// The result is a mark, a refusal with text and caption, or a question. For a question nothing is
// written: askFirst is set, and the caller repeats the call with confirmedEarlier true once the
// user agrees.
SlipMark markSlipAsPaperInvoice(db::Connection& conn, int slipKey, int claim,
                                bool confirmedEarlier) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        SlipMark out;
        // Customer first, then the slip row WITH LOCK, which keeps other transactions from
        // changing it until this one ends. Without a customer the select is skipped, and the empty
        // result falls into the same refusal as a deleted slip.
        const std::optional<int> customer = money::holdSlipCustomer(conn, tr, slipKey);
        const db::QueryResult slip =
            customer ? conn.select(QStringLiteral("SELECT SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                                                  "TOP_SG_SERIALNUM, TOP_SG_SEND_STATE, "
                                                  "TOP_SG_SEND_TIME FROM PANMAETOP WHERE "
                                                  "PANMAE_TOP_COUNT = ? WITH LOCK"),
                                   {slipKey}, &tr)
                     : db::QueryResult{};
        if (slip.rows.empty()) {
            out.refusal = customers::hub::kSlipGoneMessage;
            out.caption = customers::hub::kConflictTitle;
            return out;
        }
        const db::Row& s = slip.rows[0];
        const QString serial = s[2].isNull() ? QString() : s[2].toString().trimmed();
        // A serial number refuses whatever the print mark says, so this test stands before the
        // reprint exception below.
        if (!serial.isEmpty()) {
            out.refusal = electronicSerialRefusal(conn, serial, s[3], s[4]);
            out.caption = kConflictCaption;
            return out;
        }
        // Its own paper invoice may be printed again; any other invoice's mark refuses.
        const bool ownPaper = !s[0].isNull() && s[0].toString() == QLatin1String("1") &&
                              s[1].toInt() == JunPu_GuBun_Code::SalesTaxInvoice;
        // A reprint skips both checks, yet still runs the update below, so it can change the claim
        // mark and renews the stamp.
        if (!ownPaper) {
            if (auto conflict = holdSlipsToCover(conn, tr, {slipKey}, 0)) {
                out.refusal = coverConflictMessage(*conflict);
                out.caption = kConflictCaption;
                return out;
            }
            // Confirmation lifts only this question; a conflict found above still refuses.
            if (!confirmedEarlier)
                if (const auto earlier = earlierIssues(conn, tr, {slipKey}); !earlier.empty()) {
                    out.askFirst = true;
                    out.refusal = earlierIssueQuestion(earlier, true);
                    out.caption = kEarlierCaption;
                    return out;
                }
        }
        const AuditStamp st = makeAuditStamp(conn, false);
        conn.execute(
            QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = ?, "
                           "HAISA_SANGHO_NAME = ?, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                           "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
            {JunPu_GuBun_Code::SalesTaxInvoice, claimText(claim), st.loginName, st.gubun, st.date,
             st.time, slipKey},
            &tr);
        out.marked = true;
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return out;
    });
}

// Returns nullopt when the slip cannot be loaded.
std::optional<SlipInvoicePrint> slipInvoicePrint(db::Connection& conn, int slipKey, bool formPaper,
                                                 bool printDate, int claim,
                                                 const QString& invoiceKind) {
    const std::optional<sales::SlipPrintData> slip = sales::loadSlipPrintData(conn, slipKey);
    if (!slip) return std::nullopt;
    const QVariantMap& h = slip->header;
    SlipInvoicePrint p;
    // Two choices pick the template: preprinted form or not, and whether the invoice counts as
    // exempt, judged from the requested kind and the slip's TOPGITAS3.
    p.templateFile = invoiceTemplate(
        formPaper, slipInvoiceExempt(invoiceKind, h.value(QStringLiteral("TOPGITAS3")).toString()));
    QVariantMap& r = p.row;
    // The customer's fields go in first; insert replaces an equal key, so the slip's own values
    // win.
    r = invoicePrintCustomer(slip->customer);
    r.insert(QStringLiteral("PANMAE_TOP_COUNT"), slipKey);
    const QVariant date = h.value(QStringLiteral("PANMAEDATE"));
    // Without a date to print the key is still present, holding an empty variant.
    r.insert(QStringLiteral("PANMAEDATE"),
             printDate && !date.isNull()
                 ? QVariant(date.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd")))
                 : QVariant());
    r.insert(QStringLiteral("GUBUN_NAME"), h.value(QStringLiteral("JUNPU_GUBUN_S")));
    for (const char* c :
         {"PANMAE_TOP_JUNPU_NAME", "PANMAENAME", "PANMAEPAY", "TOPGITAN2", "TOPGITAN1",
          "IBGUM_PAY1", "MAEIB_MISU_PAY", "DCPAY", "TOPGITAN3", "T28N1", "IBGUMPAY", "MISUPAY",
          "NMONEY", "NCACHE", "BANGK", "GITAPAY4", "GITANAME2", "GITANAME1", "LOGIN_NAME"})
        r.insert(QString::fromLatin1(c), h.value(QString::fromLatin1(c)));
    // Taken from the claim argument, not from the mark stored on the slip.
    r.insert(QStringLiteral("Chung_GuBun_NAME"), printedClaim(claim));
    return p;
}

}  // namespace vimbo::taxinvoice
