// The product search and the product import from workbooks, on a real
// database: the search's conditions, and the import's columns, its checks of
// the whole sheet and its all-or-nothing write.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/session.h"
#include "core/settings.h"
#include "dataimport/xlsxfixture.h"
#include "products/productimport.h"
#include "products/productsearch.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::products;

namespace {

// Checks the product search and the workbook import by what they leave in, or read from, the
// JAEPUM table. Search tests put rows in directly with SQL, run a set of criteria and compare the
// keys that come back, order included. Import tests build a sheet in memory, write it to a
// temporary workbook, read it back through the program's own reader and pass it to the import,
// then read single columns by product name. The import stamps rows with the user set in the
// session, so the fixture fills that in before a test body runs.
QString u(const char* s) { return QString::fromUtf8(s); }
// The same text as u, but as a QVariant, so text cells can stand beside numeric ones such as
// 1500.0 in one row map.
QVariant t(const char* s) { return QString::fromUtf8(s); }

class SearchAndImport : public ::testing::Test {
  protected:
    // The user name set here is what the import test expects back in LOGIN_NAME, so changing it
    // breaks that check.
    void SetUp() override {
        session().userName = u("김담당");
        session().workingDate = QStringLiteral("2024-05-02");
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
    }
    db::Connection& c() { return db.conn(); }

    // Inserts one product with just the columns a test cares about. Column names go into the SQL
    // text and values go in as parameters. Both lists grow in the same loop, so they stay in step:
    // three extra entries give five columns, five marks and five values.
    void product(int key, const char* name, const QVariantMap& more) {
        QStringList cols{QStringLiteral("JAEPUMCOUNT"), QStringLiteral("JAEPUMNAME")};
        db::Params p{key, u(name)};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            p << it.value();
        }
        c().execute(QStringLiteral("INSERT INTO JAEPUM (%1) VALUES (%2)")
                        .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    p);
    }

    // Runs the real list query in entry order, so the result can be compared as an ordered list.
    // The search test adds its products in rising key order and expects rising keys.
    QList<int> found(const search::Criteria& cr) {
        db::Dataset ds(nullptr, QStringLiteral("found"));
        openProductQuery(c(), ds, search::query(cr, browse::Order::ByEntry));
        QList<int> keys;
        for (int r = 0; r < ds.rowCount(); ++r)
            keys << ds.valueAt(r, ds.fieldIndex(QStringLiteral("JAEPUMCOUNT"))).toInt();
        return keys;
    }

    int count() { return c().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")).toInt(); }

    // A sheet titled as the product list exports it; rows by title.
    test::SheetRows sheet(const std::vector<QVariantMap>& rows, const QString& leaveOut = {}) {
        test::SheetRows out;
        std::vector<QVariant> titles;
        QStringList used;
        // Titles come from the import itself, so the sheet follows its column list. A title left
        // out here is also missing from used, which moves the later columns one place left.
        for (const QString& s : import::productImportTitles())
            if (s != leaveOut) {
                titles.emplace_back(s);
                used << s;
            }
        out.push_back(titles);
        for (const QVariantMap& r : rows) {
            // Cells start as invalid variants, which stand for blank cells, so a row need name
            // just the titles it fills.
            std::vector<QVariant> cells(size_t(used.size()));
            // A key that is not among the used titles is dropped silently. A mistyped title in a
            // test therefore shows up as a blank cell, not as an error here.
            for (auto it = r.begin(); it != r.end(); ++it)
                if (used.contains(it.key())) cells[size_t(used.indexOf(it.key()))] = it.value();
            out.push_back(cells);
        }
        return out;
    }

    // Goes through a real file so that the reader is tested too. The path is the same on each
    // call, which works because the sheet is read before the next one is written.
    excel::Sheet written(const test::SheetRows& rows) {
        const QString path = dir.filePath(QStringLiteral("products.xlsx"));
        EXPECT_TRUE(test::writeXlsx(path, rows));
        return excel::readFirstSheet(path);
    }

    // Finds the row by name, so names must be unique within a test. The column is placed in the
    // SQL text because an identifier cannot be a bound parameter.
    QVariant value(const char* name, const char* column) {
        return c().scalar(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMNAME = ?")
                              .arg(QLatin1String(column)),
                          {u(name)});
    }

    test::TestDb db;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SearchAndImport, SearchConditions) {
    const QString inUse = u("사용"), stopped = u("중지");
    // Products 1 and 2 have part numbers that differ in case alone, while product 3 has X-10. A
    // search for x-1 must find the first two and not the third, which proves equality rather than
    // a prefix match.
    product(1, "볼트 10mm", {{"JAEPUMCODE", "A100"}, {"GUGAEK", "10x20"}, {"COLOR", "X-1"},
                             {"MEMO", "abc memo"}, {"HEUNJAEGO", 5.0}, {"JAE_STOP", inUse}});
    product(2, "너트", {{"JAEPUMCODE", "A150"}, {"GUGAEK", "M10"}, {"COLOR", "x-1"},
                        {"MEMO", "ABC"}, {"JAE_STOP", stopped}});
    product(3, "와셔", {{"JAEPUMCODE", "A200"}, {"GUGAEK", "5"}, {"COLOR", "X-10"},
                        {"HEUNJAEGO", 3.0}, {"BUJOKJAEGO", 7.0}, {"JAE_STOP", inUse}});
    // A stock of -1 is there to show that the stock condition wants more than a nonzero value:
    // product 4 must not appear under stock only.
    product(4, "똠방 나사", {{"GUGAEK", "."}, {"HEUNJAEGO", -1.0}, {"JAE_STOP", inUse},
                             {"JAEGUBUNK1_S", u("공구")}, {"JAEGUBUNK2_S", u("대한")}});
    // Code A201 lies just past the end of the range a100 to a200, so it catches an upper bound
    // that is too loose.
    product(5, "못", {{"JAEPUMCODE", "A201"}, {"BOGUANWICHI", "A-1"}, {"JAE_STOP", inUse}});

    // Builds criteria with stopped products left out, then lets the case change them. The flag is
    // cleared before set runs, so a case can turn it back on.
    auto with = [](auto set) {
        search::Criteria c;
        c.withStopped = false;
        set(c);
        return c;
    };
    const struct {
        const char* what;
        search::Criteria criteria;
        // Expected keys in entry order. For the memo ABC, products 1 and 2 both match whatever the
        // case, but 2 is stopped, so the list is {1} until withStopped is set.
        QList<int> keys;
    } cases[] = {
        {"memo only, stopped left out", with([](auto& c) { c.memo = u("ABC"); }), {1}},
        {"memo of any case, stopped too", with([](auto& c) { c.memo = u("abc"); c.withStopped = true; }), {1, 2}},
        {"code range typed in small letters", with([](auto& c) { c.codeFrom = u("a100"); c.codeTo = u(" a200 "); c.withStopped = true; }), {1, 2, 3}},
        {"size contains 10", with([](auto& c) { c.spec = u("10"); c.withStopped = true; }), {1, 2}},
        {"part number equals X-1", with([](auto& c) { c.partNo = u("x-1"); c.withStopped = true; }), {1, 2}},
        {"stock only, in use", with([](auto& c) { c.stockOnly = true; }), {1, 3}},
        {"shortage only", with([](auto& c) { c.shortageOnly = true; }), {3}},
        {"a name with an extended syllable", with([](auto& c) { c.name = u("똠방"); }), {4}},
        {"category and supplier", with([](auto& c) { c.category = u("공구 "); c.supplier = u("대한"); }), {4}},
        {"location", with([](auto& c) { c.location = u("A-1"); }), {5}},
        {"in use and stopped", search::Criteria{}, {1, 2, 3, 4, 5}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The last case sets no condition at all and is still accepted, because default criteria
        // include stopped products. The same empty criteria without them are refused below.
        EXPECT_EQ(search::check(k.criteria), search::Refusal::None);
        EXPECT_EQ(found(k.criteria), k.keys);
    }
    EXPECT_EQ(search::check(with([](auto&) {})), search::Refusal::NoCriteria);
    EXPECT_EQ(search::check(with([](auto& c) { c.codeFrom = u("A1"); })), search::Refusal::HalfCodeRange);
    // Another condition does not excuse half a code range: the name is filled in here and the
    // refusal stays the same.
    EXPECT_EQ(search::check(with([](auto& c) { c.codeTo = u("A1"); c.name = u("x"); })),
              search::Refusal::HalfCodeRange);
}

TEST_F(SearchAndImport, ImportFillsColumnsDefaultsAndSaveRules) {
    // Clears the categories first, so that the number 4 found later can come from no row but the
    // one inserted next.
    c().execute(QStringLiteral("DELETE FROM JAEPUM_BULU"));
    c().execute(QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (1, 4, ?)"),
                {u("공구")});
    std::vector<QVariantMap> rows(3);
    // Blank prices, a padded barcode and a shortage of 0 that disagrees with the stock figures are
    // deliberate; the checks below show what the import makes of them.
    rows[0] = {{u("품목분류"), t("공구")}, {u("품명"), t("나사")}, {u("규격"), t("M3")},
               {u("매입단가"), t("   ")}, {u("C_단가"), t(" ")}, {u("매출단가"), 1500.0},
               {u("재고부분|현재고"), 12.0}, {u("재고부분|안전재고"), 20.0},
               {u("재고부분|부족재고"), 0.0}, {u("단위"), t("")}, {u("바코드"), t(" 880001 ")}};
    // rows[1] is empty: no row.
    rows[2] = {{u("품명"), t("못")}, {u("매입단가"), t("250")}, {u("재고부분|현재고"), t("3")},
               {u("단위"), t("개")}};
    // The result counts products written, so the empty middle row is not in it.
    EXPECT_EQ(import::importProducts(c(), written(sheet(rows)), QDate(2024, 5, 2)), 2);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(value("나사", "MAEIBDANGA").toDouble(), 0.0);
    EXPECT_EQ(value("나사", "PANMAEPAY3").toDouble(), 0.0);
    EXPECT_EQ(value("나사", "MAECHULDANGA").toDouble(), 1500.0);
    EXPECT_EQ(value("나사", "HEUNJAEGO").toDouble(), 12.0);
    EXPECT_EQ(value("나사", "SIL_HEUNJAEGO").toDouble(), 12.0);
    // Worked out from safety stock less current stock, 20 - 12 = 8, and not taken from the 0 in
    // the sheet.
    EXPECT_EQ(value("나사", "BUJOKJAEGO").toDouble(), 8.0);
    EXPECT_EQ(value("나사", "JAEGUBUNK1").toInt(), 4);
    EXPECT_EQ(value("나사", "JAEPUMCODE").toString(), u("880001"));
    // An empty and a null QString compare equal, so this holds for an empty text and for NULL
    // alike.
    EXPECT_EQ(value("나사", "DANWI").toString(), QString());
    EXPECT_EQ(value("나사", "JAE_STOP").toString(), u("사용"));
    EXPECT_EQ(value("나사", "JAEPUMDATE").toDateTime().date(), QDate(2024, 5, 2));
    EXPECT_EQ(value("나사", "DATA_EDIT_GUBUN").toString(), u("입력"));
    EXPECT_EQ(value("못", "GUGAEK").toString(), u("."));
    EXPECT_EQ(value("못", "JAEGUBUNK1_S").toString(), QString());
    // A row without a category gets number 10000 and an empty category name.
    EXPECT_EQ(value("못", "JAEGUBUNK1").toInt(), 10000);
    // Quantity times purchase price, 3 x 250 = 750, with both given as text in the sheet.
    EXPECT_EQ(value("못", "JAEGOJASAN").toDouble(), 750.0);
    EXPECT_EQ(value("못", "LOGIN_NAME").toString(), u("김담당"));
    // Keys in one block.
    EXPECT_EQ(value("못", "JAEPUMCOUNT").toInt(), value("나사", "JAEPUMCOUNT").toInt() + 1);
}

TEST_F(SearchAndImport, ABadSheetNamesItsProblemsAndWritesNothing) {
    // A row that passes the checks. It pads the second case so that row numbers can be verified:
    // titles are row 1, three good rows are 2 to 4, the bad price is row 5 and the emoji row 7.
    QVariantMap good = {{u("품명"), t("나사")}, {u("매입단가"), 100.0}};
    const QByteArray longName(200, 'a');
    const struct {
        const char* what;
        test::SheetRows rows;
        QStringList expected;
    } cases[] = {
        {"no 단위 title", sheet({good}, u("단위")), {u("[ 자료읽기에러 ]"), u("없는 제목: 단위")}},
        {"a number and an emoji",
         sheet({good, good, good, {{u("품명"), t("a")}, {u("매입단가"), t("12a")}}, good,
                {{u("품명"), t("웃음😀")}}}),
         {u("[ 자료에러 ] 엑셀 5행 [매입단가]: 숫자가 아닙니다."), u("엑셀 7행 [품명]")}},
        {"a name of 200 bytes", sheet({{{u("품명"), QString::fromLatin1(longName)}}}),
         {u("엑셀 2행 [품명]: 200바이트로, 최대 150바이트를 넘습니다.")}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Caught by hand rather than with a throw assertion, because the message text has to be
        // examined.
        try {
            import::importProducts(c(), written(k.rows), QDate(2024, 5, 2));
            ADD_FAILURE() << "imported";
        } catch (const import::ImportCheckError& e) {
            for (const QString& part : k.expected) EXPECT_TRUE(e.userMessage().contains(part)) << part.toStdString();
        }
        // Four good rows stand beside the bad ones in the second case, and none of them may be
        // stored. This also leaves the table empty for the next case.
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(SearchAndImport, ACommittedXlsImports) {
    const QString xls = QStringLiteral(VIMBO_SOURCE_DIR "/tests/products/data/products.xls");
    // Stops here if the workbook is missing, so the failure names the file and not the reader.
    ASSERT_TRUE(QFile::exists(xls));
    EXPECT_EQ(import::importProducts(c(), excel::readFirstSheet(xls), QDate(2024, 5, 2)), 3);
    EXPECT_EQ(value("나사", "MAEIBDANGA").toDouble(), 0.0);
    EXPECT_EQ(value("나사", "BUJOKJAEGO").toDouble(), 8.0);
    EXPECT_EQ(value("나사", "COLOR").toString(), u("P-1"));
    EXPECT_EQ(value("똠방각하 볼트", "MAEIBDANGA").toDouble(), 2500.5);
    EXPECT_EQ(value("못", "GUGAEK").toString(), u("."));
}
