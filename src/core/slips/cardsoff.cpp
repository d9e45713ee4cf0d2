/*
 * Defines in SQL which slips count as a customer's card payments of a period, and keeps for each
 * invoice a record of those it took off. keepCardsTakenOff writes one head row and one row per
 * slip, cardsTakenOff loads them back, and cardsApart compares that record with what
 * periodCardSlips finds now. The condition builders at the end ask the same question from the
 * slip's side: which standing invoices hold its payment, and into which recorded periods it would
 * newly come. They share periodCardsSql with the sums, so a change there alters both.
 */
#include "core/slips/cardsoff.h"

#include <cmath>
#include <map>

#include "core/db/fbconnection.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/period.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"

namespace vimbo::slips {

namespace {

double amount(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Amounts are doubles, so equality allows for rounding: 30000 and 30000.004 are the same, 30000
// and 30000.01 are not.
bool sameAmount(double a, double b) { return std::fabs(a - b) < 0.005; }

// Reads by position: slip key, customer, date, amount. The three queries that feed it, in
// periodCardSlips, cardsTakenOff and cardsApart, must select their columns in that order. The time
// of day is dropped, so dates compare by day.
CardSlip cardSlipFrom(const db::Row& r) {
    return {r[0].toInt(), r[1].toInt(), r[2].toDateTime().date(), amount(r[3])};
}

}  // namespace

QString periodCardsSql(const QString& alias, const QString& from, const QString& to,
                       const QString& customer, const QString& ownRow) {
    // The whole condition stands in brackets so that callers can join it with AND or put it into a
    // CASE. When the expressions are "?" marks, ownRow is bound last, after from, to and customer.
    QString sql = QStringLiteral("(%1 AND %2 <> 0")
                      .arg(cardPeriodDaysSql(alias, from, to), cardAmountSql(alias));
    if (!customer.isEmpty())
        sql += QStringLiteral(" AND %1 = %2").arg(cardCustomerSql(alias), customer);
    if (!ownRow.isEmpty())
        sql += QStringLiteral(" AND %1.PANMAE_TOP_COUNT <> %2").arg(alias, ownRow);
    return sql + QLatin1Char(')');
}

QString cardPeriodDaysSql(const QString& alias, const QString& from, const QString& to) {
    return periodDaysSql(alias + QStringLiteral(".PANMAEDATE"), from, to);
}

QString cardCustomerSql(const QString& alias) { return alias + QStringLiteral(".GOGAEKCOUNT"); }

// A null payment counts as 0, so the test "<> 0" is plainly false for it and not NULL.
QString cardAmountSql(const QString& alias) {
    return QStringLiteral("COALESCE(%1.NCACHE, 0)").arg(alias);
}

QString cardStaysSql(const QString& alias, const QString& was, const QString& from,
                     const QString& to, const QString& customer) {
    // With 30000 before, a payment of 20000 or 0 now stays, while 40000 or -5 does not; below zero
    // it mirrors, so -30000 to -10000 stays. The CASE turns a NULL comparison into 0. Without it,
    // the NOT that cardEnteringSql puts in front would give NULL as well, and a slip entering the
    // period would go unnoticed.
    const QString is = cardAmountSql(alias), before = cardAmountSql(was);
    return QStringLiteral(
               "(CASE WHEN %1 AND ((%2 > 0 AND %3 >= 0 AND %3 <= %2) OR (%2 < 0 AND %3 <= 0 AND "
               "%3 >= %2)) THEN 1 ELSE 0 END = 1)")
        .arg(periodCardsSql(was, from, to, customer), before, is);
}

std::vector<CardSlip> periodCardSlips(db::Connection& conn, db::Transaction* tr, int customerKey,
                                      const QDate& from, const QDate& to, bool lock, int leaveOut) {
    // The marks are bound as from, to, customer and leaveOut, in the order periodCardsSql writes
    // them. Firebird takes WITH LOCK only after the WHERE condition, so it is added last, and only
    // when a transaction is there to hold the locks.
    const QString sql =
        QStringLiteral("SELECT T.PANMAE_TOP_COUNT, %1, T.PANMAEDATE, %2 FROM PANMAETOP T WHERE ")
            .arg(cardCustomerSql(QStringLiteral("T")), cardAmountSql(QStringLiteral("T"))) +
        periodCardsSql(QStringLiteral("T"), QStringLiteral("?"), QStringLiteral("?"),
                       QStringLiteral("?"), QStringLiteral("?")) +
        customerPeriodPlan(QStringLiteral("T")) +
        (lock && tr ? QStringLiteral(" WITH LOCK") : QString());
    std::vector<CardSlip> out;
    for (const db::Row& r : conn.select(sql, {from, to, customerKey, leaveOut}, tr).rows)
        out.push_back(cardSlipFrom(r));
    return out;
}

double cardSum(const std::vector<CardSlip>& slips) {
    double sum = 0;
    for (const CardSlip& s : slips) sum += s.cards;
    return sum;
}

std::map<int, CardCount> periodCardSums(db::Connection& conn, db::Transaction* tr,
                                        const QDate& from, const QDate& to) {
    // Adds up in memory by customer. The map creates a customer at 0 on first sight, so slips of
    // 10000 and 5000 give count 2 and sum 15000. A customer without card payments has no entry.
    std::map<int, CardCount> out;
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM PANMAETOP T WHERE ")
            .arg(cardCustomerSql(QStringLiteral("T")), cardAmountSql(QStringLiteral("T"))) +
        periodCardsSql(QStringLiteral("T"), QStringLiteral("?"), QStringLiteral("?"));
    for (const db::Row& r : conn.select(sql, {from, to}, tr).rows) {
        CardCount& c = out[r[0].toInt()];
        ++c.count;
        c.sum += r[1].toDouble();
    }
    return out;
}

void keepCardsTakenOff(db::Connection& conn, db::Transaction& tr, int invoiceKey, int customerKey,
                       const QDate& from, const QDate& to, const std::vector<CardSlip>& slips) {
    // Clears the old record first, so saving an invoice again replaces its slips and does not add
    // to them.
    dropCardsTakenOff(conn, tr, invoiceKey);
    // The head row is written even when slips is empty. That keeps "looked and found none", a
    // record with sum 0, apart from "no record", which cardsTakenOff reports as nullopt.
    conn.execute(QStringLiteral("INSERT INTO TOP_SG_CARDS_OFF (SG_INVOICE, SG_GOGAEKCOUNT, "
                                "SG_FROM, SG_TO, SG_CARDS) VALUES (?, ?, ?, ?, ?)"),
                 {invoiceKey, customerKey, from, to, cardSum(slips)}, &tr);
    for (const CardSlip& s : slips)
        conn.execute(QStringLiteral("INSERT INTO TOP_SG_CARD_SLIP (SG_INVOICE, SG_SLIP, "
                                    "SG_GOGAEKCOUNT, SG_SLIP_DATE, SG_CARDS) VALUES (?, ?, ?, ?, "
                                    "?)"),
                     {invoiceKey, s.key, s.customerKey, s.date, s.cards}, &tr);
}

std::optional<CardsTakenOff> cardsTakenOff(db::Connection& conn, db::Transaction* tr,
                                           int invoiceKey) {
    const db::QueryResult head =
        conn.select(QStringLiteral("SELECT SG_GOGAEKCOUNT, SG_FROM, SG_TO, SG_CARDS FROM "
                                   "TOP_SG_CARDS_OFF WHERE SG_INVOICE = ?"),
                    {invoiceKey}, tr);
    if (head.rows.empty()) return std::nullopt;
    CardsTakenOff out;
    out.invoiceKey = invoiceKey;
    out.customerKey = head.rows[0][0].toInt();
    out.from = head.rows[0][1].toDateTime().date();
    out.to = head.rows[0][2].toDateTime().date();
    out.cards = amount(head.rows[0][3]);
    // Ordered by slip key, which also fixes the order in which cardsApart reports the recorded
    // slips.
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT SG_SLIP, SG_GOGAEKCOUNT, SG_SLIP_DATE, SG_CARDS FROM "
                                    "TOP_SG_CARD_SLIP WHERE SG_INVOICE = ? ORDER BY SG_SLIP"),
                     {invoiceKey}, tr)
             .rows)
        out.slips.push_back(cardSlipFrom(r));
    return out;
}

void moveCardsTakenOff(db::Connection& conn, db::Transaction& tr, int fromKey, int toKey) {
    if (fromKey == toKey) return;
    // Head and slip rows find each other only by SG_INVOICE, so both tables must move to the new
    // key in the same transaction.
    for (const char* table : {"TOP_SG_CARDS_OFF", "TOP_SG_CARD_SLIP"})
        conn.execute(QStringLiteral("UPDATE %1 SET SG_INVOICE = ? WHERE SG_INVOICE = ?")
                         .arg(QLatin1String(table)),
                     {toKey, fromKey}, &tr);
}

// Deletes the slip rows before the head row, the reverse of the order they were inserted in. An
// invoice without a record is no error, which keepCardsTakenOff relies on at a first issue.
void dropCardsTakenOff(db::Connection& conn, db::Transaction& tr, int invoiceKey) {
    for (const char* table : {"TOP_SG_CARD_SLIP", "TOP_SG_CARDS_OFF"})
        conn.execute(
            QStringLiteral("DELETE FROM %1 WHERE SG_INVOICE = ?").arg(QLatin1String(table)),
            {invoiceKey}, &tr);
}

// Matches the record against the present by slip key. Say the record has slips 5 and 7 and the
// period now has 5 and 9: 5 is matched and reported only if its date or payment differs, 7 is
// looked up alone to learn what became of it, and 9 is left over and reported as added.
std::vector<ApartSlip> cardsApart(db::Connection& conn, db::Transaction* tr,
                                  const CardsTakenOff& taken, int standingAs) {
    std::vector<ApartSlip> out;
    std::map<int, CardSlip> now;
    for (const CardSlip& s :
         periodCardSlips(conn, tr, taken.customerKey, taken.from, taken.to, false, standingAs))
        now.emplace(s.key, s);
    for (const CardSlip& was : taken.slips) {
        const auto it = now.find(was.key);
        if (it != now.end()) {
            // Copied before the erase, which destroys the entry it points to. Erasing matched
            // slips is what leaves only the new ones in now for the last loop.
            const CardSlip is = it->second;
            now.erase(it);
            if (!sameAmount(is.cards, was.cards) || is.date != was.date)
                out.push_back({was.key, is.date, is.cards,
                               is.date == was.date ? QStringLiteral("카드결제 변경")
                                                   : QStringLiteral("카드결제 전표 날짜 변경"),
                               true, true});
            continue;
        }
        // Out of the period's card payments: gone, moved, or paid otherwise now.
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, NCACHE FROM "
                           "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {was.key}, tr);
        // A deleted slip has no present values, so the recorded date and payment are shown.
        if (r.rows.empty()) {
            out.push_back(
                {was.key, was.date, was.cards, QStringLiteral("카드결제 전표 삭제됨"), true, true});
            continue;
        }
        // One reason is given per slip, the customer before the date and the date before the
        // payment. A payment set to 0 on the same day for the same customer ends up here as "카드결제
        // 변경".
        const CardSlip is = cardSlipFrom(r.rows[0]);
        out.push_back({was.key, is.date, is.cards,
                       is.customerKey != was.customerKey
                           ? QStringLiteral("카드결제 전표 거래처 변경")
                       : is.date != was.date ? QStringLiteral("카드결제 전표 날짜 변경")
                                             : QStringLiteral("카드결제 변경"),
                       true, true});
    }
    // A card payment of the period the invoice did not take off came since.
    for (const auto& [key, s] : now)
        out.push_back({key, s.date, s.cards, QStringLiteral("카드결제 추가"), true, true});
    return out;
}

const QStringList& cardBoundColumns() {
    // The key is among them because TOP_SG_CARD_SLIP finds its slip by it: a new key would cut the
    // link.
    static const QStringList columns{QStringLiteral("PANMAE_TOP_COUNT"),
                                     QStringLiteral("GOGAEKCOUNT"), QStringLiteral("PANMAEDATE"),
                                     QStringLiteral("NCACHE")};
    return columns;
}

QString standingCardInvoiceSql(const QString& invoiceAlias) {
    namespace K = JunPu_GuBun_Code;
    // COALESCE makes a null send state compare as an empty text. A bare comparison with null would
    // give NULL, and the row would drop out of the condition.
    return QStringLiteral(
               "(%1.JUNPU_GUBUN IN (%2, %3) AND %1.SAEGUM_PRINT = '1' AND "
               "COALESCE(%1.TOP_SG_SEND_STATE, '') <> '%4')")
        .arg(invoiceAlias)
        .arg(K::SalesTaxInvoice)
        .arg(K::SalesElectronicInvoice)
        .arg(SendState::Released);
}

// Begins at FROM so that the caller chooses what to select, as cardHeldSql does with SELECT 1.
// CARD_S and CARD_I are taken inside, so the slip's alias must be another name.
QString cardHoldersSql(const QString& alias) {
    return QStringLiteral(
               "FROM TOP_SG_CARD_SLIP CARD_S JOIN PANMAETOP CARD_I ON CARD_I.PANMAE_TOP_COUNT = "
               "CARD_S.SG_INVOICE WHERE CARD_S.SG_SLIP = %1.PANMAE_TOP_COUNT AND %2")
        .arg(alias, standingCardInvoiceSql(QStringLiteral("CARD_I")));
}

QString cardHeldSql(const QString& alias) {
    return QStringLiteral("EXISTS (SELECT 1 %1)").arg(cardHoldersSql(alias));
}

// Starts from the recorded periods and not from the recorded slips. For a record of customer 8
// from 2024-05-01 to 2024-05-31, a slip of that customer dated 05-20 with a payment of 30000 finds
// the invoice unless the invoice already lists that slip. CARD_P, CARD_I and CARD_S are used
// inside, so neither alias nor was may be one of them.
QString cardEnteringSql(const QString& alias, const QString& was) {
    const QString customer = QStringLiteral("CARD_P.SG_GOGAEKCOUNT"),
                  from = QStringLiteral("CARD_P.SG_FROM"), to = QStringLiteral("CARD_P.SG_TO");
    QString sql =
        QStringLiteral(
            "FROM TOP_SG_CARDS_OFF CARD_P JOIN PANMAETOP CARD_I ON CARD_I.PANMAE_TOP_COUNT = "
            "CARD_P.SG_INVOICE WHERE %2 AND %3 AND NOT EXISTS (SELECT 1 FROM TOP_SG_CARD_SLIP "
            "CARD_S WHERE CARD_S.SG_SLIP = %1.PANMAE_TOP_COUNT AND CARD_S.SG_INVOICE = "
            "CARD_I.PANMAE_TOP_COUNT)")
            .arg(alias,
                 periodCardsSql(alias, from, to, customer,
                                QStringLiteral("CARD_I.PANMAE_TOP_COUNT")),
                 standingCardInvoiceSql(QStringLiteral("CARD_I")));
    // For an update, lowering 30000 to 20000 within the period is left out, while going from 0 to
    // 30000 is found.
    if (!was.isEmpty())
        sql += QStringLiteral(" AND NOT %1").arg(cardStaysSql(alias, was, from, to, customer));
    return sql;
}

}  // namespace vimbo::slips
