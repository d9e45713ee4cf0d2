// Workbooks a user might pick up, and a few made to hurt, each written by the
// test and small on disk: the reader keeps only the cells a book holds and
// refuses, naming the file and the reason, what would fill memory or time.
// The whole table also goes through the customer import's window in a child
// process under a memory limit: every book is read or refused in time and
// nothing is written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/dm1.h"
#include "core/excel/excelreader.h"
#include "core/excel/sheetchecks.h"
#include "dataimport/customerimport.h"
#include "dataimport/windows/gogaekexcelloadform.h"
#include "support/hostilebooks.h"
#include "support/testdb.h"
#include "support/timing.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::dataimport;
namespace books = vimbo::test::books;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A book, and what the reader makes of it: the cells it holds, or the reason
// of its refusal.
struct Book {
    const char* file;
    QByteArray (*make)();
    qint64 cells;        // held when read
    const char* reason;  // the start of the refusal's reason; nullptr: read
};

QByteArray realBook() {
    return books::bookOf(books::sheetOf(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>고객/거래처</t></is></c></row>" +
        books::rowsAt("A", 3, 2)));
}

const Book kBooks[] = {
    // Cells in the last column: no row is padded to it.
    {"xfd2000.xlsx", [] { return books::bookOf(books::sheetOf(books::rowsAt("XFD", 2000))); }, 2000,
     nullptr},
    {"xfd20000.xlsx", [] { return books::bookOf(books::sheetOf(books::rowsAt("XFD", 20000))); },
     20000, nullptr},
    // 1.9 GB of sheet in 2 MB, its size declared: refused before it inflates.
    {"bomb.xlsx", [] { return books::bookOf(books::bombSheet(1900)); }, 0, "파일 안의 시트가"},
    // The same declaring 100 KB, and a 1 MB one: refused at the ratio ceiling.
    {"liar.xlsx", [] { return books::bookOf(books::bombSheet(1900, 100000)); }, 0,
     "파일 안의 시트가 압축된 크기에 비해 지나치게 큽니다 (최대 100배)"},
    {"liar1mb.xlsx", [] { return books::bookOf(books::bombSheet(1000, 100000)); }, 0,
     "파일 안의 시트가 압축된 크기에 비해 지나치게 큽니다 (최대 100배)"},
    {"rows.xlsx", [] { return books::bookOf(books::sheetOf(books::rowsAt("B", 200001))); }, 0,
     "값이 있는 행이 너무 많습니다 (최대 200,000행)"},
    // An .xls whose two sheets declare 16 million cells each, in 6 KB.
    {"dims.xls",
     [] {
         QFile f(QStringLiteral(VIMBO_SOURCE_DIR "/tests/core/data/reader.xls"));
         return f.open(QIODevice::ReadOnly) ? books::declaringMillions(f.readAll()) : QByteArray();
     },
     0, "값이 있는 셀이 너무 많습니다 (최대 2,000,000개)"},
    // The same declaring three million shared strings.
    {"strings.xls",
     [] {
         QFile f(QStringLiteral(VIMBO_SOURCE_DIR "/tests/core/data/reader.xls"));
         return f.open(QIODevice::ReadOnly) ? books::declaringStrings(f.readAll(), 3000000)
                                            : QByteArray();
     },
     0, "값이 있는 셀이 너무 많습니다 (최대 2,000,000개)"},
    // One shared string of 20,000,000 characters in runs, a 3 MB file: never
    // built whole, refused at the cell that names it.
    {"longtext.xlsx",
     [] {
         const QByteArray run = "<r><t>" + QByteArray(1000, 'x') + "</t></r>";
         return books::bookOf(books::sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                              books::deflated({}, "<sst><si>", run, 20000, "</si></sst>"));
     },
     0, "A1 셀의 글자가 너무 깁니다 (최대 32,767자)"},
    // A row number beyond the integers is no row to read as the next one.
    {"rownumber.xlsx",
     [] { return books::bookOf(books::sheetOf("<row r=\"4294967297\"><c><v>1</v></c></row>")); }, 0,
     "손상된 통합문서입니다."},
    // Elements nested a thousand deep: no sheet is, and a part of nothing
    // else would hold millions of open names.
    {"deep.xlsx",
     [] {
         return books::bookOf(books::sheetOf("<row r=\"1\">" + QByteArray("<a>").repeated(1000) +
                                             QByteArray("</a>").repeated(1000) + "</row>"));
     },
     0, "손상된 통합문서입니다."},
    {"zero.xlsx", [] { return QByteArray(); }, 0, "빈 파일입니다."},
    {"cut.xlsx", [] { return realBook().left(realBook().size() / 2); }, 0,
     "손상된 통합문서입니다."},
    {"csv.xlsx", [] { return u("고객/거래처,총미수금\n가나상사,1000\n").toUtf8(); }, 0,
     "엑셀 통합문서(.xlsx, .xls)가 아닙니다."},
    {"unclosed.xlsx",
     [] {
         return books::bookOf(
             books::deflated({}, books::kSheetHead + "<row r=\"1\"><c><v>1</v></row>", {}, 0, {}));
     },
     0, "손상된 통합문서입니다."},
    {"doctype.xlsx",
     [] {
         return books::bookOf(books::deflated(
             {}, "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + books::kSheetHead, {}, 0,
             books::kSheetTail));
     },
     0, "손상된 통합문서입니다."},
};

QString refusal(const QString& path, const char* reason) {
    return u("[ 엑셀파일 확인 ] ") + QFileInfo(path).fileName() + u(": ") + u(reason);
}

// This program again, running one test of its own with `variable` set to
// value; what it printed, and a failure of its own when it did not end well.
QByteArray runChild(const char* test, const char* variable, const QString& value) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    EXPECT_TRUE(child.waitForStarted(30000));
    if (!child.waitForFinished(600000)) child.kill();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    return child.readAll();
}

// Writes every book of the table into dir.
void writeBooks(const QString& dir) {
    for (const Book& b : kBooks)
        ASSERT_TRUE(books::writeFile(dir + QLatin1Char('/') + QLatin1String(b.file), b.make()))
            << b.file;
}

}  // namespace

TEST(HostileBooks, EachIsReadOrRefusedNamingTheFileAndTheReason) {
    QTemporaryDir dir;
    writeBooks(dir.path());
    for (const Book& b : kBooks) {
        SCOPED_TRACE(b.file);
        const QString path = dir.filePath(QLatin1String(b.file));
        QElapsedTimer clock;
        clock.start();
        try {
            const excel::Sheet s = excel::readFirstSheet(path);
            EXPECT_EQ(b.reason, nullptr) << "read";
            EXPECT_EQ(s.cellCount(), b.cells);
        } catch (const excel::ReadError& e) {
            ASSERT_NE(b.reason, nullptr) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().startsWith(refusal(path, b.reason)))
                << e.userMessage().toStdString();
        }
        std::printf("%-14s %6lld KB  %5lld ms\n", b.file,
                    static_cast<long long>(QFileInfo(path).size() / 1024),
                    static_cast<long long>(clock.elapsed()));
    }
    // The cells of the last column stand where they were written.
    const excel::Sheet s = excel::readFirstSheet(dir.filePath(QStringLiteral("xfd2000.xlsx")));
    EXPECT_EQ(s.columnCount(), 16384);
    EXPECT_EQ(s.at(1999, 16383).toText(), QStringLiteral("2000"));
    EXPECT_TRUE(s.at(1999, 16382).isEmpty());
    EXPECT_EQ(excel::dataRows(s).size(), 1999u);
}

// Each ceiling, met by a book just past it under a small limit.
TEST(HostileBooks, EveryCeilingRefusesTheBookJustPastIt) {
    QTemporaryDir dir;
    auto limits = [](auto change) {
        excel::Limits l;
        change(l);
        return l;
    };
    QByteArray strings = "<sst>";
    for (int i = 0; i < 10; ++i) strings += "<si><t>" + QByteArray(100, char('a' + i)) + "</t></si>";
    strings += "</sst>";
    // Text that packs about as large as it is: no ratio ceiling comes first.
    QByteArray noise;
    for (quint32 x = 7; noise.size() < (1 << 20) + 10;) {
        x = x * 1103515245u + 12345u;
        noise += char('A' + (x >> 16) % 26);
    }
    struct Case {
        const char* what;
        QByteArray book;
        excel::Limits limits;
        const char* reason;
    } cases[] = {
        {"rows", books::bookOf(books::sheetOf(books::rowsAt("A", 11))),
         limits([](excel::Limits& l) { l.rows = 10; }), "값이 있는 행이 너무 많습니다 (최대 10행)"},
        {"cells",
         books::bookOf(books::sheetOf("<row r=\"1\">" +
                                      QByteArray("<c><v>1</v></c>").repeated(101) + "</row>")),
         limits([](excel::Limits& l) { l.cells = 100; }),
         "값이 있는 셀이 너무 많습니다 (최대 100개)"},
        {"shared strings",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>"), strings),
         limits([](excel::Limits& l) { l.textCharacters = 999; }),
         "글자가 너무 많습니다 (최대 999자)"},
        {"inline strings",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>" +
                                      QByteArray(600, 'x') +
                                      "</t></is></c><c t=\"inlineStr\"><is><t>" +
                                      QByteArray(600, 'y') + "</t></is></c></row>")),
         limits([](excel::Limits& l) { l.textCharacters = 1000; }),
         "글자가 너무 많습니다 (최대 1,000자)"},
        // 28 characters in the shared strings of an .xls, 23 of them in its
        // first sheet's cells: refused before the library holds them.
        {"an .xls's shared strings",
         [] {
             QFile f(QStringLiteral(VIMBO_SOURCE_DIR "/tests/core/data/reader.xls"));
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         }(),
         limits([](excel::Limits& l) { l.textCharacters = 27; }),
         "글자가 너무 많습니다 (최대 27자)"},
        {"one cell of a megabyte",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + noise +
                                      "</t></is></c></row>")),
         excel::Limits{}, "한 셀의 내용이 너무 깁니다 (최대 1MB)"},
        {"a part past its size", books::bookOf(books::sheetOf(books::rowsAt("C", 40000))),
         limits([](excel::Limits& l) { l.partBytes = 1 << 20; }),
         "파일 안의 시트가 너무 큽니다 (최대 1MB)"},
        {"a file past its size",
         books::bookOf(
             books::stored({}, books::kSheetHead + books::rowsAt("C", 40000) + books::kSheetTail)),
         limits([](excel::Limits& l) { l.fileBytes = 1 << 20; }), "파일이 너무 큽니다. (최대 1MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("limit.xlsx"));
        ASSERT_TRUE(books::writeFile(path, c.book));
        try {
            excel::readFirstSheet(path, c.limits);
            ADD_FAILURE() << "read";
        } catch (const excel::ReadError& e) {
            EXPECT_EQ(e.userMessage(), refusal(path, c.reason)) << e.userMessage().toStdString();
        }
        // The default ceilings hold every one but the cell of a megabyte.
        if (std::string_view(c.what) != "one cell of a megabyte") {
            EXPECT_NO_THROW(excel::readFirstSheet(path));
        }
    }
}

// A cell's text stays within the spreadsheet's own limit wherever it stands
// (inline, in runs, a formula's result, a shared string a cell names); a
// number a double cannot hold is read as its text; a row number that is no
// row refuses the book.
TEST(HostileBooks, CellTextsNumbersAndRowNumbersAtTheirLimits) {
    QTemporaryDir dir;
    const QByteArray limit(32767, 'a'), past(32768, 'b'), half(20000, 'c');
    auto row = [](int r, const QByteArray& cells) {
        return books::sheetOf("<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>");
    };
    auto inlineAt = [](const char* ref, const QByteArray& body) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is>" + body + "</is></c>";
    };
    const QByteArray strings = "<sst><si><t>가나</t></si><si><t>" + past + "</t></si><si><t>" +
                               limit + "</t><rPh><t>가나다</t></rPh></si></sst>";
    struct Case {
        const char* what;
        QByteArray book;
        const char* reason;  // nullptr: read
        int row = 0, column = 0;
        QString text = {};  // what the cell at (row, column) reads as
    } cases[] = {
        {"a cell of 32,767 characters",
         books::bookOf(row(5, inlineAt("C5", "<t>" + limit + "</t>"))), nullptr, 4, 2,
         QString::fromLatin1(limit)},
        {"one more", books::bookOf(row(5, inlineAt("C5", "<t>" + past + "</t>"))),
         "C5 셀의 글자가 너무 깁니다 (최대 32,767자)"},
        {"runs that pass it together",
         books::bookOf(
             row(2, inlineAt("B2", "<r><t>" + half + "</t></r><r><t>" + half + "</t></r>"))),
         "B2 셀의 글자가 너무 깁니다 (최대 32,767자)"},
        {"a formula's text",
         books::bookOf(
             row(2, "<c r=\"B2\" t=\"str\"><f>REPT(\"b\",32768)</f><v>" + past + "</v></c>")),
         "B2 셀의 글자가 너무 깁니다 (최대 32,767자)"},
        {"a shared string past it that no cell names",
         books::bookOf(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>"), strings), nullptr, 0, 0,
         QStringLiteral("가나")},
        {"a shared string at it, its phonetic run left out",
         books::bookOf(row(1, "<c r=\"A1\" t=\"s\"><v>2</v></c>"), strings), nullptr, 0, 0,
         QString::fromLatin1(limit)},
        {"a shared string past it that D7 names",
         books::bookOf(row(7, "<c r=\"A7\" t=\"s\"><v>0</v></c><c r=\"D7\" t=\"s\"><v>1</v></c>"),
                       strings),
         "D7 셀의 글자가 너무 깁니다 (최대 32,767자)"},
        {"a number past a double", books::bookOf(row(1, "<c r=\"A1\"><v>1e309</v></c>")), nullptr,
         0, 0, QStringLiteral("1e309")},
        {"a negative one", books::bookOf(row(1, "<c r=\"A1\"><v>-1E+400</v></c>")), nullptr, 0, 0,
         QStringLiteral("-1E+400")},
        {"no number at all", books::bookOf(row(1, "<c r=\"A1\"><v>12abc</v></c>")),
         "손상된 통합문서입니다."},
        {"row 0", books::bookOf(row(0, "<c><v>1</v></c>")), "손상된 통합문서입니다."},
        {"a row past the sheet's last", books::bookOf(row(1048577, "<c><v>1</v></c>")),
         "손상된 통합문서입니다."},
        {"a row number past the integers",
         books::bookOf(books::sheetOf("<row r=\"99999999999999999999\"><c><v>1</v></c></row>")),
         "손상된 통합문서입니다."},
        {"a row without its number follows the one before",
         books::bookOf(
             books::sheetOf("<row r=\"3\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")),
         nullptr, 3, 0, QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("cell.xlsx"));
        ASSERT_TRUE(books::writeFile(path, c.book));
        try {
            const excel::Sheet s = excel::readFirstSheet(path);
            ASSERT_EQ(c.reason, nullptr) << "read";
            EXPECT_EQ(s.at(c.row, c.column).toText(), c.text);
        } catch (const excel::ReadError& e) {
            ASSERT_NE(c.reason, nullptr) << e.userMessage().toStdString();
            EXPECT_EQ(e.userMessage(), refusal(path, c.reason)) << e.userMessage().toStdString();
        }
    }
}

// The importer refuses a number no double holds by its row and title, and
// writes nothing.
TEST(HostileBooks, ANumberPastADoubleIsRefusedAtItsRowAndTitle) {
    test::ensureApp("hostile_books");
    test::TestDb db;
    QTemporaryDir dir;
    const QStringList titles = dataimport::customerImportTitles();
    QByteArray head = "<row r=\"1\">", data = "<row r=\"2\">";
    for (const QString& t : titles) {
        head += "<c t=\"inlineStr\"><is><t>" + t.toUtf8() + "</t></is></c>";
        if (t == u("고객/거래처"))
            data += "<c t=\"inlineStr\"><is><t>가나상사</t></is></c>";
        else if (t == u("총미수금"))
            data += "<c><v>1e309</v></c>";
        else
            data += "<c/>";
    }
    const QString path = dir.filePath(QStringLiteral("customers.xlsx"));
    ASSERT_TRUE(
        books::writeFile(path, books::bookOf(books::sheetOf(head + "</row>" + data + "</row>"))));
    const QString before =
        QString::number(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")).toInt());
    try {
        dataimport::importCustomers(db.dm(), excel::readFirstSheet(path));
        ADD_FAILURE() << "imported";
    } catch (const excel::ImportCheckError& e) {
        EXPECT_TRUE(e.userMessage().startsWith(u("[ 자료확인 ] 엑셀 2행 '총미수금': ")))
            << e.userMessage().toStdString();
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("1e309")));
    }
    EXPECT_EQ(
        QString::number(db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")).toInt()),
        before);
}

// In the child: one book read, its cells or refusal and the process's peak
// resident memory printed.
TEST(HostileBooksChild, ReadsOneBook) {
    const QString path = qEnvironmentVariable("VIMBO_LARGEST_BOOK");
    if (path.isEmpty()) GTEST_SKIP() << "started by HostileBooks.TheLargestBooksAreReadWithin300MB";
    QString outcome;
    try {
        outcome = QStringLiteral("cells %1").arg(excel::readFirstSheet(path).cellCount());
    } catch (const excel::ReadError& e) {
        outcome = e.userMessage();
    }
    std::printf("outcome: %s\npeak_kb: %ld\n", outcome.toUtf8().constData(),
                books::statusKb("VmHWM:"));
}

TEST(HostileBooks, TheLargestBooksAreReadWithin300MB) {
    QTemporaryDir dir;
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared strings" : "inline texts");
        const QString path = dir.filePath(QStringLiteral("largest.xlsx"));
        ASSERT_TRUE(books::writeFile(path, books::largestBook(shared)));
        ASSERT_LE(QFileInfo(path).size(), excel::Limits{}.fileBytes);
        const QString out = QString::fromUtf8(
            runChild("HostileBooksChild.ReadsOneBook", "VIMBO_LARGEST_BOOK", path));
        std::printf(
            "%s: %lld MB file\n%s", shared ? "shared" : "inline",
            static_cast<long long>(QFileInfo(path).size() >> 20),
            out.section(QStringLiteral("outcome:"), 1).prepend("outcome:").toUtf8().constData());
        EXPECT_TRUE(out.contains(QStringLiteral("outcome: cells 2000000"))) << out.toStdString();
        const QRegularExpressionMatch peak =
            QRegularExpression(QStringLiteral("peak_kb: (\\d+)")).match(out);
        ASSERT_TRUE(peak.hasMatch()) << out.toStdString();
        EXPECT_LE(peak.captured(1).toLong(), 300l * 1024);
    }
}

// In the child: the books through the customer import window, under a
// memory limit of 200 MB above what the process holds before the first.
TEST(HostileBooksChild, ThroughTheImportWindow) {
    const QString folder = qEnvironmentVariable("VIMBO_HOSTILE_BOOKS");
    if (folder.isEmpty()) GTEST_SKIP() << "started by HostileBooks.ThroughTheImportWindowUnderAMemoryLimit";
    test::ensureApp("hostile_books");
    test::TestDb db;
    test::MessageRecorder messages;
    registerDataImportWindows();
    TGoGaek_Excel_Load_Form w;
    w.show();
    auto counts = [&] {
        return db.conn()
            .select(QStringLiteral("SELECT (SELECT COUNT(*) FROM GOGAEK), (SELECT COUNT(*) FROM "
                                   "PANMAETOP) FROM RDB$DATABASE"))
            .rows[0];
    };
    const db::Row before = counts();
    // A first read sets up what every read uses; the limit counts from there.
    w.loadWorkbook(folder + QStringLiteral("/xfd2000.xlsx"));
    const rlim_t headroom = rlim_t(200) << 20;
    const rlimit limit{rlim_t(books::statusKb("VmSize:")) * 1024 + headroom, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    const long rssBefore = books::statusKb("VmRSS:");
    for (const Book& b : kBooks) {
        SCOPED_TRACE(b.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(b.file);
        messages.messages.clear();
        QElapsedTimer clock;
        clock.start();
        const bool read = w.loadWorkbook(path);
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(read, b.reason == nullptr);
        if (b.reason) {
            ASSERT_EQ(messages.messages.size(), 1);
            EXPECT_TRUE(messages.messages[0].startsWith(u("[ 자료읽기에러 ]")));
            EXPECT_TRUE(messages.messages[0].contains(refusal(path, b.reason)))
                << messages.messages[0].toStdString();
        }
        // The import of what was read (or of nothing) writes nothing: these
        // books have none of the titles.
        w.RzBitBtn1->click();
        EXPECT_EQ(counts(), before);
        std::printf("%-14s %5lld ms, peak %ld MB above the start\n", b.file,
                    static_cast<long long>(ms), (books::statusKb("VmHWM:") - rssBefore) / 1024);
        // Only a hang fails here; the speed is checked on a quiet machine.
        EXPECT_LT(ms, 60000);
        if (test::timingChecks() && QFileInfo(path).size() <= (1 << 20)) {
            EXPECT_LT(ms, 2000);
        }
    }
    w.close();
}

TEST(HostileBooks, ThroughTheImportWindowUnderAMemoryLimit) {
    QTemporaryDir dir;
    writeBooks(dir.path());
    const QByteArray out =
        runChild("HostileBooksChild.ThroughTheImportWindow", "VIMBO_HOSTILE_BOOKS", dir.path());
    std::printf("%s", out.constData());
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
