/*
 * Checks, inside the caller's transaction, whether a row still holds the values a window read, and
 * turns a difference or a missing row into an exception with a Korean message for the user. The
 * check reads the row with a lock, compares it column by column with the values as read, and hands
 * the differing columns to the message builder, which names them by their titles. The caller must
 * write in the same transaction, because the lock lasts only until that ends.
 */
#include "core/db/sinceread.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/db/fbconnection.h"
#include "core/storedfigures.h"

namespace vimbo::db {

namespace {

// The titles of the columns a window edits, as its labels read; the figures
// take theirs from the list of stored figures.
const QHash<QString, QString>& textTitles() {
    // Built on the first call and then shared; keys have the form TABLE.COLUMN, such as
    // "GOGAEK.FAX", so one column name can have different titles in different tables.
    static const QHash<QString, QString> titles = [] {
        static const char* const list[][3] = {
            {"PANMAETOP", "PANMAEDATE", "전표일자"},
            {"PANMAETOP", "TOP_PANMAEDATE_2", "실결제일"},
            {"PANMAETOP", "GITANAME2", "전표메모"},
            {"PANMAETOP", "GITANAME1", "참고사항"},
            {"PANMAETOP", "TOPGITAS3", "부가세구분"},
            {"PANMAETOP", "BANK_NAME_S1", "관련통장"},
            {"PANMAETOP", "BANK_NAME_S2", "계좌번호"},
            {"PANMAETOP", "TOP_CHAMGO_GUBUN_S", "전표분류"},
            {"PANMAETOP", "PANMAE_TOP_JUNPU_NAME", "전표번호"},
            {"PANMAETOP", "PANMAENAME", "거래내역"},
            {"PANMAETOP", "TOP_SG_SERIALNUM", "전자세금SN"},
            {"PANMAETOP", "NABPUM_YESNO", "납품여부"},
            {"PANMAETOP", "NABPUM_DATE", "납품일자"},
            {"PANMAETOP", "NABPUM_JANGSO", "납품장소"},
            {"PANMAETOP", "GULJAE_IF", "결제조건"},
            {"PANMAETOP", "BIGO_1", "비고1"},
            {"PANMAETOP", "BIGO_2", "비고2"},
            {"GOGAEK", "GOGAEKNAME", "거래처명"},
            {"GOGAEK", "SAUP_GOGAEKNAME", "업체코드"},
            {"GOGAEK", "GOGUBUN_S", "업체분류"},
            {"GOGAEK", "DAMDANGNAME_S", "영업담당"},
            {"GOGAEK", "TEL1", "대표전화"},
            {"GOGAEK", "TEL2_NO", "업체직원"},
            {"GOGAEK", "HANDPHON", "휴대번호"},
            {"GOGAEK", "FAX", "팩스번호"},
            {"GOGAEK", "GO_JIYEG_S", "지역그룹"},
            {"GOGAEK", "GITA1", "참고사항"},
            {"GOGAEK", "PC_POST", "우편번호"},
            {"GOGAEK", "PC_ADDR1", "업체주소"},
            {"GOGAEK", "PC_ADDR2", "상세주소"},
            {"GOGAEK", "SAUPNO", "사업자No"},
            {"GOGAEK", "SAUPNAME", "대표자명"},
            {"GOGAEK", "UPTAE", "업태"},
            {"GOGAEK", "JONGMUK", "종목"},
            {"GOGAEK", "SAEGUM_BU_NO", "종사업장"},
            {"GOGAEK", "POST", "우편번호"},
            {"GOGAEK", "ADDR1", "사업장주소"},
            {"GOGAEK", "ADDR2", "상세주소"},
            {"GOGAEK", "GOGAEKDATE", "등록일자"},
            {"GOGAEK", "MEMOTOP", "업체 메모"},
            {"GOGAEK", "MISU_PRINT", "미수금 인쇄"},
            {"GOGAEK", "DATE_PRINT", "일자 인쇄"},
            {"JAEPUM", "JAEPUMNAME", "제품/상품명"},
            {"JAEPUM", "GUGAEK", "규격"},
            {"JAEPUM", "JAEPUMCODE", "바코드"},
            {"JAEPUM", "JAEGUBUNK1_S", "품목분류"},
            {"JAEPUM", "JAEGUBUNK2_S", "주구입처"},
            {"JAEPUM", "COLOR", "자재번호"},
            {"JAEPUM", "DANWI", "단위"},
            {"JAEPUM", "BOGUANWICHI", "보관위치"},
            {"JAEPUM", "JAEPUMDATE", "단가조정기준일"},
            {"JAEPUM", "JAE_STOP", "거래중지"},
            {"PANMAETOP", "SUIB_JICHUL_GUBUN_S", "구분"},
            {"PANMAETOP", "PAY_T_NAME_S", "계정 분류"},
            {"PANMAETOP", "PAY_GRUB_NAME_S", "계정과목"},
            {"PANMAETOP", "PAY_GRUB_CODE_NAME_S", "계정코드"},
            {"PAY_BANK", "PAY_BANK_NAME", "통장명"},
            {"PAY_BANK", "BANK_GITA1", "계좌번호"},
        };
        QHash<QString, QString> out;
        for (const auto& t : list)
            out.insert(QString::fromLatin1(t[0]) + QLatin1Char('.') + QString::fromLatin1(t[1]),
                       QString::fromUtf8(t[2]));
        return out;
    }();
    return titles;
}

}  // namespace

QString columnTitle(const QString& table, const QString& column) {
    // Stored figures take precedence; the text titles are asked only when the column is not one of
    // them.
    if (const auto figure = storedFigure(table, column)) return figure->title;
    // The list is keyed in upper case, so both names are raised first. An unknown column gives an
    // empty string, which the message builder leaves out.
    return textTitles().value(table.toUpper() + QLatin1Char('.') + column.toUpper());
}

// Compares by the types the two values carry, in a fixed order: emptiness, then text, then dates,
// then numbers. The order matters, since each later test assumes that the earlier ones did not
// apply.
bool sameFieldValue(const QVariant& a, const QVariant& b) {
    // NULL and an empty text both show as an empty box.
    const auto empty = [](const QVariant& v) {
        return !v.isValid() || v.isNull() ||
               (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
    };
    const bool ea = empty(a), eb = empty(b);
    // One empty side decides the matter here, so NULL never reaches the number compare below,
    // where it would convert to 0 and equal a real zero.
    if (ea || eb) return ea == eb;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    // One text side is enough to compare both as text: the number 5 equals "5" but not "5.0".
    if (ta == QMetaType::QString || tb == QMetaType::QString) return a.toString() == b.toString();
    // A plain date is converted to the start of its day, so 2024-05-10 equals a timestamp of
    // 2024-05-10 00:00.
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDate ||
        tb == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Whatever is left is compared as a number, so an integer 1000 and a double 1000.0 are equal
    // although their types differ.
    return a.toDouble() == b.toDouble();
}

bool isStampColumn(const QString& column) {
    static const QStringList stamps = {
        QStringLiteral("LOGIN_NAME"), QStringLiteral("DATA_EDIT_GUBUN"),
        QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("DATA_EDIT_TIME"),
        QStringLiteral("DATA_EDIT_NAME")};
    return stamps.contains(column, Qt::CaseInsensitive);
}

// Gives the column whose value identifies a row to the user. Other tables, PANMAETOP among them,
// give an empty string, and recordName then works without a name.
QString nameColumnOf(const QString& table) {
    const QString t = table.toUpper();
    if (t == QLatin1String("GOGAEK")) return QStringLiteral("GOGAEKNAME");
    if (t == QLatin1String("JAEPUM")) return QStringLiteral("JAEPUMNAME");
    if (t == QLatin1String("PAY_BANK")) return QStringLiteral("PAY_BANK_NAME");
    return {};
}

QString recordName(const QString& table, const QVariant& key, const QString& name) {
    const QString t = table.toUpper();
    const QString n = name.trimmed();
    const auto named = [&](const QString& noun) {
        // Both values go in through one arg call, so a "%1" typed inside a name is not taken for a
        // placeholder. A blank name leaves the noun alone, without empty quotes.
        return n.isEmpty() ? noun : QStringLiteral("%1 '%2'").arg(noun, n);
    };
    if (t == QLatin1String("GOGAEK")) return named(QStringLiteral("거래처"));
    if (t == QLatin1String("JAEPUM")) return named(QStringLiteral("제품(상품)"));
    if (t == QLatin1String("PAY_BANK")) return named(QStringLiteral("통장"));
    // Named by its key, as the name passed in is not used for this table.
    if (t == QLatin1String("PANMAETOP"))
        return QStringLiteral("전표(전표번호 %1)").arg(key.toString());
    return QStringLiteral("이 자료");
}

RowGoneError::RowGoneError(const QString& table, const QVariant& key, const QString& userMessage)
    : Error("a row was deleted on another PC before its save", userMessage),
      table_(table),
      key_(key) {}

bool RowGoneError::isAbout(const QString& table, const QVariant& key) const {
    // The key is matched by value, so the same number held as a different integer type still
    // counts as the same row.
    return table_.compare(table, Qt::CaseInsensitive) == 0 && sameFieldValue(key_, key);
}

QString rowGoneMessage(const QString& what) {
    return QStringLiteral(
               "[ 자료없음 ] %1은(는) 다른 PC에서 삭제되었습니다.\r이 창에서 고친 내용은 "
               "저장하지 않았습니다. 목록을 다시 불러오시기 바랍니다.")
        .arg(what);
}

ChangedSinceReadError::ChangedSinceReadError(const QString& table, const QVariant& key,
                                             ColumnsAsRead stored, const QString& userMessage)
    : Error("a row changed on another PC since the window read it", userMessage),
      table_(table),
      key_(key),
      stored_(std::move(stored)) {}

// An absent column gives nullopt, while a column now stored as NULL gives an optional holding a
// null QVariant; callers must keep the two apart.
std::optional<QVariant> ChangedSinceReadError::storedValue(const QString& column) const {
    for (const auto& [c, v] : stored_)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

bool ChangedSinceReadError::isAbout(const QString& table, const QVariant& key) const {
    return table_.compare(table, Qt::CaseInsensitive) == 0 && sameFieldValue(key_, key);
}

std::optional<ColumnsAsRead> changedSinceRead(Connection& conn, Transaction& tr,
                                              const QString& table, const QString& keyColumn,
                                              const QVariant& key, const ColumnsAsRead& asRead) {
    // Table and column names cannot be bound as parameters and are spliced into the statement, so
    // only plain upper-case identifiers pass; "gogaek" in lower case throws. The key value itself
    // is bound.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString& name : {table, keyColumn})
        if (!identifier.match(name).hasMatch())
            throw std::invalid_argument("not a table or key: " + name.toStdString());
    // The key first, so that a row without a column to compare is still found.
    QStringList columns{keyColumn};
    // Runs in step with the select list, which has the key in front: compared[i] belongs to result
    // column i + 1. Skipping a stamp column must leave both lists alone.
    ColumnsAsRead compared;
    for (const auto& [column, value] : asRead) {
        if (!identifier.match(column).hasMatch())
            throw std::invalid_argument("not a column of " + table.toStdString() + ": " +
                                        column.toStdString());
        if (isStampColumn(column)) continue;
        columns << column;
        compared.emplace_back(column, value);
    }
    // The lock is taken even when asRead holds nothing but stamp columns; then only the key is
    // selected and the call just proves that the row exists.
    const QueryResult now =
        conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? WITH LOCK")
                        .arg(columns.join(QStringLiteral(", ")), table, keyColumn),
                    {key}, &tr);
    // No value means that the row is gone, whereas an empty list returned below means that it is
    // there and unchanged. Callers must test the optional before its contents.
    if (now.rows.empty()) return std::nullopt;
    ColumnsAsRead changed;
    // Keeps the value now stored, not the one the window read, so that the window can show what
    // the other PC saved.
    for (size_t i = 0; i < compared.size(); ++i)
        if (!sameFieldValue(now.rows[0][i + 1], compared[i].second))
            changed.emplace_back(compared[i].first, now.rows[0][i + 1]);
    return changed;
}

QString changedSinceReadMessage(const QString& table, const QString& subject,
                                const ColumnsAsRead& changed) {
    QStringList items;
    for (const auto& [column, value] : changed) {
        const QString title = columnTitle(table, column);
        // Titles can repeat within a table: POST and PC_POST of GOGAEK share one, and it is told
        // once even if both changed.
        if (!title.isEmpty() && !items.contains(title)) items << title;
    }
    // An item without a title of its own is still told as what this window changed.
    const QString what =
        items.isEmpty() ? QStringLiteral("이 창이 고친 항목")
                        : QStringLiteral("같은 항목(%1)").arg(items.join(QStringLiteral(", ")));
    return QStringLiteral(
               "[저장실패] 이 창에서 %1 고치는 동안 다른 PC에서 %2을(를) 고쳐 "
               "저장했습니다.\r이 창에서 고친 내용은 저장하지 않았습니다. 창에는 다른 "
               "PC에서 저장한 값을 다시 불러왔으니, 확인하신 후 필요하면 다시 입력하여 "
               "저장하시기 바랍니다.")
        .arg(subject, what);
}

// Returns normally only when the row exists and each compared column is as read; the caller may
// then write in tr. Without a nameColumn, subject is used as it stands; with one, it is a pattern
// whose %1 takes the row's name.
void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const QString& subject,
                            const QString& nameColumn, const QString& gone) {
    std::optional<ColumnsAsRead> changed =
        changedSinceRead(conn, tr, table, keyColumn, key, asRead);
    if (!changed) {
        // A text given by the caller wins. Otherwise the name has to come from the values the
        // window read, because the deleted row can no longer be queried.
        QString what = gone;
        if (what.isEmpty()) {
            QString name;
            const QString nameAt = nameColumn.isEmpty() ? nameColumnOf(table) : nameColumn;
            // When the table has no name column, or asRead does not include it, name stays empty
            // and recordName falls back to the noun or the key.
            for (const auto& [column, value] : asRead)
                if (column.compare(nameAt, Qt::CaseInsensitive) == 0) name = value.toString();
            what = recordName(table, key, name);
        }
        throw RowGoneError(table, key, rowGoneMessage(what));
    }
    if (changed->empty()) return;
    QString named = subject;
    // Read in tr, after changedSinceRead has locked the row, so the name is the one stored now and
    // cannot change before the message is made.
    if (!nameColumn.isEmpty())
        named = subject.arg(conn.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(nameColumn, table, keyColumn),
                                        {key}, &tr)
                                .toString()
                                .trimmed());
    // The message is built before the throw because it reads the list that the exception then
    // takes over by move.
    const QString message = changedSinceReadMessage(table, named, *changed);
    throw ChangedSinceReadError(table, key, std::move(*changed), message);
}

}  // namespace vimbo::db
