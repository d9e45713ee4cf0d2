// One customer on two PCs through a server: PC 1 deletes earlier slips (each
// delete walks the balance and rewrites the later headers) while PC 2 saves
// lines back to back on a later slip of the same product. Both take their
// locks in one order, so neither meets the other in a deadlock; the deletes'
// stock and balance effects come out exact.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slipdelete.h"
#include "core/test_stock_rows.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/timing.h"

using namespace vimbo;
using namespace vimbo::sales;
using namespace stocktest;

namespace {

constexpr int kCustomer = 1;
constexpr int kProduct = 1;
// These are keys 100 to 109. They stay below kSaved, and the slips between start at 1000, so the
// condition "key under 200" at the end finds a deleted slip that was left behind and nothing else.
constexpr int kFirstDeleted = 100;  // slips deleted one after another
constexpr int kDeleted = 10;
constexpr int kFirstBetween = 1000;  // slips between: each delete's walk rewrites them first
constexpr int kBetween = 300;
constexpr int kSaved = 200;         // the later slip PC 2 fills
constexpr int kLastSlip = 201;      // a slip after both
constexpr int kLines = 100;
// What a step takes at most on a quiet machine (checked with
// VIMBO_TIMING_CHECKS); a deadlock shows as a step past test::kDeadlockLimitMs
// on any machine.
constexpr qint64 kWaitLimitMs = 2000;

// Inserts a bare header straight into the table, with no lines under it. A nonzero pay puts an
// amount on the slip all the same, so the balance walk has something to carry through it.
void addSlip(db::Connection& c, int key, const QDateTime& date, double pay = 0) {
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", kCustomer},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", QStringLiteral("판 매")},
               {"PANMAENAME", QStringLiteral("사과")},
               {"PANMAEDATE", date},
               {"PANMAEPAY", pay},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1},
               {"TOPGITAS3", QStringLiteral("면세")}});
}

// Runs the input through checkLineInput and hands the resulting line to the save as an append on
// the given header. Callers must test the returned status, since nothing is asserted here.
LineSaveResult appendLine(db::Connection& c, int header, double quantity) {
    LineInput in;
    in.name = QStringLiteral("사과");
    in.quantity = quantity;
    in.price = 1000;
    in.kind = kSaleKind;
    LineSave s;
    s.action = LineAction::Append;
    s.headerKey = header;
    s.line = checkLineInput(in, QStringLiteral("1")).line;
    return saveSaleLine(c, s);
}

// Both child processes get the same folder through STEPS, so the existence of this file is the
// signal that passes from the saving process to the deleting one.
QString marker(const QString& folder) { return QDir(folder).filePath(QStringLiteral("saving")); }

}  // namespace

TEST(DeleteWhileSavingChild, Work) {
    // The parent test starts this body twice, each time in a process of its own, and ROLE picks
    // the half to run. In an ordinary run of the test program it skips itself.
    test::ChildPc child("VIMBO_DELSAVE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by DeleteWhileSaving";
    db::Connection& c = child.conn();
    session().workingDate = QStringLiteral("2024-06-20");
    const QString steps = child.value("STEPS");
    QElapsedTimer took;
    qint64 slowest = 0;
    // Measures from the last took.start(), so each step must restart the timer first. The deadlock
    // limit is checked on any machine, the tighter 2000 ms one only when timing checks are
    // switched on.
    auto checkTook = [&](const std::string& what) {
        const qint64 ms = took.elapsed();
        slowest = std::max(slowest, ms);
        EXPECT_LT(ms, test::kDeadlockLimitMs) << what;
        if (test::timingChecks()) {
            EXPECT_LT(ms, kWaitLimitMs) << what;
        }
    };
    if (child.value("ROLE") == QLatin1String("save")) {
        session().userName = QStringLiteral("PC2");
        for (int n = 0; n < kLines; ++n) {
            // By n == 3 three lines are stored, so the deletes begin while saving is really under
            // way and not during start-up. Opening for writing creates the empty file, and the
            // temporary QFile closes it at once.
            if (n == 3) QFile(marker(steps)).open(QIODevice::WriteOnly);
            took.start();
            ASSERT_EQ(appendLine(c, kSaved, 1).status, LineSaveResult::Status::Saved) << n;
            checkTook("line " + std::to_string(n));
        }
        // The editor's close, which walks the balance once the lines are in.
        SlipClose close;
        close.headerKey = kSaved;
        close.customerKey = kCustomer;
        took.start();
        EXPECT_EQ(closeSaleSlip(c, close).lines, kLines);
        checkTook("close");
        std::printf("saves: the slowest step took %lld ms\n", static_cast<long long>(slowest));
        return;
    }
    session().userName = QStringLiteral("PC1");
    took.start();
    while (!QFile::exists(marker(steps))) {
        // The limit keeps this process from polling for ever if the saver fails before its fourth
        // line.
        ASSERT_LT(took.elapsed(), 120000) << "the other PC never started saving";
        QThread::msleep(1);
    }
    for (int k = 0; k < kDeleted; ++k) {
        took.start();
        const slips::DeletedSlip d = slips::deleteSlip(c, kFirstDeleted + k);
        EXPECT_TRUE(d.deleted) << k;
        // Each of these slips was given exactly two lines by the parent, so another count means
        // lines were missed or the wrong slip was taken.
        EXPECT_EQ(d.lines, 2) << k;
        checkTook("delete " + std::to_string(k));
    }
    std::printf("deletes: the slowest took %lld ms\n", static_cast<long long>(slowest));
}

TEST(DeleteWhileSaving, NoDeadlockAndExactEffects) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("DELSAVE.FDB");
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    TDM1 dm;
    // The global points at a local object, so it is set back to null before the test ends and dm
    // goes out of scope.
    DM1 = &dm;
    db::Connection& c = *dm.pFIBDatabase1;
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    c.execute("UPDATE LAN_CON1 SET P_GUGAEK5 = '1', P_SUN_CHECK = '1', P_JUNPU_JP_AUTO = '1', "
              "P_PAN_HAP = '1'");
    c.execute("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 0");
    c.execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 10000 WHERE TABLE_NAME = 'PANMAE'");
    session().workingDate = QStringLiteral("2024-06-20");
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    const double start = 10000;
    insertProduct(c, kProduct,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"SIL_HEUNJAEGO", start},
                   {"HEUNJAEGO", start},
                   {"MAEIBDANGA", 700.0}});
    for (int k = 0; k < kDeleted; ++k) {
        // The dates run from June 1 to June 10, before all the other slips. Each slip takes 2
        // lines of 3 pieces, 60 in all, so the stock stands at 9940 before the children start.
        addSlip(c, kFirstDeleted + k, day(2024, 6, 1 + k));
        for (int n = 0; n < 2; ++n)
            ASSERT_EQ(appendLine(c, kFirstDeleted + k, 3).status, LineSaveResult::Status::Saved);
    }
    // The dates put the 300 slips of June 20 after the deleted ones and before kSaved on June 21
    // and kLastSlip on June 25. A delete therefore has a long run of later headers to rewrite,
    // ending with the very slip PC 2 is filling.
    for (int k = 0; k < kBetween; ++k) addSlip(c, kFirstBetween + k, day(2024, 6, 20), 10);
    addSlip(c, kSaved, day(2024, 6, 21));
    addSlip(c, kLastSlip, day(2024, 6, 25), 5000);
    money::recomputeCustomerBalance(c, kCustomer);
    ASSERT_EQ(c.scalar("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 1").toDouble(),
              start - kDeleted * 2 * 3);

    QTemporaryDir steps;
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (const char* role : {"save", "delete"}) {
        pcs.push_back(test::startChildPc(QStringLiteral("DeleteWhileSavingChild.Work"),
                                         "VIMBO_DELSAVE_CHILD", database, server.password(),
                                         {{"ROLE", QLatin1String(role)}, {"STEPS", steps.path()}}));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs, 300000);

    // The deleted slips gave their stock back; the saved lines took theirs.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT < ?", {kSaved}).toInt(),
              0);
    // What remains is the 300 slips between, kSaved and kLastSlip, 302 headers.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAETOP").toInt(), kBetween + 2);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?", {kSaved}).toInt(),
              kLines);
    // The deletes return 60 and the saves take 100, so 10000 - 60 + 60 - 100 leaves 9900. A lost
    // update on the product row would show as another figure.
    EXPECT_EQ(c.scalar("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 1").toDouble(),
              start - kLines);
    EXPECT_EQ(c.scalar("SELECT SIL_HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 1").toDouble(),
              start - kLines);
    // The stored balances are what a fresh walk gives: the deletes' walks and
    // the close's left nothing out.
    auto stored = [&] {
        // Puts key and both balance columns of each header, in date and key order, into one string
        // with the customer's total. Comparing two such strings covers all rows at once, and a
        // failure prints the differing values.
        db::QueryResult r = c.select(
            "SELECT PANMAE_TOP_COUNT, TOPGITAN3, T28N1 FROM PANMAETOP WHERE GOGAEKCOUNT = 1 "
            "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT");
        QStringList rows;
        for (const db::Row& row : r.rows)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(row[0].toInt())
                        .arg(row[1].toDouble())
                        .arg(row[2].toDouble());
        return rows.join(' ') + QStringLiteral(" total ") +
               c.scalar("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1").toString();
    };
    const QString before = stored();
    money::recomputeCustomerBalance(c, kCustomer);
    EXPECT_EQ(stored().toStdString(), before.toStdString());
    DM1 = nullptr;
    c.detach();
}
