#include "customers/searchtable.h"

#include <QStringList>
#include <limits>

#include "core/db/dataset.h"

namespace vimbo::customers {

namespace {
constexpr int kSearchRowsShown = 25;

// The customers' rows of the search rows that meet where.
QString searchRowsSql(const QString& where) {
    return QStringLiteral(
               "Select G.* From GOGAEK_SEARCH S\nJoin GoGaek G On G.GOGAEKCOUNT = "
               "S.GOGAEKCOUNT\nWhere ") +
           where + QStringLiteral("\nOrder By S.GoGaekName, S.GOGAEKCOUNT");
}
}  // namespace

QString likeParam(const char* column, const char* param) {
    return QStringLiteral("(S.%1 like Cast(:%2 As VarChar(250)))")
        .arg(QLatin1String(column), QLatin1String(param));
}

SearchWhere anyOf(const SearchWhere& first, std::initializer_list<SearchAlternative> alts,
                  const QString& pattern) {
    SearchWhere w = first;
    QStringList sql{QStringLiteral("( ") + first.sql};
    for (const SearchAlternative& a : alts) {
        if (!a.on) continue;
        sql << QStringLiteral("OR ") + likeParam(a.column, a.param);
        w.params[QString::fromLatin1(a.param).toUpper()] = pattern;
    }
    sql << QStringLiteral(")");
    w.sql = sql.join('\n');
    return w;
}

SearchWhere nameOrColumns(const QVariant& namePattern, const QString& pattern,
                          const SearchColumns& c) {
    const SearchWhere name{
        QStringLiteral("(Upper(S.GoGaekName) like Upper(Cast(:SJuso1 As VarChar(250))))"),
        {{QStringLiteral("SJUSO1"), namePattern}}};
    return anyOf(name,
                 {
                     {c.code, "SAUP_GOGAEKNAME", "SJuso2"},
                     {c.remarks, "Gita1", "SJuso3"},
                     {c.representative, "SAUPNAME", "SJuso4"},
                     {c.tel, "Tel1", "SJuso5"},
                     {c.fax, "FAX", "SJuso8"},
                     {c.mobile, "HandPhon", "SJuso6"},
                     {c.memo, "MEMOTOP", "SJuso7"},
                 },
                 pattern);
}

int openFoundCustomers(db::Dataset& customers, const SearchWhere& where, bool limit25) {
    customers.close();
    customers.clearParams();
    for (auto it = where.params.cbegin(); it != where.params.cend(); ++it)
        customers.setParam(it.key(), it.value());
    db::Connection& conn = *customers.connection();
    // Read before the scan: customers added from here on have higher keys.
    const QVariant newestKey = conn.scalar(
        QStringLiteral("Select First 1 GOGAEKCOUNT From GoGaek Order By GOGAEKCOUNT Desc"), {},
        customers.transaction());
    // A scan without order that stops at the first matches beyond a list's
    // worth. With few matches their keys are all there is: the rows are read
    // by key. With many, the name index is walked (and stops after the rows
    // shown when limited); with few it would walk every customer to find them.
    const db::NamedSql probe = db::parseNamedParams(
        QStringLiteral("Select First %1 S.GOGAEKCOUNT From GOGAEK_SEARCH S\nWhere ")
            .arg(kSearchRowsShown + 1) +
        where.sql);
    db::Params params;
    for (const QString& name : probe.names) params << where.params.value(name);
    const db::QueryResult found = conn.select(probe.sql, params, customers.transaction());
    QString sql;
    if (int(found.rows.size()) <= kSearchRowsShown) {
        // Customers added after the search are tested too: a later re-open of
        // the list finds them as a new search would.
        QString keys = QStringLiteral("S.GOGAEKCOUNT > :SKeyAbove");
        customers.setParam(QStringLiteral("SKeyAbove"),
                           newestKey.isNull() ? std::numeric_limits<int>::min() : newestKey);
        QStringList marks;
        for (size_t i = 0; i < found.rows.size(); ++i) {
            const QString name = QStringLiteral("SKey%1").arg(i + 1);
            marks << QLatin1Char(':') + name;
            customers.setParam(name, found.rows[i][0]);
        }
        if (!marks.isEmpty())
            keys = QStringLiteral("S.GOGAEKCOUNT In (%1) Or ").arg(marks.join(", ")) + keys;
        sql = searchRowsSql(QLatin1Char('(') + keys + QStringLiteral(")\nAnd ") + where.sql);
    } else {
        sql = searchRowsSql(where.sql);
        if (limit25) sql += QStringLiteral("\nRows %1").arg(kSearchRowsShown);
    }
    customers.setSelectSql(sql);
    customers.open();
    return customers.rowCount();
}

}  // namespace vimbo::customers
