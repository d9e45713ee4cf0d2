#pragma once
// Changes of one field group of every customer at once: price level, VAT mode,
// and the copies between the business-place and the mailing address. Each runs
// as one set-based update in one transaction, stamping every changed row as a
// post of the customer dataset would, then reloads the customer dataset.
//
//   TGoGaek_ADD_JR_Form::run -> runBulkEdit
#include <QString>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers {

enum class BulkEdit {
    PriceLevel,         // DANGACHACK_NAME := value
    VatMode,            // JAMGO_1 := value
    BusinessToMailing,  // PC_* := business-place address where PC_ADDR1 is empty
    MailingToBusiness,  // business-place address := PC_* where ADDR1 is empty
};

// Returns the number of customers changed, or -1 when there is no customer at
// all. customers (Go_Query1) ends open on the whole table in the command's order.
int runBulkEdit(db::Dataset& customers, BulkEdit kind, const QString& value = QString());

}  // namespace vimbo::customers
