/*
 * Builds a customer's statements for a period and loads them into the two print tables. The build
 * functions only read the database, each under one read-only snapshot, and return plain rows and
 * totals; the put functions then replace the contents of both tables, so the last one loaded is
 * what remains. Slips come sorted by date and key, and the opening balance, closing balance and
 * line grouping rely on that order. Rows are filled by column name through a small row builder,
 * and short pages are padded with blank rows.
 */
#include "ledgers/periodstatements.h"

#include <QHash>
#include <cmath>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
#include "core/money/vatsplit.h"
#include "core/printtables.h"
#include "core/settings.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"
#include "ledgers/collection.h"
#include "ledgers/customerledger.h"

namespace vimbo::ledgers::statements {

namespace {

// Covers both a variant that was never set and a database NULL; num, str and dateOf turn either
// into 0, an empty text or an invalid date.
bool empty(const QVariant& v) { return !v.isValid() || v.isNull(); }
double num(const QVariant& v) { return empty(v) ? 0.0 : v.toDouble(); }
QString str(const QVariant& v) { return empty(v) ? QString() : v.toString(); }
// Takes a timestamp, a date or a text. For text the first ten characters count, so "2024-03-05
// 10:20:00" gives 5 March 2024; text in another form gives an invalid date.
QDate dateOf(const QVariant& v) {
    if (empty(v)) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}
QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// A whole number with halves away from zero.
double rounded(double v) { return double(Round_By_Unit(kRoundHalfAway, 1, v)); }

// These texts are both bound as parameters against JUNPU_GUBUN_S and compared with what comes
// back, so the space inside each one must stay exactly as it is.
const QString kSale = QStringLiteral("판 매");
const QString kPurchase = QStringLiteral("구 매");
const QString kCollection = QStringLiteral("수 금");
const QString kPayment = QStringLiteral("지 불");

// A row of a print table filled by column name; texts cut to their size.
class RowOf {
  public:
    explicit RowOf(const QString& table)
        : table_(table), cols_(printTableColumns(table)), row_(cols_.size()) {}
    // The column is found without regard to case, and a name the table lacks is ignored without
    // notice, so a misspelt column simply stays null. Only QString values are cut, and only where
    // the table gives a size above 0; numbers and dates pass unchanged. Returns the row itself so
    // that calls can be chained.
    RowOf& set(const QString& column, const QVariant& value) {
        for (size_t i = 0; i < cols_.size(); ++i)
            if (cols_[i].name.compare(column, Qt::CaseInsensitive) == 0) {
                const int size = printTableTextSize(table_, column);
                row_[i] = size > 0 && value.typeId() == QMetaType::QString
                              ? QVariant(value.toString().left(size))
                              : value;
                return *this;
            }
        return *this;
    }
    db::Row row() const { return row_; }

  private:
    // The order of these members matters: row_ is sized from cols_, and members are initialised in
    // the order they are declared.
    QString table_;
    std::vector<db::ColumnInfo> cols_;
    db::Row row_;
};

// The customer's copies on a statement header.
void customerCopies(db::Connection& conn, db::Transaction& tr, int customerKey, RowOf& h) {
    // Reads in the statement's own transaction, so the receivable fits the slips printed beside
    // it. The %1 becomes the SQL expression for that receivable, which makes it the third column.
    const db::QueryResult go = conn.select(
        QStringLiteral("SELECT G.GOGAEKNAME, G.TEL1, %1, G.SAUPNO, G.SAUPNAME, G.UPTAE, "
                       "G.JONGMUK, G.GITA1, G.GO_JUMIN_NO, G.ADDR1, G.ADDR2, G.PC_ADDR1, "
                       "G.PC_ADDR2, G.FAX, G.HANDPHON, G.DAMDANGNAME_S, G.GO_JIYEG_S FROM GOGAEK G "
                       "WHERE G.GOGAEKCOUNT = ?")
            .arg(money::receivableSql(QStringLiteral("G.GOGAEKCOUNT"))),
        {customerKey}, &tr);
    // A missing customer leaves the copies unset and the rest of the header intact.
    if (go.rows.empty()) return;
    const db::Row& g = go.rows[0];
    // The names stand in the order of the SELECT, so entry i takes column i. A change to one list
    // needs the same change in the other, and in the count of 15 and the two columns read after
    // it.
    const char* const texts[] = {
        "GOGAEKNAME",  "TEL1",  "TOTALMISUPAY", "SAUPNO",   "SAUPNAME", "UPTAE", "JONGMUK", "GITA1",
        "GO_JUMIN_NO", "ADDR1", "ADDR2",        "PC_ADDR1", "PC_ADDR2", "FAX",   "HandPhon"};
    // Index 2 is the receivable, the one number among texts; it goes in as a number, with 0 for
    // NULL.
    for (int i = 0; i < 15; ++i)
        h.set(QString::fromLatin1(texts[i]),
              i == 2 ? QVariant(num(g[size_t(i)])) : QVariant(str(g[size_t(i)])));
    h.set(QStringLiteral("JIKWONNAME"), str(g[15]));
    h.set(QStringLiteral("GO_JIYEG_NAME"), str(g[16]));
}

// The statement's snapshot: the balances it prints are computed in it where
// they lag.
std::unique_ptr<db::Transaction> readTransaction(db::Connection& conn, int) {
    db::TxOptions opt;
    opt.readOnly = true;
    opt.snapshot = true;
    return conn.begin(opt);
}

// Pairs each trade with its money slips: sales with collections, purchases with payments. A value
// other than the two named ones gives all four.
QStringList kindTexts(int kinds) {
    switch (kinds) {
        case SalesOnly:
            return {kSale, kCollection};
        case PurchasesOnly:
            return {kPurchase, kPayment};
        default:
            return {kSale, kCollection, kPurchase, kPayment};
    }
}

// The customer's listed slips of the period; parameters from, to + 1 day and
// the customer.
QString slipWhere() {
    // The end is exclusive and bound to the day after the period, so slips with a time on the last
    // day still count: for 1 to 31 March the bounds are 1 March and 1 April. The text ends with a
    // space, ready for further AND conditions.
    return QStringLiteral(
               "WHERE (PT.PANMAEDATE >= ?) AND (PT.PANMAEDATE < ?) AND (PT.GOGAEKCOUNT = ?) "
               "AND ") +
           listedSlipSql(QStringLiteral("PT")) + QLatin1Char(' ');
}

}  // namespace

Statement buildCombined(db::Connection& conn, const CombinedRequest& rq) {
    const Period& p = rq.period;
    // A value in the request wins; the stored setting is read only when the request leaves it
    // empty.
    const QString gita13 =
        rq.gita13.isEmpty() ? settings::lanCon1(QStringLiteral("P_GITA_13")).trimmed() : rq.gita13;
    auto tr = readTransaction(conn, p.customerKey);
    const QStringList kinds = kindTexts(rq.kinds);
    QStringList marks;
    // Placeholders are filled by position: the three of slipWhere come first, then one per kind.
    // Conditions added to the SQL must keep this order.
    db::Params params{p.from, p.to.addDays(1), p.customerKey};
    for (const QString& k : kinds) {
        marks << QStringLiteral("?");
        params << k;
    }
    const QString kindWhere =
        QStringLiteral("AND (PT.JUNPU_GUBUN_S IN (%1)) ").arg(marks.join(QStringLiteral(", ")));
    // The rows are read by position below: 0 slip key, 1 kind, 2 opening balance, 3 and 4 money in
    // with its discount, 5 and 6 money out with its discount, 7 VAT correction, 8 date.
    const db::QueryResult slips = conn.select(
        QStringLiteral("SELECT ") +
            money::shownSlipColumns(
                QStringLiteral("PT.PANMAE_TOP_COUNT, PT.JUNPU_GUBUN_S, PT.TOPGITAN3, "
                               "PT.IBGUM_PAY1, PT.DCPAY_1, PT.MAEIB_MISU_PAY, PT.DCPAY_2, "
                               "PT.MI_VAT_OC, PT.PANMAEDATE"),
                QStringLiteral("PT")) +
            QStringLiteral(" FROM PANMAETOP PT ") + slipWhere() + kindWhere +
            slips::customerPeriodPlan(QStringLiteral("PT")) +
            QStringLiteral("ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"),
        params, tr.get());
    Statement st;
    if (slips.rows.empty()) return st;
    st.empty = false;
    // The opening balance is the one carried by the first listed slip, which is why the query has
    // to sort by date and then key.
    const double b0 = rounded(num(slips.rows[0][2]));

    // Every line of the listed sale and purchase slips, with one statement.
    const db::QueryResult lines = conn.select(
        QStringLiteral("SELECT PS.PANMAE_TOP_COUNT, PS.PANMAE_NO, PS.S_JAEPUM_NAME, PS.S_GUGAEK, "
                       "PS.SAEBU_GIBUN_NAME, PS.S_DANWI, PS.SURANG, PS.DANGA, PS.PANMAEPAY, "
                       "PS.S_JAEPUMCODE, PS.S_COLOR FROM PANMAETOP PT JOIN PANMAE PS ON "
                       "PS.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT ") +
            slipWhere() + kindWhere + QStringLiteral("AND (PT.JUNPU_GUBUN_S IN (?, ?)) ") +
            slips::customerPeriodLinesPlan(QStringLiteral("PT"), QStringLiteral("PS")) +
            QStringLiteral("ORDER BY PT.PANMAEDATE, "
                           "PT.PANMAE_TOP_COUNT, PS.PANMAE_NO, PS.PANMAE_COUNT"),
        params + db::Params{kSale, kPurchase}, tr.get());
    // Maps each slip key to its half-open range of line rows. This needs the lines of a slip to be
    // adjacent, which the ORDER BY ensures: rows of slips 7, 7, 9 give 7 the range 0 to 2 and 9
    // the range 2 to 3.
    QHash<int, std::pair<int, int>> linesOf;
    for (int i = 0; i < int(lines.rows.size());) {
        const int slip = lines.rows[size_t(i)][0].toInt();
        int j = i;
        while (j < int(lines.rows.size()) && lines.rows[size_t(j)][0].toInt() == slip) ++j;
        linesOf.insert(slip, {i, j});
        i = j;
    }

    // n numbers the lines through the whole statement, while page is the position on the current
    // page and starts again at 1 after kPageRows.
    int n = 0, page = 0;
    long double Q = 0, A = 0, M = 0, correction = 0;
    QString first;
    const QString table2 = QStringLiteral("kbmMemTable2");
    for (const db::Row& s : slips.rows) {
        const QString kind = str(s[1]);
        const bool purchase = kind == kPurchase;
        if (kind == kSale || purchase) {
            // A slip without lines gets an empty range, so the loop below skips it, but its money
            // still counts in M.
            const auto span = linesOf.value(s[0].toInt(), {0, 0});
            const QString date = dateOf(s[8]).toString(QStringLiteral("yy-MM-dd"));
            // A purchase slip's VAT correction counts once, on its last line.
            const double oc = num(s[7]);
            // Only with VAT included does a printed line carry the correction, as its amount then
            // contains VAT. With VAT added, the lines stay net and the correction shows in the
            // totals alone.
            const bool corrected =
                purchase && rq.vat == Included && oc != 0 && span.second > span.first;
            // Collected apart from A, so that the VAT is worked out on the plain line amounts and
            // the correction is applied once afterwards.
            if (purchase && oc != 0 && rq.vat != TaxFree) correction += oc;
            for (int i = span.first; i < span.second; ++i) {
                const db::Row& l = lines.rows[size_t(i)];
                ++n;
                if (++page > kPageRows) page = 1;
                // Only the very first line may name the statement; if its name is empty, later
                // lines don't step in.
                if (first.isEmpty() && n == 1) first = str(l[2]);
                const double sign = purchase ? -1.0 : 1.0;
                double pay = sign * num(l[8]);
                if (purchase)
                    A -= num(l[8]);
                else
                    A += num(l[8]);
                // pay is already negative here, so a last line of 1000 with a correction of 5
                // prints as -1005. A keeps -1000, and the totals take off the 5 further down.
                if (corrected && i == span.second - 1) pay -= oc;
                Q += wholeNumber(num(l[6]));
                RowOf r(table2);
                r.set(QStringLiteral("PANMAE_COUNT"), n)
                    .set(QStringLiteral("PANMAE_TOP_COUNT"), 1)
                    .set(QStringLiteral("PANMAE_NO"), num(l[1]))
                    .set(QStringLiteral("PANMAE_DATE"), date)
                    .set(QStringLiteral("JAEPUMNAME"), str(l[2]))
                    .set(QStringLiteral("GUGAEK"), str(l[3]))
                    .set(QStringLiteral("JAEPUMNAME_GUGAEK"),
                         str(l[2]) + QLatin1Char(' ') + str(l[3]))
                    .set(QStringLiteral("SAE_GUBUN"), str(l[4]))
                    .set(QStringLiteral("DANWI"), str(l[5]))
                    .set(QStringLiteral("SURANG"), sign * num(l[6]))
                    .set(QStringLiteral("DANGA"), sign * num(l[7]))
                    .set(QStringLiteral("PANMAEPAY"), pay)
                    .set(QStringLiteral("JAEPUMCODE"), str(l[9]))
                    .set(QStringLiteral("COLOR"), str(l[10]));
                st.lines.push_back(r.row());
            }
        }
        // Net money received, over slips of every listed kind: 500 collected with a 20 discount,
        // less 100 paid out, gives 420.
        M += num(s[3]) + num(s[4]) - (num(s[5]) + num(s[6]));
    }
    RowOf closing(table2);
    closing.set(QStringLiteral("PANMAE_COUNT"), n + 1)
        .set(QStringLiteral("PANMAE_TOP_COUNT"), 1)
        .set(QStringLiteral("JAEPUMNAME"), kClosingLine)
        .set(QStringLiteral("DANWI"), QStringLiteral("수량합"))
        .set(QStringLiteral("SURANG"), double(Q));
    st.lines.push_back(closing.row());
    // The title is the first item plus the number of other lines: three lines starting with item X
    // give "X 외 2건". A single line gives just its name.
    st.title = n >= 2
                   ? first + QStringLiteral(" 외 ") + QString::number(n - 1) + QStringLiteral("건")
                   : first;
    // Stops one short of a full page because the closing line takes the remaining place. The
    // blanks carry n and the closing line n + 1, so in PANMAE_COUNT order the closing line comes
    // after them.
    while (page < kPageRows - 1) {
        ++page;
        RowOf blank(table2);
        blank.set(QStringLiteral("PANMAE_COUNT"), n).set(QStringLiteral("PANMAE_TOP_COUNT"), 1);
        st.lines.push_back(blank.row());
    }

    // Drops the fraction toward zero, for negative sums too: 1234.7 becomes 1234 and -1234.7
    // becomes -1234. The VAT is computed from this whole amount.
    const long double T = std::truncl(A);
    long double supply = T, vat = 0, total = T;
    // With VAT added, the lines are the supply and the VAT is whatever the total adds to it, so
    // the three figures agree. With VAT included, the lines are the total: 11000 splits into 1000
    // VAT and 10000 supply. Tax free keeps the VAT at 0 and supply equal to total.
    if (rq.vat == Added) {
        total = money::addedVatTotal(T, gita13);
        vat = total - supply;
    } else if (rq.vat == Included) {
        vat = T / 11.0L;  // not rounded: the templates print whole won
        supply = T - vat;
    }
    // The correction moves VAT and total by the same amount and leaves the supply alone. With VAT
    // included, purchases of 11000 and a correction of 3 give VAT -1003, supply -10000 and total
    // -11003, which matches the sum of the printed lines.
    if (rq.vat != TaxFree && correction != 0) {
        vat -= correction;
        total -= correction;
    }
    st.total = double(total);
    st.supply = double(supply);
    st.vat = double(vat);
    RowOf h(QStringLiteral("kbmMemTable1"));
    h.set(QStringLiteral("PANMAE_TOP_COUNT"), 1)
        .set(QStringLiteral("TOPGITAN2"), st.supply)
        .set(QStringLiteral("TOPGITAN1"), st.vat)
        .set(QStringLiteral("PANMAEPAY"), st.total)
        .set(QStringLiteral("GITANAME2"),
             iso(p.from) + QStringLiteral(" 부터 ") + iso(p.to) + QStringLiteral(" 까지"))
        .set(QStringLiteral("Date_HANGUL"), collection::dateInKorean(iso(p.to)))
        .set(QStringLiteral("TITLE_HANGUL"), QStringLiteral("거 래 명 세 서"))
        .set(QStringLiteral("TITLE_Name"), QStringLiteral("아래와 같이 거래 합니다."))
        // Words of the amount the figure shows: whole won, as "#,##0" prints it.
        .set(QStringLiteral("TITLE_HANGUL_PAY"),
             Pay_To_Hangul(1, rounded(double(total))) + QStringLiteral(" 원정"))
        .set(QStringLiteral("PANMAE_TOP_JUNPU_NAME"), QString());
    // The closing balance is opening plus trade less net money: 1000 + 500 - 300 gives 1200.
    // Without the request flag these three columns stay null, not 0.
    if (rq.receivable) {
        h.set(QStringLiteral("TOPGITAN3"), b0)
            .set(QStringLiteral("IBGUM_PAY1"), double(M))
            .set(QStringLiteral("T28N1"), double(b0 + total - M));
    }
    customerCopies(conn, *tr, p.customerKey, h);
    st.header = h.row();
    tr->commit();
    return st;
}

// Prints one row per slip instead of one per item line. The balances are taken from the slips
// themselves, the opening one from the first and the closing one from the last, and are not added
// up here.
Statement buildSlipList(db::Connection& conn, const Period& p) {
    auto tr = readTransaction(conn, p.customerKey);
    const db::QueryResult slips = conn.select(
        QStringLiteral("SELECT ") +
            money::shownSlipColumns(
                QStringLiteral("PT.PANMAEDATE, PT.JUNPU_GUBUN_S, PT.PANMAENAME, "
                               "PT.TOP_PANMAE_PAY, PT.IBGUM_PAY1, PT.DCPAY_1, PT.MAEIB_MISU_PAY, "
                               "PT.DCPAY_2, PT.T28N1, PT.TOPGITAN3"),
                QStringLiteral("PT")) +
            QStringLiteral(" FROM PANMAETOP PT ") + slipWhere() +
            QStringLiteral("AND (PT.JUNPU_GUBUN > 2) AND (PT.JUNPU_GUBUN < 7) ") +
            slips::customerPeriodPlan(QStringLiteral("PT")) +
            QStringLiteral("ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"),
        {p.from, p.to.addDays(1), p.customerKey}, tr.get());
    Statement st;
    if (slips.rows.empty()) return st;
    st.empty = false;
    const double b0 = rounded(num(slips.rows[0][9]));
    int n = 0, page = 0;
    long double sales = 0, money = 0;
    const QString table2 = QStringLiteral("kbmMemTable2");
    for (const db::Row& s : slips.rows) {
        ++n;
        if (++page > kPageRows) page = 1;
        const double in = num(s[4]) + num(s[5]);
        // One column shows money both ways: received amounts as positive, paid ones as negative. A
        // slip with 500 received shows 500, one with only 300 paid shows -300. Received money
        // takes precedence if a slip has both.
        const double m = in > 0 ? in : -(num(s[6]) + num(s[7]));
        sales += num(s[3]);
        money += m;
        RowOf r(table2);
        r.set(QStringLiteral("PANMAE_COUNT"), n)
            .set(QStringLiteral("PANMAE_TOP_COUNT"), 1)
            .set(QStringLiteral("PANMAE_DATE"), dateOf(s[0]).toString(QStringLiteral("yy/MM/dd")))
            .set(QStringLiteral("JAEPUMNAME"), str(s[2]))
            .set(QStringLiteral("DANWI"), str(s[1]))
            .set(QStringLiteral("SURANG"), num(s[3]))
            .set(QStringLiteral("DANGA"), m)
            .set(QStringLiteral("PANMAEPAY"), num(s[8]));
        st.lines.push_back(r.row());
    }
    // Fills the last page completely, as this list has no closing line to leave room for. A page
    // that is already full gets no blanks.
    while (page < kPageRows) {
        ++page;
        RowOf blank(table2);
        blank.set(QStringLiteral("PANMAE_COUNT"), n).set(QStringLiteral("PANMAE_TOP_COUNT"), 1);
        st.lines.push_back(blank.row());
    }
    // The balance after the last slip in date and key order; it is printed as a figure and again
    // in words.
    const double last = num(slips.rows.back()[8]);
    st.total = double(sales);
    RowOf h(QStringLiteral("kbmMemTable1"));
    h.set(QStringLiteral("PANMAE_TOP_COUNT"), 1)
        .set(QStringLiteral("PANMAEPAY"), double(sales))
        .set(QStringLiteral("GITANAME2"), QStringLiteral("[기간 : ") + iso(p.from) +
                                              QStringLiteral(" 부터 ") + iso(p.to) +
                                              QStringLiteral(" 까지]"))
        .set(QStringLiteral("TOPGITAN3"), b0)
        .set(QStringLiteral("T28N1"), last)
        .set(QStringLiteral("IBGUMPAY"), double(money))
        .set(QStringLiteral("Date_HANGUL"), collection::dateInKorean(iso(p.to)))
        .set(QStringLiteral("TITLE_HANGUL_PAY"),
             Pay_To_Hangul(1, rounded(last)) + QStringLiteral(" 원정"));
    customerCopies(conn, *tr, p.customerKey, h);
    st.header = h.row();
    tr->commit();
    return st;
}

namespace {
// An open edit is cancelled before the close, so a half-entered row is dropped and not left
// pending. Both tables have to exist in the data module, as the pointers are used unchecked.
void resetTables(TDM1& dm) {
    for (const char* name : {"kbmMemTable1", "kbmMemTable2"}) {
        db::Dataset& d = *dm.dataset(QString::fromLatin1(name));
        if (d.editing()) d.cancel();
        d.close();
    }
}
}  // namespace

// Loads the single header row into the first table and the item rows into the second. Clearing
// both beforehand keeps rows of an earlier statement from mixing in.
void putStatement(TDM1& dm, const Statement& st) {
    resetTables(dm);
    dm.dataset(QStringLiteral("kbmMemTable1"))
        ->setRows(printTableColumns(QStringLiteral("kbmMemTable1")), {st.header});
    dm.dataset(QStringLiteral("kbmMemTable2"))
        ->setRows(printTableColumns(QStringLiteral("kbmMemTable2")), st.lines);
}

// Lists only slips of type 3 or 5 with an amount in at least one of NMONEY, NCACHE and BANGK. Rows
// go out in the first print table's layout, and the sums are kept apart in the result.
MoneyView buildMoneyView(db::Connection& conn, const Period& p) {
    auto tr = readTransaction(conn, p.customerKey);
    const db::QueryResult slips = conn.select(
        QStringLiteral("SELECT ") +
            money::shownSlipColumns(
                QStringLiteral("PT.PANMAEDATE, PT.JUNPU_GUBUN_S, PT.PANMAEPAY, PT.TOPGITAN2, "
                               "PT.TOPGITAN1, PT.NMONEY, PT.NCACHE, PT.BANGK, PT.TOP_PANMAE_PAY, "
                               "PT.TOP_MAEIB_PAY, PT.IBGUM_PAY1, PT.MAEIB_MISU_PAY, PT.DCPAY_1, "
                               "PT.DCPAY_2, PT.T28N1"),
                QStringLiteral("PT")) +
            QStringLiteral(" FROM PANMAETOP PT ") + slipWhere() +
            QStringLiteral("AND ((PT.JUNPU_GUBUN = 3) OR (PT.JUNPU_GUBUN = 5)) "
                           "AND ((PT.NCACHE <> 0) OR (PT.BANGK <> 0) OR (PT.NMONEY <> 0)) ") +
            slips::customerPeriodPlan(QStringLiteral("PT")) +
            QStringLiteral("ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"),
        {p.from, p.to.addDays(1), p.customerKey}, tr.get());
    // The rows are already in memory, so the snapshot can end before the sums are made.
    tr->commit();
    MoneyView v;
    if (slips.rows.empty()) return v;
    v.empty = false;
    // Parallel to the SELECT by position, with one difference: the second column is read from
    // JUNPU_GUBUN_S but stored under JUNPU_GUBUN, so that column holds the kind's text here.
    const char* const cols[] = {"PANMAEDATE",     "JUNPU_GUBUN",   "PANMAEPAY",  "TOPGITAN2",
                                "TOPGITAN1",      "NMONEY",        "NCACHE",     "BANGK",
                                "TOP_PANMAE_PAY", "TOP_MAEIB_PAY", "IBGUM_PAY1", "MAEIB_MISU_PAY",
                                "DCPAY_1",        "DCPAY_2",       "T28N1"};
    long double total = 0, vat = 0, supply = 0, in = 0, cash = 0, card = 0, bank = 0, dc = 0;
    const QString table1 = QStringLiteral("kbmMemTable1");
    for (const db::Row& s : slips.rows) {
        RowOf r(table1);
        r.set(QStringLiteral("PANMAE_TOP_COUNT"), 1);
        // The first column is stored as a date and the second as text; the rest become numbers, so
        // a NULL amount shows as 0.
        for (int i = 0; i < 15; ++i) {
            QVariant x = s[size_t(i)];
            if (i == 0)
                x = dateOf(x);
            else if (i == 1)
                x = str(x);
            else
                x = num(x);
            r.set(QString::fromLatin1(cols[i]), x);
        }
        v.rows.push_back(r.row());
        // The positions follow the SELECT, not the order of these sums: supply is column 3 and VAT
        // column 4.
        total += num(s[2]);
        vat += num(s[4]);
        supply += num(s[3]);
        in += num(s[10]);
        cash += num(s[5]);
        card += num(s[6]);
        bank += num(s[7]);
        dc += num(s[12]);
    }
    // Fills up to one page only; a longer list stays as it is. Blank rows have PANMAE_TOP_COUNT 0
    // where real ones have 1, which tells them apart.
    while (v.rows.size() < size_t(kPageRows)) {
        RowOf blank(table1);
        blank.set(QStringLiteral("PANMAE_TOP_COUNT"), 0);
        v.rows.push_back(blank.row());
    }
    v.total = double(total);
    v.vat = double(vat);
    v.supply = double(supply);
    v.collected = double(in);
    // The order is fixed: NMONEY, NCACHE, BANGK, then the discount from DCPAY_1.
    v.money = {double(cash), double(card), double(bank), double(dc)};
    return v;
}

// The slips go into the first table here, not the second as in putStatement. The second gets its
// columns but no rows, so nothing of an earlier statement is left in it.
void putMoneyView(TDM1& dm, const MoneyView& v) {
    resetTables(dm);
    dm.dataset(QStringLiteral("kbmMemTable1"))
        ->setRows(printTableColumns(QStringLiteral("kbmMemTable1")), v.rows);
    dm.dataset(QStringLiteral("kbmMemTable2"))
        ->setRows(printTableColumns(QStringLiteral("kbmMemTable2")), {});
}

}  // namespace vimbo::ledgers::statements
