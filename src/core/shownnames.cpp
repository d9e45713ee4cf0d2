/*
 * Words the Korean names that messages use for records and columns. Values arrive through a
 * db::ValueOf, a lookup from column name to QVariant, and shownRecord picks the wording by table,
 * handing slips on to shownSlip. Captions are searched from the specific to the general in
 * itemTitle: the live WindowCaptions of this thread, then the stored figures, then the fixed list.
 * shownAs ties both halves into closures that run only when a name is asked for, and storedShownAs
 * does the same with a lookup that can fall back to the database row.
 */
#include "core/shownnames.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/db/fbconnection.h"
#include "core/displayformat.h"
#include "core/storedfigures.h"

namespace vimbo {

namespace {

// The captions of the columns windows edit, as their labels read; the
// figures take theirs from the list of stored figures.
const QHash<QString, QString>& textTitles() {
    // Built once, on the first call, and shared afterwards. Keys are "TABLE.COLUMN" in capitals,
    // so a lookup must use capitals too: "GOGAEK.TEL1" gives "대표전화", while "gogaek.tel1" would
    // find nothing.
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
            {"PANMAETOP", "SUIB_JICHUL_GUBUN_S", "구분"},
            {"PANMAETOP", "PAY_T_NAME_S", "계정 분류"},
            {"PANMAETOP", "PAY_GRUB_NAME_S", "계정과목"},
            {"PANMAETOP", "PAY_GRUB_CODE_NAME_S", "계정코드"},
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
            {"PAY_BANK", "PAY_BANK_NAME", "통장명"},
            {"PAY_BANK", "BANK_GITA1", "계좌번호"},
            {"SYSUSER", "SYS_IMAGE_1", "전용양식지 도장"},
        };
        QHash<QString, QString> out;
        for (const auto& t : list)
            out.insert(QString::fromLatin1(t[0]) + QLatin1Char('.') + QString::fromLatin1(t[1]),
                       QString::fromUtf8(t[2]));
        return out;
    }();
    return titles;
}

// An empty lookup function and a null value both give an empty text. Trimming makes a column of
// blanks count as empty too, which is what the callers test before they choose a fallback wording.
QString textOf(const db::ValueOf& value, const char* column) {
    const QVariant v = value ? value(QString::fromLatin1(column)) : QVariant();
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Null, a missing lookup and text that is no number all come out as 0, which byDateKindAmount
// leaves out of the name.
double numberOf(const db::ValueOf& value, const char* column) {
    const QVariant v = value ? value(QString::fromLatin1(column)) : QVariant();
    return v.isNull() ? 0.0 : v.toDouble();
}

// The day can come as a date with time, a plain date or text, depending on who supplies the value.
// Text is taken to start with the day: "2024-05-10 13:20:00" is cut to its first ten characters,
// "2024-05-10".
QString dayOf(const db::ValueOf& value) {
    const QVariant v = value ? value(QStringLiteral("PANMAEDATE")) : QVariant();
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().trimmed().left(10);
}

// "2024-05-10 수금 30,000원": what a list without numbers shows of a row.
QString byDateKindAmount(const QString& day, QString kind, double amount) {
    // Kinds may be spaced out for display, so "수 금" becomes "수금".
    kind.remove(QLatin1Char(' '));
    // Only the parts that have something to show are joined, so no stray blanks appear. With no
    // day, no kind and an amount of 0 the result is empty, and the callers then put a general
    // phrase in its place.
    QStringList parts;
    if (!day.isEmpty()) parts << day;
    if (!kind.isEmpty()) parts << kind;
    if (amount != 0)
        parts << fmt::formatFloat(amount, QStringLiteral("#,##0")) + QStringLiteral("원");
    return parts.join(QLatin1Char(' '));
}

}  // namespace

namespace {
// The windows that show, innermost last; saves run on the thread of the windows.
thread_local std::vector<const WindowCaptions*> shownWindows;
}  // namespace

WindowCaptions::WindowCaptions(std::vector<Item> items) : items_(std::move(items)) {
    // The list holds a bare pointer and owns nothing, so the object must stay at its address while
    // registered. The list is also per thread: a window's captions are found only on the thread
    // that made them, and must be destroyed on that thread for the entry to go.
    shownWindows.push_back(this);
}

// Erases by address rather than popping the last entry, so windows may close in another order than
// they opened.
WindowCaptions::~WindowCaptions() { std::erase(shownWindows, this); }

// The caption function is called at each lookup, so a label whose text changes is followed. An
// item without a function, or whose function gives empty text, does not end the search: a later
// item for the same column may still answer, and otherwise nullopt sends itemTitle on to the next
// source.
std::optional<QString> WindowCaptions::captionOf(const QString& table,
                                                 const QString& column) const {
    for (const Item& i : items_)
        if (i.table.compare(table, Qt::CaseInsensitive) == 0 &&
            i.column.compare(column, Qt::CaseInsensitive) == 0 && i.caption) {
            const QString c = i.caption();
            if (!c.isEmpty()) return c;
        }
    return std::nullopt;
}

// Searches from the newest window to the oldest, then the stored figures, then the shared list.
// The last lookup capitalises both names to match its keys and gives an empty text for an unknown
// column.
QString itemTitle(const QString& table, const QString& column) {
    for (auto it = shownWindows.rbegin(); it != shownWindows.rend(); ++it)
        if (const auto caption = (*it)->captionOf(table, column)) return *caption;
    if (const auto figure = storedFigure(table, column)) return figure->title;
    return textTitles().value(table.toUpper() + QLatin1Char('.') + column.toUpper());
}

// The slip number wins when there is one. Otherwise the kind decides which amount is shown: with
// JUNPU_GUBUN 3, IBGUMPAY 30000 and the kind text "수금", a slip of 2024-05-10 reads "2024-05-10 수금
// 30,000원". With nothing to show it reads "이 전표", so the result is never empty.
QString shownSlip(const db::ValueOf& value) {
    const QString number = textOf(value, "PANMAE_TOP_JUNPU_NAME");
    if (!number.isEmpty()) return QStringLiteral("전표 ") + number;
    // A collection or payment shows what moved on its side; any other slip its total.
    const int kind = int(numberOf(value, "JUNPU_GUBUN"));
    // PANMAEPAY is the starting value and stays for every kind outside 1 to 4, a null kind
    // included, since that reads as 0.
    double amount = numberOf(value, "PANMAEPAY");
    if (kind == 3 || kind == 4)
        amount = numberOf(value, "IBGUMPAY");
    else if (kind == 1)
        amount = numberOf(value, "IBGUM_PAY1");
    else if (kind == 2)
        amount = numberOf(value, "MAEIB_MISU_PAY");
    const QString named = byDateKindAmount(dayOf(value), textOf(value, "JUNPU_GUBUN_S"), amount);
    return named.isEmpty() ? QStringLiteral("이 전표") : named;
}

// Each part of the line is optional: without a number "No" is dropped, and without a name the
// brackets are. A line with neither still reads as the slip followed by "의 세부자료".
QString shownSlipLine(const QString& slip, const db::ValueOf& line) {
    const QVariant number = line ? line(QStringLiteral("PANMAE_NO")) : QVariant();
    const QString name = textOf(line, "S_JAEPUM_NAME");
    QString what = QStringLiteral("세부자료");
    if (!number.isNull() && number.isValid())
        what = QStringLiteral("No %1 세부자료").arg(number.toInt());
    if (!name.isEmpty()) what += QStringLiteral("(%1)").arg(name);
    // Both texts go in through one arg call, which replaces the marks in a single pass. Chained
    // calls would also replace a "%2" that happened to stand in the slip's text.
    return QStringLiteral("%1의 %2").arg(slip, what);
}

QString shownMoneyEntry(const db::ValueOf& value) {
    const QString direction = textOf(value, "SUIB_JICHUL_GUBUN_S");
    const double income = numberOf(value, "IBGUM_PAY1");
    const double expense = numberOf(value, "MAEIB_MISU_PAY");
    // The direction text decides, compared without its blanks. Only when it is empty do the
    // amounts decide: income 0 and expense 30000 is taken as an expense and shows "30,000원" after
    // the day, with no kind word.
    const bool isExpense = QString(direction).remove(QLatin1Char(' ')) == QStringLiteral("지출") ||
                           (direction.isEmpty() && income == 0);
    const QString named = byDateKindAmount(dayOf(value), direction, isExpense ? expense : income);
    return named.isEmpty() ? QStringLiteral("이 금전 자료") : named;
}

QString shownRecord(const QString& table, const db::ValueOf& value) {
    const QString t = table.toUpper();
    // Falls back to the bare noun when the name is empty, so a customer without a name reads "거래처"
    // and not "거래처 ''".
    const auto named = [&](const QString& noun, const char* column) {
        const QString n = textOf(value, column);
        return n.isEmpty() ? noun : QStringLiteral("%1 '%2'").arg(noun, n);
    };
    if (t == QLatin1String("GOGAEK")) return named(QStringLiteral("거래처"), "GOGAEKNAME");
    if (t == QLatin1String("JAEPUM")) return named(QStringLiteral("제품(상품)"), "JAEPUMNAME");
    if (t == QLatin1String("PAY_BANK")) return named(QStringLiteral("통장"), "PAY_BANK_NAME");
    if (t == QLatin1String("PANMAETOP")) return shownSlip(value);
    if (t == QLatin1String("SYSUSER")) return QStringLiteral("회사 기초자료");
    return {};
}

// Both closures hold their own copies of table and asRead, so they may outlive this call. Whatever
// asRead itself refers to must still be alive when record is called.
db::ShownAs shownAs(const QString& table, const db::ValueOf& asRead) {
    db::ShownAs s;
    s.record = [table, asRead] { return shownRecord(table, asRead); };
    s.title = [table](const QString& column) { return itemTitle(table, column); };
    return s;
}

db::ShownAs storedShownAs(db::Connection& conn, db::Transaction& tr, const QString& table,
                          const QString& keyColumn, const QVariant& key,
                          const db::ColumnsAsRead& asRead) {
    // Table and key names are put into the SQL as text, since only values can be bound, so their
    // form is checked first. Capitals are required: "panmaetop" throws std::invalid_argument.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString& name : {table, keyColumn})
        if (!identifier.match(name).hasMatch())
            throw std::invalid_argument("not a table or key: " + name.toStdString());
    // The lookup holds conn and tr by reference, so the returned ShownAs must not be used after
    // either ends. The stored row sits behind a shared_ptr because the lookup gets copied into
    // closures; the copies then share one read of the row.
    const db::ValueOf value = [&conn, &tr, table, keyColumn, key, asRead,
                               stored = std::make_shared<std::optional<db::QueryResult>>()](
                                  const QString& column) -> QVariant {
        // A value the window read wins over the stored one, even when it is null: the name shows
        // what the clerk saw.
        for (const auto& [c, v] : asRead)
            if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
        // The outer optional tells "not read yet" from "read, but no row", so a row that is gone
        // is not queried again for each column.
        if (!*stored)
            *stored = conn.select(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}, &tr);
        const db::QueryResult& r = **stored;
        return r.rows.empty() ? QVariant() : r.value(0, column);
    };
    return shownAs(table, value);
}

void installRecordNaming() {
    db::setRecordNaming(
        [](const QString& table, const db::ValueOf& asRead) { return shownAs(table, asRead); });
}

}  // namespace vimbo
