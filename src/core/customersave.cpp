/*
 * Turns the edit of a customer row into one UPDATE of GOGAEK. writeCustomerChanges takes the
 * changed items from the dataset and hands them to saveCustomerChanges, inside the dataset's
 * transaction or one opened for the save. There the comparison with the values as read comes
 * before the UPDATE is built, in the same transaction, so a refused save has written nothing.
 */
#include "core/customersave.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "core/error.h"
#include "core/shownnames.h"

namespace vimbo {

namespace {

const QString kKey = QStringLiteral("GOGAEKCOUNT");
const QString kWalkKind = QStringLiteral("GG_WALK_KIND");
const QString kTotal = QStringLiteral("TOTALMISUPAY");

// Column names are joined into the SQL text, where no parameter can stand for them, so this check
// must come before the name is used. A lower-case name or one with a space throws
// std::invalid_argument.
void checkColumnName(const QString& column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!identifier.match(column).hasMatch())
        throw std::invalid_argument("not a customer column: " + column.toStdString());
}

}  // namespace

void refuseCustomerChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                    const db::ColumnsAsRead& asRead, const db::ShownAs* shown) {
    const QString table = QStringLiteral("GOGAEK");
    db::refuseChangedSinceRead(conn, tr, table, kKey, key, asRead,
                               shown ? *shown : storedShownAs(conn, tr, table, kKey, key, asRead));
}

bool saveCustomerChanges(db::Connection& conn, db::Transaction& tr, int key,
                         const CustomerChanges& changes, int newKey, const CustomerChanges* asRead,
                         const db::ShownAs* shown) {
    if (asRead) refuseCustomerChangedSinceRead(conn, tr, key, *asRead, shown);
    QStringList sets;
    db::Params params;
    for (const auto& [column, value] : changes) {
        checkColumnName(column);
        // The key is skipped here because newKey alone decides a renumbering; otherwise it could
        // be set twice.
        if (column == kWalkKind || column == kKey) continue;
        // An empty total is no walk's figure yet; a stored one is the walk's.
        sets << (column == kTotal ? QStringLiteral("TOTALMISUPAY = COALESCE(TOTALMISUPAY, ?)")
                                  : column + QStringLiteral(" = ?"));
        params << value;
    }
    if (newKey != key) {
        sets << kKey + QStringLiteral(" = ?");
        params << newKey;
    }
    // Nothing may be left to set, as when the walk's kind alone changed; the result still tells
    // whether the customer exists.
    if (sets.isEmpty())
        return !conn.select(QStringLiteral("SELECT 1 FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {key},
                            &tr)
                    .rows.empty();
    // The old key is bound last, for the WHERE: renumbering 5 to 7 binds the values, then 7, then
    // 5.
    params << key;
    return conn.execute(QStringLiteral("UPDATE GOGAEK SET %1 WHERE GOGAEKCOUNT = ?")
                            .arg(sets.join(QStringLiteral(", "))),
                        params, &tr) > 0;
}

void writeCustomerChanges(db::Dataset& ds) {
    CustomerChanges changes, asRead;
    for (const db::Dataset::ChangedItem& c : ds.changedItems()) {
        changes.emplace_back(c.column, c.value);
        // The walk's columns are not the window's to compare.
        if (c.column != kWalkKind && c.column != kTotal) asRead.emplace_back(c.column, c.asRead);
    }
    db::Connection& conn = *ds.connection();
    const int key = ds.oldValue(kKey).toInt();
    const int newKey = ds.value(kKey).toInt();
    const db::ShownAs shown = ds.shownAs();
    // Named as the window showed it: the row is gone.
    const auto gone = [&] { return db::RowGoneError(QStringLiteral("GOGAEK"), key, shown); };
    bool found = false;
    try {
        // Every save, waited or not, writes only what another PC left as this
        // window read it.
        if (db::Transaction* tr = ds.transaction())
            found = saveCustomerChanges(conn, *tr, key, changes, newKey, &asRead, &shown);
        else
            db::saveWaitingForHeldTables(conn, [&](db::Transaction& tr, bool) {
                found = saveCustomerChanges(conn, tr, key, changes, newKey, &asRead, &shown);
            });
    } catch (const db::RowGoneError&) {
        // Thrown anew so that the error carries the window's names for the customer.
        throw gone();
    }
    if (!found) throw gone();
}

}  // namespace vimbo
