// Grids and datasets exported to .xlsx workbooks, read back with a reader of
// the tests' own (QuaZip and QXmlStreamReader, in its own process) that shares
// nothing with the writer.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <map>

#include "core/db/codec.h"
#include "core/excel/sheetwriter.h"
#include "core/mainform/mainform.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"

using namespace vimbo;
using vimbo::test::HubDb;

namespace {

struct Cell {
    QString type;  // the cell's t attribute: s, inlineStr, str, n (also when absent)
    QString value;
    QString format;  // its style's number format
};

struct Sheet {
    std::map<QString, Cell> cells;        // "A1" → cell
    std::map<int, QString> columnFormat;  // column from 1 → its number format
    QString name;
    bool hasCell(const QString& ref) const { return cells.count(ref) > 0; }
    // A missing cell gives a shared empty one, so an expectation on it fails with an empty value
    // instead of crashing. It is static because the function returns a reference.
    const Cell& at(const QString& ref) const {
        static const Cell none;
        auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
    // The highest row number in use, not a count of filled rows: "AD101" loses its letters and
    // gives 101. The map sorts references as text, "A9" after "A101", so its last key can't tell.
    // No cells give 0.
    int rows() const {
        int n = 0;
        for (const auto& [ref, c] : cells) {
            const QString digits = QString(ref).remove(QRegularExpression(QStringLiteral("[A-Z]")));
            n = std::max(n, digits.toInt());
        }
        return n;
    }
};

// The workbook as the separate reader prints it (see support/xlsxdump.cpp).
Sheet readSheet(const QString& path) {
    Sheet sheet;
    QProcess p;
    p.start(QStringLiteral(VIMBO_XLSXDUMP), {path});
    // A reader that fails to start or finish leaves the sheet empty, and the caller's expectations
    // then fail.
    if (!p.waitForFinished(60000)) return sheet;
    // Undoes the dump's backslash escapes: backslash and t become a tab, n and r the line
    // characters, and any other character stands for itself, so a doubled backslash becomes one. A
    // lone backslash at the end is kept.
    auto unescape = [](const QString& s) {
        QString out;
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
                out += s[i];
                continue;
            }
            const QChar n = s[++i];
            out += n == QLatin1Char('t')   ? QChar('\t')
                   : n == QLatin1Char('n') ? QChar('\n')
                   : n == QLatin1Char('r') ? QChar('\r')
                                           : n;
        }
        return out;
    };
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The line is split on real tabs first and unescaped per field afterwards, so a tab inside
        // a cell's text can't shift the fields. A line without a known first word, such as the
        // empty one after the last newline, is passed over.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("sheet")) sheet.name = unescape(f.value(1));
        if (f.value(0) == QLatin1String("col")) sheet.columnFormat[f.value(1).toInt()] = f.value(2);
        // The dump gives reference, type, format, value, while Cell wants the value before the
        // format; hence the order 2, 4, 3.
        if (f.value(0) == QLatin1String("cell"))
            sheet.cells[f.value(1)] = {f.value(2), unescape(f.value(4)), f.value(3)};
    }
    return sheet;
}

// A workbook may hold text in any of these forms. What matters is that it isn't a number, since
// "00123" would come back as 123.
bool isString(const Cell& c) {
    return c.type == QLatin1String("s") || c.type == QLatin1String("inlineStr") ||
           c.type == QLatin1String("str");
}

// Exports go to a temporary folder, and the paths handed over for opening are collected in opened
// instead of starting a program. Each test has its own table XL_T, empty until fill() is called.
class GridExcel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        ui::setExcelFolder(out.path());
        opened.clear();
        // The handler captures this fixture, so TearDown() must clear it before the fixture is
        // gone.
        mainFormServices().openFile = [this](const QString& p) {
            opened << p;
            return true;
        };
        // 30 columns: a key, a code, a memo, an amount, a date and 25 texts.
        QStringList cols{"K INTEGER NOT NULL PRIMARY KEY", "CODE VARCHAR(10)",
                         "MEMO BLOB SUB_TYPE 1", "AMOUNT DOUBLE PRECISION", "DAY_ DATE"};
        // The texts are named after their field index, T5 to T29, so T29 is the thirtieth column,
        // AD in the sheet.
        for (int i = 5; i < 30; ++i) cols << QStringLiteral("T%1 VARCHAR(20)").arg(i);
        h.conn().execute(QStringLiteral("CREATE TABLE XL_T (%1)").arg(cols.join(", ")));
    }
    void TearDown() override {
        mainFormServices().openFile = nullptr;
        ui::setExcelFolder(QString());
    }
    // Row 7 carries the awkward values: a code with leading zeros and a memo with a line break.
    // The other rows are plain, with amounts of 1000.5 times K.
    void fill(int rows) {
        for (int k = 1; k <= rows; ++k) {
            QVariantList v{k, k == 7 ? QStringLiteral("00123") : QStringLiteral("C%1").arg(k),
                           k == 7 ? QStringLiteral("첫줄\r\n둘째줄") : QStringLiteral("메모"),
                           1000.5 * k, QDateTime(QDate(2024, 5, 1).addDays(k % 28), QTime())};
            QStringList marks{"?", "?", "?", "?", "?"};
            for (int i = 5; i < 30; ++i) {
                v << QStringLiteral("가%1_%2").arg(k).arg(i);
                marks << QStringLiteral("?");
            }
            h.conn().execute(QStringLiteral("INSERT INTO XL_T VALUES (%1)").arg(marks.join(", ")),
                             v);
        }
    }
    // The dataset takes its rows when it is opened; after a later fill() it has to be reopened.
    db::Dataset& open() {
        db::Dataset& ds = h.ds("Temp_Query1");
        ds.setSelectSql(QStringLiteral("SELECT * FROM XL_T ORDER BY K"));
        ds.open();
        return ds;
    }
    HubDb h;
    QTemporaryDir out;
    QStringList opened;
};

TEST_F(GridExcel, ThirtyColumnsHundredRowsWithAMovedAndAHiddenColumn) {
    fill(100);
    db::Dataset& ds = open();
    ui::TkccxGrid grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    QStringList fields = ds.fieldNames(), titles;
    for (const QString& f : fields) titles << f;
    titles[1] = QStringLiteral("코드|업체코드");  // a two-level title
    grid.setColumns(fields, titles);
    grid.setDataSource(&ds);
    // Numbers keep the grid's display format; dates are dates whatever theirs.
    ds.setDisplayFormat(QStringLiteral("AMOUNT"), QStringLiteral("#,##0.##"));
    ds.setDisplayFormat(QStringLiteral("K"), QStringLiteral("#,##0"));
    ds.setDisplayFormat(QStringLiteral("DAY_"), QStringLiteral("yy-mm-dd"));
    QHeaderView* hv = grid.view()->horizontalHeader();
    // Positions here are visual, while the column numbers of the model stay as they were. The
    // order becomes AMOUNT, K, CODE, MEMO, DAY_, T5 and so on, which puts CODE in C and DAY_ in E.
    hv->moveSection(hv->visualIndex(3), 0);    // AMOUNT first
    grid.view()->setColumnHidden(4, true);     // DAY_ hidden
    grid.sortLocally(0, Qt::DescendingOrder);  // K from 100 down

    ui::Grid_To_Excel(&grid);
    EXPECT_TRUE(grid.isEnabled());
    ASSERT_EQ(opened.size(), 1);
    const Sheet s = readSheet(opened[0]);
    EXPECT_EQ(s.name, QStringLiteral("Sheet1"));
    // A1:AD101 filled, nothing beyond.
    EXPECT_TRUE(s.hasCell(QStringLiteral("A1")));
    // Thirty columns are A to Z and four more, up to AD; a hundred rows and the title row make
    // 101.
    EXPECT_TRUE(s.hasCell(QStringLiteral("AD101")));
    EXPECT_FALSE(s.hasCell(QStringLiteral("AE1")));
    EXPECT_EQ(s.rows(), 101);
    // Titles in the grid's order, the hidden column's too.
    EXPECT_EQ(s.at("A1").value, QStringLiteral("AMOUNT"));
    EXPECT_EQ(s.at("B1").value, QStringLiteral("K"));
    EXPECT_EQ(s.at("C1").value, QStringLiteral("코드|업체코드"));
    EXPECT_EQ(s.at("E1").value, QStringLiteral("DAY_"));
    // Rows follow the grid's sort: K = 100 first, so K = 7 is in row 95.
    EXPECT_EQ(s.at("B2").value, QStringLiteral("100"));
    EXPECT_EQ(s.at("B2").type, QStringLiteral("n"));
    // The row of K = 100: 1000.5 * 100.
    EXPECT_EQ(s.at("A2").value.toDouble(), 100050.0);
    EXPECT_EQ(s.at("B95").value, QStringLiteral("7"));
    EXPECT_TRUE(isString(s.at("C95")));
    EXPECT_EQ(s.at("C95").value, QStringLiteral("00123"));
    // The CR and LF inside the memo come out as a single blank.
    EXPECT_EQ(s.at("D95").value, QStringLiteral("첫줄 둘째줄"));
    EXPECT_EQ(s.at("AD95").value, QStringLiteral("가7_29"));
    // Text columns are formatted "@", dates "yyyy-mm-dd".
    EXPECT_EQ(s.columnFormat.at(3), QStringLiteral("@"));
    EXPECT_EQ(s.at("E2").type, QStringLiteral("n"));
    // DAY_ was given "yy-mm-dd" above, and the export must not take it over.
    EXPECT_EQ(s.at("E2").format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(s.at("A2").format, QStringLiteral("#,##0.##"));
    EXPECT_EQ(s.at("B2").format, QStringLiteral("#,##0"));
    // The last row as well, so the format holds down the whole column.
    EXPECT_EQ(s.at("B101").format, QStringLiteral("#,##0"));
    // The clipboard holds the same as tab-separated lines; the dataset is on its last row.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(94).split('\t').value(2), QStringLiteral("00123"));
    // K = 100 got 1 May plus 100 % 28 = 16 days, which is 17 May. The hidden column is in the
    // clipboard text too.
    EXPECT_EQ(lines.value(1).split('\t').value(4), QStringLiteral("2024-05-17"));
    // recNo() counts from 0, so the last of the hundred rows is 99.
    EXPECT_EQ(ds.recNo(), ds.rowCount() - 1);
}

// The grids' display formats as Excel number formats.
TEST(GridExcelFormats, DisplayFormatsBecomeNumberFormats) {
    // An empty result means the display format gives no number format: dates, a percent format and
    // an empty one. A leading comma gets its "#" in each part, so ",0.##;-,0.##" becomes
    // "#,0.##;-#,0.##".
    struct Case {
        const char* display;
        const char* excel;
    } cases[] = {{"#,##0", "#,##0"},       {"#,##0.##", "#,##0.##"},  {"#,###", "#,###"},
                 {",0.##;-,0.##", "#,0.##;-#,0.##"}, {"yyyy-mm-dd", ""}, {"yy-mm-dd", ""},
                 {"", ""},                 {"0.0%", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(excel::numberPicture(QString::fromLatin1(c.display)), QString::fromLatin1(c.excel))
            << c.display;
}

TEST_F(GridExcel, EmptyDatasetDatasetExportAndFailures) {
    // Opened before any fill(), so the dataset has its thirty fields but no row.
    db::Dataset& ds = open();
    QTableView view;
    auto* model = new db::DatasetModel(&ds, &view);
    view.setModel(model);
    // An empty dataset: the title row only.
    ui::Grid_To_Excel(&view);
    ASSERT_EQ(opened.size(), 1);
    Sheet s = readSheet(opened[0]);
    EXPECT_EQ(s.rows(), 1);
    EXPECT_EQ(s.at("AD1").value, QStringLiteral("T29"));

    // The first n fields of a dataset: labels, else field names; text stays text.
    fill(3);
    // Brings in the three rows inserted since the dataset was opened.
    ds.reopen();
    ds.setDisplayLabel(QStringLiteral("CODE"), QStringLiteral("업체코드"));
    ds.last();
    TMain_Form mf;
    mf.excelConv_2(&ds, 4);
    ASSERT_EQ(opened.size(), 2);
    s = readSheet(opened[1]);
    // Four fields end at D, so DAY_, the fifth, must not appear.
    EXPECT_FALSE(s.hasCell(QStringLiteral("E1")));
    EXPECT_EQ(s.at("A1").value, QStringLiteral("K"));
    EXPECT_EQ(s.at("B1").value, QStringLiteral("업체코드"));
    EXPECT_TRUE(isString(s.at("B2")));
    h.conn().execute(QStringLiteral("UPDATE XL_T SET CODE = '00123' WHERE K = 1"));
    ds.reopen();
    mf.excelConv_2(&ds, 4);
    s = readSheet(opened.last());
    EXPECT_TRUE(isString(s.at("B2")));
    EXPECT_EQ(s.at("B2").value, QStringLiteral("00123"));
    // Row 4 is K = 3, and 1000.5 * 3 is 3001.5.
    EXPECT_EQ(s.at("D4").value.toDouble(), 3001.5);
    EXPECT_EQ(ds.recNo(), 0);

    // A folder that takes no file: the message, the grid usable, no file opened.
    test::MessageRecorder rec;
    // The parent folder doesn't exist either, so no workbook can be created there.
    ui::setExcelFolder(out.path() + QStringLiteral("/missing/deeper"));
    const qsizetype before = opened.size();
    ui::Grid_To_Excel(&view);
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("자료 엑셀전환을 다시 해주시기 바랍니다..")});
    // The dataset export fails in the same folder but has a message of its own.
    mf.excelConv_2(&ds, 4);
    EXPECT_EQ(rec.messages.value(1), QStringLiteral("excel이 설치 되지 않았습니다."));
    EXPECT_EQ(opened.size(), before);

    // Without a program to open it, a message names the file.
    ui::setExcelFolder(out.path());
    // The workbook can be written again; only the opening fails now.
    mainFormServices().openFile = [](const QString&) { return false; };
    ui::Grid_To_Excel(&view);
    ASSERT_EQ(rec.messages.size(), 3);
    EXPECT_TRUE(rec.messages[2].contains(QDir::toNativeSeparators(out.path())));
}

TEST_F(GridExcel, HubButtonExportsTheListOrSaysThereIsNone) {
    customers::registerHubWindows();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("2"));
    h.addCustomer(1, QStringLiteral("가나상사"), {{"SAUP_GOGAEKNAME", "00123"}});
    auto* w = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr, {}));
    ASSERT_TRUE(w);
    w->RzBitBtn5->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("고객_업체 관리_")));
    const Sheet s = readSheet(opened[0]);
    // One title row and a row for each record the hub's list holds.
    EXPECT_EQ(s.rows(), 1 + h.ds("Go_Query1").rowCount());
    bool found = false;
    // Searched over all cells, so the test doesn't depend on where the list shows the name.
    for (const auto& [ref, c] : s.cells) found = found || c.value == QStringLiteral("가나상사");
    EXPECT_TRUE(found);

    test::MessageRecorder rec;
    // With the list's dataset closed, the button must give its message and export nothing, so
    // opened keeps its one entry.
    h.ds("Go_Query1").close();
    w->RzBitBtn5->click();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("[ 자료없음 ] 자료가 없습니다...")});
    EXPECT_EQ(opened.size(), 1);
    // The window shows data of h, so it goes before the fixture closes that database.
    delete w;
}

}  // namespace
