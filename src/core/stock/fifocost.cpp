#include "core/stock/fifocost.h"

#include <algorithm>

#include <QDate>
#include <QHash>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/settings.h"
#include "core/stock/stockposting.h"
#include "core/db/txrunner.h"

namespace vimbo::stock {

namespace {

const QString& purchaseKind() {
    static const QString k = QStringLiteral("매입");
    return k;
}

// The purchase date from which lines count as layers; invalid when the
// setting is empty or unreadable (then no line is a layer).
QDate layersFrom() {
    return QDate::fromString(settings::con2(QStringLiteral("CON_2_SUN_INOUT_DATE")).trimmed(),
                             QStringLiteral("yyyy-MM-dd"));
}

int newLinkKey(db::Connection& conn) {
    const int key = New_Table_Key(conn, QStringLiteral("SB_SUN_INOUT"));
    if (key <= 0)
        throw Error("no key for a first-in-first-out link",
                    QStringLiteral("자료(Data)서버 연결를 다시한번 확인하시기바랍니다."));
    return key;
}

// A layer gets back what a sale took from it, but never more than its
// quantity less what the remaining links hold (the purchase line may have been
// cut since), and only while it still is a layer.
void giveBack(db::Connection& conn, db::Transaction& tr, int layerKey, double quantity) {
    conn.execute(
        QStringLiteral("UPDATE PANMAE SET SB_SUN_INOUT_N = MAXVALUE(CAST(0 AS DOUBLE PRECISION), "
                       "MINVALUE(COALESCE(SB_SUN_INOUT_N, 0) + CAST(? AS DOUBLE PRECISION), "
                       "COALESCE(SURANG, 0) - COALESCE((SELECT SUM(L.SB_SUN_SB_SUN_INOUT_N) FROM "
                       "SB_SUN_INOUT L "
                       "WHERE L.SB_SUN_IN_PANMAE_COUNT = PANMAE.PANMAE_COUNT), 0))) "
                       "WHERE PANMAE_COUNT = ? AND SAEBU_GIBUN_NAME = ? AND SURANG > 0"),
        {quantity, layerKey, purchaseKind()}, &tr);
}

}  // namespace

// Every path that touches a product's layers holds the product's row first,
// in key order, and stock posting locks that same row: one lock order, so
// two PCs selling and editing lines of one product wait instead of meeting
// in a deadlock.
void lockProducts(db::Connection& conn, db::Transaction& tr, QList<int> products) {
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    for (int key : products)
        if (key > 0)
            conn.select(QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE JAEPUMCOUNT = ? "
                                       "WITH LOCK"),
                        {key}, &tr);
}

bool fifoCostingOn() {
    return settings::con2Value(QStringLiteral("CON_2_SUN_INOUT_N")).toInt() != 0;
}

double applyFifoCost(db::Connection& conn, int saleLineKey, int productKey, double quantity,
                     double price, double currentProfit) {
    if (!fifoCostingOn()) return currentProfit;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return applyFifoCost(conn, tr, saleLineKey, productKey, quantity, price, currentProfit);
    });
}

int LinkKeys::take(db::Connection& conn) {
    if (used_ < count_) return first_ + used_++;
    return newLinkKey(conn);
}

int linkKeysNeeded(db::Connection& conn, int productKey, double quantity) {
    const QDate from = layersFrom();
    if (!fifoCostingOn() || !from.isValid() || productKey <= 0 || !(quantity > 0)) return 0;
    // The same layers, in the same order, as the sale takes them; read in the
    // connection's reading transaction, so the count starts none of its own.
    const db::QueryResult layers = conn.select(
        QStringLiteral("SELECT SB_SUN_INOUT_N FROM PANMAE WHERE JAEPUMCOUNT = ? AND "
                       "SAEBU_GIBUN_NAME = ? AND SB_SUN_INOUT_N > 0 AND PANMAEDATE + 0 >= ? "
                       "ORDER BY PANMAEDATE, PANMAE_COUNT"),
        {productKey, purchaseKind(), QDateTime(from, QTime(0, 0))});
    int n = 0;
    long double rest = quantity;
    for (const db::Row& layer : layers.rows) {
        if (rest <= 0) break;
        ++n;
        rest -= layer[0].toDouble();
    }
    return n;
}

double applyFifoCost(db::Connection& conn, db::Transaction& tr, int saleLineKey, int productKey,
                     double quantity, double price, double currentProfit, LinkKeys* keys) {
    if (!fifoCostingOn()) return currentProfit;
    const QDate from = layersFrom();
    lockProducts(conn, tr, {productKey});
    long double profit = 0;
    long double rest = quantity;  // not yet covered by a layer
    if (from.isValid()) {
        // Each layer is locked as it is read: a second PC selling the same
        // product waits here and then reads what this sale left open.
        // The product's index finds its few lines; "+ 0" keeps the engine
        // from also walking the date index over the whole costing period.
        auto layers = conn.openCursor(
            QStringLiteral(
                "SELECT PANMAE_COUNT, SB_SUN_INOUT_N, DANGA FROM PANMAE "
                "WHERE JAEPUMCOUNT = ? AND SAEBU_GIBUN_NAME = ? AND SB_SUN_INOUT_N > 0 "
                "AND PANMAEDATE + 0 >= ? ORDER BY PANMAEDATE, PANMAE_COUNT WITH LOCK"),
            {productKey, purchaseKind(), QDateTime(from, QTime(0, 0))}, &tr);
        db::Row layer;
        while (layers->fetch(layer)) {
            const int layerKey = layer[0].toInt();
            const double open = layer[1].toDouble();
            const double cost = layer[2].toDouble();
            // After waiting for another PC's lock the engine hands back the row
            // as that PC left it, without testing the condition again: a layer
            // it emptied meanwhile is passed over, never linked with 0.
            if (open <= 0) continue;
            const bool covers = open >= rest;
            const double taken = covers ? double(rest) : open;
            conn.execute(
                QStringLiteral(
                    "INSERT INTO SB_SUN_INOUT (SB_SUN_INOUT_COUNT, SB_SUN_IN_PANMAE_COUNT, "
                    "SB_SUN_OUT_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N, SB_SUN_SB_GUBUN) "
                    "VALUES (?, ?, ?, ?, ?)"),
                {keys ? keys->take(conn) : newLinkKey(conn), layerKey, saleLineKey, taken,
                 QStringLiteral("매출")},
                &tr);
            conn.execute(
                QStringLiteral("UPDATE PANMAE SET SB_SUN_INOUT_N = ? WHERE PANMAE_COUNT = ?"),
                {covers ? open - taken : 0.0, layerKey}, &tr);
            profit += (long double)taken * ((long double)price - cost);
            if (covers) {
                rest = 0;
                break;
            }
            rest -= open;
        }
        layers->close();
    }
    if (profit == 0) {
        const double purchasePrice =
            conn.scalar(QStringLiteral("SELECT MAEIBDANGA FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
                        {productKey}, &tr)
                .toDouble();
        profit = rest * ((long double)price - purchasePrice);
    }
    return double(profit);
}

bool undoFifoCost(db::Connection& conn, int saleLineKey) {
    if (!fifoCostingOn()) return false;
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return undoFifoCost(conn, tr, saleLineKey); });
}

bool undoFifoCost(db::Connection& conn, db::Transaction& tr, int saleLineKey) {
    if (!fifoCostingOn()) return false;
    db::QueryResult links = conn.select(
        QStringLiteral("SELECT SB_SUN_IN_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N FROM SB_SUN_INOUT "
                       "WHERE SB_SUN_OUT_PANMAE_COUNT = ? "
                       "ORDER BY SB_SUN_INOUT_COUNT"),
        {saleLineKey}, &tr);
    if (links.rows.empty()) return false;
    QList<int> products;
    for (const db::Row& r : conn.select(QStringLiteral("SELECT DISTINCT P.JAEPUMCOUNT FROM "
                                                       "SB_SUN_INOUT L JOIN PANMAE P ON "
                                                       "P.PANMAE_COUNT = L.SB_SUN_IN_PANMAE_COUNT "
                                                       "WHERE L.SB_SUN_OUT_PANMAE_COUNT = ?"),
                                        {saleLineKey}, &tr)
                                .rows)
        products << r[0].toInt();
    lockProducts(conn, tr, products);
    conn.execute(QStringLiteral("DELETE FROM SB_SUN_INOUT WHERE SB_SUN_OUT_PANMAE_COUNT = ?"),
                 {saleLineKey}, &tr);
    // One give-back per layer, in the order the sale took from them.
    QList<int> layers;
    QHash<int, double> taken;
    for (const db::Row& r : links.rows) {
        const int layer = r[0].toInt();
        if (!taken.contains(layer)) layers << layer;
        taken[layer] += r[1].toDouble();
    }
    for (int layer : layers) giveBack(conn, tr, layer, taken.value(layer));
    return true;
}

double openPurchaseLayer(db::Connection& conn, db::Transaction& tr, const StockLine& line) {
    const bool layer = line.lineKind == purchaseKind() && line.quantity > 0;
    if (line.lineKey <= 0) return layer ? line.quantity : 0.0;
    if (!layer) {
        conn.execute(QStringLiteral("UPDATE PANMAE SET SB_SUN_INOUT_N = 0 WHERE PANMAE_COUNT = ?"),
                     {line.lineKey}, &tr);
        return 0.0;
    }
    // One statement: a sale taking from this line at the same moment holds the
    // row, so this waits and retries rather than counting its taking twice.
    const int stored = conn.execute(
        QStringLiteral(
            "UPDATE PANMAE SET SB_SUN_INOUT_N = MAXVALUE(CAST(0 AS DOUBLE PRECISION), "
            "CAST(? AS DOUBLE PRECISION) - COALESCE((SELECT SUM(L.SB_SUN_SB_SUN_INOUT_N) FROM "
            "SB_SUN_INOUT L "
            "WHERE L.SB_SUN_IN_PANMAE_COUNT = PANMAE.PANMAE_COUNT), 0)) WHERE PANMAE_COUNT = ?"),
        {line.quantity, line.lineKey}, &tr);
    // A line not stored yet has no sales taken from it.
    if (stored == 0) return line.quantity;
    return conn
        .scalar(QStringLiteral("SELECT SB_SUN_INOUT_N FROM PANMAE WHERE PANMAE_COUNT = ?"),
                {line.lineKey}, &tr)
        .toDouble();
}

void closePurchaseLayer(db::Connection& conn, db::Transaction& tr, int lineKey) {
    if (lineKey <= 0) return;
    conn.execute(QStringLiteral("UPDATE PANMAE SET SB_SUN_INOUT_N = 0 WHERE PANMAE_COUNT = ?"),
                 {lineKey}, &tr);
}

}  // namespace vimbo::stock
