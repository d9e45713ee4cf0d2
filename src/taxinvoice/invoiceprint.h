#pragma once
// What a paper tax invoice prints: the template by paper and title, and the
// one row of kbmMemTable3 ("세금전표타이틀") the templates read beside
// "자사_정보" and "고객업체".
//
//   TSaeGumMiFormA::RzBitBtn3Click ("인쇄만함"), RzBitBtn1Click ("인쇄 저장"),
//   TPanMae_Out_SaeGum_Form::RzBitBtn1Click / RzBitBtn2Click,
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn4Click -> invoiceTemplate, fillInvoicePrint
#include <QString>
#include <QVariantMap>

#include "core/report/reportdata.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::taxinvoice {

// "R_SG_21_1.fr3" / "R_SG_21_2.fr3" for the tax title, "R_세금계산21_1면세.fr3" /
// "R_세금계산21_2면세.fr3" for the exempt ones; INSTALL_INVOICE_SINGLE_TEMPLATE "1"
// gives "R_세금계산21_S1a.fr3" / "R_세금계산21_S2a.fr3" for every title.
QString invoiceTemplate(bool formPaper, bool exemptTitle);
// The sales editor's invoice: exempt when P_SaUpJa_GuBun12 is "2", or "3" and
// the slip's VAT mode is "면세".
bool slipInvoiceExempt(const QString& invoiceKind, const QString& slipVatMode);

// The customer columns every invoice print carries, as text.
QVariantMap invoicePrintCustomer(const QVariantMap& customer);

// Empties kbmMemTable3 (giving it its columns on first use) and appends one
// row; columns not given stay empty. Texts are cut to the table's widths on a
// character boundary; SAUPNO prints as BusinessNumber::printed.
void fillInvoicePrint(TDM1& dm, const QVariantMap& row);

// The report data of an invoice print: the standard datasets with the
// filled kbmMemTable3, and the variables the templates draw the per-digit
// cells from: 공란수, 공급가자리1..11 (백억 .. 일) and 세액자리1..10 (십억 .. 일),
// from the row's TOPGITAN2 and TOPGITAN1 (no VAT cells when it is empty);
// 품목월 and 품목일 of the item row from its PANMAEDATE (empty when no date
// prints), and 외상미수금, the total of a "청구" invoice (else empty).
report::ReportData invoiceReportData(TDM1& dm);

// "청구", "영수", "없음" for the claim choices 0, 1, 2 ("****").
QString printedClaim(int claim);

}  // namespace vimbo::taxinvoice
