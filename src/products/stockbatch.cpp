/*
 * Compares the recorded product stock with what the slip lines in PANMAE add up to. readGroups
 * sums the lines in one select, and estimate picks out a product's share and flags the cases that
 * need the product's own sum. recomputeAllStock uses this in a read-only snapshot to find
 * candidates, then recomputeOne checks and writes each one in its own transaction. bulkMatchStock
 * instead hands the sums and stocks to writeAdjustmentSlip, with all its work in a single snapshot
 * transaction.
 */
#include "products/stockbatch.h"

#include <QHash>
#include <map>

#include "core/db/fbconnection.h"
#include "core/productsave.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "products/stocktools.h"

namespace vimbo::products {

namespace {

// Null and empty become the same string, so a line and a product that both lack a part number or
// unit compare equal.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The first two columns add to stock and the last two take from it: (100 + 5) - (60 + 10) = 35.
// COALESCE keeps a column that is null throughout a group from making the whole result null.
const QString kSum = QStringLiteral(
    "(SUM(COALESCE(MAEIB_GIBUN_SURANG, 0)) + SUM(COALESCE(MAECHUL_BANIB_SURANG, 0))) - "
    "(SUM(COALESCE(MAECHUL_GIBUN_SURANG, 0)) + SUM(COALESCE(MAEIB_BANCHUL_SURANG, 0)))");

db::Params kinds() {
    return {SaeBu_GiBun::Sold, SaeBu_GiBun::Purchased, SaeBu_GiBun::ReturnedIn,
            SaeBu_GiBun::ReturnedOut};
}

// One group of lines: name, size, part number and unit as stored.
struct Group {
    QString partNo, unit;
    double sum = 0;
};
using NameSpec = std::pair<QString, QString>;
// Groups by name and size, each list ordered by part number and unit.
using Groups = std::map<NameSpec, std::vector<Group>>;

Groups readGroups(db::Connection& conn, db::Transaction* tr) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT S_JAEPUM_NAME, S_GUGAEK, S_COLOR, S_DANWI, %1 FROM PANMAE "
                       "WHERE SAEBU_GIBUN_NAME IN (?, ?, ?, ?) "
                       "GROUP BY S_JAEPUM_NAME, S_GUGAEK, S_COLOR, S_DANWI "
                       "ORDER BY S_JAEPUM_NAME, S_GUGAEK, S_COLOR, S_DANWI")
            .arg(kSum),
        kinds(), tr);
    Groups g;
    for (const db::Row& row : r.rows) {
        // A null name or size matches no product (the per-product sum binds
        // both as values).
        if (row[0].isNull() || row[1].isNull()) continue;
        g[{row[0].toString(), row[1].toString()}].push_back(
            {text(row[2]), text(row[3]), row[4].toDouble()});
    }
    return g;
}

struct Product {
    int key = 0;
    QString name, spec, partNo, unit;
    double stock = 0;
    bool anyWarehouse = false;  // a stock column other than 0
};

// What the grouped sums say the product's lines add up to; nullopt when they
// cannot tell without the product's own sum (under "3", several groups of
// its name and size match).
struct Estimate {
    // Kept apart from sum because lines that cancel out (5 in, 5 out) also give 0, yet
    // recomputeAllStock treats a product without lines differently.
    bool found = false;
    double sum = 0;
    bool exact = true;
};
Estimate estimate(const Groups& groups, const Product& p, bool fourPart) {
    Estimate e;
    const auto it = groups.find({p.name, p.spec});
    if (it == groups.end()) return e;
    const LineMatch m = stockMatch(p.name, p.spec, p.partNo, p.unit, fourPart);
    int matched = 0;
    for (const Group& g : it->second) {
        if (m.byPartNo && g.partNo != m.partNo) continue;
        if (m.byUnit && g.unit != m.unit) continue;
        e.sum += g.sum;
        ++matched;
    }
    e.found = matched > 0;
    // Under "3" with part number or unit left out, the product window's sum
    // takes only the first of several groups.
    e.exact = !(fourPart && !(m.byPartNo && m.byUnit) && matched > 1);
    // When exact is false, sum still holds the total of the matched groups and must not be taken
    // as the product's figure.
    return e;
}

// where and order go into the SQL as given, so they must bring their own WHERE and ORDER BY
// keywords and hold fixed text; values belong in params.
std::vector<Product> readProducts(db::Connection& conn, db::Transaction* tr,
                                  const QString& where, const db::Params& params,
                                  const QString& order) {
    QStringList nonZero;
    for (int w = 1; w <= kWarehouses; ++w)
        nonZero << QStringLiteral("COALESCE(%1, 0) <> 0").arg(QLatin1String(warehouseColumn(w)));
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT JAEPUMCOUNT, JAEPUMNAME, GUGAEK, COLOR, DANWI, HEUNJAEGO, "
                       "CASE WHEN COALESCE(HEUNJAEGO, 0) <> 0 OR %1 THEN 1 ELSE 0 END "
                       "FROM JAEPUM %2 %3")
            .arg(nonZero.join(QStringLiteral(" OR ")), where, order),
        params, tr);
    std::vector<Product> out;
    out.reserve(r.rows.size());
    for (const db::Row& v : r.rows)
        out.push_back({v[0].toInt(), text(v[1]), text(v[2]), text(v[3]), text(v[4]),
                       v[5].toDouble(), v[6].toInt() == 1});
    return out;
}

// One product locked, summed again and written when it differs; false when
// nothing was written.
bool recomputeOne(db::Connection& conn, int key, bool fourPart, const AuditStamp& stamp) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Stock and lines are read again because either may have changed since the candidates were
        // chosen; nothing from the estimate is reused.
        ProductStock p;
        if (!readProductStock(conn, &tr, key, p, true)) return false;
        const TransactionStock t =
            transactionStock(conn, &tr, stockMatch(p.name, p.spec, p.partNo, p.unit, fourPart));
        ProductValues v;
        if (!t.found) {
            // A product without lines is set to zero in its total and its warehouses; if they are
            // 0 already, there is nothing to write.
            bool zero = sameQuantity(p.total, 0);
            for (double w : p.warehouses) zero = zero && w == 0;
            if (zero) return false;
            v.insert(QStringLiteral("HEUNJAEGO"), 0.0);
            for (int w = 1; w <= kWarehouses; ++w) v.insert(QLatin1String(warehouseColumn(w)), 0.0);
        } else {
            // Equal totals end the work here, whatever the split between warehouses.
            if (sameQuantity(t.total, p.total)) return false;
            // The loop starts at index 1 to leave out the first warehouse, as SIL_HEUNJAEGO takes
            // the remainder. With a line sum of 120 and 30 in the others it gets 90; with a sum of
            // 20 it gets -10.
            double others = 0;
            for (int i = 1; i < kWarehouses; ++i) others += p.warehouses[size_t(i)];
            v.insert(QStringLiteral("HEUNJAEGO"), t.total);
            v.insert(QStringLiteral("SIL_HEUNJAEGO"), t.total - others);
        }
        return saveProductChanges(conn, tr, key, v, stamp);
    });
}

}  // namespace

std::vector<int> productKeysOfFilter(db::Connection& conn, int inUse) {
    db::Params p;
    QString sql = QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM");
    // 0 selects products in use and 1 stopped ones; other values select the whole table, including
    // products with a null JAE_STOP.
    if (inUse == 0 || inUse == 1) {
        sql += QStringLiteral(" WHERE JAE_STOP = ?");
        p << (inUse == 0 ? QStringLiteral("사용") : QStringLiteral("중지"));
    }
    std::vector<int> keys;
    for (const db::Row& r : conn.select(sql, p).rows) keys.push_back(r[0].toInt());
    return keys;
}

RecomputeSummary recomputeAllStock(db::Connection& conn, const std::vector<int>& keys,
                                   const BatchProgress& progress) {
    RecomputeSummary s;
    const bool fourPart = settings::productIdentityChoice() == 3;
    // Sums and stocks from one moment, so the candidates are consistent.
    std::vector<int> candidates;
    {
        db::TxOptions o;
        o.readOnly = true;
        o.snapshot = true;
        db::runInTransaction(
            conn,
            [&](db::Transaction& tr) {
                // Should the body run again, keys left from the earlier run would otherwise be
                // listed twice.
                candidates.clear();
                const Groups groups = readGroups(conn, &tr);
                QHash<int, Product> products;
                for (Product& p : readProducts(conn, &tr, {}, {}, {})) products.insert(p.key, p);
                for (int key : keys) {
                    const auto it = products.constFind(key);
                    if (it == products.constEnd()) continue;
                    const Estimate e = estimate(groups, *it, fourPart);
                    // There are three ways in: the estimate is not exact, the line sum differs
                    // from the stock, or there are no lines but some stock column is not 0.
                    const bool off = !e.exact || (e.found ? !sameQuantity(e.sum, it->stock)
                                                          : it->anyWarehouse);
                    if (off) candidates.push_back(key);
                }
            },
            o);
    }
    s.candidates = int(candidates.size());
    const AuditStamp stamp = makeAuditStamp(conn, false);
    const int total = int(keys.size());
    int done = 0;
    // The meter runs over the list; the unchanged products pass at once.
    size_t next = 0;
    for (int key : keys) {
        // candidates was filled in the order of keys, so one index can walk along both. With keys
        // 4, 7, 9 and candidates 7, 9, key 4 passes, then 7 and 9 match in turn. Reordering one
        // list alone would make candidates be missed.
        if (next < candidates.size() && candidates[next] == key) {
            ++next;
            // written can end below candidates, since recomputeOne writes nothing when its fresh
            // sum agrees with the stock.
            if (recomputeOne(conn, key, fourPart, stamp)) ++s.written;
        }
        ++done;
        if (progress) progress(done, total);
    }
    return s;
}

BulkMatchSummary bulkMatchStock(db::Connection& conn, TDM1& dm, const QDate& date,
                                const BatchProgress& progress) {
    const bool fourPart = settings::productIdentityChoice() == 3;
    db::TxOptions o;
    o.snapshot = true;
    return db::runInTransaction(
        conn,
        [&](db::Transaction& tr) {
            BulkMatchSummary s;
            // The stock-keeping customer before the products: its slip is written last.
            money::holdCustomer(conn, tr, 0);
            const AuditStamp stamp = makeAuditStamp(conn, false);
            // Rows already at 0 or null are left out, so they keep their old stamp.
            conn.execute(QStringLiteral("UPDATE JAEPUM SET GICHO_JAEGO = 0, LOGIN_NAME = ?, "
                                        "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                        "DATA_EDIT_TIME = ? WHERE COALESCE(GICHO_JAEGO, 0) <> 0"),
                         {stamp.loginName, stamp.gubun, stamp.date, stamp.time}, &tr);
            const Groups groups = readGroups(conn, &tr);
            const std::vector<Product> products = readProducts(
                conn, &tr, {}, {},
                QStringLiteral("ORDER BY JAEGUBUNK1_S, JAEPUMNAME, GUGAEK, COLOR, JAEPUMCOUNT"));
            std::vector<Adjustment> items;
            int done = 0;
            for (const Product& p : products) {
                ++done;
                // Called before the skip below, so the meter reaches the end even when some
                // products have no name.
                if (progress) progress(done, int(products.size()));
                if (p.name.isEmpty()) continue;
                Estimate e = estimate(groups, p, fourPart);
                if (!e.exact) {
                    // The product's own sum, as the recompute takes it.
                    const TransactionStock t = transactionStock(
                        conn, &tr, stockMatch(p.name, p.spec, p.partNo, p.unit, fourPart));
                    e.found = t.found;
                    e.sum = t.total;
                }
                // A product whose sum equals its stock is passed on too, and one without lines
                // goes in with a sum of 0.
                items.push_back({p.key, e.found ? e.sum : 0.0, p.stock});
            }
            s.slip = writeAdjustmentSlip(conn, tr, dm, date, items);
            // With slip 0 there is nothing to count, and lines keeps its initial value.
            if (s.slip)
                s.lines = conn.scalar(
                                  QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                                  {s.slip}, &tr)
                              .toInt();
            return s;
        },
        o);
}

}  // namespace vimbo::products
