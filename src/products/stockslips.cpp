/*
 * Builds slip headers and lines as lists of column and value pairs and inserts them in the
 * caller's transaction, without committing. The pairs are layered: defaults first, then the slip's
 * own values, then the audit stamp, with insertRow letting the last one win. writeStockSlipHeader
 * has to run before stockSlipLineDefaults, which reads the columns it returns.
 */
#include "products/stockslips.h"

#include <QStringList>

#include "core/db/fbconnection.h"
#include "core/session.h"
#include "core/slips/slips.h"
#include "core/stamps.h"

namespace vimbo::products {

void insertRow(db::Connection& conn, db::Transaction& tr, const QString& table,
               const NewRowValues& values) {
    // SQL refuses a column named twice in an INSERT, so repeats are folded: SURANG 0 followed by
    // SURANG 5 becomes one column with 5.
    std::vector<QString> order;
    QHash<QString, QVariant> byColumn;
    for (const auto& [column, value] : values) {
        if (!byColumn.contains(column)) order.push_back(column);
        byColumn.insert(column, value);
    }
    QStringList names, marks;
    db::Params params;
    for (const QString& c : order) {
        names << c;
        marks << QStringLiteral("?");
        params << byColumn.value(c);
    }
    // Table and column names go into the statement text as they are and only values are bound, so
    // names must come from constants in the code.
    conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params, &tr);
}

// The true asks for the stamp of a new row; updates of existing rows pass false.
void stampInserted(db::Connection& conn, NewRowValues& v) {
    const AuditStamp s = makeAuditStamp(conn, true);
    v.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    v.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    v.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    v.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
}

// An empty working date, or one not written as yyyy-MM-dd, parses as invalid and gives the
// fallback.
QDate workingDateOr(const QDate& fallback) {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : fallback;
}

QHash<QString, QVariant> writeStockSlipHeader(db::Connection& conn, db::Transaction& tr,
                                              const StockSlip& slip) {
    // Two dates are at work: the defaults and the slip number follow the working date, while
    // PANMAEDATE keeps the date the caller gave.
    const QDate today = workingDateOr(slip.date);
    NewRowValues h = customerSlipHeaderDefaults(conn, tr, slip.customerKey, today);
    // Kind and money side go together: a purchase is an expense, a sale an income.
    const int kind = slip.purchase ? JunPu_GuBun_Code::Purchase : JunPu_GuBun_Code::Sale;
    const int side = slip.purchase ? JunPu_GuBun_Code::Expense : JunPu_GuBun_Code::Income;
    h.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), slip.key);
    h.emplace_back(QStringLiteral("GOGAEKCOUNT"), slip.customerKey);
    h.emplace_back(QStringLiteral("PANMAEDATE"), slip.date);
    h.emplace_back(QStringLiteral("PANMAENAME"), slip.name);
    h.emplace_back(QStringLiteral("JUNPU_GUBUN"), kind);
    h.emplace_back(QStringLiteral("JUNPU_GUBUN_S"), JunPu_GuBun_Code::text(kind));
    h.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN"), side);
    h.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN_S"), JunPu_GuBun_Code::text(side));
    h.emplace_back(QStringLiteral("TOPGITAS3"), VAT_GuBun_Code::TaxFree);
    h.emplace_back(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT"), slip.warehouse);
    h.emplace_back(QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                   today.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') +
                       QString::number(slip.key));
    h.emplace_back(QStringLiteral("TOP_NO_STOCK"), slip.noStock ? 1 : 0);
    stampInserted(conn, h);
    insertRow(conn, tr, QStringLiteral("PANMAETOP"), h);
    // Later values replace earlier ones as in insertRow, so the lines copy what was really stored.
    QHash<QString, QVariant> values;
    for (const auto& [column, value] : h) values.insert(column, value);
    return values;
}

// The header's own date serves only as the fallback here. The header's key and warehouse are
// appended last so that they override the defaults and tie the line to its slip.
NewRowValues stockSlipLineDefaults(const QHash<QString, QVariant>& header) {
    NewRowValues l = newSlipLineDefaults(
        workingDateOr(header.value(QStringLiteral("PANMAEDATE")).toDate()),
        [&header](const QString& column) { return header.value(column); });
    l.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), header.value(QStringLiteral("PANMAE_TOP_COUNT")));
    l.emplace_back(QStringLiteral("JAE_JANGSO_NO"),
                   header.value(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT")));
    return l;
}

}  // namespace vimbo::products
