/*
 * Holds the small pieces the money routines build posts from. Columns gather in a ColumnValues
 * list through setColumn, so stamps and side copies can be laid over earlier values, and updateRow
 * turns such a list into one bound UPDATE. The sale or purchase rounding exists twice, in C++ for
 * single slips and as an SQL expression for set-based updates, and the two must stay in step.
 */
#include "core/money/detail.h"
#include "core/money/sidecopies.h"

#include "core/db/dataset.h"
#include "core/session.h"

namespace vimbo::money::detail {

QDate dateOf(const QVariant& v) {
    if (isEmpty(v)) return {};
    // Text goes through the default branch, cut to ten characters after trimming: "2024-03-05
    // 10:20:30" reads as 2024-03-05. Text that doesn't fit the pattern gives an invalid date, not
    // an error.
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return v.toDate();
        case QMetaType::QDateTime:
            return v.toDateTime().date();
        default:
            return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    }
}

QDate workingDate(db::Connection& conn) {
    QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) return d;
    return dateOf(conn.scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE")));
}

void setColumn(ColumnValues& cols, const QString& column, const QVariant& value) {
    for (auto& [c, v] : cols)
        if (c == column) {
            v = value;
            return;
        }
    cols.emplace_back(column, value);
}

void appendStamp(ColumnValues& cols, const AuditStamp& stamp) {
    setColumn(cols, QStringLiteral("LOGIN_NAME"), stamp.loginName);
    setColumn(cols, QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
    setColumn(cols, QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    setColumn(cols, QStringLiteral("DATA_EDIT_TIME"), stamp.time);
}

// The opposite side is set to 0, not left out, so a slip whose kind changed keeps no amounts on
// its former side. A kind that is neither sale nor purchase adds no columns.
void appendSideCopies(ColumnValues& cols, const QString& junpuGubunS, double supply, double vat) {
    const double g = wholeNumber(supply), v = wholeNumber(vat);
    if (junpuGubunS == JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale)) {
        setColumn(cols, QStringLiteral("MI_GONG"), 0.0);
        setColumn(cols, QStringLiteral("MI_VAT"), 0.0);
        setColumn(cols, QStringLiteral("PM_GONG"), g);
        setColumn(cols, QStringLiteral("PM_VAT"), v);
    } else if (junpuGubunS == JunPu_GuBun_Code::text(JunPu_GuBun_Code::Purchase)) {
        setColumn(cols, QStringLiteral("PM_GONG"), 0.0);
        setColumn(cols, QStringLiteral("PM_VAT"), 0.0);
        setColumn(cols, QStringLiteral("MI_GONG"), g);
        setColumn(cols, QStringLiteral("MI_VAT"), v);
    }
}

}  // namespace vimbo::money::detail

namespace vimbo::money {

std::vector<std::pair<QString, QVariant>> headerSideCopies(const QString& kindText, double supply,
                                                           double vat) {
    detail::ColumnValues cols;
    detail::appendSideCopies(cols, kindText, supply, vat);
    return cols;
}

}  // namespace vimbo::money

namespace vimbo::money::detail {

int updateRow(db::Connection& conn, db::Transaction& tr, const QString& table,
              const QString& keyColumn, const QVariant& key, const ColumnValues& cols) {
    // An empty SET list would not be valid SQL, so nothing is sent.
    if (cols.empty()) return 0;
    QStringList sets;
    db::Params params;
    for (const auto& [column, value] : cols) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    // Bound last, since the key's mark stands after those of the SET list.
    params << key;
    return conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                        params, &tr);
}

QString halfEvenSql(const QString& col) {
    const QString x = QStringLiteral("COALESCE(%1, 0)").arg(col);
    const QString f = QStringLiteral("FLOOR(%1)").arg(x);
    // On an exact half the ELSE adds the floor's remainder by 2: 2.5 gives 2 + 0 = 2, and 3.5
    // gives 3 + 1 = 4.
    return QStringLiteral(
               "(%2 + CASE WHEN %1 - %2 > 0.5 THEN 1 WHEN %1 - %2 < 0.5 THEN 0 "
               "ELSE %2 - 2 * FLOOR(%2 / 2) END)")
        .arg(x, f);
}

}  // namespace vimbo::money::detail
