// Workbooks of about a megabyte, dense, sparse, full of text or made to hurt,
// and the largest the ceilings let through, read by the import's reader. The
// aims: any book of a megabyte or less is read or refused within 2 s and
// 200 MB; any book within the 64 MB file ceiling within 300 MB.
// Run: ./bench_workbooks
// Counters: file_kb, the book's size; peak_mb, the growth of the process's
// peak memory during the read (the peak is reset before each); cells, what
// the read kept (0 when refused); refused, 1 when the reader refused it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "../tests/support/hostilebooks.h"
#include "core/excel/excelreader.h"

using namespace vimbo;
namespace books = vimbo::test::books;

namespace {

// Memory given back before the peak is reset: each read's growth is its own.
void resetPeak() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QString column(int c) {
    QString s;
    for (++c; c > 0; c = (c - 1) / 26) s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

// Rows of `columns` number cells, every cell its own value.
QByteArray denseRows(int rows, int columns) {
    QByteArray out;
    for (int r = 1; r <= rows; ++r) {
        out += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < columns; ++c)
            out += "<c r=\"" + column(c).toLatin1() + QByteArray::number(r) + "\"><v>" +
                   QByteArray::number(r * 31 + c) + "</v></c>";
        out += "</row>";
    }
    return out;
}

// Rows of text cells naming shared strings, every string its own.
QByteArray stringBook(int rows) {
    QByteArray sheet, strings = "<sst>";
    for (int r = 0; r < rows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < 4; ++c) {
            const int i = r * 4 + c;
            sheet += "<c t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
            strings += "<si><t>" + QStringLiteral("거래처%1-%2").arg(r).arg(c).toUtf8() + "</t></si>";
        }
        sheet += "</row>";
    }
    return books::bookOf(books::sheetOf(sheet), strings + "</sst>");
}

struct Case {
    const char* name;
    std::function<QByteArray()> make;
};

const Case kCases[] = {
    {"dense_numbers", [] { return books::bookOf(books::sheetOf(denseRows(15000, 20))); }},
    {"last_column_rows",
     [] { return books::bookOf(books::sheetOf(books::rowsAt("XFD", 140000))); }},
    {"shared_strings", [] { return stringBook(43000); }},
    {"styled_empty_rows",
     [] {
         QByteArray rows;
         for (int r = 1; r <= 430000; ++r)
             rows += "<row r=\"" + QByteArray::number(r) + "\" s=\"1\" customFormat=\"1\"/>";
         return books::bookOf(books::sheetOf(rows));
     }},
    // The same short text in every cell, inline: as many cells as a megabyte packs.
    {"inline_text_cells",
     [] {
         QByteArray rows;
         for (int r = 1; r <= 18000; ++r) {
             rows += "<row r=\"" + QByteArray::number(r) + "\">";
             for (int c = 0; c < 20; ++c)
                 rows += "<c r=\"" + column(c).toLatin1() + QByteArray::number(r) +
                         "\" t=\"inlineStr\"><is><t>" + QStringLiteral("같은 글자").toUtf8() +
                         "</t></is></c>";
             rows += "</row>";
         }
         return books::bookOf(books::sheetOf(rows));
     }},
    {"bomb_size_declared", [] { return books::bookOf(books::bombSheet(1000)); }},
    {"bomb_size_hidden", [] { return books::bookOf(books::bombSheet(1000, 100000)); }},
    // As large as the ceilings let a book be (two million cells, 24 million
    // characters, a 64 MB file): the aim there is 300 MB.
    {"largest_inline_texts", [] { return books::largestBook(false); }},
    {"largest_shared_strings", [] { return books::largestBook(true); }},
    {"xls_declaring_millions",
     [] {
         QFile f(QStringLiteral(VIMBO_SOURCE_DIR "/tests/core/data/reader.xls"));
         return f.open(QIODevice::ReadOnly) ? books::declaringMillions(f.readAll()) : QByteArray();
     }},
};

void BM_ReadBook(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    books::writeFile(path, c.make());
    qint64 cells = 0;
    bool refused = false;
    long peak = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = books::statusKb("VmRSS:");
        try {
            cells = excel::readFirstSheet(path).cellCount();
        } catch (const excel::ReadError& e) {
            refused = true;
            cells = 0;
            state.SetLabel(std::string(c.name) + ": " + e.reason().toStdString());
        }
        peak = std::max(peak, books::statusKb("VmHWM:") - before);
    }
    state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peak_mb"] = double(peak) / 1024.0;
    state.counters["cells"] = double(cells);
    state.counters["refused"] = refused ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_ReadBook)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
