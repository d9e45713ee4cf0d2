/*
 * Lengthens a seeded shop's history inside the engine: for each entry of years the chosen headers,
 * then their lines, are copied by INSERT ... SELECT under shifted keys and dates. Each entry has a
 * transaction of its own that suspends the month sums, copies, refills and commits, so copies
 * already committed stay if a later one fails. The source is limited to keys below 10000000, which
 * keeps one copy from being copied again by the next.
 */
#include "support/history.h"

#include <QDateTime>

#include "core/schema/monthsums.h"
#include "support/seed.h"

namespace vimbo::bench {

// The condition in which is pasted into both statements and gets no values of its own, so it must
// hold no question marks.
void addHistory(db::Connection& c, const QDate& from, const QDate& to,
                const std::vector<int>& years, const QString& which) {
    // Both ends are midnights and the range is half open: 2024-01-01 to 2025-01-01 takes the whole
    // of 2024.
    const QVariant start = QDateTime(from, QTime(0, 0)), end = QDateTime(to, QTime(0, 0));
    const QString headers = which.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(which);
    // Lines by their headers' keys: the condition names the header's columns.
    const QString lines = which.isEmpty()
                              ? QString()
                              : QStringLiteral(
                                    " AND PS.PANMAE_TOP_COUNT IN (SELECT PANMAE_TOP_COUNT FROM "
                                    "PANMAETOP WHERE PANMAEDATE >= ? AND PANMAEDATE < ? AND (%1))")
                                    .arg(which);
    for (int y : years) {
        // Year 1 gives 110000000, so slip 5021 is copied as 110005021. The entries must differ and
        // stay above -10, where the offset would be 0 and the copies would take their sources'
        // keys.
        const int offset = (y + 10) * 10000000;  // above every seeded key
        auto tr = c.begin();
        // Rows out of date order: the month sums are rebuilt once at the end
        // instead of each row correcting every later month.
        schema::suspendMonthSums(c, *tr);
        c.execute(QStringLiteral(
                      "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, "
                      "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, TOPGITAS3, PANMAEPAY, MISUPAY, "
                      "IBGUMPAY, IBGUM_PAY1, DCPAY, DCPAY_1, DCPAY_2, TOPGITAN1, TOPGITAN2, "
                      "TOP_PANMAE_PAY, TOP_PANMAE_MISU_PAY, TOP_MAEIB_PAY, TOP_MAEIB_MISU_PAY, "
                      "MAEIB_MISU_PAY, GITAPAY4, NMONEY, NCACHE, BANGK, TOP_N_3, "
                      "JAEPUM_SAEBU_CHANGGO_INT, JAEPUM_SAEBU_CHANGGO_INT_S, TOP_CHAMGO_GUBUN_S, "
                      "LOGIN_NAME, TOP_GOGAEKNAME) "
                      "SELECT PANMAE_TOP_COUNT + ?, GOGAEKCOUNT, DATEADD(? YEAR TO PANMAEDATE), "
                      "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, TOPGITAS3, PANMAEPAY, MISUPAY, "
                      "IBGUMPAY, IBGUM_PAY1, DCPAY, DCPAY_1, DCPAY_2, TOPGITAN1, TOPGITAN2, "
                      "TOP_PANMAE_PAY, TOP_PANMAE_MISU_PAY, TOP_MAEIB_PAY, TOP_MAEIB_MISU_PAY, "
                      "MAEIB_MISU_PAY, GITAPAY4, NMONEY, NCACHE, BANGK, TOP_N_3, "
                      "JAEPUM_SAEBU_CHANGGO_INT, JAEPUM_SAEBU_CHANGGO_INT_S, TOP_CHAMGO_GUBUN_S, "
                      "LOGIN_NAME, TOP_GOGAEKNAME FROM PANMAETOP WHERE PANMAEDATE >= ? AND "
                      "PANMAEDATE < ? AND PANMAE_TOP_COUNT < 10000000") +
                      headers,
                  {offset, y, start, end}, tr.get());
        db::Params lineParams{offset, offset, y, start, end};
        // The subquery on the headers repeats the date range, so its two question marks need the
        // span again.
        if (!which.isEmpty()) lineParams << start << end;
        c.execute(QStringLiteral(
                      "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                      "JAEPUMCOUNT, SAE_GUBUN, SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY, "
                      "PANMAEDATE, S_JAEPUM_NAME, S_GUGAEK, S_JUNPU_GUBUN_S, "
                      "S_TOP_CHAMGO_GUBUN_S, S_JAEPUM_SAEBU_CHANGGO_INT_S, J_MAEIB_DANGA_SUN, "
                      "SB_VAT_GB_S, SB_GONG_PAY, SB_VAT__PAY, SB_HAP__PAY, JAE_JANGSO_NO, "
                      "SAE_GO_COUNT, MAECHUL_GIBUN_SURANG, MAEIB_GIBUN_SURANG, "
                      "MAECHUL_GIBUN_PAY, MAEIB_GIBUN_PAY) "
                      "SELECT PS.PANMAE_COUNT + ? * 3, PS.PANMAE_TOP_COUNT + ?, PS.PANMAE_NO, "
                      "PS.JAEPUMCOUNT, PS.SAE_GUBUN, PS.SAEBU_GIBUN_NAME, PS.SURANG, PS.DANGA, "
                      "PS.PANMAEPAY, DATEADD(? YEAR TO PS.PANMAEDATE), PS.S_JAEPUM_NAME, "
                      "PS.S_GUGAEK, PS.S_JUNPU_GUBUN_S, PS.S_TOP_CHAMGO_GUBUN_S, "
                      "PS.S_JAEPUM_SAEBU_CHANGGO_INT_S, PS.J_MAEIB_DANGA_SUN, PS.SB_VAT_GB_S, "
                      "PS.SB_GONG_PAY, PS.SB_VAT__PAY, PS.SB_HAP__PAY, PS.JAE_JANGSO_NO, "
                      "PS.SAE_GO_COUNT, PS.MAECHUL_GIBUN_SURANG, PS.MAEIB_GIBUN_SURANG, "
                      "PS.MAECHUL_GIBUN_PAY, PS.MAEIB_GIBUN_PAY FROM PANMAE PS WHERE "
                      "PS.PANMAEDATE >= ? AND PS.PANMAEDATE < ? AND PS.PANMAE_TOP_COUNT < "
                      "10000000") +
                      lines,
                  lineParams, tr.get());
        // Refilled before the commit, so that no other transaction sees the copies without their
        // sums.
        schema::refillMonthSums(c, *tr);
        tr->commit();
    }
    sweepOldVersions(c);
}

}  // namespace vimbo::bench
