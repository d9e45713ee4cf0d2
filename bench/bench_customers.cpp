// Customer searches and the picker on a database of 20,000 customers.
// Run: QT_QPA_PLATFORM=offscreen ./bench_customers
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "core/appenv.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "customers/bulkedit.h"
#include "customers/customersearch.h"
#include "customers/windows/pickers.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

using bench::app;

// The search fragments registered below are chosen to fit the names and numbers that this many
// rows produce.
constexpr int kCustomers = 20000;

// The member order matters: dm is declared after dir and so is destroyed first, before the
// temporary folder with its database is removed.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<TDM1> dm;

    World() {
        bench::removeAtExit(dir.path());
        prepareFirebirdEnvironment();
        // The folder must be set before dataFile() is asked for, and the database must be created
        // before the data module connects to it.
        ProgramFolder::setPath(dir.path());
        createFreshDatabase(ProgramFolder::dataFile(), TDM1::databasePassword());
        dm = std::make_unique<TDM1>();
        // DM1 only borrows the module; dm owns it. customers() reaches its dataset through this
        // pointer.
        DM1 = dm.get();
        dm->connectBusiness(ProgramFolder::dataFile());
        session().administrator = true;
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-03-01");
        // Messages are swallowed and questions answered with true, so that no box waits for a user
        // in the middle of a run.
        ui::setMessageHandler(
            {[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});

        // Names like "서울상사 00123": a common word and a number, as real lists look.
        const char* const words[] = {"서울", "부산", "대구", "인천", "광주", "대전", "울산",
                                     "세종", "한국", "대한", "동방", "서해", "남산", "북악",
                                     "청솔", "푸른", "새벽", "은하", "금강", "백두"};
        const char* const kinds[] = {"상사", "무역", "상회", "유통",
                                     "산업", "전자", "식품", "건설"};
        db::Connection& conn = *dm->pFIBDatabase1;
        auto tr = conn.begin();
        for (int i = 1; i <= kCustomers; ++i) {
            // Dividing by 20 before choosing the kind gives all 160 pairs of word and kind; i % 8
            // would give only 40. For i = 1234 the word is number 14 and the kind is 61 % 8 = 5,
            // which makes "청솔전자 01234".
            const QString name = QString::fromUtf8(words[i % 20]) +
                                 QString::fromUtf8(kinds[(i / 20) % 8]) +
                                 QStringLiteral(" %1").arg(i, 5, 10, QLatin1Char('0'));
            conn.execute(
                QStringLiteral(
                    "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, SAUP_GOGAEKNAME, TEL1, HANDPHON, "
                    "GITA1, SAUPNAME, FAX, MEMOTOP, GOGUBUN_S, TOTALMISUPAY, GG_SHARE_N, "
                    "ADDR1, GOGAEKDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {1000 + i, name, QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("02-%1-%2")
                     .arg(100 + i % 900)
                     .arg(i % 10000, 4, 10, QLatin1Char('0')),
                 QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0')),
                 QStringLiteral("참고 %1").arg(i), QStringLiteral("대표%1").arg(i % 500), QString(),
                 i % 10 == 0 ? QVariant(QStringLiteral("월말 결제 메모 %1").arg(i)) : QVariant(),
                 QString::fromUtf8(kinds[i % 8]), double((i % 7) - 3) * 1000.0, i % 50 == 0 ? 0 : 1,
                 QStringLiteral("서울특별시 마포구 가좌로 %1").arg(i % 300),
                 QDate(2020, 1, 1).addDays(i % 1500)});
        }
        tr->commit();
    }
};

// The first benchmark to call this pays for the seeding, outside its timed loop. The others share
// the same database, along with any change made to it.
World& world() {
    static World w;
    return w;
}

// Needs world() to have run, since DM1 is set there. The benchmarks share this one dataset, so
// each leaves its last result in it for the next.
db::Dataset& customers() { return *DM1->dataset(QStringLiteral("Go_Query1")); }

// Similar-name search: a narrow fragment (one customer), a wide one (a word
// every twentieth name carries) and a telephone fragment.
void BM_SimilarNameSearch(benchmark::State& state, const char* fragment) {
    world();
    const SimilarNameColumns cols;  // name plus the six default columns
    int rows = 0;
    for (auto _ : state)
        rows = similarNameSearch(customers(), similarNameText(QString::fromUtf8(fragment)), cols,
                                 false, true);
    state.counters["rows"] = rows;
}
// The full name of customer i = 1234, so the number alone already singles it out.
BENCHMARK_CAPTURE(BM_SimilarNameSearch, one_name, "청솔전자 01234")->Unit(benchmark::kMillisecond);
// Every twentieth name begins with this word: 1,000 of the 20,000.
BENCHMARK_CAPTURE(BM_SimilarNameSearch, common_word, "서울")->Unit(benchmark::kMillisecond);
// TEL1 has 100 + i % 900 as its middle part, which is 555 for i = 455, 1355, 2255 and so on: 22
// customers.
BENCHMARK_CAPTURE(BM_SimilarNameSearch, telephone, "02-555")->Unit(benchmark::kMillisecond);

// The picker as a caller opens it: create, search, show, paint, close.
void BM_PickerOpenAndSearch(benchmark::State& state, const char* fragment) {
    world();
    // The widgets need the application object, so it is made before the loop and not timed.
    app();
    int rows = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so that building and destroying the window are part of the
        // time.
        TGoGaek_Dong_Form picker;
        picker.Go_RzEdit1->setText(QString::fromUtf8(fragment));
        // Calls the search button's handler directly; it returns the number of rows found.
        rows = picker.RzBitBtn4Click();
        picker.show();
        // Handles the events that show() has queued, so that their cost falls within this
        // iteration.
        QApplication::processEvents();
        picker.grab();  // paints the visible rows
        picker.reject();
    }
    state.counters["rows"] = rows;
}
// Matches the names numbered 01230 to 01239: for all ten, i / 20 is 61, which gives the kind "전자".
BENCHMARK_CAPTURE(BM_PickerOpenAndSearch, narrow, "전자 0123")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerOpenAndSearch, wide, "서울")->Unit(benchmark::kMillisecond);

void BM_MultiCriteria(benchmark::State& state) {
    world();
    SearchCriteria c;
    // The seed puts this word in GOGUBUN_S for every eighth customer (2,500), and a TOTALMISUPAY
    // above zero for three in every seven.
    c.category = QStringLiteral("상사");
    c.receivable = true;
    int rows = 0;
    for (auto _ : state) rows = multiCriteriaSearch(customers(), c);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MultiCriteria)->Unit(benchmark::kMillisecond);

// Reloading the whole list, as the bulk edit leaves it.
void BM_OpenAllCustomers(benchmark::State& state) {
    world();
    for (auto _ : state) {
        // Closed first, so that each iteration runs the select again and does not reuse the rows
        // already open.
        customers().close();
        customers().setSelectSql(QStringLiteral("Select * From GoGaek\nOrder By GoGaekName"));
        customers().open();
    }
    state.counters["rows"] = customers().rowCount();
}
BENCHMARK(BM_OpenAllCustomers)->Unit(benchmark::kMillisecond);

// Works on Go_Query1 as the benchmark before it left it; in the order of registration that is
// BM_OpenAllCustomers, with the whole list open. It is registered last because it changes the
// customers that the searches read.
void BM_BulkPriceLevel(benchmark::State& state) {
    world();
    int changed = 0;
    for (auto _ : state)
        changed = runBulkEdit(customers(), BulkEdit::PriceLevel, QStringLiteral("A_단가"));
    state.counters["rows"] = changed;
}
// Every iteration sets the same value, so the second and third write over rows that already hold
// it.
BENCHMARK(BM_BulkPriceLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
