/*
 * Supplies the data for two documents about one customer: the slip rows of a period with matching
 * column titles for an export, and the number, date text and receivable for a demand letter. Names
 * and titles come from one paired table, so the nth title belongs to the nth column exportRows
 * selects. Balances are obtained through the money functions rather than read straight from the
 * slip table. Apart from the two column lists, which are built once, nothing is kept between
 * calls.
 */
#include "ledgers/customerdocs.h"

#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/money/shownfigures.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"

namespace vimbo::ledgers::customerdocs {

namespace {

// Each entry pairs a column name with its title, so one edit here keeps both lists in step. The
// order is also the column order of the export.
const char* const kExport[][2] = {
    {"PANMAEDATE", "전표날짜"},
    {"JUNPU_GUBUN_S", "구분"},
    {"PANMAENAME", "거래내역"},
    {"PANMAEPAY", "합계금액"},
    {"TOPGITAN2", "공급가"},
    {"TOPGITAN1", "세액"},
    {"T32LOGI", "거래인쇄"},
    {"SAEGUM_PRINT", "세금인쇄"},
    {"T28N1", "누적잔액"},
    {"TOPGITAN3", "전미수금"},
    {"TOP_PANMAEDATE_2", "실결제일"},
    {"TOP_PANMAE_PAY", "판매금액"},
    {"TOP_PANMAE_MISU_PAY", "미수잔액"},
    {"IBGUM_PAY1", "수금액"},
    {"TOP_MAEIB_PAY", "구매금액"},
    {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
    {"MAEIB_MISU_PAY", "지불액"},
    {"NMONEY", "현금결제"},
    {"NCACHE", "카드결제"},
    {"BANGK", "어음결제"},
    {"GITANAME1", "적요내용"},
    {"GITANAME2", "전표메모"},
    {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
    {"DCPAY_1", "판매DC"},
    {"DCPAY_2", "구매DC"},
    {"GITAPAY4", "판매이익"},
    {"TOP_GITAPAY4_PER", "이익률%"},
    {"IBGUMPAY", "결제액"},
    {"MISUPAY", "당일미수"},
    {"TOP_SG_SERIALNUM", "전자세금SN"},
    {"GEUN_PRT", "견적인쇄"},
    {"SG_P_EDI_1", "전자발행"},
    {"SG_P_PRT_2", "전자저장"},
    {"BANK_NAME_S1", "통장명"},
    {"BANK_NAME_S2", "계좌번호"},
    {"TOP_SG_BIGO_1", "세금-비고1"},
    {"TOP_SG_BIGO_2", "세금-비고2"},
    {"TOP_N_3", "파렛출/입고"},
    {"TOP_N_PALLET", "파렛트누적"},
    {"LOGIN_NAME", "작성자"},
    {"DATA_EDIT_GUBUN", "자료구분"},
    {"DATA_EDIT_DATE", "자료수정일/시간"},
    {"LOGIN_NAME_1", "최초작성자"},
};

// Takes 0 for the names or 1 for the titles; an entry has nothing beyond those two.
QStringList pick(int i) {
    QStringList out;
    for (const auto& c : kExport) out << QString::fromUtf8(c[i]);
    return out;
}

}  // namespace

const QStringList& exportColumns() {
    static const QStringList c = pick(0);
    return c;
}

const QStringList& exportTitles() {
    static const QStringList t = pick(1);
    return t;
}

db::QueryResult exportRows(db::Connection& conn, int customerKey, const QDate& from,
                           const QDate& to) {
    // The running figures as the customer's walk gives them where they lag.
    const money::CustomerSlipsSql slips = money::customerSlipsSql(
        conn, QStringLiteral("T"), QStringLiteral("?"), QStringLiteral("?"), true);
    QStringList columns;
    // The alias keeps the result's column names equal to exportColumns() whatever expression
    // slips.column() returns.
    for (const QString& c : exportColumns())
        columns << slips.column(c) + QStringLiteral(" AS ") + c;
    // Values bind by position: the first five fill the markers ahead of the WHERE, the last three
    // are from, to and the customer. Both dates are inclusive.
    return conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE T.PANMAEDATE >= ? AND "
                                      "T.PANMAEDATE <= ? AND T.GOGAEKCOUNT = ? ORDER BY "
                                      "T.PANMAEDATE, T.PANMAE_TOP_COUNT")
                           .arg(columns.join(QStringLiteral(", ")), slips.from),
                       {customerKey, customerKey, customerKey, from, from, from, to, customerKey});
}

QString letterNumber(db::Connection& conn, int customerKey, const QDate& workingDate) {
    const int year = workingDate.year();
    // The serial is derived from the letters already stored for the year, so asking twice without
    // saving a letter gives the same number.
    const int letters =
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "JUNPU_GUBUN_S = ? AND PANMAEDATE >= ? AND PANMAEDATE <= ?") +
                        slips::customerPeriodPlan(QStringLiteral("PANMAETOP")),
                    {customerKey, JunPu_GuBun_Code::text(JunPu_GuBun_Code::CertifiedLetter),
                     QDate(year, 1, 1), QDate(year, 12, 31)})
            .toInt();
    // Four letters stored in 2025 give 25 and 0005, that is "내용증명 No.250005"; beyond 9999 the
    // serial simply grows wider.
    return QStringLiteral("내용증명 No.%1%2")
        .arg(year % 100, 2, 10, QLatin1Char('0'))
        .arg(letters + 1, 4, 10, QLatin1Char('0'));
}

QString letterDate(const QDate& date) {
    return QStringLiteral("%1년 %2월 %3일")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate documentDay(db::Connection& conn) { return money::detail::workingDate(conn); }

double storedReceivable(db::Connection& conn, int customerKey) {
    return money::shownReceivable(conn, customerKey);
}

}  // namespace vimbo::ledgers::customerdocs
