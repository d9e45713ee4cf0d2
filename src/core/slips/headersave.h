#pragma once
// A slip header edited in a shared dataset (the customer window's and the
// editors' PanTop_Query1) is written column by column as edited, under the
// header's lock: a column the editor only read is never written back over
// another PC's save, and a slip an invoice holds keeps who, when and what it
// is, its amounts and its invoice marks.
//
//   TDM1 PanTop_Query1, on post -> writeSlipHeaderChanges -> saveSlipHeaderChanges
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "core/db/sinceread.h"
#include "core/slips/invoiceguard.h"

namespace vimbo::db {
class Connection;
class Dataset;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::slips {

using HeaderChanges = std::vector<std::pair<QString, QVariant>>;

// Inside tr: the customers the header belongs to and goes to held, then the
// header locked, refused (an Error naming the invoice) when an
// invoice holds it and a change touches an invoice-bound column, then the
// changed columns written. newKey renumbers the header when it differs from
// key. False when the header is gone (nothing written). With asRead (each
// changed column as the window read it), a column another writer has changed
// since is refused as refuseSlipChangedSinceRead refuses it, nothing written,
// naming the slip as shown names it (by default as refuseSlipChangedSinceRead).
bool saveSlipHeaderChanges(db::Connection& conn, db::Transaction& tr, int key,
                           const HeaderChanges& changes, int newKey,
                           const HeaderChanges* asRead = nullptr,
                           const db::ShownAs* shown = nullptr);
// The same in one transaction of its own.
bool saveSlipHeaderChanges(db::Connection& conn, int key, const HeaderChanges& changes, int newKey);

// Inside tr, the header locked: refused with a db::ChangedSinceReadError
// naming the slip as its windows show it (shownSlip: what the window read of
// it, the rest as stored) when another writer changed a column of asRead
// since the window read it, and with a db::RowGoneError when it is gone.
// Every writer of what a window read of a slip header runs it before it writes.
void refuseSlipChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                const db::ColumnsAsRead& asRead);

// The dataset's write of a changed row (Dataset::setWriteUpdate): the columns
// that differ from the row as read with the stamps of the edit
// (Dataset::changedItems), each only while still as read (asRead above, on
// every save); a header gone is refused with a db::RowGoneError.
void writeSlipHeaderChanges(db::Dataset& ds);

}  // namespace vimbo::slips
