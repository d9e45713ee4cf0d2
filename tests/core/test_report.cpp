// The report renderer: templates, pagination, bands, data, variables and the
// shipped templates rendered to PDF.
#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/payment/printmemory.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/preview/renderer.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/settings.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::report;

namespace {

// The helper hands back the one QApplication that ensureApp keeps. Qt needs an application object
// before fonts and widgets can be used, so one has to exist before a report is laid out.
QApplication* app() { return &test::ensureApp("test_report"); }

// The fixture holds no state. It creates the application once for the suite, and each test builds
// its own datasets, templates and test database.
class Report_ : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
};

// An in-memory dataset with typed columns ('I', 'F', 'S', 'D') and rows.
std::unique_ptr<db::Dataset> memTable(const QString& name, const QStringList& cols,
                                      const QString& types, const std::vector<db::Row>& rows) {
    // The dataset is built with a null first argument and filled through setRows, so no query is
    // run to get the rows.
    auto ds = std::make_unique<db::Dataset>(nullptr, name);
    std::vector<db::ColumnInfo> ci;
    // The types string must hold one letter per column, because it is read with the column's
    // index. Names are upper-cased, so templates and key attributes refer to the upper-case form.
    for (int i = 0; i < cols.size(); ++i) {
        db::ColumnInfo c;
        c.name = c.field = cols[i].toUpper();
        // Any letter other than I, F or D falls through to SQL_VARYING. The picture test relies on
        // that when it declares its blob column with S.
        c.type = types[i] == 'I'   ? SQL_LONG
                 : types[i] == 'F' ? SQL_DOUBLE
                 : types[i] == 'D' ? SQL_TIMESTAMP
                                   : SQL_VARYING;
        ci.push_back(c);
    }
    ds->setRows(ci, rows);
    return ds;
}

// Runs the external pdftotext and returns its standard output, which the trailing "-" argument
// selects. Page 0 means the whole document. The result of the wait is not looked at, so a missing
// tool or a timeout shows up as missing text in the caller's checks.
QString pdfText(const QString& pdf, int page = 0) {
    QStringList args;
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << pdf << "-";
    QProcess p;
    p.start("pdftotext", args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Hangul spacing comes back unevenly from PDF text: compare without blanks.
// Only blanks go: a control character in the text layer is a fault.
QString squeeze(QString s) {
    // The \s class also matches form feeds, so page breaks are lost here. Pages must be counted on
    // the raw text, and expected strings must be written without blanks.
    s.remove(QRegularExpression("\\s"));
    return s;
}

// pdftotext ends each page with a form feed, so the number of form feeds is the number of pages.
int pdfPages(const QString& pdf) { return int(pdfText(pdf).count('\f')); }

// Two tests share this template: the three-page layout test and the round-trip test, which looks
// up D, DAmt and the title variable by name. On each page the margins leave 277 mm, and the page
// header and footer take 16 mm of that. Changing a height or a margin here also changes the limit
// checked in the layout test.
const char* kMasterDetail = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Name="MD">
  <Variable Name="제목" Value="주문 내역서"/>
  <Page PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <Band Type="ReportTitle" Name="Title" Height="12"><Memo Name="T" Width="190" Height="10" FontSize="14">[제목]</Memo></Band>
    <Band Type="PageHeader" Name="PH" Height="8"><Memo Name="PHM" Width="190" Height="6">머리말 [Page#]/[TotalPages#]</Memo></Band>
    <Band Type="MasterData" Name="M" Height="14" DataSet="주문">
      <Memo Name="MName" Width="120" Height="7" FontStyle="Bold">주문처 [주문."NAME"]</Memo>
    </Band>
    <Band Type="DetailData" Name="D" Height="9" DataSet="줄" Master="M" MasterKey="ID" DetailKey="ORDER_ID">
      <Memo Name="DItem" Width="100" Height="9">[줄."ITEM"]</Memo>
      <Memo Name="DAmt" Left="100" Width="40" Height="9" HAlign="Right" Format="#,##0">[줄."AMOUNT"]</Memo>
    </Band>
    <Band Type="Footer" Name="DF" Height="8" DataBand="D">
      <Memo Name="DSum" Width="140" Height="7" HAlign="Right" Format="#,##0">소계 [SUM(줄."AMOUNT")]</Memo>
    </Band>
    <Band Type="ReportSummary" Name="RS" Height="8">
      <Memo Name="Total" Width="140" Height="7" Format="#,##0.##">총계 [SUM(줄."AMOUNT", D)]</Memo>
    </Band>
    <Band Type="PageFooter" Name="PF" Height="8"><Memo Name="PFM" Width="190" Height="6">꼬리말</Memo></Band>
  </Page>
</Report>)";

}  // namespace

// Follows one master-detail report from layout to PDF text. The bands need 12 + 3 x 14 + 75 x 9 +
// 3 x 8 + 8 = 761 mm, while a page offers 277 - 16 = 261 mm, so two pages cannot hold them.
TEST_F(Report_, MasterAndKeyLinkedDetailOverThreePagesToPdf) {
    // Three orders of 25 lines each, 9 mm per line: three pages at least.
    std::vector<db::Row> orders{{1, QStringLiteral("가나상사")},
                                {2, QStringLiteral("다라유통")},
                                {3, QStringLiteral("마바산업")}};
    std::vector<db::Row> lines;
    for (int o = 3; o >= 1; --o)  // stored out of order: the key picks the rows
        for (int i = 1; i <= 25; ++i)
            lines.push_back(
                {o, QStringLiteral("품목-%1-%2").arg(o).arg(i, 2, 10, QChar('0')), 1000.0 * i + o});
    auto ord = memTable("orders", {"ID", "NAME"}, "IS", orders);
    auto lin = memTable("lines", {"ORDER_ID", "ITEM", "AMOUNT"}, "ISF", lines);
    ReportData data;
    // The template knows the datasets by these aliases and not by the names given to memTable, so
    // the alias must match the DataSet attribute and the bracketed expressions.
    data.addDataset("주문", ord.get());
    data.addDataset("줄", lin.get());
    // The cursor is moved off the start on purpose. Rendering walks through the master rows, and a
    // window showing the same dataset must find its row unchanged afterwards.
    ord->moveTo(1);
    const Report rep = parseReport(kMasterDetail);
    const PreparedReport pr = prepareReport(rep, data);
    EXPECT_EQ(ord->recNo(), 1) << "the current row is restored";
    ASSERT_GE(pr.pages.size(), 3u);

    // No band is split: every item lies above the page footer's band, and a line's
    // two texts are on the same page.
    for (size_t p = 0; p < pr.pages.size(); ++p) {
        // Counts the line texts by their top edge. Both memos sit at the top of the same band, so
        // they share one exact coordinate and can be grouped by a double. A count of 1 would mean
        // that a line was torn apart.
        std::map<double, int> perTop;
        for (const PreparedItem& it : pr.pages[p].items) {
            if (it.name == "PFM") continue;
            // The page footer begins at 297 - 10 - 8 = 279 mm, so no other item may reach below
            // that. The small tolerance absorbs rounding from adding up band heights. The footer's
            // own memo is skipped above because it lies in that area.
            EXPECT_LE(it.rect.bottom(), 297 - 10 - 8 + 1e-6) << it.text.toStdString();
            if (it.name == "DItem" || it.name == "DAmt") perTop[it.rect.top()]++;
        }
        for (auto [top, n] : perTop) EXPECT_EQ(n, 2) << "page " << p << " top " << top;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath("md.pdf");
    ASSERT_TRUE(exportPdf(pr, pdf));
    EXPECT_EQ(pdfPages(pdf), int(pr.pages.size()));
    const QString all = squeeze(pdfText(pdf));
    EXPECT_TRUE(all.contains("주문내역서"));
    // The header on page 3 already shows the total page count, so the total has to be filled in
    // with the result of the whole layout and not with the pages made so far.
    EXPECT_TRUE(all.contains(squeeze(QStringLiteral("머리말 3/%1").arg(pr.pages.size()))));
    for (int o = 1; o <= 3; ++o) {
        // Exactly 25 hits per order shows that no line is lost or printed twice at a page break,
        // and that the key kept other orders' lines out.
        EXPECT_EQ(all.count(QStringLiteral("품목-%1-").arg(o)), 25) << o;
        // 1000 * (1 + ... + 25) + 25 * o
        EXPECT_TRUE(all.contains(
            QStringLiteral("소계%1").arg(vimbo::fmt::formatFloat(325000 + 25 * o, "#,##0"))));
    }
    // The summary's SUM names band D and so runs over the lines of all three orders: 3 x 325,000 +
    // 25 x (1 + 2 + 3) = 975,150. The footer's SUM covers a single order, which gives 325,025 for
    // the first.
    EXPECT_TRUE(all.contains("총계975,150"));
    // Master rows come in their order, each followed by its own lines.
    EXPECT_LT(all.indexOf("가나상사"), all.indexOf("품목-1-01"));
    // Item 25 is the last line of order 1, so its place before the second customer's name proves
    // that the whole detail block ends before the next master row starts.
    EXPECT_LT(all.indexOf("품목-1-25"), all.indexOf("다라유통"));
    EXPECT_LT(all.indexOf("다라유통"), all.indexOf("품목-2-01"));
    EXPECT_EQ(all.count("품목-1-07"), 1);
}

// Checks how raw values become text, with and without a Format. The second row holds the edge
// cases: a price that rounds to zero and a text that is not a number.
TEST_F(Report_, SumsAndDisplayFormats) {
    auto t = memTable(
        "t", {"QTY", "PRICE", "DAY", "TXT"}, "FFDS",
        {{1.5, 1234567.0, QDateTime(QDate(2024, 3, 9), QTime(0, 0)), QStringLiteral("12345")},
         {2.25, 0.4, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), QStringLiteral("x")}});
    ReportData data;
    data.addDataset("t", t.get());
    const char* xml = R"(<Report><Page>
      <Band Type="MasterData" Name="M" Height="6" DataSet="t">
        <Memo Name="Qty" Width="30" Height="6" Format="#,##0.##">[t."QTY"]</Memo>
        <Memo Name="Price" Left="30" Width="30" Height="6" Format="#,##0">[t."PRICE"]</Memo>
        <Memo Name="Day" Left="60" Width="30" Height="6" Format="yyyy-mm-dd">[t."DAY"]</Memo>
        <Memo Name="Plain" Left="90" Width="30" Height="6">[t."DAY"]/[t."QTY"]</Memo>
        <Memo Name="Txt" Left="120" Width="30" Height="6" Format="#,##0">[t."TXT"]</Memo>
      </Band>
      <Band Type="Footer" Name="F" Height="6" DataBand="M">
        <Memo Name="Sum" Width="90" Height="6" Format="#,##0.##">[SUM(t."QTY")]|[Line#]</Memo>
        <Memo Name="SumP" Left="90" Width="90" Height="6" Format="#,##0">[SUM(t."PRICE")]</Memo>
      </Band></Page></Report>)";
    const PreparedReport pr = prepareReport(parseReport(xml), data);
    ASSERT_EQ(pr.pages.size(), 1u);
    QStringList texts;
    for (const PreparedItem& it : pr.pages[0].items) texts << it.name + "=" + it.text;
    // Items are listed in band order and, within a band, in template order. Text that reads as a
    // number takes the numeric format, so 12345 becomes 12,345, while x stays as it is. Sums add
    // the raw values: 1,234,567 + 0.4 is formatted afterwards as 1,234,567. In the footer, Line#
    // still holds the count of the two rows printed.
    EXPECT_EQ(texts,
              QStringList({"Qty=1.5", "Price=1,234,567", "Day=2024-03-09", "Plain=2024-03-09/1.5",
                           "Txt=12,345", "Qty=2.25", "Price=0", "Day=2024-12-31",
                           "Plain=2024-12-31/2.25", "Txt=x", "Sum=3.75|2", "SumP=1,234,567"}));
}

TEST_F(Report_, ThreeColumnLabelBandFillsLeftToRight) {
    std::vector<db::Row> rows;
    for (int i = 1; i <= 50; ++i) rows.push_back({QStringLiteral("고객%1").arg(i)});
    auto t = memTable("go", {"GOGAEKNAME"}, "S", rows);
    ReportData data;
    data.addDataset("고객업체", t.get());
    // The report is not const because the column count is changed further down and the same object
    // is rendered again.
    Report rep =
        parseReport(R"(<Report><Page LeftMargin="5" TopMargin="10" RightMargin="5" BottomMargin="5">
      <Band Type="MasterData" Name="Label" Height="38.1" DataSet="고객업체" Columns="3" ColumnGap="3">
        <Memo Name="N" Left="2" Top="4" Width="50" Height="6">[고객업체."GOGAEKNAME"]</Memo>
      </Band></Page></Report>)");
    const PreparedReport pr = prepareReport(rep, data);
    // 7 label rows fit on a page (282 mm / 38.1): 21 labels a page, 17 rows in all.
    ASSERT_EQ(pr.pages.size(), 3u);
    EXPECT_EQ(pr.pages[0].items.size(), 21u);
    // The two full pages take 42 of the 50 labels, which leaves 8 for the third.
    EXPECT_EQ(pr.pages[2].items.size(), 8u);
    // The template gives no paper size, and these figures rest on a default of 210 x 297 mm.
    // Margins of 5 mm on both sides leave 200 mm, and two gaps of 3 mm leave 194 mm for three
    // columns of about 64.67 mm.
    const double colWidth = (200.0 - 2 * 3) / 3;
    for (size_t p = 0; p < pr.pages.size(); ++p)
        for (size_t i = 0; i < pr.pages[p].items.size(); ++i) {
            const PreparedItem& it = pr.pages[p].items[i];
            // The running label number gives both the text and the position. Item 4 on the second
            // page is n = 25, so it lies in column 25 % 3 = 1 and row (25 % 21) / 3 = 1, with its
            // top at 10 + 4 + 38.1 = 52.1 mm.
            const int n = int(p * 21 + i);
            EXPECT_EQ(it.text, QStringLiteral("고객%1").arg(n + 1));
            EXPECT_NEAR(it.rect.left(), 5 + 2 + (n % 3) * (colWidth + 3), 1e-9) << n;
            EXPECT_NEAR(it.rect.top(), 10 + 4 + ((n % 21) / 3) * 38.1, 1e-9) << n;
        }
    // Code changes the columns before printing: two columns, 25 rows.
    rep.band("Label")->columns = 2;
    const PreparedReport two = prepareReport(rep, data);
    // The label height is unchanged, so 7 rows still fit and two columns give 14 labels. This
    // shows that the column count is read when the report is prepared, not fixed at parsing.
    EXPECT_EQ(two.pages[0].items.size(), 14u);
}

TEST_F(Report_, AliasWithBlanksGroupsAndHiddenObjects) {
    auto t = memTable("lines", {"JAEPUMNAME", "TOPGITAS3", "GRP"}, "SSS",
                      {{QStringLiteral("볼트"), QStringLiteral("세별도"), QStringLiteral("A")},
                       {QStringLiteral("너트"), QStringLiteral("세포함"), QStringLiteral("A")},
                       {QStringLiteral("와셔"), QStringLiteral("면세"), QStringLiteral("B")}});
    ReportData data;
    // Blanks are part of an alias: the leading one in the second name must appear in the template
    // expression too. GRP has no alias and is still reached by its field name.
    data.addDataset("품목", t.get(), {{"JAEPUMNAME", "품   명"}, {"TOPGITAS3", " 부가세구분"}});
    Report rep = parseReport(R"(<Report><Page>
      <Band Type="GroupHeader" Name="G" Height="6" DataBand="M" Condition="[품목.&quot;GRP&quot;]">
        <Memo Name="GH" Width="50" Height="6">묶음 [품목."GRP"]</Memo></Band>
      <Band Type="MasterData" Name="M" Height="6" DataSet="품목">
        <Memo Name="A" Width="50" Height="6">[품목."품   명"]:[품목." 부가세구분"]</Memo>
        <Memo Name="Secret" Left="60" Width="50" Height="6">숨김</Memo></Band>
      <Band Type="GroupFooter" Name="GF" Height="6" Group="G">
        <Memo Name="GS" Width="50" Height="6">[Line#]건</Memo></Band>
      </Page></Report>)");
    // Objects are changed on the parsed report before it is prepared. The hidden memo must yield
    // no item at all, and the edited header text must show in both groups.
    rep.setObjectVisible("Secret", false);
    rep.object("GH")->text += "!";
    const PreparedReport pr = prepareReport(rep, data);
    QStringList texts;
    for (const PreparedItem& it : pr.pages[0].items) texts << it.text;
    // The footer of group A comes before the header of group B, and each header takes its value
    // from the new group's first row. Line# is not restarted by a group, so the second footer says
    // 3 although group B has one row.
    EXPECT_EQ(texts, QStringList({"묶음 A!", "볼트:세별도", "너트:세포함", "2건", "묶음 B!",
                                  "와셔:면세", "3건"}));

    // A shipped statement reads the slip header through the aliases the data
    // module gives, blanks included.
    test::TestDb db;
    payment::resetSlipPrintTables(db.dm());
    db::Dataset* head = db.dm().dataset("kbmMemTable1");
    head->append();
    head->setValue("TOPGITAS3", QStringLiteral("세포함"));
    head->setValue("JUNPU_GUBUN", QStringLiteral("판 매"));
    head->post();
    const ReportData std = standardReportData(db.dm());
    // No locals are passed and the report is empty, so the values can come only from the header
    // row posted above, found through the standard aliases.
    EXPECT_EQ(evaluateText(R"([전표타이틀." 부가세구분"]/[전표타이틀."구 분"])", {}, Report(), std),
              QStringLiteral("세포함/판 매"));
}

TEST_F(Report_, UnansweredNamesListWhatPrintsNothing) {
    auto head = memTable("head", {"ID", "GOGAEKNAME"}, "IS", {{1, QStringLiteral("가나")}});
    // The column list has no ORDER_ID, so the DetailKey of band D refers to a column that does not
    // exist. The names are checked against the columns, which works without a single row.
    auto lines = memTable("lines", {"ID", "AMOUNT"}, "IF", {});  // no rows: still checked
    ReportData data;
    data.addDataset("머리", head.get(), {{"GOGAEKNAME", "고객/업체명"}});
    data.addDataset("줄", lines.get());
    // An alias may be registered with no dataset behind it. It is then reported under its band's
    // DataSet name.
    data.addDataset("빈자료", nullptr);
    // Returning false passes the name on as unknown, while returning true claims it and supplies
    // the value. The name answered here must therefore stay out of the list.
    data.addHandler([](const QString& name, QVariant& v) {
        if (name != "답하는변수") return false;
        v = "값";
        return true;
    });
    const Report rep = parseReport(R"(<Report>
      <Variable Name="선언변수" Value=""/>
      <Page>
      <Band Type="MasterData" Name="M" Height="6" DataSet="머리">
        <Memo Name="A" Width="50" Height="6">[머리."고객/업체명"] [머리."없는칸"] [Page#]/[TotalPages#] [Date]</Memo>
        <Memo Name="B" Width="50" Height="6">목록 [분류별] [선언변수] [답하는변수] [없는자료."X"]</Memo>
        <Picture Name="P" Width="5" Height="5" File="[도장]"/></Band>
      <Band Type="DetailData" Name="D" Height="6" DataSet="줄" Master="M" MasterKey="ID" DetailKey="ORDER_ID">
        <Memo Name="C" Width="50" Height="6">[줄."AMOUNT"] [Line#]</Memo></Band>
      <Band Type="Footer" Name="F" Height="6" DataBand="D">
        <Memo Name="S" Width="50" Height="6">[SUM(줄."AMOUNT")] [SUM(줄."VAT")]</Memo></Band>
      <Band Type="MasterData" Name="E" Height="6" DataSet="빈자료"/>
      </Page></Report>)");
    // Built-in names such as Page#, Date and Line# are not reported, nor is a variable the
    // template declares, even with an empty value. The list follows the template's order and also
    // covers picture files, detail keys and the argument of SUM.
    EXPECT_EQ(unansweredNames(rep, data),
              QStringList({"머리.\"없는칸\"", "분류별", "없는자료.\"X\"", "도장", "줄.\"ORDER_ID\"",
                           "줄.\"VAT\"", "DataSet 빈자료"}));
    // Every print carries the list with its pages.
    EXPECT_EQ(prepareReport(rep, data).unanswered, unansweredNames(rep, data));
}

TEST_F(Report_, CompanyVariablesAndTemplateDefaults) {
    test::TestDb db;
    // The data is built once, before the company settings change. The later checks expect the new
    // values from this same object, so the settings are read when a text is evaluated.
    ReportData data = standardReportData(db.dm());
    Report rep;
    rep.setVariable("자사전화", "기본값");
    rep.setVariable("문구", "그대로");
    auto eval = [&](const char* t) { return evaluateText(QString::fromUtf8(t), {}, rep, data); };
    settings::setSysUser("USERTEL1", QString());
    // A company variable beats the template's default even when its setting is empty, so the
    // default text does not appear. A name known just to the template gives the template's value,
    // and an unknown name prints as nothing.
    EXPECT_EQ(eval("[자사전화]|[자사_전화]|[문구]|[없는변수]"), "||그대로|");
    settings::setSysUser("USERTEL1", "02-123-4567");
    settings::setSysUser("USERTEL2", "02-765-4321");
    settings::setSysUser("USERSANGHO", "가나 상사");
    // The form without the underscore carries the TEL: or FAX: label, while the one with it gives
    // the bare number.
    EXPECT_EQ(eval("[자사전화]|[자사_전화]|[자사팩스]|[자사상호]=[개발사]"),
              "TEL: 02-123-4567|02-123-4567|FAX: 02-765-4321|가나 상사=가나 상사");
    EXPECT_EQ(eval("[거래_메세지]"),
              "*납품한 제품은 반품이 불가하오니 주문시 다시한번 확인해주세요*");
    // The data module's report knows "전표메모"; the preview's does not.
    EXPECT_EQ(eval("[전표메모]"), eval("[거래_메세지]"));
    const ReportData pv = standardReportData(db.dm(), VariableScope::Preview);
    // The same empty result as for an unknown name is expected here, so the scope passed to
    // standardReportData decides which variables exist.
    EXPECT_EQ(evaluateText("[전표메모]", {}, rep, pv), "");
    // The print time comes from the PC clock only when the main window's box is ticked.
    printEnvironment().printTimeTicked = [] { return false; };
    EXPECT_EQ(eval("[출력일자시간]"), "");
    printEnvironment().printTimeTicked = [] { return true; };
    EXPECT_TRUE(
        eval("[출력일자시간]").startsWith(QDate::currentDate().toString("yyyy-MM-dd") + ' '));
    // The print environment is shared by the whole process. Resetting it keeps the callbacks set
    // above from reaching later tests.
    printEnvironment() = {};
    // A value a window sets for its print wins.
    data.setVariable("자사전화", "창");
    // This completes the order of precedence: a value set on the data comes first, then the
    // program's company variable, then the template's default.
    EXPECT_EQ(eval("[자사전화]"), "창");
}

TEST_F(Report_, MissingTemplateNamesTheFileAndOffersTheDesigner) {
    test::TestDb db;
    test::MessageRecorder rec;
    const QString path = templatePath("R_없는양식.fr3");
    rec.answer = false;
    // The flag starts as true so that the check for false proves that the call wrote to it. The
    // recorder's answer stands in for the user's reply to the message box.
    bool design = true;
    EXPECT_FALSE(loadTemplateForPrint(path, &design).has_value());
    EXPECT_FALSE(design);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].contains("R_없는양식.fr3")) << rec.messages[0].toStdString();
    EXPECT_TRUE(rec.messages[0].contains("출력물 편집기"));
    rec.answer = true;
    EXPECT_FALSE(loadTemplateForPrint(path, &design).has_value());
    EXPECT_TRUE(design);
    // A broken file says so, also naming it.
    QFile f(path);
    // Writing to the same path turns the missing template into an existing one with an unknown
    // band type. The call must then fail on the content, again through a message and an empty
    // result, not through an exception that reaches the caller.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Report><Page><Band Type=\"Nonsense\"/></Page></Report>");
    f.close();
    EXPECT_FALSE(loadTemplateForPrint(path, &design).has_value());
    EXPECT_TRUE(rec.messages.last().contains("R_없는양식.fr3"));
}

TEST_F(Report_, TemplateRoundTripKeepsEverything) {
    const Report a = parseReport(kMasterDetail, "x.fr3");
    Report b = parseReport(serializeReport(a), "x.fr3");
    // Comparing the two texts shows that writing and reading agree, but an attribute that the
    // parser drops would be absent from both. The checks on single values below cover that case.
    EXPECT_EQ(serializeReport(a), serializeReport(b));
    EXPECT_EQ(b.band("D")->detailKey, "ORDER_ID");
    EXPECT_EQ(b.object("DAmt")->format, "#,##0");
    EXPECT_EQ(b.variable("제목")->value, "주문 내역서");
    // Every shipped template reads.
    const QDir shipped(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"));
    const QStringList files = shipped.entryList({"*.fr3"});
    // An empty or wrongly located folder would let the loop below pass without reading anything,
    // so a minimum number of templates is required first.
    EXPECT_GE(files.size(), 5);
    for (const QString& f : files)
        EXPECT_NO_THROW(loadReport(shipped.filePath(f))) << f.toStdString();
}

namespace {

// Puts the templates into the Report_V folder under the program folder, where the rendering tests
// then load them through templatePath. QFile::copy does not overwrite, so a file already there
// stays as it is.
void copyShippedTemplates() {
    const QDir shipped(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"));
    for (const QString& f : shipped.entryList({"*.fr3"}))
        QFile::copy(shipped.filePath(f), ProgramFolder::sub("Report_V") + f);
}

// The rendering tests search the printed text for several of these values, so a change here must
// be repeated in their expectations.
void fillCompany() {
    settings::setSysUser("USERSANGHO", "(주)한빛상사");
    settings::setSysUser("USERNAME", "김대표");
    settings::setSysUser("SAUPNO", "123-45-67890");
    settings::setSysUser("SAUPJANGADDRE", "서울특별시 중구 세종대로 110");
    settings::setSysUser("UPTAE", "도소매");
    settings::setSysUser("JUNGMUK", "사무용품");
    settings::setSysUser("USERTEL1", "02-123-4567");
}

// Print data as the statement fills leave it: one page of `copies` header rows
// and `rows` line rows of which 5 carry lines.
void fillStatement(TDM1& dm, int copies, int rows) {
    // The statement test calls this function once per template. Without the reset, headers from
    // the previous round would remain and the customer would be printed more often than the
    // expected one or two times.
    payment::resetSlipPrintTables(dm);
    db::Dataset* head = dm.dataset("kbmMemTable1");
    for (int copy = 0; copy < copies; ++copy) {
        head->append();
        // Each header copy carries the same number, and the line rows below repeat it in their own
        // PANMAE_TOP_COUNT, so the copies refer to one set of lines.
        head->setValue("PANMAE_TOP_COUNT", 1);
        head->setValue("GOGAEKNAME", QStringLiteral("우리문구"));
        head->setValue("TEL1", QStringLiteral("031-555-1234"));
        head->setValue("ADDR1", QStringLiteral("경기도 수원시 팔달구 효원로 1"));
        head->setValue("PANMAE_TOP_JUNPU_NAME", QStringLiteral("20240309-0001"));
        head->setValue("Date_HANGUL", QStringLiteral("2024년 03월 09일"));
        // The header amounts are set directly and are not added up from the lines below. Among
        // themselves they agree: 1,121,818 + 112,182 = 1,234,000, and with 50,000 more 1,284,000.
        head->setValue("PANMAEPAY", 1234000.0);
        head->setValue("TOPGITAN2", 1121818.0);
        head->setValue("TOPGITAN1", 112182.0);
        head->setValue("TOPGITAN3", 50000.0);
        head->setValue("T28N1", 1284000.0);
        head->setValue("SURANG_HAP", QStringLiteral("63"));
        head->post();
    }
    db::Dataset* lines = dm.dataset("kbmMemTable2");
    // The three arrays run in parallel and have five entries each, which is why they are indexed
    // only inside the i < 5 branch.
    const char* names[] = {"A4 복사용지", "볼펜 (흑)", "스테이플러", "클립 대형", "화일철"};
    const double qty[] = {10, 30, 3, 15, 5};
    const double price[] = {25000, 800, 12000, 1500, 26800};
    for (int i = 0; i < rows; ++i) {
        lines->append();
        lines->setValue("PANMAE_COUNT", 1);
        lines->setValue("PANMAE_TOP_COUNT", 1);
        // Rows after the fifth get the two key numbers and nothing else. They are still posted, so
        // the form receives its full number of rows.
        if (i < 5) {
            lines->setValue("PANMAE_NO_S", QString::number(i + 1));
            lines->setValue("JAEPUMNAME", QString::fromUtf8(names[i]));
            lines->setValue("JAEPUMNAME_GUGAEK",
                            QString::fromUtf8(names[i]) + QStringLiteral("     EA"));
            lines->setValue("GUGAEK", QStringLiteral("EA"));
            lines->setValue("SURANG", qty[i]);
            lines->setValue("DANGA", price[i]);
            lines->setValue("PANMAEPAY", qty[i] * price[i]);
            // The amount includes 10 percent tax. The first line gives 10 x 25,000 = 250,000, of
            // which round(250,000 / 1.1) = 227,273 is the supply value. The tax is taken as the
            // remainder, 22,727, so the two parts add up to the amount exactly despite the
            // rounding.
            lines->setValue("Gong_PAY", std::round(qty[i] * price[i] / 1.1));
            lines->setValue("VAT_PAY", qty[i] * price[i] - std::round(qty[i] * price[i] / 1.1));
            lines->setValue("COLOR", QStringLiteral("M-%1").arg(100 + i));
        }
        lines->post();
    }
}

}  // namespace

TEST_F(Report_, ShippedStatementAndReceiptRenderAsKoreanDocuments) {
    test::TestDb db;
    copyShippedTemplates();
    fillCompany();
    // One data object serves every template in the loop. The tables behind it are refilled each
    // round before the report is prepared, so each render sees the fresh rows.
    const ReportData data = standardReportData(db.dm(), VariableScope::Preview);
    const QString outDir = qEnvironmentVariable("VIMBO_REPORT_OUT");  // keeps the PDFs to look at
    QTemporaryDir tmp;
    // Old form 13 rows, new form 11 rows, receipt one header and 14 rows.
    const std::pair<const char*, int> files[] = {{"R_거래명세21_1.fr3", 13},
                                                 {"K_GR_A12_BIGO_111a.fr3", 11},
                                                 {"K_명세21_1_자재2.fr3", 13},
                                                 {"R_거래영수21_1.fr3", 14}};
    for (const auto& [file, rows] : files) {
        // The file name decides which expectations apply. A receipt gets one header row and a
        // statement two, and the counts of names below follow from that.
        const bool receipt = QString::fromUtf8(file).contains("영수");
        fillStatement(db.dm(), receipt ? 1 : 2, rows);
        const Report rep = loadReport(templatePath(QString::fromUtf8(file)));
        const PreparedReport pr = prepareReport(rep, data);
        const QString pdf = (outDir.isEmpty() ? tmp.path() : outDir) + '/' +
                            QFileInfo(file).completeBaseName() + ".pdf";
        ASSERT_TRUE(exportPdf(pr, pdf)) << file;
        const QString raw = pdfText(pdf);
        const QString text = squeeze(raw);
        EXPECT_EQ(pdfPages(pdf), 1) << file;
        // The blanks of a printout come back as blanks, and nothing else does.
        EXPECT_FALSE(raw.contains(QRegularExpression("[\\x{1}-\\x{8}\\x{e}-\\x{1f}]"))) << file;
        // This check uses the raw text because the blanks inside the sentence are part of what is
        // tested. The squeezed text would hide a lost blank.
        EXPECT_TRUE(raw.contains(receipt ? QStringLiteral("위 금액을 정히 영수(청구)함.")
                                         : QStringLiteral("합계금액")))
            << file;
        EXPECT_TRUE(text.contains(receipt ? "영수증" : "거래명세서")) << file;
        // Two copies of the statement on its one page, one receipt.
        EXPECT_EQ(text.count("우리문구귀하"), receipt ? 1 : 2) << file;
        EXPECT_EQ(text.count("(주)한빛상사"), receipt ? 1 : 2) << file;
        for (const char* must : {"123-45-67890", "김대표", "A4복사용지", "스테이플러", "1,234,000"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(must))) << file << " " << must;
        if (!receipt) {
            EXPECT_TRUE(text.contains("02-123-4567")) << file;
        }
        // A line's amount: the supply value on statements, the amount on receipts.
        EXPECT_TRUE(text.contains(receipt ? "250,000" : "227,273")) << file;
        if (QString::fromUtf8(file).contains("자재")) {
            // M-102 is the COLOR value of the third line, 100 + 2, and is looked for just on the
            // template whose name contains the word tested above.
            EXPECT_TRUE(text.contains("M-102"));
        }
    }
}

TEST_F(Report_, CustomerListOverGoQuery1) {
    test::TestDb db;
    copyShippedTemplates();
    fillCompany();
    // The customers get the numbers 1001 to 1060, so the condition GOGAEKCOUNT > 1000 below picks
    // them out. The two-digit padding makes the sort by name agree with the numeric order.
    for (int i = 1; i <= 60; ++i)
        db.conn().execute(
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, TEL1, GOGUBUN_S, TOTALMISUPAY, "
            "GOGAEKDATE) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {1000 + i, QStringLiteral("거래처%1").arg(i, 2, 10, QChar('0')), "02-000-0000",
             i % 2 ? QStringLiteral("도매") : QStringLiteral("소매"), 1000.0 * i,
             QDateTime(QDate(2024, 1, 15), QTime(0, 0))});
    db::Dataset* go = db.dm().dataset("Go_Query1");
    db.dm().Open_Select(go, "GoGaek", "*", "GOGAEKCOUNT > 1000", {}, "GOGAEKNAME", 0);
    ASSERT_EQ(go->rowCount(), 60);
    const PreparedReport pr =
        prepareReport(loadReport(templatePath("R_업체원장_1.fr3")), standardReportData(db.dm()));
    QTemporaryDir tmp;
    const QString outDir = qEnvironmentVariable("VIMBO_REPORT_OUT");
    const QString pdf = (outDir.isEmpty() ? tmp.path() : outDir) + "/R_업체원장_1.pdf";
    ASSERT_TRUE(exportPdf(pr, pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text = squeeze(pdfText(pdf));
    EXPECT_TRUE(text.contains("거래처(업체)전체원장리스트"));
    EXPECT_TRUE(text.contains("거래처01"));
    EXPECT_TRUE(text.contains("60,000"));
    EXPECT_TRUE(text.contains("2024-01-15"));
    // The balances are 1,000 x i for i from 1 to 60, so the total is 1,000 x 60 x 61 / 2 =
    // 1,830,000.
    EXPECT_TRUE(text.contains("1,830,000")) << "the sum of the receivables";
    EXPECT_TRUE(text.contains("-2/2-"));
    // The same pages as an Excel workbook and as images.
    EXPECT_TRUE(exportXlsx(pr, tmp.filePath("list.xlsx")));
    EXPECT_GT(QFileInfo(tmp.filePath("list.xlsx")).size(), 1000);
    const QStringList jpgs = exportJpeg(pr, tmp.filePath("e1.jpg"));
    // There is one image per page. The first keeps the given name and the second gets _2 before
    // the extension, and the returned list holds the paths in page order.
    EXPECT_EQ(jpgs, QStringList({tmp.filePath("e1.jpg"), tmp.filePath("e1_2.jpg")}));
}

// Pictures from a file and from a blob field are drawn on the page and go into
// the PDF as images.
TEST_F(Report_, PicturesFromAFileAndFromABlobReachThePdf) {
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath("도장.png");
    ASSERT_TRUE(red.save(file));
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray blob;
    {
        // The inner block ends the buffer's life before the byte array is used, so the PNG data is
        // complete when it goes into the row.
        QBuffer b(&blob);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(green.save(&b, "PNG"));
    }
    auto pics = memTable("pics", {"ID", "IMG"}, "IS", {{1, blob}});
    ReportData data;
    data.addDataset("그림", pics.get());
    // The %1 in the template is replaced by the image's path, which the first picture then reaches
    // through the variable. The second picture names its own dataset and field, since the title
    // band is not bound to one.
    const Report rep = parseReport(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Name="P">
  <Variable Name="도장경로" Value="%1"/>
  <Page PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <Band Type="ReportTitle" Name="T" Height="40">
      <Picture Name="FromFile" Left="0" Top="0" Width="30" Height="30" File="[도장경로]"/>
      <Picture Name="FromBlob" Left="100" Top="0" Width="30" Height="30" DataSet="그림" DataField="IMG"/>
    </Band>
  </Page>
</Report>)")
                                       .arg(file)
                                       .toUtf8());
    const PreparedReport pr = prepareReport(rep, data);
    ASSERT_EQ(pr.pages.size(), 1u);
    const QImage page = renderPageImage(pr.pages[0], 72);
    // Centres of the two pictures, 10 mm margin plus 15 mm, at 72 dpi.
    const auto px = [](double mm) { return int(mm / 25.4 * 72); };
    // The pictures cover 10 to 40 mm and 110 to 140 mm across, so the sampled points at pixels 70
    // and 354 lie well inside them. Solid colours make the result independent of scaling.
    EXPECT_EQ(page.pixelColor(px(25), px(25)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(px(125), px(25)), QColor(Qt::green));

    const QString pdf = dir.filePath("p.pdf");
    ASSERT_TRUE(exportPdf(pr, pdf));
    QProcess list;
    list.start("pdfimages", {"-list", pdf});
    // The wait is asserted here, so a missing pdfimages stops the test at this point and does not
    // appear as a wrong image count.
    ASSERT_TRUE(list.waitForFinished(30000));
    // Two header lines, then one line per image.
    const QStringList rows =
        QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rows.size() - 2, 2) << rows.join('\n').toStdString();
}
