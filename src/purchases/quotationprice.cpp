/*
 * Works out the price offered for a product on a quotation and builds the product searches that go
 * with it. A named price level reads a column of the product; the previous-price level looks up
 * the customer's earlier line and may fall back to the product's own price. The search, picker and
 * interior variants differ in how they find that line and in what they do without one. The results
 * also carry captions and colour marks that tell where the price came from.
 */
#include "purchases/quotationprice.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "core/money/rounding.h"
#include "sales/pricechoice.h"

namespace vimbo::purchases {

namespace {

const QString kPrevious = QStringLiteral("이전 단가");
const QString kPurchasePrice = QStringLiteral("매입 단가");

// A column missing from the product, or NULL, counts as 0.
double number(const ProductValues& p, const char* column) {
    return p.value(QString::fromLatin1(column)).toDouble();
}

// Accepts a timestamp, a date or text. Of a text only the first 10 characters are read, so a time
// after yyyy-MM-dd does no harm; anything unreadable gives an invalid date.
QDate dateOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The column a level names, nullptr for "이전 단가", no level or another text.
const char* levelColumn(const QString& level) {
    // The match is exact, so callers trim the level first.
    static const struct {
        const char* level;
        const char* column;
    } kLevels[] = {{"매입 단가", "MAEIBDANGA"}, {"매출 단가", "MAECHULDANGA"},
                   {"소매 단가", "SOBIJAGA"},   {"A_단가", "PANMAEPAY1"},
                   {"B_단가", "PANMAEPAY2"},    {"C_단가", "PANMAEPAY3"}};
    for (const auto& l : kLevels)
        if (level == QString::fromUtf8(l.level)) return l.column;
    return nullptr;
}

// The opening bracket is added here and the closing one comes with the given text.
QString sizeCaption(const QDate& d, const char* what) {
    return sales::kSpecCaption + QStringLiteral("(") + d.toString(Qt::ISODate) +
           QString::fromUtf8(what);
}

// An earlier line's price against the product's price-adjustment date.
void previousPrice(QuotationPrice& out, const std::optional<sales::LastLine>& last,
                   const ProductValues& product, const char* currentColumn,
                   const QuotationPriceContext& ctx) {
    const bool purchase = ctx.side == PriceSide::Purchase;
    // Without an earlier line a purchase starts at 0, and a sale at the product's sale price
    // unless the context asks for 0.
    if (!last) {
        out.sizeCaption = sales::kSpecCaption;
        out.priceCaption = purchase ? kInitialPurchaseCaption : kInitialSaleCaption;
        out.priceCaptionBlue = true;
        out.price = purchase || ctx.zeroWithoutPrevious ? 0.0 : number(product, "MAECHULDANGA");
        return;
    }
    const QDate adjusted = dateOf(product.value(QStringLiteral("JAEPUMDATE")));
    // The later of the two dates wins, and a tie goes to the earlier line: sold on the 10th and
    // adjusted on the 10th keeps the old price, adjusted on the 11th takes the product's current
    // one. With no adjustment date the old price stands.
    if (!adjusted.isValid() || (last->date.isValid() && last->date >= adjusted)) {
        out.price = last->price;
        out.sizeCaption = sizeCaption(last->date, " 이전단가)");
    } else {
        out.price = number(product, currentColumn);
        out.sizeCaption = sizeCaption(adjusted, " 조정단가)");
    }
}

}  // namespace

// The purchase side knows just two levels, and another one leaves the price as QuotationPrice
// starts it. The sale side takes the columns of levelColumn() less the discount, and treats an
// empty level as the previous price.
QuotationPrice searchPrice(db::Connection& conn, const ProductValues& product,
                           const QuotationPriceContext& ctx) {
    QuotationPrice out;
    const QString level = ctx.level.trimmed();
    const int key = product.value(QStringLiteral("JAEPUMCOUNT")).toInt();
    if (ctx.side == PriceSide::Purchase) {
        if (level == kPurchasePrice) {
            out.price = number(product, "MAEIBDANGA");
        } else if (level == kPrevious) {
            // Any earlier purchase, whatever its date, and no mark.
            if (const auto last = sales::lastLinePrice(conn, ctx.customerKey, key, 6)) {
                out.price = last->price;
            } else {
                out.priceCaption = kInitialPurchaseCaption;
                out.priceCaptionBlue = true;
                out.price = 0.0;
            }
        }
        return out;
    }
    if (const char* column = levelColumn(level)) {
        out.price = sales::discountedPrice(number(product, column), ctx.discount);
        return out;
    }
    if (!level.isEmpty() && level != kPrevious) return out;
    previousPrice(out, sales::lastLinePrice(conn, ctx.customerKey, key, 5), product,
                  "MAECHULDANGA", ctx);
    return out;
}

// Unlike searchPrice(), both sides may use all the level columns with the discount, and the
// earlier line is found by the product's texts, not by its key.
QuotationPrice pickerPrice(db::Connection& conn, const ProductValues& product,
                           const QuotationPriceContext& ctx) {
    QuotationPrice out;
    const QString level = ctx.level.trimmed();
    const bool purchase = ctx.side == PriceSide::Purchase;
    if (const char* column = levelColumn(level)) {
        out.price = sales::discountedPrice(number(product, column), ctx.discount);
        return out;
    }
    if (!level.isEmpty() && level != kPrevious) return out;
    // Set before previousPrice(), which replaces it with the initial-price caption when there is
    // no earlier line.
    out.priceCaption = sales::kPriceCaption;
    previousPrice(out,
                  sales::lastLineByTexts(conn, ctx.customerKey, product, ctx.gugaekChoice,
                                         purchase ? 6 : 5),
                  product, purchase ? "MAEIBDANGA" : "MAECHULDANGA", ctx);
    return out;
}

products::ProductQuery interiorSearch(const QString& text) {
    products::ProductQuery q;
    q.params.insert(QStringLiteral("A_JAE_STOP"), QStringLiteral("중지"));
    // COALESCE lets products with a NULL state through; a bare <> would drop them, as a comparison
    // with NULL is not true.
    q.where = QStringLiteral("(COALESCE(JAE_STOP, '') <> :A_JAE_STOP)");
    if (!text.trimmed().isEmpty()) {
        q.where += QStringLiteral(
            " and ((upper(JaePumName) like Upper(Cast(:SJuso1 As VarChar(250)))) OR "
            "(upper(JaePumCode) like Upper(Cast(:SJuso1 As VarChar(250)))))");
        q.params.insert(QStringLiteral("SJuso1"),
                        QStringLiteral("%") + text.trimmed().toUpper() + QStringLiteral("%"));
    }
    q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1_S");
    return q;
}

QuotationPrice interiorPrice(db::Connection& conn, const ProductValues& product,
                             const QuotationPriceContext& ctx) {
    QuotationPrice out;
    const QString level = ctx.level.trimmed();
    if (const char* column = levelColumn(level)) {
        out.price = sales::discountedPrice(number(product, column), ctx.discount);
        return out;
    }
    // An empty level does not count as the previous price here, and the earlier price is taken
    // whatever the product's adjustment date.
    if (level != kPrevious) return out;
    const int key = product.value(QStringLiteral("JAEPUMCOUNT")).toInt();
    if (const auto last = sales::lastLinePrice(conn, ctx.customerKey, key, 5)) {
        out.price = last->price;
        return out;
    }
    out.price = number(product, "MAECHULDANGA");
    out.priceCaption = kInitialSaleCaption;
    out.priceCaptionRed = true;
    return out;
}

products::ProductQuery nameGroupSearch(const QString& text) {
    products::ProductQuery q;
    q.namesOnly = true;
    if (!text.trimmed().isEmpty()) {
        q.where = QStringLiteral("(upper(JaePumName) like Upper(Cast(:SJuso1 As VarChar(250))))");
        // At most 40 typed characters and two percent signs, 42 in all, stay well within the 250
        // of the cast.
        q.params.insert(QStringLiteral("SJuso1"),
                        QStringLiteral("%") + text.trimmed().left(40) + QStringLiteral("%"));
    }
    q.orderBy = QStringLiteral("JAEPUMNAME");
    q.rows = 300;
    return q;
}

// The name must match exactly, while the size may match in part; a blank size lists all sizes of
// that name, up to 300 rows.
products::ProductQuery specSearch(const QString& name, const QString& spec) {
    products::ProductQuery q;
    q.where = QStringLiteral("(JAEPUMNAME = :A_JAEPUMNAME)");
    q.params.insert(QStringLiteral("A_JAEPUMNAME"), name);
    if (!spec.trimmed().isEmpty()) {
        q.where += QStringLiteral(" and (GUGAEK like Upper(Cast(:A_GUGAEK As VarChar(250))))");
        q.params.insert(QStringLiteral("A_GUGAEK"),
                        QStringLiteral("%") + spec.trimmed().left(40) + QStringLiteral("%"));
    }
    q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
    q.rows = 300;
    return q;
}

QString specFactorText(const QString& spec) {
    QString t = spec;
    t.remove(QLatin1Char(' '));
    return t;
}

std::optional<double> specFactorAmount(const QString& spec, double quantity, double price) {
    bool ok = false;
    const double factor = specFactorText(spec).toDouble(&ok);
    if (!ok || !std::isfinite(factor)) return std::nullopt;
    return double(Round_By_Unit(kRoundUp, 1, factor * quantity * price));
}

}  // namespace vimbo::purchases
