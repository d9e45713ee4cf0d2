// The similar-name and multi-criteria searches over Go_Query1 on a real
// database: Korean text, byte cuts, visibility, letter case, wildcards kept,
// quotes and percent signs bound.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/db/codec.h"
#include "customer_fixture.h"
#include "customers/customersearch.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QStringList names(db::Dataset& ds) {
    QStringList out;
    const int c = ds.fieldIndex("GOGAEKNAME");
    for (int r = 0; r < ds.rowCount(); ++r) out << ds.valueAt(r, c).toString();
    return out;
}

SimilarNameColumns only(bool code, bool tel1, bool memo) {
    SimilarNameColumns c;
    c.code = code;
    c.tel1 = tel1;
    c.memo = memo;
    c.mobile = c.remarks = c.representative = c.fax = false;
    return c;
}

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        db.addCustomer(1001, u("가나다라마바사아자차카"), {{"TEL1", "02-555-0101"}});
        db.addCustomer(1002, u("똠방각하 상회"), {{"SAUP_GOGAEKNAME", "zzabzz"}});
        db.addCustomer(1003, u("ABC상사"), {{"SAUP_GOGAEKNAME", "K-9"}});
        db.addCustomer(1004, u("코드대문자"), {{"SAUP_GOGAEKNAME", "zzABzz"}});
        db.addCustomer(1005, u("관리자전용상사"), {{"GG_SHARE_N", 0}});
        db.addCustomer(1006, u("O'Brien 100% 무역"), {{"MEMOTOP", u("ab 메모")}});
        db.addCustomer(1007, u("삼성 전자"));
        db.addCustomer(1008, u("한빛전자"));
        db.addCustomer(1009, u("삼성물산"));
        go = db.dm()["Go_Query1"];
    }
    int similar(const QString& typed, const SimilarNameColumns& cols = only(true, true, false),
                bool multi = false) {
        return similarNameSearch(*go, similarNameText(typed), cols, multi,
                                 seesAdministratorOnlyCustomers());
    }
    test::CustomerDb db;
    db::Dataset* go = nullptr;
};

}  // namespace

TEST_F(Search, SimilarNameUsesTheFirst18BytesWithoutSplittingASyllable) {
    // 11 syllables are 22 bytes: the search uses the first nine.
    EXPECT_EQ(similarNameText(u("  가나다라마바사아자차카  ")), u("가나다라마바사아자"));
    EXPECT_EQ(codec::byteLength(similarNameText(u("A가나다라마바사아자차"))),
              17);  // 19 would split 자
    EXPECT_EQ(similarNameText(u("A가나다라마바사아자차")), u("A가나다라마바사아"));
    EXPECT_EQ(similar(u("  가나다라마바사아자차카타파하  ")), 1);
    EXPECT_EQ(go->text("GOGAEKNAME"), u("가나다라마바사아자차카"));
    // An extended syllable is found although UPPER() folds its second byte.
    EXPECT_EQ(similar(u("똠방")), 1);
    EXPECT_EQ(go->integer("GOGAEKCOUNT"), 1002);
    // By the main telephone.
    EXPECT_EQ(similar("555-01"), 1);
    EXPECT_EQ(go->integer("GOGAEKCOUNT"), 1001);
    EXPECT_EQ(similar(u("없는이름")), 0);
    EXPECT_TRUE(go->isOpen());
}

TEST_F(Search, OnlyTheNameIgnoresLetterCase) {
    // "ab" matches the name ABC상사 in any case and the code zzabzz as written,
    // not the code zzABzz.
    EXPECT_EQ(similar("ab", only(true, true, false)), 2);
    EXPECT_EQ(names(*go), (QStringList{u("ABC상사"), u("똠방각하 상회")}));
    // With the memo ticked, the memo "ab 메모" joins.
    EXPECT_EQ(similar("ab", only(true, true, true)), 3);
    EXPECT_EQ(similar("ab", only(false, false, false)), 1);
}

TEST_F(Search, AdministratorOnlyCustomersAreHiddenFromOthers) {
    EXPECT_EQ(similar(u("관리자전용")), 1);  // the administrator signed in as user 1
    db.signIn(2);
    EXPECT_EQ(similar(u("관리자전용")), 0);
    SearchCriteria c;
    c.name = u("관리자전용");
    EXPECT_EQ(multiCriteriaSearch(*go, c), 1);  // the multi-criteria search shows it
}

TEST_F(Search, QuotesAndPercentSignsAreBoundAndKeepTheirWildcardMeaning) {
    EXPECT_EQ(similar("O'Brien"), 1);
    EXPECT_EQ(go->integer("GOGAEKCOUNT"), 1006);
    EXPECT_EQ(similar("100%"), 1);
    EXPECT_EQ(similar("'"), 1);
    SearchCriteria c;
    c.name = "'; DELETE FROM GOGAEK; --";
    EXPECT_EQ(multiCriteriaSearch(*go, c), 0);
    c.name = "O'B";
    EXPECT_EQ(multiCriteriaSearch(*go, c), 1);
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), 10);
}

TEST_F(Search, MultiWordFormMatchesTheWholeTextOrItsSecondWord) {
    EXPECT_EQ(similar(u("삼성 전자"), only(false, false, false), false), 1);
    EXPECT_EQ(similar(u("삼성 전자"), only(false, false, false), true), 2);
    EXPECT_EQ(names(*go), (QStringList{u("삼성 전자"), u("한빛전자")}));
    // Two blanks leave the second word empty: the single-text form runs.
    EXPECT_EQ(similar(u("삼성  전자"), only(false, false, false), true), 0);
}

namespace {

// The similar-name search as it read GOGAEK's own rows before the search
// table, with the key added to the order (it left equal names to the engine).
QList<int> formerSimilar(db::Connection& conn, const QString& text, const SimilarNameColumns& cols,
                         bool multiWord, bool seeAdministratorOnly) {
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    const QString second = text.section(QLatin1Char(' '), 1, 1);
    const bool multi = multiWord && !second.isEmpty();
    db::Dataset ds(&conn, QStringLiteral("former"));
    QString where = QStringLiteral("Where ");
    if (!seeAdministratorOnly) where += QStringLiteral("(GG_SHARE_N = 1) and ");
    where += QStringLiteral("( ");
    ds.setParam(QStringLiteral("SJuso1"), pattern);
    struct Alt {
        bool on;
        const char* sql;
        const char* param;
    };
    auto addAlts = [&](std::initializer_list<Alt> alts) {
        for (const Alt& a : alts)
            if (a.on) {
                where += QLatin1String(a.sql);
                ds.setParam(QLatin1String(a.param), pattern);
            }
    };
    if (!multi) {
        where += QStringLiteral("(Upper(GoGaekName) like Upper(:SJuso1) ) ");
        addAlts({{cols.code, "OR (SAUP_GOGAEKNAME like :SJuso2) ", "SJuso2"},
                 {cols.remarks, "OR (Gita1 like :SJuso3) ", "SJuso3"},
                 {cols.representative, "OR (SAUPNAME like :SJuso4) ", "SJuso4"},
                 {cols.tel1, "OR ( Tel1 like :SJuso5) ", "SJuso5"},
                 {cols.fax, "OR ( FAX like :SJuso8) ", "SJuso8"},
                 {cols.mobile, "OR ( HandPhon like :SJuso6) ", "SJuso6"},
                 {cols.memo, "OR (MEMOTOP like :SJuso7) ", "SJuso7"}});
    } else {
        where += QStringLiteral("(GoGaekName like :SJuso1) or (GoGaekName like :SJuso1a)");
        ds.setParam(QStringLiteral("SJuso1a"), QStringLiteral("%") + second + QStringLiteral("%"));
        addAlts({{cols.code, " OR (SAUP_GOGAEKNAME like :SJuso2) ", "SJuso2"},
                 {cols.tel1, " OR ( Tel1 like :SJuso3) ", "SJuso3"},
                 {cols.mobile, " OR ( HandPhon like :SJuso4) ", "SJuso4"},
                 {cols.remarks, " OR (Gita1 like :SJuso5) ", "SJuso5"},
                 {cols.representative, " OR (SAUPNAME like :SJuso6) ", "SJuso6"},
                 {cols.memo, " OR (MEMOTOP like :SJuso7) ", "SJuso7"}});
    }
    where += QStringLiteral(" ) ");
    ds.setSelectSql(QStringLiteral("Select * From GoGaek\n") + where +
                    QStringLiteral("\nOrder By GoGaekName, GOGAEKCOUNT"));
    ds.open();
    QList<int> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, ds.fieldIndex("GOGAEKCOUNT")).toInt();
    return out;
}

QList<int> keys(db::Dataset& ds) {
    QList<int> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, ds.fieldIndex("GOGAEKCOUNT")).toInt();
    return out;
}

}  // namespace

// The search table gives the rows and order the search over the customers'
// own rows gave, in both forms, with every column on or off and with the
// administrator's customers hidden or seen.
TEST_F(Search, SimilarNameFindsWhatTheSearchOverTheCustomersFound) {
    db.addCustomer(1010, u("삼성 전자"), {{"TEL1", "031-777"}});  // equal names: key order
    db.addCustomer(1011, u("전자랜드"), {{"GG_SHARE_N", 0}, {"HANDPHON", "010-777"}});
    db.addCustomer(1012, u("대표만"), {{"SAUPNAME", u("김전자")}, {"GITA1", "ab note"}});
    db.addCustomer(1013, u("팩스만"), {{"FAX", "777-1"}, {"GG_SHARE_N", QVariant()}});
    db.addCustomer(1014, QString(), {{"TEL1", "02-ab"}});  // no name
    SimilarNameColumns all;
    all.memo = true;
    SimilarNameColumns none = only(false, false, false);
    const struct {
        const char* typed;
        SimilarNameColumns cols;
        bool multi;
    } cases[] = {
        {"전자", all, false},          {"전자", none, false},
        {"삼성 전자", none, false},    {"삼성 전자", all, true},
        {"한빛 전자", none, true},     {"한빛 없는", all, true},
        {"777", all, false},           {"777", none, false},
        {"777", only(false, true, false), false},
        {"ab", all, false},            {"ab", only(true, false, true), false},
        {"ab 메모", all, true},        {"똠방", all, false},
        {"없는이름", all, false},      {"삼성  전자", none, true},
    };
    for (const bool seeAll : {true, false}) {
        for (const auto& c : cases) {
            const QString text = similarNameText(u(c.typed));
            SCOPED_TRACE(std::string(c.typed) + (c.multi ? " multi" : "") +
                         (seeAll ? " all" : " shared"));
            const QList<int> former = formerSimilar(db.conn(), text, c.cols, c.multi, seeAll);
            EXPECT_EQ(similarNameSearch(*go, text, c.cols, c.multi, seeAll), former.size());
            EXPECT_EQ(keys(*go), former);
        }
    }
    // The cases above do find rows, hidden ones among them.
    EXPECT_EQ(formerSimilar(db.conn(), u("전자"), none, false, true).size(), 4);
    EXPECT_EQ(formerSimilar(db.conn(), u("전자"), none, false, false).size(), 3);
}

// The rows shown are the customers' own: every column in their order, and an
// edit posts to GOGAEK and comes back on a refresh.
TEST_F(Search, SimilarNameRowsAreTheCustomersRowsAndPost) {
    QStringList columns;
    for (const auto& c :
         db.conn().select(QStringLiteral("SELECT * FROM GOGAEK WHERE 1 = 0")).columns)
        columns << c.name;
    ASSERT_EQ(similar(u("한빛")), 1);
    EXPECT_EQ(go->fieldNames(), columns);
    go->edit();
    go->setValue(QStringLiteral("ADDR1"), u("부산시"));
    go->post();
    go->refreshRow();
    EXPECT_EQ(go->text(QStringLiteral("ADDR1")), u("부산시"));
    EXPECT_EQ(db.conn().scalar(QStringLiteral("SELECT ADDR1 FROM GOGAEK WHERE GOGAEKCOUNT = 1008")),
              u("부산시"));
    // A customer kept for the administrator later is hidden from the next
    // search of another user: the sharing flag follows into the search table.
    db.conn().execute(QStringLiteral("UPDATE GOGAEK SET GG_SHARE_N = 0 WHERE GOGAEKCOUNT = 1008"));
    EXPECT_EQ(similarNameSearch(*go, u("한빛"), only(true, true, false), false, false), 0);
    EXPECT_EQ(similarNameSearch(*go, u("한빛"), only(true, true, false), false, true), 1);
}

TEST(MultiCriteria, RangesIncludeBothEndsAndNeedBothValues) {
    test::CustomerDb db;
    const char* dates[] = {"2024-02-29", "2024-03-01", "2024-03-15", "2024-03-31", "2024-04-01"};
    int key = 2001;
    for (const char* d : dates) {
        db.addCustomer(key, u("등록 ") + d,
                       {{"GOGAEKDATE", QDate::fromString(d, "yyyy-MM-dd")},
                        {"SAUP_GOGAEKNAME", QStringLiteral("C%1").arg(key)}});
        ++key;
    }
    db.addCustomer(
        2100, u("미수"),
        {{"TOTALMISUPAY", 5000.0}, {"GOGUBUN_S", u("도매")}, {"MEMOTOP", u("월말 결제")}});
    db.addCustomer(
        2101, u("미지급"),
        {{"TOTALMISUPAY", -3000.0}, {"GOGUBUN_S", u("도매")}, {"DANGACHACK_NAME", u("B_단가")}});
    db.addCustomer(
        2102, u("잔액없음"),
        {{"TOTALMISUPAY", 0.0}, {"GO_JIYEG_S", u("부산")}, {"DAMDANGNAME_S", u("박영업")}});
    db::Dataset& go = *db.dm()["Go_Query1"];

    SearchCriteria c;
    EXPECT_EQ(multiCriteriaSearch(go, c), -1);
    c.dateFrom = QDate(2024, 3, 1);
    EXPECT_EQ(multiCriteriaSearch(go, c), -1);  // only a "from" date is no criterion
    c.codeFrom = "C2002";
    EXPECT_EQ(multiCriteriaSearch(go, c), -1);  // nor only a "from" code

    c.dateTo = QDate(2024, 3, 31);
    c.codeFrom.clear();
    EXPECT_EQ(multiCriteriaSearch(go, c), 3);
    EXPECT_EQ(names(go),
              (QStringList{u("등록 2024-03-01"), u("등록 2024-03-15"), u("등록 2024-03-31")}));

    SearchCriteria code;
    code.codeFrom = "C2003";
    code.codeTo = "C2005";
    EXPECT_EQ(multiCriteriaSearch(go, code), 3);

    struct Case {
        bool receivable, payable;
        int found;
    };
    for (const Case& k : {Case{true, true, 2}, Case{true, false, 1}, Case{false, true, 1}}) {
        SearchCriteria m;
        m.receivable = k.receivable;
        m.payable = k.payable;
        EXPECT_EQ(multiCriteriaSearch(go, m), k.found) << k.receivable << k.payable;
    }

    SearchCriteria eq;
    eq.category = u("도매");
    EXPECT_EQ(multiCriteriaSearch(go, eq), 2);
    eq.priceLevel = u("B_단가");
    EXPECT_EQ(multiCriteriaSearch(go, eq), 1);
    SearchCriteria region;
    region.region = u("부산");
    region.salesperson = u("박영업");
    EXPECT_EQ(multiCriteriaSearch(go, region), 1);
    SearchCriteria memo;
    memo.memo = u("결제");
    EXPECT_EQ(multiCriteriaSearch(go, memo), 1);
    EXPECT_EQ(go.text("GOGAEKNAME"), u("미수"));
}

// Legal long input: a full-width stored name, code bounds and a category
// longer than their columns compare instead of overflowing a parameter.
TEST(MultiCriteria, LongLegalInputSearchesWithoutError) {
    test::CustomerDb db;
    const QString longName = QString(74, QChar(0xAC00)) + u("ab");  // 150 bytes
    const QString oddName = QString(74, QChar(0xAC00)) + u("a");    // 149 bytes
    db.addCustomer(3001, longName, {{"SAUP_GOGAEKNAME", "C3001"}});
    db.addCustomer(3002, oddName, {{"SAUP_GOGAEKNAME", "C3002"}});
    db::Dataset& go = *db.dm()["Go_Query1"];
    struct Case {
        const char* name;
        SearchCriteria c;
        int found;
    };
    auto with = [](auto set) {
        SearchCriteria c;
        set(c);
        return c;
    };
    const std::vector<Case> cases = {
        {"150-byte name", with([&](SearchCriteria& c) { c.name = longName; }), 1},
        {"149-byte name", with([&](SearchCriteria& c) { c.name = oddName; }), 2},
        {"code bounds over 100 bytes", with([](SearchCriteria& c) {
             c.codeFrom = QStringLiteral("C") + QString(120, QChar('0'));
             c.codeTo = QStringLiteral("C") + QString(120, QChar('9'));
         }),
         2},
        {"category over 150 bytes",
         with([](SearchCriteria& c) { c.category = QString(90, QChar(0xB3C4)); }), 0},
        {"memo of 300 bytes", with([](SearchCriteria& c) { c.memo = QString(150, QChar(0xBA54)); }),
         0},
        {"salesperson, region and price level of 200 bytes", with([](SearchCriteria& c) {
             c.salesperson = c.region = c.priceLevel = QString(100, QChar(0xAC00));
         }),
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int found = -2;
        ASSERT_NO_THROW(found = multiCriteriaSearch(go, k.c));
        EXPECT_EQ(found, k.found);
    }
}
