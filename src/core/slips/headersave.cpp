/*
 * Writes changed header columns of one PANMAETOP slip inside a transaction. The steps keep a fixed
 * order: lock the customers, lock the slip, compare it with what the window read, check whether an
 * invoice binds it, then update. A dataset's save gathers its changes and old values and goes
 * through the same steps, in its own transaction or in a new one.
 */
#include "core/slips/headersave.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "core/changes.h"
#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/shownnames.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"

namespace vimbo::slips {

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

// A column name cannot be bound as an SQL parameter, so its form is checked before use. Names must
// be in capitals: "panmaedate" throws std::invalid_argument.
void checkColumnName(const QString& column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!identifier.match(column).hasMatch())
        throw std::invalid_argument("not a slip header column: " + column.toStdString());
}

}  // namespace

// For callers that have no ShownAs of their own: the naming reads the stored row only if a refusal
// needs a value missing from asRead.
void refuseSlipChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                const db::ColumnsAsRead& asRead) {
    db::refuseChangedSinceRead(
        conn, tr, QStringLiteral("PANMAETOP"), kKey, key, asRead,
        storedShownAs(conn, tr, QStringLiteral("PANMAETOP"), kKey, key, asRead));
}

bool saveSlipHeaderChanges(db::Connection& conn, db::Transaction& tr, int key,
                           const HeaderChanges& changes, int newKey, const HeaderChanges* asRead,
                           const db::ShownAs* shown) {
    HeaderChanges columns = changes;
    // A new key is written as one more column, so it changes in the same update and also passes
    // the invoice check below.
    if (newKey != key) columns.emplace_back(kKey, newKey);
    // Stays empty when the customer is not changed or is set to null; then there is no second
    // customer to hand to the lock.
    std::optional<int> movedTo;
    for (const auto& [column, value] : columns) {
        checkColumnName(column);
        if (column == QLatin1String("GOGAEKCOUNT") && !value.isNull()) movedTo = value.toInt();
    }
    // The lock order: the customers it belongs to and goes to, then the slip.
    money::holdSlipCustomers(conn, tr, key, movedTo);
    // The lock lasts until the transaction ends, so what the checks below find still holds when
    // the row is updated. No row means the slip is gone, and false is returned with nothing
    // written.
    if (conn.select(QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                    {key}, &tr)
            .rows.empty())
        return false;
    // Without asRead there is no comparison, and the changes overwrite whatever is stored.
    if (asRead && shown)
        db::refuseChangedSinceRead(conn, tr, QStringLiteral("PANMAETOP"), kKey, key, *asRead,
                                   *shown);
    else if (asRead)
        refuseSlipChangedSinceRead(conn, tr, key, *asRead);
    // One bound column among the changes is enough to ask for the invoice check. It comes after
    // the row lock, so it judges the slip as it will be updated.
    if (std::any_of(columns.begin(), columns.end(),
                    [](const auto& c) { return invoiceBoundColumn(c.first); }))
        refuseInvoicedSlip(conn, tr, key);
    money::detail::updateRow(conn, tr, QStringLiteral("PANMAETOP"), kKey, key, columns);
    return true;
}

bool saveSlipHeaderChanges(db::Connection& conn, int key, const HeaderChanges& changes,
                           int newKey) {
    // Passes no values as read, so this form saves without comparing.
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return saveSlipHeaderChanges(conn, tr, key, changes, newKey);
    });
}

void writeSlipHeaderChanges(db::Dataset& ds) {
    HeaderChanges changes, asRead;
    for (const db::Dataset::ChangedItem& c : ds.changedItems()) {
        changes.emplace_back(c.column, c.value);
        asRead.emplace_back(c.column, c.asRead);
    }
    db::Connection& conn = *ds.connection();
    // The old key finds the stored row; the present one may differ when the clerk changed it.
    const int key = ds.oldValue(kKey).toInt();
    const int newKey = ds.value(kKey).toInt();
    const db::ShownAs shown = ds.shownAs();
    // Every save, waited or not, writes only what another PC left as this
    // window read it.
    const bool found =
        ds.transaction()
            ? saveSlipHeaderChanges(conn, *ds.transaction(), key, changes, newKey, &asRead, &shown)
            : db::runInTransaction(conn, [&](db::Transaction& tr) {
                  return saveSlipHeaderChanges(conn, tr, key, changes, newKey, &asRead, &shown);
              });
    // A missing row becomes an exception here, so the dataset does not take the save as done.
    if (!found) throw db::RowGoneError(QStringLiteral("PANMAETOP"), key, shown);
}

}  // namespace vimbo::slips
