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
        };
        QHash<QString, QString> out;
        for (const auto& t : list)
            out.insert(QString::fromLatin1(t[0]) + QLatin1Char('.') + QString::fromLatin1(t[1]),
                       QString::fromUtf8(t[2]));
        return out;
    }();
    return titles;
}

QString columnTitle(const QString& table, const QString& column) {
    if (const auto figure = storedFigure(table, column)) return figure->title;
    return textTitles().value(table.toUpper() + QLatin1Char('.') + column.toUpper());
}

}  // namespace

bool sameFieldValue(const QVariant& a, const QVariant& b) {
    const bool ea = !a.isValid() || a.isNull(), eb = !b.isValid() || b.isNull();
    if (ea || eb) return ea == eb;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString) return a.toString() == b.toString();
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDate ||
        tb == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toDouble() == b.toDouble();
}

ChangedSinceReadError::ChangedSinceReadError(const QString& table, const QVariant& key,
                                             ColumnsAsRead stored, const QString& userMessage)
    : Error("a row changed on another PC since the window read it", userMessage),
      table_(table),
      key_(key),
      stored_(std::move(stored)) {}

std::optional<QVariant> ChangedSinceReadError::storedValue(const QString& column) const {
    for (const auto& [c, v] : stored_)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

bool ChangedSinceReadError::isAbout(const QString& table, const QVariant& key) const {
    return table_.compare(table, Qt::CaseInsensitive) == 0 && sameFieldValue(key_, key);
}

ColumnsAsRead changedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                               const QString& keyColumn, const QVariant& key,
                               const ColumnsAsRead& asRead) {
    if (asRead.empty()) return {};
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList columns;
    for (const auto& [column, value] : asRead) {
        if (!identifier.match(column).hasMatch())
            throw std::invalid_argument("not a column of " + table.toStdString() + ": " +
                                        column.toStdString());
        columns << column;
    }
    const QueryResult now =
        conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? WITH LOCK")
                        .arg(columns.join(QStringLiteral(", ")), table, keyColumn),
                    {key}, &tr);
    ColumnsAsRead changed;
    if (now.rows.empty()) return changed;
    for (size_t i = 0; i < asRead.size(); ++i)
        if (!sameFieldValue(now.rows[0][i], asRead[i].second))
            changed.emplace_back(asRead[i].first, now.rows[0][i]);
    return changed;
}

QString changedSinceReadMessage(const QString& table, const QString& subject,
                                const ColumnsAsRead& changed) {
    QStringList items;
    for (const auto& [column, value] : changed) {
        const QString title = columnTitle(table, column);
        if (!title.isEmpty() && !items.contains(title)) items << title;
    }
    const QString what =
        items.isEmpty() ? QStringLiteral("같은 항목")
                        : QStringLiteral("같은 항목(%1)").arg(items.join(QStringLiteral(", ")));
    return QStringLiteral(
               "[저장실패] 이 창에서 %1 고치는 동안 다른 PC에서 %2을(를) 고쳐 "
               "저장했습니다.\r이 창에서 고친 내용은 저장하지 않았습니다. 창에는 다른 "
               "PC에서 저장한 값을 다시 불러왔으니, 확인하신 후 필요하면 다시 입력하여 "
               "저장하시기 바랍니다.")
        .arg(subject, what);
}

void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const QString& subject,
                            const QString& nameColumn) {
    ColumnsAsRead changed = changedSinceRead(conn, tr, table, keyColumn, key, asRead);
    if (changed.empty()) return;
    QString named = subject;
    if (!nameColumn.isEmpty())
        named = subject.arg(conn.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(nameColumn, table, keyColumn),
                                        {key}, &tr)
                                .toString()
                                .trimmed());
    const QString message = changedSinceReadMessage(table, named, changed);
    throw ChangedSinceReadError(table, key, std::move(changed), message);
}

}  // namespace vimbo::db
