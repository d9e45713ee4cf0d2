#pragma once
// The paper sales tax invoice (kind 16, "매출세금") as TSaeGumMiFormA saves it:
// the four checks, the row (the opened one by key, a duplicate of the same
// customer, date, item and amounts, or a new one), its columns, and the
// marking of the slips a consolidated invoice covers, all in one transaction.
//
//   TSaeGumMiFormA::RzBitBtn4Click ("저장만함") -> checkPaperSalesInvoice,
//                                                  savePaperSalesInvoice
//   TSaeGumMiFormA::RzBitBtn1Click ("인쇄 저장") -> the same, then the print
//   TSaeGumMiFormA::RzBitBtn3Click ("인쇄만함") and the print above
//                                               -> paperSalesInvoicePrintRow
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "core/newrowdefaults.h"
#include "taxinvoice/consolidation.h"
#include "taxinvoice/invoiceamounts.h"

namespace vimbo {
struct AuditStamp;
}
namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

inline const QString kInputTitle = QStringLiteral("자료입력요망");
inline const QString kSavedMessage =
    QStringLiteral("[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다...");
inline const QString kSavedTitle = QStringLiteral("자료저장완료");

// The form as filled in.
struct PaperSalesInvoice {
    int customerKey = 0;
    int existingKey = 0;  // the invoice opened for a change; 0 for a new invoice
    InvoiceTitle title = InvoiceTitle::Tax;
    QDate date;
    QString item, spec;
    std::optional<double> quantity, unitPrice;  // empty boxes store nothing
    double supply = 0, vat = 0, total = 0;
    QString remark1, remark2;
    int claim = 0;  // 0 "청구", 1 "영수", 2 "****"
    // A consolidated invoice: the period of its panel and the slips it covers,
    // and what "일괄집계" read to choose them (checked again under the save).
    bool consolidated = false;
    QString periodFrom, periodTo;
    std::vector<int> coveredSlips;
    ConsolidationBasis basis;
};

// The first failed check's message (title kInputTitle), empty when none:
// date, item, supply, total.
QString checkPaperSalesInvoice(const PaperSalesInvoice& in);
// The print's checks: the same four with the item before the date.
QString checkPaperSalesInvoicePrint(const PaperSalesInvoice& in);

struct SavedInvoice {
    // AskFirst: nothing written; message asks whether to issue over the
    // earlier electronic invoices that named the slips, then again confirmed.
    enum class Status { Saved, Refused, SlipGone, AskFirst };
    Status status = Status::Saved;
    QString message;  // Refused: the check's message, or the slips another invoice covers
    QString caption;  // Refused: its title (empty: kInputTitle); AskFirst: kEarlierCaption
    int key = 0;      // the invoice row written
    int marked = 0;   // slips marked as covered
};

// Checks, then writes the row and marks the covered slips in one transaction
// of its own, the customer row held first; the windows are told after the
// commit. An opened invoice that another PC deleted writes nothing (SlipGone).
// A duplicate found by the item's first 40 characters, the amounts, the date
// and the customer is written over by its own key. A consolidated invoice
// whose slips another invoice covers meanwhile, or whose slips changed or
// went since "일괄집계", is refused, nothing written. One whose slips an
// accepted or pending electronic invoice named asks first (AskFirst), unless
// confirmedEarlier.
SavedInvoice savePaperSalesInvoice(db::Connection& conn, const PaperSalesInvoice& in,
                                   bool confirmedEarlier = false);

// The print row of the form as filled: the customer's columns, the slip the
// list stands on (its key, kind and number; empty without one), the date only
// when printDate, the VAT only where invoiceKind (P_SAUPJA_GUBUN12) is "1".
QVariantMap paperSalesInvoicePrintRow(const PaperSalesInvoice& in, const QVariantMap& customer,
                                      const QVariantMap& slip, bool printDate,
                                      const QString& invoiceKind);

// Texts and keys shared by the invoice saves.
QString titleText(InvoiceTitle t);
QString claimText(int claim);
// The stamp of a post (LOGIN_NAME and the three DATA_EDIT_ columns).
void appendStamp(NewRowValues& values, const AuditStamp& stamp);
// The columns of an invoice header written by its key; the rows changed.
int updateInvoiceRow(db::Connection& conn, db::Transaction& tr, int key,
                     const NewRowValues& values);

}  // namespace vimbo::taxinvoice
