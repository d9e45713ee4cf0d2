#include "customers/hubqueries.h"

#include "core/db/codec.h"
#include "core/displayformat.h"
#include "core/money/balance.h"
#include "core/settings.h"

namespace vimbo::customers::hub {

namespace {

const QString kOrders[] = {QStringLiteral("GOGAEKCOUNT Desc"), QStringLiteral("GOGAEKCOUNT"),
                           QStringLiteral("GoGaekName"), QStringLiteral("SAUP_GOGAEKNAME")};

// The slips a list shows: not being written, not income or expense.
const QString kListWhere = QStringLiteral(
    "(GoGaekCount = :GoGaekCount) And (PanMaeName <> :Top_PanMaeName or PanMaeName is Null) "
    "And (JUNPU_GUBUN > 2)");

// The slips the newest-100 cut counts, newest first; a NULL name or kind text
// is not counted.
QString cutSlip(int rowNumber) {
    return QStringLiteral(
               "(Select PANMAEDATE From PanMaeTop Where (GoGaekCount = :GoGaekCount) And "
               "(PanMaeName <> :Top_PanMaeName) And (JunPU_GuBun_S <> :Top_GuBun_1) And "
               "(JunPU_GuBun_S <> :Top_GuBun_2) Order By PanMaeDate Desc,PANMAE_TOP_COUNT Desc "
               "Rows %1 To %1)")
        .arg(rowNumber);
}

void setSlipParams(db::Dataset& ds) {
    ds.setParam(QStringLiteral("Top_PanMaeName"), kSlipWritingMark);
    ds.setParam(QStringLiteral("Top_GuBun_1"), QStringLiteral("지 출"));
    ds.setParam(QStringLiteral("Top_GuBun_2"), QStringLiteral("수 입"));
}

QString slipOrder(bool oldestFirst) {
    return oldestFirst ? QStringLiteral("PanMaeDate ,PANMAE_TOP_COUNT")
                       : QStringLiteral("PanMaeDate Desc,PANMAE_TOP_COUNT Desc");
}

db::Dataset& ds(TDM1& dm, const char* name) { return *dm.dataset(QString::fromLatin1(name)); }

}  // namespace

QString customerOrder(int item) { return kOrders[item >= 0 && item <= 3 ? item : 0]; }

QString showAllOrder(int setting) {
    return setting >= 1 && setting <= 4 ? kOrders[setting - 1] : QString();
}

ListShape openerCustomerList(int setting) {
    switch (setting) {
        case 1:
            return {kOrders[0], 50};
        case 2:
            return {kOrders[1], 50};
        case 3:
            return {kOrders[2], 1500};
        case 4:
            return {kOrders[3], 1500};
        default:
            return {};
    }
}

QStringList filterValues(db::Connection& conn, FilterKind kind) {
    QString sql;
    switch (kind) {
        case FilterKind::Category:
            sql = QStringLiteral("Select GOSELECT From GO_GUBUN");
            break;
        case FilterKind::Salesperson:
            sql = QStringLiteral("Select JIKWONNAME From JIKWON");
            break;
        case FilterKind::Region:
            sql = QStringLiteral("Select GO_JIYEG_NAME From GO_JIYEG_GUBUN");
            break;
    }
    QStringList out{kAllRows};
    for (const db::Row& r : conn.select(sql).rows) out << r.at(0).toString();
    return out;
}

void openCustomerList(TDM1& dm, FilterKind kind, const QString& value, int orderItem) {
    db::Dataset& go = ds(dm, "Go_Query1");
    QString where;
    QHash<QString, QVariant> params;
    if (!value.isEmpty() && value != kAllRows) {
        switch (kind) {
            case FilterKind::Category:
                where = QStringLiteral("(GOGUBUN_S = :A_GOGUBUN) ");
                params.insert(QStringLiteral("A_GOGUBUN"), value);
                break;
            case FilterKind::Salesperson:
                where = QStringLiteral("(DAMDANGNAME_S = :A_DAMDANGNAME) ");
                params.insert(QStringLiteral("A_DAMDANGNAME"), value);
                break;
            case FilterKind::Region:
                where = QStringLiteral("(GO_JIYEG_S = :A_GO_JIYEG) ");
                params.insert(QStringLiteral("A_GO_JIYEG"), value);
                break;
        }
    }
    dm.Open_Select(&go, QStringLiteral("GoGaek"), QStringLiteral("*"), where, {},
                   customerOrder(orderItem), 0, params);
}

void openAllCustomers(TDM1& dm, int setting) {
    dm.Open_Select(&ds(dm, "Go_Query1"), QStringLiteral("GoGaek"), QStringLiteral("*"), {}, {},
                   showAllOrder(setting), 0);
}

void openOpenerCustomers(TDM1& dm, int setting) {
    const ListShape shape = openerCustomerList(setting);
    dm.Open_Select(&ds(dm, "Go_Query1"), QStringLiteral("GoGaek"), QStringLiteral("*"), {}, {},
                   shape.order, shape.rows);
}

void reloadSlipList(TDM1& dm, bool oldestFirst) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    db::Dataset& go = ds(dm, "Go_Query1");
    if (!go.isOpen() || go.isEmpty()) {
        dm.Open_Select(&top, QStringLiteral("PanMaeTop"), QStringLiteral("*"),
                       QStringLiteral("(GoGaekCount = -123)"), {}, {}, 0);
        return;
    }
    // The cut is part of the statement, so that the master-detail reopen on
    // another customer computes that customer's own cut.
    const QString cut = cutSlip(100), newest = cutSlip(1);
    const QString kept = QStringLiteral("(") + cut + QStringLiteral(" is Null or PANMAEDATE > ") +
                         cut + QStringLiteral(" or (PANMAEDATE >= ") + cut +
                         QStringLiteral(" and ") + newest + QStringLiteral(" = ") + cut +
                         QStringLiteral("))");
    const QString where = kListWhere + QStringLiteral(" And ") + kept;
    QString order = slipOrder(oldestFirst);
    if (!oldestFirst) {
        // Newest first, the kept slips are the first rows of the index walk:
        // stopping after as many rows as are kept (at most 100, counted once
        // from the cut date on) spares the walk through every older slip of the
        // customer. With nothing kept the walk reads on and finds nothing.
        order += QStringLiteral("\nRows (Select Case When ") + cut +
                 QStringLiteral(" Is Null Then 100 Else MaxValue(1, (Select Count(*) From "
                                "(Select 1 As KEPT From PanMaeTop Where ") +
                 where + QStringLiteral(" And PANMAEDATE >= ") + cut +
                 QStringLiteral(" Order By ") + slipOrder(false) +
                 QStringLiteral(" Rows 100))) End From RDB$DATABASE)");
    }
    top.clearParams();
    setSlipParams(top);
    dm.Open_Select(&top, QStringLiteral("PanMaeTop"), QStringLiteral("*"), where, {}, order, 0);
    if (oldestFirst && top.isOpen()) top.last();
}

void reloadAllSlips(TDM1& dm, bool oldestFirst) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    top.clearParams();
    setSlipParams(top);
    dm.Open_Select(&top, QStringLiteral("PanMaeTop"), QStringLiteral("*"), kListWhere, {},
                   slipOrder(oldestFirst), 0);
    if (oldestFirst && top.isOpen()) top.last();
}

void openOpenerSlips(TDM1& dm, bool oldestFirst) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    top.clearParams();
    setSlipParams(top);
    dm.Open_Select(&top, QStringLiteral("PanMaeTop"), QStringLiteral("*"), kListWhere, {},
                   slipOrder(oldestFirst), oldestFirst ? 0 : 300);
    if (oldestFirst && top.isOpen()) top.last();
}

void reloadLines(TDM1& dm) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    if (!top.isOpen()) return;
    db::Dataset& lines = ds(dm, "SaeBu_Query1");
    lines.close();
    lines.clearParams();
    if (!top.isEmpty()) {
        lines.setSelectSql(
            QStringLiteral("Select * From PanMae\nWhere (PANMAE_TOP_COUNT = "
                           ":A_PANMAE_TOP_COUNT)\nOrder By PanMae_No,PANMAE_COUNT"));
        lines.setParam(QStringLiteral("A_PANMAE_TOP_COUNT"),
                       top.value(QStringLiteral("PANMAE_TOP_COUNT")));
    } else {
        lines.setSelectSql(
            QStringLiteral("Select * From PanMae\nWhere (PANMAE_TOP_COUNT = -123)\nOrder By "
                           "PanMae_No,PANMAE_COUNT"));
    }
    lines.open();
}

bool oldestFirst() { return settings::option(QStringLiteral("P_EJUN_DANGA1")) == QLatin1String("2"); }

bool locateSlip(TDM1& dm, int key) { return locateSlip(dm, key, oldestFirst()); }

bool locateSlip(TDM1& dm, int key, bool oldest) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    const QString field = QStringLiteral("PANMAE_TOP_COUNT");
    reloadSlipList(dm, oldest);
    if (top.isOpen() && top.locate(field, key)) return true;
    reloadAllSlips(dm, oldest);
    return top.isOpen() && top.locate(field, key);
}

bool showSlipInList(TDM1& dm, int key) {
    const bool found = locateSlip(dm, key);
    reloadLines(dm);
    return found;
}

void recomputeCurrentBalance(TDM1& dm) {
    db::Dataset& go = ds(dm, "Go_Query1");
    if (go.isOpen() && !go.isEmpty())
        money::recomputeCustomerBalance(*dm.pFIBDatabase1, go.integer(QStringLiteral("GOGAEKCOUNT")));
}

bool relocateSlip(TDM1& dm, int key) {
    recomputeCurrentBalance(dm);
    return showSlipInList(dm, key);
}

ListTotals listedCustomerTotals(db::Dataset& customers, bool zeroEmpty) {
    ListTotals t;
    if (!customers.isOpen() || customers.isEmpty()) return t;
    const int col = customers.fieldIndex(QStringLiteral("TOTALMISUPAY"));
    if (col < 0) return t;
    t.count = customers.rowCount();
    std::vector<int> empty;
    for (int r = 0; r < t.count; ++r) {
        const QVariant v = customers.valueAt(r, col);
        if (v.isNull()) {
            empty.push_back(r);
            continue;
        }
        const double d = v.toDouble();
        if (d > 0)
            t.receivable += d;
        else
            t.payable += d;
    }
    if (zeroEmpty) {
        for (int r : empty) {
            customers.moveTo(r);
            customers.edit();
            customers.setValue(QStringLiteral("TOTALMISUPAY"), 0.0);
            customers.post();
        }
        if (!empty.empty()) customers.first();
    }
    return t;
}

int countAllCustomers(db::Connection& conn) {
    const QVariant n =
        conn.scalar(QStringLiteral("Select Count(GOGAEKCOUNT) A_GOGAEKCOUNT From GoGaek"));
    return n.isNull() ? 0 : n.toInt();
}

int searchCustomers(db::Dataset& customers, const QString& typed, const SearchColumns& c,
                    bool limit25) {
    const QString s = typed.trimmed();
    const QString wrapped = QStringLiteral("%") + s + QStringLiteral("%");
    const SearchWhere where =
        nameOrColumns(codec::byteLength(typed) < kWholeMatchBytes ? wrapped : s, wrapped, c);
    return openFoundCustomers(customers, where, limit25);
}

bool typeAheadQualifies(const QString& typed) {
    return codec::byteLength(typed) >= kTypeAheadBytes;
}

namespace {
QString tradedWhere(const QString& category) {
    QString w = QStringLiteral("(PanMaeDate > :GDate1) And (PanMaeDate < :GDate2)");
    if (!category.isEmpty()) w += QStringLiteral(" And (TOP_GOGUBUN_S = :A_GB)");
    return w;
}
db::Params tradedParams(const QDate& from, const QDate& to, const QString& category) {
    db::Params p{from.addDays(-1), to.addDays(1)};
    if (!category.isEmpty()) p << category;
    return p;
}
}  // namespace

bool anyTradedCustomer(db::Connection& conn, const QDate& from, const QDate& to,
                       const QString& category) {
    const QString sql = QStringLiteral("Select First 1 GOGAEKCOUNT From PANMAETOP Where ") +
                        QString(tradedWhere(category))
                            .replace(QStringLiteral(":GDate1"), QStringLiteral("?"))
                            .replace(QStringLiteral(":GDate2"), QStringLiteral("?"))
                            .replace(QStringLiteral(":A_GB"), QStringLiteral("?"));
    return !conn.select(sql, tradedParams(from, to, category)).rows.empty();
}

int openTradedCustomers(db::Dataset& customers, const QDate& from, const QDate& to,
                        const QString& category, int orderItem) {
    customers.close();
    customers.clearParams();
    QString sql = QStringLiteral(
                      "Select * From GoGaek\nWhere GOGAEKCOUNT In (Select GOGAEKCOUNT From "
                      "PANMAETOP Where ") +
                  tradedWhere(category) + QStringLiteral(")");
    if (orderItem >= 0 && orderItem <= 3) sql += QStringLiteral("\nOrder By ") + kOrders[orderItem];
    customers.setSelectSql(sql);
    customers.setParam(QStringLiteral("GDate1"), from.addDays(-1));
    customers.setParam(QStringLiteral("GDate2"), to.addDays(1));
    if (!category.isEmpty()) customers.setParam(QStringLiteral("A_GB"), category);
    customers.open();
    return customers.rowCount();
}

QString countText(int count) {
    return fmt::formatFloat(count, QStringLiteral(" #,0")) + QStringLiteral(" 건");
}

QString totalText(double value) {
    return fmt::formatFloat(value, QStringLiteral(" #,0")) + QStringLiteral(" ");
}

}  // namespace vimbo::customers::hub
