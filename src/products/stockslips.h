#pragma once
// Writing the stock-keeping customer's slips (moves, production) row by row
// inside the caller's transaction, started as the data module's hooks start
// new rows.
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include "core/newrowdefaults.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::products {

// Inserts the row; a later value for a column wins, the first position stays.
void insertRow(db::Connection& conn, db::Transaction& tr, const QString& table,
               const NewRowValues& values);
// Appends the audit stamp columns of an insert.
void stampInserted(db::Connection& conn, NewRowValues& values);

struct StockSlip {
    int key = 0;
    int customerKey = 0;
    QDate date;          // PANMAEDATE
    QString name;        // PANMAENAME
    bool purchase = false;  // kind 6 "구 매" / 2 "지 출", else 5 "판 매" / 1 "수 입"
    int warehouse = 1;   // JAEPUM_SAEBU_CHANGGO_INT
    bool noStock = false;  // TOP_NO_STOCK: the slip moves no stock column
};
// Writes the header with the customer's copies, the first slip category, the
// working date's slip number "yymmdd-key", VAT "면세" and zero amounts;
// returns its columns for the lines' copies.
QHash<QString, QVariant> writeStockSlipHeader(db::Connection& conn, db::Transaction& tr,
                                              const StockSlip& slip);
// A new line of that header as the line dataset's hook starts it (working date).
NewRowValues stockSlipLineDefaults(const QHash<QString, QVariant>& header);

// The working date, or the given date when no sign-in set one.
QDate workingDateOr(const QDate& fallback);

}  // namespace vimbo::products
