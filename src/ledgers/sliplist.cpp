/*
 * Reads the slip headers of every customer over a period for the all-slips list, and stamps a slip
 * as printed. One table of field and title pairs feeds both the SELECT and the grid's headings, so
 * a column is added or moved in one place. search builds its text and its parameters side by side,
 * sorts the rows in memory and asks the engine for the order when that sort declines. The mark
 * helpers work on the cell's text alone, and markPrinted is the one function here that writes.
 */
#include "ledgers/sliplist.h"

#include "core/db/rowsort.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/searchtext.h"
#include "core/slips/slips.h"

namespace vimbo::ledgers::sliplist {

namespace {

// Field first, title second; pick(0) and pick(1) rely on that. The order here is also the column
// order of search's result, where the two keys follow after the last pair.
const char* const kGrid[][2] = {
    {"GU_JAEPUMPANMAETOPCOUNT", "선택"},
    {"PANMAEDATE", "전표일자"},
    {"JUNPU_GUBUN_S", "구분"},
    {"TOP_GOGAEKNAME", "거래처명"},
    {"T32LOGI", "거래인쇄"},
    {"SAEGUM_PRINT", "세금인쇄"},
    {"TOP_PANMAE_PAY", "판매금액"},
    {"IBGUM_PAY1", "수금액"},
    {"DCPAY_1", "판매DC"},
    {"TOP_MAEIB_PAY", "구매금액"},
    {"MAEIB_MISU_PAY", "지급액"},
    {"DCPAY_2", "구매DC"},
    {"TOPGITAN2", "공급가"},
    {"TOPGITAN1", "세액"},
    {"PANMAEPAY", "합계금액"},
    {"NMONEY", "현금결제"},
    {"NCACHE", "카드결제"},
    {"BANGK", "통장어음"},
    {"GITAPAY4", "판매이익"},
    {"TOP_GITAPAY4_PER", "이익률%"},
    {"GITANAME2", "전표메모"},
    {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
    {"PANMAENAME", "거래내역"},
    {"TOP_SG_SERIALNUM", "전자세금SN"},
    {"LOGIN_NAME", "작성자"},
    {"TOP_PANMAEDATE_2", "실거래일"},
    {"TOP_TEL1", "대표전화"},
    {"TOP_GOGUBUN_S", "업체분류"},
    {"TOP_DAMDANGNAME_S", "영업담당"},
    {"TOP_GO_JIYEG_S", "지역그룹"},
    {"TOP_PANMAE_MISU_PAY", "미수잔액"},
    {"TOP_MAEIB_MISU_PAY", "미지급잔액"},
};

QStringList pick(int i) {
    QStringList out;
    for (const auto& c : kGrid) out << QString::fromUtf8(c[i]);
    return out;
}

}  // namespace

// search compares JUNPU_GUBUN_S with the entry's own text, so the blanks inside "판 매" count, and
// its case for index 5 relies on 견적서 staying in sixth place.
const QStringList& kindFilters() {
    static const QStringList k = {
        QStringLiteral("전체보기"), QStringLiteral("판 매"),  QStringLiteral("구 매"),
        QStringLiteral("수 금"),    QStringLiteral("지 불"),  QStringLiteral("견적서"),
        QStringLiteral("발주서"),   QStringLiteral("청구서"), QStringLiteral("납품서"),
        QStringLiteral("지시서"),   QStringLiteral("의뢰서"), QStringLiteral("내역서")};
    return k;
}

const QStringList& gridColumns() {
    static const QStringList c = pick(0);
    return c;
}

const QStringList& gridTitles() {
    static const QStringList t = pick(1);
    return t;
}

db::QueryResult search(db::Connection& conn, const QDate& from, const QDate& to, int kindFilter,
                       const QString& memo) {
    QString sql = QStringLiteral(
                      "SELECT %1, PANMAE_TOP_COUNT, GOGAEKCOUNT FROM PANMAETOP "
                      "WHERE (PANMAEDATE >= ? AND PANMAEDATE <= ?) AND (PANMAENAME <> ?) "
                      "AND (JUNPU_GUBUN > 2)")
                      .arg(gridColumns().join(QStringLiteral(", ")));
    db::Params params{from, to, Slip_Writing_Mark};
    const QString m = memo.trimmed();
    if (!m.isEmpty()) {
        sql += QStringLiteral(" AND (GITANAME2 LIKE %1)").arg(containsParam(200));
        params << containsPattern(m, 200);
    }
    // An index of 0, below 0 or past the list's end adds no kind condition, so every kind is
    // listed.
    const QStringList& kinds = kindFilters();
    if (kindFilter == 5) {
        // Older slips were written "견 적".
        sql += QStringLiteral(" AND ((JUNPU_GUBUN_S = ?) OR (JUNPU_GUBUN_S = ?))");
        params << QStringLiteral("견적서") << QStringLiteral("견 적");
    } else if (kindFilter > 0 && kindFilter < kinds.size()) {
        sql += QStringLiteral(" AND (JUNPU_GUBUN_S = ?)");
        params << kinds[kindFilter];
    }
    // Ordered here: the engine would sort the whole wide rows, which costs more
    // than reading them. A name read from invalid bytes leaves it to the engine.
    db::QueryResult r = conn.select(sql, params);
    if (db::orderRows(r, {r.indexOf(QStringLiteral("PANMAEDATE")),
                          r.indexOf(QStringLiteral("TOP_GOGAEKNAME")),
                          r.indexOf(QStringLiteral("PANMAE_TOP_COUNT"))}))
        return r;
    // A second read with the same parameters; the first result is dropped.
    return conn.select(
        sql + QStringLiteral(" ORDER BY PANMAEDATE, TOP_GOGAEKNAME, PANMAE_TOP_COUNT"), params);
}

bool marked(const QVariant& mark) { return mark.toString().trimmed() == QLatin1String("1"); }

QString toggled(const QVariant& mark) {
    // A stray mark such as "2" is not selected by marked, yet the first toggle clears it to "0"
    // and the next one sets "1".
    const QString m = mark.toString().trimmed();
    return !m.isEmpty() && m != QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
}

QString statementTemplate(settings::StatementPaper paper) {
    using P = settings::StatementPaper;
    switch (paper) {
        case P::OldForm:
            return QStringLiteral("R_거래명세21_1");
        case P::NewForm:
            return QStringLiteral("K_GR_A12_BIGO_111a");
        case P::NewPlain:
            return QStringLiteral("K_GR_A12_BIGO_222a");
        case P::Plain:
            break;
    }
    // Plain and a value outside the enum's cases both end here.
    return QStringLiteral("Vimbo_명세21_2");
}

void markPrinted(db::Connection& conn, int slipKey) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The update shares holdSlipCustomer's transaction, and when that returns false the slip
        // stays as it was.
        if (!money::holdSlipCustomer(conn, tr, slipKey)) return;
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET T32LOGI = ? WHERE PANMAE_TOP_COUNT = ?"),
                     {QStringLiteral("1"), slipKey}, &tr);
    });
}

}  // namespace vimbo::ledgers::sliplist
