// What an interior quotation prints, on a real database: pages of 14 rows
// with fillers, the stored totals and their wording, the date pair, the
// stored words and the balance of the stored total, and the template
// rendered to PDF and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/payment/printmemory.h"
#include "core/preview/output.h"
#include "core/preview/renderer.h"
#include "core/report/reportdata.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/settings.h"
#include "customers/test_hub_fixture.h"
#include "purchases/quotationprint.h"
#include "support/printcheck.h"
#include "support/shippedtemplates.h"

using namespace vimbo;
using namespace vimbo::purchases;

namespace {

// Google Test builds a new fixture for each test, so each one starts with customer 1 and slip 600
// only. The order inside a test matters: setHeader() writes to the database, slip() rewrites the
// lines and then loads the slip, and the fill works from that loaded data. A header value set
// after slip() would not be in it.
class InteriorPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("김민지 고객"),
                      {{"HANDPHON", "010-1234-5678"}, {"ADDR1", "수원시 팔달구"}});
        h.addSlip(600, 1, 9, QStringLiteral("견적2"), QDate(2024, 3, 5));
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAENAME = '김씨댁 거실 커튼', "
            "PANMAE_TOP_JUNPU_NAME = '240305-600' WHERE PANMAE_TOP_COUNT = 600"));
    }
    // n lines, the amounts given in turn (the last repeated).
    sales::SlipPrintData slip(int n, const QList<double>& amounts) {
        // Clears lines left by an earlier call, so a test can call slip() several times with
        // different counts without the lines mixing.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        for (int i = 1; i <= n; ++i) {
            // QList::value() falls back to its second argument past the end, so {100} gives 100 to
            // every line. The list must not be empty, because last() is evaluated on each pass.
            const double a = amounts.value(i - 1, amounts.last());
            // The quantity is 1, so unit price and amount are both a. Only the first line gets a
            // different S_COLOR, which lets a check on row 0 tell it from the others.
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY, S_COLOR, "
                               "S_BOX_DANWI) VALUES (?, 600, ?, ?, '200x230', 1, ?, ?, ?, ?)"),
                {6000 + i, i, QStringLiteral("암막커튼%1").arg(i), a, a,
                 i == 1 ? QStringLiteral("현관입구방") : QStringLiteral("안방"),
                 QStringLiteral("드레스")});
        }
        payment::resetSlipPrintTables(h.dm());
        auto s = sales::loadSlipPrintData(h.conn(), 600, sales::LineOrder::ByNumber);
        // An ASSERT macro cannot be used here, since it returns without a value and this function
        // returns one.
        EXPECT_TRUE(s.has_value());
        return *s;
    }
    // A column name cannot be bound as a parameter, so it goes into the SQL text, while the value
    // is bound.
    void setHeader(const QString& column, const QVariant& value) {
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = 600").arg(column),
            {value});
    }
    // Both are references into the hub's own data, not copies. The report is later prepared from
    // h.dm() alone, so what the fill writes here is what must reach the page.
    db::Dataset& titles() { return h.ds("kbmMemTable1"); }
    db::Dataset& lines() { return h.ds("kbmMemTable2"); }
    static QVariant at(db::Dataset& d, int row, const char* field) {
        return d.valueAt(row, d.fieldIndex(QString::fromLatin1(field)));
    }
    test::HubDb h;
};

}  // namespace

TEST_F(InteriorPrint, PagesOfFourteenRowsWithFillers) {
    const struct {
        // The row count is the line count rounded up to a multiple of 14: 14 lines stay at 14 rows
        // with no extra page, while 15 need 28.
        int lines, rows;
    } cases[] = {{1, 14}, {14, 14}, {15, 28}, {29, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        fillInteriorPrint(slip(c.lines, {100}), false, titles(), lines());
        // Fatal on a mismatch, because the reads below index rows up to this count.
        ASSERT_EQ(lines().rowCount(), c.rows);
        EXPECT_EQ(at(lines(), 0, "COLOR").toString(), QStringLiteral("현관입구방"));
        EXPECT_EQ(at(lines(), 0, "S_BOX_DANWI").toString(), QStringLiteral("드레스"));
        EXPECT_EQ(at(lines(), 0, "PANMAE_DATE").toString(), QStringLiteral("24-03-05"));
        // The printed count is the line's number and not its stored key: with 15 lines the last
        // one is stored as 6015 and must show 15.
        EXPECT_EQ(at(lines(), c.lines - 1, "PANMAE_COUNT").toInt(), c.lines);
        // Fillers carry the two counts only.
        for (int r = c.lines; r < c.rows; ++r) {
            // For 15 lines, rows 15 to 27 all repeat 15. With 14 lines the loop does not run.
            EXPECT_EQ(at(lines(), r, "PANMAE_COUNT").toInt(), c.lines);
            EXPECT_EQ(at(lines(), r, "PANMAE_TOP_COUNT").toInt(), 1);
            EXPECT_TRUE(at(lines(), r, "JAEPUMNAME").toString().isEmpty());
            // Null and not zero, so a filler differs from a line whose amount is 0.
            EXPECT_TRUE(at(lines(), r, "PANMAEPAY").isNull());
        }
    }
}

TEST_F(InteriorPrint, TheStoredTotalsAndTheirWording) {
    const struct {
        double supply, vat, total;
        const char* wording;
    } cases[] = {
        {10000, 1000, 11000, "부가세포함"},
        {9091, 909, 10000, "부가세포함"},
        {10000, 0, 10000, "부가세별도"},  // 면세 and 영세 alike
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        setHeader(QStringLiteral("TOPGITAN2"), c.supply);
        setHeader(QStringLiteral("TOPGITAN1"), c.vat);
        setHeader(QStringLiteral("PANMAEPAY"), c.total);
        // The lines add up to 10000.7, which matches none of the stored totals, so a fill that
        // summed the lines would fail the checks below.
        fillInteriorPrint(slip(2, {4000.3, 6000.4}), false, titles(), lines());
        EXPECT_EQ(at(titles(), 0, "TOPGITAN2").toDouble(), c.supply);
        EXPECT_EQ(at(titles(), 0, "TOPGITAN1").toDouble(), c.vat);
        EXPECT_EQ(at(titles(), 0, "PANMAEPAY").toDouble(), c.total);
        EXPECT_EQ(at(titles(), 0, "TopGitaS3").toString(), QString::fromUtf8(c.wording));
    }
}

TEST_F(InteriorPrint, TheTitleRecord) {
    // The slip has one line of quantity 1, so the 3 expected in SURANG_HAP can only come from this
    // header value.
    setHeader(QStringLiteral("DC_COUNT"), 3);
    fillInteriorPrint(slip(1, {100}), true, titles(), lines());
    EXPECT_EQ(at(titles(), 0, "Date_HANGUL").toString(), QStringLiteral("2024 년 03 월 05 일"));
    EXPECT_EQ(at(titles(), 0, "PANMAEDATE").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(at(titles(), 0, "PANMAENAME").toString(), QStringLiteral("김씨댁 거실 커튼"));
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL").toString(), QStringLiteral("견    적    서"));
    EXPECT_EQ(at(titles(), 0, "TITLE_Name").toString(), QStringLiteral("아래와 같이 견적 합니다."));
    EXPECT_EQ(at(titles(), 0, "HandPhon").toString(), QStringLiteral("010-1234-5678"));
    EXPECT_EQ(at(titles(), 0, "SURANG_HAP").toString().trimmed(), QStringLiteral("3"));
    // Not ticked: no date at all.
    fillInteriorPrint(slip(1, {100}), false, titles(), lines());
    // The previous fill wrote a date into these same tables, so this also shows that nothing of it
    // remains.
    EXPECT_TRUE(at(titles(), 0, "Date_HANGUL").toString().isEmpty());
    EXPECT_TRUE(at(titles(), 0, "PANMAEDATE").isNull());
}

// The stored total rounds a half up (11,006 for 10,005 "세별도"): the print
// states it, its stored words and the balance left of it after the deposit
// and the discount, whatever balance was stored before.
TEST_F(InteriorPrint, WordsAndBalanceStateTheStoredTotal) {
    setHeader(QStringLiteral("TOPGITAN2"), 10005);
    // Ten percent of 10005 is 1000.5, stored as 1001, which gives the total of 11006.
    setHeader(QStringLiteral("TOPGITAN1"), 1001);
    setHeader(QStringLiteral("PANMAEPAY"), 11006);
    setHeader(QStringLiteral("TITLE_HANGUL_PAY"), QStringLiteral("일만천육 원정"));
    setHeader(QStringLiteral("NMONEY"), 3000);
    setHeader(QStringLiteral("DCPAY"), 5);
    // Deliberately wrong, so that a fill copying the stored balance is caught.
    setHeader(QStringLiteral("IBGUM_PAY1"), 999);
    fillInteriorPrint(slip(1, {10005}), true, titles(), lines());
    EXPECT_EQ(at(titles(), 0, "PANMAEPAY").toDouble(), 11006);
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL_PAY").toString(), QStringLiteral("일만천육 원정"));
    EXPECT_EQ(at(titles(), 0, "NMONEY").toDouble(), 3000);
    EXPECT_EQ(at(titles(), 0, "DCPAY").toDouble(), 5);
    // 11006 less the deposit of 3000 and the discount of 5.
    EXPECT_EQ(at(titles(), 0, "IBGUM_PAY1").toDouble(), 8001);

    // Rendered and read back as the customer reads it.
    test::installShippedTemplates();
    // Must be set before the report is prepared, as the name is looked for in the rendered text.
    settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛인테리어"));
    const report::PreparedReport pr = report::prepareReport(
        report::loadReport(report::templatePath(kInteriorTemplate + QStringLiteral(".fr3"))),
        report::standardReportData(h.dm()));
    // When the variable is unset or empty, the PDF goes to the temporary directory, which is
    // deleted when tmp goes out of scope.
    const QString outDir = qEnvironmentVariable("VIMBO_REPORT_OUT");  // keeps the PDF to look at
    QTemporaryDir tmp;
    QString text =
        test::pdfText(pr, (outDir.isEmpty() ? tmp.path() : outDir) + QStringLiteral("/interior.pdf"));
    // Counted before the whitespace is stripped, because \s also matches the form feed.
    EXPECT_EQ(text.count('\f'), 1);
    // The title and the date are stored with spaces between their parts, so the text is compared
    // without whitespace.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* must :
         {"견적서", "김민지고객", "김씨댁거실커튼", "암막커튼1", "현관입구방", "드레스", "11,006",
          "일만천육", "3,000", "8,001", "부가세포함", "(주)한빛인테리어", "2024년03월05일"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(must))) << must;
    // The exact sum is 11005.5, so this figure would appear if the half were dropped.
    EXPECT_FALSE(text.contains(QStringLiteral("11,005")));

    // Three pages of 14 rows for 29 lines.
    fillInteriorPrint(slip(29, {100}), true, titles(), lines());
    const report::PreparedReport many = report::prepareReport(
        report::loadReport(report::templatePath(kInteriorTemplate + QStringLiteral(".fr3"))),
        report::standardReportData(h.dm()));
    // 29 lines fill 42 rows, and the pages are counted on the prepared report without writing a
    // PDF.
    EXPECT_EQ(many.pages.size(), 3u);
}
