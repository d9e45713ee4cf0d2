/*
 * Sums a customer's slips of a period into the item text and amounts of one invoice, and later
 * checks that those slips still stand as summed before they are marked as covered. consolidate()
 * sends a request to collections() or sales(), which share the WHERE text of conditions() and
 * leave a basis behind: the request, the summed slips with their stored amounts, and any card sum
 * taken off. When the invoice is saved, holdConsolidatedSlips() rebuilds the same conditions from
 * that basis, locks the slips and compares them. coverConsolidatedSlips() then marks them in the
 * same transaction, so the hold must come first and the transaction must stay open between the
 * two.
 */
#include "taxinvoice/consolidation.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/db/fbconnection.h"
#include "core/money/rounding.h"
#include "core/recorddates.h"
#include "core/slips/cardsoff.h"
#include "core/slips/period.h"
#include "core/slips/slipplans.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceamounts.h"

namespace vimbo::taxinvoice {

QStringList consolidationModeTexts() {
    return {QStringLiteral("1. 판매한 전표 금액만 집계 - (면세,세액 포함)"),
            QStringLiteral("2. 수금한 전표 금액만 집계 (DC제외)"),
            QStringLiteral("3. 판매 전표중 세액 전표만 집계 - (세금계산용지)"),
            QStringLiteral("4. 판매 전표중 면세 전표만 집계 - (세금계산용지)"),
            QStringLiteral("5. 판매 전표중 면세 전표만 집계 - (계 산 서 용지)")};
}

namespace {

const QString kDoneMessage = QStringLiteral("[ 집계완료 ] 기간내의 자료를 집계완료 했습니다..");
const QString kDoneTitle = QStringLiteral("집계완료");
const QString kNothingTitle = QStringLiteral("집계금액 없음");
const QString kNothing = QStringLiteral("[ 집계금액 없음 ] 기간내의 자료금액이 없습니다...");
const QString kCoveredTitle = QStringLiteral("이미 발행됨");
// Besides being readable text, this is the value the queries compare TOPGITAS3 with, so changing
// it changes which slips are chosen.
const QString kExempt = QStringLiteral("면세");
// Slips an invoice holds already: covered by one (NULL) or one themselves ("1").
QString heldByAnInvoice(const QString& prefix = QString()) {
    // NULL is a state of its own in SAEGUM_PRINT and needs IS NULL, since no comparison with =
    // finds it. One arg() call fills both places of the prefix, giving T.SAEGUM_PRINT twice for
    // "T.".
    return QStringLiteral("(%1SAEGUM_PRINT IS NULL OR %1SAEGUM_PRINT = '1')").arg(prefix);
}

double round2(double x) { return double(Round_By_Unit(kRoundHalfAway, 1, x)); }

// The test looks at the last character of the written amount: 11000 passes, 11004 does not.
bool endsInZero(double total) { return plainAmountText(total).endsWith(QLatin1Char('0')); }

// Clears what the form shows but leaves keys, lines, the sums, cards and the basis as they were. A
// result can therefore be reset and still carry slip keys, and reset is the flag that tells the
// two apart.
void resetForm(ConsolidationResult& r, const QString& message,
               const QString& caption = kNothingTitle) {
    r.reset = true;
    r.item.clear();
    r.supply = r.vat = r.total = 0;
    r.title = ConsolidationResult::Title::Tax;
    r.showPanel = false;
    r.message = message;
    r.messageTitle = caption;
    r.closes = false;
}

// Nothing left to sum: when the period's slips of the kind are all in
// invoices already, the message says so; otherwise there were none.
void resetForNothing(ConsolidationResult& r, int covered, const QString& kind,
                     const QString& nothing) {
    if (covered == 0) {
        resetForm(r, nothing);
        return;
    }
    resetForm(r,
              QStringLiteral("[ 집계할 전표 없음 ] 기간내의 %1 %2건은 모두 이미 세금계산서가 "
                             "발행된 전표입니다..")
                  .arg(kind)
                  .arg(covered),
              kCoveredTitle);
}

// The customer's (or head office's) slips of the period by its own index,
// whatever the index statistics say.
QString customerPlan() { return slips::customerPeriodPlan(QStringLiteral("PANMAETOP")); }
// The alias must be the name the statement's FROM gives the table, because a Firebird plan refers
// to a table by its alias when it has one.
QString headOfficePlan(const QString& alias) {
    return slips::plan({slips::byIndex(alias, slips::kHeadOfficeDateIndex)});
}

double amount(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The arguments go in the order key, supply, VAT, total, collected. The queries select these
// columns in different orders, so each caller maps its own row; a swapped pair would make every
// later comparison report a change.
SummedSlip summedOf(const QVariant& key, const QVariant& supply, const QVariant& vat,
                    const QVariant& total, const QVariant& collected) {
    return {key.toInt(), amount(supply), amount(vat), amount(total), amount(collected)};
}

// The request's slips on alias T before their mark: the customer's own
// collections, or the sales of the customer as a head office (its branches'
// with its own) of the mode's VAT modes; both ends of the period included.
QString conditions(const ConsolidationRequest& q, db::Params& params) {
    // The placeholders are positional, so the values are added in the order their question marks
    // appear: customer, from, to, then the exempt mark if the mode uses it. A caller that appends
    // a placeholder of its own must add its value after this call. The returned text ends in a
    // space, ready for a further AND.
    params << q.customerKey << q.from << q.to;
    const QString days = slips::periodDaysSql(QStringLiteral("T.PANMAEDATE"), QStringLiteral("?"),
                                              QStringLiteral("?"));
    if (q.mode == ConsolidationMode::Collections)
        return QStringLiteral("WHERE (T.GOGAEKCOUNT = ?) AND %1 AND (T.JUNPU_GUBUN = 3) ")
            .arg(days);
    QString where =
        QStringLiteral("WHERE (T.TOP_GG_SG_M_GOGAEKCOUNT = ?) AND %1 AND (T.JUNPU_GUBUN = 5) ")
            .arg(days);
    if (q.mode == ConsolidationMode::TaxedSales) {
        where += QStringLiteral("AND (T.TOPGITAS3 <> ?) ");
        params << kExempt;
    } else if (q.mode == ConsolidationMode::ExemptSales ||
               q.mode == ConsolidationMode::ExemptSalesExemptTitle) {
        where += QStringLiteral("AND (T.TOPGITAS3 = ?) ");
        params << kExempt;
    }
    return where;
}

// The index the request's slips are read by, whatever the statistics say.
QString conditionsPlan(const ConsolidationRequest& q) {
    // Must split by mode exactly as conditions() does: collections filter on GOGAEKCOUNT, sales on
    // TOP_GG_SG_M_GOGAEKCOUNT. Firebird rejects a statement whose plan names an index its
    // conditions cannot use.
    return q.mode == ConsolidationMode::Collections ? slips::customerPeriodPlan(QStringLiteral("T"))
                                                    : headOfficePlan(QStringLiteral("T"));
}

// The card payments the sums take off: every slip of the customer's own in
// the period (core/slips/cardsoff.h).
double cardSum(db::Connection& conn, const ConsolidationRequest& q) {
    // This first reading runs outside any transaction of the caller; consolidationChanged()
    // repeats it inside one before the invoice takes the slips.
    return slips::cardSum(slips::periodCardSlips(conn, nullptr, q.customerKey, q.from, q.to));
}

// The money collected is the fixed figure here, and VAT is taken out of it as one eleventh:
// 110,000 collected gives 10,000 VAT and 100,000 supply. Supply comes from subtraction, so the two
// parts add up to the total whatever the rounding did.
void collections(db::Connection& conn, const ConsolidationRequest& q, ConsolidationResult& r) {
    db::Params params;
    const QString where =
        QStringLiteral("FROM PANMAETOP T ") + conditions(q, params) + QStringLiteral("AND ");
    const db::QueryResult rows =
        conn.select(QStringLiteral("SELECT T.PANMAE_TOP_COUNT, T.IBGUM_PAY1, T.TOPGITAN2, "
                                   "T.TOPGITAN1, T.TOP_PANMAE_PAY ") +
                        where + QStringLiteral("(T.SAEGUM_PRINT = '0')") + conditionsPlan(q) +
                        QStringLiteral("ORDER BY T.PANMAEDATE, T.PANMAE_TOP_COUNT"),
                    params);
    for (const db::Row& row : rows.rows) {
        r.keys.push_back(row[0].toInt());
        r.totalSum += row[1].toDouble();
        r.basis.summed.push_back(summedOf(row[0], row[2], row[3], row[4], row[1]));
    }
    if (r.keys.empty()) {
        // The same conditions and parameters as the first query, with only the SAEGUM_PRINT test
        // changed, so the count covers just the slips that were passed over because an invoice
        // holds them.
        const int covered =
            conn.scalar(QStringLiteral("SELECT COUNT(*) ") + where +
                            heldByAnInvoice(QStringLiteral("T.")) + conditionsPlan(q),
                        params)
                .toInt();
        resetForNothing(r, covered, QStringLiteral("수금전표"),
                        QStringLiteral("[ 집계금액 없음 ] 기간내의 자료금액이 없습습니다..."));
        r.invoiceDateSet = withinRecordYears(q.to, q.workingDate);
        return;
    }
    r.total = r.totalSum;
    r.vat = round2(r.total / 11.0);
    r.supply = r.total - r.vat;
    r.supplySum = r.supply;
    r.vatSum = r.vat;
    r.title = ConsolidationResult::Title::Tax;
    // The item names the collection once and counts the others: three slips are written as one and
    // 2 more.
    const int n = int(r.keys.size());
    r.item = QStringLiteral("물품대금 수금 ");
    if (n > 1) r.item += QStringLiteral(" 외 %1건").arg(n - 1);
    // A total not ending in 0 stands as the collections' sum.
    r.showPanel = true;
    r.message = kDoneMessage;
    r.messageTitle = kDoneTitle;
    r.closes = true;
}

// Adds up the slips in S (supply), V (VAT) and T (total), takes off card payments where asked,
// then derives the invoice's amounts by one of three ways: paper, electronic, or kind "2" without
// VAT. The sums and the derived amounts are kept apart, because the paper form may fall back on
// the sums at the end.
void sales(db::Connection& conn, const ConsolidationRequest& q, ConsolidationResult& r) {
    db::Params params;
    const QString where = conditions(q, params);
    const db::QueryResult rows = conn.select(
        QStringLiteral("SELECT T.PANMAE_TOP_COUNT, T.TOPGITAN2, T.TOPGITAN1, T.TOP_PANMAE_PAY, "
                       "T.IBGUM_PAY1, (SELECT COUNT(L.PANMAE_COUNT) FROM PANMAE L "
                       "WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT) "
                       "FROM PANMAETOP T %1AND (T.SAEGUM_PRINT = '0') %2ORDER BY T.PANMAEDATE, "
                       "T.PANMAE_TOP_COUNT")
            .arg(where, headOfficePlan(QStringLiteral("T"))),
        params);
    double S = 0, V = 0, T = 0;
    for (const db::Row& row : rows.rows) {
        r.keys.push_back(row[0].toInt());
        // The basis keeps the amounts as stored, before the rounding and the VAT filled in below,
        // because they are later compared with the stored columns again.
        r.basis.summed.push_back(summedOf(row[0], row[1], row[2], row[3], row[4]));
        r.lines += row[5].toInt();
        const double supply = round2(row[1].toDouble());
        const double vat = round2(row[2].toDouble());
        S += supply;
        // A slip stored without VAT counts with a tenth of its supply: a supply of 50,000 adds
        // 5,000 to V. T still takes the slip's stored total, so S + V and T can differ.
        V += vat != 0 ? vat : round2(supply * 1.1 - supply);
        T += round2(row[3].toDouble());
    }
    // Nothing available to sum, or slips that sum to nothing: no invoice,
    // whatever the period's card payments.
    if (r.keys.empty()) {
        const int covered =
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP T %1AND %2%3")
                            .arg(where, heldByAnInvoice(QStringLiteral("T.")),
                                 headOfficePlan(QStringLiteral("T"))),
                        params)
                .toInt();
        resetForNothing(r, covered, QStringLiteral("판매전표"), kNothing);
        return;
    }
    if (S == 0 && T == 0) {
        resetForm(r, kNothing);
        return;
    }
    QString name;
    if (!r.keys.empty()) {
        // The rows came ordered by date and key, so the front key is the earliest slip, and its
        // first line gives the name.
        const QVariant first =
            conn.scalar(QStringLiteral("SELECT FIRST 1 S_JAEPUM_NAME FROM PANMAE WHERE "
                                       "PANMAE_TOP_COUNT = ? ORDER BY PANMAEDATE, "
                                       "PANMAE_TOP_COUNT, PANMAE_NO"),
                        {r.keys.front()});
        // Cut before the count is appended, so a long name cannot push the count off the end.
        name = first.isNull() ? QString() : first.toString().left(34);
    }
    if (name.isEmpty()) name = QStringLiteral("물품");
    // Counts lines over all the slips, not slips: three slips of two lines each give the first
    // name and 5 more.
    r.item = r.lines > 1 ? name + QStringLiteral(" 외 %1건").arg(r.lines - 1) : name;

    const bool cardsApply = q.excludeCards;
    bool zeroed = false;
    if (q.invoiceKind != QLatin1String("2")) {
        // The cards come off the total, and VAT and supply are worked out anew from what remains,
        // replacing the sums by slip. With T 110,000 and cards 22,000, T becomes 88,000, V 8,000
        // and S 80,000.
        if (cardsApply && q.mode == ConsolidationMode::Sales) {
            r.cards = cardSum(conn, q);
            // Setting this is what makes the later check compare the card payments and the
            // covering step keep them; left unset, both pass them by.
            r.basis.cards = r.cards;
            T -= r.cards;
            V = round2(T / 11.0);
            S = T - V;
        }
        if (!q.electronic) {
            r.supply = S;
            // VAT is worked out once from the summed supply, not taken from V, so it can differ
            // from the slips' own VAT by rounding.
            r.vat = round2(1.1 * S) - S;
            r.total = r.supply + r.vat;
        } else if (S < 10) {
            // No amounts are written in this case. The flag keeps the exempt title step below from
            // putting S in as the total, so that a supply of, say, 5 ends in the reset.
            zeroed = true;
        } else {
            r.reverseQuestion = S + V < 0;
            // The electronic form's total rule, then its supply rule from the item box.
            InvoiceAmounts a{std::nullopt, std::nullopt, S, V, S + V};
            const InvoiceTitle title = q.targetExempt ? InvoiceTitle::Exempt : InvoiceTitle::Tax;
            // The first pass starts from S, V and their sum as if the total box had been left; the
            // second takes its outcome and applies the supply rule. Their order matters, since
            // each works on the amounts it is given.
            a = Invoice_Amount_Entry(AmountBox::Total, AmountBox::Total, title, a,
                                     kElectronicSalesRules)
                    .amounts;
            a = Invoice_Amount_Entry(AmountBox::Supply, AmountBox::None, title, a,
                                     kElectronicSalesRules)
                    .amounts;
            // An amount the rules leave blank becomes 0, and a total of 0 leads to the reset
            // below.
            r.supply = a.supply.value_or(0);
            r.vat = a.vat.value_or(0);
            r.total = a.total.value_or(0);
        }
    } else {
        // Without VAT the cards come straight off the supply: 100,000 less 30,000 leaves 70,000 as
        // both supply and total. Unlike the branch above, this applies in each sales mode.
        if (cardsApply) {
            r.cards = cardSum(conn, q);
            r.basis.cards = r.cards;
            S -= r.cards;
            V = 0;
            T = S;
        }
        if (q.electronic) r.reverseQuestion = S + V < 0;
        r.supply = S;
        r.vat = 0;
        r.total = S;
    }
    r.supplySum = S;
    r.vatSum = V;
    r.totalSum = T;

    // This mode chooses the same slips as ExemptSales; the difference lies here, in the title and
    // in the total being the supply sum alone.
    if (q.mode == ConsolidationMode::ExemptSalesExemptTitle) {
        if (!zeroed) r.total = S;
        r.title = ConsolidationResult::Title::Exempt;
    } else if (!q.electronic) {
        r.title = ConsolidationResult::Title::Tax;
    } else if (r.total != 0 && r.vat != 0) {
        r.title = ConsolidationResult::Title::Tax;
    }

    // Reached also when slips were found, for instance when card payments equal the sales: 50,000
    // less 50,000 leaves nothing to invoice.
    if (r.total == 0) {
        resetForm(r, kNothing);
        return;
    }
    // On paper, an uneven total gives way to the slips' own sums, with VAT as the difference. With
    // S 10,004 and T 11,005, the recomputed total is 11,004, which does not end in 0, so the
    // invoice gets 11,005 with a VAT of 1,001.
    if (!q.electronic && !endsInZero(r.total)) {
        r.supply = S;
        r.total = T;
        r.vat = T - S;
    }
    if (!q.electronic || q.targetButtonShown) {
        r.message = kDoneMessage;
        r.messageTitle = kDoneTitle;
    }
    r.showPanel = true;
    r.closes = true;
}

}  // namespace

// Gives the choice of slips as a statement with named parameters, for a caller to run. It repeats
// the rules of conditions(), so a change to the filter of a mode has to be made in both places, or
// the slips selected here would differ from those summed.
SelectText consolidationSelect(const ConsolidationRequest& q) {
    SelectText t;
    // The period's first and last day; every time of those days is in it.
    t.params = {{QStringLiteral("A_GoGaekCount"), q.customerKey},
                {QStringLiteral("GDate1"), q.from},
                {QStringLiteral("GDate2"), q.to}};
    const QString days = slips::periodDaysSql(QStringLiteral("PANMAEDATE"),
                                              QStringLiteral(":GDate1"), QStringLiteral(":GDate2"));
    if (q.mode == ConsolidationMode::Collections) {
        t.sql = QStringLiteral(
                    "SELECT PANMAE_TOP_COUNT, IBGUM_PAY1 FROM PANMAETOP WHERE (GOGAEKCOUNT = "
                    ":A_GoGaekCount) AND %1 AND (JUNPU_GUBUN = 3) AND (SAEGUM_PRINT = '0')")
                    .arg(days) +
                customerPlan() + QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
        return t;
    }
    t.sql = QStringLiteral(
                "SELECT * FROM PANMAETOP WHERE (TOP_GG_SG_M_GOGAEKCOUNT = :A_GoGaekCount) AND %1 "
                "AND (JUNPU_GUBUN = 5) AND (SAEGUM_PRINT = '0') ")
                .arg(days);
    if (q.mode == ConsolidationMode::TaxedSales)
        t.sql += QStringLiteral("AND (TOPGITAS3 <> :A_SAEGUM) ");
    else if (q.mode != ConsolidationMode::Sales)
        t.sql += QStringLiteral("AND (TOPGITAS3 = :A_SAEGUM) ");
    // True for exactly the modes that got a TOPGITAS3 condition above, so the parameter is listed
    // only when the text has a place for it.
    if (q.mode != ConsolidationMode::Sales)
        t.params.emplace_back(QStringLiteral("A_SAEGUM"), kExempt);
    // This statement gives the table no alias, so the plan uses the table's own name.
    t.sql += headOfficePlan(QStringLiteral("PANMAETOP")) +
             QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
    return t;
}

namespace {

// Inside tr: the slips the request's conditions choose, locked: available
// ("0"), or covered by ownInvoice when it is one.
std::vector<SummedSlip> summableSlips(db::Connection& conn, db::Transaction& tr,
                                      const ConsolidationRequest& q, int ownInvoice) {
    // WITH LOCK holds the rows until the transaction ends, so the amounts compared cannot change
    // before the slips are marked. The rows come in no set order; sameSummedSlips() sorts them.
    db::Params params;
    QString sql = QStringLiteral(
                      "SELECT T.PANMAE_TOP_COUNT, T.TOPGITAN2, T.TOPGITAN1, T.TOP_PANMAE_PAY, "
                      "T.IBGUM_PAY1 FROM PANMAETOP T ") +
                  conditions(q, params);
    // Slips an existing invoice covers already carry NULL and its key. Without this branch, saving
    // that invoice again would miss its own slips and be refused as changed.
    if (ownInvoice != 0) {
        sql += QStringLiteral(
            "AND ((T.SAEGUM_PRINT = '0') OR (T.SAEGUM_PRINT IS NULL AND T.SAEGUM_PRINT_INT = ?))");
        params << ownInvoice;
    } else {
        sql += QStringLiteral("AND (T.SAEGUM_PRINT = '0')");
    }
    std::vector<SummedSlip> out;
    for (const db::Row& r :
         conn.select(sql + conditionsPlan(q) + QStringLiteral(" WITH LOCK"), params, &tr).rows)
        out.push_back(summedOf(r[0], r[1], r[2], r[3], r[4]));
    return out;
}

// Amounts are doubles, so equality allows for representation error: 100.004 equals 100, while
// 100.01 does not.
bool sameAmount(double a, double b) { return std::fabs(a - b) < 0.005; }

}  // namespace

// Takes copies so that it can sort them by key; the order of reading does not matter. Sizes are
// compared first, which also keeps the loop within both lists.
bool sameSummedSlips(std::vector<SummedSlip> a, std::vector<SummedSlip> b) {
    if (a.size() != b.size()) return false;
    const auto byKey = [](const SummedSlip& x, const SummedSlip& y) { return x.key < y.key; };
    std::sort(a.begin(), a.end(), byKey);
    std::sort(b.begin(), b.end(), byKey);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || !sameAmount(a[i].supply, b[i].supply) ||
            !sameAmount(a[i].vat, b[i].vat) || !sameAmount(a[i].total, b[i].total) ||
            !sameAmount(a[i].collected, b[i].collected))
            return false;
    return true;
}

// Returns the refusal's message, or nothing when all still stands. The checks that need no
// database come first, so a mismatch there locks no rows. A slip entered in the period after the
// summing is a change too, even if the summed ones are untouched, because the whole set is chosen
// again.
std::optional<QString> consolidationChanged(db::Connection& conn, db::Transaction& tr,
                                            int customerKey, const std::vector<int>& covered,
                                            const ConsolidationBasis& basis, int ownInvoice) {
    if (basis.empty()) return kConsolidationMissing;
    // The invoice is the consolidated customer's.
    if (basis.request.customerKey != customerKey) return kConsolidationChanged;
    // Both lists are sorted and stripped of duplicates before comparing, so {7, 3, 7} handed over
    // matches summed slips 3 and 7.
    std::vector<int> coveredKeys = covered, summedKeys;
    for (const SummedSlip& s : basis.summed) summedKeys.push_back(s.key);
    std::sort(coveredKeys.begin(), coveredKeys.end());
    coveredKeys.erase(std::unique(coveredKeys.begin(), coveredKeys.end()), coveredKeys.end());
    std::sort(summedKeys.begin(), summedKeys.end());
    summedKeys.erase(std::unique(summedKeys.begin(), summedKeys.end()), summedKeys.end());
    // The slips handed over to be marked are the ones summed.
    if (coveredKeys != summedKeys) return kConsolidationChanged;
    // The slips the conditions choose now, locked: the same set with the same amounts.
    if (!sameSummedSlips(summableSlips(conn, tr, basis.request, ownInvoice), basis.summed))
        return kConsolidationChanged;
    // The slips the card payments sit on, locked like the slips it covers.
    if (basis.cards && !sameAmount(slips::cardSum(slips::periodCardSlips(
                                       conn, &tr, basis.request.customerKey, basis.request.from,
                                       basis.request.to, true)),
                                   *basis.cards))
        return kConsolidationChanged;
    return std::nullopt;
}

std::optional<ConsolidationRefusal> holdConsolidatedSlips(db::Connection& conn, db::Transaction& tr,
                                                          int customerKey,
                                                          const std::vector<int>& covered,
                                                          const ConsolidationBasis& basis,
                                                          int ownInvoice) {
    // Comes first so that a slip held by another invoice gets the conflict's own message. The
    // check after it would find the slip missing from the set and report only a general change.
    if (auto conflict = holdSlipsToCover(conn, tr, covered, ownInvoice))
        return ConsolidationRefusal{coverConflictMessage(*conflict), kConflictCaption};
    if (auto changed = consolidationChanged(conn, tr, customerKey, covered, basis, ownInvoice))
        return ConsolidationRefusal{*changed, kConsolidationChangedCaption};
    return std::nullopt;
}

int coverConsolidatedSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                           const std::vector<int>& covered, const ConsolidationBasis& basis) {
    // Expects the slips to be held already by holdConsolidatedSlips() in this transaction. Nothing
    // is committed here, so the marks and the card records stand or fall with the caller's
    // transaction.
    const int marked = markCoveredSlips(conn, tr, invoiceKey, covered);
    if (basis.cards) {
        // The basis holds only the sum of the card payments, so the slips behind it are read again
        // here, for the same customer and period.
        const ConsolidationRequest& q = basis.request;
        slips::keepCardsTakenOff(
            conn, tr, invoiceKey, q.customerKey, q.from, q.to,
            slips::periodCardSlips(conn, &tr, q.customerKey, q.from, q.to, true, invoiceKey));
    }
    return marked;
}

ConsolidationResult consolidate(db::Connection& conn, const ConsolidationRequest& request) {
    ConsolidationResult r;
    if (request.mode == ConsolidationMode::Collections)
        collections(conn, request, r);
    else
        sales(conn, request, r);
    // Stored after a reset as well. The later check rebuilds its conditions from this request, so
    // it must be the one the slips were summed by.
    r.basis.request = request;
    return r;
}

}  // namespace vimbo::taxinvoice
