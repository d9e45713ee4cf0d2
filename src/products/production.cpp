/*
 * Lists the products in use with one day's stock movement and books produced quantities as a
 * purchase slip. productionProducts creates the rows without figures, fillProductionDay fills
 * carried, in, out and current by product key, and saveProduction reads the produced field that
 * the caller has set. The saved lines put the quantity into MAEIB_GIBUN_SURANG, one of the columns
 * fillProductionDay counts as incoming, so a saved production shows up when that day is filled
 * again.
 */
#include "products/production.h"

#include <QHash>
#include <QStringList>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/slips/slips.h"
#include "products/stockslips.h"

namespace vimbo::products {

namespace {

const QString kStockCustomer = QStringLiteral("<<재고관리>>");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A value that is no date comes back as its own text rather than being lost.
QString dateText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
}

// The customer of the production slip: the first named "<<재고관리>>"; none:
// key 0, inserted with that name when no row has the key.
int productionCustomer(db::Connection& conn, db::Transaction& tr, TDM1& dm) {
    const QVariant found = conn.scalar(
        QStringLiteral("SELECT FIRST 1 GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKNAME = ? "
                       "ORDER BY GOGAEKCOUNT"),
        {kStockCustomer}, &tr);
    if (found.isValid() && !found.isNull()) return found.toInt();
    // Key 0 may already belong to a row of another name; that row is then used as it stands.
    if (conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = 0"), {}, &tr)
            .rows.empty()) {
        NewRowValues v = newCustomerDefaults(dm);
        v.emplace_back(QStringLiteral("GOGAEKCOUNT"), 0);
        v.emplace_back(QStringLiteral("GOGAEKNAME"), kStockCustomer);
        stampInserted(conn, v);
        insertRow(conn, tr, QStringLiteral("GOGAEK"), v);
    }
    return 0;
}

}  // namespace

QStringList productionCategories(db::Connection& conn) {
    QStringList out{kAllCategories};
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT BULU_NAME FROM JAEPUM_BULU ORDER BY BULU_NO")).rows)
        out << text(r[0]);
    return out;
}

std::vector<ProductionRow> productionProducts(db::Connection& conn, const QString& category) {
    db::Params p{QStringLiteral("사용")};
    QString where = QStringLiteral("WHERE JAE_STOP = ?");
    // An empty category and 전체 보기 both mean no category condition.
    if (!category.isEmpty() && category != kAllCategories) {
        where += QStringLiteral(" AND JAEGUBUNK1_S = ?");
        p << category;
    }
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT JAEPUMCOUNT, JAEGUBUNK1_S, JAEPUMCODE, JAEPUMNAME, GUGAEK, COLOR, "
                       "DANWI, MAECHULDANGA, JAEPUMDATE FROM JAEPUM %1 "
                       "ORDER BY JAEGUBUNK1, JAEPUMNAME, GUGAEK, COLOR")
            .arg(where),
        p);
    std::vector<ProductionRow> rows;
    rows.reserve(r.rows.size());
    QString previous;
    bool first = true;
    for (const db::Row& v : r.rows) {
        ProductionRow row;
        row.key = v[0].toInt();
        row.fullCategory = text(v[1]);
        // Rows with categories A, A, B show A, nothing, B. Only the row just before is compared,
        // so a category whose rows are not adjacent is shown again.
        if (first || row.fullCategory != previous) row.category = row.fullCategory;
        previous = row.fullCategory;
        first = false;
        row.code = text(v[2]);
        row.name = text(v[3]);
        row.spec = text(v[4]);
        row.colour = text(v[5]);
        row.unit = text(v[6]);
        row.price = wholeNumber(v[7].toDouble());
        row.registered = row.edited = dateText(v[8]);
        rows.push_back(std::move(row));
    }
    return rows;
}

void fillProductionDay(db::Connection& conn, const QDate& day, std::vector<ProductionRow>& rows) {
    // The day runs from its midnight up to, but not including, the next one, so a line stamped
    // 23:59 still counts.
    const QDateTime start(day, QTime(0, 0));
    const QDateTime end(day.addDays(1), QTime(0, 0));
    // In SQL a sum with NULL is NULL, so without COALESCE one empty column would drop the other's
    // quantity as well.
    const QString in =
        QStringLiteral("COALESCE(MAEIB_GIBUN_SURANG, 0) + COALESCE(MAECHUL_BANIB_SURANG, 0)");
    const QString out =
        QStringLiteral("COALESCE(MAECHUL_GIBUN_SURANG, 0) + COALESCE(MAEIB_BANCHUL_SURANG, 0)");
    // The second %2 part stands in parentheses because it is itself a sum: 10 in and 3 + 2 out
    // must give 5, not 9. The question marks bind in order of appearance: three times start, then
    // end, then the four kinds. The last two sums need no upper bound of their own, as WHERE
    // already stops at end.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT JAEPUMCOUNT, "
                       "SUM(CASE WHEN PANMAEDATE < ? THEN %1 - (%2) ELSE 0 END), "
                       "SUM(CASE WHEN PANMAEDATE >= ? THEN %1 ELSE 0 END), "
                       "SUM(CASE WHEN PANMAEDATE >= ? THEN %2 ELSE 0 END) "
                       "FROM PANMAE WHERE PANMAEDATE < ? AND SAEBU_GIBUN_NAME IN (?, ?, ?, ?) "
                       "AND JAEPUMCOUNT IS NOT NULL GROUP BY JAEPUMCOUNT")
            .arg(in, out),
        {start, start, start, end, SaeBu_GiBun::Purchased, SaeBu_GiBun::ReturnedIn,
         SaeBu_GiBun::Sold, SaeBu_GiBun::ReturnedOut});
    struct Day {
        double carried = 0, in = 0, out = 0;
    };
    QHash<int, Day> byKey;
    for (const db::Row& v : r.rows)
        byKey.insert(v[0].toInt(), {v[1].toDouble(), v[2].toDouble(), v[3].toDouble()});
    for (ProductionRow& row : rows) {
        // A product without lines gets a default Day, so its figures become 0 rather than keeping
        // old ones.
        const Day d = byKey.value(row.key);
        row.carried = d.carried;
        row.in = d.in;
        row.out = d.out;
        // Carried 40, in 10 and out 15 leave 35.
        row.current = d.carried + d.in - d.out;
    }
}

ProductionResult saveProduction(db::Connection& conn, TDM1& dm, const QDate& date,
                                const std::vector<ProductionRow>& rows) {
    ProductionResult res;
    int lines = 0;
    // The whole list is checked before a key is taken or a row written, so a refusal at the last
    // row leaves nothing behind.
    for (const ProductionRow& r : rows) {
        requireQuantity(r.produced, QStringLiteral("생산수량"));
        if (r.produced < 0) {
            res.status = ProductionSave::Negative;
            return res;
        }
        if (r.produced > 0) ++lines;
    }
    if (lines == 0) return res;  // NoData
    const int header = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    // lines must count exactly the rows the loop below writes: both pass over quantities of 0, and
    // a mismatch would use keys outside the block.
    const int firstLine = New_Table_Keys(conn, QStringLiteral("PANMAE"), lines);
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        StockSlip slip;
        slip.key = header;
        slip.customerKey = productionCustomer(conn, tr, dm);
        // The customer row first, as every slip writer takes it (txrunner.h).
        money::holdCustomer(conn, tr, slip.customerKey);
        slip.date = date;
        slip.name = kStockCustomer;
        slip.purchase = true;
        slip.noStock = true;
        // What this call returns feeds the defaults of the lines, so the header has to come first.
        const QHash<QString, QVariant> h = writeStockSlipHeader(conn, tr, slip);
        int no = 0;
        for (const ProductionRow& r : rows) {
            if (r.produced <= 0) continue;
            NewRowValues l = stockSlipLineDefaults(h);
            auto set = [&l](const char* c, const QVariant& v) {
                l.emplace_back(QLatin1String(c), v);
            };
            set("PANMAE_COUNT", firstLine + no);
            // Raised between its two uses: keys count from 0 and PANMAE_NO from 1, so with
            // firstLine 501 the first line gets 501 and 1, the second 502 and 2.
            ++no;
            set("PANMAEDATE", date);
            set("S_JAEPUM_NAME", r.name);
            set("S_GUGAEK", r.spec);
            set("S_DANWI", r.unit);
            set("S_COLOR", r.colour);
            set("JAEPUMCOUNT", r.key);
            set("SAE_GUBUN", JunPu_GuBun_Code::Purchase);
            set("SAE_GO_COUNT", slip.customerKey);
            set("PANMAE_NO", no);
            set("SAEBU_GIBUN_NAME", SaeBu_GiBun::Purchased);
            set("SURANG", r.produced);
            set("MAEIB_GIBUN_SURANG", r.produced);
            set("MAECHUL_MAEIB_HAP_SURANG", r.produced);
            // Production books a quantity without money and with nothing going out; these columns
            // are written as 0 rather than left to NULL.
            for (const char* z : {"MAEIB_BANCHUL_SURANG", "MAECHUL_GIBUN_SURANG",
                                  "MAECHUL_BANIB_SURANG", "DANGA", "PANMAEPAY", "MAECHUL_MAEIB_HAP",
                                  "MAECHUL_GIBUN_PAY", "MAECHUL_BANIB_PAY", "MAEIB_GIBUN_PAY",
                                  "MAEIB_BANCHUL_PAY"})
                set(z, 0.0);
            // Every line carries its product's category.
            set("H_CODE", r.fullCategory);
            stampInserted(conn, l);
            insertRow(conn, tr, QStringLiteral("PANMAE"), l);
        }
    });
    // Reached once runInTransaction has returned; an exception from it leaves the caller without a
    // Saved result.
    res.status = ProductionSave::Saved;
    res.slip = header;
    res.lines = lines;
    return res;
}

}  // namespace vimbo::products
