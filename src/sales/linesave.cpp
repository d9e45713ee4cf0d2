#include "sales/linesave.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/displayformat.h"
#include "core/money/balance.h"
#include "core/money/purchasetotals.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/particles.h"
#include "core/productsave.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/shownnames.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "sales/salerules.h"

namespace vimbo::sales {

namespace {

using Columns = std::vector<std::pair<QString, QVariant>>;

const QString kStopped = QStringLiteral("중지");
const QString kWarehouseColumn = QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT");
constexpr int kSaleLineKind = 5;      // SAE_GUBUN of a sales line
constexpr int kPurchaseLineKind = 6;  // and of a purchase line

// Typed texts are compared by their first 40 characters, folded in SQL.
QString param(const QString& text) { return text.left(40); }
const QString kUpperParam = QStringLiteral("UPPER(CAST(? AS VARCHAR(250)))");

// Percentages keep two decimals, a half rounded away from zero only upwards.
double r2(double x) { return std::trunc(x * 100 + 0.5) / 100; }

QDate workingDate(db::Connection& conn) {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn).date();
}

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

void insertRow(db::Connection& conn, db::Transaction& tr, const QString& table,
               const Columns& cols) {
    // A later value of a column wins, as a dataset's field would keep it.
    QStringList names, marks;
    db::Params params;
    for (const auto& [name, value] : cols) {
        const qsizetype at = names.indexOf(name);
        if (at >= 0) {
            params[at] = value;
            continue;
        }
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    conn.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params, &tr);
}

void updateLine(db::Connection& conn, db::Transaction& tr, int key, const Columns& cols) {
    QStringList set;
    db::Params params;
    for (const auto& [name, value] : cols) {
        set << name + QStringLiteral(" = ?");
        params << value;
    }
    params << key;
    conn.execute(QStringLiteral("UPDATE PANMAE SET %1 WHERE PANMAE_COUNT = ?")
                     .arg(set.join(QStringLiteral(", "))),
                 params, &tr);
}

void addStamp(Columns& cols, const AuditStamp& s) {
    cols.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    cols.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    cols.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    cols.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
}

struct Product {
    int key = 0;
    QVariant code, category, topGroup, place, group;
    double perBox = 0, salePrice = 0, retailPrice = 0, purchasePrice = 0;
};

const QString kProductColumns = QStringLiteral(
    "JAEPUMCOUNT, JAEPUMCODE, JAEGUBUNK1_S, JP_TOP_GB_S, BOGUANWICHI, JAEGUBUNK2_S, BOXDANWI, "
    "MAECHULDANGA, SOBIJAGA, MAEIBDANGA");

Product productOf(const db::Row& r) {
    Product p;
    p.key = r[0].toInt();
    p.code = r[1];
    p.category = r[2];
    p.topGroup = r[3];
    p.place = r[4];
    p.group = r[5];
    p.perBox = r[6].toDouble();
    p.salePrice = r[7].toDouble();
    p.retailPrice = r[8].toDouble();
    p.purchasePrice = r[9].toDouble();
    return p;
}

// A sale or purchase line always has a size: "." where none is typed (a
// change keeps a stored empty size the clerk left alone, but matches as ".").
QString specToStore(SlipFamily family, const QString& spec) {
    return spec.isEmpty() && !quotationTotals(family) ? QStringLiteral(".") : spec;
}

// A quotation line without a size is matched on its other texts.
QString matchWhere(const LineInput& line, const QString& gugaekChoice, SlipFamily family,
                   db::Params& params) {
    QString where = QStringLiteral("COALESCE(JAE_STOP, '') <> ? AND UPPER(JAEPUMNAME) = %1")
                        .arg(kUpperParam);
    params << kStopped << param(line.name);
    const bool spec = family != SlipFamily::Quotation || !line.spec.isEmpty();
    if (spec) {
        where += QStringLiteral(" AND UPPER(GUGAEK) = ") + kUpperParam;
        params << param(specToStore(family, line.spec));
    }
    if (gugaekChoice == QLatin1String("3")) {
        const bool unit = !line.unit.isEmpty();
        const bool material = !line.materialNo.isEmpty();
        if (unit) {
            where += QStringLiteral(" AND UPPER(DANWI) = ") + kUpperParam;
            params << param(line.unit);
        }
        if (material) {
            where += QStringLiteral(" AND UPPER(COLOR) = ") + kUpperParam;
            params << param(line.materialNo);
        } else if (unit && spec) {
            where += QStringLiteral(" AND COLOR IS NULL");
        }
    }
    return where;
}

std::optional<Product> findProduct(db::Connection& conn, db::Transaction* tr, const LineInput& line,
                                   const QString& gugaekChoice,
                                   SlipFamily family = SlipFamily::Sale) {
    db::Params params;
    const QString where = matchWhere(line, gugaekChoice, family, params);
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT FIRST 1 %1 FROM JAEPUM WHERE %2 "
                                   "ORDER BY JAEPUMNAME, GUGAEK, JAEGUBUNK1_S")
                        .arg(kProductColumns, where),
                    params, tr);
    if (r.rows.empty()) return std::nullopt;
    return productOf(r.rows.front());
}

bool productExists(db::Connection& conn, db::Transaction& tr, int key) {
    if (key <= 0) return false;
    return !conn.select(QStringLiteral("SELECT 1 FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key}, &tr)
                .rows.empty();
}

// The product's row is held until the commit: a delete on another PC waits
// for this line and then sees it, or this save waits for the delete and runs
// again, matching afresh.
void holdProduct(db::Connection& conn, db::Transaction& tr, const std::optional<Product>& product) {
    if (product &&
        conn.select(QStringLiteral("SELECT 1 FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK"),
                    {product->key}, &tr)
            .rows.empty())
        throw db::UpdateConflictError(0, 0, QStringLiteral("the line's product was deleted"));
}

// The matched product's columns of a line: boxes, key, category, group,
// place and its prices at the time, the discount against its sale price.
void addProductColumns(Columns& cols, const Product& product, double quantity, double price) {
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    if (quantity > 0 && product.perBox > 0) set("BOX_JAEGO", quantity / product.perBox);
    set("JAEPUMCOUNT", product.key);
    set("H_CODE", product.category);
    set("SB_JP_TOP_GB_S", product.topGroup);
    set("S_BOGUANWICHI", product.place);
    set("S_JAEGUBUNK2_S", product.group);
    set("SB_JP_DANGA_MC", product.salePrice);
    set("SB_JP_DANGA_SM", product.retailPrice);
    set("SB_JP_DANGA_DC", product.salePrice - price);
}

// A product registered from a line's texts, its price the line's unit
// price (a purchase's purchase price, else the sale price), category and
// group those of an active product of the same name.
int registerLineProduct(db::Connection& conn, db::Transaction& tr, const LineInput& in,
                        const QDate& today, SlipFamily family) {
    const bool purchase = family == SlipFamily::Purchase;
    const db::QueryResult same = conn.select(
        QStringLiteral("SELECT FIRST 1 JAEGUBUNK1_S, JAEGUBUNK2_S FROM JAEPUM "
                       "WHERE COALESCE(JAE_STOP, '') <> ? AND UPPER(JAEPUMNAME) = %1")
            .arg(kUpperParam),
        {kStopped, param(in.name)}, &tr);
    QVariant category = same.rows.empty() ? QVariant(QString()) : same.rows[0][0];
    // A purchase takes the category only when another product has one,
    // else the first category, as a new product row gets it.
    if (purchase && same.rows.empty())
        category = conn.scalar(QStringLiteral("SELECT FIRST 1 BULU_NAME FROM JAEPUM_BULU "
                                              "ORDER BY BULU_NO"),
                               {}, &tr);
    const QVariant group = same.rows.empty() ? QVariant(QString()) : same.rows[0][1];
    const int newProductKey = New_Table_Key(conn, QStringLiteral("JAEPUM"));
    ProductValues row;
    for (const auto& [column, value] :
         newProductDefaults(today, category, group,
                            conn.scalar(QStringLiteral("SELECT FIRST 1 BULU2_NAME FROM "
                                                       "JAEPUM_BULU_2 ORDER BY BULU_NO2"),
                                        {}, &tr)))
        row.insert(column, value);
    row.insert(QStringLiteral("JAEPUMCOUNT"), newProductKey);
    row.insert(QStringLiteral("JAEPUMNAME"), in.name);
    row.insert(QStringLiteral("GUGAEK"), specToStore(family, in.spec));
    row.insert(QStringLiteral("DANWI"), in.unit);
    row.insert(QStringLiteral("COLOR"), textOrNull(in.materialNo));
    row.insert(purchase ? QStringLiteral("MAEIBDANGA") : QStringLiteral("MAECHULDANGA"), in.price);
    const ProductValues derived = productDerivedColumns(conn, &tr, row);
    for (auto it = derived.begin(); it != derived.end(); ++it) row.insert(it.key(), it.value());
    Columns productCols;
    for (auto it = row.begin(); it != row.end(); ++it)
        productCols.emplace_back(it.key(), it.value());
    addStamp(productCols, makeAuditStamp(conn, true));
    insertRow(conn, tr, QStringLiteral("JAEPUM"), productCols);
    return newProductKey;
}

struct StoredLine {
    int key = 0;
    int product = 0;
    double quantity = 0;  // SURANG, signed
    int number = 0;
    double price = 0;     // DANGA
    double amount = 0;    // PANMAEPAY, signed
    QString kind;         // SAEBU_GIBUN_NAME
};

std::optional<StoredLine> lockLine(db::Connection& conn, db::Transaction& tr, int lineKey,
                                   int headerKey) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PANMAE_COUNT, JAEPUMCOUNT, SURANG, PANMAE_NO, DANGA, PANMAEPAY, "
                       "SAEBU_GIBUN_NAME FROM PANMAE "
                       "WHERE PANMAE_COUNT = ? AND PANMAE_TOP_COUNT = ? WITH LOCK"),
        {lineKey, headerKey}, &tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& v = r.rows.front();
    return StoredLine{v[0].toInt(),    v[1].toInt(),    v[2].toDouble(),  v[3].toInt(),
                      v[4].toDouble(), v[5].toDouble(), v[6].toString()};
}

// The header and, for a change or a delete, the stored line, held for the
// whole save: two saves on one slip take turns. A status other than Saved
// means nothing may be written.
struct Held {
    db::QueryResult head;
    std::optional<StoredLine> old;
    LineSaveResult::Status status = LineSaveResult::Status::Saved;
};

// Locks in the one order (txrunner.h): the customer first, as a slip delete
// walking this customer's balance takes it, then the header, held for the
// whole save (two saves on one slip take turns), then the line; products after.
Held holdForSave(db::Connection& conn, db::Transaction& tr, const LineSave& save) {
    Held h;
    if (!money::holdSlipCustomer(conn, tr, save.headerKey)) {
        h.status = LineSaveResult::Status::SlipGone;
        return h;
    }
    h.head =
        conn.select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                    {save.headerKey}, &tr);
    if (h.head.rows.empty()) {
        h.status = LineSaveResult::Status::SlipGone;
        return h;
    }
    // An editor opened before its invoice was issued changes nothing.
    if (save.family == SlipFamily::Sale) refuseInvoicedSlip(conn, tr, save.headerKey);
    if (save.action == LineAction::Modify || save.action == LineAction::Delete) {
        h.old = lockLine(conn, tr, save.lineKey, save.headerKey);
        if (!h.old) h.status = LineSaveResult::Status::LineGone;
    }
    return h;
}

// The number an added line takes: after the last, or the current line's,
// which moves one down; the totals number them 1, 2, 3 … afterwards.
int newLineNumber(db::Connection& conn, db::Transaction& tr, const LineSave& save) {
    if (save.action == LineAction::Insert && save.lineKey > 0) {
        const auto current = lockLine(conn, tr, save.lineKey, save.headerKey);
        if (!current) return 1;
        conn.execute(QStringLiteral("UPDATE PANMAE SET PANMAE_NO = ? WHERE PANMAE_COUNT = ?"),
                     {current->number + 1, current->key}, &tr);
        return current->number;
    }
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                       {save.headerKey}, &tr)
               .toInt() +
           1;
}

// A stored line's stock and first-in-first-out links given back; nothing
// for stock when its product is gone.
void giveBackLine(db::Connection& conn, db::Transaction& tr, const StoredLine& old,
                  const stock::StockLine& slip, bool linksAnyway, SlipFamily family) {
    const bool exists = productExists(conn, tr, old.product);
    if (family == SlipFamily::Purchase) {
        // The line as stored: its quantity, amount, kind and layer.
        if (!exists) return;
        stock::StockLine l = slip;
        l.productKey = old.product;
        l.quantity = old.quantity;
        l.unitPrice = old.price;
        l.amount = old.amount;
        l.lineKind = old.kind;
        l.lineKey = old.key;
        stock::takeBackPurchaseLine(conn, tr, l);
        return;
    }
    if (exists || linksAnyway) stock::undoFifoCost(conn, tr, old.key);
    if (!exists) return;
    stock::StockLine l = slip;
    l.productKey = old.product;
    l.quantity = old.quantity;
    stock::takeBackSaleLine(conn, tr, l);
}

// ---- a line's change: the items the clerk changed, over the line as stored ----

const QString kLineTable = QStringLiteral("PANMAE");
const QString kLineKey = QStringLiteral("PANMAE_COUNT");

// A sale's amount follows its quantity and price unless the amount is typed.
bool amountFollows(SlipFamily family) {
    return family == SlipFamily::Sale &&
           settings::option(QStringLiteral("P_PAN_HAP")) != QLatin1String("2");
}

// The row's items: the column each is kept in (a quotation keeps its
// quantity and amount signed where a sale or purchase keeps them apart), the
// caption of its box (the interior form's where it differs) and its field.
struct RowItem {
    LineItem item;
    const char* column;
    const char* quotationColumn;  // null: column
    const char* caption;
    const char* interiorCaption;  // null: caption
    QString LineInput::*text;
    double LineInput::*number;
};

const RowItem kRowItems[] = {
    {LineItem::Name, "S_JAEPUM_NAME", nullptr, "품명", nullptr, &LineInput::name, nullptr},
    {LineItem::Spec, "S_GUGAEK", nullptr, "규격", nullptr, &LineInput::spec, nullptr},
    {LineItem::Unit, "S_DANWI", nullptr, "단위", nullptr, &LineInput::unit, nullptr},
    {LineItem::MaterialNo, "S_COLOR", nullptr, "자재번호", "적요", &LineInput::materialNo, nullptr},
    {LineItem::Remark, "S_BIGO", nullptr, "비고", nullptr, &LineInput::remark, nullptr},
    {LineItem::RoomName, "S_BOX_DANWI", nullptr, "비고", "내역", &LineInput::roomName, nullptr},
    {LineItem::Quantity, "MAECHUL_MAEIB_HAP_SURANG", "SURANG", "수량", nullptr, nullptr,
     &LineInput::quantity},
    {LineItem::Price, "DANGA", nullptr, "단가", nullptr, nullptr, &LineInput::price},
    {LineItem::Amount, "MAECHUL_MAEIB_HAP", "PANMAEPAY", "금액", nullptr, nullptr,
     &LineInput::amount},
    {LineItem::Weight, "PANMAE_SURANG_2", nullptr, "중량", nullptr, nullptr, &LineInput::weight},
    {LineItem::Kind, "SAEBU_GIBUN_NAME", nullptr, "구분", nullptr, &LineInput::kind, nullptr},
};

// The other columns a sale or purchase line keeps its quantity and amount
// in: signed, and by the line's kind.
QStringList twinColumns(LineItem item) {
    if (item == LineItem::Quantity)
        return {QStringLiteral("SURANG"), QStringLiteral("MAECHUL_GIBUN_SURANG"),
                QStringLiteral("MAECHUL_BANIB_SURANG"), QStringLiteral("MAEIB_GIBUN_SURANG"),
                QStringLiteral("MAEIB_BANCHUL_SURANG")};
    if (item == LineItem::Amount)
        return {QStringLiteral("PANMAEPAY"), QStringLiteral("MAECHUL_GIBUN_PAY"),
                QStringLiteral("MAECHUL_BANIB_PAY"), QStringLiteral("MAEIB_GIBUN_PAY"),
                QStringLiteral("MAEIB_BANCHUL_PAY")};
    return {};
}

const RowItem& rowItem(LineItem item) {
    for (const RowItem& r : kRowItems)
        if (r.item == item) return r;
    throw std::invalid_argument("not an item of the input row");
}

// The weight is the sales row's alone; a quotation's lines take their kind
// from the title, not from the row.
std::vector<LineItem> rowItems(SlipFamily family) {
    std::vector<LineItem> items;
    for (const RowItem& r : kRowItems) {
        if (r.item == LineItem::Weight && family != SlipFamily::Sale) continue;
        if (r.item == LineItem::Kind && quotationTotals(family)) continue;
        items.push_back(r.item);
    }
    return items;
}

QString itemColumn(SlipFamily family, LineItem item) {
    const RowItem& r = rowItem(item);
    return QString::fromLatin1(quotationTotals(family) && r.quotationColumn ? r.quotationColumn
                                                                            : r.column);
}

// Every column the family's save stores the item in: the one the row reads first.
QStringList itemColumns(SlipFamily family, LineItem item) {
    QStringList columns{itemColumn(family, item)};
    if (!quotationTotals(family)) columns << twinColumns(item);
    return columns;
}

QString itemCaption(SlipFamily family, LineItem item) {
    const RowItem& r = rowItem(item);
    return QString::fromUtf8(family == SlipFamily::Interior && r.interiorCaption ? r.interiorCaption
                                                                                 : r.caption);
}

QVariant itemValue(const LineInput& in, LineItem item) {
    const RowItem& r = rowItem(item);
    return r.text ? QVariant(in.*r.text) : QVariant(in.*r.number);
}

void copyItem(LineInput& to, const LineInput& from, LineItem item) {
    const RowItem& r = rowItem(item);
    if (r.text)
        to.*r.text = from.*r.text;
    else
        to.*r.number = from.*r.number;
}

// The items the line's stored figures derive from: its amount from the
// quantity and the price, its signed quantity and amount from the kind.
bool figureItem(LineItem item) {
    return item == LineItem::Quantity || item == LineItem::Price || item == LineItem::Amount ||
           item == LineItem::Kind;
}

bool contains(const std::vector<LineItem>& items, LineItem item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The items a change compares: those the clerk changed and, where one of
// them is a figure, every figure, so that no figure is stored from parts the
// clerk did not see.
std::vector<LineItem> comparedItems(SlipFamily family, const std::vector<LineItem>& changed) {
    const bool figures = std::any_of(changed.begin(), changed.end(), figureItem);
    std::vector<LineItem> out;
    for (LineItem item : rowItems(family))
        if (contains(changed, item) || (figures && figureItem(item))) out.push_back(item);
    return out;
}

// A figure's value as a column of it keeps it: the row's own column as
// stored, a signed or per-kind twin by its size.
double figureIn(SlipFamily family, LineItem item, const QString& column, const QVariant& value) {
    const double v = value.toDouble();
    return column.compare(itemColumn(family, item), Qt::CaseInsensitive) == 0 ? v : std::fabs(v);
}

// How far a figure the row shows may be from the stored one: an amount shows
// whole won, the rest two decimals.
double shownTolerance(LineItem item) { return item == LineItem::Amount ? 0.5 : 0.005; }

// The figure the row showed, as a column of it keeps it: the row's own
// column where the row showed that, else the first twin it showed (a row
// shown after a refusal over a twin another writer set alone); nothing where
// the row showed none of them.
std::optional<double> columnShown(SlipFamily family, LineItem item, const LineColumn& stored,
                                  double shown) {
    for (const QString& column : itemColumns(family, item)) {
        const double v = figureIn(family, item, column, stored(column));
        if (std::fabs(v - shown) <= shownTolerance(item)) return v;
    }
    return std::nullopt;
}

// Read besides the items: the number that names the line, the quantity's sign.
const char* const kNamingColumns[] = {"PANMAE_NO", "SURANG"};

QStringList lineColumns(SlipFamily family) {
    QStringList columns;
    for (LineItem item : rowItems(family)) columns << itemColumns(family, item);
    for (const char* c : kNamingColumns) columns << QString::fromLatin1(c);
    if (!columns.contains(QStringLiteral("SAEBU_GIBUN_NAME")))
        columns << QStringLiteral("SAEBU_GIBUN_NAME");
    columns.removeDuplicates();
    return columns;
}

QString lineRefusalMessage(const QString& line, const QStringList& captions) {
    return QStringLiteral(
               "[저장실패] 이 창에서 %1 고치는 동안 다른 PC에서 같은 항목(%2)을 고쳐 "
               "저장했습니다.\r이 창에서 고친 내용은 저장하지 않았습니다. 입력칸에는 다른 "
               "PC에서 저장한 값을 다시 불러왔으니, 확인하신 후 필요하면 다시 입력하여 "
               "저장하시기 바랍니다.")
        .arg(withParticle(line, Particle::Object), captions.join(QStringLiteral(", ")));
}

// The texts a line's product is matched on.
bool matchedItem(LineItem item) {
    return item == LineItem::Name || item == LineItem::Spec || item == LineItem::Unit ||
           item == LineItem::MaterialNo;
}

// What a save changes of a line: the items the clerk changed in a change
// brought into the row; none for a line added or a row written whole. The
// one decision every family's save and its key reserve follow.
struct LineChange {
    std::optional<std::vector<LineItem>> changed;
    bool has(LineItem item) const { return !changed || contains(*changed, item); }
    bool keeps(LineItem item) const { return !has(item); }
    // Whether the line's figures are written: quantity, price and amount in
    // every column that keeps them, its signs and the stock they move.
    bool figures() const {
        return !changed || std::any_of(changed->begin(), changed->end(), figureItem);
    }
    // Whether the line's product is matched again: a figure change posts the
    // line anew, a change of a text the match reads may name another product.
    // A change of other texts alone leaves product and stock as stored.
    bool matches() const {
        return figures() || std::any_of(changed->begin(), changed->end(), matchedItem);
    }
};

LineChange lineChangeOf(const LineSave& save) {
    LineChange out;
    if (save.action == LineAction::Modify && save.asRead)
        out.changed = changedLineItems(save.family, save.line, save.asRead->shown);
    return out;
}

// A line a save writes, and for a change what it keeps as stored.
struct ChangedLine : LineChange {
    LineInput line;
    QVariant storedKind;  // SAEBU_GIBUN_NAME as stored
};

// The line a change writes: the line as stored, read under the lock the save
// holds, with the items the clerk changed applied; refused when another PC
// changed one of them, or a part of a figure they change, since the line was
// brought into the row.
ChangedLine changedLine(db::Connection& conn, db::Transaction& tr, const LineSave& save,
                        int lineKey, const db::ValueOf& slip) {
    const SlipFamily family = save.family;
    const QStringList columns = lineColumns(family);
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT %1 FROM PANMAE WHERE PANMAE_COUNT = ?")
                        .arg(columns.join(QStringLiteral(", "))),
                    {lineKey}, &tr);
    const LineColumn now = [&r](const QString& column) { return r.value(0, column); };
    ChangedLine out;
    static_cast<LineChange&>(out) = lineChangeOf(save);
    out.storedKind = now(QStringLiteral("SAEBU_GIBUN_NAME"));

    db::ColumnsAsRead asRead;
    for (LineItem item : comparedItems(family, *out.changed))
        for (const QString& column : itemColumns(family, item))
            for (const auto& [c, v] : save.asRead->stored)
                if (c.compare(column, Qt::CaseInsensitive) == 0) asRead.emplace_back(column, v);
    const std::optional<db::ColumnsAsRead> refused =
        db::changedSinceRead(conn, tr, kLineTable, kLineKey, lineKey, asRead);
    if (refused && !refused->empty()) {
        QStringList captions;
        for (LineItem item : refusedLineItems(family, *refused))
            captions << itemCaption(family, item);
        captions.removeDuplicates();
        const QString message = lineRefusalMessage(shownSlipLine(shownSlip(slip), now), captions);
        throw db::ChangedSinceReadError(kLineTable, lineKey, *refused, message);
    }

    LineInput& line = out.line;
    line = lineAsRow(family, now);
    line.priceEnabled = save.line.priceEnabled;
    // Every column of a figure is written from the one value the clerk saw:
    // one the clerk left alone keeps the column of it the row showed.
    if (out.figures())
        for (LineItem item : {LineItem::Quantity, LineItem::Price, LineItem::Amount})
            if (out.keeps(item))
                if (const auto v = columnShown(family, item, now,
                                               itemValue(save.asRead->shown, item).toDouble()))
                    line.*rowItem(item).number = *v;
    for (LineItem item : *out.changed) copyItem(line, save.line, item);
    if (amountFollows(family) && (out.has(LineItem::Quantity) || out.has(LineItem::Price))) {
        line.amount = line.quantity * line.price;
        requireAmount(line.amount, QStringLiteral("금액"));
    }
    return out;
}

// What a save writes of the row: a change brought into the row writes the
// clerk's items over the line as stored; anything else the row whole. The
// slip is the header as held, which names the line in a refusal.
ChangedLine lineToWrite(db::Connection& conn, db::Transaction& tr, const LineSave& save,
                        int lineKey, const db::ValueOf& slip) {
    ChangedLine out;
    if (save.action == LineAction::Modify && save.asRead)
        out = changedLine(conn, tr, save, lineKey, slip);
    else
        out.line = save.line;
    if (out.has(LineItem::Spec)) out.line.spec = specToStore(save.family, out.line.spec);
    return out;
}

// Whether a save writes the line's product and moves its stock: a line
// added or a figure changed, or a change of the texts matched that names
// another product than the one stored (or registers one). Otherwise product
// and stock stay as stored.
bool postsProduct(const LineChange& change, const std::optional<StoredLine>& old,
                  const std::optional<Product>& product, bool registers) {
    if (!old || change.figures()) return true;
    if (!change.matches()) return false;
    return product ? product->key != old->product : registers || old->product > 0;
}

// The row's texts; a change leaves those the clerk did not change as stored.
void addRowTexts(Columns& cols, SlipFamily family, const ChangedLine& change) {
    for (LineItem item : {LineItem::Name, LineItem::Spec, LineItem::Unit, LineItem::MaterialNo,
                          LineItem::Remark, LineItem::RoomName})
        if (change.has(item))
            cols.emplace_back(itemColumn(family, item), itemValue(change.line, item));
}

}  // namespace

void checkLineFields(const LineInput& in) {
    // The editor's labels name the field; the engine's own texts would not.
    const std::pair<const QString*, const char*> texts[] = {
        {&in.name, "품명"},     {&in.spec, "규격"},   {&in.unit, "단위"},
        {&in.materialNo, "자재번호"}, {&in.remark, "비고"}, {&in.roomName, "비고"}};
    for (const auto& [text, label] : texts) codec::toCp949(*text, QString::fromUtf8(label));
    const std::tuple<double, Measure, const char*> numbers[] = {
        {in.quantity, Measure::Quantity, "수량"},
        {in.price, Measure::Amount, "단가"},
        {in.amount, Measure::Amount, "금액"},
        {in.weight, Measure::Quantity, "중량"}};
    for (const auto& [value, measure, label] : numbers)
        requireInRange(value, measure, QString::fromUtf8(label));
}

LineCheck checkLineInput(const LineInput& in, const QString& amountChoice, SlipFamily family) {
    checkLineFields(in);
    const bool purchase = family == SlipFamily::Purchase;
    const QString& inKind = purchase ? kPurchaseKind : kSaleKind;
    const QString& outKind = purchase ? kPurchaseReturnKind : kReturnKind;
    LineCheck c;
    c.line = in;
    LineInput& l = c.line;
    if (!l.priceEnabled) {
        l.price = 0;
        l.amount = 0;
    }
    if (l.price < 0) {
        c.refusal = LineCheck::Refusal::NegativePrice;
        c.message = QStringLiteral(
            "[단가 -(마이너스) 입력불가 ] 단가부분은 - (마이너스) 금액을 입력할수 없습니다.. "
            "다시확인 하시고 입력하시기 바랍니다.");
        c.title = QStringLiteral("- (마이너스) 입력불가");
        return c;
    }
    if (l.quantity < 0) {
        c.kindSwitched = true;
        l.quantity = -l.quantity;
        // The row computed the amount from the negative quantity: the kind
        // carries the sign from here on, as for the quantity.
        l.amount = std::fabs(l.amount);
        // "[자동 매입으로 변경] 반출상태에서 …" and its twins, by family and kind.
        const bool toIn = l.kind == outKind;
        const QString& from = toIn ? outKind : inKind;
        const QString& to = toIn ? inKind : outKind;
        l.kind = to;
        c.message = QStringLiteral("[자동 %1으로 변경] %2상태에서 - (마이너스) 수량을 입력하시면 "
                                   "자동 %1으로 변경됩니다..")
                        .arg(to, from);
        c.title = QStringLiteral("%1에서 %2으로 변경").arg(from, to);
    }
    if (l.kind != outKind) l.kind = inKind;
    if (l.name.trimmed().isEmpty()) {
        c.refusal = LineCheck::Refusal::EmptyName;
        // A kind switch already shown stays as it is; the refusal follows it.
        if (!c.kindSwitched) {
            c.message = QStringLiteral("품명을 입력하세요.");
            c.title = QStringLiteral("자료입력");
        }
        return c;
    }
    if (!purchase && amountChoice != QLatin1String("2")) {
        l.amount = l.quantity * l.price;
        requireAmount(l.amount, QStringLiteral("금액"));
    }
    return c;
}

LineCheck checkQuotationLine(const LineInput& in, const QString& slipKindText) {
    checkLineFields(in);
    LineCheck c;
    c.line = in;
    if (!c.line.priceEnabled) {
        c.line.price = 0;
        c.line.amount = 0;
    }
    // An official letter's nameless lines are its blank lines.
    if (c.line.name.trimmed().isEmpty() && slipKindText != kOfficialLetterText) {
        c.refusal = LineCheck::Refusal::EmptyName;
        c.message = QStringLiteral("품명을 입력하세요.");
        c.title = QStringLiteral("자료입력");
    }
    return c;
}

LineCheck checkInteriorLine(const LineInput& in, const QString& slipTitle) {
    checkLineFields(in);
    LineCheck c;
    c.line = in;
    if (slipTitle.trimmed().isEmpty() || slipTitle == Slip_Writing_Mark) {
        c.refusal = LineCheck::Refusal::NoTitle;
        c.message = QStringLiteral("[전표제목 입력요망] 전표제목을 먼저 입력하시기 바랍니다...");
        c.title = QStringLiteral("전표제목");
        return c;
    }
    if (in.name.trimmed().isEmpty() && in.spec.trimmed().isEmpty()) {
        c.refusal = LineCheck::Refusal::EmptyName;
        c.message = QStringLiteral("품명을 입력하세요.");
        c.title = QStringLiteral("자료입력");
        return c;
    }
    if (in.name.trimmed().isEmpty()) c.line.name = QStringLiteral(".");
    return c;
}

db::ColumnsAsRead lineColumnsAsRead(SlipFamily family, const LineColumn& column) {
    db::ColumnsAsRead out;
    for (const QString& c : lineColumns(family)) out.emplace_back(c, column(c));
    return out;
}

LineInput lineAsRow(SlipFamily family, const LineColumn& column) {
    LineInput in;
    for (LineItem item : rowItems(family)) {
        const RowItem& r = rowItem(item);
        const QVariant v = column(itemColumn(family, item));
        if (r.number)
            in.*r.number = v.toDouble();
        else
            in.*r.text = v.isNull() ? QString() : v.toString();
    }
    // The kind box shows a stored kind by its direction.
    if (!quotationTotals(family))
        in.kind = rowKindOfLine(family, in.kind, column(QStringLiteral("SURANG")).toDouble());
    return in;
}

std::vector<LineItem> changedLineItems(SlipFamily family, const LineInput& row,
                                       const LineInput& shown) {
    const bool follows = amountFollows(family);
    std::vector<LineItem> out;
    for (LineItem item : rowItems(family)) {
        if (item == LineItem::Amount && follows) continue;
        if (!db::sameStoredValue(itemValue(row, item), itemValue(shown, item))) out.push_back(item);
    }
    return out;
}

std::optional<LineItem> lineItemOfColumn(SlipFamily family, const QString& column) {
    for (LineItem item : rowItems(family))
        if (itemColumns(family, item).contains(column, Qt::CaseInsensitive)) return item;
    return std::nullopt;
}

std::vector<LineItem> refusedLineItems(SlipFamily family, const db::ColumnsAsRead& refused) {
    std::vector<LineItem> out;
    for (LineItem item : rowItems(family))
        for (const auto& [column, value] : refused)
            if (lineItemOfColumn(family, column) == item && !contains(out, item))
                out.push_back(item);
    return out;
}

std::vector<LineItem> lineItemsShownStored(SlipFamily family, const db::ColumnsAsRead& refused) {
    return comparedItems(family, refusedLineItems(family, refused));
}

std::vector<std::pair<LineItem, double>> refusedFigures(SlipFamily family,
                                                        const db::ColumnsAsRead& refused) {
    std::vector<std::pair<LineItem, double>> out;
    for (LineItem item : {LineItem::Quantity, LineItem::Price, LineItem::Amount})
        for (const QString& column : itemColumns(family, item)) {
            const auto it = std::find_if(refused.begin(), refused.end(), [&](const auto& c) {
                return c.first.compare(column, Qt::CaseInsensitive) == 0;
            });
            if (it == refused.end()) continue;
            out.emplace_back(item, figureIn(family, item, column, it->second));
            break;
        }
    return out;
}

QString creditLimitWarning(double receivable, double limit, double amount) {
    if (!(receivable > 0 && limit > 0) || receivable + amount <= limit) return {};
    return QStringLiteral("거래처 여신한도(") + fmt::formatFloat(limit, QStringLiteral("#,0")) +
           QStringLiteral("원)을(를) 초과했습니다.");
}

int matchLineProduct(db::Connection& conn, db::Transaction* tr, const LineInput& line,
                     const QString& gugaekChoice, SlipFamily family) {
    const auto p = findProduct(conn, tr, line, gugaekChoice, family);
    return p ? p->key : 0;
}

namespace {
// The cost links a sale line's save will make, read before its transaction:
// the layers that cover its quantity now, and for a changed line the links it
// gives back and may take again.
int linkKeysNeeded(db::Connection& conn, const LineSave& save) {
    if (save.family != SlipFamily::Sale || save.action == LineAction::Delete ||
        save.line.kind == kReturnKind || !lineChangeOf(save).matches() || !stock::fifoCostingOn())
        return 0;
    const auto product =
        findProduct(conn, nullptr, save.line, settings::option(QStringLiteral("P_GuGaek5")));
    if (!product) return 0;
    int n = stock::linkKeysNeeded(conn, product->key, save.line.quantity);
    if (save.action == LineAction::Modify && save.lineKey > 0)
        n += conn.scalar(QStringLiteral("SELECT COUNT(*) FROM SB_SUN_INOUT WHERE "
                                        "SB_SUN_OUT_PANMAE_COUNT = ?"),
                         {save.lineKey})
                 .toInt();
    return n;
}
}  // namespace

std::vector<std::pair<QString, int>> appendedLineKeys(db::Connection& conn, SlipFamily family,
                                                      const std::vector<LineInput>& lines) {
    const bool registers = family != SlipFamily::Interior &&
                           settings::option(QStringLiteral("P_JUNPU_JP_AUTO")) == QLatin1String("2");
    const QString gugaek = settings::option(QStringLiteral("P_GuGaek5"));
    int links = 0, products = 0;
    for (const LineInput& line : lines) {
        LineSave save;
        save.family = family;
        save.line = line;
        links += linkKeysNeeded(conn, save);
        if (registers && !findProduct(conn, nullptr, line, gugaek,
                                      quotationTotals(family) ? SlipFamily::Quotation : family))
            ++products;
    }
    std::vector<std::pair<QString, int>> blocks;
    if (!lines.empty()) blocks.emplace_back(QStringLiteral("PANMAE"), int(lines.size()));
    if (links > 0) blocks.emplace_back(QStringLiteral("SB_SUN_INOUT"), links);
    if (products > 0) blocks.emplace_back(QStringLiteral("JAEPUM"), products);
    return blocks;
}

LineSaveResult saveSaleLine(db::Connection& conn, const LineSave& save) {
    const bool adding = save.action == LineAction::Append || save.action == LineAction::Insert;
    // All keys are taken once, in one commit before the save: a run again
    // after a conflict uses the same ones.
    const int links = linkKeysNeeded(conn, save);
    std::vector<std::pair<QString, int>> blocks;
    if (adding) blocks.emplace_back(QStringLiteral("PANMAE"), 1);
    if (links > 0) blocks.emplace_back(QStringLiteral("SB_SUN_INOUT"), links);
    const std::vector<int> first =
        blocks.empty() ? std::vector<int>{} : New_Table_Key_Blocks(conn, blocks);
    const int newLineKey = adding ? first[0] : 0;
    stock::LinkKeys linkKeys(links > 0 ? first.back() : 0, links);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        linkKeys.rewind();
        return saveSaleLine(conn, tr, save, newLineKey, &linkKeys);
    });
}

namespace {

// The quotation family's line: the line's texts, figures and kind, the
// matched product's columns, a product registered when none matched; no
// stock, no cost, no split into sold and returned.
LineSaveResult saveQuotationLine(db::Connection& conn, db::Transaction& tr, const LineSave& save,
                                 int newLineKey) {
    const bool interior = save.family == SlipFamily::Interior;
    // An interior line matches on its own texts and registers nothing.
    const QString gugaek =
        interior ? QString() : settings::option(QStringLiteral("P_GuGaek5"));
    const bool registers =
        !interior && settings::option(QStringLiteral("P_JUNPU_JP_AUTO")) == QLatin1String("2");
    const bool adding = save.action == LineAction::Append || save.action == LineAction::Insert;
    const QDate today = workingDate(conn);
    const AuditStamp lineStamp = makeAuditStamp(conn, adding);
    if (save.action != LineAction::Delete) checkLineFields(save.line);
    LineSaveResult result;
    const Held held = holdForSave(conn, tr, save);
    result.status = held.status;
    if (held.status != LineSaveResult::Status::Saved) return result;
    auto header = [&held](const QString& column) { return held.head.value(0, column); };
    const ChangedLine change = lineToWrite(conn, tr, save, held.old ? held.old->key : 0, header);
    const LineInput& in = change.line;
    const std::optional<StoredLine>& old = held.old;
    if (old) {
        result.lineKey = old->key;
        result.productKey = old->product;
    }
    if (save.action == LineAction::Delete) {
        conn.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = ?"), {old->key}, &tr);
        // The totals number the rest 1, 2, 3 … again.
        result.totals = money::computeQuotationTotals(conn, tr, save.headerKey);
        return result;
    }

    // The title chosen gives the kind; without one the header's own. A
    // changed line takes the stored header's, which another PC may have
    // changed since the window chose its title.
    const QuotationTitle* title =
        quotationTitle(interior                            ? 0
                       : save.action == LineAction::Modify ? -1
                                                           : save.titleItem);
    const int headerKind = header(QStringLiteral("JUNPU_GUBUN")).toInt();
    if (!title) title = quotationTitleOfKind(headerKind);
    const QVariant lineKind = title ? QVariant(title->kind) : QVariant(headerKind);
    const QVariant lineKindText =
        title ? QVariant(title->lineText) : header(QStringLiteral("JUNPU_GUBUN_S"));

    // A size-only interior line ("." for its name) names no product. A
    // change of other texts than those matched keeps the product as stored,
    // and so does a change of those that still names the same one.
    const std::optional<Product> product =
        !change.matches() || (interior && in.name == QLatin1String("."))
            ? std::nullopt
            : findProduct(conn, &tr, in, gugaek, SlipFamily::Quotation);
    const bool productColumns = postsProduct(change, old, product, registers);
    result.productPosted = productColumns;
    if (productColumns) holdProduct(conn, tr, product);
    const int lineKey = adding ? newLineKey : old->key;
    result.lineKey = lineKey;

    Columns cols;
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    if (adding) {
        const int number = newLineNumber(conn, tr, save);
        for (auto& v : newSlipLineDefaults(today, header)) cols.push_back(std::move(v));
        set("PANMAE_COUNT", lineKey);
        set("PANMAE_NO", number);
        set("JAE_JANGSO_NO", QVariant());
    }
    set("PANMAE_TOP_COUNT", save.headerKey);
    addRowTexts(cols, save.family, change);
    if (change.figures()) {
        set("SURANG", in.quantity);
        set("DANGA", in.price);
        set("PANMAEPAY", in.amount);
    }
    set("SAE_GUBUN", lineKind);
    set("SAEBU_GIBUN_NAME", lineKindText);
    set("SAE_GO_COUNT", header(QStringLiteral("GOGAEKCOUNT")));
    if (productColumns) {
        set("S_JAEPUMCODE", product    ? product->code
                            : interior ? QVariant(QStringLiteral("미등록제품"))
                                       : QVariant(QString()));
        if (product) {
            addProductColumns(cols, *product, in.quantity, in.price);
            result.productKey = product->key;
        } else if (registers) {
            const int newProductKey =
                registerLineProduct(conn, tr, in, today, SlipFamily::Quotation);
            set("JAEPUMCOUNT", newProductKey);
            result.productKey = newProductKey;
            result.registered = true;
        } else {
            set("JAEPUMCOUNT", -1);
            result.productKey = -1;
        }
    }
    addStamp(cols, lineStamp);
    if (adding)
        insertRow(conn, tr, QStringLiteral("PANMAE"), cols);
    else
        updateLine(conn, tr, lineKey, cols);
    result.totals = money::computeQuotationTotals(conn, tr, save.headerKey);
    return result;
}

LineSaveResult saveLineInTransaction(db::Connection& conn, db::Transaction& tr,
                                     const LineSave& save, int newLineKey,
                                     stock::LinkKeys* linkKeys) {
    if (quotationTotals(save.family)) return saveQuotationLine(conn, tr, save, newLineKey);
    const QString gugaek = settings::option(QStringLiteral("P_GuGaek5"));
    const QString sunCheck = settings::option(QStringLiteral("P_SUN_CHECK"));
    const bool registers =
        settings::option(QStringLiteral("P_JUNPU_JP_AUTO")) == QLatin1String("2");
    const bool adding = save.action == LineAction::Append || save.action == LineAction::Insert;
    const bool purchase = save.family == SlipFamily::Purchase;
    const QDate today = workingDate(conn);
    const AuditStamp lineStamp = makeAuditStamp(conn, adding);

    if (save.action != LineAction::Delete) checkLineFields(save.line);
    LineSaveResult result;
    const Held held = holdForSave(conn, tr, save);
    result.status = held.status;
    if (held.status != LineSaveResult::Status::Saved) return result;
    auto header = [&held](const QString& column) { return held.head.value(0, column); };
    const ChangedLine change = lineToWrite(conn, tr, save, held.old ? held.old->key : 0, header);
    const LineInput& in = change.line;
    // A line's kind stays as stored unless the clerk changed it; the row's
    // kind gives its direction.
    const QString kindText = change.keeps(LineItem::Kind) ? change.storedKind.toString() : in.kind;
    stock::StockLine slip;
    slip.warehouse = header(kWarehouseColumn);
    const bool warehouseEmpty = slip.warehouse.isNull() || slip.warehouse.toString().isEmpty();
    slip.slipDate = header(QStringLiteral("PANMAEDATE")).toDateTime();
    const QVariant customer = header(QStringLiteral("GOGAEKCOUNT"));
    if (purchase) {
        slip.customerKey = customer.toInt();
        slip.customerName =
            conn.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                        {customer}, &tr)
                .toString();
    }
    auto totals = [&] {
        return purchase ? money::computePurchaseTotals(conn, tr, save.headerKey)
                        : money::computeSaleTotals(conn, tr, save.headerKey);
    };

    const std::optional<StoredLine>& old = held.old;
    if (old) {
        result.lineKey = old->key;
        result.productKey = old->product;
        result.oldProductKey = old->product;
    }
    // A slip whose warehouse was cleared works in warehouse 1 and says so on
    // its header, so that its lines carry 1 and the stock re-check sees them.
    if (warehouseEmpty) {
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET JAEPUM_SAEBU_CHANGGO_INT = 1 "
                                    "WHERE PANMAE_TOP_COUNT = ?"),
                     {save.headerKey}, &tr);
        slip.warehouse = 1;
    }
    if (save.action == LineAction::Delete) {
        stock::lockProducts(conn, tr, {old->product});
        // The links go in any case; the stock only while the product exists.
        giveBackLine(conn, tr, *old, slip, true, save.family);
        conn.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = ?"), {old->key}, &tr);
        result.totals = totals();
        if (warehouseEmpty) result.totals.header.emplace_back(kWarehouseColumn, 1);
        return result;
    }
    // A change of other texts than those matched leaves product, stock and
    // figures as stored; one of those that names another product moves the
    // line as stored over to it.
    const std::optional<Product> product =
        change.matches() ? findProduct(conn, &tr, in, gugaek) : std::nullopt;
    const bool posts = postsProduct(change, old, product, registers);
    result.productPosted = posts;
    if (posts) {
        // A changed line may move two products: both held, by key, before either moves.
        stock::lockProducts(conn, tr, {old ? old->product : 0, product ? product->key : 0});
        holdProduct(conn, tr, product);
        if (old) giveBackLine(conn, tr, *old, slip, false, save.family);
    }

    const bool isReturn = in.kind == (purchase ? kPurchaseReturnKind : kReturnKind);
    // The figures the line moves: the clerk's where a figure changed (every
    // column of them compared), else as stored under the line's lock, the
    // quantity the give-back returned.
    const bool figures = change.figures();
    const double surang = figures ? (isReturn ? -in.quantity : in.quantity) : old->quantity;
    const double pay = figures ? (isReturn ? -in.amount : in.amount) : old->amount;
    const double p = figures ? in.price : old->price;
    const double q = isReturn ? -surang : surang;
    const double amount = isReturn ? -pay : pay;
    const int lineKey = adding ? newLineKey : old->key;
    result.lineKey = lineKey;

    Columns cols;
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    if (adding) {
        const int number = newLineNumber(conn, tr, save);
        for (auto& v : newSlipLineDefaults(today, header)) cols.push_back(std::move(v));
        set("PANMAE_COUNT", lineKey);
        set("PANMAE_NO", number);
        set("JAE_JANGSO_NO", slip.warehouse);
    }
    set("PANMAE_TOP_COUNT", save.headerKey);
    addRowTexts(cols, save.family, change);
    if (!purchase && change.has(LineItem::Weight)) set("PANMAE_SURANG_2", in.weight);
    set("SAE_GO_COUNT", customer);
    if (change.has(LineItem::Kind)) {
        set("SAE_GUBUN", purchase ? kPurchaseLineKind : kSaleLineKind);
        set("SAEBU_GIBUN_NAME", in.kind);
    }
    if (figures) {
        set("DANGA", p);
        set("SURANG", surang);
        set("MAECHUL_GIBUN_SURANG", purchase || isReturn ? 0.0 : q);
        set("MAECHUL_BANIB_SURANG", !purchase && isReturn ? q : 0.0);
        set("MAEIB_GIBUN_SURANG", purchase && !isReturn ? q : 0.0);
        set("MAEIB_BANCHUL_SURANG", purchase && isReturn ? q : 0.0);
        set("PANMAEPAY", pay);
        set("MAECHUL_MAEIB_HAP_SURANG", q);
        set("MAECHUL_MAEIB_HAP", amount);
        // The amount goes beside the kind's quantity column that is not 0.
        set("MAECHUL_GIBUN_PAY", !purchase && !isReturn && q != 0 ? amount : 0.0);
        set("MAECHUL_BANIB_PAY", !purchase && isReturn && q != 0 ? amount : 0.0);
        set("MAEIB_GIBUN_PAY", purchase && !isReturn && q != 0 ? amount : 0.0);
        set("MAEIB_BANCHUL_PAY", purchase && isReturn && q != 0 ? amount : 0.0);
    }
    // The product's columns, the profit and the stock: where the line is
    // posted anew.
    if (posts) {
        set("S_JAEPUMCODE", product ? product->code : QVariant(QString()));

        // Profit and unit cost: sales only.
        if (!purchase) {
            double profit = 0;
            if (product) {
                double cost = product->purchasePrice;
                double percent = 0;
                if (!(sunCheck == QLatin1String("2") && p == 0)) {
                    profit = (p - cost) * q;
                    // A return takes no purchase layer: its cost is the purchase
                    // price, as with costing off, so its profit has one sign.
                    if (!isReturn)
                        profit = stock::applyFifoCost(conn, tr, lineKey, product->key, surang, p,
                                                      profit, linkKeys);
                    if (!isReturn) {
                        if (profit != 0 && cost != 0 && pay != 0 && surang != 0)
                            percent = r2(profit / pay * 100);
                        if (pay - profit != 0 && pay != 0 && surang != 0)
                            cost = (pay - profit) / surang;
                    } else {
                        profit = -profit;
                        if (adding) {
                            if (profit != 0 && cost != 0 && surang != 0)
                                percent = -r2(profit / (cost * surang) * 100);
                        } else if (profit != 0 && cost != 0 && pay != 0 && surang != 0) {
                            percent = -r2(profit / pay * 100);
                        }
                    }
                }
                set("SB_J_MAEIB_DANGA_N", cost);
                set("SB_J_MAEIB_DANGA_SUN_PER", percent);
            } else {
                if (!(sunCheck == QLatin1String("2") && p == 0))
                    profit = isReturn ? -(p * q) : p * q;
            }
            set("J_MAEIB_DANGA_SUN", profit);
        }

        stock::StockLine moved = slip;
        moved.quantity = surang;
        moved.unitPrice = p;
        moved.amount = pay;
        if (product) {
            addProductColumns(cols, *product, q, p);
            moved.productKey = product->key;
            if (purchase) {
                moved.lineKey = lineKey;
                moved.lineKind = kindText;
                set("SB_SUN_INOUT_N", stock::postPurchaseLine(conn, tr, moved).openLayer);
            } else {
                stock::postSaleLine(conn, tr, moved);
            }
            result.productKey = product->key;
        } else if (registers) {
            const int newProductKey = registerLineProduct(conn, tr, in, today, save.family);
            // Its stock starts as this line moves it, in the slip's warehouse; a
            // purchase moves it plainly, without price or layer.
            moved.productKey = newProductKey;
            if (purchase)
                stock::moveStock(conn, tr, newProductKey, stock::warehouseNumber(slip.warehouse),
                                 surang);
            else
                stock::postSaleLine(conn, tr, moved);
            set("JAEPUMCOUNT", newProductKey);
            result.productKey = newProductKey;
            result.registered = true;
        } else {
            set("JAEPUMCOUNT", -1);
            result.productKey = -1;
        }
    }
    addStamp(cols, lineStamp);
    if (adding)
        insertRow(conn, tr, QStringLiteral("PANMAE"), cols);
    else
        updateLine(conn, tr, lineKey, cols);
    result.totals = totals();
    // The editor's header row takes the warehouse along with the totals.
    if (warehouseEmpty) result.totals.header.emplace_back(kWarehouseColumn, 1);
    return result;
}

}  // namespace

LineSaveResult saveSaleLine(db::Connection& conn, db::Transaction& tr, const LineSave& save,
                            int newLineKey, stock::LinkKeys* linkKeys) {
    LineSaveResult r = saveLineInTransaction(conn, tr, save, newLineKey, linkKeys);
    // The stock of the line's products changed: the lists that show them reread.
    if (r.productPosted)
        for (int key : {r.productKey, r.oldProductKey})
            if (key > 0) announceAfterCommit(tr, Change::Product, key);
    return r;
}

}  // namespace vimbo::sales
