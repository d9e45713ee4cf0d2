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
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"

namespace vimbo::slips {

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

void checkColumnName(const QString& column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!identifier.match(column).hasMatch())
        throw std::invalid_argument("not a slip header column: " + column.toStdString());
}

}  // namespace

void refuseSlipChangedSinceRead(db::Connection& conn, db::Transaction& tr, int key,
                                const db::ColumnsAsRead& asRead) {
    db::refuseChangedSinceRead(conn, tr, QStringLiteral("PANMAETOP"), kKey, key, asRead,
                               slipSubject(key));
}

QString slipSubject(int key) { return QStringLiteral("이 전표(전표번호 %1)를").arg(key); }

bool saveSlipHeaderChanges(db::Connection& conn, db::Transaction& tr, int key,
                           const HeaderChanges& changes, int newKey, const HeaderChanges* asRead) {
    HeaderChanges columns = changes;
    if (newKey != key) columns.emplace_back(kKey, newKey);
    std::optional<int> movedTo;
    for (const auto& [column, value] : columns) {
        checkColumnName(column);
        if (column == QLatin1String("GOGAEKCOUNT") && !value.isNull()) movedTo = value.toInt();
    }
    // The lock order: the customers it belongs to and goes to, then the slip.
    money::holdSlipCustomers(conn, tr, key, movedTo);
    if (conn.select(QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                    {key}, &tr)
            .rows.empty())
        return false;
    if (asRead) refuseSlipChangedSinceRead(conn, tr, key, *asRead);
    if (std::any_of(columns.begin(), columns.end(),
                    [](const auto& c) { return invoiceBoundColumn(c.first); }))
        refuseInvoicedSlip(conn, tr, key);
    money::detail::updateRow(conn, tr, QStringLiteral("PANMAETOP"), kKey, key, columns);
    return true;
}

bool saveSlipHeaderChanges(db::Connection& conn, int key, const HeaderChanges& changes,
                           int newKey) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return saveSlipHeaderChanges(conn, tr, key, changes, newKey);
    });
}

void writeSlipHeaderChanges(db::Dataset& ds) {
    HeaderChanges changes, asRead;
    const QStringList tableColumns = ds.tableColumns();
    for (const db::ColumnInfo& c : ds.columns()) {
        if (c.name == kKey || !tableColumns.contains(c.name)) continue;
        const QVariant now = ds.value(c.name);
        if (!money::detail::sameValue(now, ds.oldValue(c.name))) {
            changes.emplace_back(c.name, now);
            asRead.emplace_back(c.name, ds.oldValue(c.name));
        }
    }
    db::Connection& conn = *ds.connection();
    const int key = ds.oldValue(kKey).toInt();
    const int newKey = ds.value(kKey).toInt();
    // Every save, waited or not, writes only what another PC left as this
    // window read it.
    const bool found =
        ds.transaction()
            ? saveSlipHeaderChanges(conn, *ds.transaction(), key, changes, newKey, &asRead)
            : db::runInTransaction(conn, [&](db::Transaction& tr) {
                  return saveSlipHeaderChanges(conn, tr, key, changes, newKey, &asRead);
              });
    if (!found)
        throw db::RowGoneError(
            QStringLiteral("PANMAETOP"), key,
            db::rowGoneMessage(db::recordName(QStringLiteral("PANMAETOP"), key)));
}

}  // namespace vimbo::slips
