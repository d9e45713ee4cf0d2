#pragma once
// The header of a new slip as the customer window's five new-slip commands
// write it: kind, VAT mode, slip number, previous balance and the texts each
// kind takes, inserted into the data module's PanTop_Query1 for the current
// customer of Go_Query1.
//
//   TMain_GoGaek_Form::RzBitBtn10Click -> isStockKeepingCustomer, writeNewHeader
//   TMain_GoGaek_Form::RzBitBtn28Click -> writeNewHeader
#include <QDate>
#include <QString>

#include "core/dm1.h"

namespace vimbo::customers::newslips {

enum class Command { Sale, Purchase, Quotation, Collection, Memo, InteriorQuotation };

// JUNPU_GUBUN of the command's header: 5, 6, 9, 3, 7, 9.
int kindOf(Command command);

// TOPGITAS3 and the entry window's VAT item (0 "면세", 1 "세별도", 2 "세포함",
// 3 "영세"). item -1: the column and the item are left unset.
struct VatMode {
    QString text;
    int item = -1;
    bool isSet() const { return item >= 0; }
};
// An empty customer mode or "면세" gives "면세"; "세별도" and "세포함" give
// themselves; "영세" only for a sale and an interior quotation; a collection
// takes none.
VatMode vatModeFor(Command command, const QString& customerMode);

// Two-digit year, month and day of the working date, "-" and the key:
// 2024-03-15 and 12345 give "240315-12345".
QString slipNumber(const QString& workingDate, int key);

// T28N1 of the customer's newest collection, payment, sale or purchase slip
// dated on or before the working date (unfinished headers too); 0 without one
// or when it is empty.
double previousBalance(db::Connection& conn, int customerKey, const QDate& workingDate);

// "<<재고관리>>" and "반입반출(소모성자재)": stock is posted against them.
bool isStockKeepingCustomer(const QString& name);

// "기본창고_01" for 1, "창고_02" … "창고_10"; empty for another number.
QString warehouseName(int number);

// The collection window's default account texts.
struct AccountTexts {
    QString name;    // BANK_NAME_S1
    QString number;  // BANK_NAME_S2
};

struct NewHeader {
    int key = 0;
    VatMode vat;
    double previousBalance = 0;
};

// Inserts (appends when P_EJUN_DANGA1 is "2") the header into PanTop_Query1
// for the current customer of Go_Query1 and posts it; it stays the current
// row. The previous balance is read before the insert as its statement
// shows it (a slip whose editor never closed counts). The dataset is opened when closed. On a failure the insert is
// cancelled and the error passed on.
NewHeader writeNewHeader(TDM1& dm, Command command, const AccountTexts& account = {});

}  // namespace vimbo::customers::newslips
