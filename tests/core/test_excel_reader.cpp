// The Excel reader on workbooks made in the test: one written with the Excel
// writer's library in this same process (its zip code must not clash with the
// reader's), one zipped by hand with phonetic runs and inline strings, and
// damaged files.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/excel/excelreader.h"
#include "core/excel/sheetwriter.h"
#include "support/timing.h"
#include "support/zipwrite.h"

using namespace vimbo;
using excel::Cell;

namespace {

// Two tests lean on this workbook: one checks its cells one by one, the other cuts its bytes in
// half to get a damaged file. Rows and columns count from 0 in the writer's calls, so (1, 3) is
// D2. A changed cell here needs the matching expectation changed too.
QString written(const QTemporaryDir& dir) {
    const QString path = dir.filePath("partners.xlsx");
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "거래처");
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    lxw_format* customDate = workbook_add_format(wb);
    // The quoted year, month and day words are literal text around the y, m and d codes, and the
    // bracketed part is a locale tag. The reader has to see a date through both.
    format_set_num_format(customDate, "[$-412]yyyy\"년\" m\"월\" d\"일\"");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0");
    worksheet_write_string(ws, 0, 0, "고객/거래처", nullptr);
    worksheet_write_string(ws, 0, 1, "총미수금", nullptr);
    worksheet_write_string(ws, 0, 2, "등록일", nullptr);
    worksheet_write_string(ws, 0, 3, "합계", nullptr);
    worksheet_write_string(ws, 0, 4, "메모", nullptr);
    worksheet_write_string(ws, 1, 0, "가나상사", nullptr);
    worksheet_write_number(ws, 1, 1, 1500000, money);
    // The fields run year, month, day, hour, minute, second. This one is at midnight and is
    // expected back as a bare date, while dt2 carries 18:30 and is expected back with its time.
    lxw_datetime dt = {2024, 3, 5, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 2, &dt, dateFmt);
    // The library does not calculate formulas; it stores the result handed to it. So 3000000,
    // twice the 1500000 in B2, is given here for the reader to find.
    worksheet_write_formula_num(ws, 1, 3, "=B2*2", nullptr, 3000000);
    // Row 3: a gap at column B and C.
    worksheet_write_string(ws, 2, 0, "똠방각하 😀", nullptr);
    lxw_datetime dt2 = {2023, 12, 31, 18, 30, 0};
    worksheet_write_datetime(ws, 2, 3, &dt2, customDate);
    worksheet_write_number(ws, 2, 4, 1234.5, nullptr);
    // Row 4 holds only its fifth cell, which makes the sheet four rows long and leaves A4 to be
    // read as empty.
    worksheet_write_boolean(ws, 3, 4, 1, nullptr);
    // A second sheet whose text must not turn up, since only the first sheet is read.
    lxw_worksheet* second = workbook_add_worksheet(wb, "두번째");
    worksheet_write_string(second, 0, 0, "읽지 않음", nullptr);
    // Closing is what writes the file and frees the workbook, so the path is of no use before it.
    // The check is an EXPECT because gtest's ASSERT macros return nothing and cannot stand in a
    // function that returns a value.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

QByteArray xml(const char* s) { return QByteArray(s); }

// A workbook whose first sheet is not sheet1.xml, with phonetic runs in the
// shared strings, an inline string, a custom date format and cells without
// references.
QString handZipped(const QTemporaryDir& dir) {
    const QString path = dir.filePath("hand.xlsx");
    // The order of the sheet elements decides which sheet is first, not sheetId or the part's
    // name: the first one here has sheetId 2 and leads through rId7 to list.xml.
    const QByteArray workbook =
        xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"목록\" sheetId=\"2\" r:id=\"rId7\"/>"
            "<sheet name=\"다른\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // One target is relative to the xl folder and another starts at the root of the zip, so both
    // forms have to resolve. The shared strings sit in strs.xml, a name that can only be learned
    // from this part.
    const QByteArray rels = xml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"/xl/worksheets/list.xml\"/>"
        "<Relationship Id=\"rId9\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"strs.xml\"/>"
        "<Relationship Id=\"rId10\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>");
    // Cells point at these entries by position. Entry 0 must come out without its phonetic
    // reading, and entry 1 joins two runs, the second starting with a space that has to survive:
    // "서울" and " 상회" give "서울 상회".
    const QByteArray strings =
        xml("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>東京商事</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh>"
            "<phoneticPr fontId=\"1\"/></si>"
            "<si><r><t>서울</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 상회</t></r>"
            "<rPh sb=\"0\" eb=\"1\"><t>ソウル</t></rPh></si></sst>");
    // A cell's s attribute is an index into cellXfs, not a format number: s=1 leads to the custom
    // format 164, s=2 to the built-in date format 14, s=3 to format 165. In 165 the letters dd
    // stand inside quotes, so they are literal text before a plain number.
    const QByteArray styles =
        xml("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yy&quot;/&quot;mm&quot;/"
            "&quot;dd\"/><numFmt numFmtId=\"165\" formatCode=\"&quot;dd&quot;#,##0\"/></numFmts>"
            "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
            "<xf numFmtId=\"165\"/></cellXfs></styleSheet>");
    // The cells of row 1 have no reference and take their columns from their order, A to C. Row 2
    // is left out and row 3 skips B, so there the references alone place the cells. E3 keeps a
    // formula together with its text result.
    const QByteArray sheet = xml(
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>"
        "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
        "<c t=\"inlineStr\"><is><t>인라인</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45000</v></c><c r=\"C3\" s=\"2\"><v>45000.75</v></c>"
        "<c r=\"D3\" s=\"3\"><v>77</v></c><c r=\"E3\" t=\"str\"><f>A1&amp;\"x\"</f><v>계산</v></c>"
        "</row></sheetData></worksheet>");
    // This goes into sheet1.xml as a decoy: a reader that picks the sheet by file name instead of
    // by relationship would return "wrong".
    const QByteArray other =
        xml("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>wrong</t></is></c></row>"
            "</sheetData></worksheet>");
    EXPECT_TRUE(test::makeZip(path, {{"xl/workbook.xml", workbook},
                                     {"xl/_rels/workbook.xml.rels", rels},
                                     {"xl/strs.xml", strings},
                                     {"xl/styles.xml", styles},
                                     {"xl/worksheets/sheet1.xml", other},
                                     {"xl/worksheets/list.xml", sheet}}));
    return path;
}

}  // namespace

TEST(ExcelReader, ReadsTheFirstSheetWrittenByTheWriterInTheSameProcess) {
    QTemporaryDir dir;
    // The reader runs only after written() has closed the workbook, so both libraries' zip code is
    // used one after the other in this process.
    const excel::Sheet s = excel::readFirstSheet(written(dir));
    EXPECT_EQ(s.name, "거래처");
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.at(0, 0).toText(), "고객/거래처");
    EXPECT_EQ(s.at(1, 0).toText(), "가나상사");
    EXPECT_EQ(s.at(1, 1).kind, Cell::Kind::Number);
    // The cell is formatted with thousands separators, but the text is the bare number without
    // them.
    EXPECT_EQ(s.at(1, 1).toText(), "1500000");
    EXPECT_EQ(s.at(1, 2).kind, Cell::Kind::Date);
    EXPECT_EQ(s.at(1, 2).toText(), "2024-03-05");
    EXPECT_EQ(s.at(1, 3).toText(), "3000000");  // the formula's stored result
    EXPECT_EQ(s.at(2, 0).toText(), "똠방각하 😀");
    EXPECT_TRUE(s.at(2, 1).isEmpty());
    EXPECT_TRUE(s.at(2, 2).isEmpty());
    EXPECT_EQ(s.at(2, 3).kind, Cell::Kind::Date);  // a custom date format with a locale tag
    EXPECT_EQ(s.at(2, 3).toText(), "2023-12-31 18:30:00");
    EXPECT_EQ(s.at(2, 4).toText(), "1234.5");
    EXPECT_EQ(s.at(3, 4).toText(), "TRUE");
    EXPECT_TRUE(s.at(3, 0).isEmpty());
    // A position far outside the sheet gives an empty cell instead of failing, so callers may ask
    // for columns a short row does not have.
    EXPECT_TRUE(s.at(99, 99).isEmpty());
}

TEST(ExcelReader, ReadsWhatTheProgramsGridExportWrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    {
        // The kinds go by column, in the order the values of each row are given below. The title
        // row is text in all three, the number and date columns included.
        excel::SheetWriter w(path, {excel::ColumnKind::Text, excel::ColumnKind::Number,
                                    excel::ColumnKind::Date});
        w.writeTitles({"거래처", "총미수금", "등록일"});
        w.writeRow({QString("가나상사"), 1500000.0, QDateTime(QDate(2024, 5, 2), QTime(0, 0))});
        // "0123" stands in a text column and must keep its leading zero on the way back. The null
        // value in the date column must come back as an empty cell.
        w.writeRow({QString("0123"), -20000.5, QVariant()});
        // The file is finished here, and the writer is gone at the end of the block, before the
        // reader opens the same path.
        w.close();
    }
    const excel::Sheet s = excel::readFirstSheet(path);
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.at(0, 2).toText(), "등록일");
    EXPECT_EQ(s.at(1, 0).toText(), "가나상사");
    EXPECT_EQ(s.at(1, 1).toText(), "1500000");
    EXPECT_EQ(s.at(1, 2).toText(), "2024-05-02");
    EXPECT_EQ(s.at(2, 0).toText(), "0123");
    EXPECT_EQ(s.at(2, 1).toText(), "-20000.5");
    EXPECT_TRUE(s.at(2, 2).isEmpty());
}

TEST(ExcelReader, HandZippedWorkbookWithPhoneticRunsAndInlineStrings) {
    QTemporaryDir dir;
    const excel::Sheet s = excel::readFirstSheet(handZipped(dir));
    EXPECT_EQ(s.name, "목록");
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.at(0, 0).toText(), "東京商事");
    EXPECT_EQ(s.at(0, 1).toText(), "서울 상회");
    EXPECT_EQ(s.at(0, 2).toText(), "인라인");
    EXPECT_TRUE(s.at(1, 0).isEmpty());  // the missing row 2
    // Excel stores a date as a count of days: 45000 is 2023-03-15. In C3 the fraction .75 is three
    // quarters of a day, hence 18:00:00 on the same date.
    EXPECT_EQ(s.at(2, 0).toText(), "2023-03-15");
    EXPECT_TRUE(s.at(2, 1).isEmpty());
    EXPECT_EQ(s.at(2, 2).toText(), "2023-03-15 18:00:00");
    EXPECT_EQ(s.at(2, 3).kind, Cell::Kind::Number);  // "dd" in quotes is no date
    EXPECT_EQ(s.at(2, 4).toText(), "계산");
}

TEST(ExcelReader, Excel97WorkbookWithADateAndAFormula) {
    // The workbook is a fixed file in the source tree, found through a path compiled into the
    // test, so the test needs that tree in place when it runs.
    const excel::Sheet s = excel::readFirstSheet(VIMBO_SOURCE_DIR "/tests/core/data/reader.xls");
    EXPECT_EQ(s.name, "거래처");
    ASSERT_GE(s.rowCount(), 3);
    EXPECT_EQ(s.at(0, 0).toText(), "고객/거래처");
    EXPECT_EQ(s.at(1, 0).toText(), "가나상사");
    EXPECT_EQ(s.at(1, 1).toText(), "1500000");
    EXPECT_EQ(s.at(1, 2).kind, Cell::Kind::Date);
    EXPECT_EQ(s.at(1, 2).toText(), "2024-03-05");
    EXPECT_TRUE(s.at(1, 3).isEmpty());  // formula cells of .xls come back empty
    EXPECT_EQ(s.at(2, 0).toText(), "똠방각하");
    EXPECT_TRUE(s.at(2, 1).isEmpty());
    EXPECT_EQ(s.at(2, 3).toText(), "1234.5");
}

TEST(ExcelReader, DamagedFilesThrowReadError) {
    QTemporaryDir dir;
    const QString good = written(dir);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The whole good workbook is held in memory so that a piece of it can be written out under
    // another name. A zip keeps its directory at the end, so the first half alone has lost it.
    const QByteArray bytes = in.readAll();
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"cut.xlsx", bytes.left(bytes.size() / 2)},
        {"text.xls", "고객/거래처,총미수금\n가,1\n"},
        {"empty.xlsx", ""},
        {"noise.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x7f')},
        // An encrypted workbook is an OLE2 container, not a zip.
        {"encrypted.xlsx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 0)},
    };
    // Each file is closed before it is read, so the reader sees the full content. The case's name
    // is printed on failure because the loop does not stop at the first one.
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        EXPECT_THROW(excel::readFirstSheet(path), excel::ReadError) << c.name;
    }
    // A file that does not exist ends in the same error type as a damaged one.
    EXPECT_THROW(excel::readFirstSheet(dir.filePath("none.xlsx")), excel::ReadError);
    // A damaged sheet part inside a sound zip.
    const QString badXml = dir.filePath("badxml.xlsx");
    // The sheet's XML breaks off after a complete row, with sheetData and worksheet left open. The
    // reader must throw instead of handing back the one row it could already have read.
    ASSERT_TRUE(test::makeZip(
        badXml, {{"xl/workbook.xml",
                  "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets>"
                  "</workbook>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Target=\"s.xml\"/></Relationships>"},
                 {"xl/s.xml", "<worksheet><sheetData><row><c><v>1</v></row>"}}));
    EXPECT_THROW(excel::readFirstSheet(badXml), excel::ReadError);
}

TEST(ExcelReader, TwentyThousandRowsOfThirtyColumnsUnderThreeSeconds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xlsx");
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and writes it out when a later
    // one begins. The cells must therefore be written row by row, as the loops below do; going
    // column by column would lose data.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < 20000; ++r)
        for (int c = 0; c < 30; ++c) {
            // Odd columns hold numbers and even ones text, so half of the 600000 cells are
            // strings. The last cell, row 19999 and column 29, is a number: 19999 * 31 + 29 =
            // 619998.
            if (c % 2)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 31 + c, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                       QStringLiteral("거래처%1").arg(r).toUtf8().constData(),
                                       nullptr);
        }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    // The clock starts after the workbook is closed, so the time covers reading alone and not the
    // making of the file.
    QElapsedTimer t;
    t.start();
    const excel::Sheet s = excel::readFirstSheet(path);
    const qint64 ms = t.elapsed();
    std::printf("reader: 20000 x 30 cells in %lld ms\n", static_cast<long long>(ms));
    ASSERT_EQ(s.rowCount(), 20000);
    EXPECT_EQ(s.at(19999, 29).toText(), QString::number(19999 * 31 + 29));
    // The time is printed on every run but held to the limit only where timing checks are switched
    // on; the row count and the last cell are checked regardless.
    if (test::timingChecks()) {
        EXPECT_LT(ms, 3000);
    }
}
