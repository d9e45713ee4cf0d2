#pragma once
// The save of a changed customer row from the customer datasets (Go_Query1
// and the other datasets over GOGAEK). A customer form may stay open while
// another PC walks the customer's balance: a save therefore writes only the
// columns its edit changed. The columns the balance walk keeps (the total
// TOTALMISUPAY and the kind of the last walk, GG_WALK_KIND) belong to the
// walk: a save never writes the walk's kind, and it fills an empty total
// (0 shown as 0) but never writes over one a walk stored.
//
//   TDM1 Go_Query1, Go_Query2, Go_Temp_Query2, Jo_Query3, on post -> writeCustomerChanges
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "core/db/sinceread.h"

namespace vimbo::db {
class Connection;
class Dataset;
class Transaction;
}  // namespace vimbo::db

namespace vimbo {

using CustomerChanges = std::vector<std::pair<QString, QVariant>>;

// Writes the changed columns of customer key inside tr (newKey renumbers it
// when it differs from key). False when the customer is gone. With asRead
// (the changed columns as the window read them), a column another PC wrote
// meanwhile refuses the save instead of being written over, and a customer
// gone is refused with a db::RowGoneError.
bool saveCustomerChanges(db::Connection& conn, db::Transaction& tr, int key,
                         const CustomerChanges& changes, int newKey,
                         const CustomerChanges* asRead = nullptr,
                         const db::ShownAs* shown = nullptr);

// Inside tr: refused with a db::ChangedSinceReadError naming the customer
// (as shown names it; without it by the name the window read, else the
// stored one) when another writer changed a column of asRead since the
// window read it.
void refuseCustomerChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                    const db::ColumnsAsRead& asRead,
                                    const db::ShownAs* shown = nullptr);

// The dataset's write of a changed row (Dataset::setWriteUpdate): the columns
// that differ from the row as read with the stamps of the edit
// (Dataset::changedItems), each only while still as read, committed at once
// as the dataset's own writes are.
void writeCustomerChanges(db::Dataset& ds);

}  // namespace vimbo
