// The sign-in's own repairs and stops, and the widening of text columns.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <tuple>

#include "core/db/dberror.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/schema/schema.h"
#include "core/schema/statistics.h"
#include "core/session.h"
#include "core/slips/releasedrecord.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "core/upgrade/upgraderunner.h"
#include "core/upgrade/widening.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;
namespace up = vimbo::upgrade;

namespace {

struct CaptionedMessages {
    QStringList list;
    CaptionedMessages() {
        ui::setMessageHandler({[this](const QString& t, ui::Icon) { list << t; }, {}});
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            list << caption + ": " + t;
        });
    }
    ~CaptionedMessages() {
        ui::setMessageHandler({});
        ui::setCaptionedMessageHandler({});
    }
};

QString type(db::Connection& c, const char* table, const char* column) {
    const Structure s = structureOf(c);
    auto t = s.columns.find(QLatin1String(table));
    if (t == s.columns.end()) return {};
    auto col = t->second.find(QLatin1String(column));
    return col == t->second.end() ? QString() : col->second;
}

QString support() { return QStringLiteral("고객지원센터(1588-0000)로 연락해 주세요."); }

// An old database brought up to date by its sign-ins, to set back to an
// earlier own step and run that step again.
struct UpgradedOldDb {
    test::TestDb t;
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> c;
    CaptionedMessages messages;
    UpgradedOldDb() {
        createOldDatabase(dir.path() + "/OLD.FDB");
        c = attachTo(dir.path() + "/OLD.FDB");
        up::setUnfinishedSlipCleanup([](db::Connection&) {});
        EXPECT_EQ(up::runSignInRepairStepA(*c), up::UpgradeResult::Continue);
        for (int i = 0; i < 3 && up::runSignInUpgrade(*c) != up::UpgradeResult::Continue; ++i) {
        }
    }
    ~UpgradedOldDb() { up::setUnfinishedSlipCleanup({}); }
    // The next sign-in after the own step's mark was set back to version.
    void signInFromOwnStep(int version) {
        c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
                   {version});
        // Such a database has none of the markers later steps write.
        if (version < 17)
            c->execute("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'");
        else if (version < up::detail::kOwnStepVersion) {
            const int reached = version < 20   ? up::detail::marks::kInvoicesNamed
                                : version < 21 ? up::detail::marks::kCardsRecorded
                                               : up::detail::marks::kCardsNamed;
            c->execute(
                "UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                "'UPGRADE_REPAIR_INVOICES' AND MAX_COUNT > ?",
                {reached, reached});
        }
        EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    }
    int ownStepMark() {
        return c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
            .toInt();
    }
};

}  // namespace

TEST(SignInRepairs, StepAAddsTheOptionColumnsOrStopsAtABrokenCategoryTable) {
    struct Case {
        int lanCon1;
        int bulu;
        up::UpgradeResult result;
        int lanCon1After;
        QStringList messages;
    };
    const Case cases[] = {
        {38, 5, up::UpgradeResult::Continue, 44, {}},
        {38, 4, up::UpgradeResult::Continue, 44, {}},  // the option columns first; the check waits
        {44,
         4,
         up::UpgradeResult::StayInLogin,
         44,
         {QStringLiteral("[코드2014]\r자료구조에 문제가 있습니다.\r\r") + support()}},
        {44, 5, up::UpgradeResult::Continue, 44, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 settings columns, %2 category columns")
                         .arg(k.lanCon1)
                         .arg(k.bulu)
                         .toStdString());
        test::TestDb t;  // program folder and its settings
        QTemporaryDir dir;
        OldDbOptions o;
        o.lanCon1Columns = k.lanCon1;
        o.buluColumns = k.bulu;
        createOldDatabase(dir.path() + "/OLD.FDB", o);
        auto c = attachTo(dir.path() + "/OLD.FDB");
        CaptionedMessages messages;
        EXPECT_EQ(up::runSignInRepairStepA(*c), k.result);
        EXPECT_EQ(messages.list, k.messages);
        EXPECT_EQ(vimbo::upgrade::detail::columnCount(*c, "LAN_CON1"), k.lanCon1After);
        if (k.lanCon1 == 38) {
            EXPECT_EQ(c->scalar("SELECT P_JUNPU_JP_AUTO || P_GITA_11 || P_GITA_12 || P_GITA_13 || "
                                "P_GITA_14 || "
                                "P_GITA_15 FROM LAN_CON1")
                          .toString(),
                      "111111");
        }
    }
}

TEST(SignInRepairs, ASettingsRowOfTwentyFourColumnsEndsTheProgramAfterTheConversionsBeforeIt) {
    test::TestDb t;
    QTemporaryDir dir;
    OldDbOptions o;
    o.lanCon1Columns = 24;
    createOldDatabase(dir.path() + "/OLD.FDB", o);
    auto c = attachTo(dir.path() + "/OLD.FDB");
    CaptionedMessages messages;
    up::SignInUpgradeReport report;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &report), up::UpgradeResult::EndProgram);
    EXPECT_EQ(
        messages.list,
        QStringList({QStringLiteral("자료구조변경: [ 자료구조변경요청 ] 자료구조 변경요청...\r\r") +
                     support()}));
    EXPECT_EQ(report.stepsRun, QStringList({"repair C", "repair F"}));
    EXPECT_EQ(c->scalar("SELECT SYS_FIELDS_UPGRADE || SYS_AUTO_UPGRADE FROM SYSUSER").toString(),
              "307291202271");
    EXPECT_FALSE(c->columnNames("SYSUSER").contains("S_N_1"));
}

// The Part's cases on a database past its first sign-in.
TEST(SignInRepairs, MarkersAndCountsDecideWhichRepairsRun) {
    struct Case {
        const char* name;
        QStringList setup;
        bool cleanUpRegistered;
        QStringList steps;
        const char* check;  // a select that must give "1"
    };
    const Case cases[] = {
        {"marker 609251: none of C, I, O",
         {"UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '609251'"},
         true,
         {},
         "SELECT IIF(SYS_FIELDS_UPGRADE = '609251', 1, 0) FROM SYSUSER"},
        {"marker 307101: C, I and O in one sign-in",
         {"UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '307101'"},
         true,
         {"repair C", "repair I", "repair O"},
         "SELECT IIF(SYS_FIELDS_UPGRADE = '609251', 1, 0) FROM SYSUSER"},
        {"no clean-up yet: O waits for a later sign-in",
         {"UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '609131'"},
         false,
         {},
         "SELECT IIF(SYS_FIELDS_UPGRADE = '609131', 1, 0) FROM SYSUSER"},
        {"empty invoice marker: no F",
         {"UPDATE SYSUSER SET SYS_AUTO_UPGRADE = NULL"},
         true,
         {},
         "SELECT IIF(SYS_AUTO_UPGRADE IS NULL, 1, 0) FROM SYSUSER"},
        {"21 slip kinds: nothing appended though 21 and 22 are missing",
         {"DELETE FROM PANMAETOP_GUBUN",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 21) DO BEGIN "
          "INSERT INTO PANMAETOP_GUBUN (GUBUN_COUNT) VALUES (IIF(:I >= 21, :I + 2, :I)); I = I + "
          "1; END END"},
         true,
         {},
         "SELECT IIF(COUNT(*) = 21 AND MAX(GUBUN_COUNT) = 23, 1, 0) FROM PANMAETOP_GUBUN"},
        {"lowest account key 1 under another name: no cash account",
         {"UPDATE PAY_BANK SET PAY_BANK_NAME = 'A' WHERE BANK_COUNT = 1"},
         true,
         {},
         "SELECT IIF(COUNT(*) = 1, 1, 0) FROM PAY_BANK"},
        {"lowest key above 1 named as the cash account: none added",
         {"UPDATE PAY_BANK SET BANK_COUNT = 5 WHERE BANK_COUNT = 1"},
         true,
         {},
         "SELECT IIF(MIN(BANK_COUNT) = 5 AND COUNT(*) = 1, 1, 0) FROM PAY_BANK"},
        {"lowest key above 1 under another name: cash account added",
         {"UPDATE PAY_BANK SET BANK_COUNT = 5, PAY_BANK_NAME = 'A' WHERE BANK_COUNT = 1"},
         true,
         {"repair M cash"},
         "SELECT IIF(BANK_NO = 1 AND BANK_GITA1 = '*사무실내 현금', 1, 0) FROM PAY_BANK WHERE "
         "BANK_COUNT = 1"},
        {"categories numbered again in their order",
         {"DELETE FROM JAEPUM_BULU",
          "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (7, 'x', 7)",
          "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (5, 'y', 3)",
          "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (6, 'z', 7)"},
         true,
         {"repair L"},
         "SELECT IIF(LIST(JAE_COUNT) = '5,6,7', 1, 0) FROM (SELECT JAE_COUNT FROM JAEPUM_BULU "
         "ORDER BY BULU_NO)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDb t;
        CaptionedMessages messages;
        int cleanUps = 0;
        up::setUnfinishedSlipCleanup([&](db::Connection&) { ++cleanUps; });
        ASSERT_EQ(up::runSignInUpgrade(t.conn()),
                  up::UpgradeResult::Continue);  // the first sign-in
        if (!k.cleanUpRegistered) up::setUnfinishedSlipCleanup({});
        for (const QString& sql : k.setup) t.conn().execute(sql);
        up::SignInUpgradeReport report;
        EXPECT_EQ(up::runSignInUpgrade(t.conn(), {}, &report), up::UpgradeResult::Continue);
        EXPECT_EQ(report.stepsRun, k.steps);
        EXPECT_EQ(t.conn().scalar(QString::fromUtf8(k.check)).toInt(), 1);
        EXPECT_EQ(cleanUps, k.steps.contains("repair O") ? 1 : 0);
        EXPECT_TRUE(messages.list.isEmpty());
        up::setUnfinishedSlipCleanup({});
    }
}

TEST(Widening, BulkEditWindowWidensOldColumnsOnlyAndACurrentDatabaseIsLeftAlone) {
    {
        test::TestDb t;
        CaptionedMessages messages;
        const Structure before = structureOf(t.conn());
        EXPECT_EQ(up::widenTextColumns(t.conn()), up::WideningResult::NotNeeded);
        EXPECT_TRUE(differences(structureOf(t.conn()), before).isEmpty());
        EXPECT_TRUE(messages.list.isEmpty());
    }
    test::TestDb t;
    QTemporaryDir dir;
    OldDbOptions o;
    o.types["GOGAEK.FAX"] = "VARCHAR(60) CHARACTER SET NONE";  // wider than the list's 50
    createOldDatabase(dir.path() + "/OLD.FDB", o);
    auto c = attachTo(dir.path() + "/OLD.FDB");
    CaptionedMessages messages;
    EXPECT_EQ(up::widenTextColumns(*c), up::WideningResult::Done);
    EXPECT_TRUE(messages.list.isEmpty());  // the caller shows the closing message
    EXPECT_EQ(up::wideningDoneMessage(),
              QStringLiteral("[자료길이조정] 자료의 길이부분을 조정완료 했습니다..\r\r프로그램을 "
                             "종료했다, 다시 실행해주세요.."));
    EXPECT_EQ(c->scalar("SELECT PM_GG_YN FROM LAN_CON1").toInt(), 0);
    EXPECT_EQ(type(*c, "GOGAEK", "GOGAEKNAME"), "VARCHAR(150) charset 0");
    EXPECT_EQ(type(*c, "GOGAEK", "H_CODE"), "CHAR(80) charset 0");
    EXPECT_EQ(type(*c, "GOGAEK", "FAX"), "VARCHAR(60) charset 0");
    EXPECT_EQ(type(*c, "SYSUSER", "USERTEL1"), "VARCHAR(118) charset 0");
    EXPECT_EQ(type(*c, "SAEGUM", "SG_YM_DATE"), "CHAR(17) charset 0");
    EXPECT_EQ(type(*c, "JAEPUM", "JAEPUMNAME"), "VARCHAR(140) charset 0");
}

// A key column the engine cannot change keeps its older type; the sign-in goes on.
TEST(SignInRepairs, OwnStepLeavesAKeyColumnOfAnOlderTypeAsItIs) {
    test::TestDb t;
    QTemporaryDir dir;
    OldDbOptions o;
    o.types["MAX_TABLE_DB.TABLE_NAME"] = "CHAR(30) NOT NULL";
    createOldDatabase(dir.path() + "/OLD.FDB", o);
    auto c = attachTo(dir.path() + "/OLD.FDB");
    CaptionedMessages messages;
    up::setUnfinishedSlipCleanup([](db::Connection&) {});
    EXPECT_EQ(up::runSignInRepairStepA(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::EndProgram);
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    up::setUnfinishedSlipCleanup({});
    EXPECT_EQ(messages.list.size(), 2);  // the two requests to run the program again
    EXPECT_EQ(type(*c, "MAX_TABLE_DB", "TABLE_NAME"), "CHAR(30) charset 0 NOT NULL");
    EXPECT_EQ(c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
                  .toInt(),
              up::detail::kOwnStepVersion);
}

// A database of version 10 gets what is kept beside each drawn serial; the
// serials it has keep theirs.
TEST(SignInRepairs, OwnStepOfVersionTenKeepsTheSendBesideEachSerial) {
    UpgradedOldDb u;
    auto& c = u.c;
    const QStringList added{"SG_OWN_NO",        "SG_BUYER_NO",      "SG_PC",
                            "SG_CLAIMED_BY",    "SG_CLAIMED_AT",    "SG_CEILING",
                            "SG_STATE",         "SG_ANSWERED_AT",   "SG_AGENT_TEXT",
                            "SG_UNKNOWN_COUNT", "SG_UNKNOWN_FIRST", "SG_UNKNOWN_LAST",
                            "SG_PRIOR"};
    // Nor the guard of a claim's serial, which reads its state.
    c->executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(slips::kSerialClaimTrigger)));
    for (const QString& col : added)
        c->executeDdl(QStringLiteral("ALTER TABLE TOP_SG_SERIAL DROP ") + col);
    c->clearStatementCache();
    c->execute(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED) "
        "VALUES ('V240531120000_7', 7, '2024-05-31', 1)");
    u.signInFromOwnStep(10);
    c->clearStatementCache();
    const QStringList columns = c->columnNames(QStringLiteral("TOP_SG_SERIAL"));
    for (const QString& col : added) EXPECT_TRUE(columns.contains(col)) << col.toStdString();
    EXPECT_EQ(c->scalar("SELECT SG_ACCEPTED FROM TOP_SG_SERIAL WHERE SG_TOP_COUNT = 7").toInt(), 1);
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
}

// A database at our fifteenth own step gets the invoice guard's refusal in
// Korean and the index of the slips an invoice covers at its next sign-in.
TEST(SignInRepairs, OwnStepOfVersionFifteenSaysTheGuardsRefusalInKorean) {
    UpgradedOldDb u;
    auto& c = u.c;
    const char* const message =
        "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'INVOICE_HELD_SLIP'";
    const char* const hasIndex =
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PANMAETOP_COVERING'";
    c->executeDdl("CREATE OR ALTER EXCEPTION INVOICE_HELD_SLIP 'Slip @1 is held by an invoice'");
    c->executeDdl("DROP INDEX IDX_PANMAETOP_COVERING");
    u.signInFromOwnStep(15);
    EXPECT_EQ(c->scalar(message).toString(), QString::fromUtf8(db::kHeldSlipExceptionText));
    EXPECT_EQ(c->scalar(hasIndex).toInt(), 1);
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
}

// A database of our seventeenth own step gets, at its next sign-in, when
// each released invoice's record was last asked about, since when the
// service has not known it and when the asking stopped (its records kept as
// they were), the index of a serial's slips, and the guard that tells an
// older program's claims and invoice paths to update.
TEST(SignInRepairs, OwnStepOfVersionSeventeenAsksReleasedRecordsInTurn) {
    UpgradedOldDb u;
    auto& c = u.c;
    const QStringList added{"SG_ASKED_AT", "SG_UNKNOWN_FROM", "SG_AGED_AT"};
    for (const QString& col : added)
        c->executeDdl(QStringLiteral("ALTER TABLE TOP_SG_RELEASED DROP ") + col);
    c->executeDdl(QStringLiteral("DROP INDEX IDX_TOP_SG_SERIAL_SLIP_SERIAL"));
    c->executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(slips::kSerialClaimTrigger)));
    c->executeDdl(QStringLiteral("CREATE OR ALTER EXCEPTION %1 'x'")
                      .arg(QLatin1String(db::kOldProgramException)));
    c->clearStatementCache();
    c->execute(
        "INSERT INTO TOP_SG_RELEASED (SG_SERIALNUM, SG_TOP_COUNT, SG_OWN_ROW, SG_GOGAEKCOUNT, "
        "SG_DATE, SG_TOTAL, SG_ROW, SG_RELEASED_AT) VALUES ('V_17', 900, 1, 1, '2024-05-31', "
        "22000, '[]', '2024-06-01')");
    u.signInFromOwnStep(17);
    c->clearStatementCache();
    const QStringList columns = c->columnNames(QStringLiteral("TOP_SG_RELEASED"));
    for (const QString& col : added) EXPECT_TRUE(columns.contains(col)) << col.toStdString();
    const auto count = [&](const char* sql) { return c->scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = 'V_17' AND "
                    "SG_ASKED_AT IS NULL AND SG_AGED_AT IS NULL AND SG_TOTAL = 22000"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                    "'IDX_TOP_SG_SERIAL_SLIP_SERIAL'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                    "'TOP_SG_SERIAL_CLAIM'"),
              1);
    EXPECT_EQ(c->scalar("SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = "
                        "'INVOICE_OLD_PROGRAM'")
                  .toString(),
              QString::fromUtf8(db::kOldProgramExceptionText));
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
}

// A database of our eighteenth own step gets, at its next sign-in, the guard
// that refuses an older program's paper issues and manual saves: a session
// without this release's mark writes no new sales invoice row, while this
// release's sessions do.
TEST(SignInRepairs, OwnStepOfVersionEighteenRefusesAnOlderProgramsPaperIssues) {
    UpgradedOldDb u;
    auto& c = u.c;
    c->executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(slips::kIssueGuardTrigger)));
    c->clearStatementCache();
    u.signInFromOwnStep(18);
    c->clearStatementCache();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE "
                                       "RDB$TRIGGER_NAME = ?"),
                        {QString::fromLatin1(slips::kIssueGuardTrigger)})
                  .toInt(),
              1);
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
    const QString row = QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, SAEGUM_PRINT) VALUES "
        "(990001, 0, 16, '1')");
    {
        auto tr = c->begin();
        EXPECT_NO_THROW(c->execute(row, {}, tr.get()));
        tr->rollback();
    }
    auto tr = c->begin();
    c->scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', NULL) FROM RDB$DATABASE")
                  .arg(QLatin1String(slips::kReleaseVariable)),
              {}, tr.get());
    try {
        c->execute(row, {}, tr.get());
        ADD_FAILURE() << "written";
    } catch (const db::UserExceptionError& e) {
        EXPECT_EQ(e.userMessage(), QString::fromUtf8(db::kOldProgramExceptionText));
    }
    tr->rollback();
}

// A database our first own step already brought up gets the slip-number index
// at its next sign-in.
TEST(SignInRepairs, OwnStepOfAnEarlierVersionAddsTheSlipNumberIndex) {
    UpgradedOldDb u;
    auto& c = u.c;
    const char* const hasIndex =
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PANMAETOP_JUNPU_NAME'";
    ASSERT_EQ(c->scalar(hasIndex).toInt(), 1);
    c->executeDdl("DROP INDEX IDX_PANMAETOP_JUNPU_NAME");
    u.signInFromOwnStep(1);
    EXPECT_EQ(c->scalar(hasIndex).toInt(), 1);
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
}

// A database at our fourth own step gets the index on the products'
// upper-cased name at its next sign-in, as an expression index.
TEST(SignInRepairs, OwnStepOfVersionFourAddsTheUpperCaseNameIndex) {
    UpgradedOldDb u;
    auto& c = u.c;
    const char* const expression =
        "SELECT TRIM(RDB$EXPRESSION_SOURCE) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
        "'IDX_JAEPUM_UNAME'";
    ASSERT_EQ(c->scalar(expression).toString(), "(UPPER(JAEPUMNAME))");
    c->executeDdl("DROP INDEX IDX_JAEPUM_UNAME");
    u.signInFromOwnStep(4);
    EXPECT_EQ(c->scalar(expression).toString(), "(UPPER(JAEPUMNAME))");
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
}

// A database at our fifth own step gets the indexes the lists walk in their
// order at its next sign-in, the newest-first ones descending.
TEST(SignInRepairs, OwnStepOfVersionFiveAddsTheListOrderIndexes) {
    UpgradedOldDb u;
    auto& c = u.c;
    const struct {
        const char* name;
        int descending;
    } wanted[] = {{"IDX_GOGAEK_COUNT_DESC", 1},
                  {"IDX_GOGAEK_SAUP_NAME", 0},
                  {"IDX_JAEPUM_LIST", 0},
                  {"IDX_JAEPUM_PICK", 0},
                  {"IDX_PANMAETOP_GOGAEK_NEW", 1}};
    auto descending = [&](const char* name) {
        return c->scalar(
            "SELECT COALESCE(RDB$INDEX_TYPE, 0) FROM RDB$INDICES WHERE "
            "RDB$INDEX_NAME = ?",
            {QString::fromLatin1(name)});
    };
    for (const auto& w : wanted) c->executeDdl(QStringLiteral("DROP INDEX %1").arg(w.name));
    u.signInFromOwnStep(5);
    for (const auto& w : wanted) {
        const QVariant type = descending(w.name);
        ASSERT_FALSE(type.isNull()) << w.name;
        EXPECT_EQ(type.toInt(), w.descending) << w.name;
    }
}

// The step that brings the mark of slips that posted no stock marks the
// stock-keeping customer's adjustment and production slips already there, and
// no other slip.
TEST(SignInRepairs, OwnStepMarksTheExistingSlipsThatPostedNoStock) {
    UpgradedOldDb u;
    auto& c = u.c;
    const QString stock = QStringLiteral("<<재고관리>>");
    // key, customer, kind, name, remark of its line
    const struct {
        int key, customer, kind;
        QString name, remark;
        int marked;
    } slips[] = {
        {9001, 0, 5, stock, stock, 1},      // adjustment
        {9002, 0, 6, stock, QString(), 1},  // production
        {9003, 0, 6, QStringLiteral("나사"), QStringLiteral("재고 이동 후 (재고증가)"),
         0},                                                                // move in
        {9004, 0, 5, stock, QStringLiteral("재고 이동 전 (재고빠짐)"), 0},  // move out
        {9005, 7, 5, stock, stock, 0},                                      // another customer
    };
    for (const auto& s : slips) {
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAENAME) "
            "VALUES (?, ?, ?, ?)",
            {s.key, s.customer, s.kind, s.name});
        c->execute("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, S_BIGO) VALUES (?, ?, ?)",
                   {s.key, s.key, s.remark});
    }
    c->execute("UPDATE PANMAETOP SET TOP_NO_STOCK = NULL");
    u.signInFromOwnStep(2);
    for (const auto& s : slips)
        EXPECT_EQ(
            c->scalar("SELECT TOP_NO_STOCK FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {s.key})
                .toInt(),
            s.marked)
            << s.key;
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                        "'IDX_PANMAE_NAME'")
                  .toInt(),
              1);
}

// A settings row that starts at 45 columns runs stages 2 to 4 and then climbs
// from the new VER_N, in one sign-in.
TEST(SignInRepairs, SettingsRowOfFortyFiveColumnsStartsAtTheSecondStage) {
    test::TestDb t;
    QTemporaryDir dir;
    createOldDatabase(dir.path() + "/OLD.FDB");
    auto c = attachTo(dir.path() + "/OLD.FDB");
    // What the first stage of an earlier release left.
    c->executeDdl("ALTER TABLE LAN_CON1 ADD GEUN_S CHAR(10)");
    c->executeDdl("ALTER TABLE PANMAETOP ADD GEUN_PRT CHAR(5)");
    CaptionedMessages messages;
    up::SignInUpgradeReport report;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &report), up::UpgradeResult::EndProgram);
    ASSERT_GE(report.stepsRun.size(), 5);
    EXPECT_EQ(report.stepsRun.mid(0, 5),
              QStringList({"stage 2", "stage 3", "stage 4", "220311", "220407"}));
    EXPECT_TRUE(report.stepsRun.contains("241102")) << messages.list.join('\n').toStdString();
    EXPECT_TRUE(
        c->scalar("SELECT GEUN_S FROM LAN_CON1").isNull());  // stage 1's value is not written
    EXPECT_EQ(c->scalar("SELECT VER_N FROM LAN_CON1").toInt(), 241102);
}

namespace {
// Customers whose search row differs from their own columns, or is missing,
// and search rows of no customer.
int searchRowsOutOfStep(db::Connection& c) {
    QStringList same;
    for (const char* col : vimbo::schema::searchedCustomerColumns())
        same << QStringLiteral("S.%1 IS NOT DISTINCT FROM G.%1").arg(QLatin1String(col));
    return c
        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM GOGAEK G WHERE NOT EXISTS "
                               "(SELECT 1 FROM GOGAEK_SEARCH S WHERE S.GOGAEKCOUNT = "
                               "G.GOGAEKCOUNT AND %1)) + (SELECT COUNT(*) FROM GOGAEK_SEARCH "
                               "S WHERE NOT EXISTS (SELECT 1 FROM GOGAEK G WHERE "
                               "G.GOGAEKCOUNT = S.GOGAEKCOUNT)) FROM RDB$DATABASE")
                    .arg(same.join(QStringLiteral(" AND "))))
        .toInt();
}
}  // namespace

// An old database gets the customer search's table, as wide as its own
// customer columns and filled from them, and the triggers that keep it; a
// database at our sixth own step gets them at its next sign-in, once.
TEST(SignInRepairs, OwnStepBuildsAndFillsTheCustomerSearchTable) {
    test::TestDb t;
    QTemporaryDir dir;
    OldDbOptions o;
    o.types["GOGAEK.FAX"] = "VARCHAR(60) CHARACTER SET NONE";  // wider than a fresh database's
    createOldDatabase(dir.path() + "/OLD.FDB", o);
    auto c = attachTo(dir.path() + "/OLD.FDB");
    const QString fax60 = QString(60, QLatin1Char('7'));
    c->execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, FAX) VALUES (20, ?, ?)",
               {QStringLiteral("긴팩스상사"), fax60});
    CaptionedMessages messages;
    up::setUnfinishedSlipCleanup([](db::Connection&) {});
    EXPECT_EQ(up::runSignInRepairStepA(*c), up::UpgradeResult::Continue);
    for (int i = 0; i < 3 && up::runSignInUpgrade(*c) != up::UpgradeResult::Continue; ++i) {
    }
    EXPECT_EQ(type(*c, "GOGAEK_SEARCH", "FAX"), "VARCHAR(60) charset 0");
    EXPECT_EQ(c->scalar("SELECT FAX FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = 20").toString(), fax60);
    EXPECT_GE(c->scalar("SELECT COUNT(*) FROM GOGAEK_SEARCH").toInt(), 4);
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);

    // As our sixth step left it: no table, no triggers, customers added since.
    for (const auto& trigger : vimbo::schema::triggers())
        c->executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger.name)));
    c.reset();  // the attachment keeps the table in use while it knew the triggers
    c = attachTo(dir.path() + "/OLD.FDB");
    c->executeDdl("DROP TABLE GOGAEK_SEARCH");
    c->execute(
        "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, TEL1) VALUES (30, '나중상회', '02-3')");
    c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 6 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    up::SignInUpgradeReport report;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &report), up::UpgradeResult::Continue);
    EXPECT_EQ(report.stepsRun, QStringList{"own step"});
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);
    EXPECT_EQ(c->scalar("SELECT GOGAEKNAME FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = 30").toString(),
              QStringLiteral("나중상회"));
    // The triggers keep it from now on.
    c->execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (31, '새상회')");
    c->execute("UPDATE GOGAEK SET TEL1 = '031-1' WHERE GOGAEKCOUNT = 30");
    c->execute("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 20");
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);
    up::SignInUpgradeReport again;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &again), up::UpgradeResult::Continue);
    EXPECT_EQ(again.stepsRun, QStringList());

    // A customer column made wider meanwhile: the step run again widens its
    // search column too, with the triggers in place.
    c->executeDdl("ALTER TABLE GOGAEK ALTER COLUMN TEL1 TYPE VARCHAR (170) CHARACTER SET NONE");
    c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 6 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(type(*c, "GOGAEK_SEARCH", "TEL1"), "VARCHAR(170) charset 0");
    c->clearStatementCache();
    c->execute("UPDATE GOGAEK SET TEL1 = ? WHERE GOGAEKCOUNT = 30",
               {QString(170, QLatin1Char('1'))});
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);

    // As our seventh step left it: the search table and its triggers without
    // the sharing flag. The step run again adds it, re-makes the triggers and
    // fills it, once.
    for (const auto& trigger : vimbo::schema::triggers())
        c->executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger.name)));
    c.reset();
    c = attachTo(dir.path() + "/OLD.FDB");
    c->executeDdl("ALTER TABLE GOGAEK_SEARCH DROP GG_SHARE_N");
    for (const auto& trigger : vimbo::schema::triggers())
        c->executeDdl(QString::fromStdString(trigger.sql)
                          .remove(" OR NEW.GG_SHARE_N IS DISTINCT FROM OLD.GG_SHARE_N")
                          .remove(", GG_SHARE_N = NEW.GG_SHARE_N")
                          .remove(", NEW.GG_SHARE_N")
                          .remove(", GG_SHARE_N"));
    c->execute("UPDATE GOGAEK SET GG_SHARE_N = 0 WHERE GOGAEKCOUNT = 30");
    c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 7 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    up::SignInUpgradeReport seventh;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &seventh), up::UpgradeResult::Continue);
    EXPECT_EQ(seventh.stepsRun, QStringList{"own step"});
    EXPECT_EQ(c->scalar("SELECT GG_SHARE_N FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = 30").toInt(), 0);
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);
    {
        QTemporaryDir freshDir;
        auto fresh = attachTo(freshDatabase(freshDir.path()), "fresh");
        const Structure got = structureOf(*c), want = structureOf(*fresh);
        EXPECT_EQ(got.triggers, want.triggers);
        EXPECT_EQ(got.columns.at("GOGAEK_SEARCH").at("GG_SHARE_N"),
                  want.columns.at("GOGAEK_SEARCH").at("GG_SHARE_N"));
        EXPECT_EQ(got.indexes, want.indexes);
    }
    // Its triggers keep the flag; a balance update still writes nothing there.
    c->clearStatementCache();
    c->execute("UPDATE GOGAEK SET GG_SHARE_N = 1 WHERE GOGAEKCOUNT = 30");
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);
    const QVariant version =
        c->scalar("SELECT RDB$RECORD_VERSION FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = 30");
    c->execute("UPDATE GOGAEK SET TOTALMISUPAY = 500 WHERE GOGAEKCOUNT = 30");
    EXPECT_EQ(c->scalar("SELECT RDB$RECORD_VERSION FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = 30"),
              version);
    up::SignInUpgradeReport eighth;
    EXPECT_EQ(up::runSignInUpgrade(*c, {}, &eighth), up::UpgradeResult::Continue);
    EXPECT_EQ(eighth.stepsRun, QStringList());

    // The step run again writes only the search rows that differ: the others
    // stay where they are, so the picker's scan reads no more than before.
    const auto versions = [&] {
        std::map<int, QVariant> out;
        for (const db::Row& r :
             c->select("SELECT GOGAEKCOUNT, RDB$RECORD_VERSION FROM GOGAEK_SEARCH").rows)
            out[r[0].toInt()] = r[1];
        return out;
    };
    c->execute("UPDATE GOGAEK_SEARCH SET TEL1 = '02-9' WHERE GOGAEKCOUNT = 30");
    c->execute("INSERT INTO GOGAEK_SEARCH (GOGAEKCOUNT, GOGAEKNAME) VALUES (99, '없는상회')");
    std::map<int, QVariant> before = versions();
    before.erase(30);
    before.erase(99);
    ASSERT_FALSE(before.empty());
    c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
               {up::detail::kOwnStepVersion - 1});
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(searchRowsOutOfStep(*c), 0);
    std::map<int, QVariant> after = versions();
    EXPECT_EQ(after.count(99), 0u);
    EXPECT_NE(after.at(30), QVariant());
    after.erase(30);
    EXPECT_EQ(after, before);
    up::setUnfinishedSlipCleanup({});
    EXPECT_EQ(c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
                  .toInt(),
              up::detail::kOwnStepVersion);
}

// What the widening can make of the searched customer columns never exceeds
// the search table's width: the widening has nothing to widen there.
TEST(SignInRepairs, TheWideningStaysWithinTheSearchTablesWidths) {
    std::map<std::string, int> search;
    for (const auto& t : vimbo::schema::allTables())
        if (std::string(t.name) == "GOGAEK_SEARCH")
            for (const auto& col : t.columns)
                search[col.name] = vimbo::schema::varcharWidth(col.type);
    ASSERT_FALSE(search.empty());
    for (const auto& w : up::detail::wideningList()) {
        if (std::string(w.table) != "GOGAEK" || !search.count(w.column)) continue;
        EXPECT_FALSE(w.fixed) << w.column;
        EXPECT_LE(w.width, search[w.column]) << w.column;
    }
}

// The step that brings the walk's own columns to a database made before
// them walks no customer: it adds the columns, the table of places slips
// left, the triggers and their indexes, and writes no slip. Each customer's
// first walk finds no kept balance and walks it whole: the balances that
// held keep their figures, the one no walk left is mended, and every slip
// keeps the balance its walk carries on. A database whose kept balances an
// earlier step filled gets the kind of walk that wrote them, none yet: its
// customers' first walks walk them whole too.
TEST(SignInRepairs, OwnStepWalksNoCustomerAndEachCustomersFirstWalkFillsItsKeptBalances) {
    const struct {
        const char* what;
        int from;  // the own step's version set back to
    } cases[] = {{"before the kept balances", 13}, {"kept balances of an earlier step", 15}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        UpgradedOldDb u;
        auto& c = u.c;
        // The trigger reads the columns dropped below.
        c->executeDdl("DROP TRIGGER PANMAETOP_WALK_LEFT");
        if (k.from < 15) {
            c->executeDdl("DROP TRIGGER PANMAETOP_WALK_DUE");
            c->executeDdl("DROP INDEX IDX_PANMAETOP_WALK_DUE");
            c->executeDdl("ALTER TABLE PANMAETOP DROP TOP_WALK_BAL");
            c->executeDdl("ALTER TABLE PANMAETOP DROP TOP_WALK_DUE");
            c->executeDdl(
                "CREATE INDEX IDX_PANMAETOP_FRACTION ON PANMAETOP COMPUTED BY (CASE WHEN "
                "JUNPU_GUBUN BETWEEN 3 AND 6 AND MISUPAY <> FLOOR(MISUPAY) THEN GOGAEKCOUNT "
                "END)");
        }
        c->executeDdl("DROP TABLE TOP_WALK_LEFT");
        c->executeDdl("ALTER TABLE GOGAEK DROP GG_WALK_KIND");
        c->clearStatementCache();
        // Customer 11: four slips as a walk left them (a fraction on the
        // second, a memo between), then one whose stored balance no walk
        // left, then one more.
        const struct {
            int key, day, kind;
            double misu, before, after;
            double walked;  // T28N1 after the customer's first walk
            double kept;    // TOP_WALK_BAL after it
        } slips[] = {
            {9101, 1, 5, 1000, 0, 1000, 1000, 1000},
            {9102, 2, 3, -200.5, 1000, 799, 799, 799.5},
            {9103, 3, 7, 50, 0, 0, 0, 799.5},
            {9104, 4, 5, 300, 799, 1099, 1099, 1099.5},
            {9105, 5, 5, 400, 1099, 9999, 1499, 1499.5},
            {9106, 6, 4, 100, 1499, 1599, 1599, 1599.5},
        };
        c->execute("DELETE FROM PANMAETOP WHERE GOGAEKCOUNT = 11");
        for (const auto& s : slips)
            c->execute(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
                "JUNPU_GUBUN_S, MISUPAY, TOPGITAN3, T28N1, NCACHE, TOP_N_PALLET) VALUES (?, 11, "
                "?, ?, ?, ?, ?, ?, 0, 0)",
                {s.key, QDate(2024, 1, s.day), s.kind,
                 s.kind == 5   ? QStringLiteral("판 매")
                 : s.kind == 3 ? QStringLiteral("수 금")
                 : s.kind == 4 ? QStringLiteral("지 불")
                               : QStringLiteral("메 모"),
                 s.misu, s.kind == 7 ? QVariant() : QVariant(s.before),
                 s.kind == 7 ? QVariant() : QVariant(s.after)});
        if (k.from >= 15)
            for (const auto& s : slips)
                c->execute(
                    "UPDATE PANMAETOP SET TOP_WALK_BAL = ?, TOP_WALK_DUE = NULL WHERE "
                    "PANMAE_TOP_COUNT = ?",
                    {s.kept, s.key});
        u.signInFromOwnStep(k.from);
        c->clearStatementCache();
        EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
        auto count = [&](const char* sql) { return c->scalar(QString::fromLatin1(sql)).toInt(); };
        // The step wrote no slip.
        EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 11 AND T28N1 = 9999"),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 11 AND TOP_WALK_BAL "
                        "IS NOT NULL"),
                  k.from >= 15 ? 6 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM GOGAEK WHERE GG_WALK_KIND IS NOT NULL"), 0);
        for (const char* index : {"IDX_PANMAETOP_WALK_DUE", "IDX_TOP_WALK_LEFT"})
            EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?",
                                {QString::fromLatin1(index)})
                          .toInt(),
                      1)
                << index;
        EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                        "'IDX_PANMAETOP_FRACTION'"),
                  0);

        // The customer's first walk: whole, as any walk would find it.
        {
            auto tr = c->begin();
            money::recomputeCustomerBalanceFrom(*c, *tr, 11, std::vector<money::BalanceStart>{});
            tr->commit();
        }
        for (const auto& s : slips) {
            SCOPED_TRACE(s.key);
            if (s.kind == 7) continue;  // a memo is no slip of the walk
            EXPECT_EQ(c->scalar("SELECT T28N1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {s.key})
                          .toDouble(),
                      s.walked);
            EXPECT_EQ(
                c->scalar("SELECT TOP_WALK_BAL FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?", {s.key})
                    .toDouble(),
                s.kept);
        }
        EXPECT_EQ(count("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 11"), 1599);
        EXPECT_EQ(count("SELECT GG_WALK_KIND FROM GOGAEK WHERE GOGAEKCOUNT = 11"), 1);
        // A new slip is marked for the walk; a deleted one leaves its place.
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE) VALUES (9107, "
            "11, '2024-01-07')");
        EXPECT_EQ(count("SELECT TOP_WALK_DUE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9107"), 11);
        c->execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9104");
        EXPECT_EQ(count("SELECT PANMAE_TOP_COUNT FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = 11"), 9104);
    }
}

// A database of version 15 kept the rows of claims released without proof,
// as no invoice, their serial and mark taken off: the step lets one go, its
// serial keeping the slips its history names and its record kept to be asked
// about; one whose serial the service was since found to hold stands again
// as accepted over its free slip. The history, the serials and every other
// row stay. From then on the guard holds the invoice rows and freed slips
// follow their customer.
TEST(SignInRepairs, OwnStepOfVersionFifteenLetsAReleasedClaimsRowGo) {
    UpgradedOldDb u;
    auto& c = u.c;
    c->executeDdl(QStringLiteral("DROP TABLE TOP_SG_SERIAL_SLIP"));
    c->executeDdl(QStringLiteral("DROP TABLE TOP_SG_RELEASED"));
    c->executeDdl(QStringLiteral("ALTER TABLE TOP_SG_SERIAL DROP SG_RELEASED_BY"));
    c->clearStatementCache();
    c->execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '거래처1')");
    // 900 released, 901 accepted; slips 10 and 11 were the released one's, 12 the other's.
    for (const auto& [key, state, serial] :
         {std::tuple{900, "RELEASED", QVariant()}, std::tuple{901, "ACCEPTED", QVariant("V_901")}})
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, "
            "TOP_SG_SEND_STATE) VALUES (?, 1, 18, '매출전자', '2024-05-31', ?, ?, ?, ?)",
            {key, key == 900 ? "0" : "1", key == 900 ? 0 : key, serial,
             QString::fromLatin1(state)});
    c->execute(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, "
        "SG_STATE) VALUES ('V_900', 900, '2024-05-31', 0, 'RELEASED')");
    c->execute(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, "
        "SG_STATE) VALUES ('V_901', 901, '2024-05-31', 1, 'ACCEPTED')");
    // 902 released, then found accepted; its slip 13 free again.
    c->execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, PANMAEPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SEND_STATE) VALUES (902, 1, "
        "18, '매출전자', '2024-05-31', 11000, '0', 0, 'RELEASED')");
    c->execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAEPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES "
        "(13, 1, 1, 5, '판 매', '2024-05-10', 11000, '0', 0)");
    c->execute(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, "
        "SG_STATE) VALUES ('V_902', 902, '2024-05-31', 1, 'RELEASED')");
    int history = 0;
    for (const auto& [slip, invoice] :
         {std::pair{10, 900}, std::pair{11, 900}, std::pair{12, 901}, std::pair{13, 902}})
        c->execute(
            "INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, TOP_SG_PANMAE_TOP_COUNT, "
            "TOP_SG_SAEGUM_PRINT, TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, '1', "
            "?, '2024-05-10')",
            {++history, slip, invoice});
    u.signInFromOwnStep(15);
    c->clearStatementCache();
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
    auto count = [&](const char* sql) { return c->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 900"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 901"), 1);
    QStringList named;
    for (const db::Row& r : c->select("SELECT SG_SERIALNUM, SG_SLIP FROM TOP_SG_SERIAL_SLIP "
                                      "ORDER BY SG_SERIALNUM, SG_SLIP")
                                .rows)
        named << r[0].toString() + QLatin1Char(':') + r[1].toString();
    EXPECT_EQ(named, (QStringList{"V_900:10", "V_900:11", "V_902:13"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_HISTORY"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_SERIAL"), 3);
    // The one released for good keeps its record, asked about at every settle.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = 'V_900' AND "
                    "SG_TOP_COUNT = 900 AND SG_OWN_ROW = 1 AND SG_ANSWER IS NULL"),
              1);
    // The one the service holds stands again, over its slip.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 902 AND "
                    "TOP_SG_SERIALNUM = 'V_902' AND TOP_SG_SEND_STATE = 'ACCEPTED' AND "
                    "SAEGUM_PRINT = '1'"),
              1);
    EXPECT_EQ(count("SELECT SAEGUM_PRINT_INT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 13 AND "
                    "SAEGUM_PRINT IS NULL"),
              902);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = 'V_902'"), 0);
    EXPECT_TRUE(c->columnNames(QStringLiteral("TOP_SG_SERIAL")).contains("SG_RELEASED_BY"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN "
                    "('PANMAETOP_FREED_HEAD', 'PANMAETOP_FREED_LINES')"),
              2);
    // The accepted invoice's row is held now: its date stays.
    EXPECT_THROW(c->execute("UPDATE PANMAETOP SET PANMAEDATE = '2024-06-03' WHERE "
                            "PANMAE_TOP_COUNT = 901"),
                 db::HeldSlipError);
}

// A database of version 16: slips an earlier release freed on the head
// office they were invoiced under take their customer's of today, lines too;
// a held slip, a purchase and slips already right stay as they are. Serials
// a cancel left empty are NULL. The freeing reads the customer under lock.
TEST(SignInRepairs, OwnStepOfVersionSixteenGivesFreedSlipsTheirCustomersHeadOffice) {
    UpgradedOldDb u;
    auto& c = u.c;
    // 901 a head office; 902 was its branch and is independent now; 903 is
    // still its branch.
    for (const auto& [key, level, head] :
         {std::tuple{901, 1, 901}, std::tuple{902, 0, 902}, std::tuple{903, 2, 901}})
        c->execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, GG_SG_M_GOGAEKCOUNT) "
            "VALUES (?, ?, ?, ?)",
            {key, QStringLiteral("거래처%1").arg(key), level, head});
    const struct {
        int key, customer, kind;
        const char* mark;
        int head, level;
        bool mended;
    } slips[] = {
        {9010, 902, 5, "0", 901, 2, true},       // a sale freed on the old head office
        {9011, 902, 3, "0", 901, 2, true},       // a collection freed so
        {9012, 902, 5, "1", 901, 2, false},      // held by its own paper invoice
        {9013, 902, 6, "0", 901, 2, false},      // a purchase
        {9014, 902, 5, "0", 902, 0, false},      // already its own
        {9015, 903, 5, "False", 901, 2, false},  // the branch's, on its head office
    };
    for (const auto& s : slips) {
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
            "SAEGUM_PRINT, SAEGUM_PRINT_INT, SAEGUM_CODE_GUBUN, TOP_SG_SERIALNUM, "
            "TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N) VALUES (?, ?, ?, '2024-05-10', ?, 0, "
            "16, '', ?, ?)",
            {s.key, s.customer, s.kind, QString::fromLatin1(s.mark), s.head, s.level});
        if (QLatin1String(s.mark) != QLatin1String("1"))
            c->execute(
                "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                "SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT, SB_GG_SG_GG_N) VALUES (?, ?, 1, ?, "
                "?, ?)",
                {s.key * 10, s.key, s.customer, s.head, s.level});
    }
    u.signInFromOwnStep(16);
    c->clearStatementCache();
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
    for (const auto& s : slips) {
        SCOPED_TRACE(s.key);
        const QString expected =
            s.mended ? QStringLiteral("902/0") : QStringLiteral("%1/%2").arg(s.head).arg(s.level);
        const db::QueryResult h = c->select(
            "SELECT TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N, TOP_SG_SERIALNUM FROM PANMAETOP "
            "WHERE PANMAE_TOP_COUNT = ?",
            {s.key});
        EXPECT_EQ(h.rows.at(0)[0].toString() + "/" + h.rows.at(0)[1].toString(), expected);
        EXPECT_TRUE(h.rows.at(0)[2].isNull());
        const db::QueryResult l = c->select(
            "SELECT SB_GG_SG_M_GOGAEKCOUNT, SB_GG_SG_GG_N FROM PANMAE WHERE PANMAE_TOP_COUNT = ?",
            {s.key});
        if (!l.rows.empty()) {
            EXPECT_EQ(l.rows[0][0].toString() + "/" + l.rows[0][1].toString(), expected);
        }
    }
    const QString freeing = c->scalar(
                                 "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                                 "RDB$TRIGGER_NAME = 'PANMAETOP_FREED_HEAD'")
                                .toString();
    EXPECT_TRUE(freeing.contains(QStringLiteral("WITH LOCK"))) << freeing.toStdString();
}

// A database of version 19 with consolidated paper invoices of May, each over
// two sales of 11,000 with a card payment in the month. The update records
// the card payment an invoice took off where its figures show it, wherever
// it sits (a card collection, a sale it covers), and the database then holds
// that slip's card payment; an invoice whose figures need none, or that no
// card payment of its month explains, is left as it was.
TEST(SignInRepairs, OwnStepOfVersionNineteenRecordsTheCardPaymentsStandingInvoicesTookOff) {
    UpgradedOldDb u;
    auto& c = u.c;
    const struct {
        int customer;
        int invoiced;      // the invoice's total
        int cards;         // the month's card payment
        bool onSale;       // on the second sale, else on a collection of the 10th
        int recordedSlip;  // 0: nothing recorded
    } cases[] = {
        {1, 17000, 5000, false, 15},
        {2, 22000, 5000, false, 0},
        {3, 17000, 5000, true, 31},
        // Changed, and deleted, by the release before after the invoice was
        // issued: left as it is, and named for the administrator.
        {4, 17000, 3000, false, 0},
        {5, 17000, 0, false, 0},
    };
    for (const auto& k : cases) {
        c->execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, "
            "GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, 1, ?)",
            {k.customer, QStringLiteral("거래처%1").arg(k.customer), k.customer});
        const int invoice = 900 + k.customer, first = 10 * k.customer;
        const int supply = int(std::lround(k.invoiced / 1.1));
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, "
            "SAEGUM_PRINT_INT, TOP_SG_HISTORY_S) VALUES (?, ?, 16, '매출세금', "
            "'2024-05-31', ?, ?, ?, '1', ?, '일괄처리 2024-05-01~2024-05-31')",
            {invoice, k.customer, supply, k.invoiced - supply, k.invoiced, invoice});
        for (int n = 0; n < 2; ++n)
            c->execute(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, "
                "TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, NCACHE, SAEGUM_PRINT, "
                "SAEGUM_PRINT_INT) VALUES (?, ?, ?, 5, ?, 10000, 1000, 11000, 11000, '세별도', "
                "?, NULL, ?)",
                {first + n, k.customer, k.customer, QDate(2024, 5, 2 + n),
                 k.onSale && n == 1 ? QVariant(k.cards) : QVariant(), invoice});
        if (!k.onSale)
            c->execute(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, IBGUM_PAY1, NCACHE, "
                "SAEGUM_PRINT) VALUES (?, ?, ?, 3, '2024-05-10', ?, ?, '1')",
                {first + 5, k.customer, k.customer, k.cards, k.cards});
    }
    u.messages.list.clear();
    session().administrator = true;
    u.signInFromOwnStep(19);
    session().administrator = false;
    c->clearStatementCache();
    QStringList boxes;
    for (const QString& m : u.messages.list)
        if (m.startsWith(QStringLiteral("관리자 확인: "))) boxes << m;
    ASSERT_EQ(boxes.size(), 1) << u.messages.list.join('\n').toStdString();
    for (const QString& part :
         {QStringLiteral("[ 카드결제 제외 세금계산서 확인 ]"),
          QStringLiteral("작성일자 2024-05-31, 종이 세금계산서, 공급받는자 거래처4: 계산서 합계 "
                         "17,000원, 지금 전표로는 19,000원 (판매 합계 22,000원에서 기간의 "
                         "카드결제 3,000원을 뺀 금액)"),
          QStringLiteral("공급받는자 거래처5: 계산서 합계 17,000원, 지금 전표로는 22,000원 "
                         "(기간에 카드결제 없음)")})
        EXPECT_TRUE(boxes[0].contains(part)) << boxes[0].toStdString();
    for (const char* explained : {"거래처1", "거래처2", "거래처3"})
        EXPECT_FALSE(boxes[0].contains(QString::fromUtf8(explained))) << explained;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.customer);
        const int invoice = 900 + k.customer;
        const db::QueryResult slips =
            c->select("SELECT SG_SLIP FROM TOP_SG_CARD_SLIP WHERE SG_INVOICE = ?", {invoice});
        ASSERT_EQ(slips.rows.size(), k.recordedSlip ? 1u : 0u);
        EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM TOP_SG_CARDS_OFF WHERE SG_INVOICE = ?", {invoice})
                      .toInt(),
                  k.recordedSlip ? 1 : 0);
        if (k.recordedSlip) {
            EXPECT_EQ(slips.rows[0][0].toInt(), k.recordedSlip);
        }
    }
    // Held: the database refuses the collection's card payment and its delete;
    // a card payment no invoice recorded is free.
    EXPECT_THROW(c->execute("UPDATE PANMAETOP SET NCACHE = 0 WHERE PANMAE_TOP_COUNT = 15"),
                 db::DbError);
    EXPECT_THROW(c->execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 15"), db::DbError);
    c->execute("UPDATE PANMAETOP SET NCACHE = 0 WHERE PANMAE_TOP_COUNT = 25");
    c->execute("UPDATE PANMAETOP SET NCACHE = 0 WHERE PANMAE_TOP_COUNT = 45");
    EXPECT_EQ(c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                        "'UPGRADE_REPAIR_INVOICES'")
                  .toInt(),
              up::detail::marks::kCardsDayNamed);
    // The invoices are found by the key their slips carry, not by reading
    // every slip.
    for (int statistics = 0; statistics < 2; ++statistics) {
        if (statistics) vimbo::schema::computeIndexStatistics(*c);
        const QString plan = c->plan(slips::coveringInvoiceKeysSql());
        EXPECT_TRUE(plan.contains(QStringLiteral("IDX_PANMAETOP_COVERING")) &&
                    !plan.contains(QStringLiteral("NATURAL")))
            << plan.toStdString();
    }
    // Once: a later sign-in passes the invoices over, what was left as it was too.
    c->execute("UPDATE PANMAETOP SET NCACHE = 5000 WHERE PANMAE_TOP_COUNT = 45");
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM TOP_SG_CARDS_OFF WHERE SG_INVOICE = 904").toInt(), 0);
}

// A database of version 16 with rows an earlier release let go that the
// service was since found to hold: one stands again over its slips, which
// are still what it says together; the other's slips changed (one raised
// meanwhile), so it takes none back and the box names it. A paper invoice
// issued to a head office its slips' customer no longer has is left as it
// is and named too. The box shows once; a database the seventeenth version
// mended gets the one pass and its box once more.
TEST(SignInRepairs, OwnStepStandsEarlierRowsOnlyOverUnchangedSlipsAndNamesWhatItFoundOnce) {
    UpgradedOldDb u;
    auto& c = u.c;
    for (const char* column : {"SG_GOGAEKCOUNT", "SG_HEAD", "SG_SLIP_DATE", "SG_SUPPLY", "SG_VAT",
                               "SG_TOTAL", "SG_COLLECTED", "SG_CARDS", "SG_KIND", "SG_VAT_MODE"})
        c->executeDdl(QStringLiteral("ALTER TABLE TOP_SG_SERIAL_SLIP DROP %1").arg(column));
    c->clearStatementCache();
    // 1 its own head office; 902 was 901's branch and is independent now; 5
    // was its own head office when invoiced and is 901's branch now.
    for (const auto& [key, level, head] : {std::tuple{1, 1, 1}, std::tuple{901, 1, 901},
                                           std::tuple{902, 0, 902}, std::tuple{5, 2, 901}})
        c->execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, GG_SG_M_GOGAEKCOUNT) "
            "VALUES (?, ?, ?, ?)",
            {key, QStringLiteral("거래처%1").arg(key), level, head});
    auto slip = [&](int key, int customer, int head, const char* date, double supply,
                    const QVariant& mark, int invoice) {
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
            "JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, "
            "SAEGUM_PRINT_INT) VALUES (?, ?, ?, 5, ?, ?, ?, ?, ?, ?)",
            {key, customer, head, QLatin1String(date), supply, supply / 10, supply * 1.1, mark,
             invoice});
    };
    int history = 0;
    // 920: one slip raised, the sum no longer the invoice's; 940: one slip of
    // three moved to another day; 950: the buyer linked under 901 since.
    for (const auto& [row, buyer, slips] : {std::tuple{910, 1, std::vector<int>{11, 12}},
                                            std::tuple{920, 1, std::vector<int>{21, 22}},
                                            std::tuple{940, 1, std::vector<int>{41, 42, 43}},
                                            std::tuple{950, 5, std::vector<int>{51, 52}}}) {
        const double supply = 10000.0 * double(slips.size());
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, "
            "SAEGUM_PRINT_INT, TOP_SG_SEND_STATE, TOP_SG_HISTORY_S) VALUES (?, ?, 18, "
            "'매출전자', '2024-05-31', ?, ?, ?, '0', 0, 'RELEASED', "
            "'일괄처리 2024-05-01~2024-05-31')",
            {row, buyer, supply, supply / 10, supply * 1.1});
        c->execute(
            "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, "
            "SG_STATE) VALUES (?, ?, '2024-05-31', 1, 'RELEASED')",
            {QStringLiteral("V_%1").arg(row), row});
        for (const int s : slips) {
            slip(s, buyer, buyer == 5 ? 901 : 1, s == 43 ? "2024-05-20" : "2024-05-10",
                 s == 22 ? 15000 : 10000, "0", 0);
            c->execute(
                "INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, TOP_SG_PANMAE_TOP_COUNT, "
                "TOP_SG_SAEGUM_PRINT, TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, "
                "'1', ?, '2024-05-10')",
                {++history, s, row});
        }
    }
    // The paper invoice of 901 over the slips of its branch of then.
    c->execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES "
        "(930, 901, 16, '매출세금', '2024-05-31', 20000, 2000, 22000, '1', 930)");
    for (const int s : {31, 32}) slip(s, 902, 901, "2024-05-12", 10000, QVariant(), 930);

    u.messages.list.clear();
    session().administrator = true;
    u.signInFromOwnStep(16);
    c->clearStatementCache();
    auto mark = [&](int key) {
        const db::QueryResult r = c->select(
            "SELECT SAEGUM_PRINT, SAEGUM_PRINT_INT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?",
            {key});
        return (r.rows.at(0)[0].isNull() ? QStringLiteral("NULL") : r.rows.at(0)[0].toString()) +
               QLatin1Char('/') + r.rows.at(0)[1].toString();
    };
    EXPECT_EQ(mark(11), "NULL/910");
    EXPECT_EQ(mark(12), "NULL/910");
    EXPECT_EQ(mark(21), "0/0");
    EXPECT_EQ(mark(22), "0/0");
    for (const int slip : {41, 42, 43}) EXPECT_EQ(mark(slip), "0/0") << slip;
    EXPECT_EQ(mark(51), "NULL/950");
    EXPECT_EQ(mark(52), "NULL/950");
    EXPECT_EQ(mark(31), "NULL/930");
    EXPECT_EQ(c->scalar("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = "
                        "31")
                  .toInt(),
              901);
    // What the standing invoice's slips were is known from here on.
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = 'V_910' "
                        "AND SG_SUPPLY = 10000 AND SG_HEAD = 1")
                  .toInt(),
              2);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = 'V_920' "
                        "AND SG_GOGAEKCOUNT IS NULL")
                  .toInt(),
              2);
    const auto boxes = [&] {
        QStringList out;
        for (const QString& m : u.messages.list)
            if (m.startsWith(QStringLiteral("관리자 확인: "))) out << m;
        return out;
    };
    ASSERT_EQ(boxes().size(), 1) << u.messages.list.join('\n').toStdString();
    const QString box = boxes()[0];
    // Of slips named without figures, what is known: only that the total
    // differs (920), or the one slip whose day is not its history's (940).
    for (const QString& part :
         {QStringLiteral("V_920"), QStringLiteral("전표별 금액이 기록되지 않은 계산서입니다"),
          QStringLiteral("V_940"), QStringLiteral("전표 1건은 그 사이 바뀌었거나 삭제되어"),
          QStringLiteral("2024-05-20  11,000원  (날짜 변경)"), QStringLiteral("[ 본사 변경 ]"),
          QStringLiteral("종이 세금계산서, 공급받는자 거래처901: 전표 2건 (지금 본사: 거래처902)")})
        EXPECT_TRUE(box.contains(part)) << box.toStdString();
    for (const QString& never :
         {QStringLiteral("V_910"), QStringLiteral("V_950"), QStringLiteral("확인 불가"),
          QStringLiteral("2024-05-10  11,000원"), QStringLiteral("본사(지사) 변경")})
        EXPECT_FALSE(box.contains(never)) << box.toStdString();

    u.messages.list.clear();
    u.signInFromOwnStep(17);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    // As the seventeenth version left its mending.
    c->execute(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 2 WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'");
    u.signInFromOwnStep(17);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains(QStringLiteral("[ 본사 변경 ]")));
    EXPECT_FALSE(boxes()[0].contains(QStringLiteral("V_920")));
    u.signInFromOwnStep(17);
    EXPECT_EQ(boxes().size(), 1);
    session().administrator = false;
}

// A step that fails the same way at every sign-in (the settings row refuses
// the update's write, after statements of the step committed): each run puts
// back the mark older programs refuse, so the release before signs in as it
// did, and the box says so and that part of the update is in already. Once a
// step changed what older programs cannot use (an earlier release's record of
// an invoice released without proof, settled), the mark stays raised and the
// box says that and what to do. Mended, the update goes through.
TEST(SignInRepairs, AStepFailingAtEverySignInLocksNoReleaseOut) {
    const int now = up::detail::kOwnStepVersion;
    struct Case {
        const char* name;
        int from;             // the own step's version of the database
        bool releasedRecord;  // such a record of an earlier release waits
        int markAfter;        // the mark older programs read after each failure
        const char* says;
    };
    const Case cases[] = {
        {"the release before's database", now - 1, false, now - 1,
         "업데이트의 일부(자료구조와 자료 규칙의 일부)는 이미 자료에 반영되었습니다. 이전 버전의 "
         "프로그램으로도 로그인은 되지만"},
        {"a settled record of an earlier release", 16, true, now,
         "이전 버전의 프로그램으로는 이 자료를 사용할 수 없습니다."},
    };
    UpgradedOldDb u;
    auto& c = u.c;
    c->executeDdl("CREATE EXCEPTION TEST_EVERY_RUN 'fails at every run'");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.releasedRecord) {
            c->execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '거래처1')");
            c->execute(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                "JUNPU_GUBUN_S, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SEND_STATE) "
                "VALUES (900, 1, 18, '매출전자', '2024-05-31', '0', 0, 'RELEASED')");
        }
        c->executeDdl(
            "CREATE TRIGGER TEST_EVERY_RUN_T FOR LAN_CON1 BEFORE UPDATE AS BEGIN IF (OLD.PM_GG_YN "
            "IS NULL AND NEW.PM_GG_YN IS NOT NULL) THEN EXCEPTION TEST_EVERY_RUN; END");
        c->execute("UPDATE LAN_CON1 SET PM_GG_YN = NULL");
        c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
                   {k.from});
        if (k.from < 17)
            c->execute("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'");
        c->clearStatementCache();
        const auto rows = [&](const char* mark) {
            return c
                ->scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE TABLE_NAME = ?",
                         {QString::fromLatin1(mark)})
                .toInt();
        };
        // Put back, the next run fails alike; kept raised, one run shows it.
        for (int run = 1; run <= (k.releasedRecord ? 1 : 2); ++run) {
            SCOPED_TRACE(run);
            u.messages.list.clear();
            EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::EndProgram);
            ASSERT_FALSE(u.messages.list.isEmpty());
            EXPECT_TRUE(u.messages.list.back().contains(QString::fromUtf8(k.says)))
                << u.messages.list.back().toStdString();
            EXPECT_EQ(u.ownStepMark(), k.markAfter);
            EXPECT_EQ(rows("UPGRADE_OWN_FROM"), k.markAfter == now ? 1 : 0);
            // The release before signs in where the mark is not above its own.
            EXPECT_EQ(u.ownStepMark() <= now - 1, !k.releasedRecord);
        }
        c->executeDdl("DROP TRIGGER TEST_EVERY_RUN_T");
        c->clearStatementCache();
        EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
        EXPECT_EQ(u.ownStepMark(), now);
        EXPECT_EQ(rows("UPGRADE_OWN_FROM"), 0);
        EXPECT_EQ(rows("UPGRADE_OWN_PAST"), 0);
    }
}

// A failure of any kind, at any write, is met alike: a wait window that
// fails (not a database error, before any statement of the step) and a last
// write that fails at every run (the removal of the update's own "from"
// mark, after the step's statements) each put back the mark older programs
// refuse; the box promises the earlier release as before only where nothing
// of the step committed. Mended, the update goes through.
TEST(SignInRepairs, AFailureOfAnyKindPutsBackTheMarkOlderProgramsRefuse) {
    const int now = up::detail::kOwnStepVersion;
    UpgradedOldDb u;
    auto& c = u.c;
    c->executeDdl("CREATE EXCEPTION TEST_LAST_WRITE 'the from mark stays'");
    const auto fromRows = [&] {
        return c
            ->scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_FROM'")
            .toInt();
    };
    const struct {
        const char* name;
        bool failingWaitWindow;  // else the from mark's removal fails
        int runs;
    } cases[] = {{"a wait window that fails", true, 1}, {"the last write", false, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
                   {now - 1});
        if (!k.failingWaitWindow)
            c->executeDdl(
                "CREATE TRIGGER TEST_LAST_WRITE_T FOR MAX_TABLE_DB BEFORE DELETE AS BEGIN IF "
                "(OLD.TABLE_NAME = 'UPGRADE_OWN_FROM') THEN EXCEPTION TEST_LAST_WRITE; END");
        c->clearStatementCache();
        const up::Progress failing = [&](const up::ProgressEvent& e) {
            if (k.failingWaitWindow && e.kind == up::ProgressEvent::Kind::WaitShow)
                throw std::runtime_error("the wait window could not be made");
        };
        for (int run = 1; run <= k.runs; ++run) {
            SCOPED_TRACE(run);
            u.messages.list.clear();
            EXPECT_EQ(up::runSignInUpgrade(*c, failing), up::UpgradeResult::EndProgram);
            ASSERT_FALSE(u.messages.list.isEmpty());
            const QString box = u.messages.list.back();
            EXPECT_EQ(box.contains(QStringLiteral(
                          "자료는 업데이트 전처럼 이전 버전의 프로그램으로 계속 사용할 수 "
                          "있습니다")),
                      k.failingWaitWindow)
                << box.toStdString();
            // What failed: the step in words, or the statement by what it
            // writes; work is said to remain only where part of it is in.
            EXPECT_TRUE(box.contains(
                k.failingWaitWindow
                    ? QStringLiteral("실패한 작업: 이 버전의 자료구조 변경")
                    : QStringLiteral("실패한 작업: 표 MAX_TABLE_DB의 자료 (첫 줄: DELETE FROM "
                                     "MAX_TABLE_DB")))
                << box.toStdString();
            EXPECT_EQ(box.contains(QStringLiteral("남은 작업")), !k.failingWaitWindow)
                << box.toStdString();
            // The release before signs in again.
            EXPECT_EQ(u.ownStepMark(), now - 1);
            EXPECT_EQ(fromRows(), k.failingWaitWindow ? 0 : 1);
        }
        if (!k.failingWaitWindow) c->executeDdl("DROP TRIGGER TEST_LAST_WRITE_T");
        c->clearStatementCache();
        EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
        EXPECT_EQ(u.ownStepMark(), now);
        EXPECT_EQ(fromRows(), 0);
    }
}

// A stored name with half a cp949 character (read back with U+FFFD) is
// named in the administrator's note with a stand-in, not thrown: the update
// goes through.
TEST(SignInRepairs, ANoteNamesAStoredNameWithHalfACharacter) {
    UpgradedOldDb u;
    auto& c = u.c;
    for (const auto& [key, level, head] : {std::tuple{901, 1, 901}, std::tuple{902, 0, 902}})
        c->execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, GG_SG_M_GOGAEKCOUNT) "
            "VALUES (?, ?, ?, ?)",
            {key, QStringLiteral("거래처%1").arg(key), level, head});
    // Half of a two-byte character at the end of the buyer's name.
    c->execute("UPDATE GOGAEK SET GOGAEKNAME = GOGAEKNAME || ASCII_CHAR(176) WHERE GOGAEKCOUNT = "
               "901");
    ASSERT_TRUE(c->scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 901")
                    .toString()
                    .endsWith(QChar::ReplacementCharacter));
    c->execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES "
        "(930, 901, 16, '매출세금', '2024-05-31', 20000, 2000, 22000, '1', 930)");
    for (const int s : {31, 32})
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
            "JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, "
            "SAEGUM_PRINT_INT) VALUES (?, 902, 901, 5, '2024-05-12', 10000, 1000, 11000, NULL, "
            "930)",
            {s});
    c->execute(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 2 WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'");
    u.messages.list.clear();
    session().administrator = true;
    u.signInFromOwnStep(17);
    session().administrator = false;
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
    QStringList boxes;
    for (const QString& m : u.messages.list)
        if (m.startsWith(QStringLiteral("관리자 확인: "))) boxes << m;
    ASSERT_EQ(boxes.size(), 1) << u.messages.list.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("공급받는자 거래처901?: 전표 2건")))
        << boxes[0].toStdString();
}

// The mending's notes for the administrator are made by the run that
// finishes the step, with its marks: when a step after the mending fails,
// the failed run keeps none and the mending's mark stays; the next run mends
// again and names what the slips give then (a head office linked anew
// meanwhile is no longer named), once, to the administrator's first
// sign-in that gets through; the one after it names nothing.
TEST(SignInRepairs, TheMendingsNotesAreMadeByTheRunThatFinishesAndShowOnce) {
    UpgradedOldDb u;
    auto& c = u.c;
    // 902 was 901's branch when 901's paper invoice covered its slips; 904
    // was 903's alike.
    for (const auto& [key, level, head] : {std::tuple{901, 1, 901}, std::tuple{902, 0, 902},
                                           std::tuple{903, 1, 903}, std::tuple{904, 0, 904}})
        c->execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, GG_SG_M_GOGAEKCOUNT) "
            "VALUES (?, ?, ?, ?)",
            {key, QStringLiteral("거래처%1").arg(key), level, head});
    for (const auto& [invoice, buyer] : {std::pair{930, 901}, std::pair{940, 903}})
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
            "PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES "
            "(?, ?, 16, '매출세금', '2024-05-31', 20000, 2000, 22000, '1', ?)",
            {invoice, buyer, invoice});
    for (const auto& [s, customer, head, invoice] :
         {std::tuple{31, 902, 901, 930}, std::tuple{32, 902, 901, 930},
          std::tuple{41, 904, 903, 940}, std::tuple{42, 904, 903, 940}})
        c->execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
            "JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, SAEGUM_PRINT, "
            "SAEGUM_PRINT_INT) VALUES (?, ?, ?, 5, '2024-05-12', 10000, 1000, 11000, NULL, ?)",
            {s, customer, head, invoice});
    // A step after the mending fails: the settings row refuses its update.
    c->executeDdl("CREATE EXCEPTION TEST_LATER_STEP 'a later step fails'");
    c->executeDdl(
        "CREATE TRIGGER TEST_LATER_STEP_T FOR LAN_CON1 BEFORE UPDATE AS BEGIN IF (OLD.PM_GG_YN "
        "IS NULL AND NEW.PM_GG_YN IS NOT NULL) THEN EXCEPTION TEST_LATER_STEP; END");
    c->execute("UPDATE LAN_CON1 SET PM_GG_YN = NULL");
    c->execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 17 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    c->execute(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 2 WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'");
    c->clearStatementCache();
    const auto boxes = [&] {
        QStringList out;
        for (const QString& m : u.messages.list)
            if (m.startsWith(QStringLiteral("관리자 확인: "))) out << m;
        return out;
    };
    const auto kept = [&] { return c->scalar("SELECT COUNT(*) FROM UPGRADE_NOTES").toInt(); };
    const auto repairs = [&] {
        return c
            ->scalar(
                "SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                "'UPGRADE_REPAIR_INVOICES'")
            .toInt();
    };
    u.messages.list.clear();
    session().administrator = true;
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::EndProgram);
    EXPECT_TRUE(boxes().isEmpty()) << u.messages.list.join('\n').toStdString();
    // The mending left older programs what they use: the mark is put back;
    // its notes and mark wait for the run that finishes.
    EXPECT_EQ(u.ownStepMark(), 17);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                        "'UPGRADE_OWN_FROM'")
                  .toInt(),
              0);
    EXPECT_EQ(repairs(), 2);
    EXPECT_EQ(kept(), 0);

    // Meanwhile 904 is linked under 903 again: its invoice is as issued.
    c->execute(
        "UPDATE GOGAEK SET GG_SG_GG_N = 2, GG_SG_M_GOGAEKCOUNT = 903 WHERE GOGAEKCOUNT = "
        "904");
    // Mended: the next sign-in gets through. A clerk signing in first is told
    // nothing and the notes stay; the administrator's sign-in names what the
    // mending found then.
    c->executeDdl("DROP TRIGGER TEST_LATER_STEP_T");
    c->clearStatementCache();
    session().administrator = false;
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(u.ownStepMark(), up::detail::kOwnStepVersion);
    EXPECT_EQ(repairs(), up::detail::marks::kCardsDayNamed);
    EXPECT_TRUE(boxes().isEmpty()) << u.messages.list.join('\n').toStdString();
    EXPECT_EQ(kept(), 1);
    session().administrator = true;
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    ASSERT_EQ(boxes().size(), 1) << u.messages.list.join('\n').toStdString();
    for (const QString& part :
         {QStringLiteral("[ 관리자 확인 ]"), QStringLiteral("[ 본사 변경 ]"),
          QStringLiteral("종이 세금계산서, 공급받는자 거래처901: 전표 2건 (지금 본사: 거래처902)")})
        EXPECT_TRUE(boxes()[0].contains(part)) << boxes()[0].toStdString();
    EXPECT_FALSE(boxes()[0].contains(QStringLiteral("거래처903"))) << boxes()[0].toStdString();
    EXPECT_EQ(kept(), 0);
    // Shown once.
    EXPECT_EQ(up::runSignInUpgrade(*c), up::UpgradeResult::Continue);
    EXPECT_EQ(boxes().size(), 1);
    session().administrator = false;
}
