// The schema upgrade and the sign-in repairs on real database files: an old
// database ends equal to a fresh one, failures leave their step for the next
// sign-in, two PCs at once run each step once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "core/messages.h"
#include "core/money/balance.h"
#include "core/schema/schema.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "core/upgrade/upgraderunner.h"
#include "support/balancerecount.h"
#include "support/childpc.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;
namespace up = vimbo::upgrade;

namespace {

// Messages shown, safe from several threads.
class Messages {
  public:
    Messages() {
        ui::setMessageHandler({[this](const QString& t, ui::Icon) { add(t); },
                               [this](const QString& t) {
                                   add(t);
                                   return true;
                               }});
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& caption, ui::Icon) {
            add(caption + ": " + t);
        });
    }
    ~Messages() {
        ui::setMessageHandler({});
        ui::setCaptionedMessageHandler({});
    }
    QStringList list() {
        std::lock_guard<std::mutex> g(m_);
        return list_;
    }

  private:
    void add(const QString& t) {
        std::lock_guard<std::mutex> g(m_);
        list_ << t;
    }
    std::mutex m_;
    QStringList list_;
};

const QString kCleanUpMessage =
    QStringLiteral("자료정리를 완료했습니다. \r\r프로그램을 다시 실행해주세요.");
const QString kFieldsMessage = QStringLiteral(
    "프로그램의 기능향상을 위해 자료부분의 필드를 추가했습니다. \r\r프로그램을 다시 실행해주세요.");

// The main window's clean-up of unfinished slips, counted.
struct CleanUp {
    std::atomic<int> calls{0};
    CleanUp() {
        up::setUnfinishedSlipCleanup([this](db::Connection&) { ++calls; });
    }
    ~CleanUp() { up::setUnfinishedSlipCleanup({}); }
};

// The sign-in's two calls, as the login makes them.
up::UpgradeResult signIn(db::Connection& c, up::SignInUpgradeReport* report = nullptr,
                         const up::Progress& progress = {}) {
    const up::UpgradeResult a = up::runSignInRepairStepA(c, progress);
    if (a != up::UpgradeResult::Continue) return a;
    return up::runSignInUpgrade(c, progress, report);
}

QVariant value(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p);
}

int columns(db::Connection& c, const char* table) {
    return vimbo::upgrade::detail::columnCount(c, QLatin1String(table));
}

}  // namespace

TEST(SchemaUpgrade, OldDatabaseEndsEqualToAFreshOneAndASecondSignInChangesNothing) {
    QTemporaryDir dir;
    Messages messages;
    CleanUp cleanUp;
    auto c = attachTo(copyOfOldDatabase(dir.path()));
    // Another attachment shares the file, as a server's file is shared: it is
    // updated where it is, step by step (on a copy: test_upgrade_copy.cpp).
    auto other = attachTo(c->databaseName(), "other");

    // The shape the steps and repairs trigger on.
    EXPECT_EQ(columns(*c, "LAN_CON1"), 44);
    EXPECT_FALSE(c->columnNames("LAN_CON1").contains("VER_N"));
    EXPECT_EQ(columns(*c, "GOGAEK"), 65);                             // repair J
    EXPECT_LT(columns(*c, "SYSUSER"), 40);                            // repair H
    EXPECT_LT(columns(*c, "PANMAETOP"), 101);                         // repair N
    EXPECT_FALSE(c->columnNames("PANMAETOP").contains("MI_VAT_OC"));  // repair P
    EXPECT_LT(columns(*c, "PAY_BANK"), 6);                            // repair M
    EXPECT_GE(columns(*c, "JAEPUM_BULU"), 5);
    for (const QString& t : addedTables()) EXPECT_FALSE(c->tableExists(t)) << t.toStdString();

    up::SignInUpgradeReport report;
    QStringList windows;  // what the wait windows and the meter were asked to show
    EXPECT_EQ(signIn(*c, &report,
                     [&](const up::ProgressEvent& e) {
                         using K = up::ProgressEvent::Kind;
                         if (e.kind == K::WaitShow) windows << "wait " + e.text;
                         if (e.kind == K::WaitClose) windows << "wait closed";
                         if (e.kind == K::BarShow)
                             windows << QStringLiteral("bar %1/%2 ").arg(e.value).arg(e.maximum) +
                                            e.text;
                         if (e.kind == K::BarStep)
                             windows << QStringLiteral("meter %1").arg(e.value);
                         if (e.kind == K::BarClose) windows << "bar closed";
                     }),
              up::UpgradeResult::EndProgram);
    EXPECT_EQ(messages.list(), QStringList({kCleanUpMessage, kFieldsMessage}));
    const QString dots = QStringLiteral("잠시만 기다려주세요........)");
    auto meters = [](int from, int to) {
        QStringList m;
        for (int i = from; i <= to; ++i) m << QStringLiteral("meter %1").arg(i);
        return m;
    };
    const QStringList expectedWindows =
        QStringList{"wait " + dots, "wait closed", "wait " + dots, "wait closed",
                    QStringLiteral("bar 1/14 기존의 자료를 Vimbo11 자료로 변환중...   잠시만 "
                                   "기다려주십시요.")} +
        meters(2, 14) +
        QStringList{"bar closed",
                    QStringLiteral("wait 잠시만 기다려주세요."),
                    "wait closed",  // 230715 -> 230824
                    "wait " + dots,
                    "wait closed",  // 241028 -> 241102
                    QStringLiteral("bar 1/4  자료집계 기능부분을 추가하기위한 자료 재정리"),
                    "meter 4",
                    "bar closed",
                    QStringLiteral("wait 잠시만 기다려주세요."),        // our own step
                    QStringLiteral("bar 0/12 잠시만 기다려주세요.")} +  // its month sums
        meters(1, 12) +
        QStringList{"wait closed",
                    // the index statistics, which this database never had, once the step is done
                    QStringLiteral("wait 잠시만 기다려주세요."), "wait closed"};
    EXPECT_EQ(windows, expectedWindows);
    EXPECT_EQ(cleanUp.calls, 1);
    const QStringList expectedSteps = {
        "stage 1",     "stage 2",  "stage 3",  "stage 4",  "220311",        "220407",
        "220415",      "220521",   "220622",   "220708",   "220722",        "220823",
        "230221",      "230414",   "230521",   "230701",   "230715",        "230824",
        "230905",      "230925",   "231109",   "231211",   "231221",        "240105",
        "241007",      "241027",   "241028",   "241102",   "repair C",      "repair F",
        "first stage", "repair I", "repair J", "repair L", "repair M cash", "repair M order",
        "repair N",    "repair O", "repair P", "own step"};
    EXPECT_EQ(report.stepsRun, expectedSteps);
    EXPECT_EQ(report.companyCaption, QStringLiteral("가나다 상사"));
    EXPECT_FALSE(report.companyCaptionLeftAligned);

    // The structure of a fresh database, types and widths included.
    {
        auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
        const QStringList diff = differences(structureOf(*c), structureOf(*fresh));
        EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
    }

    // What the steps did to the rows.
    auto text = [&](const char* sql) {
        return value(*c, QString::fromUtf8(sql)).toString().toStdString();
    };
    auto number = [&](const char* sql) { return value(*c, QString::fromUtf8(sql)).toDouble(); };
    EXPECT_EQ(text("SELECT VER_N FROM LAN_CON1"), "241102");
    EXPECT_EQ(text("SELECT GEUN_S FROM LAN_CON1"), "0111111");
    EXPECT_EQ(text("SELECT '[' || CON_N_1 || '|' || P_GITA_13 || ']' FROM LAN_CON1"),
              "[abc|1]");  // blanks trimmed
    EXPECT_EQ(
        text("SELECT GG_JP_SEARCH_TIME || '/' || GG_JP_GG_SR_N || '/' || PM_GG_YN FROM LAN_CON1"),
        "500/25/0");
    EXPECT_EQ(text("SELECT CAST(CON_MAGAM_DATE AS DATE) FROM LAN_CON1").substr(0, 10),
              "2023-12-31");
    EXPECT_EQ(number("SELECT COUNT(*) FROM CON_2"), 1);
    EXPECT_EQ(text("SELECT TOP_COLOR_02 || TOP_COLOR_09 || TOP_COLOR_20 FROM CON_2"),
              "$00804000clFuchsiaclBlack");
    EXPECT_EQ(
        number("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE MAX_COUNT = 1000000 AND TABLE_NAME IN "
               "('SB_SUN_INOUT', 'TOP_SG_HISTORY', 'IMAGE_DB')"),
        3);
    // Conversion of the older release's data.
    EXPECT_EQ(text("SELECT LIST(T32LOGI, '') FROM (SELECT T32LOGI FROM PANMAETOP ORDER BY "
                   "PANMAE_TOP_COUNT)"),
              "10No0");
    EXPECT_EQ(text("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1"), "1");
    EXPECT_EQ(number("SELECT SB_J_MAEIB_DANGA_N FROM PANMAE WHERE PANMAE_COUNT = 1"), 200);
    EXPECT_EQ(number("SELECT SB_J_MAEIB_DANGA_SUN_PER FROM PANMAE WHERE PANMAE_COUNT = 1"), 20);
    EXPECT_EQ(text("SELECT GU_JAEPUMPANMAECOUNT || '/' || H_COUNT FROM PANMAE"), "0/1");
    EXPECT_NEAR(number("SELECT TOP_GITAPAY4_PER FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1"), 10,
                1e-9);
    EXPECT_EQ(text("SELECT LOGIN_NAME_1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1"), "관리자");
    // The tax invoice's remarks moved to their own columns.
    EXPECT_EQ(text("SELECT TOP_SG_BIGO_1 || '/' || TOP_SG_BIGO_2 || '/' || GITANAME1 || GITANAME2 "
                   "FROM PANMAETOP "
                   "WHERE PANMAE_TOP_COUNT = 3"),
              "계산서 적요/계산서 메모/");
    EXPECT_EQ(text("SELECT GITANAME1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1"), "판매 적요");
    // Repairs C, F, J, L, M, N, O.
    EXPECT_EQ(text("SELECT CAST(MAEIB_MISU_PAY AS INTEGER) || '/' || CAST(T28N1 AS INTEGER) FROM "
                   "PANMAETOP "
                   "WHERE PANMAE_TOP_COUNT = 4"),
              "12345/12345");
    EXPECT_EQ(text("SELECT SYS_FIELDS_UPGRADE || '/' || SYS_AUTO_UPGRADE FROM SYSUSER"),
              "609251/202271");
    EXPECT_EQ(text("SELECT SAEGUM_PRINT || '/' || SAEGUM_PRINT_INT FROM PANMAETOP WHERE "
                   "PANMAE_TOP_COUNT = 2"),
              "0/0");
    EXPECT_EQ(number("SELECT COUNT(*) FROM GOGAEK WHERE DANGACHACK_NAME <> '이전 단가'"), 0);
    EXPECT_EQ(text("SELECT MEMOTOP2 FROM GOGAEK WHERE GOGAEKCOUNT = 11"), "첫 줄\r\n홍길동\r\n");
    EXPECT_EQ(text("SELECT MEMOTOP2 FROM GOGAEK WHERE GOGAEKCOUNT = 12"), "김철수\r\n");
    EXPECT_EQ(text("SELECT PC_TEL1 || '|' || GG_SHARE_N || GG_NAME_COLOR FROM GOGAEK WHERE "
                   "GOGAEKCOUNT = 11"),
              "010|1clBlack");
    EXPECT_EQ(
        text("SELECT LIST(BULU_NO) FROM (SELECT BULU_NO FROM JAEPUM_BULU ORDER BY JAE_COUNT)"),
        "1,2,3");
    EXPECT_EQ(text("SELECT '[' || BULU2_NAME || ']' FROM JAEPUM_BULU_2 WHERE JAE2_COUNT = 1"),
              "[]");
    EXPECT_EQ(text("SELECT LIST(GUBUN_NAME) FROM PANMAETOP_GUBUN WHERE GUBUN_COUNT >= 21"),
              "출고파렛,입고파렛");
    EXPECT_EQ(text("SELECT LIST(BANK_COUNT || ':' || BANK_NO || ':' || PAY_BANK_NAME) FROM "
                   "(SELECT * FROM PAY_BANK ORDER BY BANK_COUNT)"),
              "1:1:*금고(현금),2:2:국민은행,3:3:신한은행");
    const char* profit =
        "SELECT CAST(PM_GONG AS INTEGER) || '/' || CAST(PM_VAT AS INTEGER) || '/' || "
        "CAST(MI_GONG AS INTEGER) || '/' || CAST(MI_VAT AS INTEGER) FROM PANMAETOP "
        "WHERE PANMAE_TOP_COUNT = ?";
    auto profitOf = [&](int key) {
        return value(*c, QString::fromLatin1(profit), {key}).toString().toStdString();
    };
    EXPECT_EQ(profitOf(1), "1000/100/0/0");  // sale: cut to whole won
    EXPECT_EQ(profitOf(2), "0/0/500/50");    // purchase
    EXPECT_EQ(profitOf(3), "0/0/0/0");       // tax invoice

    // Signing in again changes nothing and shows nothing.
    const Structure structure = structureOf(*c);
    const QString rows = contentsOf(*c);
    up::SignInUpgradeReport again;
    EXPECT_EQ(signIn(*c, &again), up::UpgradeResult::Continue);
    EXPECT_EQ(again.stepsRun, QStringList());
    EXPECT_EQ(messages.list().size(), 2);
    EXPECT_TRUE(differences(structureOf(*c), structure).isEmpty());
    EXPECT_EQ(contentsOf(*c), rows);
    EXPECT_EQ(cleanUp.calls, 1);
}

// A statement that fails for a reason no step expects stops its step with its
// marker and rows as they were; the next sign-in finishes the step.
TEST(SchemaUpgrade, AFailedStatementLeavesItsStepForTheNextSignIn) {
    struct Case {
        const char* name;
        const char* table;
        const char* condition;       // when the test trigger refuses an update
        const char* failedFragment;  // in the statement the message names
        std::function<void(db::Connection&)> checkAfterFailure;
        std::function<void(db::Connection&)> checkAfterRetry;
    };
    const Case cases[] = {
        {"first stage's data part", "PANMAETOP", "1 = 1", "Update PANMAETOP Set Geun_PRT",
         [](db::Connection& c) {
             // Its columns are there, its values and its pending mark wait.
             EXPECT_EQ(columns(c, "LAN_CON1"), 45);
             EXPECT_TRUE(value(c, "SELECT GEUN_S FROM LAN_CON1").isNull());
             EXPECT_EQ(
                 value(c, "SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_STAGE_1'")
                     .toInt(),
                 1);
         },
         [](db::Connection& c) {
             EXPECT_EQ(value(c, "SELECT GEUN_S FROM LAN_CON1").toString(), "0111111");
             EXPECT_EQ(value(c, "SELECT COUNT(*) FROM PANMAETOP WHERE GEUN_PRT IS NULL").toInt(),
                       0);
         }},
        {"remarks move", "PANMAETOP", "NEW.GITANAME1 = '' AND OLD.GITANAME1 <> ''",
         "Update PANMAETOP Set GITANAME1 = ''",
         [](db::Connection& c) {
             EXPECT_EQ(value(c, "SELECT VER_N FROM LAN_CON1").toInt(), 220823);
             EXPECT_TRUE(value(c, "SELECT TOP_SG_BIGO_1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 3")
                             .isNull());
             EXPECT_EQ(
                 value(c, "SELECT GITANAME1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 3").toString(),
                 QStringLiteral("계산서 적요"));
         },
         [](db::Connection& c) {
             EXPECT_EQ(value(c,
                             "SELECT TOP_SG_BIGO_1 || '/' || TOP_SG_BIGO_2 || '/' || GITANAME1 "
                             "FROM PANMAETOP "
                             "WHERE PANMAE_TOP_COUNT = 3")
                           .toString(),
                       QStringLiteral("계산서 적요/계산서 메모/"));
         }},
        {"second customer memo", "GOGAEK",
         "EXISTS (SELECT 1 FROM MON$STATEMENTS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION AND "
         "MON$SQL_TEXT "
         "CONTAINING 'MEMOTOP2 =')",
         "MEMOTOP2",
         [](db::Connection& c) {
             EXPECT_TRUE(c.columnNames("GOGAEK").contains("MEMOTOP2"));
             EXPECT_EQ(value(c, "SELECT COUNT(*) FROM GOGAEK WHERE MEMOTOP2 IS NOT NULL").toInt(),
                       0);
         },
         [](db::Connection& c) {
             EXPECT_EQ(value(c, "SELECT MEMOTOP2 FROM GOGAEK WHERE GOGAEKCOUNT = 11").toString(),
                       QStringLiteral("첫 줄\r\n홍길동\r\n"));
             EXPECT_EQ(
                 value(c,
                       "SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_REPAIR_J'")
                     .toInt(),
                 2);
         }},
        {"profit columns", "PANMAETOP",
         "EXISTS (SELECT 1 FROM MON$STATEMENTS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION AND "
         "MON$SQL_TEXT "
         "CONTAINING 'PM_GONG =')",
         "PM_GONG",
         [](db::Connection& c) {
             EXPECT_EQ(value(c, "SELECT COUNT(*) FROM PANMAETOP WHERE PM_GONG IS NOT NULL").toInt(),
                       0);
         },
         [](db::Connection& c) {
             EXPECT_EQ(value(c, "SELECT PM_GONG FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1").toInt(),
                       1000);
             EXPECT_EQ(value(c, "SELECT MI_VAT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 2").toInt(),
                       50);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        CleanUp cleanUp;
        const QString path = copyOfOldDatabase(dir.path());
        {
            auto c = attachTo(path);
            // Shared with another attachment: updated where it is.
            auto other = attachTo(path, "other");
            c->executeDdl("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
            c->executeDdl(QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR %1 ACTIVE BEFORE UPDATE "
                                         "AS BEGIN IF (%2) THEN "
                                         "EXCEPTION E_TEST_REFUSED; END")
                              .arg(QLatin1String(k.table), QLatin1String(k.condition)));
            Messages messages;
            up::SignInUpgradeReport report;
            EXPECT_EQ(signIn(*c, &report), up::UpgradeResult::EndProgram);
            EXPECT_TRUE(report.failedStatement.contains(QLatin1String(k.failedFragment)))
                << report.failedStatement.toStdString();
            ASSERT_FALSE(messages.list().isEmpty());
            // Named by what it writes and its first line.
            EXPECT_TRUE(messages.list().back().contains(
                QStringLiteral("(첫 줄: ") +
                report.failedStatement.section(QLatin1Char('\n'), 0, 0).simplified().left(60)))
                << messages.list().back().toStdString();
            k.checkAfterFailure(*c);
            c->executeDdl("DROP TRIGGER T_TEST_REFUSE");
            c->executeDdl("DROP EXCEPTION E_TEST_REFUSED");
        }
        auto c = attachTo(path);
        Messages messages;
        // The next sign-ins finish; one may end on the steps' own request to run again.
        if (signIn(*c) == up::UpgradeResult::EndProgram) {
            EXPECT_EQ(signIn(*c), up::UpgradeResult::Continue);
        }
        EXPECT_EQ(signIn(*c), up::UpgradeResult::Continue);
        k.checkAfterRetry(*c);
        auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
        const QStringList diff = differences(structureOf(*c), structureOf(*fresh));
        EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
    }
}

TEST(SchemaUpgrade, TwoConnectionsSigningInAtOnceRunEachStepOnce) {
    QTemporaryDir dir;
    Messages messages;
    CleanUp cleanUp;
    const QString path = copyOfOldDatabase(dir.path());
    std::atomic<int> lockWaits{0};
    std::atomic<int> ready{0};
    up::SignInUpgradeReport reports[2];
    up::UpgradeResult results[2];
    auto pc = [&](int n) {
        auto c = attachTo(path, QStringLiteral("pc%1").arg(n));
        ++ready;
        while (ready < 2) std::this_thread::yield();
        bool held = false;
        results[n] = signIn(*c, &reports[n], [&](const up::ProgressEvent& e) {
            using K = up::ProgressEvent::Kind;
            if (e.kind == K::LockWait) ++lockWaits;
            // The first window shown while upgrading: hold the lock until the other PC
            // has seen it, so a loaded machine cannot run the two sign-ins one after the other.
            if ((e.kind == K::WaitShow || e.kind == K::BarShow) && !held) {
                held = true;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (lockWaits == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        c->detach();
    };
    std::thread a(pc, 0), b(pc, 1);
    a.join();
    b.join();

    QStringList all = reports[0].stepsRun + reports[1].stepsRun;
    QStringList once = all;
    once.removeDuplicates();
    EXPECT_EQ(all, once) << all.join(',').toStdString();
    EXPECT_TRUE(all.contains("241102") && all.contains("repair N") && all.contains("own step"));
    EXPECT_GT(lockWaits, 0);
    EXPECT_EQ(messages.list(), QStringList({kCleanUpMessage, kFieldsMessage}));
    EXPECT_EQ(cleanUp.calls, 1);
    EXPECT_TRUE(results[0] == up::UpgradeResult::EndProgram ||
                results[1] == up::UpgradeResult::EndProgram);

    auto c = attachTo(path);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM CON_2").toInt(), 1);
    EXPECT_EQ(
        value(*c, "SELECT TOP_SG_BIGO_1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 3").toString(),
        QStringLiteral("계산서 적요"));
    auto fresh = attachTo(freshDatabase(dir.path()), "fresh");
    const QStringList diff = differences(structureOf(*c), structureOf(*fresh));
    EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
}

// On a database that has every column already, each step's DDL fails only in
// the ways the steps expect, so the steps climb to the end from any value.
TEST(SchemaUpgrade, VersionStepsOnACurrentDatabaseClimbFromAnyStartingValue) {
    struct Case {
        int start;
        QStringList steps;
        up::UpgradeResult result;
    };
    const QStringList fromTheTop = {"220311", "220407", "220415", "220521", "220622", "220708",
                                    "220722", "220823", "230221", "230414", "230521", "230701",
                                    "230715", "230824", "230905", "230925", "231109", "231211",
                                    "231221", "240105", "241007", "241027", "241028", "241102"};
    const Case cases[] = {
        {1, fromTheTop + QStringList{"repair L", "own step"},
         up::UpgradeResult::EndProgram},  // "1" sorts below "220311" as text
        {230823,
         {"230824", "230905", "230925", "231109", "231211", "231221", "240105", "241007", "241027",
          "241028", "241102", "repair L", "own step"},
         up::UpgradeResult::EndProgram},
        {241102, {"repair L", "own step"}, up::UpgradeResult::Continue},
        {999999, {"repair L"}, up::UpgradeResult::Continue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        test::TestDb t;
        Messages messages;
        t.conn().execute("UPDATE LAN_CON1 SET VER_N = ?", {k.start});
        t.conn().execute("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME) VALUES (1, 'x')");
        const Structure before = structureOf(t.conn());
        up::SignInUpgradeReport report;
        EXPECT_EQ(up::runSignInUpgrade(t.conn(), {}, &report), k.result)
            << messages.list().join('\n').toStdString();
        EXPECT_EQ(report.stepsRun, k.steps);
        const QStringList diff = differences(structureOf(t.conn()), before);
        // The saved-login table is the one addition to a fresh database.
        EXPECT_TRUE(diff.isEmpty() ||
                    diff == QStringList({"extra table LOGIN_TOKEN",
                                         "extra relation LOGIN_TOKEN table type 0",
                                         "extra constraint PK_LOGIN_TOKEN PRIMARY KEY "
                                         "LOGIN_TOKEN(ID_COUNT,H_CODE)"}))
            << diff.join('\n').toStdString();
        if (k.start < 241102) {
            EXPECT_EQ(value(t.conn(), "SELECT VER_N FROM LAN_CON1").toInt(), 241102);
        }
    }
}

TEST(SchemaUpgrade, FreshDatabaseSignInUsesTheDataModuleAndRunsOnlyTheEverySignInRepairs) {
    test::TestDb t;
    Messages messages;
    CleanUp cleanUp;
    settings::lanCon1("VER_N");  // the settings dataset open from the login
    up::SignInUpgradeReport report;
    // Every step looks before it alters: the engine refuses nothing, so the
    // log holds no "unsuccessful metadata update".
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    const up::UpgradeResult result = signIn(t.conn(), &report);
    qInstallMessageHandler(before);
    EXPECT_EQ(result, up::UpgradeResult::Continue);
    EXPECT_TRUE(logged.filter(QStringLiteral("database error")).isEmpty())
        << logged.join('\n').toStdString();
    EXPECT_EQ(report.stepsRun, QStringList({"repair L", "repair M cash", "own step"}));
    EXPECT_TRUE(messages.list().isEmpty());
    EXPECT_EQ(cleanUp.calls, 0);
    EXPECT_EQ(settings::lanCon1("VER_N"), "241102");
    EXPECT_TRUE(t.dm()["Pay_Bank_Query1"]->isOpen());
    up::SignInUpgradeReport again;
    EXPECT_EQ(signIn(t.conn(), &again), up::UpgradeResult::Continue);
    EXPECT_TRUE(again.stepsRun.isEmpty());
}

namespace {

// Pages the attachment has fetched so far (cache or disk), in a fresh snapshot.
qint64 pagesFetched(db::Connection& c) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const qint64 n =
        c.scalar(QStringLiteral("SELECT IO.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN "
                                "MON$IO_STATS IO ON IO.MON$STAT_ID = A.MON$STAT_ID WHERE "
                                "A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                 {}, tr.get())
            .toLongLong();
    tr->commit();
    return n;
}

}  // namespace

// A later release's update on a database our own step already brought up to
// date (its mark one short): the step reads no more pages with thousands of
// slips than with one, since what an earlier run trimmed and filled is not
// passed over again. A column still CHAR is made VARCHAR and trimmed all the same.
TEST(SchemaUpgrade, ALaterUpdatesStepReadsNoMoreWithHistory) {
    test::TestDb t;
    CleanUp cleanUp;
    db::Connection& c = t.conn();
    ASSERT_EQ(signIn(c), up::UpgradeResult::Continue);
    const int mark = value(c, QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE "
                                             "TABLE_NAME = 'UPGRADE_OWN_STEP'"))
                         .toInt();
    ASSERT_GT(mark, 1);
    auto laterUpdate = [&] {
        // A sign-in first, so that the statistics it keeps are not stale.
        EXPECT_EQ(signIn(c), up::UpgradeResult::Continue);
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                                 "'UPGRADE_OWN_STEP'"),
                  {mark - 1});
        const qint64 before = pagesFetched(c);
        up::SignInUpgradeReport report;
        EXPECT_EQ(signIn(c, &report), up::UpgradeResult::Continue);
        EXPECT_TRUE(report.stepsRun.contains(QStringLiteral("own step")));
        return pagesFetched(c) - before;
    };
    const qint64 few = laterUpdate();
    // Five thousand slips of three lines, their texts blank-padded.
    c.execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE K INTEGER = 1; BEGIN WHILE (K <= 5000) DO BEGIN "
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, "
        "LOGIN_NAME_1, H_CODE) VALUES (:K, MOD(:K, 50) + 1, 7, '2024-01-01', '관리자', 'A'); "
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, H_CODE, S_JAEPUM_NAME) "
        "SELECT :K * 3 + N, :K, N, 'A', '상품' FROM (SELECT 0 N FROM RDB$DATABASE UNION ALL "
        "SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE); K = K + 1; END END"));
    const qint64 many = laterUpdate();
    // One pass over the slips and lines alone reads some 20,000 pages.
    EXPECT_LT(many - few, 2000) << few << " pages with one slip, " << many << " with 5,000";

    // A text column an older release left CHAR: made VARCHAR, its blanks gone.
    c.executeDdl(QStringLiteral("ALTER TABLE LAN_CON1 ALTER COLUMN CON_S_1 TYPE CHAR(100)"));
    c.execute(QStringLiteral("UPDATE LAN_CON1 SET CON_S_1 = 'abc'"));
    laterUpdate();
    EXPECT_EQ(value(c, QStringLiteral("SELECT '[' || CON_S_1 || ']' FROM LAN_CON1")).toString(),
              QStringLiteral("[abc]"));
}

// A database our own step brought to version 17, whose trigger kept no place
// for a slip still due for its walk that went holding nothing: the slips
// after it kept the balances they were last walked with. The step writes no
// slip; each customer's next walk is whole and mends them, and from then on
// such a slip leaves its place.
TEST(SchemaUpgrade, OwnStepOfVersionSeventeenMendsWhatADueSlipLeftUncounted) {
    test::TestDb t;
    CleanUp cleanUp;
    db::Connection& c = t.conn();
    ASSERT_EQ(signIn(c), up::UpgradeResult::Continue);
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (11, '가나상사')");
    for (int i = 0; i < 5; ++i)
        c.execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, MISUPAY) VALUES (?, 11, ?, 5, '판 매', ?)",
            {9201 + i, QDate(2024, 1, 1 + i), 1000.0 * (i + 1)});
    money::walkCustomerBalance(c, 11);
    // As that release left it: the amount of 9202 went to 0 without a walk,
    // then the slip went, its mark with it, leaving no place.
    c.executeDdl("ALTER TRIGGER PANMAETOP_WALK_LEFT INACTIVE");
    c.clearStatementCache();
    c.execute("UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = 9202");
    c.execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9202");
    c.executeDdl("ALTER TRIGGER PANMAETOP_WALK_LEFT ACTIVE");
    c.execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 17 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    up::SignInUpgradeReport report;
    ASSERT_EQ(signIn(c, &report), up::UpgradeResult::Continue);
    EXPECT_TRUE(report.stepsRun.contains(QStringLiteral("own step")));
    c.clearStatementCache();
    auto number = [&](const char* sql) { return value(c, QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(number("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'"),
              up::detail::kOwnStepVersion);
    EXPECT_EQ(number("SELECT T28N1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9205"), 15000);
    EXPECT_EQ(number("SELECT COUNT(*) FROM GOGAEK WHERE GG_WALK_KIND IS NOT NULL"), 0);

    money::settleCustomerBalance(c, 11);
    test::expectRecount(c, 11, false);
    EXPECT_EQ(number("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 11"), 13000);
    c.execute("UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = 9203");
    c.execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9203");
    EXPECT_EQ(number("SELECT PANMAE_TOP_COUNT FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = 11"), 9203);
    money::settleCustomerBalance(c, 11);
    test::expectRecount(c, 11, false);
    EXPECT_EQ(number("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 11"), 10000);
}

// A database our own step brought to the version before, whose trigger kept
// a place for a new slip's header taken back before its first line: every
// F6 or F7 closed empty left its customer to walk. The step rebuilds the
// trigger; such a header then leaves nothing, and a walked slip that goes
// still leaves its place.
TEST(SchemaUpgrade, OwnStepOfTheVersionBeforeLetsAnEmptyHeaderGoWithoutAPlace) {
    test::TestDb t;
    CleanUp cleanUp;
    db::Connection& c = t.conn();
    ASSERT_EQ(signIn(c), up::UpgradeResult::Continue);
    std::string before;
    for (const schema::Trigger& tr : schema::triggers())
        if (std::string(tr.name) == "PANMAETOP_WALK_LEFT") before = tr.sql;
    const std::string walkedOnly = "(OLD.TOP_WALK_DUE IS NULL OR OLD.TOP_WALK_BAL IS NULL)";
    const size_t at = before.find(walkedOnly);
    ASSERT_NE(at, std::string::npos);
    before.replace(at, walkedOnly.size(), "OLD.TOP_WALK_DUE IS NULL");
    c.executeDdl(QString::fromStdString(before));
    c.execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
              {up::detail::kOwnStepVersion - 1});
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (11, '가나상사')");
    c.execute(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
        "JUNPU_GUBUN_S, MISUPAY) VALUES (9301, 11, '2024-01-02', 5, '판 매', 5000)");
    money::walkCustomerBalance(c, 11);
    c.clearStatementCache();
    auto number = [&](const char* sql) { return value(c, QString::fromUtf8(sql)).toInt(); };
    // A new slip's header, as the customer window inserts it, taken back.
    auto emptyHeader = [&] {
        c.execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, PANMAENAME) VALUES (9302, 11, '2024-01-01', 5, '판 매', ?)",
            {Slip_Writing_Mark});
        c.execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9302");
        return number("SELECT COUNT(*) FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = 11");
    };
    EXPECT_EQ(emptyHeader(), 1) << "the trigger before the step";
    c.execute("DELETE FROM TOP_WALK_LEFT");

    up::SignInUpgradeReport report;
    ASSERT_EQ(signIn(c, &report), up::UpgradeResult::Continue);
    EXPECT_TRUE(report.stepsRun.contains(QStringLiteral("own step")));
    c.clearStatementCache();
    EXPECT_EQ(number("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'"),
              up::detail::kOwnStepVersion);
    EXPECT_EQ(emptyHeader(), 0);
    EXPECT_TRUE(money::customersDue(c).empty());
    // The walked slip, its amount taken back unwalked, then gone: its place
    // stays for the next walk, which mends the total.
    c.execute("UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = 9301");
    c.execute("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9301");
    EXPECT_EQ(number("SELECT PANMAE_TOP_COUNT FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = 11"), 9301);
    money::settleCustomerBalance(c, 11);
    test::expectRecount(c, 11, false);
    EXPECT_EQ(number("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 11"), 0);
}

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void tell(QProcess& pc, const char* word) {
    pc.write(word);
    pc.write("\n");
    pc.waitForBytesWritten(30000);
}

const QString kOwnMarkSql =
    QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");

}  // namespace

// A PC of the release before this one, signing in as that program does: it
// attaches, waits at the gate for its parent's word, refuses a database whose
// own-step mark is above its release's, waits for the update's lock and then
// works on the database (a walk's write of every customer) until told to end.
TEST(SchemaUpgradeChild, AnEarlierReleaseSignsIn) {
    test::ChildPc child("VIMBO_OLDER");
    if (!child.started()) GTEST_SKIP() << "started only by SchemaUpgrade tests";
    db::Connection& c = child.conn();
    say("ATTACHED");
    std::string word;
    std::getline(std::cin, word);
    if (c.scalar(kOwnMarkSql).toInt() > up::detail::kOwnStepVersion - 1) {
        say("SIGNIN REFUSED");
        return;
    }
    say("SIGNIN PASSED");
    { up::detail::UpgradeLock lock(c, {}); }
    c.execute(QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = 1"));
    say("WORKING");
    std::getline(std::cin, word);
}

// The update beside a PC of the release before. One that attached before the
// update began (held at its gate before it reads the mark) is named, the
// update changes nothing, and that PC then signs in as before. One that
// begins its sign-in while the update works (let through from inside the
// update, its lock held) is refused, and the update ends as it would alone.
TEST(SchemaUpgrade, APcOfTheReleaseBeforeNeverGetsIntoAnUpdate) {
    test::ParentPc parent(QStringLiteral("UPGRADE_RACE.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    Messages messages;
    CleanUp cleanUp;
    db::Connection& c = parent.conn();
    ASSERT_EQ(signIn(c), up::UpgradeResult::Continue);
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (11, '가나상사')");
    const int previous = up::detail::kOwnStepVersion - 1;
    c.execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'",
              {previous});
    auto ownMark = [&] { return value(c, kOwnMarkSql).toInt(); };
    auto underWay = [&] {
        return value(c, "SELECT COUNT(*) FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_FROM'")
            .toInt();
    };
    auto startOlder = [&] {
        return test::startChildPc(QStringLiteral("SchemaUpgradeChild.AnEarlierReleaseSignsIn"),
                                  "VIMBO_OLDER", parent.database(), parent.password());
    };
    {
        SCOPED_TRACE("attached before the update");
        auto older = startOlder();
        ASSERT_TRUE(older);
        QByteArray seen;
        ASSERT_FALSE(test::lineOf(*older, seen, "ATTACHED").isEmpty());
        const qint64 pid = older->processId();
        up::SignInUpgradeReport report;
        EXPECT_EQ(up::runSignInUpgrade(c, {}, &report), up::UpgradeResult::OthersAttached);
        EXPECT_EQ(report.othersAttached.size(), 1);
        EXPECT_EQ(ownMark(), previous);
        EXPECT_EQ(underWay(), 0);
        tell(*older, "go");
        EXPECT_EQ(test::lineOf(*older, seen, "SIGNIN "), "SIGNIN PASSED");
        EXPECT_FALSE(test::lineOf(*older, seen, "WORKING").isEmpty());
        tell(*older, "end");
        older->waitForFinished(120000);
        EXPECT_EQ(older->exitCode(), 0) << (seen + older->readAll()).toStdString();
        test::waitForServerToDrop(c, pid);
    }
    {
        SCOPED_TRACE("beginning while the update works");
        std::unique_ptr<QProcess> older;
        QByteArray seen;
        QString signIn;
        const up::Progress gate = [&](const up::ProgressEvent& e) {
            if (older || (e.kind != up::ProgressEvent::Kind::WaitShow &&
                          e.kind != up::ProgressEvent::Kind::BarShow))
                return;
            older = startOlder();
            if (!older || test::lineOf(*older, seen, "ATTACHED").isEmpty()) return;
            tell(*older, "go");
            // Refused, or let through to wait for the lock this update holds.
            signIn = test::lineOf(*older, seen, "SIGNIN ");
        };
        up::SignInUpgradeReport report;
        EXPECT_EQ(up::runSignInUpgrade(c, gate, &report), up::UpgradeResult::Continue);
        ASSERT_TRUE(older);
        EXPECT_EQ(signIn, "SIGNIN REFUSED");
        EXPECT_TRUE(report.stepsRun.contains("own step"))
            << report.stepsRun.join(',').toStdString();
        EXPECT_EQ(ownMark(), up::detail::kOwnStepVersion);
        EXPECT_EQ(underWay(), 0);
        older->closeWriteChannel();  // one let through works until its input ends
        if (!older->waitForFinished(120000)) older->kill();
        older->waitForFinished(30000);
        EXPECT_EQ(older->exitCode(), 0) << (seen + older->readAll()).toStdString();
    }
    for (const QString& m : messages.list())
        EXPECT_FALSE(m.contains("자료구조 변경 오류")) << m.toStdString();
}
