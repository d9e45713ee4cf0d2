/*
 * Builds the money book's statements over PanMaeTop, sums balances from its rows, and writes
 * transfers and deletes. The list, print and search builders return a Query, whose text names its
 * parameters and whose values are found by those names; openQuery puts one into a dataset, while
 * the brought-forward sums go through positional and difference. Shared condition fragments keep
 * list, prints and balances on the same idea of a money row. Transfers and deletes each come in
 * two forms: one opens its own transaction, the other works inside the caller's.
 */
#include "ledgers/moneybook.h"

#include <QStringList>

#include "core/changes.h"
#include "core/db/dataset.h"
#include "core/numbers.h"
#include "core/displayformat.h"
#include "core/editrights.h"
#include "core/db/keys.h"
#include "core/newrowdefaults.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/searchtext.h"

namespace vimbo::ledgers::moneybook {

namespace {

// Every statement using this fragment also needs directions() to bind its two values. The closing
// blank lets a following "and" be appended directly, as searchQuery does.
const QString kMoneyRows = QStringLiteral(
    "( (SUIB_JICHUL_GUBUN_S = :A_SUIB_JICHUL_GUBUN_S1) or (SUIB_JICHUL_GUBUN_S = "
    ":A_SUIB_JICHUL_GUBUN_S2) ) ");
// A row counts when either amount is set. The brought-forward sums do without this test, since
// rows with two zero amounts add nothing to them.
const QString kNonZero = QStringLiteral("and ( (IBGUM_PAY1 <> 0) or (MAEIB_MISU_PAY <> 0) )");
const QString kListOrder = QStringLiteral(
    "\nOrder By PanMaeDate,SUIB_JICHUL_GUBUN_S,PAY_GRUB_TOP_NAME,T25S1,BANK_NAME_S1,BANK_NAME_S2");

// The clause brings its own leading line break, so callers append it unconditionally; All yields
// an empty text.
QString choiceClause(Choice c) {
    switch (c) {
        case Choice::OwnRows:
            return QStringLiteral("\nand (TOP_GOGAEKNAME is Null)");
        case Choice::CustomerRows:
            return QStringLiteral("\nand Not(TOP_GOGAEKNAME is Null)");
        case Choice::All:
            break;
    }
    return {};
}

void directions(Query& q) {
    q.params.emplace_back(QStringLiteral("A_SUIB_JICHUL_GUBUN_S1"), kIncome);
    q.params.emplace_back(QStringLiteral("A_SUIB_JICHUL_GUBUN_S2"), kExpense);
}

// Both ends of the period are included: the statements compare strictly.
void period(Query& q, const Filter& f) {
    // For 1 to 31 May the bounds are 30 April and 1 June: a row dated 1 May is above the first and
    // one dated 31 May below the second.
    q.params.emplace_back(QStringLiteral("GDate1"), f.from.addDays(-1));
    q.params.emplace_back(QStringLiteral("GDate2"), f.to.addDays(1));
}

// The conditions of the search without the account and the order.
Query periodRows(const Filter& f) {
    // Left without an order so that listQuery can still add its account condition and each print
    // its own sorting.
    Query q;
    q.sql = QStringLiteral(
                "Select * From PanMaeTop\nWhere (PanMaeDate > :GDate1) And (PanMaeDate < :GDate2) "
                "And ") +
            kMoneyRows + QLatin1Char('\n') + kNonZero + choiceClause(f.choice);
    period(q, f);
    directions(q);
    return q;
}

// Rearranges the named values into the order in which the parser lists the statement's names, so
// the order in which builders push parameters does not matter. Names match without regard to case,
// a later duplicate value wins, and a name without a value is passed as an invalid QVariant.
db::Params positional(const Query& q) {
    const db::NamedSql named = db::parseNamedParams(q.sql);
    db::Params p;
    for (const QString& n : named.names) {
        QVariant v;
        for (const auto& [name, value] : q.params)
            if (name.compare(n, Qt::CaseInsensitive) == 0) v = value;
        p.push_back(v);
    }
    return p;
}

// Expects income in the first column and expense in the second. A sum over no rows is Null in SQL
// and reads as 0 here, so sums of 500 and Null give 500.
double difference(db::Connection& conn, const Query& q) {
    const db::QueryResult r =
        conn.select(db::parseNamedParams(q.sql).sql, positional(q));
    if (r.rows.empty()) return 0;
    return r.rows[0][0].toDouble() - r.rows[0][1].toDouble();
}

// One print: its tag selects the entry, and the other fields supply the caption, the template file
// and the way printQuery builds its rows.
struct PrintDef {
    int tag;
    const char* caption;
    const char* file;
    const char* order;  // nullptr: no order clause
    int direction;      // 0: the search's data choice; 1 or 2: that direction only
};
// A tag added here must also be added to printTags, which keeps its own list.
const PrintDef kPrints[] = {
    {201, "수입.지출 내역 리스트 [일자별]", "R_수입지출_일자별_1.fr3",
     "PanMaeDate,SUIB_JICHUL_GUBUN_S,PAY_GRUB_TOP_NAME,T25S1,BANK_NAME_S1", 0},
    {202, "수입.지출 내역 리스트 [분류별]", "R_수입지출_분류별_1.fr3",
     "PAY_GRUB_TOP_NAME,PanMaeDate,SUIB_JICHUL_GUBUN_S,T25S1,BANK_NAME_S1", 0},
    {203, "수입.지출 내역 리스트 [과목별]", "R_수입지출_항목별_1.fr3", nullptr, 0},
    {204, "수입.지출 내역 리스트 [통장별]", "R_수입지출_통장별_1.fr3",
     "BANK_NAME_S1,PanMaeDate,SUIB_JICHUL_GUBUN_S,PAY_GRUB_TOP_NAME,T25S1", 0},
    {301, "입금 보고서 출력", "K_금전_입금보고서_1.fr3",
     "PanMaeDate,SUIB_JICHUL_GUBUN_S,PAY_GRUB_TOP_NAME,T25S1,BANK_NAME_S1,BANK_NAME_S2", 1},
    {302, "출금 보고서 출력", "K_금전_출금보고서_1.fr3",
     "PanMaeDate,SUIB_JICHUL_GUBUN_S,PAY_GRUB_TOP_NAME,T25S1,BANK_NAME_S1,BANK_NAME_S2", 2},
};
// The pointer refers to the static table, so callers need not free it, but they must test it for
// null on an unknown tag.
const PrintDef* printDef(int tag) {
    for (const PrintDef& p : kPrints)
        if (p.tag == tag) return &p;
    return nullptr;
}

}  // namespace

// The old parameters are cleared before the new ones are set, so a name used only by the previous
// statement does not linger.
void openQuery(db::Dataset& ds, const Query& q) {
    if (ds.isOpen()) ds.close();
    ds.setSelectSql(q.sql);
    ds.clearParams();
    for (const auto& [name, value] : q.params) ds.setParam(name, value);
    ds.open();
}

Query listQuery(const Filter& f) {
    Query q = periodRows(f);
    // Only BANK_NAME_S1 is compared, not the account number, so accounts that share a name are
    // listed together. broughtForward uses the same condition, which keeps its balance in line
    // with the list.
    if (!f.account.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and (BANK_NAME_S1 = :A_BANK_NAME)");
        q.params.emplace_back(QStringLiteral("A_BANK_NAME"), f.account.trimmed());
    }
    // The order must come last; a condition appended after it would break the statement.
    q.sql += kListOrder;
    return q;
}

// Compares strictly with the first day itself, while the list begins on that day, so the two join
// without a gap or overlap: for a list from 1 May this sums up to 30 April.
double broughtForward(db::Connection& conn, const Filter& f) {
    Query q;
    q.sql = QStringLiteral(
                "Select Sum(IBGUM_PAY1),Sum(MAEIB_MISU_PAY) From PanMaeTop\nWhere (PanMaeDate < "
                ":GDate1) And ") +
            kMoneyRows + choiceClause(f.choice);
    q.params.emplace_back(QStringLiteral("GDate1"), f.from);
    directions(q);
    if (!f.account.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and (BANK_NAME_S1 = :A_BANK_NAME)");
        q.params.emplace_back(QStringLiteral("A_BANK_NAME"), f.account.trimmed());
    }
    return difference(conn, q);
}

Totals totalsOfRows(const db::Dataset& ds) {
    Totals t;
    const int in = ds.fieldIndex(QStringLiteral("IBGUM_PAY1"));
    const int out = ds.fieldIndex(QStringLiteral("MAEIB_MISU_PAY"));
    const int customer = ds.fieldIndex(QStringLiteral("TOP_GOGAEKNAME"));
    // Without both amount columns there is nothing to sum, and even the count stays 0.
    if (in < 0 || out < 0) return t;
    for (int r = 0; r < ds.rowCount(); ++r) {
        const double i = ds.valueAt(r, in).toDouble();
        const double o = ds.valueAt(r, out).toDouble();
        ++t.count;
        t.income += i;
        t.expense += o;
        // A missing customer column or a blank name makes the row the cash book's own. Income 500
        // with a name and expense 200 without give customerIncome 500 and ownExpense 200, so the
        // customer and own parts add up to the totals.
        const bool named =
            customer >= 0 && !ds.valueAt(r, customer).toString().trimmed().isEmpty();
        (named ? t.customerIncome : t.ownIncome) += i;
        (named ? t.customerExpense : t.ownExpense) += o;
    }
    return t;
}

// The leading blank comes from the format, the closing one is added here.
QString amountText(double value) { return fmt::formatFloat(value, QStringLiteral(" #,0")) + QLatin1Char(' '); }

QString countText(int count) { return QString::number(count) + QStringLiteral(" 건"); }

// A chosen account takes precedence over the data choice, which then has no effect on the
// captions.
BalanceCaptions balanceCaptions(Choice choice, bool accountChosen) {
    if (accountChosen) return {QStringLiteral("통장 이전잔액"), QStringLiteral("통장 누적잔액")};
    switch (choice) {
        case Choice::OwnRows:
            return {QStringLiteral("수입지출 이전잔액"), QStringLiteral("수입지출 누적잔액")};
        case Choice::CustomerRows:
            return {QStringLiteral("수금지불 이전잔액"), QStringLiteral("수금지불 누적잔액")};
        case Choice::All:
            break;
    }
    return {QStringLiteral("전체 이전잔액"), QStringLiteral("전체 누적잔액")};
}

QString printTemplate(int tag) {
    const PrintDef* p = printDef(tag);
    return p ? QString::fromUtf8(p->file) : QString();
}

QString printCaption(int tag) {
    const PrintDef* p = printDef(tag);
    return p ? QString::fromUtf8(p->caption) : QString();
}

const std::vector<int>& printTags() {
    static const std::vector<int> tags{201, 202, 203, 204, 301, 302};
    return tags;
}

// Prints with direction 0 follow the filter's data choice; the two reports fix one direction and
// take rows with and without a customer. An unknown tag gives an empty Query, so test the text
// before opening it.
Query printQuery(int tag, const Filter& f) {
    const PrintDef* p = printDef(tag);
    if (!p) return {};
    Query q;
    if (p->direction == 0) {
        q = periodRows(f);
    } else {
        const bool income = p->direction == 1;
        q.sql = QStringLiteral(
                    "Select * From PanMaeTop\nWhere (PanMaeDate > :GDate1) And (PanMaeDate < "
                    ":GDate2) And ( (SUIB_JICHUL_GUBUN_S = :%1) ) \n")
                    .arg(income ? QStringLiteral("A_SUIB_JICHUL_GUBUN_S1")
                                : QStringLiteral("A_SUIB_JICHUL_GUBUN_S2")) +
                kNonZero;
        period(q, f);
        // Only the parameter named in the text is bound, so directions(), which adds both, is not
        // used here.
        q.params.emplace_back(income ? QStringLiteral("A_SUIB_JICHUL_GUBUN_S1")
                                     : QStringLiteral("A_SUIB_JICHUL_GUBUN_S2"),
                              income ? kIncome : kExpense);
    }
    if (p->order) q.sql += QStringLiteral("\nOrder By ") + QString::fromLatin1(p->order);
    return q;
}

// ---- multi-condition search ------------------------------------------------

bool hasCondition(const Conditions& c) {
    // Pay type, end date and the customer box do not count as conditions: they only narrow a
    // search that already has one of these.
    return c.from.isValid() || !c.category.trimmed().isEmpty() ||
           !c.subject.trimmed().isEmpty() || !c.account.trimmed().isEmpty() ||
           !c.memo.trimmed().isEmpty();
}

Query searchQuery(const Conditions& c) {
    Query q;
    QStringList where;
    // The end date is read only together with a start date. With no valid end the upper bound
    // becomes 1 January 2101, which keeps the two-sided condition unchanged.
    if (c.from.isValid()) {
        where << QStringLiteral("(PANMAEDATE > :A_Date1 And PANMAEDATE < :A_Date2)");
        q.params.emplace_back(QStringLiteral("A_Date1"), c.from.addDays(-1));
        const QDate to = c.to.isValid() ? c.to : QDate(2100, 12, 31);
        q.params.emplace_back(QStringLiteral("A_Date2"), to.addDays(1));
    }
    // Adds the clause and its value together, or neither when the text is blank. The parameter
    // name inside the clause must be the one passed beside it.
    auto equal = [&](const QString& text, const char* clause, const char* param) {
        if (text.trimmed().isEmpty()) return;
        where << QString::fromLatin1(clause);
        q.params.emplace_back(QString::fromLatin1(param), text.trimmed());
    };
    equal(c.category, "(PAY_T_NAME_S = :A_PAY_GRUB_TOP_NAME)", "A_PAY_GRUB_TOP_NAME");
    equal(c.subject, "(PAY_GRUB_NAME_S = :A_T25S1)", "A_T25S1");
    equal(c.account, "(BANK_NAME_S1 = :A_BANK_NAME)", "A_BANK_NAME");
    if (!c.memo.trimmed().isEmpty()) {
        where << QStringLiteral("(GITANAME1 like %1)")
                     .arg(containsParam(200, QStringLiteral("A_PANMAENAME")));
        q.params.emplace_back(QStringLiteral("A_PANMAENAME"), containsPattern(c.memo, 200));
    }
    // The pay type chooses which amount column must be non-zero; any other text, including an
    // empty one, adds no condition.
    const QString pay = c.payType.trimmed();
    if (pay == QStringLiteral("현금"))
        where << QStringLiteral("(NMONEY <> 0)");
    else if (pay == QStringLiteral("카드"))
        where << QStringLiteral("(NCACHE <> 0)");
    else if (pay == QStringLiteral("어음"))
        where << QStringLiteral("(BANGK <> 0)");
    if (!c.withCustomers) where << QStringLiteral("(PT.TOP_GOGAEKNAME is Null)");
    q.sql = QStringLiteral("Select * From PanMaeTop PT\nWhere ") + kMoneyRows + kNonZero;
    // The parts are joined by AND behind the fixed conditions, so each one added to the list must
    // be complete in itself, with brackets around an inner OR.
    if (!where.isEmpty()) q.sql += QStringLiteral(" and ") + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(
        "\nOrder By PanMaeDate,PT.SUIB_JICHUL_GUBUN,PAY_GRUB_TOP_NAME,T25S1,BANK_NAME");
    directions(q);
    return q;
}

double searchBroughtForward(db::Connection& conn, const Conditions& c) {
    // Without a start date the search has no earlier period, so there is nothing to bring forward.
    if (!c.from.isValid()) return 0;
    Query q;
    q.sql = QStringLiteral(
                "Select Sum(IBGUM_PAY1),Sum(MAEIB_MISU_PAY),Sum(BANK_NAME_PAY) From PanMaeTop\n"
                "Where (PanMaeDate < :GDate1)And") +
            kMoneyRows;
    if (!c.withCustomers) q.sql += QStringLiteral("and (TOP_GOGAEKNAME is Null)");
    q.params.emplace_back(QStringLiteral("GDate1"), c.from);
    directions(q);
    return difference(conn, q);
}

// ---- transfer --------------------------------------------------------------

void transfer(db::Connection& conn, db::Transaction& tr, const QDate& date, double amount,
              const Account& from, const Account& to, const TransferKeys& keys) {
    namespace K = JunPu_GuBun_Code;
    // The amount is checked before the stamp is made and before either row is inserted.
    requireAmount(amount, QStringLiteral("이체금액"));
    const QString kind = QStringLiteral("통장이체");
    // Made once, so both rows of the transfer carry the same user, date and time.
    const AuditStamp stamp = makeAuditStamp(conn, true);
    // Writes one side of the transfer. Moving 1000 from A to B gives an expense row on A with
    // MAEIB_MISU_PAY 1000 and B in GITANAME1, and an income row on B with IBGUM_PAY1 1000 and A in
    // GITANAME1. Over all accounts the pair cancels out.
    auto write = [&](int key, bool income) {
        const Account& own = income ? to : from;
        const Account& other = income ? from : to;
        // The defaults go in first, because the values set below must override them.
        NewRowValues v = newMoneyRowDefaults(date, own.name, own.number, kind, kind, kind);
        auto set = [&v](const char* c, const QVariant& value) {
            v.emplace_back(QString::fromLatin1(c), value);
        };
        set("SUIB_JICHUL_GUBUN_S", income ? kIncome : kExpense);
        set("JUNPU_GUBUN_S", income ? kIncome : kExpense);
        set("JUNPU_GUBUN", income ? K::Income : K::Expense);
        set("GITANAME1", other.name + QLatin1Char(' ') + other.number);
        set("IBGUM_PAY1", income ? amount : 0.0);
        set("MAEIB_MISU_PAY", income ? 0.0 : amount);
        set("LOGIN_NAME", stamp.loginName);
        set("DATA_EDIT_GUBUN", stamp.gubun);
        set("DATA_EDIT_DATE", stamp.date);
        set("DATA_EDIT_TIME", stamp.time);
        // A later value of a column wins.
        QStringList cols;
        db::Params params;
        // cols and params run in parallel: the value at an index belongs to the column at that
        // index, starting with the key.
        cols << QStringLiteral("PANMAE_TOP_COUNT");
        params.push_back(key);
        for (const auto& [column, value] : v) {
            // An INSERT may name a column only once, so a repeated column replaces the earlier
            // value in its place. The comparison is case-sensitive, so names must be spelled as in
            // the defaults.
            const qsizetype at = cols.indexOf(column);
            if (at >= 0) {
                params[at] = value;
                continue;
            }
            cols << column;
            params.push_back(value);
        }
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        conn.execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                         .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params, &tr);
    };
    // Both inserts use the caller's transaction; if the second one fails, a rollback also removes
    // the first.
    write(keys.expense, false);
    write(keys.income, true);
    // The notice is tied to the transaction because this form does not commit; the caller may
    // still roll back.
    announceAfterCommit(tr, Change::Slips, -1);
}

TransferKeys transfer(db::Connection& conn, const QDate& date, double amount, const Account& from,
                      const Account& to) {
    TransferKeys keys;
    // Keys are handed out apart; an unused key is only a gap.
    keys.expense = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    keys.income = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    // The keys are fixed before this block, so the work inside does nothing but write the two rows
    // with them.
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        transfer(conn, tr, date, amount, from, to, keys);
    });
    return keys;
}

// ---- delete ----------------------------------------------------------------

namespace {

// Finds the first reason against a delete, in the order gone, no rights, customer's slip. The
// outcome starts as Deleted, which here only means that nothing stands in the way; the function
// itself removes nothing. With lock set, the row is held for the rest of the transaction.
EntryDelete checkDelete(db::Connection& conn, db::Transaction& tr, int key, bool administrator,
                        bool lock) {
    EntryDelete r;
    const db::QueryResult row = conn.select(
        QStringLiteral("SELECT LOGIN_NAME, DATA_EDIT_DATE, TOP_GOGAEKNAME, GOGAEKCOUNT FROM "
                       "PANMAETOP WHERE PANMAE_TOP_COUNT = ?%1")
            .arg(lock ? QStringLiteral(" WITH LOCK") : QString()),
        {key}, &tr);
    if (row.rows.empty()) {
        r.outcome = EntryDelete::Outcome::Gone;
        return r;
    }
    const db::Row& e = row.rows.front();
    // An administrator skips this test only; the customer test below still applies to them.
    if (!administrator && !rights::mayEdit(e[0].toString().trimmed(), e[1])) {
        r.outcome = EntryDelete::Outcome::NoRights;
        r.message = rights::kNoRights;
        r.title = rights::kNoRightsTitle;
    } else if (!e[2].toString().trimmed().isEmpty()) {
        r.outcome = EntryDelete::Outcome::InItsSlip;
        r.message = kInItsSlipMessage;
        r.title = kInItsSlipTitle;
        // Filled for this outcome alone; in the others the key stays 0.
        r.customerKey = e[3].toInt();
    }
    return r;
}

}  // namespace

// Runs the same checks in a read-only transaction and without the row lock. An outcome of Deleted
// means the delete would be allowed at this moment; the row is still there, and deleteEntry checks
// again because it may change meanwhile.
EntryDelete entryDeleteRefusal(db::Connection& conn, int key, bool administrator) {
    db::TxOptions o;
    o.readOnly = true;
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return checkDelete(conn, tr, key, administrator, false); }, o);
}

// Wraps the other form in a transaction of its own and passes its outcome on; a refusal comes back
// as a normal result.
EntryDelete deleteEntry(db::Connection& conn, int key, bool administrator) {
    return db::runInTransaction(
        conn, [&](db::Transaction& tr) { return deleteEntry(conn, tr, key, administrator); });
}

EntryDelete deleteEntry(db::Connection& conn, db::Transaction& tr, int key, bool administrator) {
    // An entry of a customer's slip: its customer first, as every writer takes it.
    money::holdSlipCustomer(conn, tr, key);
    // This comes after the customer is held: taking the row first would reverse the order used by
    // other writers, and two of them could then block each other.
    EntryDelete r = checkDelete(conn, tr, key, administrator, true);
    if (r.outcome != EntryDelete::Outcome::Deleted) return r;
    // The row has been locked since the check, so no other transaction can change its owner or
    // customer before it goes.
    conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key}, &tr);
    // Reached only after an actual delete, so a refused one announces nothing.
    announceAfterCommit(tr, Change::Slips, -1);
    return r;
}

}  // namespace vimbo::ledgers::moneybook
