// What a quotation-family slip prints, on a real database: the rows of its
// pages, the title record with the stored totals and their wording, the
// lines with their fillers, the price letter's order and date, both
// templates rendered and read back, and the quotation and the interior
// quotation stating what the totals stored under every rounding and VAT mode.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/money/purchasetotals.h"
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

// One line as it is stored. The amount is given on its own and not worked out, so a test can
// choose figures with fractions or an amount of 0.
struct Line {
    int no;
    QString name;
    QString spec;
    double quantity;
    double price;
    double amount;
};

class QuotationPrint : public ::testing::Test {
  protected:
    // Customer 1 and quotation 500 with the given header columns and lines
    // (keys 5001, 5002, … in the order given).
    sales::SlipPrintData slip(const QVariantMap& header, const QList<Line>& lines,
                              sales::LineOrder order = sales::LineOrder::NewestFirstInANumber) {
        // The customer and the header are made by the first call only. Later calls in the same
        // test change columns of the same slip and leave its earlier lines in place.
        if (h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt() == 0) {
            h.addCustomer(1, QStringLiteral("가나상사"),
                          {{"TEL1", "031-555-1234"}, {"DAMDANGNAME_S", "김영업"}, {"ADDR1", "수원시"}});
            h.addSlip(500, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 7));
        }
        // A column name cannot be bound as a parameter, so it goes into the SQL text, while the
        // value is bound.
        for (auto it = header.begin(); it != header.end(); ++it)
            h.conn().execute(
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = 500")
                    .arg(it.key()),
                {it.value()});
        // The keys start again at 5001 with each call, so a second call that brings lines needs
        // PANMAE emptied first.
        int key = 5000;
        for (const Line& l : lines)
            h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                            "PANMAE_NO, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, "
                                            "PANMAEPAY) VALUES (?, 500, ?, ?, ?, ?, ?, ?)"),
                             {++key, l.no, l.name, l.spec, l.quantity, l.price, l.amount});
        // The fill functions write into memory tables of the data module; they are emptied here so
        // that a test starts without rows of an earlier fill.
        payment::resetSlipPrintTables(h.dm());
        // Loaded after the updates above, since the result is a copy that does not follow later
        // changes. A test can fill the tables from it several times without loading again.
        auto s = sales::loadSlipPrintData(h.conn(), 500, order);
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns
        // one.
        EXPECT_TRUE(s.has_value());
        return *s;
    }
    // The fills put a single title record into the first table and the printed lines into the
    // second; the report reads both.
    db::Dataset& titles() { return h.ds("kbmMemTable1"); }
    db::Dataset& lines() { return h.ds("kbmMemTable2"); }
    // Rows count from 0, and the field is looked up by its name.
    static QVariant at(db::Dataset& d, int row, const char* field) {
        return d.valueAt(row, d.fieldIndex(QString::fromLatin1(field)));
    }
    test::HubDb h;
};

// Makes n lines numbered from 1, each of quantity 1 at 100, for tests in which only the number of
// lines matters.
QList<Line> manyLines(int n) {
    QList<Line> out;
    for (int i = 1; i <= n; ++i) out << Line{i, QStringLiteral("품목%1").arg(i), {}, 1, 100, 100};
    return out;
}

}  // namespace

// The first page holds 19 rows and each further page 32, so the count is raised to the end of its
// page: 20 lines give 19 + 32 = 51. Five pages end at 19 + 4 * 32 = 147, and one line more gives
// 0.
TEST(QuotationPrintRules, RowsOfThePages) {
    const struct {
        int lines, rows;
    } pages[] = {{1, 19}, {19, 19}, {20, 51}, {51, 51}, {52, 83}, {147, 147}, {148, 0}};
    for (const auto& p : pages) EXPECT_EQ(quotationPrintRows(p.lines), p.rows) << p.lines;
}

TEST_F(QuotationPrint, TitleRecordLinesAndFillers) {
    // The stored totals and words are printed, not worked out again from the lines.
    const sales::SlipPrintData s =
        slip({{"TITLE_HANGUL_PAY", "삼천삼백이 원정"},
              {"DC_COUNT", 1234.0},
              {"TOPGITAN2", 3001.0},
              {"TOPGITAN1", 301.0},
              {"PANMAEPAY", 3302.0},
              {"NABPUM_YESNO", "견적일로부터 30일"},
              {"BIGO_1", "입금계좌 국민"},
              {"PANMAE_TOP_JUNPU_NAME", "240507-500"}},
             {{1, QStringLiteral("사과"), QStringLiteral("대"), 1, 1000.6, 1000.6},
              {2, QStringLiteral("배"), QString(), 1, 2000.6, 2000.6},
              {2, QStringLiteral("감"), QString(), 1, 0, 0}});
    // The first number is the title item, the second the VAT item, and the flag prints the date.
    // Item 1 gives the purchase order's heading although the header is stored as a quotation.
    fillQuotationPrint(s, 1, 1, true, titles(), lines());
    ASSERT_EQ(titles().rowCount(), 1);
    EXPECT_EQ(at(titles(), 0, "PANMAEPAY").toDouble(), 3302);
    EXPECT_EQ(at(titles(), 0, "TOPGITAN1").toDouble(), 301);
    EXPECT_EQ(at(titles(), 0, "TOPGITAN2").toDouble(), 3001);
    // The stored VAT is not 0, which alone makes the wording say that VAT is included.
    EXPECT_EQ(at(titles(), 0, "TopGitaS3").toString(), QStringLiteral("부가세포함"));
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL_PAY").toString(), QStringLiteral("삼천삼백이 원정"));
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL").toString(), QStringLiteral("발    주    서"));
    EXPECT_EQ(at(titles(), 0, "TITLE_Name").toString(), QStringLiteral("아래와 같이 발주 합니다."));
    EXPECT_EQ(at(titles(), 0, "Date_HANGUL").toString(), QStringLiteral("2024 년 05 월 07 일"));
    // Taken from DC_COUNT, grouped by thousands and with a blank in front.
    EXPECT_EQ(at(titles(), 0, "SURANG_HAP").toString(), QStringLiteral(" 1,234"));
    EXPECT_EQ(at(titles(), 0, "NabPum_YesNo").toString(), QStringLiteral("견적일로부터 30일"));
    EXPECT_EQ(at(titles(), 0, "JIKWONNAME").toString(), QStringLiteral("김영업"));
    EXPECT_EQ(at(titles(), 0, "PC_ADDR1").toString(), QStringLiteral("수원시"));

    // Three lines are filled up to the 19 rows of the first page, which leaves 16 fillers.
    ASSERT_EQ(lines().rowCount(), 19);
    // Of two lines numbered 2 the newer key comes first.
    const QStringList names = {at(lines(), 0, "JAEPUMNAME").toString(),
                               at(lines(), 1, "JAEPUMNAME").toString(),
                               at(lines(), 2, "JAEPUMNAME").toString()};
    EXPECT_EQ(names, (QStringList{"사과", "감", "배"}));
    EXPECT_EQ(at(lines(), 0, "PANMAE_DATE").toString(), QStringLiteral("24-05-07"));
    EXPECT_EQ(at(lines(), 0, "JAEPUMNAME_GUGAEK").toString(), QStringLiteral("사과     대"));
    // Five blanks part name and size, and they stay when the size is empty.
    EXPECT_EQ(at(lines(), 2, "JAEPUMNAME_GUGAEK").toString(), QStringLiteral("배     "));
    // The fillers carry on the count of 3. Their amount is NULL and not 0, so there is no figure
    // to print in an empty row.
    for (int r = 3; r < 19; ++r) {
        EXPECT_EQ(at(lines(), r, "PANMAE_COUNT").toInt(), 3);
        EXPECT_TRUE(at(lines(), r, "JAEPUMNAME").toString().isEmpty());
        EXPECT_TRUE(at(lines(), r, "PANMAEPAY").isNull());
    }

    // Unticked: no date on the title, the lines keep theirs.
    payment::resetSlipPrintTables(h.dm());
    // Filled from the same loaded slip; the tables had to be emptied first, or the rows of the
    // first fill would still be there.
    fillQuotationPrint(s, 0, 2, false, titles(), lines());
    EXPECT_TRUE(at(titles(), 0, "Date_HANGUL").toString().isEmpty());
    EXPECT_TRUE(at(titles(), 0, "PANMAEDATE").isNull());
    EXPECT_EQ(at(lines(), 0, "PANMAE_DATE").toString(), QStringLiteral("24-05-07"));

    // Without VAT the wording follows the VAT item; a slip stored without
    // words gets those of its total.
    const struct {
        int vatItem;
        const char* wording;
    } wordings[] = {{0, "부가세별도"}, {3, "영세률적용"}, {-1, "부가세별도"}};
    // Brings no lines, so the three from above stay. Only the header changes: VAT 0 and empty
    // words, which makes the print derive 삼천일 from the stored 3001.
    const sales::SlipPrintData untaxed = slip({{"TITLE_HANGUL_PAY", ""},
                                               {"TOPGITAN2", 3001.0},
                                               {"TOPGITAN1", 0.0},
                                               {"PANMAEPAY", 3001.0}},
                                              {});
    for (const auto& w : wordings) {
        payment::resetSlipPrintTables(h.dm());
        fillQuotationPrint(untaxed, 0, w.vatItem, false, titles(), lines());
        EXPECT_EQ(at(titles(), 0, "TopGitaS3").toString(), QString::fromUtf8(w.wording))
            << w.vatItem;
        EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL_PAY").toString(), QStringLiteral("삼천일 원정"));
    }
}

TEST_F(QuotationPrint, ThePriceLetter) {
    // Two lines share number 1 and the newer key comes first, so 너트 is printed before 볼트 although
    // it was added after it. The words hold no amount, yet they are not empty and so are printed
    // as stored.
    const sales::SlipPrintData s =
        slip({{"TITLE_HANGUL_PAY", "일금 원정"}, {"DC_COUNT", 1234.0}},
             {{1, QStringLiteral("볼트"), QStringLiteral("M8"), 10, 120, 1200},
              {1, QStringLiteral("너트"), QString(), 10, 80, 800},
              {2, QStringLiteral("와셔"), QString(), 5, 30, 150}});
    fillPriceLetter(s, true, titles(), lines());
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL").toString(), QStringLiteral("단가인상 공문서"));
    EXPECT_EQ(at(titles(), 0, "TITLE_Name").toString(), QStringLiteral("아래와 같이 단가인상을 합니다."));
    EXPECT_EQ(at(titles(), 0, "TITLE_HANGUL_PAY").toString(), QStringLiteral("일금 원정"));
    EXPECT_EQ(at(titles(), 0, "SURANG_HAP").toString(), QStringLiteral(" 1,234"));
    EXPECT_EQ(at(titles(), 0, "Date_HANGUL").toString(), QStringLiteral("2024 년 05 월 07 일"));
    // The row count equals the line count, unlike the quotation, which fills up its page.
    ASSERT_EQ(lines().rowCount(), 3);  // no fillers
    const struct {
        int count;
        const char* name;
        const char* nameSpec;
    } expect[] = {{1, "너트", "너트     "}, {2, "볼트", "볼트     M8"}, {3, "와셔", "와셔     "}};
    // PANMAE_COUNT runs 1, 2, 3 over the printed rows, while the stored numbers are 1, 1, 2.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(at(lines(), r, "PANMAE_COUNT").toInt(), expect[r].count);
        EXPECT_EQ(at(lines(), r, "JAEPUMNAME").toString(), QString::fromUtf8(expect[r].name));
        EXPECT_EQ(at(lines(), r, "JAEPUMNAME_GUGAEK").toString(),
                  QString::fromUtf8(expect[r].nameSpec));
    }
    payment::resetSlipPrintTables(h.dm());
    fillPriceLetter(s, false, titles(), lines());
    EXPECT_TRUE(at(titles(), 0, "Date_HANGUL").toString().isEmpty());
}

TEST_F(QuotationPrint, BothTemplatesPrintTheirData) {
    // The templates must be in place before loadReport looks for them by name.
    test::installShippedTemplates();
    settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
    // The figures agree with each other: 225000 + 32250 = 257250, plus 25725 VAT makes 282975,
    // which is also what the words say.
    const sales::SlipPrintData s =
        slip({{"TITLE_HANGUL_PAY", "이십팔만이천구백칠십오 원정"},
              {"TOPGITAN2", 257250.0},
              {"TOPGITAN1", 25725.0},
              {"PANMAEPAY", 282975.0},
              {"NABPUM_YESNO", "견적일로부터 30일"},
              {"PANMAE_TOP_JUNPU_NAME", "240507-500"}},
             {{1, QStringLiteral("A4 복사용지"), QStringLiteral("500매"), 10, 22500, 225000},
              {2, QStringLiteral("볼펜 (흑)"), QStringLiteral("0.7mm"), 50, 645, 32250}});
    const QString outDir = qEnvironmentVariable("VIMBO_REPORT_OUT");  // keeps the PDFs to look at
    QTemporaryDir tmp;
    // The expected texts are written without blanks, because the blanks are taken out of the PDF's
    // text before the search.
    const struct {
        QString file;
        bool letter;
        QStringList must;
    } cases[] = {
        {kQuotationTemplate, false,
         {"견적서", "가나상사", "A4복사용지", "볼펜(흑)", "282,975", "이십팔만이천구백칠십오",
          "부가세포함", "(주)한빛상사", "2024년05월07일", "견적일로부터30일"}},
        {kPriceLetterTemplate, true,
         {"단가인상공문서", "가나상사", "A4복사용지", "22,500", "(주)한빛상사", "2024년05월07일"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Both prints use the same two tables, so each round starts with empty ones.
        payment::resetSlipPrintTables(h.dm());
        if (c.letter)
            fillPriceLetter(s, true, titles(), lines());
        else
            fillQuotationPrint(s, 0, 1, true, titles(), lines());
        // Preparing the report reads the memory tables, so the fill has to come first.
        const report::PreparedReport pr = report::prepareReport(
            report::loadReport(report::templatePath(c.file + QStringLiteral(".fr3"))),
            report::standardReportData(h.dm()));
        const QString pdf = (outDir.isEmpty() ? tmp.path() : outDir) + '/' + c.file + ".pdf";
        ASSERT_TRUE(report::exportPdf(pr, pdf));
        QProcess p;
        // The output name "-" makes pdftotext write to standard output. If the program cannot run,
        // the text stays empty and the checks below fail.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so one of them means one page. This must be
        // counted before the next step, since \s matches form feeds too.
        EXPECT_EQ(text.count('\f'), 1);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& m : c.must) EXPECT_TRUE(text.contains(m)) << m.toStdString();
    }
    // Two pages from the twentieth line.
    payment::resetSlipPrintTables(h.dm());
    // The next call of slip() numbers its lines from 5001 again, keys that the two lines above
    // still hold.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
    const sales::SlipPrintData many = slip({}, manyLines(20));
    // 20 lines do not fit the 19 rows of the first page, so the rows are filled up to 51 and take
    // a second page.
    fillQuotationPrint(many, 0, 0, true, titles(), lines());
    const report::PreparedReport pr = report::prepareReport(
        report::loadReport(report::templatePath(kQuotationTemplate + QStringLiteral(".fr3"))),
        report::standardReportData(h.dm()));
    EXPECT_EQ(pr.pages.size(), 2u);
}

// The quotation and the interior quotation state what the totals stored, its
// words and the balance left of it included, under every rounding of an
// added VAT and every VAT mode. Lines of 10,688.6 part the three roundings,
// and the prints' own rules of before, from each other.
TEST_F(QuotationPrint, BothPrintsStateWhatTheTotalsStored) {
    test::installShippedTemplates();
    QTemporaryDir tmp;
    // The index is also the VAT item handed to fillQuotationPrint, so the order must match that
    // list.
    const char* const modes[] = {"면세", "세별도", "세포함", "영세"};
    // Formats an amount as the print shows it, 11757 as 11,757. The cast drops fractions, which is
    // no loss as the stored totals are checked to be whole through their words.
    auto grouped = [](double v) { return QLocale(QLocale::English).toString(qint64(v)); };
    // Together 10,688.6, so a tenth for VAT is 1,068.86 and neither the sum nor the VAT is a whole
    // number before rounding.
    QList<Line> amounts = {
        {1, QStringLiteral("암막커튼"), QStringLiteral("200x230"), 1, 5000.3, 5000.3},
        {2, QStringLiteral("레일"), QString(), 1, 5688.3, 5688.3}};
    for (const char* rounding : {"1", "2", "3"}) {
        // Set before the totals are computed, because the rounding takes effect there and the
        // prints only repeat the result.
        settings::setLanCon1(QStringLiteral("P_GITA_13"), QString::fromLatin1(rounding));
        for (int item = 0; item < 4; ++item) {
            for (const bool interior : {false, true}) {
                SCOPED_TRACE(
                    QStringLiteral("P_GITA_13 %1, %2, %3")
                        .arg(QString::fromLatin1(rounding), QString::fromUtf8(modes[item]),
                             interior ? QStringLiteral("interior") : QStringLiteral("quotation"))
                        .toStdString());
                // Used for its writes; the returned data is ignored, because it was loaded before
                // the totals were computed.
                slip({{"TOPGITAS3", QString::fromUtf8(modes[item])},
                      {"JUNPU_GUBUN_S",
                       interior ? QStringLiteral("견적2") : QStringLiteral("견적서")},
                      {"NMONEY", 3000.0},
                      {"DCPAY", 5.0}},
                     amounts);
                amounts.clear();  // the lines stay from the first
                // Writes total, supply, VAT and words to the header, which is then read back as
                // the reference for the printed text.
                money::computeQuotationTotals(h.conn(), 500);
                const db::Row stored =
                    h.conn()
                        .select(QStringLiteral("SELECT PANMAEPAY, TOPGITAN2, TOPGITAN1, "
                                               "TITLE_HANGUL_PAY FROM PANMAETOP WHERE "
                                               "PANMAE_TOP_COUNT = 500"))
                        .rows.at(0);
                const double total = stored[0].toDouble(), supply = stored[1].toDouble(),
                             vat = stored[2].toDouble();
                const QString words = stored[3].toString();
                // The three stored figures must agree exactly, since the print shows them side by
                // side.
                ASSERT_EQ(supply + vat, total);
                // The words end in a blank and 원정, three characters that are cut off before the
                // rest is read back as a number.
                ASSERT_EQ(test::wordsValue(words.chopped(3)), qint64(total)) << words.toStdString();

                payment::resetSlipPrintTables(h.dm());
                // Loads the slip again to get the totals just stored. The two prints also differ
                // in the order they want for the lines.
                const auto s = sales::loadSlipPrintData(
                    h.conn(), 500,
                    interior ? sales::LineOrder::ByNumber : sales::LineOrder::NewestFirstInANumber);
                ASSERT_TRUE(s.has_value());
                if (interior)
                    fillInteriorPrint(*s, true, titles(), lines());
                else
                    fillQuotationPrint(*s, 0, item, true, titles(), lines());
                const report::PreparedReport pr = report::prepareReport(
                    report::loadReport(
                        report::templatePath((interior ? kInteriorTemplate : kQuotationTemplate) +
                                             QStringLiteral(".fr3"))),
                    report::standardReportData(h.dm()));
                const QString text =
                    test::squeezed(test::pdfText(pr, tmp.filePath(QStringLiteral("stored.pdf"))));
                EXPECT_TRUE(text.contains(grouped(total))) << grouped(total).toStdString();
                EXPECT_TRUE(text.contains(grouped(supply))) << grouped(supply).toStdString();
                // A VAT of 0 is not looked for: a single 0 occurs in other figures, so finding it
                // would say nothing.
                if (vat != 0) {
                    EXPECT_TRUE(text.contains(grouped(vat))) << grouped(vat).toStdString();
                }
                // Both sides are squeezed in the same way, so blanks and line breaks of the layout
                // do not matter.
                EXPECT_TRUE(text.contains(test::squeezed(words.chopped(3)))) << words.toStdString();
                if (interior) {
                    // The balance is the total less the 3000 of NMONEY and the 5 of DCPAY set
                    // above.
                    EXPECT_TRUE(text.contains(grouped(total - 3005)))
                        << grouped(total - 3005).toStdString();
                }
            }
        }
    }
    // The setting outlives this test within the process, so it is put back to 1 for those that
    // follow.
    settings::setLanCon1(QStringLiteral("P_GITA_13"), QStringLiteral("1"));
}
