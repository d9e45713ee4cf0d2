// A grid of 100,000 rows and 20 columns exported to a workbook.
// Run: QT_QPA_PLATFORM=offscreen ./bench_excel
// The counter rss_growth_mb is the growth of the process's peak memory during
// the export: with rows streamed to a temporary file it stays flat as rows grow.
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/gridexcel.h"

using namespace vimbo;

namespace {

// Reads the VmHWM line, the kernel's high-water mark in kB, which does not drop when memory is
// freed; gives 0 if the file or the line can't be read.
long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_GridToExcel(benchmark::State& state) {
    const int rows = int(state.range(0));
    std::vector<db::ColumnInfo> cols;
    for (int c = 0; c < 20; ++c) {
        db::ColumnInfo i;
        i.name = QStringLiteral("F%1").arg(c);
        // Types repeat every four columns, giving 5 doubles, 5 timestamps and 10 texts; the cell
        // values below must follow the same c % 4 pattern.
        i.type = c % 4 == 0 ? SQL_DOUBLE : c % 4 == 1 ? SQL_TIMESTAMP : SQL_VARYING;
        i.length = 40;
        cols.push_back(i);
    }
    std::vector<db::Row> data;
    data.reserve(size_t(rows));
    const QDateTime day(QDate(2024, 5, 1), QTime());
    for (int r = 0; r < rows; ++r) {
        db::Row row;
        for (int c = 0; c < 20; ++c)
            row.push_back(c % 4 == 0   ? QVariant(r * 10.5 + c)
                          : c % 4 == 1 ? QVariant(day.addDays(r % 365))
                                       : QVariant(QStringLiteral("상품%1-%2").arg(r).arg(c)));
        data.push_back(std::move(row));
    }
    // Declared before the view so that it outlives the model, which holds a pointer to it.
    db::Dataset ds(nullptr, QStringLiteral("Bench"));
    ds.setRows(cols, std::move(data));
    QTableView view;
    view.setModel(new db::DatasetModel(&ds, &view));
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    // Deletes the file at the given path instead of opening it, so no other program starts.
    mainFormServices().openFile = [](const QString& path) { return QFile::remove(path); };
    // Taken once the rows exist, so building them is not counted as growth.
    const long before = peakRssKb();
    for (auto _ : state) ui::Grid_To_Excel(&view);
    state.counters["rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
    state.counters["rows"] = rows;
}

}  // namespace

// The smaller grid runs first: the peak never falls, so a larger run before it would hide its
// growth.
BENCHMARK(BM_GridToExcel)->Arg(25000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Messages are dropped and questions answered true, so no dialog waits for a click.
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
