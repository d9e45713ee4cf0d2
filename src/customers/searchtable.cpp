#include "customers/searchtable.h"

#include <QStringList>

namespace vimbo::customers {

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

QString searchRowsSql(const QString& where) {
    return QStringLiteral(
               "Select G.* From GOGAEK_SEARCH S\nJoin GoGaek G On G.GOGAEKCOUNT = "
               "S.GOGAEKCOUNT\nWhere ") +
           where + QStringLiteral("\nOrder By S.GoGaekName, S.GOGAEKCOUNT");
}

}  // namespace vimbo::customers
