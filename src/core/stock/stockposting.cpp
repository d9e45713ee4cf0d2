/*
 * Turns one slip line into one UPDATE of its product row. The public routines pick a Kind; post
 * opens a transaction of its own and postIn joins the caller's, and both end in postMovement,
 * which computes the new columns from the locked row. The purchase price comes first, because it
 * is weighted with the stock before the line, and the stock value and sale prices build on it. The
 * purchase layer follows last in the same transaction, so stock and layer are stored together or
 * not at all.
 */
#include "core/stock/stockposting.h"

#include <array>
#include <cmath>

#include "core/db/fbconnection.h"
#include "core/money/rounding.h"
#include "core/productsave.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/stock/fifocost.h"
#include "core/db/txrunner.h"

namespace vimbo::stock {

namespace {

// Plain: a signed quantity into one warehouse, without price, date or layer.
enum class Kind { Sale, SaleTakeBack, Purchase, PurchaseTakeBack, Plain };

// Warehouse 1 is SIL_HEUNJAEGO, warehouses 2 to 10 are CHANGGO_02 .. CHANGGO_10.
const std::array<const char*, 10> kWarehouseColumns = {
    "SIL_HEUNJAEGO", "CHANGGO_02", "CHANGGO_03", "CHANGGO_04", "CHANGGO_05",
    "CHANGGO_06",    "CHANGGO_07", "CHANGGO_08", "CHANGGO_09", "CHANGGO_10"};
// The order ties three things together: the SELECT list, ProductRow::prices and the settings
// P_NEW_1 to P_NEW_5, whose first percentage belongs to MAECHULDANGA and so on.
const std::array<const char*, 5> kPriceColumns = {"MAECHULDANGA", "SOBIJAGA", "PANMAEPAY1",
                                                  "PANMAEPAY2", "PANMAEPAY3"};

// The product row as read under the lock; an empty number counts as 0.
struct ProductRow {
    std::array<double, 10> stock{};
    double total = 0;  // HEUNJAEGO as stored
    double safety = 0;
    double perBox = 0;
    double purchasePrice = 0;
    std::array<double, 5> prices{};
    QVariant lastOut, lastIn;
};

struct Settings {
    bool oneWarehouse = false;  // P_NEW_6 "1": warehouse 1 always holds the total
    QString priceRule;          // P_MaeIB_DanGa4
    std::array<QString, 5> percentages;
    QString cutDirection;  // P_JAEPUM_GUBUN
    qint64 cutUnit = 0;    // P_JAEPUM_PAY
};

Settings readSettings(Kind kind) {
    Settings s;
    s.oneWarehouse = settings::lanCon1(QStringLiteral("P_NEW_6")) == QLatin1String("1");
    if (kind == Kind::Purchase || kind == Kind::PurchaseTakeBack) {
        s.priceRule = settings::lanCon1(QStringLiteral("P_MaeIB_DanGa4"));
        for (int n = 0; n < 5; ++n)
            s.percentages[size_t(n)] = settings::lanCon1(QStringLiteral("P_NEW_%1").arg(n + 1));
        s.cutDirection = settings::lanCon1(QStringLiteral("P_JAEPUM_GUBUN"));
        s.cutUnit = settings::lanCon1Value(QStringLiteral("P_JAEPUM_PAY")).toLongLong();
    }
    return s;
}

// Any other value, an empty setting included, means the moving average. Rule 1 takes the line's
// own price and rule 2 leaves the purchase price as it is.
bool movingAverage(const QString& rule) {
    return rule != QLatin1String("1") && rule != QLatin1String("2");
}

QString selectSql() {
    QStringList cols;
    for (const char* c : kWarehouseColumns) cols << QLatin1String(c);
    cols << QStringLiteral("HEUNJAEGO") << QStringLiteral("ANJUNGJAEGO")
         << QStringLiteral("BOXDANWI") << QStringLiteral("MAEIBDANGA");
    for (const char* c : kPriceColumns) cols << QLatin1String(c);
    cols << QStringLiteral("JAE_CHULGO_DATE") << QStringLiteral("JAE_IBGO_DATE");
    return QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK")
        .arg(cols.join(QStringLiteral(", ")));
}

bool readLocked(db::Connection& conn, db::Transaction& tr, int productKey, ProductRow& row) {
    static const QString sql = selectSql();
    db::QueryResult r = conn.select(sql, {productKey}, &tr);
    if (r.rows.empty()) return false;
    const db::Row& v = r.rows[0];
    // Values are taken by position, so this order must match selectSql exactly.
    size_t i = 0;
    for (double& s : row.stock) s = v[i++].toDouble();
    row.total = v[i++].toDouble();
    row.safety = v[i++].toDouble();
    row.perBox = v[i++].toDouble();
    row.purchasePrice = v[i++].toDouble();
    for (double& p : row.prices) p = v[i++].toDouble();
    row.lastOut = v[i++];
    row.lastIn = v[i++];
    return true;
}

bool later(const QDateTime& slipDate, const QVariant& stored) {
    if (!slipDate.isValid()) return false;
    // The stored date only moves forward: a slip entered late with an older date does not replace
    // a newer one.
    return stored.isNull() || !stored.isValid() || slipDate > stored.toDateTime();
}

// Locks the product, derives its new stock columns (and on the purchase side
// its prices and the layer of the line) and writes them in tr.
bool postMovement(db::Connection& conn, db::Transaction& tr, Kind kind, const StockLine& line,
                  const Settings& s, const AuditStamp& stamp, double* openLayer) {
    ProductRow row;
    if (!readLocked(conn, tr, line.productKey, row)) return false;

    const bool purchaseSide = kind == Kind::Purchase || kind == Kind::PurchaseTakeBack;
    const bool supplier = purchaseSide && isRealSupplier(line.customerKey, line.customerName);
    const long double q = line.quantity;
    const long double h = row.total;  // the stock before this line
    long double price = row.purchasePrice;

    // Purchase price, before the quantity moves.
    if (kind == Kind::Purchase && supplier) {
        // Rule 1 takes the line's price as it stands. The average weighs the stock value against
        // the line's amount: 10 in stock at 100 and 5 more for 800 give (1000 + 800) / 15 = 120.
        // When the stock would still be 0 or below, the old price stays, which also avoids
        // dividing by 0.
        if (s.priceRule == QLatin1String("1"))
            price = line.unitPrice;
        else if (movingAverage(s.priceRule) && h + q > 0)
            price = (h * price + line.amount) / (h + q);
    } else if (kind == Kind::PurchaseTakeBack && supplier && movingAverage(s.priceRule)) {
        // Reverses the average: 15 in stock at 120 less 5 for 800 gives (1800 - 800) / 10 = 100.
        // If no stock or no positive value would remain, there is nothing to average and the price
        // stays.
        if (h - q > 0 && h * price - line.amount > 0) price = (h * price - line.amount) / (h - q);
    }
    const double purchasePrice = double(price);

    // The warehouse column; any number outside 1..10 moves none.
    const int warehouse = warehouseNumber(line.warehouse);
    const int column = warehouse >= 1 && warehouse <= 10 ? warehouse - 1 : -1;
    // Quantities are signed, so a return line of -2 on a sale puts 2 back into stock, and its
    // take-back removes them again.
    const long double delta = (kind == Kind::Sale || kind == Kind::PurchaseTakeBack) ? -q : q;
    if (column >= 0) row.stock[size_t(column)] = double(row.stock[size_t(column)] + delta);

    // The new total is added up from the ten warehouse columns, not from the stored HEUNJAEGO,
    // which served only for the price average above.
    long double sum = 0;
    for (double v : row.stock) sum += v;
    const double total = double(sum);
    // With a safety stock of 10, a total of 4 is short by 6, and a total of 12 gives -2, which the
    // next step raises to 0.
    double shortage = row.safety > 0 ? row.safety - total : 0;
    if (shortage < 0) shortage = 0;  // the product's save rule keeps it at 0 or above
    const double boxes = total > 0 && row.perBox > 0 ? total / row.perBox : 0;
    const double value = double((long double)total * purchasePrice);

    // Sale prices from the new purchase price.
    bool repriced = false;
    if (kind == Kind::Purchase && supplier && purchasePrice > 0 &&
        s.priceRule != QLatin1String("2")) {
        for (size_t n = 0; n < 5; ++n) {
            const QString pct = s.percentages[n].trimmed();
            bool ok = false;
            // The percentage must be a whole number: 130 turns a purchase price of 1000 into 1300,
            // while 12.5 does not parse and skips that price.
            const qlonglong p = pct.toLongLong(&ok);
            // "0" leaves that price alone; so does an empty or unreadable setting.
            if (pct == QLatin1String("0") || !ok) continue;
            row.prices[n] = double((long double)purchasePrice * p / 100);
            repriced = true;
        }
        // Rounding covers all five prices, also those no percentage touched, and by itself is
        // enough to have them all written.
        if (s.cutDirection != QStringLiteral("없음") && s.cutUnit != 0) {
            const int mode = s.cutDirection == QStringLiteral("올림") ? 1 : 3;
            for (double& p : row.prices) p = double(Round_By_Unit(mode, s.cutUnit, p));
            repriced = true;
        }
    }

    QStringList set;
    db::Params params;
    auto assign = [&](const QString& col, const QVariant& v) {
        set << col + QStringLiteral(" = ?");
        params << v;
    };
    if (s.oneWarehouse) row.stock[0] = total;  // the product's save rule in one-warehouse mode
    if (column >= 0)
        assign(QLatin1String(kWarehouseColumns[size_t(column)]), row.stock[size_t(column)]);
    if (s.oneWarehouse && column != 0) assign(QStringLiteral("SIL_HEUNJAEGO"), row.stock[0]);
    assign(QStringLiteral("HEUNJAEGO"), total);
    assign(QStringLiteral("BUJOKJAEGO"), shortage);
    assign(QStringLiteral("BOXJAEGO"), boxes);
    assign(QStringLiteral("JAEGOJASAN"), value);
    if (purchaseSide) assign(QStringLiteral("MAEIBDANGA"), purchasePrice);
    if (repriced)
        for (size_t n = 0; n < 5; ++n) assign(QLatin1String(kPriceColumns[n]), row.prices[n]);
    if (kind == Kind::Sale && later(line.slipDate, row.lastOut))
        assign(QStringLiteral("JAE_CHULGO_DATE"), line.slipDate);
    if (kind == Kind::Purchase && later(line.slipDate, row.lastIn))
        assign(QStringLiteral("JAE_IBGO_DATE"), line.slipDate);
    // The rest of the product's save rules and its stamps.
    set << productCategoryAndSizeRules() << stampAssignments(stamp, params);
    // The WHERE placeholder comes last in the statement, so the key must follow every SET value,
    // the stamps' included.
    params << line.productKey;
    conn.execute(QStringLiteral("UPDATE JAEPUM SET ") + set.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE JAEPUMCOUNT = ?"),
                 params, &tr);

    if (kind == Kind::Purchase && openLayer) *openLayer = openPurchaseLayer(conn, tr, line);
    if (kind == Kind::PurchaseTakeBack) closePurchaseLayer(conn, tr, line.lineKey);
    return true;
}

bool post(db::Connection& conn, Kind kind, const StockLine& line, double* openLayer = nullptr) {
    const Settings s = readSettings(kind);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // The lambda may run several times when another PC got there first. It reads the product row
    // anew on each run, while settings and stamp are read once, before the lock is taken.
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return postMovement(conn, tr, kind, line, s, stamp, openLayer);
    });
}

// The product lock stays held until the caller's transaction ends, so a caller that posts lines of
// several products takes their locks in key order first, see lockProducts.
bool postIn(db::Connection& conn, db::Transaction& tr, Kind kind, const StockLine& line,
            double* openLayer = nullptr) {
    const Settings s = readSettings(kind);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return postMovement(conn, tr, kind, line, s, stamp, openLayer);
}

}  // namespace

int warehouseNumber(const QVariant& headerValue) {
    if (headerValue.isNull() || !headerValue.isValid()) return 1;
    bool ok = false;
    // A number outside 1 to 10 is passed on unchanged; postMovement then moves no warehouse column
    // but still writes the derived ones.
    const int n = headerValue.toInt(&ok);
    return ok ? n : 1;
}

bool isRealSupplier(int customerKey, const QString& customerName) {
    return customerKey != 0 && customerName != QStringLiteral("<<재고관리>>");
}

bool postSaleLine(db::Connection& conn, const StockLine& line) {
    return post(conn, Kind::Sale, line);
}

bool takeBackSaleLine(db::Connection& conn, const StockLine& line) {
    return post(conn, Kind::SaleTakeBack, line);
}

PurchasePosting postPurchaseLine(db::Connection& conn, const StockLine& line) {
    PurchasePosting r;
    r.posted = post(conn, Kind::Purchase, line, &r.openLayer);
    return r;
}

bool takeBackPurchaseLine(db::Connection& conn, const StockLine& line) {
    return post(conn, Kind::PurchaseTakeBack, line);
}

bool postSaleLine(db::Connection& conn, db::Transaction& tr, const StockLine& line) {
    return postIn(conn, tr, Kind::Sale, line);
}

PurchasePosting postPurchaseLine(db::Connection& conn, db::Transaction& tr,
                                 const StockLine& line) {
    PurchasePosting r;
    r.posted = postIn(conn, tr, Kind::Purchase, line, &r.openLayer);
    return r;
}

bool takeBackSaleLine(db::Connection& conn, db::Transaction& tr, const StockLine& line) {
    return postIn(conn, tr, Kind::SaleTakeBack, line);
}

bool takeBackPurchaseLine(db::Connection& conn, db::Transaction& tr, const StockLine& line) {
    return postIn(conn, tr, Kind::PurchaseTakeBack, line);
}

bool moveStock(db::Connection& conn, db::Transaction& tr, int productKey, int warehouse,
               double quantity) {
    // Customer, line key and slip date keep their defaults, as Kind::Plain reaches none of the
    // branches that use them. A quantity of -3 lowers the warehouse by 3; moving 3 between two
    // warehouses takes two calls.
    StockLine line;
    line.productKey = productKey;
    line.warehouse = warehouse;
    line.quantity = quantity;
    return postIn(conn, tr, Kind::Plain, line);
}

}  // namespace vimbo::stock
