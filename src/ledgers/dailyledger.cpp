/*
 * Computes one day's account balances and lists its money slips and trade slips from PANMAETOP,
 * reading through the connection the caller passes and storing nothing. The account side reduces
 * the headers to one AccountDay per bank name and number, which the totals then add up, while the
 * money rows list the slips behind those figures. The trade side selects slips by kind and sorts
 * their amounts into sales, purchases and the two invoice groups. Both sides rest on the kind
 * texts below, which serve as SQL parameters and, for trade, also to classify the fetched rows.
 */
#include "ledgers/dailyledger.h"

#include <cmath>

#include "core/displayformat.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"

namespace vimbo::ledgers::daily {

namespace {

// The blank inside the word is part of the value compared in SQL, so it must stay exactly as
// written.
const QString kIncome = QStringLiteral("수 입");
const QString kExpense = QStringLiteral("지 출");

const QStringList kTradeSlips = {QStringLiteral("판 매"), QStringLiteral("구 매")};
// The old program wrote the invoice kinds two ways; both are counted.
const QStringList kSalesInvoices = {QStringLiteral("매출계산"), QStringLiteral("전자매출"),
                                    QStringLiteral("매출세금"), QStringLiteral("매출전자")};
// Shares no text with the sales list, so an invoice kind falls into one group only and the order
// of the tests in tradeTotals does not change a sum.
const QStringList kPurchaseInvoices = {QStringLiteral("매입계산"), QStringLiteral("전자매입"),
                                       QStringLiteral("매입세금"), QStringLiteral("매입전자")};

// Rounds before comparing, so a tiny remainder left by adding and subtracting doubles does not
// count as an amount.
bool zero(double v) { return Round_By_Unit(kRoundHalfAway, 1, v) == 0; }

}  // namespace

// Gives each account its balance before the day and the day's income and expense. With 1000 in and
// 300 out on earlier dates and 200 in on the day, before is 700, in is 200 and out is 0. The WHERE
// clause has no date limit, so an account whose slips are all later still forms a group, with
// zeros. The nine parameters are positional: day, income and expense, once for each SUM.
std::vector<AccountDay> accounts(db::Connection& conn, const QDate& day) {
    // One pass over the headers for every account at once.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT BANK_NAME_S1, BANK_NAME_S2, "
                       "SUM(CASE WHEN PANMAEDATE < ? AND SUIB_JICHUL_GUBUN_S IN (?, ?) "
                       "THEN COALESCE(IBGUM_PAY1, 0) - COALESCE(MAEIB_MISU_PAY, 0) ELSE 0 END), "
                       "SUM(CASE WHEN PANMAEDATE = ? AND SUIB_JICHUL_GUBUN_S IN (?, ?) "
                       "THEN COALESCE(IBGUM_PAY1, 0) ELSE 0 END), "
                       "SUM(CASE WHEN PANMAEDATE = ? AND SUIB_JICHUL_GUBUN_S IN (?, ?) "
                       "THEN COALESCE(MAEIB_MISU_PAY, 0) ELSE 0 END) "
                       "FROM PANMAETOP WHERE BANK_NAME_S1 <> '' AND BANK_NAME_S2 <> '' AND ") +
            listedSlipSql(QStringLiteral("PANMAETOP")) +
            QStringLiteral(" GROUP BY BANK_NAME_S1, BANK_NAME_S2"),
        {day, kIncome, kExpense, day, kIncome, kExpense, day, kIncome, kExpense});
    // The row indexes below follow the order of the select list, so a column added there must be
    // matched here.
    std::vector<AccountDay> out;
    for (const db::Row& row : r.rows) {
        AccountDay a;
        a.name = row[0].toString();
        a.number = row[1].toString();
        a.before = row[2].toDouble();
        a.in = row[3].toDouble();
        a.out = row[4].toDouble();
        const bool empty = zero(a.before) && zero(a.in) && zero(a.out) && zero(a.difference()) &&
                           zero(a.closing());
        // An account with 500 in and 500 out stays, because each figure is tested by itself. The
        // cash account stays even when all are zero, but only if the query returned a group for
        // it.
        if (empty && a.name != kCashAccount) continue;
        out.push_back(a);
    }
    return out;
}

// Difference and closing are summed from each account's own methods, not worked out again from the
// summed columns.
Totals totals(const std::vector<AccountDay>& accounts) {
    Totals t;
    for (const AccountDay& a : accounts) {
        t.before += a.before;
        t.in += a.in;
        t.out += a.out;
        t.difference += a.difference();
        t.closing += a.closing();
    }
    return t;
}

// The columns the money grid and the money prints read, and the key: a whole
// slip row is wide and cost most of the ledger's time.
const char* const kMoneyRowColumns =
    "PANMAE_TOP_COUNT, PANMAEDATE, SUIB_JICHUL_GUBUN_S, PAY_T_NAME_S, PAY_GRUB_NAME_S, "
    "PAY_GRUB_CODE_NAME_S, GITANAME1, IBGUM_PAY1, MAEIB_MISU_PAY, BANK_NAME_S1, BANK_NAME_S2, "
    "TOP_GOGAEKNAME, NMONEY, NCACHE, BANGK, LOGIN_NAME, DATA_EDIT_GUBUN, DATA_EDIT_DATE";

// The columns the trade grid, the trade print and the page's totals read.
const char* const kTradeColumns =
    "PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN_S, PANMAENAME, PANMAEPAY, "
    "TOPGITAN2, TOPGITAN1, TOPGITAN3, T28N1, IBGUM_PAY1, IBGUMPAY, DCPAY_1, BANGK, NMONEY, "
    "NCACHE, GITAPAY4, MAEIB_MISU_PAY, DCPAY_2, GITANAME1, GITANAME2, PANMAE_TOP_JUNPU_NAME, "
    "T32LOGI, SAEGUM_PRINT, TOP_SG_SERIALNUM, LOGIN_NAME, DATA_EDIT_GUBUN, DATA_EDIT_DATE, "
    "TOP_GOGAEKNAME, "
    "TOP_TEL1, TOP_GOGUBUN_S, TOP_DAMDANGNAME_S, TOP_GO_JIYEG_S, TOP_PANMAE_PAY, "
    "TOP_PANMAE_MISU_PAY, TOP_MAEIB_PAY, TOP_MAEIB_MISU_PAY, TOP_CHAMGO_GUBUN_S";

// Lists the day's income and expense slips that carry an amount on either side. A NULL amount does
// not hide a slip whose other amount is not zero.
db::QueryResult moneyRows(db::Connection& conn, const QDate& day, const QString& name,
                          const QString& number) {
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kMoneyRowColumns) +
                  QStringLiteral(
                      " FROM PANMAETOP WHERE PANMAEDATE = ? AND SUIB_JICHUL_GUBUN_S IN (?, ?) "
                      "AND (IBGUM_PAY1 <> 0 OR MAEIB_MISU_PAY <> 0) AND ") +
                  listedSlipSql(QStringLiteral("PANMAETOP"));
    db::Params params{day, kIncome, kExpense};
    // A null name, not merely an empty one, asks for all accounts, and number is then ignored.
    // That list also holds slips with a blank bank name or number, which accounts() leaves out. An
    // empty but non-null name goes to the other branch and is matched as a value.
    if (name.isNull()) {
        sql += QStringLiteral(
            " ORDER BY BANK_NAME_S1, BANK_NAME_S2, SUIB_JICHUL_GUBUN_S, "
            "TOP_GOGAEKNAME");
    } else {
        sql += QStringLiteral(
            " AND BANK_NAME_S1 = ? AND BANK_NAME_S2 = ? ORDER BY PANMAEDATE, "
            "SUIB_JICHUL_GUBUN_S, PAY_GRUB_TOP_NAME, T25S1, BANK_NAME");
        // These two marks stand last in the SQL, so their values must be appended after the day
        // and the two kinds.
        params << name << number;
    }
    return conn.select(sql, params);
}

// Holds the ten kinds in the order trade slips, sales invoices, purchase invoices. The list is
// built on the first call and the returned reference stays valid afterwards.
const QStringList& tradeKinds() {
    static const QStringList k = kTradeSlips + kSalesInvoices + kPurchaseInvoices;
    return k;
}

// Trims only the ends, so padding around a stored kind does not matter but a blank inside it does.
bool salesInvoiceKind(const QString& kind) { return kSalesInvoices.contains(kind.trimmed()); }
bool purchaseInvoiceKind(const QString& kind) { return kPurchaseInvoices.contains(kind.trimmed()); }

db::QueryResult tradeSlips(db::Connection& conn, const QDate& day) {
    db::Params params{day};
    // Does two jobs at once: returns the question marks for an IN list and appends the matching
    // values to params.
    const auto marks = [&params](const QStringList& kinds) {
        QStringList out;
        for (const QString& k : kinds) {
            out << QStringLiteral("?");
            params << k;
        }
        return out.join(QStringLiteral(", "));
    };
    // The calls must run in the order their marks appear in the SQL, after the day: two trade
    // kinds, then eight invoice kinds, eleven parameters in all. Swapping them would bind kinds to
    // the wrong list, and invoices would escape the extra condition that applies to them alone.
    const QString slips = marks(kTradeSlips);
    const QString invoices = marks(kSalesInvoices + kPurchaseInvoices);
    // An invoice counts as the invoice lists count it: a taken-back one not;
    // a header still being written is in no list.
    return conn.select(
        QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAEDATE = ? AND (JUNPU_GUBUN_S IN (%2) "
                       "OR (JUNPU_GUBUN_S IN (%3) AND %4)) AND %5 ORDER BY PANMAEDATE, "
                       "JUNPU_GUBUN_S, BANK_NAME_S1, BANK_NAME_S2")
            .arg(money::shownSlipColumns(QLatin1String(kTradeColumns), QStringLiteral("PANMAETOP")),
                 slips, invoices, listedInvoiceSql(QStringLiteral("PANMAETOP")),
                 listedSlipSql(QStringLiteral("PANMAETOP"))),
        params);
}

// Slips of 100 of kind 판 매 and 50 of kind 매출세금 give count 2, sales 100 and salesInvoices 50.
TradeTotals tradeTotals(const db::QueryResult& slips) {
    TradeTotals t;
    int kind = -1, pay = -1;
    // Finds both columns by name, so their place in the select list is free. A result that has
    // rows must contain both, since the indexes are used unchecked below.
    for (size_t c = 0; c < slips.columns.size(); ++c) {
        if (slips.columns[c].name.compare(QLatin1String("JUNPU_GUBUN_S"), Qt::CaseInsensitive) == 0)
            kind = int(c);
        if (slips.columns[c].name.compare(QLatin1String("PANMAEPAY"), Qt::CaseInsensitive) == 0)
            pay = int(c);
    }
    for (const db::Row& row : slips.rows) {
        // Every row is counted, even one whose kind matches no group and adds to no sum.
        ++t.count;
        const QString k = row[size_t(kind)].toString().trimmed();
        const double amount = row[size_t(pay)].toDouble();
        if (k == QStringLiteral("판 매"))
            t.sales += amount;
        else if (k == QStringLiteral("구 매"))
            t.purchases += amount;
        else if (salesInvoiceKind(k))
            t.salesInvoices += amount;
        else if (purchaseInvoiceKind(k))
            t.purchaseInvoices += amount;
    }
    return t;
}

// The format starts with a blank and another is appended, which keeps the figure off both edges of
// its field.
QString totalText(double value) {
    return fmt::formatFloat(value, QStringLiteral(" #,0")) + QLatin1Char(' ');
}

}  // namespace vimbo::ledgers::daily
