/*
 * Builds the SQL for totals by salesperson and reshapes some of the results in memory. Group rows,
 * slips and ledger lines go through the one Grouping made here and the shared totals frame, while
 * the customer list, the carry-over table and the balance before the start put together a Select
 * of their own. The carry-over table and the balance before the start take a header's balance from
 * the same net() text, so their figures follow one formula. The ledger reads the balance first,
 * then the slips, then their lines, and passes the caller's transaction to each of these reads.
 * Nothing is kept between calls.
 */
#include "reports/salespersontotals.h"

#include <QHash>

#include "core/money/shownfigures.h"
#include "reports/lines.h"

namespace vimbo::reports {

namespace {

// The PT prefix ties this text to statements that read PANMAETOP under the alias PT, so a Select
// using it must name the table that way.
const QString kName = QStringLiteral("PT.TOP_DAMDANGNAME_S");

// Midnight at the start of the day. An end day is passed in as the day after and compared with
// "<", so slips with a time of day on the last day still count.
QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Describes a column of a result that is put together in memory; name and field are given the same
// text.
db::ColumnInfo column(const QString& name) {
    db::ColumnInfo c;
    c.name = c.field = name;
    return c;
}

// The name condition, NULL finding NULL.
void whereName(Select& s, const QVariant& name) {
    // In SQL a comparison with NULL is never true, so slips without a salesperson need IS NULL. An
    // empty name still goes through the parameter and does not fall into the NULL group.
    if (name.isNull()) {
        s.where(kName + QStringLiteral(" IS NULL"));
    } else {
        s.where(kName + QStringLiteral(" = :A_JIKWONNAME"));
        s.bind(QStringLiteral("A_JIKWONNAME"), name);
    }
}

// A header's net balance: receivable less payable, NULL amounts counting 0.
QString net() {
    // Each amount is coalesced on its own, because one NULL would turn the whole expression NULL
    // and SUM would then skip the header. With sales 100, collected 60, discount 10, purchases 30,
    // paid 5 and purchase discount 5, it gives (100 - 70) - (30 - 10) = 10. The outer brackets let
    // the text stand inside a CASE or a SUM.
    return QStringLiteral(
        "((COALESCE(PT.TOP_PANMAE_PAY, 0) - (COALESCE(PT.IBGUM_PAY1, 0) + COALESCE(PT.DCPAY_1, "
        "0))) - (COALESCE(PT.TOP_MAEIB_PAY, 0) - (COALESCE(PT.MAEIB_MISU_PAY, 0) + "
        "COALESCE(PT.DCPAY_2, 0))))");
}

}  // namespace

// The box condition is added by the frame only when the box holds text, and its parameter name
// must stay the same as the one written in the condition.
Grouping salespersonGrouping() {
    Grouping g;
    g.keys = {{kName, QStringLiteral("TOP_DAMDANGNAME_S")}};
    g.order = kName;
    g.boxCondition = QStringLiteral("(PT.TOP_DAMDANGNAME_S = :A_JIKWONNAME)");
    g.boxParam = QStringLiteral("A_JIKWONNAME");
    return g;
}

QString salespersonSlipColumns() {
    // The T_Chang column needs the warehouse table in the FROM list, which the frame adds when the
    // grouping's clauses include Warehouse. The ledger reads its slip values from this list by
    // name, so a column dropped here would be missing there too.
    return QStringLiteral(
        "PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN, PT.JUNPU_GUBUN_S, "
        "PT.PANMAENAME, PT.TOP_PANMAE_PAY, PT.IBGUM_PAY1, PT.DCPAY_1, PT.T28N1, PT.TOPGITAN3, "
        "PT.TOP_MAEIB_PAY, PT.MAEIB_MISU_PAY, PT.DCPAY_2, PT.GITAPAY4, PT.GITANAME1, "
        "PT.GITANAME2, PT.PANMAEPAY, PT.TOPGITAN2, PT.TOPGITAN1, PT.TOP_PANMAE_MISU_PAY, "
        "PT.TOP_MAEIB_MISU_PAY, PT.IBGUMPAY, PT.MISUPAY, PT.NMONEY, PT.NCACHE, PT.BANGK, "
        "PT.T32LOGI, PT.SAEGUM_PRINT, PT.PANMAE_TOP_JUNPU_NAME, PT.TOP_GOGAEKNAME, "
        "PT.TOP_GOGUBUN_S, PT.TOP_DAMDANGNAME_S, PT.TOP_GO_JIYEG_S, PT.TOP_CHAMGO_GUBUN_S, "
        "T_Chang.JAEGO_JANGSO_NAME, PT.LOGIN_NAME, PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE");
}

db::QueryResult salespersonSlips(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& box, const QVariant& name, db::Transaction* tr) {
    // The key list is matched by position with the grouping's keys, so it holds exactly one value.
    // A NULL name is passed on as it is and becomes an IS NULL condition. Ending the order on the
    // slip number makes it complete, which allows the rows to be sorted in memory.
    const QVariantList key{name};
    return groupSlips(conn, salespersonGrouping(), &key, filter, box, salespersonSlipColumns(),
                      QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"), tr);
}

db::QueryResult salespersonLines(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& box, db::Transaction* tr) {
    LineConditions extra;
    // A blank box adds no condition. The trimmed text is both tested and bound, so stray spaces do
    // not stop a name from matching.
    if (!box.trimmed().isEmpty()) {
        extra.conditions << QStringLiteral("(PT.TOP_DAMDANGNAME_S = :A_JIKWONNAME)");
        extra.params.insert(QStringLiteral("A_JIKWONNAME"), box.trimmed());
    }
    return periodLines(conn, filter, Period | Kind, extra,
                       QStringLiteral("PT.TOP_DAMDANGNAME_S, PT.TOP_GOGAEKNAME, PT.PANMAEDATE, "
                                      "PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"),
                       tr);
}

// An item's position is the sort number that salespersonCustomers switches on, so the two must be
// changed together.
QStringList customerSortItems() {
    return {QStringLiteral("영업담당순"), QStringLiteral("거래처명순"),
            QStringLiteral("총미수액순"), QStringLiteral("기간매출순"),
            QStringLiteral("기간매입순")};
}

db::QueryResult salespersonCustomers(db::Connection& conn, const TotalsFilter& filter,
                                     const QString& box, int sort, db::Transaction* tr) {
    // The same text serves as the select list and as the GROUP BY list. Its seven columns come
    // first in the result, which puts TOTALMISUPAY at 8, the period's sales at 9 and the purchases
    // at 10; the ORDER BY numbers below count on this.
    const QString groupBy = QStringLiteral(
        "GG.DAMDANGNAME_S, GG.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.TEL2_NO, GG.HANDPHON, "
        "GG.TOTAL_YEISIN_PAY");
    // The receivable as shown, which the customer's key decides.
    const QString shownTotal = money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT"));
    Select s;
    s.add(QStringLiteral("SELECT %1, %2 TOTALMISUPAY, COALESCE(SUM(PT.TOP_PANMAE_PAY), 0) "
                         "TOP_PANMAE_PAY, COALESCE(SUM(PT.TOP_MAEIB_PAY), 0) TOP_MAEIB_PAY")
              .arg(groupBy, shownTotal));
    s.add(QStringLiteral("FROM GOGAEK GG, PANMAETOP PT"));
    // An inner join: a customer without a slip in the chosen period and kind is not listed, and a
    // slip whose number finds no customer adds to nobody.
    s.where(QStringLiteral("(GG.GOGAEKCOUNT = PT.GOGAEKCOUNT)"));
    // Category and warehouse are left out. The Warehouse clause could not simply be added, as it
    // refers to T_Chang, which this FROM list does not have.
    appendConditions(s, filter, Period | Kind);
    if (!box.trimmed().isEmpty()) {
        // The customer's present salesperson, not the slip's copy.
        s.where(QStringLiteral("(GG.DAMDANGNAME_S = :A_JIKWONNAME)"));
        s.bind(QStringLiteral("A_JIKWONNAME"), box.trimmed());
    }
    s.add(QStringLiteral("GROUP BY ") + groupBy);
    // A sort number outside 1 to 4 falls to the default, by salesperson and then customer name,
    // which is also item 0 of customerSortItems.
    switch (sort) {
        case 1:
            s.add(QStringLiteral("ORDER BY GG.GOGAEKNAME, GG.DAMDANGNAME_S"));
            break;
        case 2:
            // By the receivable shown: a customer whose stored figure lags
            // stands where its slips put it.
            s.add(QStringLiteral("ORDER BY GG.DAMDANGNAME_S, 8"));
            break;
        case 3:
            s.add(QStringLiteral("ORDER BY 9"));  // the period's sales, ascending
            break;
        case 4:
            s.add(QStringLiteral("ORDER BY 10"));  // the period's purchases, ascending
            break;
        default:
            s.add(QStringLiteral("ORDER BY GG.DAMDANGNAME_S, GG.GOGAEKNAME"));
    }
    return run(conn, s, tr);
}

// Adds up the rows already read instead of asking the server again, so the totals belong to
// exactly the rows given. No rows give zeros.
CustomerListTotals customerListTotals(const db::QueryResult& rows) {
    CustomerListTotals t;
    t.count = int(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        t.sales += rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble();
        t.purchases += rows.value(r, QStringLiteral("TOP_MAEIB_PAY")).toDouble();
    }
    return t;
}

QStringList salespersonNames(db::Connection& conn) {
    QStringList out;
    // A NULL name comes out as an empty string, since the list holds plain text.
    for (const db::Row& r : conn.select(QStringLiteral("SELECT JIKWONNAME FROM JIKWON")).rows)
        out << r.at(0).toString();
    return out;
}

namespace {

// The order here is the order of the result columns in carryOverRows. JIB_TOP_GIGAN_MISU_JIB must
// stay last, because the balance to date is worked out from the last period column by its
// position.
const char* const kPeriodColumns[] = {
    "TOP_PANMAE_PAY", "IBGUM_PAY1",     "DCPAY_1",        "TOP_PANMAE_MISU_PAY",
    "TOP_MAEIB_PAY",  "MAEIB_MISU_PAY", "DCPAY_2",        "TOP_MAEIB_MISU_PAY",
    "JIB_TOP_P_M",    "JIB_TOP_S_J",    "JIB_TOP_PAY_DC", "JIB_TOP_GIGAN_MISU_JIB"};

// A header's part of each period column.
QString periodPart(const char* column) {
    // Wraps a header column so that a NULL amount counts 0 inside the differences below.
    auto c = [](const char* n) {
        return QStringLiteral("COALESCE(PT.%1, 0)").arg(QLatin1String(n));
    };
    const QString sales = c("TOP_PANMAE_PAY"), collected = c("IBGUM_PAY1"), dc1 = c("DCPAY_1"),
                  bought = c("TOP_MAEIB_PAY"), paid = c("MAEIB_MISU_PAY"), dc2 = c("DCPAY_2");
    const QString n = QString::fromLatin1(column);
    // The differences are worked out from the stored amounts, not read from the header's own
    // column of that name. Sales 100 with 60 collected and 10 discount give 100 - (60 + 10) = 30.
    if (n == QLatin1String("TOP_PANMAE_MISU_PAY"))
        return QStringLiteral("(%1 - (%2 + %3))").arg(sales, collected, dc1);
    if (n == QLatin1String("TOP_MAEIB_MISU_PAY"))
        return QStringLiteral("(%1 - (%2 + %3))").arg(bought, paid, dc2);
    if (n == QLatin1String("JIB_TOP_P_M")) return QStringLiteral("(%1 - %2)").arg(sales, bought);
    if (n == QLatin1String("JIB_TOP_S_J")) return QStringLiteral("(%1 - %2)").arg(collected, paid);
    if (n == QLatin1String("JIB_TOP_PAY_DC")) return QStringLiteral("(%1 - %2)").arg(dc1, dc2);
    // The period's net balance uses the same text as the balance before the start, so the two can
    // be added.
    if (n == QLatin1String("JIB_TOP_GIGAN_MISU_JIB")) return net();
    return c(column);
}

// A NULL turned into text would be empty and fall together with the empty name. The marker keeps
// the two groups apart, and its leading control character keeps it away from ordinary names.
QString nameKey(const QVariant& v) {
    return v.isNull() ? QStringLiteral("\x01null") : v.toString();
}

}  // namespace

db::QueryResult carryOverRows(db::Connection& conn, const TotalsFilter& filter,
                              db::Transaction* tr) {
    // Every name on any header, then one grouped statement for all of them:
    // the balance before the start and the period's sums, split by date.
    const db::QueryResult names = conn.select(
        QStringLiteral("SELECT TOP_DAMDANGNAME_S FROM PANMAETOP GROUP BY TOP_DAMDANGNAME_S "
                       "ORDER BY TOP_DAMDANGNAME_S"),
        {}, tr);
    // One pass over the headers fills both sides of the start date. For a period of 1 to 31 March,
    // a slip of 28 February goes into EJUN_MISU_PAY and one of 31 March 15:00 into the period
    // columns, while the other side adds 0 for it.
    QStringList cols{kName + QStringLiteral(" TOP_DAMDANGNAME_S"),
                     QStringLiteral("SUM(CASE WHEN PT.PANMAEDATE < :GDate1 THEN %1 ELSE 0 END) "
                                    "EJUN_MISU_PAY")
                         .arg(net())};
    for (const char* c : kPeriodColumns)
        cols << QStringLiteral("SUM(CASE WHEN PT.PANMAEDATE >= :GDate1 THEN %1 ELSE 0 END) %2")
                    .arg(periodPart(c), QLatin1String(c));
    Select s;
    s.add(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")));
    s.add(QStringLiteral("FROM PANMAETOP PT, JAE_CHANG_NAME T_Chang"));
    // Only the upper bound limits the rows. The Period clause is not used, because its lower bound
    // would remove the slips that make up the balance before the start.
    s.where(QStringLiteral("(PT.PANMAEDATE < :GDate2)"));
    s.bind(QStringLiteral("GDate1"), dayStart(filter.from));
    s.bind(QStringLiteral("GDate2"), dayStart(filter.to.addDays(1)));
    // The Warehouse clause also supplies the join between PANMAETOP and T_Chang. Without it, each
    // header would be counted once for each warehouse.
    appendConditions(s, filter, BaseKinds | Kind | Category | Warehouse);
    s.add(QStringLiteral("GROUP BY ") + kName);
    const db::QueryResult sums = run(conn, s, tr);
    // Finds the sums row of a name. A name whose slips are all filtered out has no entry here and
    // gets zeros below.
    QHash<QString, size_t> byName;
    for (size_t r = 0; r < sums.rows.size(); ++r) byName.insert(nameKey(sums.rows[r].at(0)), r);

    db::QueryResult out;
    // The columns are declared in the same order in which the loop below pushes the values, as the
    // cells are tied to them by position alone.
    out.columns.push_back(column(QStringLiteral("TOP_DAMDANGNAME_S")));
    out.columns.push_back(column(QStringLiteral("EJUN_MISU_PAY")));
    for (const char* c : kPeriodColumns) out.columns.push_back(column(QString::fromLatin1(c)));
    out.columns.push_back(column(QStringLiteral("JIB_TOP_GIGAN_SIL_MISU_JIB")));
    out.columns.push_back(column(QStringLiteral("TOTALMISUPAY")));
    for (const db::Row& n : names.rows) {
        db::Row row{n.at(0)};
        const auto it = byName.find(nameKey(n.at(0)));
        // Copies EJUN_MISU_PAY at 1 and the twelve period columns at 2 to 13, since position 0
        // holds the name.
        for (size_t c = 1; c <= std::size(kPeriodColumns) + 1; ++c)
            row.push_back(it == byName.end() ? 0.0 : sums.rows[*it].at(c).toDouble());
        // Balance to date: position 1 is the balance before the start and position 13 the period's
        // net balance. 500 before and 120 in the period give 620.
        row.push_back(row.at(1).toDouble() + row.at(std::size(kPeriodColumns) + 1).toDouble());
        // An empty cell for TOTALMISUPAY keeps the row as long as the column list.
        row.push_back(QVariant());
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Adds up the finished rows, the balance to date included, so the footer is the sum of what the
// rows carry.
CarryOverTotals carryOverTotals(const db::QueryResult& rows) {
    CarryOverTotals t;
    t.count = int(rows.rows.size());
    auto v = [&](size_t r, const char* c) {
        return rows.value(r, QString::fromLatin1(c)).toDouble();
    };
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        t.before += v(r, "EJUN_MISU_PAY");
        t.sales += v(r, "TOP_PANMAE_PAY");
        t.collected += v(r, "IBGUM_PAY1");
        t.dc1 += v(r, "DCPAY_1");
        t.purchases += v(r, "TOP_MAEIB_PAY");
        t.paid += v(r, "MAEIB_MISU_PAY");
        t.dc2 += v(r, "DCPAY_2");
        t.period += v(r, "JIB_TOP_GIGAN_MISU_JIB");
        t.toDate += v(r, "JIB_TOP_GIGAN_SIL_MISU_JIB");
    }
    return t;
}

// Takes only the start of the filter's period; its end plays no part. The group is chosen by name
// alone, without the box.
double balanceBefore(db::Connection& conn, const TotalsFilter& filter, const QVariant& name,
                     db::Transaction* tr) {
    Select s;
    s.add(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM PANMAETOP PT, JAE_CHANG_NAME T_Chang")
              .arg(net()));
    s.where(QStringLiteral("(PT.PANMAEDATE < :GDate1)"));
    s.bind(QStringLiteral("GDate1"), dayStart(filter.from));
    appendConditions(s, filter, BaseKinds | Kind | Category | Warehouse);
    whereName(s, name);
    // A sum without GROUP BY returns one row even when no slip matches, and COALESCE makes it 0,
    // so the first cell can be read directly.
    return run(conn, s, tr).rows.at(0).at(0).toDouble();
}

const QStringList& ledgerColumns() {
    // Built once and shared. The ledger finds its cells by looking names up here, with exact case,
    // so a name written in the ledger code must stand in this list.
    static const QStringList c{QStringLiteral("T_Count"),
                               QStringLiteral("S_Count"),
                               QStringLiteral("TOP_Date"),
                               QStringLiteral("TOP_GuBun"),
                               QStringLiteral("TOP_Go_Name"),
                               QStringLiteral("S_JP"),
                               QStringLiteral("S_GG"),
                               QStringLiteral("SuRang"),
                               QStringLiteral("DanGa"),
                               QStringLiteral("Hap"),
                               QStringLiteral("Top_Gong"),
                               QStringLiteral("Top_Vat"),
                               QStringLiteral("Top_Hap"),
                               QStringLiteral("Top_SuGumPay"),
                               QStringLiteral("Top_MAEIB_MISU_PAY"),
                               QStringLiteral("Top_DC_PAY"),
                               QStringLiteral("Top_DC_PAY_2"),
                               QStringLiteral("Top_Nu_Pay"),
                               QStringLiteral("Top_JUPU_GUBUN"),
                               QStringLiteral("Top_NO")};
    return c;
}

db::QueryResult salespersonLedger(db::Connection& conn, const TotalsFilter& filter,
                                  const QVariant& name, double groupBalance, db::Transaction* tr) {
    db::QueryResult out;
    for (const QString& c : ledgerColumns()) out.columns.push_back(column(c));
    const QStringList& names = ledgerColumns();
    // Cells are addressed by name, not by number, so the column order can change without touching
    // the code that fills the rows.
    auto index = [&](const char* c) { return size_t(names.indexOf(QString::fromLatin1(c))); };
    auto blank = [&] { return db::Row(size_t(names.size())); };

    const double before = balanceBefore(conn, filter, name, tr);
    double balance = 0;
    // The opening row appears only for a balance other than 0. The running balance starts from the
    // same figure, so the first slip carries on from it.
    if (before != 0) {
        db::Row r = blank();
        r[index("TOP_Date")] = QStringLiteral("이월");
        r[index("SuRang")] = r[index("DanGa")] = r[index("Hap")] = 0.0;
        r[index("Top_Nu_Pay")] = before;
        out.rows.push_back(std::move(r));
        balance = before;
    }
    // The group's own slips (not the list shown, which may lag behind).
    const db::QueryResult slips = salespersonSlips(conn, filter, {}, name, tr);
    const QVariantList key{name};
    // Reads the lines of the whole group in one statement instead of one per slip. They come
    // ordered by slip and line, so each slip's list below is already in print order.
    const db::QueryResult lines =
        slipLines(conn, salespersonGrouping(), &key, filter, {},
                  QStringLiteral("PT.PANMAE_TOP_COUNT, PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"), tr);
    // Maps a slip number to the positions of its lines in the result.
    QHash<int, std::vector<size_t>> linesOf;
    for (size_t l = 0; l < lines.rows.size(); ++l)
        linesOf[lines.value(l, QStringLiteral("PANMAE_TOP_COUNT")).toInt()].push_back(l);

    for (size_t i = 0; i < slips.rows.size(); ++i) {
        auto v = [&](const char* c) { return slips.value(i, QString::fromLatin1(c)); };
        // The kind is told by its stored text, spaces included, so the comparison must match it
        // exactly.
        const QString kind = v("JUNPU_GUBUN_S").toString();
        const bool sale = kind == QStringLiteral("판 매"),
                   purchase = kind == QStringLiteral("구 매");
        const bool collection = kind == QStringLiteral("수 금"),
                   payment = kind == QStringLiteral("지 불");
        // Other kinds get no row and do not move the running balance.
        if (!sale && !purchase && !collection && !payment) continue;
        const QString day = v("PANMAEDATE").toDateTime().date().toString(QStringLiteral("MM/dd"));
        const QString kindText = sale         ? QStringLiteral("매출")
                                 : purchase   ? QStringLiteral("매입")
                                 : collection ? QStringLiteral("수금")
                                              : QStringLiteral("지불");
        // Date, kind and customer are repeated on each row of a slip. The cells left empty are the
        // slip's totals, which are filled in once further down.
        auto start = [&] {
            db::Row r = blank();
            r[index("TOP_Date")] = day;
            r[index("TOP_GuBun")] = kindText;
            r[index("TOP_Go_Name")] = v("TOP_GOGAEKNAME");
            return r;
        };
        if (sale || purchase) {
            for (size_t l : linesOf.value(v("PANMAE_TOP_COUNT").toInt())) {
                auto lv = [&](const char* c) { return lines.value(l, QString::fromLatin1(c)); };
                db::Row r = start();
                r[index("S_JP")] =
                    lv("S_JAEPUM_NAME").toString() + QLatin1Char(' ') + lv("S_GUGAEK").toString();
                r[index("SuRang")] = lv("SURANG").toDouble();
                r[index("DanGa")] = lv("DANGA").toDouble();
                r[index("Hap")] = lv("PANMAEPAY").toDouble();
                out.rows.push_back(std::move(r));
            }
        }
        // A sale or purchase without lines gets a row of its own.
        if (!(sale || purchase) || linesOf.value(v("PANMAE_TOP_COUNT").toInt()).empty())
            out.rows.push_back(start());
        // The slip's totals go on its last row alone, so that they show once however many lines it
        // has. The reference holds because nothing more is pushed in this round.
        db::Row& last = out.rows.back();
        // Sales and collections count as positive, purchases and payments as negative. The sign
        // also decides whether the collected or the paid amount, and which of the two discounts,
        // is taken.
        const double sign = (sale || collection) ? 1.0 : -1.0;
        last[index("Top_Vat")] = sign * v("TOPGITAN1").toDouble();
        last[index("Top_Hap")] = sign * v("PANMAEPAY").toDouble();
        last[index("Top_SuGumPay")] =
            sign * (sign > 0 ? v("IBGUM_PAY1") : v("MAEIB_MISU_PAY")).toDouble();
        last[index("Top_DC_PAY")] = sign * (sign > 0 ? v("DCPAY_1") : v("DCPAY_2")).toDouble();
        // Keeps its stored sign and is not part of the running balance, which uses Top_SuGumPay
        // instead.
        last[index("Top_MAEIB_MISU_PAY")] = v("MAEIB_MISU_PAY").toDouble();
        // A sale of 110 with 50 collected and 10 discount adds 110 - (10 + 50) = 50. A purchase of
        // 40 with 15 paid adds -40 - (0 - 15) = -25, which leaves 25.
        balance += last[index("Top_Hap")].toDouble() -
                   (last[index("Top_DC_PAY")].toDouble() + last[index("Top_SuGumPay")].toDouble());
        last[index("Top_Nu_Pay")] = balance;
    }
    // The ledger closes on the group's balance up to the end of the period.
    if (out.rows.empty()) out.rows.push_back(blank());
    // Replaces the running figure on the last row, so the close follows the group row the caller
    // passed in: 300 before and a group balance of 75 close on 375. Without any row, the blank one
    // pushed above carries it.
    out.rows.back()[index("Top_Nu_Pay")] = before + groupBalance;
    return out;
}

}  // namespace vimbo::reports
