#include "core/customersave.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "core/error.h"
#include "core/money/detail.h"

namespace vimbo {

namespace {

const QString kKey = QStringLiteral("GOGAEKCOUNT");
const QString kWalkKind = QStringLiteral("GG_WALK_KIND");
const QString kTotal = QStringLiteral("TOTALMISUPAY");

void checkColumnName(const QString& column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!identifier.match(column).hasMatch())
        throw std::invalid_argument("not a customer column: " + column.toStdString());
}

}  // namespace

void refuseCustomerChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                    const db::ColumnsAsRead& asRead) {
    db::refuseChangedSinceRead(conn, tr, QStringLiteral("GOGAEK"), kKey, key, asRead,
                               QStringLiteral("거래처 '%1'을(를)"), QStringLiteral("GOGAEKNAME"));
}

bool saveCustomerChanges(db::Connection& conn, db::Transaction& tr, int key,
                         const CustomerChanges& changes, int newKey,
                         const CustomerChanges* asRead) {
    if (asRead) refuseCustomerChangedSinceRead(conn, tr, key, *asRead);
    QStringList sets;
    db::Params params;
    for (const auto& [column, value] : changes) {
        checkColumnName(column);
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
    if (sets.isEmpty())
        return !conn.select(QStringLiteral("SELECT 1 FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {key},
                            &tr)
                    .rows.empty();
    params << key;
    return conn.execute(QStringLiteral("UPDATE GOGAEK SET %1 WHERE GOGAEKCOUNT = ?")
                            .arg(sets.join(QStringLiteral(", "))),
                        params, &tr) > 0;
}

void writeCustomerChanges(db::Dataset& ds) {
    CustomerChanges changes, asRead;
    const QStringList tableColumns = ds.tableColumns();
    for (const db::ColumnInfo& c : ds.columns()) {
        if (c.name == kKey || !tableColumns.contains(c.name)) continue;
        const QVariant now = ds.value(c.name);
        if (money::detail::sameValue(now, ds.oldValue(c.name))) continue;
        changes.emplace_back(c.name, now);
        // The walk's columns are not the window's to compare.
        if (c.name != kWalkKind && c.name != kTotal)
            asRead.emplace_back(c.name, ds.oldValue(c.name));
    }
    db::Connection& conn = *ds.connection();
    const int key = ds.oldValue(kKey).toInt();
    const int newKey = ds.value(kKey).toInt();
    // Named as the window showed it: the row is gone.
    const auto gone = [&] {
        return db::RowGoneError(QStringLiteral("GOGAEK"), key,
                                db::rowGoneMessage(db::recordName(
                                    QStringLiteral("GOGAEK"), key,
                                    ds.oldValue(QStringLiteral("GOGAEKNAME")).toString())));
    };
    bool found = false;
    try {
        // Every save, waited or not, writes only what another PC left as this
        // window read it.
        if (db::Transaction* tr = ds.transaction())
            found = saveCustomerChanges(conn, *tr, key, changes, newKey, &asRead);
        else
            db::saveWaitingForHeldTables(conn, [&](db::Transaction& tr, bool) {
                found = saveCustomerChanges(conn, tr, key, changes, newKey, &asRead);
            });
    } catch (const db::RowGoneError&) {
        throw gone();
    }
    if (!found) throw gone();
}

}  // namespace vimbo
