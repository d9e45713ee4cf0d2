/*
 * Turns the direct-mail search criteria into the pieces of a select, a condition, its named
 * parameters and a sort column, and supplies the fixed list of output forms. Nothing is run here:
 * the caller puts the pieces into its own statement.
 */
#include "customers/directmail.h"

namespace vimbo::customers::dm {

SearchStatement searchStatement(const SearchCriteria& c) {
    SearchStatement s;
    QStringList parts;
    // The category is taken as it stands, whereas address and name are trimmed, so a category of
    // blanks only still counts as a criterion.
    if (!c.category.isEmpty()) {
        parts << QStringLiteral("(GOGUBUN_S = :A_GoGuBun)");
        s.params.insert(QStringLiteral("A_GoGuBun"), c.category);
    }
    if (c.from.isValid() && c.to.isValid()) {
        // GOGAEKDATE carries a time of day: the whole last day counts.
        parts << QStringLiteral("(GOGAEKDATE >= :A_Date1 And GOGAEKDATE < :A_Date2)");
        s.params.insert(QStringLiteral("A_Date1"), QDateTime(c.from, QTime(0, 0)));
        // Midnight after the last day, excluded by "<": for a range ending on 31 March the bound
        // is 1 April 00:00.
        s.params.insert(QStringLiteral("A_Date2"), QDateTime(c.to.addDays(1), QTime(0, 0)));
    }
    // A long typed text must not overflow the column's width as a parameter.
    if (!c.address.trimmed().isEmpty()) {
        parts << QStringLiteral("(PC_ADDR1 like CAST(:A_Add1 AS VARCHAR(1000)))");
        s.params.insert(QStringLiteral("A_Add1"),
                        QStringLiteral("%") + c.address.trimmed() + QStringLiteral("%"));
    }
    if (!c.name.trimmed().isEmpty()) {
        parts << QStringLiteral("(GoGaekName like CAST(:A_Name AS VARCHAR(1000)))");
        s.params.insert(QStringLiteral("A_Name"),
                        QStringLiteral("%") + c.name.trimmed() + QStringLiteral("%"));
    }
    // With no criteria the condition stays empty, and it never contains the word WHERE, so the
    // caller must add that only when there is a condition.
    if (!parts.isEmpty())
        s.where = parts.join(c.joinWithOr ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    s.orderBy = c.byName ? QStringLiteral("GoGaekName") : QStringLiteral("GOGAEKCOUNT");
    return s;
}

const QStringList& outputChoices() {
    static const QStringList c = {
        QStringLiteral("라벨 14매[보내는이]"), QStringLiteral("라벨 16매[보내는이]"),
        QStringLiteral("라벨 21매[보내는이]"), QStringLiteral("라벨 14매"),
        QStringLiteral("라벨 16매"),           QStringLiteral("라벨 21매"),
        QStringLiteral("봉투[대봉투]"),        QStringLiteral("봉투[중봉투]"),
        QStringLiteral("봉투[소봉투]"),        QStringLiteral("우편엽서"),
        QStringLiteral("일반봉투[A4]"),        QStringLiteral("일반봉투[A4 가로]"),
        QStringLiteral("일반봉투[A4 세로]"),   QStringLiteral("편지봉투(소)"),
        QStringLiteral("포켓전화번호"),
    };
    return c;
}

}  // namespace vimbo::customers::dm
