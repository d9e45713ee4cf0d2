#pragma once
// Invoices received from suppliers (kinds 17 and 19) and the import of the
// e-tax-invoice service's Excel export (kind 18 rows and their buyers).
//
//   TMaeIB_SaeGum_Form::RzBitBtn4Click ("저장 하기")          -> savePaperPurchaseInvoice
//   TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn10Click ("매입전자계산") -> saveElectronicPurchaseInvoice
//   TSaeGum_EDI_Form::RzBitBtn1Click ("전자세금 액셀자료 검사"),
//   bt_GoClick, bt_TopClick                                   -> EdiImport::importRow
#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

#include "core/excel/excelreader.h"
#include "taxinvoice/invoiceamounts.h"

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

struct ReceivedSave {
    enum class Status { Saved, Duplicate, SlipGone };
    Status status = Status::Saved;
    int key = 0;
};

// TMaeIB_SaeGum_Form as filled.
struct PaperPurchaseInvoice {
    int customerKey = 0;
    int existingKey = 0;  // 0: a new invoice
    InvoiceTitle title = InvoiceTitle::Tax;
    QDate date;  // invalid: no date
    QString item;
    double supply = 0, vat = 0, total = 0;  // vat: the VAT box as it stands
    int claim = 0;                          // 0 "청구", 1 "영수", 2 "****"
};
// No checks of empty fields. A new invoice equal to a stored kind-17 row in
// customer, date, item, total, VAT and supply is refused (Duplicate).
ReceivedSave savePaperPurchaseInvoice(db::Connection& conn, const PaperPurchaseInvoice& in);
inline const QString kPurchaseDuplicate = QStringLiteral(
    "[ 중복자료 입력불가 ] 같은날짜의 중복 세금계산서 입력은 중복저장할수 없습니다..");
inline const QString kPurchaseDuplicateTitle = QStringLiteral("저장불가");

// TMaeIB_IN_SaeGum_JJ_Form as filled; nothing is checked or sent.
struct ElectronicPurchaseInvoice {
    int customerKey = 0;
    int existingKey = 0;
    InvoiceTitle title = InvoiceTitle::Tax;
    QDate date;
    QString item, spec;
    double quantity = 0, unitPrice = 0, supply = 0, vat = 0, total = 0;
    bool receipt = false;
    QString remark1, remark2;
};
ReceivedSave saveElectronicPurchaseInvoice(db::Connection& conn,
                                           const ElectronicPurchaseInvoice& in);

// The service's export, one sheet row at a time. Titles are found in row 0;
// a missing title, a bad date or amount, or a text without a cp949 form or
// too long for its column stops the row with excel::ImportCheckError naming
// the workbook row and the title.
class EdiImport {
  public:
    EdiImport(db::Connection& conn, TDM1& dm, const excel::Sheet& sheet);
    int rows() const;  // data rows below the titles
    enum class Outcome {
        Skipped,        // no business number
        Marked,         // a header of the buyer matched: marked as issued
        Added,          // a new kind-18 row
        CustomerAdded,  // the buyer registered, then a new kind-18 row
    };
    // One row (index 0 = the row below the titles), in one transaction.
    Outcome importRow(int row);
    // bt_TopClick: a new invoice row of the customer from the row; false
    // (nothing written) without a customer.
    bool addInvoice(int customerKey, int row);

  private:
    struct Values;
    Values read(int row) const;
    QString remark(int row) const;
    void insertInvoice(db::Transaction& tr, int customerKey, int key, int row);
    int column(const QString& title, int excelRow) const;

    db::Connection& conn_;
    TDM1& dm_;
    const excel::Sheet& sheet_;
    QHash<QString, int> columns_;
    QHash<QString, int> headerWidths_, customerWidths_;
};
inline const QString kNoCustomerMessage = QStringLiteral("거래처 없음");
// The kind text of the export as the title of the row; empty when unknown.
QString ediTitle(const QString& kindText);
// "청구" only for "청구", else "영수".
QString ediClaim(const QString& text);

}  // namespace vimbo::taxinvoice
