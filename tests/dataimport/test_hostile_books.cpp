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
#include <QTemporaryDir>

#include "core/excel/excelreader.h"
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
    {"xfd2000.xlsx", [] { return books::bookOf(books::sheetOf(books::rowsAt("XFD", 2000))); },
     2000, nullptr},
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
        {"cells", books::bookOf(books::sheetOf("<row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(101) + "</row>")),
         limits([](excel::Limits& l) { l.cells = 100; }), "값이 있는 셀이 너무 많습니다 (최대 100개)"},
        {"shared strings",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>"), strings),
         limits([](excel::Limits& l) { l.textCharacters = 999; }), "글자가 너무 많습니다 (최대 999자)"},
        {"inline strings",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + QByteArray(600, 'x') +
                                      "</t></is></c><c t=\"inlineStr\"><is><t>" + QByteArray(600, 'y') +
                                      "</t></is></c></row>")),
         limits([](excel::Limits& l) { l.textCharacters = 1000; }), "글자가 너무 많습니다 (최대 1,000자)"},
        {"one cell of a megabyte",
         books::bookOf(books::sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + noise + "</t></is></c></row>")),
         excel::Limits{}, "한 셀의 내용이 너무 깁니다 (최대 1MB)"},
        {"a part past its size", books::bookOf(books::sheetOf(books::rowsAt("C", 40000))),
         limits([](excel::Limits& l) { l.partBytes = 1 << 20; }), "파일 안의 시트가 너무 큽니다 (최대 1MB)"},
        {"a file past its size",
         books::bookOf(books::stored({}, books::kSheetHead + books::rowsAt("C", 40000) + books::kSheetTail)),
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
        EXPECT_LT(ms, 20000);
        if (test::timingChecks() && QFileInfo(path).size() <= (1 << 20)) {
            EXPECT_LT(ms, 2000);
        }
    }
    w.close();
}

TEST(HostileBooks, ThroughTheImportWindowUnderAMemoryLimit) {
    QTemporaryDir dir;
    writeBooks(dir.path());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIMBO_HOSTILE_BOOKS"), dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=HostileBooksChild.ThroughTheImportWindow")});
    ASSERT_TRUE(child.waitForStarted(30000));
    if (!child.waitForFinished(600000)) child.kill();
    const QByteArray out = child.readAll();
    std::printf("%s", out.constData());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
