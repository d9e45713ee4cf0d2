/*
 * Chooses the tax-invoice print template, fills the one-row print table and derives the extra
 * report variables from it. invoicePrintCustomer shapes a customer's columns, fillInvoicePrint
 * writes a row map into kbmMemTable3, and invoiceReportData reads that table back. The table must
 * therefore be filled first; without a row the variables set here come out empty.
 */
#include "taxinvoice/invoiceprint.h"

#include <QDate>

#include "core/businessnumber.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/slips/invoicemarks.h"
#include "core/builtinsettings.h"
#include "core/payment/printmemory.h"
#include "core/printtables.h"
#include "core/slips/slips.h"
#include "taxinvoice/invoiceamounts.h"

namespace vimbo::taxinvoice {

// The single-template setting is tested first and wins, so exemptTitle has no effect while it is
// "1". In every case formPaper picks between the two variants of a template.
QString invoiceTemplate(bool formPaper, bool exemptTitle) {
    if (builtinSetting(QStringLiteral("INSTALL_INVOICE_SINGLE_TEMPLATE")).trimmed() ==
        QLatin1String("1"))
        return formPaper ? QStringLiteral("R_세금계산21_S1a.fr3")
                         : QStringLiteral("R_세금계산21_S2a.fr3");
    if (exemptTitle)
        return formPaper ? QStringLiteral("R_세금계산21_1면세.fr3")
                         : QStringLiteral("R_세금계산21_2면세.fr3");
    return formPaper ? QStringLiteral("R_SG_21_1.fr3") : QStringLiteral("R_SG_21_2.fr3");
}

// Kind "2" is exempt by itself, while "3" follows the slip's own VAT mode. Any other kind is not
// exempt, even on a tax-free slip.
bool slipInvoiceExempt(const QString& invoiceKind, const QString& slipVatMode) {
    const QString kind = invoiceKind.trimmed();
    return kind == QLatin1String("2") ||
           (kind == QLatin1String("3") && slipVatMode.trimmed() == VAT_GuBun_Code::TaxFree);
}

// Every listed column is present in the result, even if the customer lacks it: text columns then
// hold NULL, but TOTALMISUPAY becomes 0 because it is always converted to a number.
QVariantMap invoicePrintCustomer(const QVariantMap& customer) {
    QVariantMap out;
    for (const char* c : {"GOGAEKNAME", "TEL1", "TOTALMISUPAY", "SAUPNO", "SAUPNAME", "UPTAE",
                          "JONGMUK", "GITA1", "GO_JUMIN_NO", "ADDR1", "ADDR2", "SAEGUM_BU_NO"}) {
        const QString column = QString::fromLatin1(c);
        const QVariant v = customer.value(column);
        out.insert(column, column == QLatin1String("TOTALMISUPAY") ? QVariant(v.toDouble())
                           : v.isNull()                            ? QVariant()
                                                                   : QVariant(v.toString()));
    }
    return out;
}

void fillInvoicePrint(TDM1& dm, const QVariantMap& row) {
    payment::prepareTaxInvoicePrintTable(dm);
    db::Dataset& t = *dm.dataset(QStringLiteral("kbmMemTable3"));
    t.append();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // The caller may pass more columns than the table has; the surplus is ignored.
        if (!t.hasField(it.key())) continue;
        QVariant v = it.value();
        // The buyer's number prints in its written form however it is stored.
        if (it.key() == QLatin1String("SAUPNO") && !v.isNull())
            v = BusinessNumber(v.toString()).printed();
        // Cut to the column's size only after the business number took its written form, since the
        // hyphens count towards the width. Columns with no text size keep their value and type.
        const int width = printTableTextSize(QStringLiteral("kbmMemTable3"), it.key());
        if (width > 0 && !v.isNull()) v = v.toString().left(width);
        t.setValue(it.key(), v);
    }
    t.post();
}

report::ReportData invoiceReportData(TDM1& dm) {
    report::ReportData data = report::standardReportData(dm);
    const db::Dataset& t = *dm.dataset(QStringLiteral("kbmMemTable3"));
    const bool row = t.isOpen() && !t.isEmpty();
    const QVariant supply = row ? t.value(QStringLiteral("TOPGITAN2")) : QVariant();
    const QVariant vat = row ? t.value(QStringLiteral("TOPGITAN1")) : QVariant();
    // A NULL amount is converted to 0 here, but the NULL tests below discard those cells, so a
    // missing amount prints blank and not as a zero.
    const DigitCells s = Amount_Digit_Cells(supply.toDouble(), 11);
    data.setVariable(QStringLiteral("공란수"),
                     supply.isNull() ? QString() : QString::number(s.blankCount));
    for (int i = 0; i < 11; ++i)
        data.setVariable(QStringLiteral("공급가자리%1").arg(i + 1),
                         supply.isNull() ? QString() : s.cells[i]);
    // VAT has ten cells against eleven for the supply, and the variable names count from 1, so
    // cell 0 fills 세액자리1.
    const DigitCells v = Amount_Digit_Cells(vat.toDouble(), 10);
    for (int i = 0; i < 10; ++i)
        data.setVariable(QStringLiteral("세액자리%1").arg(i + 1),
                         vat.isNull() ? QString() : v.cells[i]);
    // The item row's month and day are the invoice date's (none when the date
    // is not printed); a claimed invoice's total is all still owed.
    const QDate date = row ? QDate::fromString(t.text(QStringLiteral("PANMAEDATE")).left(10),
                                               Qt::ISODate)
                           : QDate();
    // Written without leading zeros: 2024-03-05 gives "3" here and "5" for the day.
    data.setVariable(QStringLiteral("품목월"),
                     date.isValid() ? QString::number(date.month()) : QString());
    data.setVariable(QStringLiteral("품목일"),
                     date.isValid() ? QString::number(date.day()) : QString());
    const bool claimed =
        row && t.text(QStringLiteral("Chung_GuBun_NAME")).trimmed() == ClaimMark::Claim;
    data.setVariable(QStringLiteral("외상미수금"),
                     claimed ? t.value(QStringLiteral("PANMAEPAY")) : QVariant(QString()));
    return data;
}

// Any value other than 1 or 2 counts as a claim. invoiceReportData shows the total as owed only
// for the text ClaimMark::Claim.
QString printedClaim(int claim) {
    if (claim == 1) return ClaimMark::Receipt;
    if (claim == 2) return ClaimMark::BatchNeither;
    return ClaimMark::Claim;
}

}  // namespace vimbo::taxinvoice
