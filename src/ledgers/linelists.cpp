/*
 * Turns a line list's filter into one SELECT over PANMAE and works out month periods from a given
 * date. lineListSelect starts from a fixed column list and date range, appends an AND condition
 * for each filter that applies, and ends with the order. Each placeholder put into the text needs
 * its value in params under the same name, so the two must change together. No statement runs
 * here; the caller gets the text and the values.
 */
#include "ledgers/linelists.h"

#include <QDateTime>
#include "core/searchtext.h"

namespace vimbo::ledgers {

QStringList lineKinds() {
    return {QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반입"),
            QStringLiteral("반출"), QStringLiteral("견적"), QStringLiteral("발주"),
            QStringLiteral("청구"), QStringLiteral("납품"), QStringLiteral("지시"),
            QStringLiteral("의뢰"), QStringLiteral("내역")};
}

LineListSelect lineListSelect(LineList list, const LineListFilter& f) {
    LineListSelect s;
    // Whole days at both ends, whatever time of day a date carries.
    // The columns the lists show and the double-click reads: a month holds
    // tens of thousands of lines, and every further column is read for each.
    s.sql = QStringLiteral(
        "SELECT PANMAE_COUNT, PANMAE_TOP_COUNT, SAE_GO_COUNT, PANMAE_NO, PANMAEDATE, "
        "SAEBU_GIBUN_NAME, S_TOP_GOGAEKNAME, S_TOP_GOGUBUN_S, S_TOP_DAMDANGNAME_S, "
        "S_TOP_GO_JIYEG_S, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY, S_DANWI, S_COLOR, "
        "S_BIGO, S_BOGUANWICHI, S_JAEPUMCODE, MAECHUL_MAEIB_HAP_SURANG, MAECHUL_MAEIB_HAP, "
        "J_MAEIB_DANGA_SUN, SB_J_MAEIB_DANGA_SUN_PER, DATA_EDIT_GUBUN, DATA_EDIT_DATE, BOX_JAEGO "
        "FROM PANMAE WHERE (PANMAEDATE >= :GDate1) AND (PANMAEDATE < :GDate2)");
    // The range is closed at the start and open at the end: 3 to 5 May binds 3 May 00:00 and 6 May
    // 00:00, so a line stamped 5 May 23:59 is still found.
    s.params.insert(QStringLiteral("GDate1"), QDateTime(f.from, QTime(0, 0)));
    s.params.insert(QStringLiteral("GDate2"), QDateTime(f.to.addDays(1), QTime(0, 0)));
    // The line columns searched hold up to 150 bytes.
    auto like = [](const QString& t) { return containsPattern(t, 150); };
    auto p = [](const char* name) { return containsParam(150, QLatin1String(name)); };
    // The list decides which filter fields count: text and textField are read for AllLines only,
    // name and spec for the product's list only.
    if (list == LineList::AllLines) {
        if (!f.text.trimmed().isEmpty()) {
            const QString t = like(f.text);
            switch (f.textField) {
                case LineText::NameOrSpec:
                    s.sql += QStringLiteral(" AND ((S_JAEPUM_NAME LIKE %1) OR (S_GUGAEK LIKE %2))")
                                 .arg(p("A_S_JAEPUM_NAME"), p("A_S_GUGAEK"));
                    s.params.insert(QStringLiteral("A_S_JAEPUM_NAME"), t);
                    s.params.insert(QStringLiteral("A_S_GUGAEK"), t);
                    break;
                case LineText::MaterialOrRemark:
                    s.sql += QStringLiteral(" AND ((S_BIGO LIKE %1) OR (S_COLOR LIKE %2))")
                                 .arg(p("SB_S_BIGO"), p("SB_S_COLOR"));
                    s.params.insert(QStringLiteral("SB_S_BIGO"), t);
                    s.params.insert(QStringLiteral("SB_S_COLOR"), t);
                    break;
                case LineText::ProductCode:
                    s.sql += QStringLiteral(" AND (S_JAEPUMCODE LIKE %1)").arg(p("SB_S_JAEPUMCODE"));
                    s.params.insert(QStringLiteral("SB_S_JAEPUMCODE"), t);
                    break;
            }
        }
    } else if (!f.name.isEmpty()) {
        // Both forms share one parameter name, so only the bound value differs: the name as given
        // for the equality, a pattern for LIKE.
        s.sql += f.exactName ? QStringLiteral(" AND (S_JAEPUM_NAME = :A_S_JAEPUM_NAME)")
                             : QStringLiteral(" AND (S_JAEPUM_NAME LIKE %1)").arg(p("A_S_JAEPUM_NAME"));
        s.params.insert(QStringLiteral("A_S_JAEPUM_NAME"), f.exactName ? f.name : like(f.name));
        // The size narrows a named product only; without a name this branch is not reached.
        if (!f.spec.isEmpty()) {
            s.sql += QStringLiteral(" AND (S_GUGAEK = :A_S_GUGAEK)");
            s.params.insert(QStringLiteral("A_S_GUGAEK"), f.spec);
        }
    }
    // Key 0 is searched like any other; only a negative key drops the condition.
    if (f.customerKey >= 0) {
        s.sql += QStringLiteral(" AND (SAE_GO_COUNT = :A_SAE_GO_COUNT)");
        s.params.insert(QStringLiteral("A_SAE_GO_COUNT"), f.customerKey);
    }
    if (!f.kind.isEmpty()) {
        s.sql += QStringLiteral(" AND (SAEBU_GIBUN_NAME = :AA_GitaName2)");
        s.params.insert(QStringLiteral("AA_GitaName2"), f.kind);
    }
    // Across slips, PANMAE_TOP_COUNT comes before the line number so that two slips of one
    // customer on the same day do not mix their lines.
    s.sql += list == LineList::AllLines
                 ? QStringLiteral(" ORDER BY PANMAEDATE, S_TOP_GOGAEKNAME, PANMAE_TOP_COUNT, PANMAE_NO")
                 : QStringLiteral(" ORDER BY PANMAEDATE, S_TOP_GOGAEKNAME, PANMAE_NO");
    return s;
}

// Going back from the first of the month avoids month lengths: 15 March 2024 gives 1 to 29
// February, and a January date gives December of the year before.
Period previousMonth(const QDate& d) {
    const QDate first(d.year(), d.month(), 1);
    return {first.addMonths(-1), first.addDays(-1)};
}

// Ends on the given day, not on the month's last day.
Period currentMonth(const QDate& d) { return {QDate(d.year(), d.month(), 1), d}; }

}  // namespace vimbo::ledgers
