// Customer record rules on a real database: rights, refused deletion, the
// slips' text copies, duplicates, head-office links, address choices, colours,
// the bulk edit and the code tables.
#include <gtest/gtest.h>

#include "core/db/codec.h"
#include "core/messages.h"
#include "core/schema/statistics.h"
#include "customer_fixture.h"
#include "customers/bulkedit.h"
#include "customers/codetables.h"
#include "customers/customerrecord.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Checks the order of the refusals as well as their texts: the owner test comes before the
// administrator test, so a clerk gets a different message for a row of their own from today than
// for an older or foreign one. The stock-keeping names are refused even to an administrator.
TEST(CustomerRights, OnlyAdministratorsChangeOrDeleteAndNeverTheStockKeepingRows) {
    test::CustomerDb db;
    // The fixture keeps today as text. It is parsed so that each case can place its row a number
    // of days back.
    const QDate today = QDate::fromString(db.today, QStringLiteral("yyyy-MM-dd"));
    struct Case {
        int user;  // 1 administrator, 2 clerk
        const char* savedBy;
        int daysAgo;
        const char* name;
        CustomerAction action;
        const char* expected;
    };
    const Case cases[] = {
        // The clerk saved it today: passes the owner test, fails the administrator test.
        {2, "김입력", 0, "한국상사", CustomerAction::Change, msg::kAdminOnlyChange},
        {2, "김입력", 0, "한국상사", CustomerAction::Delete, msg::kAdminOnlyDelete},
        // Yesterday's row or someone else's: the owner message.
        {2, "김입력", 1, "한국상사", CustomerAction::Change, msg::kNoRightsChange},
        {2, "관리자", 0, "한국상사", CustomerAction::Delete, msg::kNoRightsDelete},
        {1, "김입력", 9, "한국상사", CustomerAction::Change, ""},
        {1, "김입력", 9, "한국상사", CustomerAction::Delete, ""},
        {1, "관리자", 0, "<<재고관리>>", CustomerAction::Change, msg::kProtected},
        {1, "관리자", 0, "반입반출(소모성자재)", CustomerAction::Delete, msg::kProtected},
    };
    for (const Case& c : cases) {
        db.signIn(c.user);
        // The row is built by hand and not read from the table: the answer depends on its name,
        // who saved it and when, and on the user signed in just above.
        const CustomerRights row{u(c.name), u(c.savedBy), today.addDays(-c.daysAgo)};
        // An empty text means the action is allowed, as for the administrator on a nine-day-old
        // row saved by someone else.
        EXPECT_EQ(customerRefusal(row, c.action), u(c.expected))
            << c.user << " " << c.savedBy << " " << c.daysAgo;
    }
}

// Customer 1001 has one slip of kind 7 and nothing else, while 1002 has none, so the check must
// look for any slip and not only for sales.
TEST(CustomerRecord, AnySlipEvenAMemoKeepsTheCustomer) {
    test::CustomerDb db;
    db.addCustomer(1001, u("메모만있는상사"));
    db.addCustomer(1002, u("빈상사"));
    db.addSlip(501, 1001, 7);  // a memo
    EXPECT_TRUE(customerHasSlips(db.conn(), 1001));
    EXPECT_FALSE(customerHasSlips(db.conn(), 1002));
}

TEST(CustomerRecord, RenameReachesOnlyTheCustomersSlipsWithQuotesAndPercentBound) {
    test::CustomerDb db;
    // These are the texts that slips carry as copies. The slips below are added after them, so
    // they start with these values.
    db.addCustomer(1001, u("가나상사"),
                   {{"SAUP_GOGAEKNAME", "A-1"},
                    {"GOGUBUN_S", u("도매")},
                    {"GO_JIYEG_S", u("서울")},
                    {"TEL1", "02-111"},
                    {"DAMDANGNAME_S", u("박영업")}});
    db.addCustomer(1002, u("다라상사"), {{"SAUP_GOGAEKNAME", "B-1"}, {"TEL1", "02-222"}});
    db.addSlip(501, 1001);
    db.addSlip(502, 1001, 3);
    db.addSlip(503, 1002);
    // Taken before the rename, so that the other customer's slips can be compared as a whole
    // afterwards.
    const QStringList otherBefore = db.slipCopies(1002);

    // Quotes, percent signs and a piece of SQL must arrive as plain text, which works only if the
    // values are bound and not pasted into the statement.
    const SlipTextCopies renamed{u("O'Neil 100% 상사"), u("%"), u("'; DELETE FROM GOGAEK; --"),
                                 u("경기'남부"), u("031-%%")};
    // The result counts the two slips of 1001, not the six rows changed.
    EXPECT_EQ(copyCustomerTextsIntoSlips(db.conn(), 1001, renamed), 2);

    // Joined in the column order slipCopies uses. The salesperson is not among the renamed texts,
    // so its old value is expected.
    const QString expected = QStringList{renamed.name,   renamed.code, renamed.category,
                                         renamed.region, renamed.tel1, u("박영업")}
                                 .join('|');
    const QStringList copies = db.slipCopies(1001);
    ASSERT_EQ(copies.size(), 6);                             // two headers, four lines
    for (const QString& c : copies) EXPECT_EQ(c, expected);  // the salesperson copy is left alone
    EXPECT_EQ(db.slipCopies(1002), otherBefore);
    // The two customers added here and the stock-keeping row with key 0. The DELETE inside the
    // region or category texts was stored, not run.
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), 3);
}

// Covers what counts as the same value for each field: names lose their outer blanks, codes are
// compared as typed, and business numbers match with or without their hyphens.
TEST(CustomerRecord, DuplicateChecksCompareWholeValues) {
    test::CustomerDb db;
    db.addCustomer(
        1001, u("한국상사"),
        {{"SAUP_GOGAEKNAME", "K-01"}, {"TEL1", "02-123-4567"}, {"SAUPNO", "123-45-67890"}});
    db.addCustomer(1002, u("O'Brien 100%"));
    struct Case {
        DuplicateField field;
        const char* value;
        bool found;
    };
    // The values with a percent sign show that no wildcard matching takes place: as a pattern,
    // O'Brien 1% would match O'Brien 100%, and a lone % would match every number.
    const Case cases[] = {
        {DuplicateField::Name, "  한국상사 ", true},  // the name is trimmed
        {DuplicateField::Name, "한국", false},
        {DuplicateField::Name, "O'Brien 100%", true},
        {DuplicateField::Name, "O'Brien 1%", false},
        {DuplicateField::Code, "K-01", true},
        {DuplicateField::Code, " K-01", false},  // others as typed
        {DuplicateField::Tel1, "02-123-4567", true},
        {DuplicateField::BusinessNo, "123-45-67890", true},
        {DuplicateField::BusinessNo, "1234567890", true},  // the same digits, typed bare
        {DuplicateField::BusinessNo, "123-45-67891", false},
        {DuplicateField::BusinessNo, "%", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(duplicateExists(db.conn(), c.field, u(c.value)), c.found) << c.value;
}

// A number is found as lists show it or as it was typed, whichever way the
// partner keeps it; the lowest key among both forms; by the index.
TEST(CustomerRecord, TheBranchIsFoundByItsNumberTypedEitherWay) {
    test::CustomerDb db;
    // This row and the next hold the same number in two forms, the higher key inserted first. Both
    // typed forms must find 1003, so neither the matching form nor the insertion order decides,
    // only the lowest key.
    db.addCustomer(1007, u("하이픈"), {{"SAUPNO", "220-85-12349"}});
    db.addCustomer(1003, u("숫자만"), {{"SAUPNO", "2208512349"}});
    // A 13-digit number is hyphenated after the sixth digit, so 800101-1234567 finds this row kept
    // as bare digits.
    db.addCustomer(1004, u("주민"), {{"SAUPNO", "8001011234567"}});
    // Kept with blanks, which is neither the bare nor the hyphenated form. It is found only when
    // typed exactly so; typing 2208512340 finds nothing.
    db.addCustomer(1002, u("띄어씀"), {{"SAUPNO", "220 85 12340"}});
    const struct {
        const char* typed;
        std::optional<int> found;
    } cases[] = {
        {"220-85-12349", 1003},        {"2208512349", 1003},   {" 220-85-12349 ", 1003},
        {"800101-1234567", 1004},      {"220 85 12340", 1002}, {"2208512340", std::nullopt},
        {"220-85-1234", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findPartnerByBusinessNo(db.conn(), u(c.typed)), c.found) << c.typed;
    // With the bare row gone, the same bare digits must reach 1007, which keeps the hyphens.
    db.conn().execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 1003"));
    EXPECT_EQ(findPartnerByBusinessNo(db.conn(), u("2208512349")), 1007);
    // The statement is taken from those the connection has prepared, so the plan checked belongs
    // to the query the lookup really ran. If its text changes, this search finds nothing and the
    // assertion below stops the test; the fragment must then be adapted.
    QString lookUp;
    for (const QString& sql : db.conn().preparedStatements())
        if (sql.contains(QStringLiteral("FROM GOGAEK WHERE (SAUPNO = ? OR"))) lookUp = sql;
    ASSERT_FALSE(lookUp.isEmpty());
    // The optimizer weighs indexes by their statistics, so the plan must hold both before and
    // after these are computed. NATURAL is Firebird's word for reading the whole table.
    for (bool computed : {false, true}) {
        if (computed) schema::computeIndexStatistics(db.conn());
        const QString plan = db.conn().plan(lookUp);
        EXPECT_TRUE(plan.contains(QStringLiteral("IDX_GOGAEK_SAUPNO"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL"))) << plan.toStdString();
    }
}

// Follows one branch through linking and unlinking. Both steps must change the customer row, the
// slip headers and the slip lines together, since all three carry the head office's key.
TEST(CustomerRecord, BranchLinkTakesTheLowestKeyAndUnlinkRestoresEverything) {
    test::CustomerDb db;
    db.addCustomer(1001, u("본사"), {{"SAUPNO", "111"}});
    // Added before 1005 with the same number, so that the lowest key is not simply the first row
    // inserted.
    db.addCustomer(1010, u("지사 나중"), {{"SAUPNO", "222"}});
    db.addCustomer(1005, u("지사 먼저"), {{"SAUPNO", "222"}});
    db.addSlip(601, 1005);
    ASSERT_EQ(findPartnerByBusinessNo(db.conn(), "222"), 1005);
    EXPECT_FALSE(findPartnerByBusinessNo(db.conn(), "' OR 1=1 --").has_value());
    // The beginning of a number is not enough; 22 must not find 222.
    EXPECT_FALSE(findPartnerByBusinessNo(db.conn(), "22").has_value());

    // The arguments are the head office's key and number, then the branch's key. From here on 1005
    // carries 2 in GG_SG_GG_N and the key and number of 1001.
    linkBranch(db.conn(), 1001, "111", 1005);
    EXPECT_EQ(db.customerValue(1005, "GG_SG_GG_N").toInt(), 2);
    EXPECT_EQ(db.customerValue(1005, "GG_SG_M_GOGAEKCOUNT").toInt(), 1001);
    EXPECT_EQ(db.customerValue(1005, "GG_SG_M_SAUPNO").toString(), "111");
    // 1010 has the same business number but stays unlinked, because the link goes by key.
    EXPECT_EQ(db.customerValue(1010, "GG_SG_GG_N").toInt(), 0);
    EXPECT_EQ(
        db.conn()
            .scalar("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 601")
            .toInt(),
        1001);
    // Both lines of slip 601 carry the link as well as its header.
    EXPECT_EQ(db.conn()
                  .scalar("SELECT COUNT(*) FROM PANMAE WHERE SB_GG_SG_GG_N = 2 AND "
                          "SB_GG_SG_M_GOGAEKCOUNT = 1001")
                  .toInt(),
              2);
    EXPECT_EQ(branchCount(db.conn(), 1001), 1);

    unlinkBranch(db.conn(), 1005);
    EXPECT_EQ(db.customerValue(1005, "GG_SG_GG_N").toInt(), 0);
    // An unlinked customer points to itself, not to 0 or NULL. The slip header and lines below
    // return to 1005 in the same way.
    EXPECT_EQ(db.customerValue(1005, "GG_SG_M_GOGAEKCOUNT").toInt(), 1005);
    EXPECT_EQ(db.customerValue(1005, "GG_SG_M_SAUPNO").toString(), "");
    EXPECT_EQ(
        db.conn()
            .scalar("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 601")
            .toInt(),
        1005);
    EXPECT_EQ(db.conn()
                  .scalar("SELECT COUNT(*) FROM PANMAE WHERE SB_GG_SG_GG_N = 0 AND "
                          "SB_GG_SG_M_GOGAEKCOUNT = 1005")
                  .toInt(),
              2);
    EXPECT_EQ(branchCount(db.conn(), 1001), 0);
}

// The caption of a choice decides which of its texts are written and how they are split; the
// target decides the column names and the length limit. The pairs are compared in order, postal
// code first.
TEST(CustomerRecord, AddressChoicesWriteTheirColumns) {
    // Both the road and the lot address are filled in, so the result shows which one the caption
    // selected.
    auto road = [](const char* list) {
        AddressChoice c;
        c.caption = u("도로명 선택");
        c.kPost = "04001";
        c.kAddrList = u(list);
        c.kAddrJiList = u("서울 마포구 동교동 1-1");
        return c;
    };
    using A = QList<QPair<QString, QVariant>>;
    auto pairs = [](std::initializer_list<std::pair<const char*, const char*>> l) {
        A out;
        for (const auto& [k, v] : l) out << qMakePair(QString::fromLatin1(k), QVariant(u(v)));
        return out;
    };
    // Street, number, a blank and a bracketed district: the blank ends line 1 and starts line 2.
    EXPECT_EQ(addressAssignments(road("가좌로 19 (동교동)"), AddressTarget::Mailing),
              pairs({{"PC_POST", "04001"}, {"PC_ADDR1", "가좌로 19 "}, {"PC_ADDR2", " (동교동)"}}));
    // The business place also gets a mark in DDD for the kind of address: 신 for a road address, 지
    // for a lot address and an empty text for an old one.
    EXPECT_EQ(
        addressAssignments(road("가좌로 19 (동교동)"), AddressTarget::BusinessPlace),
        pairs({{"POST", "04001"}, {"ADDR1", "가좌로 19 "}, {"ADDR2", " (동교동)"}, {"DDD", "신"}}));
    // No bracket: the second line is left alone.
    EXPECT_EQ(addressAssignments(road("가좌로 19"), AddressTarget::Mailing),
              pairs({{"PC_POST", "04001"}, {"PC_ADDR1", "가좌로 19"}}));
    // A Hangul syllable right before the bracket is repeated whole, never split.
    EXPECT_EQ(addressAssignments(road("세종대로(태평로)"), AddressTarget::Mailing),
              pairs({{"PC_POST", "04001"}, {"PC_ADDR1", "세종대로"}, {"PC_ADDR2", "로(태평로)"}}));
    AddressChoice ji = road("가좌로 19 (동교동)");
    ji.caption = u("지번 도로명 선택");
    EXPECT_EQ(addressAssignments(ji, AddressTarget::BusinessPlace),
              pairs({{"POST", "04001"}, {"ADDR1", "서울 마포구 동교동 1-1"}, {"DDD", "지"}}));
    AddressChoice old;
    old.caption = u("구주소 선택");
    old.zCode = "121-801";
    old.zAddr = u("서울 마포구 동교동");
    EXPECT_EQ(addressAssignments(old, AddressTarget::BusinessPlace),
              pairs({{"POST", "121-801"}, {"ADDR1", "서울 마포구 동교동"}, {"DDD", ""}}));
    // The postal code and address are still set, but under this caption nothing may be written. It
    // is the caption a cancelled lookup returns.
    old.caption = u("주소록 검색부분");
    EXPECT_TRUE(addressAssignments(old, AddressTarget::Mailing).isEmpty());

    // A long district is cut by bytes (100 for ADDR2, 130 for PC_ADDR2) on a syllable boundary.
    const QString district = u("가") + QString(80, QChar(0xB098));  // 가 then 80 x 나
    const A business = addressAssignments(road(("길 1 (" + district + ")").toUtf8().constData()),
                                          AddressTarget::BusinessPlace);
    // Index 2 is ADDR2, after POST and ADDR1.
    const QString line2 = business[2].second.toString();
    EXPECT_LE(codec::byteLength(line2), 100);
    // A syllable that would cross the limit is dropped whole, which leaves at most one byte
    // unused. The lower bound thus shows that the line is not cut shorter than needed.
    EXPECT_GE(codec::byteLength(line2), 99);
    // The cut line must be an exact beginning of the full text, so no half syllable may remain at
    // its end.
    EXPECT_TRUE((u(" (") + district + ")").startsWith(line2));
    const A mailing = addressAssignments(road(("길 1 (" + district + ")").toUtf8().constData()),
                                         AddressTarget::Mailing);
    EXPECT_LE(codec::byteLength(mailing[2].second.toString()), 130);
}

TEST(CustomerRecord, MemoSearchCopyAndColourTexts) {
    // Each part ends with its own line break. Without a memo its line is left out, so the copy
    // does not begin with a blank one.
    EXPECT_EQ(memoSearchCopy(u("전화 후 방문"), u("홍길동")), u("전화 후 방문\r\n홍길동\r\n"));
    EXPECT_EQ(memoSearchCopy(QString(), u("홍길동")), u("홍길동\r\n"));
    EXPECT_EQ(colourFromText("clRed"), 0xFF0000u);
    // The text holds blue first: FF is blue, 80 green and 00 red, which gives 0x0080FF in
    // red-green-blue order.
    EXPECT_EQ(colourFromText("$00FF8000"), 0x0080FFu);  // $00BBGGRR
    EXPECT_EQ(colourToText(0x0080FF), "$00FF8000");
    EXPECT_EQ(colourToText(0x000000), "clBlack");
    // 0x123456 becomes $00563412 and must come back unchanged, so both directions swap red and
    // blue alike.
    EXPECT_EQ(colourFromText(colourToText(0x123456)), 0x123456u);
    // A text that cannot be read gives 0, the same value as black.
    EXPECT_EQ(colourFromText("nonsense"), 0u);
}

// Runs the edits in sequence on one set of customers, so each step starts from what the one before
// left. The result is the number of rows changed, or -1 when there are no customers.
TEST(BulkEdit, ChangesEveryCustomerWithStampsAndCopiesOnlyIntoEmptyAddresses) {
    test::CustomerDb db;
    db.signIn(1);
    // Key 0, the stock-keeping row, is changed like every other row.
    db.addCustomer(1001, u("주소있음"),
                   {{"PC_ADDR1", u("우편주소")},
                    {"PC_POST", ""},
                    {"ADDR1", u("사업장")},
                    {"POST", "111"},
                    {"ADDR2", u("2층")},
                    {"GG_SG_M_GOGAEKCOUNT", 0}});
    db.addCustomer(1002, u("우편없음"),
                   {{"ADDR1", u("사업장2")}, {"POST", "222"}, {"ADDR2", u("3층")}});
    db::Dataset& go = *db.dm()["Go_Query1"];

    // The dataset has not been opened by this test; the edit opens it itself and leaves it open.
    // The three rows are 1001, 1002 and the stock-keeping row.
    EXPECT_EQ(runBulkEdit(go, BulkEdit::PriceLevel, u("C_단가")), 3);
    EXPECT_EQ(db.conn()
                  .scalar("SELECT COUNT(*) FROM GOGAEK WHERE DANGACHACK_NAME = ?", {u("C_단가")})
                  .toInt(),
              3);
    EXPECT_EQ(db.customerValue(0, "DATA_EDIT_GUBUN").toString(), u("수정"));
    EXPECT_EQ(db.customerValue(1001, "LOGIN_NAME").toString(), u("관리자"));
    EXPECT_EQ(db.customerValue(1001, "DATA_EDIT_DATE").toDateTime().date().toString("yyyy-MM-dd"),
              db.today);
    // The row was added with head-office key 0; the edit fills in the customer's own key, as for
    // any customer without a head office.
    EXPECT_EQ(db.customerValue(1001, "GG_SG_M_GOGAEKCOUNT").toInt(), 1001);
    EXPECT_TRUE(go.isOpen());
    EXPECT_EQ(go.rowCount(), 3);
    EXPECT_EQ(go.text("GOGAEKNAME"), u("<<재고관리>>"));  // ordered by name

    EXPECT_EQ(runBulkEdit(go, BulkEdit::VatMode, u("영세")), 3);
    EXPECT_EQ(db.customerValue(1002, "JAMGO_1").toString(), u("영세"));

    // The first line alone decides; 1001 keeps its mailing address with its empty postal code.
    EXPECT_EQ(runBulkEdit(go, BulkEdit::BusinessToMailing), 2);
    EXPECT_EQ(db.customerValue(1001, "PC_ADDR1").toString(), u("우편주소"));
    EXPECT_EQ(db.customerValue(1001, "PC_POST").toString(), "");
    EXPECT_EQ(db.customerValue(1002, "PC_ADDR1").toString(), u("사업장2"));
    EXPECT_EQ(db.customerValue(1002, "PC_POST").toString(), "222");
    EXPECT_EQ(db.customerValue(1002, "PC_ADDR2").toString(), u("3층"));

    // Empties only the business address of 1001, so the copy back has something to fill there
    // while 1002 must keep its own.
    db.conn().execute(
        "UPDATE GOGAEK SET ADDR1 = NULL, ADDR2 = NULL, POST = NULL WHERE GOGAEKCOUNT = 1001");
    EXPECT_EQ(runBulkEdit(go, BulkEdit::MailingToBusiness), 2);  // 1001 and the stock-keeping row
    EXPECT_EQ(db.customerValue(1001, "ADDR1").toString(), u("우편주소"));
    EXPECT_EQ(db.customerValue(1002, "ADDR1").toString(), u("사업장2"));

    db.conn().execute("DELETE FROM GOGAEK");
    // An empty table gives -1 and not 0, so a caller can tell that there was nothing to edit.
    EXPECT_EQ(runBulkEdit(go, BulkEdit::PriceLevel, u("A_단가")), -1);
}

// ---------------------------------------------------------------------------
// Code tables (keys come from the data module's new-row handling)

namespace {
// Reads by row index in the dataset's present order and leaves the current row where it is. The
// move tests depend on this when they check the current row afterwards.
QList<int> orders(db::Dataset& ds, const char* column) {
    QList<int> out;
    const int c = ds.fieldIndex(QString::fromLatin1(column));
    for (int r = 0; r < ds.rowCount(); ++r) out << ds.valueAt(r, c).toInt();
    return out;
}
QStringList names(db::Dataset& ds, const char* column) {
    QStringList out;
    const int c = ds.fieldIndex(QString::fromLatin1(column));
    for (int r = 0; r < ds.rowCount(); ++r) out << ds.valueAt(r, c).toString();
    return out;
}
// appendCodeRow starts the new row with its key and order number; the name must be set before
// post() writes it.
void addRegion(db::Dataset& ds, const QString& name) {
    appendCodeRow(ds, regionTable());
    ds.setValue("GO_JIYEG_NAME", name);
    ds.post();
}
}  // namespace

// The steps build on each other: each one expects the rows and the numbering that the previous one
// left.
TEST(CodeTables, RegionsAppendDeleteRenumberAndMove) {
    test::CustomerDb db;
    test::MessageRecorder rec;
    db::Dataset& ds = codeDataset(regionTable());
    addRegion(ds, u("임시"));  // an empty table starts at 1
    EXPECT_EQ(orders(ds, "GO_JIYEG_NO"), (QList<int>{1}));
    // The basic row of a working installation has key 1.
    db.conn().execute("DELETE FROM GO_JIYEG_GUBUN");
    db.conn().execute(
        "INSERT INTO GO_JIYEG_GUBUN (GO_COUNT, GO_JIYEG_NAME, GO_JIYEG_NO) VALUES (1, ?, 1)",
        {u("서울")});
    // The rows were changed by direct SQL, which the open dataset does not notice until it is read
    // again.
    ds.reopen();
    addRegion(ds, u("경기"));
    addRegion(ds, u("부산"));
    ds.reopen();
    EXPECT_EQ(names(ds, "GO_JIYEG_NAME"), (QStringList{u("서울"), u("경기"), u("부산")}));
    EXPECT_EQ(orders(ds, "GO_JIYEG_NO"), (QList<int>{1, 2, 3}));

    // The basic row (key 1) stays.
    ds.first();
    // Makes sure that the refusal below concerns key 1 and not merely whichever row came first.
    ASSERT_EQ(ds.integer("GO_COUNT"), 1);
    EXPECT_FALSE(deleteCodeRow(ds, regionTable()));
    EXPECT_EQ(rec.messages.last(), u("[ 삭제불가 ] 자료집계를 위해 기본 자료는 있어야 합니다."));
    EXPECT_EQ(ds.rowCount(), 3);

    // Deleting the second leaves 1, 2 and the row after it current.
    ds.moveTo(1);
    EXPECT_TRUE(deleteCodeRow(ds, regionTable()));
    EXPECT_EQ(ds.text("GO_JIYEG_NAME"), u("부산"));
    ds.reopen();
    // The remaining orders 1 and 3 have become 1 and 2, so a deletion leaves no gap.
    EXPECT_EQ(orders(ds, "GO_JIYEG_NO"), (QList<int>{1, 2}));

    // Moving the first up and the last down changes nothing.
    ds.first();
    // The return value does not tell whether a row moved: up on the first row gives false, down on
    // the last gives true, and both leave the order as it was.
    EXPECT_FALSE(moveCodeRowUp(ds, regionTable()));
    ds.moveTo(1);
    EXPECT_TRUE(moveCodeRowDown(ds, regionTable()));
    EXPECT_EQ(names(ds, "GO_JIYEG_NAME"), (QStringList{u("서울"), u("부산")}));
    EXPECT_EQ(orders(ds, "GO_JIYEG_NO"), (QList<int>{1, 2}));
    // Moving the second up swaps the two and keeps it current.
    ds.moveTo(1);
    EXPECT_TRUE(moveCodeRowUp(ds, regionTable()));
    // Read without a reopen, so the move itself must already show the new order in the dataset.
    EXPECT_EQ(names(ds, "GO_JIYEG_NAME"), (QStringList{u("부산"), u("서울")}));
    EXPECT_EQ(ds.text("GO_JIYEG_NAME"), u("부산"));

    // Fewer than two rows: the move is refused with its message.
    db.conn().execute("DELETE FROM GO_JIYEG_GUBUN WHERE GO_COUNT <> 1");
    ds.reopen();
    // Only the basic row is left. Unlike the move down from the last of two rows, this one returns
    // false and shows a message.
    EXPECT_FALSE(moveCodeRowDown(ds, regionTable()));
    EXPECT_EQ(rec.messages.last(), u("구입처 자료가 없습니다."));
}

// A row without an order number at the top is the sign that the table needs numbering. The other
// rows are then numbered anew too, so the 7 below becomes 2.
TEST(CodeTables, MenuOpeningNumbersATableWhoseFirstRowHasNoOrder) {
    test::CustomerDb db;
    db.conn().execute("INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT) VALUES (1, ?)", {u("일반")});
    db.conn().execute("INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT, GOSELECT_NO) VALUES (2, ?, 7)",
                      {u("도매")});
    db::Dataset& ds = codeDataset(categoryTable());
    ds.reopen();
    ASSERT_EQ(names(ds, "GOSELECT").first(), u("일반"));  // NULL sorts first
    EXPECT_TRUE(renumberWhenFirstEmpty(ds, categoryTable()));
    ds.reopen();
    EXPECT_EQ(orders(ds, "GOSELECT_NO"), (QList<int>{1, 2}));
    // The first row now has a number, so a second call does nothing and says so. Calling it at
    // each menu opening therefore does not renumber again.
    EXPECT_FALSE(renumberWhenFirstEmpty(ds, categoryTable()));
}

// The old name comes as text and the new one from the current row of the salesperson table. The
// refusals are tried first and must leave the customers unchanged for the real change at the end.
TEST(CodeTables, SalespersonBulkChangeMovesOnlyCustomersAndAsksFirst) {
    test::CustomerDb db;
    test::MessageRecorder rec;
    db.conn().execute("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (1, ?)", {u("박영업")});
    db.conn().execute("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (2, ?)", {u("최신입")});
    // 김퇴사 is not in the salesperson table. The old name is looked for among the customers, so
    // someone already removed there can still be replaced.
    db.addCustomer(1001, u("가상사"), {{"DAMDANGNAME_S", u("김퇴사")}});
    db.addCustomer(1002, u("나상사"), {{"DAMDANGNAME_S", u("김퇴사")}});
    db.addCustomer(1003, u("다상사"), {{"DAMDANGNAME_S", u("박영업")}});
    // Written while the customer still has the old salesperson, whose name the slip copies. The
    // last check needs this.
    db.addSlip(701, 1001);
    db::Dataset& people = codeDataset(salespersonTable());
    people.reopen();
    // This row supplies the new name, so the position must be set before the change is called.
    people.moveTo(1);  // 최신입
    db::Dataset& go = *db.dm()["Go_Query1"];
    go.open();
    ASSERT_TRUE(go.locate("GOGAEKCOUNT", 1002));

    // Answering no must stop the change before anything is written, which the customer row below
    // confirms.
    rec.answer = false;
    EXPECT_EQ(bulkChangeSalesperson(people, go, u("김퇴사")), BulkChangeResult::Stopped);
    EXPECT_EQ(rec.questionTitles, QStringList{u("자료변경확인")});
    EXPECT_EQ(db.customerValue(1001, "DAMDANGNAME_S").toString(), u("김퇴사"));

    // With yes as the answer, the next three calls can only be stopped by the old name itself: one
    // no customer has, one equal to the new name, and an empty one.
    rec.answer = true;
    EXPECT_EQ(bulkChangeSalesperson(people, go, u("없는사람")), BulkChangeResult::Stopped);
    EXPECT_EQ(rec.messages.last(), u("변경할 영업담당명이 없습니다. 다시 확인하시기 바랍니다."));
    EXPECT_EQ(bulkChangeSalesperson(people, go, u("최신입")),
              BulkChangeResult::Stopped);  // same name
    EXPECT_EQ(bulkChangeSalesperson(people, go, QString()), BulkChangeResult::Stopped);

    go.close();
    // The statement is replaced while the dataset is closed, and the row is located again, because
    // reopening does not promise the earlier position.
    go.setSelectSql("Select * From GoGaek\nOrder By GoGaekName");
    go.open();
    ASSERT_TRUE(go.locate("GOGAEKCOUNT", 1002));
    EXPECT_EQ(bulkChangeSalesperson(people, go, u("김퇴사")), BulkChangeResult::Changed);
    // Afterwards the dataset shows just the two customers changed, and 1002, current before the
    // call, is current again.
    EXPECT_EQ(go.rowCount(), 2);
    EXPECT_EQ(go.integer("GOGAEKCOUNT"), 1002);
    EXPECT_EQ(db.customerValue(1001, "DAMDANGNAME_S").toString(), u("최신입"));
    EXPECT_EQ(db.customerValue(1002, "DAMDANGNAME_S").toString(), u("최신입"));
    // Already had another salesperson than the one replaced, so the change must pass it by.
    EXPECT_EQ(db.customerValue(1003, "DAMDANGNAME_S").toString(), u("박영업"));
    EXPECT_EQ(db.customerValue(1002, "DATA_EDIT_GUBUN").toString(), u("수정"));
    // Slips keep the name they were written with.
    EXPECT_EQ(db.conn()
                  .scalar("SELECT TOP_DAMDANGNAME_S FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 701")
                  .toString(),
              u("김퇴사"));
}
