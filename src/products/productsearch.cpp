/*
 * Turns the search dialog's criteria into a ProductQuery. check decides whether the search may
 * run; query then adds a condition for each filled criterion, joins them with AND and binds the
 * values by name. query refuses nothing itself, so check has to come first: a code range with one
 * end empty would simply add no condition.
 */
#include "products/productsearch.h"

#include <QStringList>

#include "core/searchtext.h"

namespace vimbo::products::search {

namespace {
bool filled(const QString& s) { return !s.trimmed().isEmpty(); }
// The product's text columns hold up to 150 bytes.
QString contains(const QString& s) { return containsPattern(s, 150); }
QString param(const char* name) { return containsParam(150, QLatin1String(name)); }
}  // namespace

Refusal check(const Criteria& c) {
    // withStopped counts as a criterion, so a search with just that box ticked runs. codeTo does
    // not: filled in alone with the box off, it gives NoCriteria rather than HalfCodeRange.
    const bool any = filled(c.category) || filled(c.codeFrom) || filled(c.name) ||
                     filled(c.spec) || filled(c.partNo) || filled(c.location) ||
                     filled(c.supplier) || filled(c.memo) || c.stockOnly || c.shortageOnly ||
                     c.withStopped;
    if (!any) return Refusal::NoCriteria;
    if (filled(c.codeFrom) != filled(c.codeTo)) return Refusal::HalfCodeRange;
    return Refusal::None;
}

ProductQuery query(const Criteria& c, browse::Order order) {
    ProductQuery q;
    QStringList where;
    auto add = [&](const QString& condition, std::initializer_list<std::pair<const char*, QVariant>> ps) {
        where << condition;
        // The parameters share one hash, so each condition needs names of its own; a repeated name
        // would replace the earlier value.
        for (const auto& [name, value] : ps) q.params.insert(QString::fromLatin1(name), value);
    };
    if (filled(c.category))
        add(QStringLiteral("(JAEGUBUNK1_S = :A_JAEGUBUNK1)"), {{"A_JAEGUBUNK1", c.category.trimmed()}});
    // Codes compare as text, both ends included: from A10 to A20 takes in A100 but leaves out A9.
    if (filled(c.codeFrom) && filled(c.codeTo))
        add(QStringLiteral(
                "((upper(JAEPUMCODE) > upper(:A_JAEPUMCODE1) and upper(JAEPUMCODE) < "
                "upper(:A_JAEPUMCODE2)) or (upper(JAEPUMCODE) = upper(:A_JAEPUMCODE1) or "
                "upper(JAEPUMCODE) = upper(:A_JAEPUMCODE2))) and (not (JAEPUMCODE is null))"),
            {{"A_JAEPUMCODE1", c.codeFrom.trimmed()}, {"A_JAEPUMCODE2", c.codeTo.trimmed()}});
    if (filled(c.name))
        add(QStringLiteral("(upper(JAEPUMNAME) like upper(%1))").arg(param("A_JAEPUMNAME")),
            {{"A_JAEPUMNAME", contains(c.name)}});
    if (filled(c.spec))
        add(QStringLiteral("(upper(GUGAEK) like upper(%1))").arg(param("A_GUGAEK")),
            {{"A_GUGAEK", contains(c.spec)}});
    if (filled(c.partNo))
        add(QStringLiteral("(upper(COLOR) = upper(:A_COLOR))"), {{"A_COLOR", c.partNo.trimmed()}});
    if (filled(c.location))
        add(QStringLiteral("(BOGUANWICHI = :A_BOGUANWICHI)"), {{"A_BOGUANWICHI", c.location.trimmed()}});
    if (filled(c.supplier))
        add(QStringLiteral("(JAEGUBUNK2_S = :A_JAEGUBUNK2)"), {{"A_JAEGUBUNK2", c.supplier.trimmed()}});
    // Both sides folded: a memo with small Latin letters is found too.
    if (filled(c.memo))
        add(QStringLiteral("(upper(MEMO) like upper(:A_MEMO))"),
            {{"A_MEMO", QLatin1Char('%') + c.memo.trimmed() + QLatin1Char('%')}});
    if (c.stockOnly) add(QStringLiteral("(HEUNJAEGO > :A_HEUNJAEGO)"), {{"A_HEUNJAEGO", 0}});
    if (c.shortageOnly) add(QStringLiteral("(BUJOKJAEGO > :A_BUJOKJAEGO)"), {{"A_BUJOKJAEGO", 0}});
    // One of these two conditions is added in either case, so the where text is never empty. A
    // product with a null JAE_STOP matches neither.
    if (c.withStopped)
        add(QStringLiteral("((JAE_STOP = :A_JAE_STOP) or (JAE_STOP = :B_JAE_STOP))"),
            {{"A_JAE_STOP", QStringLiteral("중지")}, {"B_JAE_STOP", QStringLiteral("사용")}});
    else
        add(QStringLiteral("((JAE_STOP = :B_JAE_STOP))"), {{"B_JAE_STOP", QStringLiteral("사용")}});
    q.where = where.join(QStringLiteral(" and "));
    // Just the sort order is taken from the browse list's query; its filter is not used.
    q.orderBy = browse::listQuery(browse::InUse::All, order).orderBy;
    return q;
}

}  // namespace vimbo::products::search
