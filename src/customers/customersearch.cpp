/*
 * Builds the conditions of the two customer searches from typed values and reopens the caller's
 * dataset with the rows found. The similar-name search hands its condition to the search table's
 * functions, while the multi-criteria search composes its own statement on GOGAEK. Settings come
 * from VOSK_CONFIG.INI: the column choice is read on each call, the multi-word switch once and
 * then held in a shared flag. A caller normally cuts the typed text, fetches these settings and
 * the administrator test, and passes them all in, since similarNameSearch looks up none of them
 * itself.
 */
#include "customers/customersearch.h"

#include <QStringList>
#include <optional>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/money/shownfigures.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "customers/searchtable.h"

namespace vimbo::customers {

namespace {

IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

// One flag shared by the reader and the setter. Empty means "not read yet", which a plain bool
// could not tell from false. There is no lock around it.
std::optional<bool>& duplicatesFlag() {
    static std::optional<bool> flag;
    return flag;
}

// The n-th part (from 1) of text split at delim; empty when there are fewer parts.
QString splitPart(const QString& text, int n, QChar delim) {
    // The added delimiter makes each part end in one: "ab cd" becomes "ab", "cd" and a closing
    // empty piece, so part 2 is "cd" and part 3 is out of range. Two blanks in a row make part 2
    // empty.
    const QStringList parts = (text + delim).split(delim);
    // split gives one extra empty piece after the closing delimiter.
    if (n < 1 || n > parts.size() - 1) return {};
    return parts[n - 1];
}

constexpr const char* kBase = "Select * From GoGaek";
constexpr const char* kOrder = "Order By GoGaekName";

}  // namespace

// A missing key falls back to the default given here, which matches the struct's own: on for each
// column but the memo.
SimilarNameColumns SimilarNameColumns::fromConfig() {
    const IniFile ini = configIni();
    const QString s = QStringLiteral("고객업체검색어정보");
    SimilarNameColumns c;
    c.name = ini.readBool(s, QStringLiteral("고객업체"), true);
    c.code = ini.readBool(s, QStringLiteral("업체코드"), true);
    c.tel1 = ini.readBool(s, QStringLiteral("대표전화"), true);
    c.mobile = ini.readBool(s, QStringLiteral("휴대전화"), true);
    c.remarks = ini.readBool(s, QStringLiteral("참고사항"), true);
    c.representative = ini.readBool(s, QStringLiteral("대표자명"), true);
    c.fax = ini.readBool(s, QStringLiteral("팩스번호"), true);
    c.memo = ini.readBool(s, QStringLiteral("업체메모1"), false);
    return c;
}

bool customerSearchDuplicates() {
    // If setCustomerSearchDuplicates ran first, the flag is already filled and the file is not
    // read. What counts is that the entry has some text, so even "0" switches the multi-word form
    // on.
    if (!duplicatesFlag())
        duplicatesFlag() =
            !configIni().readString(QStringLiteral("업체"), QStringLiteral("검색중복")).isEmpty();
    return *duplicatesFlag();
}

void setCustomerSearchDuplicates(bool on) { duplicatesFlag() = on; }

// Trims before cutting, so that leading blanks do not use up part of the 18 bytes.
QString similarNameText(const QString& typed) {
    return codec::cutToBytes(typed.trimmed(), kSimilarNameBytes);
}

bool seesAdministratorOnlyCustomers() {
    // The data module may not exist yet, and the user dataset may be missing, closed or empty.
    // Each of these cases answers false, so the customers concerned stay hidden when the user
    // cannot be established.
    if (!session().administrator || !DM1) return false;
    db::Dataset* user = DM1->dataset(QStringLiteral("ID_Pass_Query1"));
    return user && user->isOpen() && !user->isEmpty() &&
           user->integer(QStringLiteral("ID_COUNT")) == 1;
}

int similarNameSearch(db::Dataset& customers, const QString& text, const SimilarNameColumns& cols,
                      bool multiWord, bool seeAdministratorOnly) {
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    // The second word decides the form of the search. With a single word, or two blanks between
    // the words, it is empty and the single-pattern form is used even when multiWord is on.
    const QString second = splitPart(text, 2, QLatin1Char(' '));
    const bool multi = multiWord && !second.isEmpty();

    // The conditions scan the narrow search table; the rows shown are the
    // customers' own, read by key (few matches) or along the search table's
    // names (many).
    SearchWhere where;
    if (!multi) {
        where = nameOrColumns(pattern, pattern,
                              {cols.code, cols.remarks, cols.representative, cols.tel1, cols.fax,
                               cols.mobile, cols.memo});
    } else {
        // The whole text, or its second word alone.
        const SearchWhere name{likeParam("GoGaekName", "SJuso1") + QStringLiteral(" or ") +
                                   likeParam("GoGaekName", "SJuso1a"),
                               {{QStringLiteral("SJUSO1"), pattern},
                                {QStringLiteral("SJUSO1A"),
                                 QStringLiteral("%") + second + QStringLiteral("%")}}};
        where = anyOf(name,
                      {
                          {cols.code, "SAUP_GOGAEKNAME", "SJuso2"},
                          {cols.tel1, "Tel1", "SJuso3"},
                          {cols.mobile, "HandPhon", "SJuso4"},
                          {cols.remarks, "Gita1", "SJuso5"},
                          {cols.representative, "SAUPNAME", "SJuso6"},
                          {cols.memo, "MEMOTOP", "SJuso7"},
                      },
                      pattern);
    }
    // The restriction is joined by AND in front of the condition, so what follows must act as one
    // bracketed group; a bare OR would let hidden customers through. A row whose GG_SHARE_N is
    // NULL is left out too, as it does not equal 1.
    if (!seeAdministratorOnly) where.sql = QStringLiteral("(S.GG_SHARE_N = 1) and ") + where.sql;

    return openFoundCustomers(customers, where, false);
}

// Each criterion present adds one condition and its named parameters, and absent ones leave no
// trace in the statement. Conditions are joined by AND at the end, so one that contains an OR
// needs its own brackets.
int multiCriteriaSearch(db::Dataset& customers, const SearchCriteria& c) {
    // Each pattern is cast wider than its column, so a legal long value (a
    // full 150-byte name, a long code bound) compares instead of overflowing
    // the column's parameter; values are cut to that width (less the two
    // wildcards of a pattern).
    const auto fit = [](const QString& v) { return codec::cutToBytes(v, 248); };
    QStringList conds;
    QHash<QString, QVariant> params;
    const QString name = c.name.trimmed();
    if (!name.isEmpty()) {
        conds << QStringLiteral("(GOGAEKNAME like Cast(:A_GOGAEKNAME As VarChar(250)))");
        params[QStringLiteral("A_GOGAEKNAME")] =
            QStringLiteral("%") + fit(name) + QStringLiteral("%");
    }
    const QString from = c.codeFrom.trimmed(), to = c.codeTo.trimmed();
    // A code range counts only with both ends filled; a single end is ignored. Both ends belong to
    // the range, and each parameter is named twice in the SQL but set once.
    if (!from.isEmpty() && !to.isEmpty()) {
        conds << QStringLiteral(
            "( ( (SAUP_GOGAEKNAME > Cast(:A_SAUP_GOGAEKNAME1 As VarChar(250))) or "
            "(SAUP_GOGAEKNAME = Cast(:A_SAUP_GOGAEKNAME1 As VarChar(250))) ) And ( "
            "(SAUP_GOGAEKNAME < Cast(:A_SAUP_GOGAEKNAME2 As VarChar(250))) or "
            "(SAUP_GOGAEKNAME = Cast(:A_SAUP_GOGAEKNAME2 As VarChar(250))) ) ) ");
        params[QStringLiteral("A_SAUP_GOGAEKNAME1")] = fit(from);
        params[QStringLiteral("A_SAUP_GOGAEKNAME2")] = fit(to);
    }
    if (c.dateFrom.isValid() && c.dateTo.isValid()) {
        // Whole days at both ends, whatever time of day a date column carries.
        conds << QStringLiteral("(GoGaekDate >= :A_Date1 And GoGaekDate < :A_Date2)");
        params[QStringLiteral("A_Date1")] = c.dateFrom;
        // The upper bound is the day after the last one, compared with "<". For 1 to 31 March the
        // test is from 1 March to before 1 April, so a row of 31 March at 15:00 is found.
        params[QStringLiteral("A_Date2")] = c.dateTo.addDays(1);
    }
    struct Eq {
        QString value;
        const char* sql;
        const char* param;
    };
    // The four exact-match criteria differ only in value, condition and parameter name, so a
    // further one needs just a row here. The name in the SQL and the one in the third column must
    // agree.
    const Eq eqs[] = {
        {c.category.trimmed(), "(GOGUBUN_S = Cast(:A_GOGUBUN As VarChar(250)))", "A_GOGUBUN"},
        {c.salesperson.trimmed(), "(DAMDANGNAME_S = Cast(:A_DAMDANGNAME As VarChar(250)))",
         "A_DAMDANGNAME"},
        {c.priceLevel.trimmed(), "(DANGACHACK_NAME = Cast(:A_DANGACHACK As VarChar(250)))",
         "A_DANGACHACK"},
        {c.region.trimmed(), "(GO_JIYEG_S = Cast(:A_GO_JIYEG As VarChar(250)))", "A_GO_JIYEG"},
    };
    for (const Eq& e : eqs)
        if (!e.value.isEmpty()) {
            conds << QLatin1String(e.sql);
            params[QLatin1String(e.param)] = fit(e.value);
        }
    // By the receivable shown: a customer whose stored figure lags is found
    // by its slips, not by what is stored.
    const QString total = money::receivableSql(QStringLiteral("GoGaek.GoGaekCount"));
    // A positive total is a receivable and a negative one a payable. With both boxes set the test
    // is "not zero": demanding both signs at once would find nobody.
    if (c.receivable && c.payable) {
        conds << QStringLiteral("(%1 <> 0)").arg(total);
    } else if (c.receivable) {
        conds << QStringLiteral("(%1 > :A_RzCheckBox1)").arg(total);
        params[QStringLiteral("A_RzCheckBox1")] = 0;
    } else if (c.payable) {
        conds << QStringLiteral("(%1 < :A_RzCheckBox2)").arg(total);
        params[QStringLiteral("A_RzCheckBox2")] = 0;
    }
    const QString memo = c.memo.trimmed();
    if (!memo.isEmpty()) {
        conds << QStringLiteral("MEMOTOP like Cast(:A_MEMOTOP As VarChar(250))");
        params[QStringLiteral("A_MEMOTOP")] = QStringLiteral("%") + fit(memo) + QStringLiteral("%");
    }
    // Leaves before the dataset is touched, so the rows on show stay as they are. A search that
    // ran and found nothing returns 0 instead.
    if (conds.isEmpty()) return -1;

    customers.close();
    // Drops the values of the previous search, whose parameters may not occur in the new
    // statement.
    customers.clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        customers.setParam(it.key(), it.value());
    customers.setSelectSql(QLatin1String(kBase) + QStringLiteral("\nWhere ") +
                           conds.join(QStringLiteral(" AND ")) + QStringLiteral("\n") +
                           QLatin1String(kOrder));
    customers.open();
    return customers.rowCount();
}

}  // namespace vimbo::customers
