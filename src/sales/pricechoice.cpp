/*
 * Builds the product queries of the choosers and works out the price proposed for a slip line. The
 * query functions only fill in conditions, named parameters and order; running them is left to the
 * caller. A proposed price comes from a product column chosen by the price level, or from the
 * customer's latest matching line in PANMAE, which proposePrice weighs against the product's
 * adjustment date. Products come in as maps from column name to value, and a missing column reads
 * as empty text or 0.
 */
#include "sales/pricechoice.h"

#include <cfenv>
#include <cmath>

namespace vimbo::sales {

namespace {

const QString kInUse = QStringLiteral("사용");
const QString kStopped = QStringLiteral("중지");

// Typed texts are compared by their first 40 characters, folded in SQL: the
// engine's own upper-casing of the column must meet the same of the text.
QString param(const QString& text) { return text.left(40); }
// The Cast gives the parameter a text type inside Upper. The name must be the one the caller
// inserts into params, without the colon.
QString upperParam(const char* name) {
    return QStringLiteral("Upper(Cast(:%1 As VarChar(250)))").arg(QLatin1String(name));
}
// Trimmed first, then cut to 40, then wrapped, so leading blanks do not use up the 40 characters
// and the closing percent sign is not cut off.
QString likeText(const QString& text) {
    return QStringLiteral("%") + param(text.trimmed()) + QStringLiteral("%");
}

// Null or unreadable gives an invalid date; proposePrice takes an invalid adjustment date to mean
// the last price still stands.
QDate dateOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString text(const ProductValues& p, const char* column) {
    return p.value(QString::fromLatin1(column)).toString();
}

double number(const ProductValues& p, const char* column) {
    return p.value(QString::fromLatin1(column)).toDouble();
}

}  // namespace

products::ProductQuery productSearch(const QString& typed, bool emptyListsAllNotStopped) {
    products::ProductQuery q;
    // The value for the two branches that want products in use; the branch for all products not
    // stopped puts its own under the same name.
    q.params.insert(QStringLiteral("A_JAE_STOP"), kInUse);
    if (typed.trimmed().isEmpty() && emptyListsAllNotStopped) {
        // An empty JAE_STOP is not stopped either.
        q.params.insert(QStringLiteral("A_JAE_STOP"), kStopped);
        q.where = QStringLiteral("(COALESCE(JAE_STOP, '') <> :A_JAE_STOP)");
    } else if (typed.trimmed().isEmpty()) {
        // Equality leaves out products whose JAE_STOP is null, unlike the branch above.
        q.where = QStringLiteral("(JAE_STOP = :A_JAE_STOP)");
    } else {
        // One named parameter serves both comparisons, so it is inserted once. Name or code may
        // match, anywhere in the text.
        q.where = QStringLiteral("(JAE_STOP = :A_JAE_STOP) and ((upper(JaePumName) like %1) OR "
                                 "(upper(JaePumCode) like %1))")
                      .arg(upperParam("SJuso1"));
        q.params.insert(QStringLiteral("SJuso1"), likeText(typed));
    }
    q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
    q.rows = 300;
    return q;
}

products::ProductQuery quantityProductSearch(const QString& typed) {
    products::ProductQuery q;
    q.params.insert(QStringLiteral("A_JAE_STOP_1"), kInUse);
    q.where = QStringLiteral("(JAE_STOP = :A_JAE_STOP_1)");
    // Without text the list is the products in use. With text, name, code or size may match, each
    // through its own parameter holding the same value.
    if (!typed.trimmed().isEmpty()) {
        q.where += QStringLiteral(" and ((upper(JaePumName) like %1) OR (upper(JaePumCode) like "
                                  "%2) OR (upper(GUGAEK) like %3))")
                       .arg(upperParam("SJuso_1"), upperParam("SJuso_2"), upperParam("SJuso_3"));
        for (const char* n : {"SJuso_1", "SJuso_2", "SJuso_3"})
            q.params.insert(QString::fromLatin1(n), likeText(typed));
    }
    q.orderBy = QStringLiteral("JAEGUBUNK1,JAEPUMNAME,GUGAEK,COLOR");
    return q;
}

products::ProductQuery productOfRow(const RowTexts& row, const QString& gugaekChoice) {
    products::ProductQuery q;
    // For choices other than "3" the row's name and size must match exactly, in full length and
    // case, and stopped products are found too. Choice "3" ignores case, compares at most 40
    // characters of each text and leaves stopped products out.
    if (gugaekChoice != QLatin1String("3")) {
        q.where = QStringLiteral("(JaePumName = :A_JaePumName) and (GUGAEK = :A_GUGAEK)");
        q.params.insert(QStringLiteral("A_JaePumName"), row.name);
        q.params.insert(QStringLiteral("A_GUGAEK"), row.spec);
        return q;
    }
    q.where = QStringLiteral("(COALESCE(JAE_STOP, '') <> :A_JAE_STOP) and (upper(JaePumName) = %1")
                  .arg(upperParam("Jae_1"));
    q.params.insert(QStringLiteral("A_JAE_STOP"), kStopped);
    q.params.insert(QStringLiteral("Jae_1"), param(row.name));
    const struct {
        const QString& value;
        const char* column;
        const char* name;
    } terms[] = {{row.spec, "GuGaek", "GuGaek_1"},
                 {row.unit, "DANWI", "DANWI_1"},
                 {row.materialNo, "COLOR", "COLOR_1"}};
    for (const auto& t : terms) {
        // An empty text adds no condition, so the row matches whatever the product has there. Size
        // "10mm", no unit and colour "RED" add two conditions, for GuGaek and COLOR.
        if (t.value.isEmpty()) continue;
        q.where += QStringLiteral(" and (upper(%1) = %2)")
                       .arg(QLatin1String(t.column), upperParam(t.name));
        q.params.insert(QString::fromLatin1(t.name), param(t.value));
    }
    // Closes the parenthesis opened before the name condition, after the optional terms have gone
    // inside it.
    q.where += QStringLiteral(")");
    return q;
}

// Matches without regard to case and does not test JAE_STOP, so stopped products are found as
// well. With no size given, products of that name in any size match.
products::ProductQuery productForPriceDialog(const QString& name, const QString& spec) {
    products::ProductQuery q;
    q.where = QStringLiteral("(upper(JaePumName) = %1").arg(upperParam("Jae_1"));
    q.params.insert(QStringLiteral("Jae_1"), param(name));
    if (!spec.isEmpty()) {
        q.where += QStringLiteral(" and upper(GuGaek) = %1").arg(upperParam("GuGaek_1"));
        q.params.insert(QStringLiteral("GuGaek_1"), param(spec));
    }
    q.where += QStringLiteral(")");
    q.orderBy = QStringLiteral("JAEGUBUNK1,JAEPUMNAME,GUGAEK");
    return q;
}

double discountedPrice(double price, double discountPercent) {
    // Returned untouched, fraction included; only a discounted price loses its fraction. 99.5 at 0
    // % stays 99.5, at 10 % it is 89.55 and becomes 89.
    if (discountPercent == 0) return price;
    // In this order: 500 at 7 % is 465, where 500 × 0.93 would give 464.
    return std::trunc(price - discountPercent * price / 100);
}

std::optional<LastLine> lastLinePrice(db::Connection& conn, int customerKey, int productKey,
                                      int lineKind) {
    // Matches by product key, where lastLineByTexts goes by the texts on the line. Among lines of
    // the same date the highest PANMAE_COUNT wins.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 PANMAEDATE, DANGA FROM PANMAE WHERE SAE_GO_COUNT = ? AND "
                       "JAEPUMCOUNT = ? AND SAE_GUBUN = ? ORDER BY PANMAEDATE DESC, "
                       "PANMAE_COUNT DESC"),
        {customerKey, productKey, lineKind});
    if (r.rows.empty()) return std::nullopt;
    return LastLine{dateOf(r.rows[0][0]), r.rows[0][1].toDouble()};
}

std::optional<LastLine> lastLineByTexts(db::Connection& conn, int customerKey,
                                        const ProductValues& product, const QString& gugaekChoice,
                                        int lineKind, bool soldOnly) {
    QString where = soldOnly ? QStringLiteral("SAEBU_GIBUN_NAME = ? AND SAE_GO_COUNT = ? AND "
                                              "S_JAEPUM_NAME = ?")
                             : QStringLiteral("SAE_GO_COUNT = ? AND S_JAEPUM_NAME = ?");
    db::Params params;
    // Parameters are bound by position, so they must be added in the order their question marks
    // appear in the condition: this one first if present, then customer and name, the optional
    // texts, and the line kind last.
    if (soldOnly) params << QStringLiteral("매출");
    params << customerKey << text(product, "JAEPUMNAME");
    const QString spec = text(product, "GUGAEK");
    // Choice "1" compares the size even when it is empty; choice "3" skips empty texts; with other
    // values the name alone identifies the product.
    if (gugaekChoice == QLatin1String("1")) {
        where += QStringLiteral(" AND S_GUGAEK = ?");
        params << spec;
    } else if (gugaekChoice == QLatin1String("3")) {
        // Whichever of size, unit and colour the product has; a unit without
        // a size counts as well.
        const struct {
            const char* column;
            QString value;
        } terms[] = {{"S_GUGAEK", spec},
                     {"S_DANWI", text(product, "DANWI")},
                     {"S_COLOR", text(product, "COLOR")}};
        for (const auto& t : terms) {
            if (t.value.isEmpty()) continue;
            where += QStringLiteral(" AND %1 = ?").arg(QLatin1String(t.column));
            params << t.value;
        }
    }
    where += QStringLiteral(" AND SAE_GUBUN = ?");
    params << lineKind;
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 PANMAEDATE, DANGA FROM PANMAE WHERE %1 "
                       "ORDER BY PANMAEDATE DESC, PANMAE_COUNT DESC")
            .arg(where),
        params);
    if (r.rows.empty()) return std::nullopt;
    return LastLine{dateOf(r.rows[0][0]), r.rows[0][1].toDouble()};
}

PriceProposal proposePrice(db::Connection& conn, const ProductValues& product,
                           const PriceContext& ctx) {
    PriceProposal out;
    const bool purchase = ctx.family == SlipFamily::Purchase;
    // For a purchase both the purchase and the sale level give MAEIBDANGA, less the discount. An
    // empty level or the previous-price level goes on to the lookup; other levels return the
    // proposal as it started.
    if (purchase) {
        const QString level = ctx.level.trimmed();
        if (level == QStringLiteral("매입 단가") || level == QStringLiteral("매출 단가")) {
            out.price = discountedPrice(number(product, "MAEIBDANGA"), ctx.discount);
            return out;
        }
        if (!level.isEmpty() && level != QStringLiteral("이전 단가")) return out;
    }
    // Level texts are compared whole after trimming, so they must match the stored level names
    // exactly. "A_단가" with PANMAEPAY1 at 1000 and a 5 % discount proposes 950.
    static const struct {
        const char* level;
        const char* column;
    } kLevels[] = {{"매입 단가", "MAEIBDANGA"}, {"매출 단가", "MAECHULDANGA"},
                   {"소매 단가", "SOBIJAGA"},   {"A_단가", "PANMAEPAY1"},
                   {"B_단가", "PANMAEPAY2"},    {"C_단가", "PANMAEPAY3"}};
    const QString level = ctx.level.trimmed();
    for (const auto& l : kLevels)
        if (!purchase && level == QString::fromUtf8(l.level)) {
            out.price = discountedPrice(number(product, l.column), ctx.discount);
            return out;
        }
    // An empty level is treated like the previous-price level; an unknown one gives no price and
    // does not query the database.
    if (!level.isEmpty() && level != QStringLiteral("이전 단가")) return out;

    // The last sale of this product to this customer.
    out.lookedUp = true;
    // Prices from here on are taken as they stand: the discount applies only to the level prices
    // above.
    const std::optional<LastLine> last =
        lastLineByTexts(conn, ctx.customerKey, product, ctx.gugaekChoice, purchase ? 6 : 5,
                        !ctx.quantityPath);
    // A purchase falls back to the purchase price.
    const double salePrice = number(product, purchase ? "MAEIBDANGA" : "MAECHULDANGA");
    const QDate adjusted = dateOf(product.value(QStringLiteral("JAEPUMDATE")));
    // With no earlier line the list price is proposed and flagged as initial, and the caption
    // carries no date.
    if (!last) {
        out.sizeCaption = kSpecCaption;
        out.initialPrice = true;
        out.price = salePrice;
        return out;
    }
    const QDate sold = last->date;
    // The last price holds unless the product was adjusted after it. Last line on the 10th,
    // adjusted on the 8th or the 10th: the last price; adjusted on the 12th: the list price. A
    // last line without a valid date loses to a valid adjustment date.
    if (!adjusted.isValid() || (sold.isValid() && sold >= adjusted)) {
        out.price = last->price;
        out.sizeCaption = kSpecCaption + QStringLiteral("(") + sold.toString(Qt::ISODate) +
                          QStringLiteral(" 이전단가)");
    } else {
        out.price = salePrice;
        out.sizeCaption = kSpecCaption + QStringLiteral("(") + adjusted.toString(Qt::ISODate) +
                          QStringLiteral(" 조정단가)");
        // Affects only this branch: the price becomes 0 while the caption keeps the adjustment
        // date.
        if (!ctx.quantityPath && ctx.initialChoice == QLatin1String("2")) out.price = 0.0;
    }
    return out;
}

// Works like the purchase side of proposePrice but applies no discount, finds the last line by
// product key and ignores the adjustment date. An empty level gives no price here, where
// proposePrice would look one up.
PriceProposal purchaseChooserPrice(db::Connection& conn, const ProductValues& product,
                                   int customerKey, const QString& level,
                                   const QString& fallbackChoice) {
    PriceProposal out;
    const QString l = level.trimmed();
    const double purchasePrice = number(product, "MAEIBDANGA");
    if (l == QStringLiteral("매입 단가") || l == QStringLiteral("매출 단가")) {
        out.price = purchasePrice;
        return out;
    }
    if (l != QStringLiteral("이전 단가")) return out;
    out.lookedUp = true;
    const std::optional<LastLine> last = lastLinePrice(
        conn, customerKey, product.value(QStringLiteral("JAEPUMCOUNT")).toInt(), 6);
    if (last) {
        out.price = last->price;
        out.sizeCaption = kSpecCaption + QStringLiteral("(") + last->date.toString(Qt::ISODate) +
                          QStringLiteral(" 이전단가)");
        return out;
    }
    out.sizeCaption = kSpecCaption;
    out.initialPrice = true;
    // Applies when the customer has no earlier line for this product: an empty choice or "1"
    // proposes 0, other choices the product's purchase price.
    out.price = fallbackChoice.isEmpty() || fallbackChoice == QLatin1String("1") ? 0.0
                                                                                 : purchasePrice;
    return out;
}

std::optional<QString> gradeColumn(int position) {
    static const char* const kColumns[] = {"MAECHULDANGA", "PANMAEPAY1", "PANMAEPAY2",
                                           "PANMAEPAY3", "SOBIJAGA"};
    // A negative position, as a list with nothing selected reports, counts as the first grade.
    if (position < 0) position = 0;
    // 4 is the last index of kColumns; a grade added there needs this bound raised with it.
    if (position > 4) return std::nullopt;
    return QString::fromLatin1(kColumns[position]);
}

std::optional<double> gradeResult(double gradePrice, double ratePercent) {
    // A price or rate of 0 gives no result at all, so the caller can tell "nothing to work out"
    // from a price that rounds to 0.
    if (gradePrice == 0 || ratePercent == 0) return std::nullopt;
    // Nearest won, a half to the even neighbour.
    const int mode = std::fegetround();
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and put back afterwards. 1250 at 1 % is 12.5 and gives 12; 1350 at 1 % is 13.5 and gives 14.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(gradePrice * ratePercent / 100);
    std::fesetround(mode);
    return r;
}

}  // namespace vimbo::sales
