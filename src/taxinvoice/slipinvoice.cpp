#include "taxinvoice/slipinvoice.h"

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "sales/slipprint.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

bool markSlipAsPaperInvoice(db::Connection& conn, int slipKey, int claim) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        const AuditStamp s = makeAuditStamp(conn, false);
        const int rows = conn.execute(
            QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = ?, "
                           "HAISA_SANGHO_NAME = ?, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                           "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
            {JunPu_GuBun_Code::SalesTaxInvoice, claimText(claim), s.loginName, s.gubun, s.date,
             s.time, slipKey},
            &tr);
        if (rows == 0) return false;
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return true;
    });
}

std::optional<SlipInvoicePrint> slipInvoicePrint(db::Connection& conn, int slipKey, bool formPaper,
                                                 bool printDate, int claim,
                                                 const QString& invoiceKind) {
    const std::optional<sales::SlipPrintData> slip = sales::loadSlipPrintData(conn, slipKey);
    if (!slip) return std::nullopt;
    const QVariantMap& h = slip->header;
    SlipInvoicePrint p;
    p.templateFile = invoiceTemplate(
        formPaper, slipInvoiceExempt(invoiceKind, h.value(QStringLiteral("TOPGITAS3")).toString()));
    QVariantMap& r = p.row;
    r = invoicePrintCustomer(slip->customer);
    r.insert(QStringLiteral("PANMAE_TOP_COUNT"), slipKey);
    const QVariant date = h.value(QStringLiteral("PANMAEDATE"));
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
    r.insert(QStringLiteral("Chung_GuBun_NAME"), printedClaim(claim));
    return p;
}

}  // namespace vimbo::taxinvoice
