#include "customers/hubqueries.h"

#include <array>

#include "core/db/codec.h"
#include "core/displayformat.h"
#include "core/money/balance.h"
#include "core/money/shownfigures.h"
#include "core/settings.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"

namespace vimbo::customers::hub {

namespace {

const QString kOrders[] = {QStringLiteral("GOGAEKCOUNT Desc"), QStringLiteral("GOGAEKCOUNT"),
                           QStringLiteral("GoGaekName"), QStringLiteral("SAUP_GOGAEKNAME")};

// The slips a list shows: not being written, not income or expense.
const QString& listWhere() {
    static const QString where = QStringLiteral("(GoGaekCount = :GoGaekCount) And ") +
                                 listedSlipSql(QStringLiteral("PanMaeTop")) +
                                 QStringLiteral(" And (JUNPU_GUBUN > 2)");
    return where;
}

QString slipOrder(bool oldestFirst) {
    return oldestFirst ? QStringLiteral("PanMaeDate ,PANMAE_TOP_COUNT")
                       : QStringLiteral("PanMaeDate Desc,PANMAE_TOP_COUNT Desc");
}

db::Dataset& ds(TDM1& dm, const char* name) { return *dm.dataset(QString::fromLatin1(name)); }

constexpr int kNewestSlips = 100;

// Where the newest-100 list starts: no cut (fewer slips), after the cut's
// day, or from it (the newest hundred all on that day).
enum class Cut { None, After, From };

// The list's conditions for a cut, whose date is :A_S_Top_A. Newest first,
// the customer's index is walked from its newest slip down to the cut;
// oldest first, the slips from the cut on are read by it and sorted.
QString newestSlipsWhere(Cut cut, bool oldestFirst) {
    QString where = listWhere();
    if (cut == Cut::After) where += QStringLiteral(" And (PANMAEDATE > :A_S_Top_A)");
    if (cut == Cut::From) where += QStringLiteral(" And (PANMAEDATE >= :A_S_Top_A)");
    const QString table = QStringLiteral("PanMaeTop");
    return where +
           slips::plan({oldestFirst ? slips::byIndex(table, slips::kCustomerDateIndex)
                                    : slips::inIndexOrder(table, slips::kCustomerDateIndex)});
}

// The list's statement for a cut. A customer with nothing due shows its
// stored figures, read by the customer's index from the newest slip down; a
// customer due shows them summed once in order over its slips
// (money::customerSlipsSql), which reads every slip of the customer.
QString slipListSql(db::Connection& conn, Cut cut, bool oldestFirst, int rows, bool due) {
    // Its columns as stored: nothing is due (PanMaeTop.* keeps the dataset
    // from showing them computed row by row).
    if (!due)
        return TDM1::composeSelect(QStringLiteral("PanMaeTop"), QStringLiteral("PanMaeTop.*"),
                                   newestSlipsWhere(cut, oldestFirst), {}, slipOrder(oldestFirst),
                                   rows);
    QString where = listWhere();
    if (cut == Cut::After) where += QStringLiteral(" And (PANMAEDATE > :A_S_Top_A)");
    if (cut == Cut::From) where += QStringLiteral(" And (PANMAEDATE >= :A_S_Top_A)");
    const money::CustomerSlipsSql slips =
        money::customerSlipsSql(conn, QStringLiteral("PanMaeTop"), QStringLiteral(":GoGaekCount"));
    return TDM1::composeSelect(slips.from, slips.columns, where, {}, slipOrder(oldestFirst), rows);
}

// The form of the list a dataset was last opened in by this file: the
// statement it was given and how it was shaped.
const char* const kListForm = "vimboSlipListForm";
struct ListForm {
    bool newest = false;  // the newest-100 list, cut to whole days
    bool oldestFirst = false;
    int rows = 0;
};
void keepForm(db::Dataset& top, const ListForm& f) {
    top.setProperty(kListForm, QVariantList{top.selectSql(), f.newest, f.oldestFirst, f.rows});
}
std::optional<ListForm> formOf(const db::Dataset& top) {
    const QVariantList v = top.property(kListForm).toList();
    if (v.size() != 4 || v[0].toString() != top.selectSql()) return std::nullopt;
    return ListForm{v[1].toBool(), v[2].toBool(), v[3].toInt()};
}

// The 100th newest slip's date among those the cut counts (not being
// written, not income or expense; a NULL name or kind text is not counted),
// read once by the customer's index; and whether the newest shares it.
struct NewestCut {
    Cut cut = Cut::None;
    QVariant date;
};
NewestCut newestCut(db::Connection& conn, db::Transaction* tr, const QVariant& customer) {
    const db::QueryResult r = conn.select(
        QStringLiteral("Select First %1 PANMAEDATE From PanMaeTop Where (GoGaekCount = ?) And "
                       "(PanMaeName <> ?) And (JunPU_GuBun_S <> ?) And (JunPU_GuBun_S <> ?)")
                .arg(kNewestSlips) +
            slips::plan(
                {slips::inIndexOrder(QStringLiteral("PanMaeTop"), slips::kCustomerDateIndex)}) +
            QStringLiteral("Order By PanMaeDate Desc,PANMAE_TOP_COUNT Desc"),
        {customer, Slip_Writing_Mark, QStringLiteral("지 출"), QStringLiteral("수 입")}, tr);
    if (int(r.rows.size()) < kNewestSlips || r.rows.back()[0].isNull()) return {};
    const QVariant& cut = r.rows.back()[0];
    // When all of the newest 100 share the cut's date, that day is shown
    // instead of none.
    return {r.rows.front()[0] == cut ? Cut::From : Cut::After, cut};
}

// The customer the slip list opens on (null without one).
QVariant listedCustomer(const db::Dataset& top) {
    const db::Dataset* go = top.master();
    return go && go->isOpen() && !go->isEmpty() ? go->value(QStringLiteral("GOGAEKCOUNT"))
                                                : QVariant();
}

// Before every open of the slip list (a master-detail reopen on another
// customer too): the statement for the customer it opens on, by whether it
// has something due, and in the newest-100 form the customer's cut, read
// once and passed as a value.
void beforeSlipListOpen(db::Dataset& top) {
    const std::optional<ListForm> form = formOf(top);
    if (!form || !top.connection()) return;
    const QVariant customer = listedCustomer(top);
    NewestCut cut;
    if (form->newest && !customer.isNull())
        cut = newestCut(*top.connection(), top.transaction(), customer);
    const bool due = !customer.isNull() && money::balanceDue(*top.connection(), customer.toInt());
    top.setSelectSql(slipListSql(*top.connection(), cut.cut, form->oldestFirst, form->rows, due));
    keepForm(top, *form);
    if (cut.cut != Cut::None) top.setParam(QStringLiteral("A_S_Top_A"), cut.date);
}

// Opens the customer's slip list in a form of its own; each open takes its
// statement (beforeSlipListOpen).
void openSlipList(TDM1& dm, const ListForm& form) {
    db::Dataset& top = ds(dm, "PanTop_Query1");
    top.close();
    top.clearParams();
    top.setBeforeOpen(beforeSlipListOpen);
    top.setSelectSql(slipListSql(*dm.pFIBDatabase1, Cut::None, form.oldestFirst, form.rows, false));
    keepForm(top, form);
    dm.openShowingFailure(&top);
    if (form.oldestFirst && top.isOpen()) top.last();
}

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
    openSlipList(dm, {true, oldestFirst, oldestFirst ? 0 : kNewestSlips});
}

void reloadAllSlips(TDM1& dm, bool oldestFirst) { openSlipList(dm, {false, oldestFirst, 0}); }

void openOpenerSlips(TDM1& dm, bool oldestFirst) {
    openSlipList(dm, {false, oldestFirst, oldestFirst ? 0 : 300});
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

bool oldestFirst() {
    return settings::option(QStringLiteral("P_EJUN_DANGA1")) == QLatin1String("2");
}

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

void rereadCurrentCustomer(TDM1& dm) {
    db::Dataset& go = ds(dm, "Go_Query1");
    if (go.isOpen() && !go.isEmpty() && !go.editing()) go.refreshRow();
}

bool relocateSlip(TDM1& dm, int key) {
    rereadCurrentCustomer(dm);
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
