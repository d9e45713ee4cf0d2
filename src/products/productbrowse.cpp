/*
 * Builds the filter, order and parameters of the product list and its quick search, and adds up
 * the figures for the footer. searchQuery extends what listQuery returns, so both apply the in-use
 * filter and the sort alike. The footer comes either from one aggregate statement or from the rows
 * a dataset holds; the two differ when the dataset holds other rows than the in-use filter
 * selects.
 */
#include "products/productbrowse.h"

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "customers/hubqueries.h"
#include "core/searchtext.h"

namespace vimbo::products::browse {

namespace {

// Anything but Registered gives 중지, All included, so callers must test for All first, as listQuery
// and footerByAggregate do.
QString inUseValue(InUse inUse) {
    return inUse == InUse::Registered ? QStringLiteral("사용") : QStringLiteral("중지");
}

QString orderBy(Order order) {
    // By name as the pickers list products: the name first, not the category.
    return order == Order::ByEntry
               ? QStringLiteral("JAEPUMCOUNT,JAEGUBUNK1,JAEPUMNAME,GUGAEK,COLOR")
               : QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
}

}  // namespace

ProductQuery listQuery(InUse inUse, Order order) {
    ProductQuery q;
    if (inUse != InUse::All) {
        q.where = QStringLiteral("JAE_STOP = :A_JAE_STOP");
        q.params.insert(QStringLiteral("A_JAE_STOP"), inUseValue(inUse));
    }
    q.orderBy = orderBy(order);
    return q;
}

ProductQuery searchQuery(InUse inUse, Order order, const QString& text, bool typeAhead) {
    ProductQuery q = listQuery(inUse, order);
    // The product's text columns hold up to 150 bytes.
    auto p = [](int n) { return containsParam(150, QStringLiteral("SJuso%1").arg(n)); };
    const QString terms = QStringLiteral(
        "((upper(JAEPUMNAME) like upper(%1)) OR (upper(GUGAEK) like upper(%2)) OR "
        "(upper(COLOR) like upper(%3)) OR (upper(JAEPUMCODE) like upper(%4)) OR "
        "(upper(COLOR) like upper(%5)))")
                              .arg(p(1), p(2), p(3), p(4), p(5));
    // Both sides keep their own parentheses, so the OR terms cannot escape the in-use condition:
    // the result reads (JAE_STOP = :A_JAE_STOP) and ((...) OR (...)).
    q.where = q.where.isEmpty() ? terms : QStringLiteral("(") + q.where + QStringLiteral(") and ") + terms;
    const QString pattern = containsPattern(text, 150);
    for (int n = 1; n <= 5; ++n) q.params.insert(QStringLiteral("SJuso%1").arg(n), pattern);
    if (typeAhead) q.rows = 25;
    return q;
}

Footer footerByAggregate(db::Connection& conn, InUse inUse) {
    QString sql = QStringLiteral(
        "Select Count(JAEPUMCOUNT) J_COUNT,Sum(HEUNJAEGO) J_HEUNJAEGO,Sum(JAEGOJASAN) J_JASAN "
        "From JAEPUM");
    db::Params p;
    if (inUse != InUse::All) {
        sql += QStringLiteral(" Where JAE_STOP = ?");
        p << inUseValue(inUse);
    }
    const db::QueryResult r = conn.select(sql, p);
    Footer f;
    if (r.rows.empty()) return f;
    f.count = r.rows[0][0].toInt();
    f.stock = r.rows[0][1].toDouble();
    f.value = r.rows[0][2].toDouble();
    return f;
}

Footer footerOfRows(const db::Dataset& ds) {
    Footer f;
    if (!ds.isOpen()) return f;
    const int stock = ds.fieldIndex(QStringLiteral("HEUNJAEGO"));
    const int value = ds.fieldIndex(QStringLiteral("JAEGOJASAN"));
    f.count = ds.rowCount();
    for (int r = 0; r < f.count; ++r) {
        // A column the dataset lacks has a negative index and leaves its sum at 0, while the count
        // still holds.
        if (stock >= 0) f.stock += ds.valueAt(r, stock).toDouble();
        if (value >= 0) f.value += ds.valueAt(r, value).toDouble();
    }
    return f;
}

QString countText(int count) { return customers::hub::countText(count); }
QString numberText(double sum) { return customers::hub::totalText(sum); }

}  // namespace vimbo::products::browse
