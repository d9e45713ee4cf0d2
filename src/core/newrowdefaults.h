#pragma once
// Default column values of new rows, for code that writes a row without going
// through DM1's datasets and must start it as the dataset hooks would.
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo {

class TDM1;

// Column values in the order they are set (a later value for a column wins).
using NewRowValues = std::vector<std::pair<QString, QVariant>>;

// The customer columns a new slip header copies: (GOGAEK column, PANMAETOP column).
const std::vector<std::pair<QString, QString>>& slipHeaderCustomerCopies();

// What a new slip header (PANMAETOP) starts with besides its key: zeros and
// flags, the signed-in user, `today`, the customer's copies (`customer` gives a
// GOGAEK column's value) and the first slip category.
NewRowValues newSlipHeaderDefaults(const QDate& today,
                                   const std::function<QVariant(const QString&)>& customer,
                                   const QVariant& category);

// newSlipHeaderDefaults for a header of customer `customerKey`: the customer's
// copies and the first slip category read inside tr (nothing copied from a
// customer that is gone).
NewRowValues customerSlipHeaderDefaults(db::Connection& conn, db::Transaction& tr,
                                        int customerKey, const QDate& today);

// What a new money-book row (PANMAETOP without a customer) starts with
// besides its key: zero amounts, the signed-in user, `today`, the account's
// name and number text, the direction "지 출", the category, subject and
// account code given, and zero counters.
NewRowValues newMoneyRowDefaults(const QDate& today, const QVariant& bankName,
                                 const QVariant& bankNumber, const QVariant& category,
                                 const QVariant& subject, const QVariant& code);

// What a new slip line (PANMAE) starts with besides its key: zeros, line
// number H_COUNT 1, `today`, and the header's copies (`header` gives a
// PANMAETOP column value of the slip the line belongs to).
NewRowValues newSlipLineDefaults(const QDate& today,
                                 const std::function<QVariant(const QString&)>& header);

// What a new product (JAEPUM) starts with besides its key: the dates, the
// settings' unit and markups, zero stock and prices, "사용", the signed-in
// user, and the given category, group and top group names.
NewRowValues newProductDefaults(const QDate& today, const QVariant& category,
                                const QVariant& group, const QVariant& topGroup);

// What a new customer (GOGAEK) starts with besides its key: colours, the
// working date, the settings' VAT mode and receivable option, and the first
// category, salesperson and region names of DM1's code datasets (opened
// when closed).
NewRowValues newCustomerDefaults(TDM1& dm);

}  // namespace vimbo
