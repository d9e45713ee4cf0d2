/*
 * Applies the customer record's rules and writes their results to the database through the
 * connection the caller passes in. The right to change or delete a row is judged from values read
 * off a dataset and the current session, and comes back as a message text. Slip headers
 * (PANMAETOP) and slip lines (PANMAE) repeat some customer columns, so the functions that copy
 * texts or set the head-office link update those tables inside one transaction, the customer
 * before the slips. The address, memo and colour functions only compute values and leave the
 * storing to the caller.
 */
#include "customers/customerrecord.h"

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/db/fbconnection.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/slips/invoiceguard.h"

namespace vimbo::customers {

// The list is built on the first call and the same object is returned afterwards, so callers may
// keep the reference. Position carries meaning here: a new mode inserted in the middle would shift
// the numbers of those after it.
const QStringList& vatModes() {
    static const QStringList l = {QStringLiteral("면세"), QStringLiteral("세별도"),
                                  QStringLiteral("세포함"), QStringLiteral("영세")};
    return l;
}

const QStringList& priceLevels() {
    static const QStringList l = {QStringLiteral("이전 단가"), QStringLiteral("매입 단가"),
                                  QStringLiteral("매출 단가"), QStringLiteral("A_단가"),
                                  QStringLiteral("B_단가"),    QStringLiteral("C_단가"),
                                  QStringLiteral("소매 단가")};
    return l;
}

const QStringList& honorifics() {
    static const QStringList l = {QStringLiteral("님"), QStringLiteral("귀하"),
                                  QStringLiteral("貴下"), QStringLiteral("귀중"),
                                  QStringLiteral("앞")};
    return l;
}

namespace msg {
// These constants are visible to other sources only because the included header declares them
// extern; a const at namespace scope is otherwise local to its source. They are plain bytes, so
// customerRefusal turns them into text with fromUtf8, and "\r" is the line break inside a message.
const char* const kNoRightsChange =
    "[ 자료접근 권한없음 ] 입력한 사용자만 자료접근이 가능하며, 익일이 지난경우 수정,삭제는 "
    "불가능합니다...";
const char* const kNoRightsDelete =
    "[ 자료접근 권한없음 ] 입력한 사용자만 자료접근이 가능하며 익일이 지난경우 수정,삭제는 "
    "불가능합니다...";
const char* const kAdminOnlyChange =
    "[자료접근 권한없음]\r거래처정보 수정은 관리자만 수정 할수있습니다..\r\r전산 담당자에게 "
    "연락하시기 바랍니다.";
const char* const kAdminOnlyDelete =
    "[자료접근 권한없음]\r거래처정보 삭제 기능은 관리자만 삭제 할수있습니다..\r\r전산 담당자에게 "
    "연락하시기 "
    "바랍니다.";
const char* const kProtected = "[ 자료접근 권한없음 ] 본 자료는 수정,삭제할수 없습니다.";
// customerRefusal does not return this text, as it never looks at slips. A deletion needs
// customerHasSlips asked separately.
const char* const kHasSlips =
    "[ 삭제불가 ] 메모내역 자료가 있어 거래처(업체)를 삭제할수 없습니다...\r\r삭제를 원하시면 먼저 "
    "메모내역을 "
    "삭제하셔야 합니다.";
}  // namespace msg

namespace {
// A column the dataset lacks reads as empty text, so rows from a narrower select can be passed to
// rightsOf and slipCopiesOf. The price is that a forgotten column looks just like an empty one.
QString textOf(const db::Dataset& ds, const char* field) {
    const QString f = QString::fromLatin1(field);
    return ds.hasField(f) ? ds.text(f) : QString();
}
}  // namespace

CustomerRights rightsOf(const db::Dataset& customers) {
    CustomerRights r;
    r.name = textOf(customers, "GOGAEKNAME");
    r.loginName = textOf(customers, "LOGIN_NAME");
    QVariant d = customers.hasField(QStringLiteral("DATA_EDIT_DATE"))
                     ? customers.value(QStringLiteral("DATA_EDIT_DATE"))
                     : QVariant();
    // Without a stored date editDate stays a null QDate, which is what the rights test then
    // receives.
    if (!d.isNull() && d.isValid()) r.editDate = d.toDate();
    return r;
}

// The tests run from the general to the particular and the first that fails supplies the message.
// A user who passes the edit rule but is no administrator therefore gets the administrator text,
// and an administrator can still be stopped by the row's name. An empty result means permitted.
QString customerRefusal(const CustomerRights& row, CustomerAction action) {
    const Session& s = session();
    if (!rights::mayEdit(row.loginName, row.editDate, s))
        return QString::fromUtf8(action == CustomerAction::Change ? msg::kNoRightsChange
                                                                  : msg::kNoRightsDelete);
    if (!s.administrator)
        return QString::fromUtf8(action == CustomerAction::Change ? msg::kAdminOnlyChange
                                                                  : msg::kAdminOnlyDelete);
    // This test comes after the administrator test, so administrators are refused here as well. It
    // goes by the customer name, not by the key.
    if (isProtectedCustomer(row.name)) return QString::fromUtf8(msg::kProtected);
    return {};
}

// One row is enough for the answer, so the select stops at the first header instead of counting
// them.
bool customerHasSlips(db::Connection& conn, int customerKey) {
    return !conn.select(QStringLiteral(
                            "SELECT FIRST 1 PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = ?"),
                        {customerKey})
                .rows.empty();
}

// The values fill SlipTextCopies by position, so their order must follow the struct's fields. The
// dataset should carry all five columns: one that is missing becomes empty text, and
// copyCustomerTextsIntoSlips would write that over the slips' copies.
SlipTextCopies slipCopiesOf(const db::Dataset& customers) {
    return {textOf(customers, "GOGAEKNAME"), textOf(customers, "SAUP_GOGAEKNAME"),
            textOf(customers, "GOGUBUN_S"), textOf(customers, "GO_JIYEG_S"),
            textOf(customers, "TEL1")};
}

int copyCustomerTextsIntoSlips(db::Connection& conn, int customerKey, const SlipTextCopies& c) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Comes before both updates, which keeps to the order of customer first and slips second
        // that unlinkBranch also follows. Two transactions taking these in opposite orders could
        // block each other.
        money::holdCustomer(conn, tr, customerKey);
        const int headers = conn.execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_GOGAEKNAME = ?, TOP_SAUP_GOGAEKNAME = ?, "
                           "TOP_GOGUBUN_S = ?, TOP_GO_JIYEG_S = ?, TOP_TEL1 = ? WHERE "
                           "GOGAEKCOUNT = ?"),
            {c.name, c.code, c.category, c.region, c.tel1, customerKey}, &tr);
        // Lines find their customer through their own column SAE_GO_COUNT, not through the header,
        // so this update repeats the same five values with the same key.
        conn.execute(
            QStringLiteral(
                "UPDATE PANMAE SET S_TOP_GOGAEKNAME = ?, S_TOP_SAUP_GOGAEKNAME = ?, "
                "S_TOP_GOGUBUN_S = ?, S_TOP_GO_JIYEG_S = ?, S_TOP_TEL1 = ? WHERE SAE_GO_COUNT = ?"),
            {c.name, c.code, c.category, c.region, c.tel1, customerKey}, &tr);
        // Only the header count is handed out; the number of lines changed is dropped.
        return headers;
    });
}

// Looks for one row of GOGAEK holding the value. The column name is put into the SQL text and
// comes from the fixed choices below, while the typed value travels as a parameter. Keep it that
// way when adding a field.
bool duplicateExists(db::Connection& conn, DuplicateField field, const QString& value) {
    const char* column = "GOGAEKNAME";
    switch (field) {
        case DuplicateField::Name:
            column = "GOGAEKNAME";
            break;
        case DuplicateField::Code:
            column = "SAUP_GOGAEKNAME";
            break;
        case DuplicateField::Tel1:
            column = "TEL1";
            break;
        case DuplicateField::BusinessNo: {
            // Shown in its written form, stored either way: found by its digits.
            db::Params p;
            // The helper returns the condition and fills p with the values it needs, so both must
            // go into the same select. This case returns at once because the plain equality below
            // would miss a number stored in the other form.
            const QString where = businessNumberCondition(QStringLiteral("SAUPNO"), value, p);
            return !conn.select(QStringLiteral("SELECT FIRST 1 1 FROM GOGAEK WHERE ") + where, p)
                        .rows.empty();
        }
    }
    const QString sql =
        QStringLiteral("SELECT FIRST 1 1 FROM GOGAEK WHERE %1 = ?").arg(QLatin1String(column));
    // Only a name is trimmed before comparing; a code or telephone number is compared exactly as
    // given.
    return !conn.select(sql, {field == DuplicateField::Name ? value.trimmed() : value})
                .rows.empty();
}

// Memo "A" with representative "Kim" gives "A\r\nKim\r\n". A memo that already ends in a line feed
// gets no second break, and an empty memo gives just "Kim\r\n", without a blank first line.
QString memoSearchCopy(const QString& memo, const QString& representative) {
    // A memo's lines, then one more line, each ended by a line break.
    QString out = memo;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QStringLiteral("\r\n");
    out += representative + QStringLiteral("\r\n");
    return out;
}

std::optional<int> findPartnerByBusinessNo(db::Connection& conn, const QString& businessNo) {
    // Typed either way, stored either way: the lowest key among both forms.
    db::Params p;
    const QString where = businessNumberCondition(QStringLiteral("SAUPNO"), businessNo, p);
    QVariant key =
        conn.scalar(QStringLiteral("SELECT MIN(GOGAEKCOUNT) FROM GOGAEK WHERE ") + where, p);
    // MIN over no rows still returns one row, holding NULL, so "no partner" has to be read from
    // the value and not from a missing row.
    if (key.isNull() || !key.isValid()) return std::nullopt;
    return key.toInt();
}

namespace {

// The branch's slips take the head office headKey (its own key when
// unlinked) and the marker, but those an invoice holds and the invoices that
// hold them: they keep the head office they were invoiced under until the
// invoice's take-back frees them. Returns how many kept another one.
int relinkBranchSlips(db::Connection& conn, db::Transaction& tr, int branchKey, int marker,
                      int headKey) {
    // The SQL fragment is written for the alias T, so each statement that inserts it must name
    // PANMAETOP as T.
    const QString held = slips::heldRowSql(QStringLiteral("T"));
    // Counts held rows whose head office differs from the new one. With three held slips under
    // head office 7 and one under 12, relinking to 12 returns 3. IS DISTINCT FROM also counts a
    // row whose head office is NULL, which "<>" would pass over.
    const int kept =
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP T WHERE T.GOGAEKCOUNT = ? AND "
                                   "T.TOP_GG_SG_M_GOGAEKCOUNT IS DISTINCT FROM ? AND %1")
                        .arg(held),
                    {branchKey, headKey}, &tr)
            .toInt();
    conn.execute(QStringLiteral("UPDATE PANMAETOP T SET T.TOP_GG_SG_GG_N = ?, "
                                "T.TOP_GG_SG_M_GOGAEKCOUNT = ? WHERE T.GOGAEKCOUNT = ? AND NOT %1")
                     .arg(held),
                 {marker, headKey, branchKey}, &tr);
    // A line is judged by its header, found through PANMAE_TOP_COUNT, so header and lines of a
    // held slip stay in step. Because the test is NOT EXISTS, a line with no matching header is
    // rewritten too.
    conn.execute(QStringLiteral("UPDATE PANMAE L SET L.SB_GG_SG_GG_N = ?, "
                                "L.SB_GG_SG_M_GOGAEKCOUNT = ? WHERE L.SAE_GO_COUNT = ? AND NOT "
                                "EXISTS (SELECT 1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = "
                                "L.PANMAE_TOP_COUNT AND %1)")
                     .arg(slips::heldSlipSql(QStringLiteral("T"))),
                 {marker, headKey, branchKey}, &tr);
    return kept;
}

}  // namespace

// Marker 2 is what branchCount looks for, and it goes into the customer row and the slips alike.
// The head office's business number is stored as a copy in the branch's row. If either step
// throws, the link and the slip copies must not end up apart, hence the shared transaction.
int linkBranch(db::Connection& conn, int headKey, const QString& headBusinessNo, int branchKey) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        conn.execute(
            QStringLiteral(
                "UPDATE GOGAEK SET GG_SG_GG_N = ?, GG_SG_M_GOGAEKCOUNT = ?, GG_SG_M_SAUPNO = ? "
                "WHERE GOGAEKCOUNT = ?"),
            {2, headKey, headBusinessNo, branchKey}, &tr);
        return relinkBranchSlips(conn, tr, branchKey, 2, headKey);
    });
}

// An unlinked customer is its own head office: the marker becomes 0 and the head key its own key.
// The slips get the same pair, so customer 15 ends with 15 in both places, apart from held slips.
int unlinkBranch(db::Connection& conn, int branchKey) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customer row first, then its slips: the lock order.
        conn.execute(
            QStringLiteral("UPDATE GOGAEK SET GG_SG_GG_N = ?, GG_SG_M_GOGAEKCOUNT = GOGAEKCOUNT, "
                           "GG_SG_M_SAUPNO = ? WHERE GOGAEKCOUNT = ?"),
            {0, QString(), branchKey}, &tr);
        return relinkBranchSlips(conn, tr, branchKey, 0, branchKey);
    });
}

// Takes the count that linkBranch or unlinkBranch returned. Zero is not treated specially, so the
// caller decides whether there is anything to show.
QString keptHeadOfficeMessage(int kept) {
    return QStringLiteral(
               "[ 세금계산서 발행전표 ] 세금계산서가 발행된 전표 %1건은 발행할 때의 본사 연결을 "
               "그대로 두었습니다.\r(발행한 세금계산서의 내용은 바뀌지 않습니다.)")
        .arg(kept);
}

int branchCount(db::Connection& conn, int headKey) {
    return conn
        .scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM GOGAEK WHERE GG_SG_GG_N = 2 AND GG_SG_M_GOGAEKCOUNT = ?"),
                {headKey})
        .toInt();
}

// The caption decides which fields of the choice are read, and the target decides the column
// names. An unknown caption returns an empty list before DDD is added, so a cancelled lookup
// changes no column at all.
QList<QPair<QString, QVariant>> addressAssignments(const AddressChoice& c, AddressTarget target) {
    const bool mailing = target == AddressTarget::Mailing;
    const QString post = mailing ? QStringLiteral("PC_POST") : QStringLiteral("POST");
    const QString line1 = mailing ? QStringLiteral("PC_ADDR1") : QStringLiteral("ADDR1");
    const QString line2 = mailing ? QStringLiteral("PC_ADDR2") : QStringLiteral("ADDR2");
    QList<QPair<QString, QVariant>> out;
    QString ddd;
    if (c.caption == QStringLiteral("도로명 선택")) {
        // Splits at the first opening bracket. Without one the whole text goes to the first line
        // and the second line's column is not in the list.
        const int bracket = int(c.kAddrList.indexOf(QLatin1Char('(')));
        const QString first = bracket < 0 ? c.kAddrList : c.kAddrList.left(bracket);
        out << qMakePair(post, QVariant(c.kPost)) << qMakePair(line1, QVariant(first));
        if (bracket >= 0) {
            // The second line starts with the last character of the first part, so
            // "길 12 (동)" gives "길 12 " and " (동)". Counted in characters: a
            // byte position could fall inside a Hangul syllable.
            const QString rest = c.kAddrList.mid(std::max(0, int(first.size()) - 1));
            // The max above covers a text that begins with the bracket: the first part is then
            // empty and the second line takes the text from position 0. The byte limit differs by
            // target, 130 for mailing and 100 for the business place.
            out << qMakePair(line2, QVariant(codec::cutToBytes(rest, mailing ? 130 : 100)));
        }
        ddd = QStringLiteral("신");
    } else if (c.caption == QStringLiteral("지번 도로명 선택")) {
        out << qMakePair(post, QVariant(c.kPost)) << qMakePair(line1, QVariant(c.kAddrJiList));
        ddd = QStringLiteral("지");
    } else if (c.caption == QStringLiteral("구주소 선택")) {
        out << qMakePair(post, QVariant(c.zCode)) << qMakePair(line1, QVariant(c.zAddr));
    } else {
        return {};
    }
    // Only the business place has this mark. For an old address ddd is still empty and is written
    // all the same, so a mark from an earlier road-name choice does not stay behind.
    if (!mailing) out << qMakePair(QStringLiteral("DDD"), QVariant(ddd));
    return out;
}

// Both conversions below search this table, so a name and its value must each appear once for a
// colour to come back unchanged. Values are 0xRRGGBB, unlike the "$" texts.
const QList<NamedColour>& colourNames() {
    static const QList<NamedColour> l = {
        {"clBlack", 0x000000, "검정"},        {"clMaroon", 0x800000, "밤색"},
        {"clGreen", 0x008000, "초록"},        {"clOlive", 0x808000, "올리브색"},
        {"clNavy", 0x000080, "남색"},         {"clPurple", 0x800080, "보라"},
        {"clTeal", 0x008080, "청록"},         {"clGray", 0x808080, "회색"},
        {"clSilver", 0xC0C0C0, "은색"},       {"clRed", 0xFF0000, "빨강"},
        {"clLime", 0x00FF00, "연두"},         {"clYellow", 0xFFFF00, "노랑"},
        {"clBlue", 0x0000FF, "파랑"},         {"clFuchsia", 0xFF00FF, "자홍"},
        {"clAqua", 0x00FFFF, "옥색"},         {"clWhite", 0xFFFFFF, "흰색"},
        {"clMoneyGreen", 0xC0DCC0, "연녹색"}, {"clSkyBlue", 0xA6CAF0, "하늘색"},
        {"clCream", 0xFFFBF0, "크림색"},      {"clMedGray", 0xA4A0A0, "중간 회색"},
    };
    return l;
}

// Names are tried first, ignoring case and outer blanks, then "$" with hex digits. An unknown
// name, a bare "$" or digits too large for an unsigned all end in 0, which is black.
unsigned colourFromText(const QString& text) {
    const QString t = text.trimmed();
    for (const NamedColour& c : colourNames())
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.rgb;
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const unsigned bgr = t.mid(1).toUInt(&ok, 16);
        // Swaps the outer bytes: "$000080FF" is blue 00, green 80, red FF and gives 0xFF8000. A
        // fourth, highest byte is dropped.
        if (ok) return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    return 0;
}

QString colourToText(unsigned rgb) {
    // Clears the highest byte first, as a value with anything there would match no name in the
    // table.
    rgb &= 0xFFFFFF;
    for (const NamedColour& c : colourNames())
        if (c.rgb == rgb) return QString::fromLatin1(c.name);
    const unsigned bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    // Pads to eight digits, so 0xFF8000 becomes "$000080FF", which colourFromText reads back to
    // the same value.
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace vimbo::customers
