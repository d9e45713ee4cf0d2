// Sale, purchase and quotation slip totals: one routine with the differences
// of the three kinds in one place.
#include <cmath>
#include <optional>

#include "core/db/codec.h"
#include "core/db/sinceread.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/money/purchasetotals.h"
#include "core/money/rounding.h"
#include "core/money/saletotals.h"
#include "core/money/vatsplit.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/stamps.h"

namespace vimbo::money {

using namespace detail;

// Splits one line amount; the caller's outputs are untouched when the mode matches no branch, so
// check the result before reading them. In each branch gong plus vat comes to hap, because one of
// the three is derived from the other two. With 10000, Added gives 10000 + 1000 = 11000, and
// Included gives 9091 + 909 = 10000.
bool lineVat(const QString& mode, double amount, QString& gb, double& gong, double& vat,
             double& hap) {
    if (mode == VAT_GuBun_Code::TaxFree || mode == VAT_GuBun_Code::ZeroRated) {
        gb = mode;
        gong = amount;
        vat = 0;
        hap = amount;
        return true;
    }
    if (mode == VAT_GuBun_Code::Added) {
        gb = QStringLiteral("별도");
        gong = amount;
        hap = double(static_cast<long double>(amount) * 1.1L);
        // The VAT is the difference from the amount just computed, not a second multiplication, so
        // the parts still add up. Nothing is rounded to whole won here: 1006 gives hap 1106.6 and
        // vat 100.6. Whole won for this mode come only with the slip total, in addedVatTotal.
        vat = double(static_cast<long double>(hap) - amount);
        return true;
    }
    if (mode == VAT_GuBun_Code::Included) {
        gb = QStringLiteral("포함");
        if (amount != 0) {
            // Only the VAT is rounded; the supply takes the remainder, so the rounding can't
            // change the line's amount.
            vat = double(
                Round_By_Unit(kRoundHalfAway, 1, double(static_cast<long double>(amount) / 11.0L)));
            gong = double(static_cast<long double>(amount) - vat);
            hap = amount;
        } else {
            gong = vat = hap = 0;
        }
        return true;
    }
    return false;
}

// With supply 1006 the product is 1106.6: "1" gives 1107, "2" gives 1106, any other setting 1107.
// With 1001 it is 1101.1, giving 1101, 1101 and 1102.
long double addedVatTotal(long double supply, const QString& gita13) {
    const long double x = supply * 1.1L;
    // A supply of 0 or below is settled here whatever the setting says, and truncation goes toward
    // zero: -1006 gives -1106.
    if (gita13 == QStringLiteral("2") || supply <= 0) return std::truncl(x);
    if (gita13 == QStringLiteral("1")) return x >= 0 ? std::truncl(x + 0.5L) : std::truncl(x - 0.5L);
    const long double t = std::truncl(x);
    return x - t > 0 ? t + 1 : t;
}

namespace {

// Selects the differences inside computeTotals: which line fields are compared, how included VAT
// is rounded and which header columns are written.
enum class Family { Sale, Purchase, Quotation };

const int kSlipNameBytes = 100;  // PANMAENAME

// One PANMAE row. It is filled by position from the SELECT in computeTotals, so the field order
// and the column order must change together.
struct Line {
    QVariant key, no, date, junpuS, chamgoS, surang, pay, profit, gb, gong, vat, hap, name, product;
};

// Halves away from zero on an extended-precision amount.
long double roundHalfAwayL(long double x) {
    return x >= 0 ? std::truncl(x + 0.5L) : std::truncl(x - 0.5L);
}

// Names a slip after its first line and counts the rest: three lines give the first name followed
// by " 외 2건".
QString slipName(const QString& first, int lines) {
    if (lines <= 1) return codec::cutToBytes(first, kSlipNameBytes);
    const QString suffix = QStringLiteral(" 외 %1건").arg(lines - 1);
    // The suffix's bytes are taken off the limit before the name is cut, so a long product name
    // loses its own end and never the count.
    return codec::cutToBytes(first, kSlipNameBytes - codec::byteLength(suffix)) + suffix;
}

// The header values the totals read, as stored. Empty (an invalid QVariant)
// and 0 differ where a rule says "when the column is empty".
struct HeaderValues {
    QVariant panmaeDate;       // PANMAEDATE
    QVariant panmaeName;       // PANMAENAME
    QVariant junpuGubunS;      // JUNPU_GUBUN_S, kind text
    QVariant topChamgoGubunS;  // TOP_CHAMGO_GUBUN_S, slip category name
    QVariant changgoIntS;      // JAEPUM_SAEBU_CHANGGO_INT_S, warehouse name
    QVariant vatMode;          // TOPGITAS3: "면세", "세별도", "세포함", "영세"
    QVariant topGitaN3;        // TOPGITAN3, running receivable before the slip
    QVariant ibgumPay1;        // IBGUM_PAY1, amount collected
    QVariant dcPay;            // DCPAY
    QVariant dcPay1;           // DCPAY_1, sale discount
    QVariant dcPay2;           // DCPAY_2, purchase discount
    QVariant maeibMisuPay;     // MAEIB_MISU_PAY, amount paid out
    QVariant miVatOc;          // MI_VAT_OC, purchase VAT correction
    QVariant miGongOc;         // MI_GONG_OC
};

// The header as stored, locked for the rest of tr: what the totals write
// derives from it, so nothing changes it before they write.
HeaderValues lockedHeader(db::Connection& conn, db::Transaction& tr, int headerKey) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PANMAEDATE, PANMAENAME, JUNPU_GUBUN_S, TOP_CHAMGO_GUBUN_S, "
                       "JAEPUM_SAEBU_CHANGGO_INT_S, TOPGITAS3, TOPGITAN3, IBGUM_PAY1, DCPAY, "
                       "DCPAY_1, DCPAY_2, MAEIB_MISU_PAY, MI_VAT_OC, MI_GONG_OC FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
        {headerKey}, &tr);
    if (r.rows.empty())
        throw MoneyError(QStringLiteral("[자료 없음] 합계를 계산할 전표가 없습니다. (전표번호 %1)")
                             .arg(headerKey));
    const db::Row& v = r.rows[0];
    // Filled by position: the SELECT list, these indexes and the fields of HeaderValues must keep
    // the same order.
    return HeaderValues{v[0], v[1], v[2], v[3],  v[4],  v[5],  v[6],
                        v[7], v[8], v[9], v[10], v[11], v[12], v[13]};
}

// With callerTr the work runs inside the caller's transaction; otherwise in
// one of its own under the runner.
TotalsResult computeTotals(db::Connection& conn, db::Transaction* callerTr, int headerKey,
                           Family family) {
    // Both settings are read once, before any transaction work, so the whole calculation uses the
    // same values.
    const QString gita13 = settings::lanCon1(QStringLiteral("P_GITA_13")).trimmed();
    const QString sunCheck = settings::lanCon1(QStringLiteral("P_SUN_CHECK")).trimmed();

    TotalsResult res;
    const auto work = [&](db::Transaction& tr) {
        // Clears the captured result first, so running the work again would not add to an earlier
        // run's linesRewritten.
        res = TotalsResult{};
        const HeaderValues h = lockedHeader(conn, tr, headerKey);
        const QString vatMode = text(h.vatMode);
        const QString kindText = text(h.junpuGubunS);
        const QDate storedDate = dateOf(h.panmaeDate);
        // The lines take the header's date; an empty header date becomes the
        // working date before the lines are compared, not after.
        const QVariant slipDate = storedDate.isValid() ? h.panmaeDate : QVariant(workingDate(conn));
        const QDate slipDay = dateOf(slipDate);
        // PANMAE_NO gives the order and the key breaks ties, so duplicate or missing numbers still
        // lead to one fixed renumbering. The first row of this result also supplies the slip's
        // name and product further down.
        db::QueryResult q = conn.select(
            QStringLiteral(
                "SELECT PANMAE_COUNT, PANMAE_NO, PANMAEDATE, S_JUNPU_GUBUN_S, "
                "S_TOP_CHAMGO_GUBUN_S, "
                "SURANG, PANMAEPAY, J_MAEIB_DANGA_SUN, SB_VAT_GB_S, SB_GONG_PAY, SB_VAT__PAY, "
                "SB_HAP__PAY, S_JAEPUM_NAME, JAEPUMCOUNT FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                "ORDER BY PANMAE_NO, PANMAE_COUNT"),
            {headerKey}, &tr);
        // Made when the first changed line needs it, then reused for later lines and the header,
        // so rows written by one run carry the same stamp.
        std::optional<AuditStamp> lineStamp;
        double quantity = 0;
        long double profit = 0;
        int k = 0;
        for (const db::Row& r : q.rows) {
            ++k;
            const Line l{r[0], r[1], r[2], r[3],  r[4],  r[5],  r[6],
                         r[7], r[8], r[9], r[10], r[11], r[12], r[13]};
            quantity += whole(l.surang);
            ColumnValues cols;
            // A single mismatch rewrites the whole group of header copies below, not just the
            // differing column. Lines numbered 1, 2, 4 become 1, 2, 3, and only the third is
            // touched for its number.
            bool renumber = int(num(l.no)) != k || dateOf(l.date) != slipDay ||
                            text(l.chamgoS) != text(h.topChamgoGubunS);
            // The kind text is compared for quotations only; in the other families it is still
            // copied when something else triggers the rewrite.
            if (family == Family::Quotation && text(l.junpuS) != kindText) renumber = true;
            if (renumber) {
                cols.emplace_back(QStringLiteral("PANMAE_NO"), k);
                cols.emplace_back(QStringLiteral("PANMAEDATE"), slipDate);
                cols.emplace_back(QStringLiteral("S_JUNPU_GUBUN_S"), h.junpuGubunS);
                cols.emplace_back(QStringLiteral("S_TOP_CHAMGO_GUBUN_S"), h.topChamgoGubunS);
                cols.emplace_back(QStringLiteral("S_JAEPUM_SAEBU_CHANGGO_INT_S"), h.changgoIntS);
            }
            QString gb;
            double gong = 0, vat = 0, hap = 0;
            // lineVat must stay first in this condition: when it returns false, as for an empty
            // mode, gb and the amounts hold no split, and the line's stored one is left alone.
            // Otherwise the four columns are written only if at least one differs from what is
            // stored.
            if (lineVat(vatMode, num(l.pay), gb, gong, vat, hap) &&
                (!db::sameStoredValue(l.gb, gb) || !db::sameStoredValue(l.gong, gong) ||
                 !db::sameStoredValue(l.vat, vat) || !db::sameStoredValue(l.hap, hap))) {
                cols.emplace_back(QStringLiteral("SB_VAT_GB_S"), gb);
                cols.emplace_back(QStringLiteral("SB_GONG_PAY"), gong);
                cols.emplace_back(QStringLiteral("SB_VAT__PAY"), vat);
                cols.emplace_back(QStringLiteral("SB_HAP__PAY"), hap);
            }
            // Both groups of changes go out in one UPDATE, and a line that already agrees with the
            // header is neither written nor stamped.
            if (!cols.empty()) {
                if (!lineStamp) lineStamp = makeAuditStamp(conn, false);
                appendStamp(cols, *lineStamp);
                updateRow(conn, tr, QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT"), l.key,
                          cols);
                ++res.linesRewritten;
            }
            if (family == Family::Sale) profit += num(l.profit);
        }
        res.lines = k;

        // The amounts come from the database's sum, truncated: that truncation
        // is part of the slip's total.
        const long double s = std::truncl(static_cast<long double>(num(conn.scalar(
            QStringLiteral("SELECT SUM(PANMAEPAY) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
            {headerKey}, &tr))));
        // The slip is split anew from the summed amount instead of adding up the line splits,
        // since rounding each line could give another figure. An empty mode counts as no VAT here,
        // although lineVat doesn't accept it.
        long double t = 0, g = 0, v = 0;
        if (vatMode.isEmpty() || vatMode == VAT_GuBun_Code::ZeroRated ||
            vatMode == VAT_GuBun_Code::TaxFree) {
            g = t = s;
        } else if (vatMode == VAT_GuBun_Code::Added) {
            g = s;
            t = addedVatTotal(s, gita13);
            // VAT is whatever the rounding left above the supply: supply 1006 with setting "1"
            // gives total 1107 and VAT 101.
            v = t - g;
        } else if (vatMode == VAT_GuBun_Code::Included) {
            t = s;
            // A purchase keeps the fraction of the included VAT, while the other families round it
            // to whole won. For 10000 that is about 909.09 with supply 9090.91, against 909 with
            // supply 9091.
            v = family == Family::Purchase ? s / 11.0L : roundHalfAwayL(s / 11.0L);
            g = s - v;
        }
        // Purchase-only columns, held back until the purchase branch appends them to head. An
        // empty correction is stored as 0; one already present is not overwritten.
        ColumnValues cols;
        if (family == Family::Purchase) {
            if (isEmpty(h.miVatOc)) cols.emplace_back(QStringLiteral("MI_VAT_OC"), 0.0);
            if (isEmpty(h.miGongOc)) cols.emplace_back(QStringLiteral("MI_GONG_OC"), 0.0);
            // The correction moves the VAT and the total but not the supply: 10000 + 1000 with a
            // correction of -1 becomes VAT 999 and total 10999. It has to come before T, G and V
            // are taken, because the header columns are built from those.
            if (whole(h.miVatOc) != 0) {
                v = v + num(h.miVatOc);
                t = g + v;
            }
        }
        res.total = double(t);
        res.supply = double(g);
        res.vat = double(v);
        const double T = res.total, G = res.supply, V = res.vat;
        // A slip's own total stays within the range its lines keep.
        requireAmount(T, QStringLiteral("합계금액"));
        // A failed range check throws after line updates may already have run in tr and before the
        // header is written. A caller that passed its own transaction must therefore not commit it
        // after such an error.
        requireAmount(G, QStringLiteral("공급가액"));
        requireQuantity(quantity, QStringLiteral("수량합계"));

        // Step 6 and 7, in the order of the old routine.
        ColumnValues head;
        if (!storedDate.isValid()) head.emplace_back(QStringLiteral("PANMAEDATE"), slipDate);
        // The k == 0 case also protects the code below: without lines there is no front row to
        // take a name from, so the stored name stays.
        const bool keepName =
            k == 0 ||
            (family == Family::Sale && text(h.panmaeName) == QStringLiteral("<<재고관리>>")) ||
            (family == Family::Quotation && kindText == JunPu_GuBun_Code::InteriorQuotationText);
        head.emplace_back(
            QStringLiteral("PANMAENAME"),
            keepName ? h.panmaeName : QVariant(slipName(text(q.rows.front()[12]), k)));
        head.emplace_back(QStringLiteral("JAEPUM_TOP_COUNT"),
                          k == 0 ? 0 : int(num(q.rows.front()[13])));
        if (family == Family::Sale) {
            // What the customer still owes on this slip: total 11000 with 5000 collected and a
            // 1000 sale discount leaves 5000. MISUPAY below subtracts DCPAY instead of DCPAY_1, so
            // the two can differ.
            const double misu =
                double(static_cast<long double>(T) - num(h.ibgumPay1) - num(h.dcPay1));
            head.emplace_back(QStringLiteral("TOP_PANMAE_PAY"), T);
            head.emplace_back(QStringLiteral("TOP_PANMAE_MISU_PAY"), misu);
            head.emplace_back(QStringLiteral("TOP_MAEIB_PAY"), 0.0);
            head.emplace_back(QStringLiteral("TOP_MAEIB_MISU_PAY"), 0.0);
            head.emplace_back(QStringLiteral("PANMAEPAY"), T);
            head.emplace_back(QStringLiteral("MISUPAY"), double(static_cast<long double>(T) -
                                                                num(h.ibgumPay1) - num(h.dcPay)));
            head.emplace_back(QStringLiteral("TOPGITAN1"), V);
            head.emplace_back(QStringLiteral("TOPGITAN2"), G);
            head.emplace_back(QStringLiteral("HAPPAY_1"), 0.0);
            head.emplace_back(QStringLiteral("DC_HAP"), 0.0);
            // Profit is the sum of the lines' profit less the sale discount. The rate relates it
            // to the total without that profit: total 12000 with profit 2000 gives 2000 / 10000 =
            // 20 percent.
            double gitapay4 = double(profit - num(h.dcPay1));
            std::optional<double> rate;
            // Guards the division. When profit is not 0 but the total is 0 or equals the profit,
            // rate stays unset and TOP_GITAPAY4_PER is left out of the update, keeping its stored
            // value.
            if (gitapay4 != 0 && T != 0 && T - gitapay4 != 0)
                rate = double(static_cast<long double>(gitapay4) /
                              (static_cast<long double>(T) - gitapay4) * 100);
            if (gitapay4 == 0) rate = 0.0;
            // With this setting any profit under 1, losses included, is stored as 0 with rate 0.
            // It must follow the rate calculation, because it overrides the result.
            if (sunCheck == QStringLiteral("2") && gitapay4 < 1) {
                gitapay4 = 0;
                rate = 0.0;
            }
            head.emplace_back(QStringLiteral("GITAPAY4"), gitapay4);
            if (rate) head.emplace_back(QStringLiteral("TOP_GITAPAY4_PER"), *rate);
            // Fills the column only when it is empty, so an amount already recorded is kept.
            if (isEmpty(h.maeibMisuPay)) head.emplace_back(QStringLiteral("MAEIB_MISU_PAY"), 0.0);
            head.emplace_back(QStringLiteral("LOGIN_NAME"), session().userName);
            head.emplace_back(QStringLiteral("DC_COUNT"), quantity);
            // The running receivable from before the slip plus what this slip leaves unpaid.
            head.emplace_back(QStringLiteral("T28N1"),
                              double(static_cast<long double>(num(h.topGitaN3)) + misu));
        } else if (family == Family::Purchase) {
            head.emplace_back(QStringLiteral("TOP_PANMAE_PAY"), 0.0);
            head.emplace_back(QStringLiteral("TOP_PANMAE_MISU_PAY"), 0.0);
            head.emplace_back(QStringLiteral("TOP_MAEIB_PAY"), T);
            head.emplace_back(
                QStringLiteral("TOP_MAEIB_MISU_PAY"),
                double(static_cast<long double>(T) - num(h.maeibMisuPay) - num(h.dcPay2)));
            head.emplace_back(QStringLiteral("PANMAEPAY"), T);
            // The sign is the reverse of the column above: total 11000 with 5000 paid and no
            // discounts gives -6000 here and 6000 there.
            head.emplace_back(
                QStringLiteral("MISUPAY"),
                double(static_cast<long double>(num(h.maeibMisuPay)) + num(h.dcPay) - T));
            head.emplace_back(QStringLiteral("TOPGITAN1"), V);
            head.emplace_back(QStringLiteral("TOPGITAN2"), G);
            head.emplace_back(QStringLiteral("HAPPAY_1"), 0.0);
            head.emplace_back(QStringLiteral("DC_HAP"), 0.0);
            head.emplace_back(QStringLiteral("GITAPAY4"), 0.0);
            if (isEmpty(h.maeibMisuPay)) head.emplace_back(QStringLiteral("MAEIB_MISU_PAY"), 0.0);
            for (auto& c : cols) head.push_back(c);
            head.emplace_back(QStringLiteral("LOGIN_NAME"), session().userName);
            head.emplace_back(QStringLiteral("DC_COUNT"), quantity);
            // A purchase adds nothing to the receivable, so the running figure from before the
            // slip is carried over.
            head.emplace_back(QStringLiteral("T28N1"), num(h.topGitaN3) + 0.0);
        } else {
            // A quotation gets only its amounts, user and quantity; the receivable, payable and
            // profit columns are not part of its update.
            head.emplace_back(QStringLiteral("PANMAEPAY"), T);
            head.emplace_back(QStringLiteral("TOPGITAN1"), V);
            head.emplace_back(QStringLiteral("TOPGITAN2"), G);
            head.emplace_back(QStringLiteral("HAPPAY_1"), 0.0);
            head.emplace_back(QStringLiteral("DC_HAP"), 0.0);
            head.emplace_back(QStringLiteral("LOGIN_NAME"), session().userName);
            head.emplace_back(QStringLiteral("DC_COUNT"), quantity);
        }
        // Adding the VAT and supply can leave a fraction on a purchase, hence the second rounding
        // before the text is made: 909 + 9090.91 is 9999.91, which is written out as 10000.
        const double words = double(static_cast<long double>(wholeNumber(V)) + G);
        head.emplace_back(
            QStringLiteral("TITLE_HANGUL_PAY"),
            Pay_To_Hangul(1, Round_By_Unit(kRoundHalfAway, 1, words)) + QStringLiteral(" 원정"));
        // What the stamped post of the header adds.
        appendStamp(head, lineStamp ? *lineStamp : makeAuditStamp(conn, false));
        appendSideCopies(head, kindText, G, V);
        // Any count other than one updated row is an error, so the routine can't return totals
        // that no header holds.
        if (updateRow(conn, tr, QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"),
                      headerKey, head) != 1)
            throw MoneyError(
                QStringLiteral("[자료 없음] 합계를 계산할 전표가 없습니다. (전표번호 %1)")
                    .arg(headerKey));
        // Handed over only after the update succeeded; applyTotals and TotalsResult::value read
        // these stored values. head is empty for practical purposes from here on.
        res.header = std::move(head);
    };
    if (callerTr)
        work(*callerTr);
    else
        db::runInTransaction(conn, [&](db::Transaction& tr) {
            // The totals write the slip's amount: its customer first.
            holdSlipCustomer(conn, tr, headerKey);
            work(tr);
        });
    return res;
}

}  // namespace

// Ignores case and returns the first match. An invalid QVariant means the run did not write that
// column, which can happen to TOP_GITAPAY4_PER.
QVariant TotalsResult::value(const QString& column) const {
    for (const auto& [c, v] : header)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return {};
}

TotalsResult computeSaleTotals(db::Connection& conn, int headerKey) {
    return computeTotals(conn, nullptr, headerKey, Family::Sale);
}

// Works in the caller's transaction: nothing is committed here, and the figures stand only if the
// caller commits.
TotalsResult computeSaleTotals(db::Connection& conn, db::Transaction& tr, int headerKey) {
    return computeTotals(conn, &tr, headerKey, Family::Sale);
}

TotalsResult computePurchaseTotals(db::Connection& conn, int headerKey) {
    return computeTotals(conn, nullptr, headerKey, Family::Purchase);
}

TotalsResult computePurchaseTotals(db::Connection& conn, db::Transaction& tr, int headerKey) {
    return computeTotals(conn, &tr, headerKey, Family::Purchase);
}

TotalsResult computeQuotationTotals(db::Connection& conn, int headerKey) {
    return computeTotals(conn, nullptr, headerKey, Family::Quotation);
}

TotalsResult computeQuotationTotals(db::Connection& conn, db::Transaction& tr, int headerKey) {
    return computeTotals(conn, &tr, headerKey, Family::Quotation);
}

// Brings an open header dataset in line with totals already written to the database. It does
// nothing for a dataset that is closed, empty or without the key column.
void applyTotals(db::Dataset& header, int headerKey, const TotalsResult& result) {
    if (!header.isOpen() || header.isEmpty() ||
        !header.hasField(QStringLiteral("PANMAE_TOP_COUNT")))
        return;
    // The dataset may stand on another slip by now, whose row must not receive these figures.
    if (header.value(QStringLiteral("PANMAE_TOP_COUNT")).toInt() != headerKey) return;
    if (header.editing()) {
        // Stored by the totals: the post writes only what the window changed.
        for (const auto& [column, value] : result.header)
            if (header.hasField(column)) header.setStoredValue(column, value);
        header.post();
    } else {
        // With no edit pending there is nothing to preserve, so the row is refreshed instead of
        // being patched column by column.
        header.refreshRow();
    }
}

}  // namespace vimbo::money
