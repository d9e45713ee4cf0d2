// The first start on an older program's database: the schema the suite makes
// of the release before the schema steps (tests/core/test_upgrade_olddb.h),
// 500 customers and 5,000 or 20,000 sale slips of two lines each
// (addOlderShopSlips), signed in
// as the login does (step A, then the update), forced writes on as a shop's
// file has them. Beside it, in the same run, the engine's own backup and
// restore of the same file (gbak -b, then gbak -c).
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_first_start
//   build/bench/bench_first_start          (VIMBO_BENCH_ROUNDS=n rounds, 3 by default)
// Aims: the first start within twice the backup and restore (time_ratio <= 2)
// and its page writes within three times the restored file's pages
// (pages_ratio <= 3). Page writes are the bytes this process wrote while the
// first start ran (/proc/self/io wchar: the engine runs in this process), in
// pages of 8 KB, but for the plain copy of the file the update works on
// (pages_with_copy counts that too); transactions are the database's own
// counter, before and after.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

#include "core/messages.h"
#include "core/session.h"
#include "core/slips/unfinishedslips.h"
#include "core/upgrade/schemaupgrade.h"
#include "support/world.h"
// The older release's schema, shared with the upgrade tests.
#include "../tests/core/test_upgrade_olddb.h"

using namespace vimbo;
namespace olddb = vimbo::test::upgrade;

namespace {

constexpr int kPageSize = 8192;

QString gbakProgram() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("gbak"),
                                               {QStringLiteral("/usr/lib/firebird/3.0/bin")});
    return found;
}

void runGbak(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), TDM1::databasePassword());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gbakProgram(), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("gbak failed: " + p.readAll()).toStdString());
}

// gbak -b then gbak -c of the file: seconds; the restored file's pages.
double backupAndRestore(const QString& path, const QString& folder, qint64& restoredPages) {
    const QString backup = folder + QStringLiteral("/ROUND.FBK");
    const QString restored = folder + QStringLiteral("/ROUND.FDB");
    QFile::remove(backup);
    QFile::remove(restored);
    QElapsedTimer t;
    t.start();
    runGbak({QStringLiteral("-b"), path, backup});
    runGbak({QStringLiteral("-c"), backup, restored});
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    restoredPages = QFileInfo(restored).size() / kPageSize;
    QFile::remove(backup);
    QFile::remove(restored);
    return seconds;
}

// Bytes this process has written so far.
qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

qint64 nextTransaction(db::Connection& c) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const qint64 n =
        c.scalar(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"), {}, tr.get())
            .toLongLong();
    tr->commit();
    return n;
}

struct OlderShop {
    QTemporaryDir dir;
    QString path;
    explicit OlderShop(int slips) {
        bench::removeAtExit(dir.path());
        path = dir.path() + QStringLiteral("/OLDER.FDB");
        olddb::createOldDatabase(path);
        olddb::addOlderShopSlips(path, slips);
    }
};

void BM_FirstStartOnAnOlderProgramsDatabase(benchmark::State& state) {
    bench::app();
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    ui::setCaptionedMessageHandler([](const QString&, const QString&, ui::Icon) {});
    session().workingDate = QStringLiteral("2024-06-01");
    upgrade::setUnfinishedSlipCleanup(
        [](db::Connection& conn) { mainform::removeUnfinishedSlips(conn, QDate(2024, 6, 1)); });
    const int slips = int(state.range(0));
    OlderShop shop(slips);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VIMBO_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("VIMBO_BENCH_ROUNDS")
                                       : 3);
    std::vector<double> roundTrips, starts, writes, written, transactions;
    qint64 restoredPages = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            roundTrips.push_back(backupAndRestore(shop.path, shop.dir.path(), restoredPages));
            const QString work = shop.dir.path() + QStringLiteral("/V_22_DATA.FDB");
            QFile::remove(work);
            QFile::copy(shop.path, work);
            auto c = olddb::attachTo(work, QStringLiteral("signin"));
            const qint64 t0 = nextTransaction(*c);
            const qint64 w0 = bytesWritten();
            const qint64 fileBytes = QFileInfo(work).size();
            QElapsedTimer t;
            t.start();
            upgrade::SignInUpgradeReport report;
            upgrade::UpgradeResult r = upgrade::runSignInRepairStepA(*c);
            if (r == upgrade::UpgradeResult::Continue)
                r = upgrade::runSignInUpgrade(*c, {}, &report);
            starts.push_back(double(t.nsecsElapsed()) / 1e9);
            const qint64 all = bytesWritten() - w0;
            written.push_back(double(all) / kPageSize);
            writes.push_back(double(all - (report.onACopy ? fileBytes : 0)) / kPageSize);
            transactions.push_back(double(nextTransaction(*c) - t0));
            if ((r != upgrade::UpgradeResult::EndProgram &&
                 r != upgrade::UpgradeResult::Continue) ||
                !report.failedStatement.isEmpty())
                state.SkipWithError("the first start stopped");
            c->detach();
            QFile::remove(work);
        }
    }
    upgrade::setUnfinishedSlipCleanup({});
    const double start = bench::median(starts), roundTrip = bench::median(roundTrips);
    const double pageWrites = bench::median(writes);
    state.counters["slips"] = slips;
    state.counters["first_start_s"] = start;
    state.counters["backup_restore_s"] = roundTrip;
    state.counters["time_ratio"] = start / roundTrip;
    state.counters["s_per_1000_slips"] = start * 1000.0 / slips;
    state.counters["page_writes"] = pageWrites;
    state.counters["page_writes_per_slip"] = pageWrites / slips;
    state.counters["restored_pages"] = double(restoredPages);
    state.counters["pages_ratio"] = pageWrites / double(restoredPages);
    state.counters["pages_with_copy"] = bench::median(written);
    state.counters["pages_with_copy_ratio"] = bench::median(written) / double(restoredPages);
    state.counters["transactions"] = bench::median(transactions);
}
BENCHMARK(BM_FirstStartOnAnOlderProgramsDatabase)
    ->ArgName("slips")
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
