#pragma once
// Quotation totals: the documents of one quotation-family kind per salesperson
// (견적서 … 내역서, kinds 9 to 15), never the stock-keeping customer's.
//
//   TMain_JibGae_GeunJuk_New_Form::RzBitBtn89Click, tabs 0-1 -> groupRows(quotationGrouping()),
//                                                               quotationSummary
//   TMain_JibGae_GeunJuk_New_Form::Button1Click             -> quotationDocuments, slipLines
//   TMain_JibGae_GeunJuk_New_Form::RzBitBtn89Click, tab 2   -> quotationCustomers
//   TMain_JibGae_GeunJuk_New_Form::RzBitBtn89Click, tab 3   -> quotationLines
#include <QStringList>

#include "reports/totalsframe.h"

namespace vimbo::reports {

// "견 적 서" … "내 역 서": kinds 9 to 15 (kind 15 also holds the processing slips).
QStringList quotationKindItems();

// Group rows on PT.TOP_DAMDANGNAME_S of the chosen kind with the extra sums
// PANMAEPAY, TOPGITAN2 and TOPGITAN1; the box: the salesperson.
Grouping quotationGrouping();

// The documents of a group row (NULL: those without a salesperson), by date.
db::QueryResult quotationDocuments(db::Connection& conn, const TotalsFilter& filter,
                                   const QString& box, const QVariant& name,
                                   db::Transaction* tr = nullptr);
// Every line of the period's documents (tab 3).
db::QueryResult quotationLines(db::Connection& conn, const TotalsFilter& filter,
                               const QString& box, db::Transaction* tr = nullptr);
// Salesperson and customer rows with their documents' totals (tab 2); without
// tr, what is due is walked first (the rows carry TOTALMISUPAY).
db::QueryResult quotationCustomers(db::Connection& conn, const TotalsFilter& filter,
                                   const QString& box, db::Transaction* tr = nullptr);

// The panels: the count and the sums of PANMAEPAY, TOPGITAN1 and TOPGITAN2.
struct QuotationSums {
    int count = 0;
    double total = 0, vat = 0, supply = 0;
};
QuotationSums quotationSums(const db::QueryResult& rows);

}  // namespace vimbo::reports
