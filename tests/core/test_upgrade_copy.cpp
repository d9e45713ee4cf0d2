// The update of an older program's database on a copy of its file (the
// single-PC mode): it ends as the update of the file itself does, its window
// says what it does with a meter of the slips, a failure leaves the file as
// it was, and a kill at any point leaves the file as it was or finished.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <string>

#include "core/messages.h"
#include "core/programfolder.h"
#include "core/schema/statistics.h"
#include "core/session.h"
#include "core/slips/unfinishedslips.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/workcopy.h"
#include "support/testdb.h"
#include "test_upgrade_olddb.h"

using namespace vimbo;
using namespace vimbo::test::upgrade;
namespace up = vimbo::upgrade;

namespace {

// The program's own clean-up of unfinished slips at repair O, on the
// working date the sign-in read.
struct SignInSetting {
    explicit SignInSetting(const QString& folder) {
        ProgramFolder::setPath(folder);
        session().workingDate = QStringLiteral("2024-06-01");
        up::setUnfinishedSlipCleanup(
            [](db::Connection& c) { mainform::removeUnfinishedSlips(c, QDate(2024, 6, 1)); });
        ui::setCaptionedMessageHandler(
            [this](const QString& t, const QString&, ui::Icon) { messages.messages << t; });
    }
    ~SignInSetting() { up::setUnfinishedSlipCleanup({}); }
    test::MessageRecorder messages;
};

// The selectivity the engine keeps for each index of our own.
QMap<QString, double> indexFigures(db::Connection& c) {
    QMap<QString, double> out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), RDB$STATISTICS FROM RDB$INDICES "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
             .rows)
        out.insert(r[0].toString(), r[1].toDouble());
    return out;
}

// The data module on a database, as the login signs in with it: its datasets
// (the settings the routines read) over the connection the update works on.
struct SigningIn {
    explicit SigningIn(const QString& path) {
        DM1 = &dm;
        dm.connectBusiness(path);
    }
    ~SigningIn() {
        if (DM1 == &dm) DM1 = nullptr;
    }
    db::Connection& conn() { return *dm.pFIBDatabase1; }
    TDM1 dm;
};

// The sign-in's two calls, as the login makes them.
up::UpgradeResult signIn(db::Connection& c, const up::Progress& progress = {},
                         up::SignInUpgradeReport* report = nullptr) {
    const up::UpgradeResult a = up::runSignInRepairStepA(c, progress);
    if (a != up::UpgradeResult::Continue) return a;
    return up::runSignInUpgrade(c, progress, report);
}

std::unique_ptr<db::Connection> attachWith(const QString& path, std::optional<bool> forcedWrites,
                                           const QString& name = QStringLiteral("t")) {
    prepareFirebirdEnvironment();
    auto c = std::make_unique<db::Connection>(name, 1);
    db::ConnectOptions o;
    o.database = path;
    o.password = TDM1::databasePassword();
    db::FileSetup setup;
    setup.forcedWrites = forcedWrites;
    c->attach(o, setup);
    return c;
}

bool forcedWrites(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt() == 1;
}

// Slips of what the update mends or marks besides a shop's sales: the stock
// keeper's adjustment and production, a serial left empty, the older marks.
void addSlipsOfEveryCase(const QString& path) {
    auto c = attachTo(path, QStringLiteral("cases"));
    auto run = [&](const char* sql, const db::Params& p = {}) {
        c->execute(QString::fromUtf8(sql), p);
    };
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S) VALUES (91, 0, '2022-02-01', ?, 5, ?)",
        {QStringLiteral("<<재고관리>>"), QStringLiteral("판 매")});
    run("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, SAE_GUBUN, "
        "SAEBU_GIBUN_NAME, SURANG, S_BIGO) VALUES (91, 91, 1, 3, 5, ?, -2, ?)",
        {QStringLiteral("매출"), QStringLiteral("<<재고관리>>")});
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S) VALUES (92, 0, '2022-02-02', ?, 6, ?)",
        {QStringLiteral("<<재고관리>>"), QStringLiteral("구 매")});
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
        "JUNPU_GUBUN_S, PANMAEPAY, GITAPAY4, TOP_SG_SERIALNUM, T32LOGI, SAEGUM_PRINT) VALUES "
        "(93, 102, '2022-03-01', 5, ?, 5500, 500, '', 'Yes', 'Yes')",
        {QStringLiteral("판 매")});
    run("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
        "JUNPU_GUBUN_S, TOP_SG_SERIALNUM, SAEGUM_PRINT) VALUES (94, 102, '2022-03-02', 16, ?, ?, "
        "'False')",
        {QStringLiteral("세금계산"), QStringLiteral("수동저장")});
    c->detach();
}

// An older program's database with a shop's slips and every case above, as
// the login window leaves it before the update (the update's lock row made).
QString olderShop(const QString& folder, int slips) {
    const QString path = folder + QStringLiteral("/OLDER.FDB");
    createOldDatabase(path);
    if (slips > 0) addOlderShopSlips(path, slips);
    addSlipsOfEveryCase(path);
    auto c = attachTo(path, QStringLiteral("login"));
    EXPECT_EQ(up::runSignInRepairStepA(*c), up::UpgradeResult::Continue);
    return path;
}

QString copyOf(const QString& from, const QString& folder, const QString& name) {
    const QString to = folder + QLatin1Char('/') + name;
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

struct Snapshot {
    Structure structure;
    QString contents;
};
Snapshot snapshotOf(const QString& path) {
    auto c = attachTo(path, QStringLiteral("look"));
    Snapshot s{structureOf(*c), contentsOf(*c)};
    c->detach();
    return s;
}

// The first row two databases' contents differ in, with its table.
QString firstDifference(const QString& got, const QString& want) {
    const QStringList a = got.split(QLatin1Char('\n')), b = want.split(QLatin1Char('\n'));
    QString table;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!a[i].contains(QLatin1Char('|'))) table = a[i];
        if (a[i] != b[i]) return QStringLiteral("%1\n got  %2\n want %3").arg(table, a[i], b[i]);
    }
    return QStringLiteral("%1 lines, want %2").arg(a.size()).arg(b.size());
}

// The update of the file itself, where another attachment shares it (as a
// server's file is updated), forced writes off for the test's speed.
Snapshot updatedWhereItIs(const QString& original, const QString& folder) {
    const QString path = copyOf(original, folder, QStringLiteral("IN_PLACE.FDB"));
    attachWith(path, false)->detach();
    {
        SigningIn pc(path);
        auto other = attachTo(path, QStringLiteral("other"));
        EXPECT_EQ(signIn(pc.conn()), up::UpgradeResult::EndProgram);
        EXPECT_EQ(signIn(pc.conn()), up::UpgradeResult::Continue);
        EXPECT_FALSE(QFileInfo::exists(up::detail::WorkCopy::copyPath(path)));
    }
    return snapshotOf(path);
}

}  // namespace

// The same database updated on a copy and where it is ends the same, row by
// row and object by object; the copy keeps the file's forced writes. Its
// window names each part of the update, and the meter counts the slips.
TEST(UpdateOnACopy, EndsAsTheUpdateOfTheFileItselfAndSaysWhatItDoes) {
    QTemporaryDir dir;
    SignInSetting setting(dir.path());
    // Two thousand slips and more: the passes over them run in two ranges.
    const QString original = olderShop(dir.path(), 2100);
    const Snapshot whereItIs = updatedWhereItIs(original, dir.path());

    for (const bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "forced writes on" : "forced writes off");
        const QString path = copyOf(original, dir.path(), QStringLiteral("V_22_DATA.FDB"));
        attachWith(path, forced)->detach();
        std::vector<up::ProgressEvent> events;
        {
            SigningIn pc(path);
            up::SignInUpgradeReport report;
            EXPECT_EQ(
                signIn(
                    pc.conn(), [&](const up::ProgressEvent& e) { events.push_back(e); }, &report),
                up::UpgradeResult::EndProgram);
            EXPECT_TRUE(report.stepsRun.contains("own step"))
                << report.stepsRun.join(',').toStdString();
            EXPECT_EQ(forcedWrites(pc.conn()), forced);
            EXPECT_FALSE(QFileInfo::exists(up::detail::WorkCopy::copyPath(path)));
            // Every index carries figures of the rows it holds, the ones the
            // update built and the ones it found: a recount differs at most
            // by the keys of the rows' earlier versions the engine has not
            // yet cleared (a few on a table of a few rows).
            const QMap<QString, double> figures = indexFigures(pc.conn());
            EXPECT_FALSE(schema::indexStatisticsStale(pc.conn()));
            schema::computeIndexStatistics(pc.conn());
            const QMap<QString, double> recounted = indexFigures(pc.conn());
            for (auto it = recounted.begin(); it != recounted.end(); ++it) {
                const double was = figures.value(it.key());
                EXPECT_TRUE(it.value() == 0.0 ? was == 0.0 : was > it.value() / 2 && was < it.value() * 2)
                    << it.key().toStdString() << ": " << was << " where a recount gives "
                    << it.value();
            }
            EXPECT_NEAR(figures.value(QStringLiteral("IDX_PANMAE_TOP")),
                        recounted.value(QStringLiteral("IDX_PANMAE_TOP")), 1e-6);
            EXPECT_GT(figures.value(QStringLiteral("PK_PANMAETOP")), 0.0);
            EXPECT_EQ(signIn(pc.conn()), up::UpgradeResult::Continue);
        }

        const Snapshot onACopy = snapshotOf(path);
        const QStringList diff = differences(onACopy.structure, whereItIs.structure);
        EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
        EXPECT_TRUE(onACopy.contents == whereItIs.contents)
            << firstDifference(onACopy.contents, whereItIs.contents).toStdString();
        if (!forced) continue;

        // The window: the copy, each part named, the slips counted.
        using K = up::ProgressEvent::Kind;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind, K::WaitShow);
        EXPECT_EQ(events.front().text,
                  QStringLiteral("업데이트를 위해 자료 파일을 복사하고 있습니다."));
        QStringList parts;
        QString part;
        int moving = 0, full = 0;
        for (const up::ProgressEvent& e : events) {
            if (e.kind == K::WaitShow && e.text.startsWith(QStringLiteral("[업데이트"))) {
                part = e.text;
                if (!parts.contains(part)) parts << part;
            }
            if (e.kind != K::BarShow && e.kind != K::BarStep) continue;
            // Under the part it belongs to, with the slips done of all.
            EXPECT_TRUE(e.text.startsWith(part + QLatin1Char('\r'))) << e.text.toStdString();
            EXPECT_LE(e.value, e.maximum);
            if (!e.text.contains(QStringLiteral("\r전표 "))) continue;
            const QLocale korean(QLocale::Korean);
            EXPECT_TRUE(
                e.text.endsWith(QStringLiteral("전표 %1 / %2")
                                    .arg(korean.toString(e.value), korean.toString(e.maximum))))
                << e.text.toStdString();
            EXPECT_GT(e.maximum, 2100);
            if (e.value > 0 && e.value < e.maximum) ++moving;
            if (e.value == e.maximum) ++full;
        }
        EXPECT_EQ(parts.size(), 3) << parts.join('|').toStdString();
        EXPECT_GT(moving, 0);
        EXPECT_GT(full, 0);
        EXPECT_EQ(events.back().kind, K::WaitClose);
        EXPECT_EQ(events[events.size() - 2].text,
                  QStringLiteral("업데이트한 자료 파일로 바꾸고 있습니다."));
    }
}

// A step that fails on the copy leaves the file as it was, for the earlier
// program, and the box says so; the next start updates it whole.
TEST(UpdateOnACopy, AFailureLeavesTheFileAsItWasAndTheNextStartUpdatesIt) {
    struct Case {
        const char* name;
        const char* table;
        const char* condition;  // when the test's trigger refuses a write of the table
        const char* failed;     // in the statement the box names
    };
    const Case cases[] = {
        {"every write of a slip", "PANMAETOP", "1 = 1", "PANMAETOP"},
        {"our own step's mark, its last write", "MAX_TABLE_DB",
         "NEW.TABLE_NAME = 'UPGRADE_OWN_STEP'", "MAX_TABLE_DB"},
    };
    QTemporaryDir dir;
    SignInSetting setting(dir.path());
    const QString original = olderShop(dir.path(), 0);
    Structure fresh;
    {
        auto c = attachTo(freshDatabase(dir.path()), "fresh");
        fresh = structureOf(*c);
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = copyOf(original, dir.path(), QStringLiteral("V_22_DATA.FDB"));
        {
            auto c = attachTo(path);
            c->executeDdl("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
            c->executeDdl(QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR %1 ACTIVE BEFORE "
                                         "INSERT OR UPDATE AS BEGIN IF (%2) THEN EXCEPTION "
                                         "E_TEST_REFUSED; END")
                              .arg(QLatin1String(k.table), QLatin1String(k.condition)));
        }
        const Snapshot before = snapshotOf(path);
        {
            SigningIn pc(path);
            setting.messages.messages.clear();
            up::SignInUpgradeReport report;
            EXPECT_EQ(signIn(pc.conn(), {}, &report), up::UpgradeResult::EndProgram);
            EXPECT_TRUE(report.failedStatement.contains(QLatin1String(k.failed)))
                << report.failedStatement.toStdString();
            ASSERT_FALSE(setting.messages.messages.isEmpty());
            const QString box = setting.messages.messages.back();
            EXPECT_TRUE(box.contains(QStringLiteral("[자료구조 변경 오류]"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral(
                "자료는 업데이트 전처럼 이전 버전의 프로그램으로 계속 사용할 수 있습니다")))
                << box.toStdString();
            EXPECT_TRUE(pc.conn().connected());
        }
        const Snapshot after = snapshotOf(path);
        EXPECT_TRUE(differences(after.structure, before.structure).isEmpty());
        EXPECT_TRUE(after.contents == before.contents)
            << firstDifference(after.contents, before.contents).toStdString();
        EXPECT_FALSE(QFileInfo::exists(up::detail::WorkCopy::copyPath(path)));

        {
            auto c = attachTo(path);
            c->executeDdl("DROP TRIGGER T_TEST_REFUSE");
            c->executeDdl("DROP EXCEPTION E_TEST_REFUSED");
        }
        SigningIn pc(path);
        EXPECT_EQ(signIn(pc.conn()), up::UpgradeResult::EndProgram);
        EXPECT_EQ(signIn(pc.conn()), up::UpgradeResult::Continue);
        const QStringList diff = differences(structureOf(pc.conn()), fresh);
        EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();
    }
}

// The sign-in of a program started by the kill test below: it stops at the
// progress event it is told, until the test kills it.
TEST(UpdateOnACopyChild, SignsInUntilKilled) {
    const QString path = qEnvironmentVariable("VIMBO_KILLED_DB");
    if (path.isEmpty()) GTEST_SKIP() << "started only by the kill test";
    const int stopAt = qEnvironmentVariableIntValue("VIMBO_KILLED_AT");
    QTemporaryDir home;
    SignInSetting setting(home.path());
    SigningIn pc(path);
    int n = 0;
    const up::UpgradeResult r = signIn(pc.conn(), [&](const up::ProgressEvent&) {
        if (++n != stopAt) return;
        std::cout << "STOPPED " << n << std::endl;
        std::string word;
        std::getline(std::cin, word);
    });
    std::cout << "DONE " << n << " " << int(r) << std::endl;
}

namespace {

// Runs the child on path; stopAt 0 runs it through. The number of events it
// reported, or -1 when it did not get there.
int runChild(const QString& path, int stopAt) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIMBO_KILLED_DB"), path);
    env.insert(QStringLiteral("VIMBO_KILLED_AT"), QString::number(stopAt));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_filter=UpdateOnACopyChild.SignsInUntilKilled")});
    if (!child.waitForStarted(30000)) return -1;
    QByteArray seen;
    const QByteArray word = stopAt > 0 ? QByteArray("STOPPED ") : QByteArray("DONE ");
    while (!seen.contains(word)) {
        if (!child.waitForReadyRead(120000)) {
            child.kill();
            child.waitForFinished(30000);
            return -1;
        }
        seen += child.readAll();
    }
    if (stopAt > 0) {
        child.kill();  // SIGKILL: nothing of the program runs after it
        child.waitForFinished(30000);
        return stopAt;
    }
    child.waitForFinished(120000);
    const QByteArray line = seen.mid(seen.indexOf(word) + word.size());
    return line.split(' ').value(0).trimmed().toInt();
}

}  // namespace

// Killed at any event of its window (while the copy is made, while the copy
// is updated, just before the copy takes the file's place and just after),
// the update leaves the file as the older program had it or finished; the
// next start updates it, and the file ends as one start would leave it.
TEST(UpdateOnACopy, AKillAtAnyPointLeavesTheFileAsItWasOrTheNextStartFinishesIt) {
    QTemporaryDir dir;
    SignInSetting setting(dir.path());
    const QString original = olderShop(dir.path(), 0);
    const Snapshot older = snapshotOf(original);
    const QString path = copyOf(original, dir.path(), QStringLiteral("V_22_DATA.FDB"));
    const int events = runChild(path, 0);
    ASSERT_GT(events, 6);
    const Snapshot updated = snapshotOf(path);
    EXPECT_FALSE(differences(updated.structure, older.structure).isEmpty());

    for (const int at : {1, 2, 3, events / 3, events / 2, 2 * events / 3, events - 1, events}) {
        SCOPED_TRACE(at);
        copyOf(original, dir.path(), QStringLiteral("V_22_DATA.FDB"));
        ASSERT_EQ(runChild(path, at), at);
        const Snapshot left = snapshotOf(path);
        const bool asItWas = differences(left.structure, older.structure).isEmpty() &&
                             left.contents == older.contents;
        const bool finished = differences(left.structure, updated.structure).isEmpty() &&
                              left.contents == updated.contents;
        EXPECT_TRUE(asItWas || finished);
        if (at == 1) {
            EXPECT_TRUE(asItWas);
        }
        if (at == events) {
            EXPECT_TRUE(finished);
        }

        {
            SigningIn pc(path);
            EXPECT_EQ(signIn(pc.conn()),
                      asItWas ? up::UpgradeResult::EndProgram : up::UpgradeResult::Continue);
        }
        EXPECT_FALSE(QFileInfo::exists(up::detail::WorkCopy::copyPath(path)));
        const Snapshot next = snapshotOf(path);
        EXPECT_TRUE(differences(next.structure, updated.structure).isEmpty());
        EXPECT_TRUE(next.contents == updated.contents)
            << firstDifference(next.contents, updated.contents).toStdString();
    }
}
