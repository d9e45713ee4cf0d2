/*
 * Compares a product's stored stock with the sums of its slip lines and brings the two together,
 * by changing the product or by writing an adjustment slip. A LineMatch says which text columns
 * identify the lines, matchClause turns it into SQL, and transactionStock does the summing.
 * checkProductStock only reads; the functions that correct a product each open their own
 * transaction and lock its row before deciding what to write. relinkLines, ensureStockCustomer and
 * writeAdjustmentSlip work inside the caller's transaction and leave the commit to it.
 */
#include "products/stocktools.h"

#include <cmath>
#include <map>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/productsave.h"
#include "core/rowhooks.h"
#include "core/session.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "products/stockslips.h"

namespace vimbo::products {

namespace {

// The position is the warehouse number less one. Reading, comparing and writing all use this
// order, so swapping two names would swap two warehouses' stock.
const char* const kWarehouseColumns[kWarehouses] = {
    "SIL_HEUNJAEGO", "CHANGGO_02", "CHANGGO_03", "CHANGGO_04", "CHANGGO_05",
    "CHANGGO_06",    "CHANGGO_07", "CHANGGO_08", "CHANGGO_09", "CHANGGO_10"};

const QString kStockCustomer = QStringLiteral("<<재고관리>>");

// The four kinds that move stock; processing and quotation lines do not.
QString kindsClause(db::Params& p) {
    // The marks are positional: the values are appended here in the order the text uses them, so
    // this clause must follow the marks already filled.
    p << SaeBu_GiBun::Sold << SaeBu_GiBun::Purchased << SaeBu_GiBun::ReturnedIn
      << SaeBu_GiBun::ReturnedOut;
    return QStringLiteral("SAEBU_GIBUN_NAME IN (?, ?, ?, ?)");
}

// Appends its values to p in the order of its marks; a statement with marks before this clause
// must have added their values first, as relinkLines does. The comparisons are plain equality, so
// a line whose name or size is null never matches.
QString matchClause(const LineMatch& m, db::Params& p) {
    QString w = QStringLiteral("S_JAEPUM_NAME = ? AND S_GUGAEK = ?");
    p << m.name << m.spec;
    if (m.byPartNo) {
        w += QStringLiteral(" AND S_COLOR = ?");
        p << m.partNo;
    }
    if (m.byUnit) {
        w += QStringLiteral(" AND S_DANWI = ?");
        p << m.unit;
    }
    return w + QStringLiteral(" AND ") + kindsClause(p);
}

// A product's text column as stored; null reads as empty.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Takes a ready stamp, so the header and all lines of one slip carry the same time.
void stampLine(NewRowValues& v, const AuditStamp& s) {
    v.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    v.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    v.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    v.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
}

}  // namespace

// Returns null outside 1..kWarehouses, so a caller has to test the result before building SQL with
// it.
const char* warehouseColumn(int warehouse) {
    return warehouse >= 1 && warehouse <= kWarehouses ? kWarehouseColumns[warehouse - 1] : nullptr;
}

bool sameQuantity(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

// With partNoAndUnit set, a part number or unit the product leaves empty is not compared. Part
// number "A1" with no unit gives byPartNo true and byUnit false; fourPart stays true, which tells
// transactionStock to group by the columns left open.
LineMatch stockMatch(const QString& name, const QString& spec, const QString& partNo,
                     const QString& unit, bool partNoAndUnit) {
    LineMatch m{name, spec, false, false, partNo, unit, partNoAndUnit};
    if (partNoAndUnit) {
        m.byPartNo = !partNo.isEmpty();
        m.byUnit = !unit.isEmpty();
    }
    return m;
}

// Unlike stockMatch, this compares part number and unit even when they are empty, so a product
// without a unit takes only lines whose unit is empty too.
LineMatch relinkMatch(const QString& name, const QString& spec, const QString& partNo,
                      const QString& unit, bool partNoAndUnit) {
    return LineMatch{name, spec, partNoAndUnit, partNoAndUnit, partNo, unit, partNoAndUnit};
}

// Sums the matching lines per warehouse: bought plus returned by customers, less sold plus
// returned to suppliers. Sums of 10, 2, 5 and 1 give (10 + 2) - (5 + 1) = 6. found separates a
// product without lines from one whose lines cancel out to 0.
TransactionStock transactionStock(db::Connection& conn, db::Transaction* tr,
                                  const LineMatch& match) {
    db::Params p;
    const QString where = matchClause(match, p);
    // Lines with part number or unit left out of the match fall into groups
    // by them; the first group (by part number, then unit) is the one taken.
    const bool grouped = match.fourPart && !(match.byPartNo && match.byUnit);
    // The same text goes into the select list, GROUP BY and ORDER BY, which keeps the sort in step
    // with the groups; the first row then belongs to the first group.
    const QString groups = grouped ? QStringLiteral("S_COLOR, S_DANWI, ") : QString();
    const QString sql =
        QStringLiteral(
            "SELECT %1JAE_JANGSO_NO, "
            "(SUM(COALESCE(MAEIB_GIBUN_SURANG, 0)) + SUM(COALESCE(MAECHUL_BANIB_SURANG, 0))) - "
            "(SUM(COALESCE(MAECHUL_GIBUN_SURANG, 0)) + SUM(COALESCE(MAEIB_BANCHUL_SURANG, 0))) "
            "FROM PANMAE WHERE %2 GROUP BY %1JAE_JANGSO_NO ORDER BY %1JAE_JANGSO_NO")
            .arg(groups, where);
    const db::QueryResult r = conn.select(sql, p, tr);
    TransactionStock out;
    if (r.rows.empty()) return out;
    out.found = true;
    // Grouped rows begin with two extra columns, which moves the warehouse from index 0 to 2 and
    // the quantity from 1 to 3.
    const int off = grouped ? 2 : 0;
    auto groupOf = [&](const db::Row& row) {
        return grouped ? std::make_pair(text(row[0]), text(row[1]))
                       : std::make_pair(QString(), QString());
    };
    // The total takes the first group only, but each warehouse takes the first group that has
    // lines there. If group A has 4 in warehouse 1, and group B has 3 in warehouse 1 and 7 in
    // warehouse 2, the total is 4, warehouse 1 is 4 and warehouse 2 is 7.
    const auto firstGroup = groupOf(r.rows.front());
    std::map<int, std::pair<QString, QString>> firstOfWarehouse;
    for (const db::Row& row : r.rows) {
        const auto g = groupOf(row);
        const double qty = row[size_t(off + 1)].toDouble();
        if (g == firstGroup) out.total += qty;
        // Lines with no warehouse, or a number outside the range, have already counted in the
        // total but belong to no warehouse column. The warehouses may therefore add up to
        // something else than the total.
        const QVariant wv = row[size_t(off)];
        if (wv.isNull()) continue;
        const int w = wv.toInt();
        if (w < 1 || w > kWarehouses) continue;
        const auto it = firstOfWarehouse.find(w);
        if (it == firstOfWarehouse.end()) {
            firstOfWarehouse.emplace(w, g);
            out.warehouses[size_t(w - 1)] += qty;
        } else if (it->second == g) {
            // SQL groups null and empty text apart while both read as empty here, so one group can
            // bring a second row for the same warehouse.
            out.warehouses[size_t(w - 1)] += qty;
        }
    }
    return out;
}

// With lock set, the row is held until tr ends, so what is computed from it stays true up to the
// write. When the product is missing, out is left as it was.
bool readProductStock(db::Connection& conn, db::Transaction* tr, int productKey,
                      ProductStock& out, bool lock) {
    QStringList cols{QStringLiteral("JAEPUMNAME"), QStringLiteral("GUGAEK"),
                     QStringLiteral("COLOR"), QStringLiteral("DANWI"), QStringLiteral("HEUNJAEGO")};
    for (const char* c : kWarehouseColumns) cols << QLatin1String(c);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?%2")
            .arg(cols.join(QStringLiteral(", ")), lock ? QStringLiteral(" WITH LOCK") : QString()),
        {productKey}, tr);
    if (r.rows.empty()) return false;
    const db::Row& v = r.rows.front();
    out.key = productKey;
    out.name = text(v[0]);
    out.spec = text(v[1]);
    out.partNo = text(v[2]);
    out.unit = text(v[3]);
    out.total = v[4].toDouble();
    // The warehouse columns follow the five fixed ones, hence the 5; another fixed column would
    // have to move it.
    for (int i = 0; i < kWarehouses; ++i) out.warehouses[size_t(i)] = v[size_t(5 + i)].toDouble();
    return true;
}

// Lines are found by the product's stored texts, not by JAEPUMCOUNT, so lines linked to another
// key or to none are summed as well.
static LineMatch matchOf(const ProductStock& p, bool partNoAndUnit) {
    return stockMatch(p.name, p.spec, p.partNo, p.unit, partNoAndUnit);
}

// Product and lines are read in one snapshot; otherwise a slip posted between the two selects
// would show up as a difference that does not exist.
StockCheck checkProductStock(db::Connection& conn, int productKey, bool partNoAndUnit) {
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    return db::runInTransaction(
        conn,
        [&](db::Transaction& tr) {
            StockCheck c;
            // A missing product returns c with its initial finding, so that initial value has to
            // mean that the product is gone.
            if (!readProductStock(conn, &tr, productKey, c.product)) return c;
            c.lines = transactionStock(conn, &tr, matchOf(c.product, partNoAndUnit));
            // Without lines only the total is weighed, not the warehouse columns. A stored 0.004
            // still rounds to 0 and agrees.
            if (!c.lines.found)
                c.finding = sameQuantity(c.product.total, 0) ? StockFinding::NoLinesAgree
                                                             : StockFinding::NoLinesDiffer;
            else
                c.finding = sameQuantity(c.lines.total, c.product.total)
                                ? StockFinding::TotalAgrees
                                : StockFinding::TotalDiffers;
            return c;
        },
        o);
}

// Sets the total and every warehouse column to 0 together. False means that the product was not
// there to lock or that the save reported false.
bool zeroProductStock(db::Connection& conn, int productKey) {
    // Made before the transaction, so a rerun writes the same stamp.
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        ProductStock p;
        if (!readProductStock(conn, &tr, productKey, p, true)) return false;
        ProductValues v{{QStringLiteral("HEUNJAEGO"), 0.0}};
        for (const char* c : kWarehouseColumns) v.insert(QLatin1String(c), 0.0);
        return saveProductChanges(conn, tr, productKey, v, stamp);
    });
}

// Sums the lines again under the lock, so the stored total is current at the write. Warehouse 1
// absorbs the difference and the others keep their stock: with a line total of 20 and 15 in
// warehouses 2 to 10, warehouse 1 becomes 5; with a total of 10 it becomes -5.
bool applyLineTotal(db::Connection& conn, int productKey, bool partNoAndUnit) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        ProductStock p;
        if (!readProductStock(conn, &tr, productKey, p, true)) return false;
        const TransactionStock t = transactionStock(conn, &tr, matchOf(p, partNoAndUnit));
        double others = 0;
        // Starts at index 1 to leave out warehouse 1, whose new value is worked out from this sum.
        for (int i = 1; i < kWarehouses; ++i) others += p.warehouses[size_t(i)];
        const ProductValues v{{QStringLiteral("HEUNJAEGO"), t.total},
                              {QStringLiteral("SIL_HEUNJAEGO"), t.total - others}};
        // The relink below shares this transaction, so the new stock and the line links are stored
        // together.
        if (!saveProductChanges(conn, tr, productKey, v, stamp)) return false;
        // The relink matches by name and size, whatever P_GUGAEK5 says.
        relinkLines(conn, tr, productKey, relinkMatch(p.name, p.spec, {}, {}, false));
        return true;
    });
}

// Brings single warehouse columns to their line sums and leaves HEUNJAEGO alone;
// recomputeProductStock calls it only after the totals were found to agree.
bool fixWarehouseStock(db::Connection& conn, int productKey, bool partNoAndUnit) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        ProductStock p;
        if (!readProductStock(conn, &tr, productKey, p, true)) return false;
        const TransactionStock t = transactionStock(conn, &tr, matchOf(p, partNoAndUnit));
        ProductValues v;
        // A warehouse without lines has the sum 0, so a stored 3 there is replaced by 0. Columns
        // that already agree are left out of the update.
        for (int i = 0; i < kWarehouses; ++i)
            if (!sameQuantity(t.warehouses[size_t(i)], p.warehouses[size_t(i)]))
                v.insert(QLatin1String(kWarehouseColumns[i]), t.warehouses[size_t(i)]);
        // With nothing to correct, the product keeps its old stamp. The result is still true,
        // because the caller reads false as a product that is gone.
        if (v.isEmpty()) return true;
        return saveProductChanges(conn, tr, productKey, v, stamp);
    });
}

// Points the matching lines at productKey. The last condition skips lines already linked, so they
// keep their stamp, and it also catches lines whose key is null, which <> would miss. The key is
// bound twice, first for SET and last for that condition, with the match values in between.
int relinkLines(db::Connection& conn, db::Transaction& tr, int productKey, const LineMatch& match) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    db::Params p{productKey, stamp.loginName, stamp.gubun, stamp.date, stamp.time};
    const QString where = matchClause(match, p);
    p << productKey;
    return conn.execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = ?, LOGIN_NAME = ?, "
                                       "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
                                       "WHERE %1 AND JAEPUMCOUNT IS DISTINCT FROM ?")
                            .arg(where),
                        p, &tr);
}

// Counts every matching line, including those already linked, so the figure can be higher than the
// number of lines a relink changes.
int countMatchingLines(db::Connection& conn, const LineMatch& match) {
    db::Params p;
    const QString where = matchClause(match, p);
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE %1").arg(where), p)
        .toInt();
}

int relinkProductLines(db::Connection& conn, int productKey, const LineMatch& match) {
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return relinkLines(conn, tr, productKey, match); });
}

// Refreshes the product texts on all linked lines in one statement. Name and size follow the
// product, while part number, code and unit are only filled in where the line has none: a line
// unit "BOX" stays although the product says "EA", an empty one becomes "EA". The WHEN condition
// mirrors the CASE rules so that unchanged lines are not stamped; change both together. Lines
// whose key fits no product are not touched.
int rewriteAllLineCopies(db::Connection& conn) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        return conn.execute(
            QStringLiteral(
                "MERGE INTO PANMAE L USING JAEPUM P ON L.JAEPUMCOUNT = P.JAEPUMCOUNT "
                "WHEN MATCHED AND ("
                "L.S_JAEPUM_NAME IS DISTINCT FROM P.JAEPUMNAME OR "
                "L.S_GUGAEK IS DISTINCT FROM P.GUGAEK OR "
                "(COALESCE(L.S_COLOR, '') = '' AND COALESCE(P.COLOR, '') <> '') OR "
                "(COALESCE(L.S_JAEPUMCODE, '') = '' AND COALESCE(P.JAEPUMCODE, '') <> '') OR "
                "(COALESCE(L.S_DANWI, '') = '' AND COALESCE(P.DANWI, '') <> '')) "
                "THEN UPDATE SET S_JAEPUM_NAME = P.JAEPUMNAME, S_GUGAEK = P.GUGAEK, "
                "S_COLOR = CASE WHEN COALESCE(L.S_COLOR, '') = '' THEN P.COLOR ELSE L.S_COLOR END, "
                "S_JAEPUMCODE = CASE WHEN COALESCE(L.S_JAEPUMCODE, '') = '' THEN P.JAEPUMCODE "
                "ELSE L.S_JAEPUMCODE END, "
                "S_DANWI = CASE WHEN COALESCE(L.S_DANWI, '') = '' THEN P.DANWI ELSE L.S_DANWI END, "
                "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?"),
            {stamp.loginName, stamp.gubun, stamp.date, stamp.time}, &tr);
    });
}

// Customer 0 is the one the stock slips are posted to, so this has to run before their headers are
// written. Returns true only when it inserted the row, and a rollback of tr takes that row away
// again.
bool ensureStockCustomer(db::Connection& conn, db::Transaction& tr, TDM1& dm) {
    if (!conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = 0"), {}, &tr)
             .rows.empty())
        return false;
    NewRowValues v = newCustomerDefaults(dm);
    v.emplace_back(QStringLiteral("GOGAEKCOUNT"), 0);
    for (const char* c : {"GOGAEKNAME", "GOGUBUN_S", "GO_JIYEG_S", "DAMDANGNAME_S"})
        v.emplace_back(QLatin1String(c), kStockCustomer);
    v.emplace_back(QStringLiteral("GITA1"), QStringLiteral("재고관리를 위한 가상의 업체입니다.(삭제불가)"));
    stampLine(v, makeAuditStamp(conn, true));
    insertRow(conn, tr, QStringLiteral("GOGAEK"), v);
    return true;
}

// Writes one line of target minus lineStock for each item where the two differ, so that the lines
// add up to the target afterwards. The products' stock is not touched. With no differences it
// returns 0 before it creates the customer or draws a key.
int writeAdjustmentSlip(db::Connection& conn, db::Transaction& tr, TDM1& dm, const QDate& date,
                        const std::vector<Adjustment>& items) {
    // Holds pointers into items, which must not change until the lines are written.
    std::vector<const Adjustment*> needed;
    for (const Adjustment& a : items) {
        // The line stores the difference.
        requireQuantity(a.target - a.lineStock, QStringLiteral("수량"));
        if (!sameQuantity(a.lineStock, a.target)) needed.push_back(&a);
    }
    if (needed.empty()) return 0;

    ensureStockCustomer(conn, tr, dm);
    const AuditStamp stamp = makeAuditStamp(conn, true);
    // Invalid when no working date is set; the defaults then use the slip date instead.
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));

    const int header = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    NewRowValues h =
        customerSlipHeaderDefaults(conn, tr, 0, today.isValid() ? today : date);
    const QString sale = JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale);
    const QString income = JunPu_GuBun_Code::text(JunPu_GuBun_Code::Income);
    h.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), header);
    h.emplace_back(QStringLiteral("GOGAEKCOUNT"), 0);
    h.emplace_back(QStringLiteral("PANMAEDATE"), date);
    h.emplace_back(QStringLiteral("PANMAENAME"), kStockCustomer);
    h.emplace_back(QStringLiteral("JUNPU_GUBUN"), JunPu_GuBun_Code::Sale);
    h.emplace_back(QStringLiteral("JUNPU_GUBUN_S"), sale);
    h.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN"), 1);
    h.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN_S"), income);
    h.emplace_back(QStringLiteral("TOPGITAS3"), VAT_GuBun_Code::TaxFree);
    // Marks the slip as moving no stock: it explains stock that the products already hold.
    h.emplace_back(QStringLiteral("TOP_NO_STOCK"), 1);
    stampLine(h, stamp);
    insertRow(conn, tr, QStringLiteral("PANMAETOP"), h);
    QHash<QString, QVariant> headerValues;
    for (const auto& [column, value] : h) headerValues.insert(column, value);
    const auto headerValue = [&headerValues](const QString& column) {
        return headerValues.value(column);
    };

    // One key for each line really written, not for each item, used consecutively from firstLine.
    const int firstLine = New_Table_Keys(conn, QStringLiteral("PANMAE"), int(needed.size()));
    int no = 0;
    for (const Adjustment* a : needed) {
        // The line copies the product's present texts. If the product is missing, the five copies
        // stay null and the line is still written.
        const db::QueryResult p = conn.select(
            QStringLiteral("SELECT JAEPUMNAME, GUGAEK, DANWI, COLOR, JAEPUMCODE FROM JAEPUM "
                           "WHERE JAEPUMCOUNT = ?"),
            {a->productKey}, &tr);
        // Target 7 with lines at 10 gives -3: a sold line with SURANG -3 and 3 in
        // MAECHUL_GIBUN_SURANG, which transactionStock subtracts. Target 12 gives +2: a returned
        // line with 2 in MAECHUL_BANIB_SURANG, which it adds.
        const double change = a->target - a->lineStock;  // signed SURANG
        const double size = std::fabs(change);
        const bool down = change < 0;
        NewRowValues l = newSlipLineDefaults(today.isValid() ? today : date, headerValue);
        // Uses no before it is raised, so the first line gets firstLine itself as its key and 1 as
        // its PANMAE_NO.
        l.emplace_back(QStringLiteral("PANMAE_COUNT"), firstLine + no);
        ++no;
        l.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), header);
        // The whole difference is booked on warehouse 1, so the line sums of the other warehouses
        // do not change.
        l.emplace_back(QStringLiteral("JAE_JANGSO_NO"), 1);
        l.emplace_back(QStringLiteral("JAEPUMCOUNT"), a->productKey);
        // Must stay in the order of the SELECT above, since the values are taken by position.
        const char* productCols[] = {"S_JAEPUM_NAME", "S_GUGAEK", "S_DANWI", "S_COLOR",
                                     "S_JAEPUMCODE"};
        for (int i = 0; i < 5; ++i)
            l.emplace_back(QLatin1String(productCols[i]),
                           p.rows.empty() ? QVariant() : p.rows[0][size_t(i)]);
        l.emplace_back(QStringLiteral("SAE_GUBUN"), 5);
        l.emplace_back(QStringLiteral("SAE_GO_COUNT"), 0);
        l.emplace_back(QStringLiteral("DANGA"), 0.0);
        l.emplace_back(QStringLiteral("SAEBU_GIBUN_NAME"),
                       down ? SaeBu_GiBun::Sold : SaeBu_GiBun::ReturnedIn);
        l.emplace_back(QStringLiteral("SURANG"), change);
        l.emplace_back(QStringLiteral("MAECHUL_GIBUN_SURANG"), down ? size : 0.0);
        l.emplace_back(QStringLiteral("MAECHUL_BANIB_SURANG"), down ? 0.0 : size);
        l.emplace_back(QStringLiteral("MAECHUL_MAEIB_HAP_SURANG"), size);
        l.emplace_back(QStringLiteral("PANMAE_NO"), no);
        l.emplace_back(QStringLiteral("PANMAEDATE"), date);
        l.emplace_back(QStringLiteral("S_BIGO"), kStockCustomer);
        stampLine(l, stamp);
        insertRow(conn, tr, QStringLiteral("PANMAE"), l);
    }
    return header;
}

}  // namespace vimbo::products
