/*
 * Posts a warehouse move as two slips inside one transaction, one taking the goods out and one
 * bringing them in. processMove reserves all header and line keys first; inside the transaction it
 * makes sure customer 0 exists, locks that customer and the products, and then runs writeSide once
 * per direction. Each row is looked up again through findMoveProduct there, so the line's copies
 * and the stock change come from the product as the transaction sees it.
 */
#include "products/stockmoves.h"

#include <QSet>

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/slips/slips.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "products/stockslips.h"
#include "products/stocktools.h"

namespace vimbo::products {

namespace {

const QString kUnregistered = QStringLiteral("미등록제품");
const QString kOutRemark = QStringLiteral("재고 이동 전 (재고빠짐)");
const QString kInRemark = QStringLiteral("재고 이동 후 (재고증가)");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// One direction of the move. Its keys are reserved before the transaction starts, so a rerun of
// the transaction writes under the same keys.
struct Side {
    bool in = false;
    int warehouse = 1;
    int headerKey = 0;
    int firstLine = 0;
};

// Writes one header and a line per row. The header goes first because the line defaults are read
// from the columns it returns. order is written whenever moved is given, so a caller passes both
// or neither.
void writeSide(db::Connection& conn, db::Transaction& tr, const Side& side,
               const std::vector<MoveRow>& rows, const QString& slipName, const QDate& date,
               QSet<int>* moved, std::vector<int>* order) {
    StockSlip slip;
    slip.key = side.headerKey;
    slip.customerKey = 0;
    slip.date = date;
    slip.name = slipName;
    slip.purchase = side.in;
    slip.warehouse = side.warehouse;
    const QHash<QString, QVariant> header = writeStockSlipHeader(conn, tr, slip);
    int no = 0;
    for (const MoveRow& r : rows) {
        // Counts from 1 while firstLine is the first key itself: with firstLine 500 the third row
        // gets key 502 and line number 3.
        ++no;
        const std::optional<MoveProduct> p = findMoveProduct(conn, &tr, r.name, r.spec);
        NewRowValues l = stockSlipLineDefaults(header);
        // Appends behind the defaults; insertRow keeps the last value of a column, so what is set
        // here overrides a default of the same name.
        auto set = [&l](const char* c, const QVariant& v) { l.emplace_back(QLatin1String(c), v); };
        set("PANMAE_COUNT", side.firstLine + no - 1);
        set("PANMAE_NO", no);
        // The lines count for the product by these copies, so they are the
        // product's own, not the text as typed.
        set("S_JAEPUM_NAME", p ? p->name : r.name);
        set("S_GUGAEK", p ? p->spec : r.spec);
        set("S_DANWI", p ? p->unit : r.unit);
        // A move row carries no part number, so without a product there is nothing to put here and
        // the default stands.
        if (p) set("S_COLOR", p->partNo);
        set("S_BIGO", side.in ? kInRemark : kOutRemark);
        set("SAE_GUBUN", side.in ? JunPu_GuBun_Code::Purchase : JunPu_GuBun_Code::Sale);
        set("SAEBU_GIBUN_NAME", side.in ? SaeBu_GiBun::Purchased : SaeBu_GiBun::Sold);
        set("SURANG", r.quantity);
        set("MAECHUL_GIBUN_SURANG", side.in ? 0.0 : r.quantity);
        set("MAEIB_GIBUN_SURANG", side.in ? r.quantity : 0.0);
        set("MAECHUL_BANIB_SURANG", 0.0);
        set("MAEIB_BANCHUL_SURANG", 0.0);
        set("MAECHUL_MAEIB_HAP_SURANG", r.quantity);
        set("SAE_GO_COUNT", 0);
        set("JAEPUMCOUNT", p ? p->key : -1);
        set("S_JAEPUMCODE", p ? QVariant(p->code) : QVariant(kUnregistered));
        stampInserted(conn, l);
        if (p) {
            // Moving 5 from warehouse 1 to 3 posts -5 on warehouse 1 in the out slip and +5 on
            // warehouse 3 in the in slip.
            const bool done =
                stock::moveStock(conn, tr, p->key, side.warehouse, side.in ? r.quantity : -r.quantity);
            // Only a product whose stock change was reported done is listed; the set keeps a
            // product named by two rows from appearing twice.
            if (done && moved && !moved->contains(p->key)) {
                moved->insert(p->key);
                order->push_back(p->key);
            }
        }
        insertRow(conn, tr, QStringLiteral("PANMAE"), l);
    }
}

}  // namespace

// Several products can share a name and size. The sort ends in the product key, so repeated
// lookups within one move settle on the same row. IS DISTINCT FROM also lets through products
// whose JAE_STOP is null, which a plain <> would drop.
std::optional<MoveProduct> findMoveProduct(db::Connection& conn, db::Transaction* tr,
                                           const QString& name, const QString& spec) {
    // Letter case folds in SQL on both sides (see the UPPER note in the design).
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, COLOR, JAEPUMCODE, "
                       "HEUNJAEGO FROM JAEPUM WHERE UPPER(JAEPUMNAME) = UPPER(?) AND "
                       "UPPER(GUGAEK) = UPPER(?) AND JAE_STOP IS DISTINCT FROM ? "
                       "ORDER BY JAEPUMNAME, GUGAEK, JAEGUBUNK1, JAEPUMCOUNT"),
        {name, spec, QStringLiteral("중지")}, tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& v = r.rows.front();
    MoveProduct p;
    p.key = v[0].toInt();
    p.name = text(v[1]);
    p.spec = text(v[2]);
    p.unit = text(v[3]);
    p.partNo = text(v[4]);
    p.code = text(v[5]);
    p.stock = v[6].toDouble();
    return p;
}

// Three rows with the current name A give "A 외 2건"; a count of one or less returns the name
// unchanged.
QString moveSlipName(const QString& currentName, int rows) {
    if (rows <= 1) return currentName;
    return currentName + QStringLiteral(" 외 ") + QString::number(rows - 1) + QStringLiteral("건");
}

MoveResult processMove(db::Connection& conn, TDM1& dm, const std::vector<MoveRow>& rows,
                       int fromWarehouse, int toWarehouse, const QDate& slipDate,
                       int currentRow) {
    MoveResult out;
    if (rows.empty()) return out;
    // Every quantity is checked before a key is drawn or a row written.
    for (const MoveRow& r : rows) requireQuantity(r.quantity, QStringLiteral("수량"));
    const int n = int(rows.size());
    // A currentRow outside the list falls back to the first row, which exists because an empty
    // list has already returned.
    const int current = currentRow >= 0 && currentRow < n ? currentRow : 0;
    const QString name = moveSlipName(rows[size_t(current)].name, n);
    // Keys commit apart; a move that fails leaves a gap and nothing else.
    Side outSide{false, fromWarehouse, New_Table_Key(conn, QStringLiteral("PANMAETOP")), 0};
    Side inSide{true, toWarehouse, New_Table_Key(conn, QStringLiteral("PANMAETOP")), 0};
    outSide.firstLine = New_Table_Keys(conn, QStringLiteral("PANMAE"), n);
    inSide.firstLine = New_Table_Keys(conn, QStringLiteral("PANMAE"), n);
    // The body can run more than once, so moved and order are created inside it and out.products
    // is replaced as a whole; collecting across runs would repeat products.
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        QSet<int> moved;
        std::vector<int> order;
        ensureStockCustomer(conn, tr, dm);
        // Lock order (txrunner.h): the stock customer, then every moved
        // product by key, before either side posts in the rows' own order.
        money::holdCustomer(conn, tr, 0);
        QList<int> products;
        // Rows without a product add nothing to lock. Two rows naming one product put its key in
        // twice.
        for (const MoveRow& r : rows)
            if (const auto p = findMoveProduct(conn, &tr, r.name, r.spec)) products << p->key;
        stock::lockProducts(conn, tr, products);
        // The out side collects nothing; the product list comes from the in side alone.
        writeSide(conn, tr, outSide, rows, name, slipDate, nullptr, nullptr);
        writeSide(conn, tr, inSide, rows, name, slipDate, &moved, &order);
        out.products = order;
    });
    // The slip keys are filled in only after the transaction has returned, so a result holding
    // them stands for written slips.
    out.outSlip = outSide.headerKey;
    out.inSlip = inSide.headerKey;
    return out;
}

}  // namespace vimbo::products
