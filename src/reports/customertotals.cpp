#include "reports/customertotals.h"

#include <firebird/Interface.h>

#include "core/db/dataset.h"
#include "core/money/rounding.h"
#include "reports/lines.h"

namespace vimbo::reports {

namespace {

const QString kNameCondition = QStringLiteral("(GG.GOGAEKNAME = :A_GoGaekName)");
const QString kNameParam = QStringLiteral("A_GoGaekName");
const QString kCustomerJoin = QStringLiteral("(GG.GOGAEKCOUNT = PT.GOGAEKCOUNT)");

QString sumOf(const char* column) {
    return QStringLiteral("COALESCE(SUM(PT.%1), 0) %1").arg(QLatin1String(column));
}

bool filled(const QString& name) { return !name.trimmed().isEmpty(); }

}  // namespace

Grouping customerGrouping() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.GOGAEKCOUNT"), QStringLiteral("GOGAEKCOUNT")},
              {QStringLiteral("GG.GOGAEKNAME"), QStringLiteral("GOGAEKNAME")},
              {QStringLiteral("GG.TEL1"), QStringLiteral("TEL1")},
              {QStringLiteral("GG.FAX"), QStringLiteral("FAX")},
              {QStringLiteral("GG.TOTALMISUPAY"), QStringLiteral("TOTALMISUPAY")}};
    g.tables = QStringLiteral(", GOGAEK GG");
    g.conditions = {kCustomerJoin};
    g.extraSums = {QStringLiteral("GG.TOTALMISUPAY JIB_TOP_TOTAL_JIB"),
                   sumOf("PM_GONG"),
                   sumOf("PM_VAT"),
                   sumOf("MI_GONG"),
                   sumOf("MI_VAT"),
                   sumOf("TOPGITAN2"),
                   sumOf("TOPGITAN1")};
    g.order = QStringLiteral("GG.GOGAEKNAME, PT.GOGAEKCOUNT");
    g.boxCondition = kNameCondition;
    g.boxParam = kNameParam;
    return g;
}

db::QueryResult customerRows(db::Connection& conn, const TotalsFilter& filter,
                             const QString& name, db::Transaction* tr) {
    return groupRows(conn, customerGrouping(), filter, name, tr);
}

double carriedOverWholeWon(const CarriedOver& c) { return roundHalfEven(c.slips) + c.opening; }

QString customerSlipColumns() {
    return ledgers::ledger::slipColumns() +
           QStringLiteral(", PT.PM_GONG, PT.PM_VAT, PT.MI_GONG, PT.MI_VAT, PT.SAEGUM_PRINT, "
                          "PT.T32LOGI, PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE, "
                          "PT.SEVER_DATA_IN_DATE, PT.TOP_GOGAEKNAME");
}

namespace {

const QString kSlipOrder = QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");

Select slipsOf(const TotalsFilter& f, const QString& name, const QString& columns,
               const QString& order, const QString& moreTables, QStringList moreConditions) {
    moreConditions << QStringLiteral("(PT.GOGAEKCOUNT = :GOGAEKCOUNT)");
    return slipsSelect(customerGrouping(), nullptr, f, name, columns, order, moreTables,
                       moreConditions);
}

}  // namespace

Select customerSlipsSelect(const TotalsFilter& f, const QString& name) {
    return slipsOf(f, name, customerSlipColumns(), kSlipOrder, {}, {});
}

db::QueryResult customerSlips(db::Connection& conn, const TotalsFilter& f, const QString& name,
                              int customerKey, db::Transaction* tr) {
    Select s = customerSlipsSelect(f, name);
    s.bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    return run(conn, s, tr);
}

Select productQuantitiesSelect(const TotalsFilter& f, const QString& name, QuantityList list) {
    static const char* const sums[] = {
        "MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG",
        "MAEIB_BANCHUL_SURANG", "J_MAEIB_DANGA_SUN",    "MAECHUL_GIBUN_PAY",
        "MAECHUL_BANIB_PAY",    "MAEIB_GIBUN_PAY",      "MAEIB_BANCHUL_PAY"};
    const bool totals = list == QuantityList::Totals;
    QString keys, order;
    switch (list) {
        case QuantityList::PerProduct:
            keys = QStringLiteral("PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                                  "PS_1.S_COLOR, PS_1.S_DANWI");
            order = QStringLiteral("PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, PS_1.JAEPUMCOUNT, "
                                   "PS_1.S_COLOR, PS_1.S_DANWI");
            break;
        case QuantityList::PerPrice:
            keys = QStringLiteral("PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                                  "PS_1.DANGA, PS_1.S_COLOR, PS_1.S_DANWI");
            order = QStringLiteral("PS_1.JAEPUMCOUNT, PS_1.S_JAEPUM_NAME, PS_1.S_GUGAEK, "
                                   "PS_1.S_COLOR, PS_1.S_DANWI, PS_1.DANGA");
            break;
        case QuantityList::Totals:
            keys = order = QStringLiteral("PS_1.SAE_GO_COUNT");
            break;
    }
    QStringList columns{keys};
    if (totals) columns << QStringLiteral("COUNT(PS_1.JAEPUMCOUNT) TJAEPUMCOUNT");
    for (const char* c : sums)
        columns << QStringLiteral("COALESCE(SUM(PS_1.%1), 0) %1").arg(QLatin1String(c));
    Select s;
    s.add(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM PANMAE PS_1, PANMAETOP PT, JAE_CHANG_NAME T_Chang") +
          (totals ? QStringLiteral(", GOGAEK GG") : QString()));
    s.where(QStringLiteral("(PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT)"));
    // The warehouse by the slip's number, as the slip list takes it.
    appendConditions(s, f, Period | Kind | Category | Warehouse);
    s.where(QStringLiteral("(PS_1.SAE_GO_COUNT = :GOGAEKCOUNT)"));
    if (totals) s.where(kCustomerJoin);
    if (filled(name))
        s.where(totals ? kNameCondition : QStringLiteral("(PT.TOP_GOGAEKNAME = :A_GoGaekName)"))
            .bind(kNameParam, name.trimmed());
    s.add(QStringLiteral("GROUP BY ") + keys + QStringLiteral(" ORDER BY ") + order);
    return s;
}

db::QueryResult productQuantities(db::Connection& conn, const TotalsFilter& f,
                                  const QString& name, int customerKey, QuantityList list,
                                  db::Transaction* tr) {
    Select s = productQuantitiesSelect(f, name, list);
    s.bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    return run(conn, s, tr);
}

QString customerSearchSelect() {
    return QStringLiteral("SELECT * FROM GOGAEK WHERE (GOGAEKNAME LIKE :A_SJuso1) OR "
                          "(SAUP_GOGAEKNAME LIKE :A_SJuso1) ORDER BY GOGAEKNAME");
}

QString slipLinesSelect() {
    return QStringLiteral("SELECT %1 FROM PANMAE PS_1 WHERE PS_1.PANMAE_TOP_COUNT = "
                          ":PANMAE_TOP_COUNT ORDER BY %2")
        .arg(slipLineColumns(), kLineOrder);
}

db::QueryResult customerLines(db::Connection& conn, const TotalsFilter& f, const QString& name,
                              db::Transaction* tr) {
    LineConditions extra;
    if (filled(name)) {
        // The name copied onto the slip: a renamed customer's old slips keep theirs.
        extra.conditions << QStringLiteral("(PT.TOP_GOGAEKNAME = :A_GoGaekName)");
        extra.params.insert(kNameParam, name.trimmed());
    }
    return periodLines(conn, f, Period | Kind, extra,
                       QStringLiteral("PT.TOP_GOGAEKNAME, PT.PANMAEDATE, PS_1.PANMAE_COUNT, "
                                      "PS_1.PANMAE_NO"),
                       tr);
}

namespace {

const char* const kSplitAmounts[] = {"EJUN_MISU_PAY", "TOP_PANMAE_PAY",  "IBGUM_PAY1",
                                     "DCPAY_1",       "TOP_MAEIB_PAY",   "MAEIB_MISU_PAY",
                                     "DCPAY_2",       "JIB_TOP_GIGAN_MISU_JIB",
                                     "JIB_TOP_GIGAN_SIL_MISU_JIB", "TOTALMISUPAY"};

db::ColumnInfo column(const QString& name, unsigned type) {
    db::ColumnInfo c;
    c.name = c.field = name;
    c.type = type;
    return c;
}

}  // namespace

db::QueryResult moneySplit(db::Connection& conn, const TotalsFilter& f, const QString& name,
                           MoneySide side, db::Transaction* tr) {
    const bool sales = side == MoneySide::Sales;
    Grouping g;
    for (const char* c : {"GOGAEKNAME", "TEL1", "SAUP_GOGAEKNAME", "DAMDANGNAME_S", "SAUPNO",
                          "TOTALMISUPAY", "GOGUBUN_S", "SAUPNAME"})
        g.keys.push_back({QStringLiteral("GG.") + QLatin1String(c), QLatin1String(c)});
    g.keys.push_back({QStringLiteral("PT.GOGAEKCOUNT"), QStringLiteral("GOGAEKCOUNT")});
    g.tables = QStringLiteral(", GOGAEK GG");
    g.conditions = {kCustomerJoin,
                    sales ? QStringLiteral("(PT.JUNPU_GUBUN = 3 OR PT.JUNPU_GUBUN = 5)")
                          : QStringLiteral("(PT.JUNPU_GUBUN = 4 OR PT.JUNPU_GUBUN = 6)")};
    g.extraSums = {sumOf("NMONEY"), sumOf("NCACHE"), sumOf("BANGK")};
    g.clauses = Period;  // no kind, category or warehouse list acts here
    g.boxCondition = kNameCondition;
    g.boxParam = kNameParam;
    g.order = sales ? QStringLiteral("GG.GOGAEKNAME, GG.SAUPNO, PT.GOGAEKCOUNT")
                    : QStringLiteral("PT.GOGAEKCOUNT");
    const db::QueryResult in = groupRows(conn, g, f, name, tr);

    db::QueryResult out;
    const QStringList texts{QStringLiteral("GOGAEKNAME"),     QStringLiteral("TEL1"),
                            QStringLiteral("SAUP_GOGAEKNAME"), QStringLiteral("DAMDANGNAME"),
                            QStringLiteral("SAUPNO"),          QStringLiteral("SAUPNAME"),
                            QStringLiteral("GOGUBUN_S")};
    out.columns.push_back(column(QStringLiteral("GOGAEKCOUNT"), SQL_LONG));
    for (const QString& t : texts) out.columns.push_back(column(t, SQL_VARYING));
    for (const char* a : kSplitAmounts) out.columns.push_back(column(QLatin1String(a), SQL_DOUBLE));
    for (const char* a : {"NMONEY", "NCACHE", "BANGK"})
        out.columns.push_back(column(QLatin1String(a), SQL_DOUBLE));

    auto num = [&](size_t r, const char* c) { return in.value(r, QLatin1String(c)).toDouble(); };
    for (size_t r = 0; r < in.rows.size(); ++r) {
        db::Row row;
        row.push_back(in.value(r, QStringLiteral("GOGAEKCOUNT")));
        for (const QString& t : texts)
            row.push_back(in.value(r, t == QStringLiteral("DAMDANGNAME")
                                          ? QStringLiteral("DAMDANGNAME_S")
                                          : t));
        const double sale = num(r, "TOP_PANMAE_PAY"), got = num(r, "IBGUM_PAY1"),
                     dc1 = sales ? num(r, "DCPAY_1") : 0.0, buy = num(r, "TOP_MAEIB_PAY"),
                     paid = num(r, "MAEIB_MISU_PAY"), dc2 = num(r, "DCPAY_2");
        const double net = (sale - (got + dc1)) - (buy - (paid + dc2));
        const double amounts[] = {0.0, sale, got, dc1, buy, paid, dc2, net, net,
                                  num(r, "TOTALMISUPAY")};
        bool any = false;
        for (double a : amounts) {
            row.push_back(a);
            any = any || a != 0;
        }
        if (!any) continue;  // cash, card and bill are not looked at
        for (const char* a : {"NMONEY", "NCACHE", "BANGK"}) row.push_back(num(r, a));
        out.rows.push_back(std::move(row));
    }
    return out;
}

MoneySplitTotals moneySplitTotals(const db::QueryResult& rows) {
    MoneySplitTotals t;
    t.count = int(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        auto v = [&](const char* c) { return rows.value(r, QLatin1String(c)).toDouble(); };
        t.sales += v("TOP_PANMAE_PAY");
        t.collected += v("IBGUM_PAY1");
        t.salesDc += v("DCPAY_1");
        t.purchases += v("TOP_MAEIB_PAY");
        t.paid += v("MAEIB_MISU_PAY");
        t.purchaseDc += v("DCPAY_2");
        t.cash += v("NMONEY");
        t.card += v("NCACHE");
        t.bill += v("BANGK");
    }
    return t;
}

ledgers::ledger::LedgerRun customerLedger(db::Connection& conn, const TotalsFilter& f, const QString& name,
                                 int customerKey, int layout) {
    Select slips = slipsOf(f, name, ledgers::ledger::slipColumns(), {}, {}, {});
    Select lines = slipsOf(f, name, ledgers::ledger::lineColumns(), {}, QStringLiteral(", PANMAE PS"),
                           {QStringLiteral("(PS.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT)")});
    for (Select* s : {&slips, &lines}) s->bind(QStringLiteral("GOGAEKCOUNT"), customerKey);
    ledgers::ledger::LedgerRequest rq;
    rq.customerKey = customerKey;
    rq.from = f.from;
    rq.to = f.to;
    rq.layout = layout;
    rq.style = ledgers::ledger::Style::TotalsPrint;
    rq.source = ledgers::ledger::SlipSource{db::parseNamedParams(slips.sql).sql, positionalParams(slips),
                                   db::parseNamedParams(lines.sql).sql, positionalParams(lines)};
    return ledgers::ledger::buildLedger(conn, rq);
}

}  // namespace vimbo::reports
