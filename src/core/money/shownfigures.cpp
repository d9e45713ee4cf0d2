/*
 * Builds the SQL that shows a customer's receivable and a slip's running figures correctly even
 * while the stored columns wait to be recomputed. dueSql is the switch: for a customer with no
 * mark the stored column is shown, otherwise the figure is summed from the slips. A WalkRule says
 * which slips are read and whether sums are cut to won, and every builder takes it from the same
 * place so that their figures agree. Single figures use correlated subselects, while
 * customerSlipsSql covers a customer's whole list with window sums. A hook registered at program
 * start supplies these expressions for customer and slip column lists, using the cached column
 * names.
 */
#include "core/money/shownfigures.h"

#include <QHash>
#include <mutex>

#include "core/money/detail.h"
#include "core/money/walk.h"
#include "core/slips/slips.h"

namespace vimbo::money {

namespace {

// A program-owned constant as an SQL literal.
QString literal(const QString& s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// True for a slip (qualified by q) the walk reads.
QString readSql(const QString& q, const WalkRule& rule) {
    // An empty list means that no kind is excluded; the constant condition keeps the text usable
    // after AND.
    if (rule.kindTexts.isEmpty()) return QStringLiteral("1 = 1");
    QStringList texts;
    for (const QString& t : rule.kindTexts) texts << literal(t);
    return QStringLiteral("%1.JUNPU_GUBUN_S IN (%2)").arg(q, texts.join(QStringLiteral(", ")));
}

QString carriesSql(const QString& q) {
    return QStringLiteral("%1.JUNPU_GUBUN BETWEEN 3 AND 6").arg(q);
}

// A slip's effect on the balance, of a slip the walk reads.
QString effectSql(const QString& q) {
    // A slip outside the kind range adds 0 rather than being filtered out, so a slip the walk
    // reads can leave the balance alone and still count its pallets.
    return QStringLiteral("IIF(%1, COALESCE(%2.MISUPAY, 0), 0)").arg(carriesSql(q), q);
}

// A slip's pallets read as a whole number: the nearest, halves to even.
QString palletsSql(const QString& q) {
    const QString x = QStringLiteral("COALESCE(%1.TOP_N_3, 0)").arg(q);
    // ROUND takes halves away from zero, so exact halves go through x / 2 instead: 2.5 gives 2 *
    // ROUND(1.25) = 2 and 3.5 gives 2 * ROUND(1.75) = 4.
    return QStringLiteral("IIF(ABS(%1 - TRUNC(%1)) = 0.5, 2 * ROUND(%1 / 2), ROUND(%1))").arg(x);
}

// A running figure as the walk leaves it in a slip column that holds
// stored: left as it is where it already is the figure (an empty column
// counting as 0), else the figure, truncated to won by the standard walk. An
// empty T28N1 of a slip that carries the balance becomes 0 (emptyIsZero).
QString storedFigureSql(const QString& stored, const QString& figure, const WalkRule& rule,
                        bool truncates, bool emptyIsZero) {
    const QString kept = emptyIsZero ? QStringLiteral("COALESCE(%1, 0)").arg(stored) : stored;
    const QString written =
        truncates && rule.truncated ? QStringLiteral("TRUNC(%1)").arg(figure) : figure;
    // The comparison uses the figure before truncation. With a figure of 1000.5, a stored 1000.5
    // stays as it is, while a stored 900 gives 1000 under the standard walk. An empty column whose
    // figure is 0 stays NULL unless emptyIsZero is set.
    return QStringLiteral("IIF(COALESCE(%1, 0) = %2, %3, %4)").arg(stored, figure, kept, written);
}

// Slip s stands before slip q in balance order (or is q, with orSame): by
// date, then key; slips without a date first.
QString placedBeforeSql(const QString& s, const QString& q, bool orSame) {
    const QString cmp = orSame ? QStringLiteral("<=") : QStringLiteral("<");
    // When s has a date and q has none, no branch is true, so a dated slip never counts before an
    // undated one. Two slips of the same date with keys 10 and 12 stand in that order.
    return QStringLiteral(
               "(%1.PANMAEDATE < %2.PANMAEDATE OR (%1.PANMAEDATE = %2.PANMAEDATE AND "
               "%1.PANMAE_TOP_COUNT %3 %2.PANMAE_TOP_COUNT) OR (%1.PANMAEDATE IS NULL AND "
               "(%2.PANMAEDATE IS NOT NULL OR %1.PANMAE_TOP_COUNT %3 %2.PANMAE_TOP_COUNT)))")
        .arg(s, q, cmp);
}

// The columns of a table as the connection's database has them, in order,
// read again once the schema seen through the connection may have changed.
struct KnownColumns {
    int generation = -1;
    QStringList columns;
};
QStringList columnsOf(db::Connection& conn, const QString& table) {
    // The cache is shared by all connections and threads, so each access holds the lock. The lock
    // is released during the catalog query; two threads may then read the same table, and the
    // later insert simply replaces the earlier one.
    static std::mutex lock;
    static QHash<const db::Connection*, QHash<QString, KnownColumns>> known;
    {
        std::lock_guard<std::mutex> g(lock);
        const auto c = known.constFind(&conn);
        if (c != known.cend()) {
            const auto t = c->constFind(table);
            if (t != c->cend() && t->generation == conn.schemaGeneration()) return t->columns;
        }
    }
    KnownColumns k;
    // Taken before the query, so a schema change during the read leaves an outdated number here
    // and the next call reads the columns again.
    k.generation = conn.schemaGeneration();
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                    "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                     {table})
             .rows)
        k.columns << r[0].toString();
    std::lock_guard<std::mutex> g(lock);
    // Connected once per connection, while it has no entry yet. Dropping the entry on destruction
    // keeps a later connection at the same address from being given the old one's columns.
    if (!known.contains(&conn)) {
        const db::Connection* key = &conn;
        QObject::connect(&conn, &QObject::destroyed, [key] {
            std::lock_guard<std::mutex> g2(lock);
            known.remove(key);
        });
    }
    known[&conn].insert(table, k);
    return k.columns;
}

// Whether the database has the walk's marks (an older one before the
// sign-in's update has not: nothing there is due, the stored figures show).
bool marksThere(db::Connection& conn) {
    // A table that does not exist yields an empty column list, so the second test doubles as a
    // check that TOP_WALK_LEFT is there.
    return columnsOf(conn, QStringLiteral("PANMAETOP")).contains(QStringLiteral("TOP_WALK_DUE")) &&
           !columnsOf(conn, QStringLiteral("TOP_WALK_LEFT")).isEmpty();
}

// The rows of customers and slips as every "*" of theirs shows them.
const bool shownColumnsSet =
    (db::setShownColumns(
         [](db::Connection& conn, const QString& table, const QString& qualifier) -> QString {
             // Without the marks, dueSql would name a column and a table this database lacks and
             // the statement would fail, so no replacement list is offered.
             if (!marksThere(conn)) return {};
             if (table.compare(QLatin1String("GOGAEK"), Qt::CaseInsensitive) == 0)
                 return customerColumnsSql(conn, qualifier);
             if (table.compare(QLatin1String("PANMAETOP"), Qt::CaseInsensitive) == 0)
                 return slipColumnsSql(conn, qualifier);
             return {};
         }),
     true);

}  // namespace

// The standard walk cuts sums to won and reads only the listed kinds. Any other walk leaves
// kindTexts empty, which readSql takes as every slip, and keeps fractions. The pallet setting is
// consulted each time a rule is built.
WalkRule walkRule(BalanceWalk walk) {
    namespace K = JunPu_GuBun_Code;
    WalkRule r;
    r.walk = walk;
    r.truncated = walk == BalanceWalk::Standard;
    if (walk == BalanceWalk::Standard) {
        r.kindTexts << K::text(K::Sale) << K::text(K::Purchase) << K::text(K::Collection)
                    << K::text(K::Payment);
        // Pallet slips count towards the pallets held, never the balance.
        if (palletKeeping())
            r.kindTexts << K::text(K::OutPallet) << K::text(K::InPallet) << K::text(K::InOutPallet);
    }
    return r;
}

WalkRule sessionWalkRule() { return walkRule(detail::sessionBalanceWalk()); }

// TOP_WALK_DUE is compared with the customer's key, so it names the customer that is due. The key
// expression is inserted twice; a placeholder passed here therefore has to be bound twice.
QString dueSql(const QString& customerKey) {
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM PANMAETOP DUE_D WHERE DUE_D.TOP_WALK_DUE = %1) OR EXISTS "
               "(SELECT 1 FROM TOP_WALK_LEFT DUE_L WHERE DUE_L.GOGAEKCOUNT = %1))")
        .arg(customerKey);
}

QString receivableSql(const QString& customerKey) {
    return receivableSql(customerKey, sessionWalkRule());
}

QString receivableSql(const QString& customerKey, const WalkRule& rule) {
    QString sum = QStringLiteral("COALESCE(SUM(%1), 0)").arg(effectSql(QStringLiteral("MISU_S")));
    // The sum is truncated, not each slip: 100.6 + 100.6 gives 201, where cutting each slip first
    // would give 200.
    if (rule.truncated) sum = QStringLiteral("TRUNC(%1)").arg(sum);
    // A due customer without slips gets 0 from the aggregate, whereas the stored branch can give
    // NULL. The key expression ends up in the text four times, so a column reference of the outer
    // query suits it better than a placeholder.
    return QStringLiteral(
               "IIF(%1, (SELECT %2 FROM PANMAETOP MISU_S WHERE MISU_S.GOGAEKCOUNT = %3 AND %4), "
               "(SELECT MISU_G.TOTALMISUPAY FROM GOGAEK MISU_G WHERE MISU_G.GOGAEKCOUNT = %3))")
        .arg(dueSql(customerKey), sum, customerKey, readSql(QStringLiteral("MISU_S"), rule));
}

QString customerColumnsSql(db::Connection& conn, const QString& qualifier) {
    QStringList out;
    // Catalog order is kept and the computed column carries its old name, so readers by position
    // or by name find the same layout as with a plain "*".
    for (const QString& c : columnsOf(conn, QStringLiteral("GOGAEK")))
        out << (c == QLatin1String("TOTALMISUPAY")
                    ? receivableSql(qualifier + QStringLiteral(".GOGAEKCOUNT")) +
                          QStringLiteral(" AS TOTALMISUPAY")
                    : qualifier + QLatin1Char('.') + c);
    return out.join(QStringLiteral(", "));
}

QString shownCustomersSelect(db::Connection& conn) {
    return QStringLiteral("Select ") + customerColumnsSql(conn, QStringLiteral("GoGaek")) +
           QStringLiteral(" From GoGaek");
}

QString slipFigureSql(const QString& qualifier, SlipFigure figure) {
    return slipFigureSql(qualifier, figure, sessionWalkRule());
}

QString slipFigureSql(const QString& q, SlipFigure figure, const WalkRule& rule) {
    const char* column = figure == SlipFigure::Before  ? "TOPGITAN3"
                         : figure == SlipFigure::After ? "T28N1"
                                                       : "TOP_N_PALLET";
    const QString stored = QStringLiteral("%1.%2").arg(q, QLatin1String(column));
    const bool pallets = figure == SlipFigure::Pallets;
    // The sum over the customer's slips the walk reads up to this one, and
    // the figure the walk leaves of it: one aggregate, the sum taken once.
    const QString sum = QStringLiteral("COALESCE(SUM(%1), 0)")
                            .arg(pallets ? palletsSql(QStringLiteral("FIG_S"))
                                         : effectSql(QStringLiteral("FIG_S")));
    // Before sums strictly earlier slips; After and Pallets include the slip itself. With effects
    // of 1000, 500 and -300, the third slip has 1500 before and 1200 after. This subselect runs
    // for each slip shown, which customerSlipsSql avoids for long lists.
    QString computed =
        QStringLiteral(
            "(SELECT %1 FROM PANMAETOP FIG_S WHERE FIG_S.GOGAEKCOUNT = %2.GOGAEKCOUNT AND %3 AND "
            "%4)")
            .arg(storedFigureSql(stored, sum, rule, !pallets, figure == SlipFigure::After), q,
                 readSql(QStringLiteral("FIG_S"), rule),
                 placedBeforeSql(QStringLiteral("FIG_S"), q, figure != SlipFigure::Before));
    // A slip that does not carry the balance shows NULL for both balance figures once its customer
    // is due, whatever is stored. Pallets have no such limit.
    if (!pallets) computed = QStringLiteral("IIF(%1, %2, NULL)").arg(carriesSql(q), computed);
    // A slip the walk does not read keeps its stored figure even when the customer is due, because
    // the walk would not write to it.
    return QStringLiteral(
               "IIF(%1 AND %2, %3, (SELECT FIG_X.%4 FROM PANMAETOP FIG_X WHERE "
               "FIG_X.PANMAE_TOP_COUNT = %5.PANMAE_TOP_COUNT))")
        .arg(dueSql(q + QStringLiteral(".GOGAEKCOUNT")), readSql(q, rule), computed,
             QLatin1String(column), q);
}

// The expression comes without an alias, so it can also stand in a condition or a sort; callers
// building a select list add AS themselves.
QString slipColumnSql(const QString& qualifier, const QString& column) {
    const QString c = column.toUpper();
    if (c == QLatin1String("TOPGITAN3")) return slipFigureSql(qualifier, SlipFigure::Before);
    if (c == QLatin1String("T28N1")) return slipFigureSql(qualifier, SlipFigure::After);
    if (c == QLatin1String("TOP_N_PALLET")) return slipFigureSql(qualifier, SlipFigure::Pallets);
    return qualifier + QLatin1Char('.') + column;
}

// Splits at every comma and looks at the text after the last dot, so the list must hold plain
// column names, not function calls or aliases. A figure's own qualifier is replaced by the given
// one; other items pass through trimmed.
QString shownSlipColumns(const QString& columns, const QString& qualifier) {
    QStringList out;
    for (const QString& item : columns.split(QLatin1Char(','))) {
        const QString c = item.trimmed();
        const QString name = c.section(QLatin1Char('.'), -1).toUpper();
        if (name == QLatin1String("TOPGITAN3") || name == QLatin1String("T28N1") ||
            name == QLatin1String("TOP_N_PALLET"))
            out << slipColumnSql(qualifier, name) + QStringLiteral(" AS ") + name;
        else
            out << c;
    }
    return out.join(QStringLiteral(", "));
}

// The positions must match the order in which customerSlipsSql fills figures. Before they are
// filled, the stored column is returned.
QString CustomerSlipsSql::column(const QString& name) const {
    const QString c = name.toUpper();
    const int at = c == QLatin1String("TOPGITAN3")      ? 0
                   : c == QLatin1String("T28N1")        ? 1
                   : c == QLatin1String("TOP_N_PALLET") ? 2
                                                        : -1;
    return at >= 0 && at < figures.size() ? figures[at] : qualifier + QLatin1Char('.') + name;
}

QString slipColumnsSql(db::Connection& conn, const QString& qualifier) {
    // One rule serves all three figures, so they cannot differ in the kinds read or in truncation.
    const WalkRule rule = sessionWalkRule();
    QStringList out;
    for (const QString& c : columnsOf(conn, QStringLiteral("PANMAETOP"))) {
        if (c == QLatin1String("TOPGITAN3"))
            out << slipFigureSql(qualifier, SlipFigure::Before, rule) + QStringLiteral(" AS ") + c;
        else if (c == QLatin1String("T28N1"))
            out << slipFigureSql(qualifier, SlipFigure::After, rule) + QStringLiteral(" AS ") + c;
        else if (c == QLatin1String("TOP_N_PALLET"))
            out << slipFigureSql(qualifier, SlipFigure::Pallets, rule) + QStringLiteral(" AS ") + c;
        else
            out << qualifier + QLatin1Char('.') + c;
    }
    return out.join(QStringLiteral(", "));
}

// Computes the figures of all of a customer's slips in one ordered pass: an inner select keeps
// running sums, a second derives the figure before each slip, and the join to PANMAETOP supplies
// the stored columns.
CustomerSlipsSql customerSlipsSql(db::Connection& conn, const QString& q, const QString& customer,
                                  const QString& fromDate, bool fromInclusive) {
    const WalkRule rule = sessionWalkRule();
    CustomerSlipsSql out;
    // Whether the customer is due, looked up once for the whole statement;
    // the older slips are read (by the key FIG_DUE_C) only when it is.
    const QString due =
        QStringLiteral(
            "(SELECT FIG_Y.FIG_DUE, FIG_Y.FIG_C, IIF(FIG_Y.FIG_DUE = 1, FIG_Y.FIG_C, -1) AS "
            "FIG_DUE_C FROM (SELECT IIF(%1, 1, 0) AS FIG_DUE, CAST(%2 AS INTEGER) AS FIG_C FROM "
            "RDB$DATABASE) FIG_Y) FIG_Z")
            .arg(dueSql(customer), customer);
    // One entry for each place the customer expression appears in the text, in order: two inside
    // dueSql and one in the CAST. The date entries follow because the range comes later in the
    // statement.
    out.parameters << customer << customer << customer;
    QString range = QStringLiteral("FIG_S.GOGAEKCOUNT = FIG_Z.FIG_C");
    if (!fromDate.isEmpty()) {
        // The two operators are complements, so each dated slip falls in exactly one part. For a
        // due customer the older and undated slips are needed to start the sums correctly; they
        // also come out as rows, since this text does not drop them afterwards. Otherwise
        // FIG_DUE_C is -1 and the second part looks for that key instead.
        range = QStringLiteral(
                    "(FIG_S.GOGAEKCOUNT = FIG_Z.FIG_C AND FIG_S.PANMAEDATE %1 %2) OR "
                    "(FIG_S.GOGAEKCOUNT = FIG_Z.FIG_DUE_C AND (FIG_S.PANMAEDATE %3 %2 OR "
                    "FIG_S.PANMAEDATE IS NULL))")
                    .arg(fromInclusive ? QStringLiteral(">=") : QStringLiteral(">"), fromDate,
                         fromInclusive ? QStringLiteral("<") : QStringLiteral("<="));
        out.parameters << fromDate << fromDate;
    }
    // Ascending order puts NULL dates first in Firebird, which matches placedBeforeSql; the key
    // makes the order unique, so each slip gets its own running sum.
    const QString order = QStringLiteral("ORDER BY FIG_S.PANMAEDATE, FIG_S.PANMAE_TOP_COUNT");
    const QString read = readSql(QStringLiteral("FIG_S"), rule);
    // Unread slips stay as rows but add 0, leaving the sum unchanged across them. For a customer
    // that is not due every sum is 0, and the figures below ignore it.
    const QString walked =
        QStringLiteral(
            "SELECT FIG_S.PANMAE_TOP_COUNT AS FIG_KEY, FIG_S.PANMAEDATE AS FIG_DATE, "
            "FIG_Z.FIG_DUE, IIF(%1, 1, 0) AS FIG_READ, SUM(IIF(FIG_Z.FIG_DUE = 1 AND %1, %2, 0)) "
            "OVER (%3) AS FIG_AFTER, SUM(IIF(FIG_Z.FIG_DUE = 1 AND %1, %4, 0)) OVER (%3) AS "
            "FIG_PALLETS FROM %5 JOIN PANMAETOP FIG_S ON %6")
            .arg(read, effectSql(QStringLiteral("FIG_S")), order,
                 palletsSql(QStringLiteral("FIG_S")), due, range);
    out.qualifier = q;
    // The figure before a slip is the previous row's figure after it: sums of 1000, 1500 and 1200
    // give 0, 1000 and 1500. It needs an outer select because one window function cannot be nested
    // in another.
    out.from = QStringLiteral(
                   "(SELECT FIG_V.*, COALESCE(LAG(FIG_V.FIG_AFTER) OVER (ORDER BY FIG_V.FIG_DATE, "
                   "FIG_V.FIG_KEY), 0) AS FIG_BEFORE FROM (%1) FIG_V) FIG_W JOIN PANMAETOP%2 ON "
                   "%3.PANMAE_TOP_COUNT = FIG_W.FIG_KEY")
                   .arg(walked,
                        q.compare(QLatin1String("PANMAETOP"), Qt::CaseInsensitive) == 0
                            ? QString()
                            : QLatin1Char(' ') + q,
                        q);
    const QString shown = QStringLiteral("FIG_W.FIG_DUE = 1 AND FIG_W.FIG_READ = 1");
    // This order fixes the positions CustomerSlipsSql::column looks up.
    for (const char* c : {"TOPGITAN3", "T28N1", "TOP_N_PALLET"}) {
        const QString stored = q + QLatin1Char('.') + QLatin1String(c);
        const bool after = qstrcmp(c, "T28N1") == 0, pallets = qstrcmp(c, "TOP_N_PALLET") == 0;
        if (pallets)
            out.figures << QStringLiteral("IIF(%1, %2, %3)")
                               .arg(shown,
                                    storedFigureSql(stored, QStringLiteral("FIG_W.FIG_PALLETS"),
                                                    rule, false, false),
                                    stored);
        else
            out.figures << QStringLiteral("IIF(%1, IIF(%2, %3, NULL), %4)")
                               .arg(shown, carriesSql(q),
                                    storedFigureSql(stored,
                                                    after ? QStringLiteral("FIG_W.FIG_AFTER")
                                                          : QStringLiteral("FIG_W.FIG_BEFORE"),
                                                    rule, true, after),
                                    stored);
    }
    QStringList cols;
    for (const QString& c : columnsOf(conn, QStringLiteral("PANMAETOP"))) {
        // Relies on figures being complete, so this loop has to follow the one above. Only
        // computed expressions get an alias; a plain column already has its name.
        const QString shownColumn = out.column(c);
        cols << (shownColumn == q + QLatin1Char('.') + c
                     ? shownColumn
                     : shownColumn + QStringLiteral(" AS ") + c);
    }
    out.columns = cols.join(QStringLiteral(", "));
    return out;
}

// Passing the row's own key column lets the expression repeat it while the statement binds the
// customer key once. With tr, the read takes place in the caller's transaction.
double shownReceivable(db::Connection& conn, int customerKey, db::Transaction* tr) {
    const QVariant v = conn.scalar(QStringLiteral("SELECT %1 FROM GOGAEK G WHERE G.GOGAEKCOUNT = ?")
                                       .arg(receivableSql(QStringLiteral("G.GOGAEKCOUNT"))),
                                   {customerKey}, tr);
    return detail::num(v);
}

// Returned as a QVariant so that the NULL of a slip that carries no balance stays distinct from a
// figure of 0.
QVariant shownSlipFigure(db::Connection& conn, int slipKey, SlipFigure figure,
                         db::Transaction* tr) {
    return conn.scalar(QStringLiteral("SELECT %1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ?")
                           .arg(slipFigureSql(QStringLiteral("T"), figure)),
                       {slipKey}, tr);
}

}  // namespace vimbo::money
