// Print data of a sales slip on a real database: the half-page, A4, receipt
// and receipt-only fills over stored slips, and the template and path each
// print kind, paper setting and slip kind take.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/preview/renderer.h"
#include "core/report/reportdata.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/payment/printmemory.h"
#include "customers/test_hub_fixture.h"
#include "sales/slipprint.h"

using namespace vimbo;
using namespace vimbo::sales;

namespace {

// Describes one PANMAE row that slip() stores. `more` maps further column names to values; they
// are appended to the insert, so a key must not repeat a column that slip() already writes.
struct Line {
    QString name;
    QString spec;
    double quantity = 1;
    double amount = 1000;
    QVariantMap more = {};
};

// Each test stores a slip with slip(), reads it back with load(), runs one of the fills into the
// in-memory print tables and then checks the rows there. The data passes through the real tables,
// so a test also covers how the stored columns are read.
class SlipPrintData_ : public ::testing::Test {
  protected:
    // Customer 1 and slip 500 with the given header columns and lines.
    void slip(const QVariantMap& customer, const QVariantMap& header, const QList<Line>& lines) {
        // The keys are fixed (customer 1, slip 500, lines from 5001), so the rows of an earlier
        // call go first. This lets a test call slip() in a loop and start from the same state each
        // time.
        for (const char* t : {"PANMAE", "PANMAETOP", "GOGAEK"})
            h.conn().execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        h.addCustomer(1, QStringLiteral("가나상사"), customer);
        h.addSlip(500, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        // Each entry becomes an UPDATE of its own. The key goes into the SQL text as a column
        // name, and only the value is bound, so keys must be real PANMAETOP columns.
        for (auto it = header.begin(); it != header.end(); ++it)
            h.conn().execute(
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = 500").arg(it.key()),
                {it.value()});
        // The stored figures are what a walk left: nothing is due, so the
        // walk of what is due before a print leaves them.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = NULL"));
        h.conn().execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"));
        // Whatever lines slip 500 holds by now are dropped, so the row counts and sums checked
        // later come from `lines` alone.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 500"));
        int n = 0;
        for (const Line& l : lines) {
            ++n;
            QStringList cols{"PANMAE_COUNT", "PANMAE_TOP_COUNT", "PANMAE_NO", "S_JAEPUM_NAME",
                             "S_GUGAEK", "SURANG", "DANGA", "PANMAEPAY"};
            // The values stand in the order of `cols`. The unit price DANGA is worked out from the
            // amount: 3 pieces for 3000 give 1000, and a quantity of 0 gives a price of 0 instead
            // of a division by zero.
            db::Params values{5000 + n, 500, n, l.name, l.spec, l.quantity,
                              l.quantity ? l.amount / l.quantity : 0.0, l.amount};
            // Columns and values grow in step; the insert binds by position, so adding to one list
            // without the other would shift or break the binding.
            for (auto it = l.more.begin(); it != l.more.end(); ++it) {
                cols << it.key();
                values << it.value();
            }
            // One placeholder for each column: the eight fixed ones, plus one for each entry of
            // `more`.
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << "?";
            h.conn().execute(QStringLiteral("INSERT INTO PANMAE (%1) VALUES (%2)")
                                 .arg(cols.join(','), marks.join(',')),
                             values);
        }
    }

    // Call it after slip() and just before a fill. It reads slip 500 as the database holds it at
    // that moment, and then resets the print tables so that the fill does not meet the rows of the
    // case before.
    SlipPrintData load() {
        auto s = loadSlipPrintData(h.conn(), 500);
        EXPECT_TRUE(s.has_value());
        payment::resetSlipPrintTables(h.dm());
        return *s;
    }

    // Header rows of the print. The half-page fill writes two for each page, one per copy, while
    // the A4 and receipt fills write a single row.
    db::Dataset& titles() { return h.ds("kbmMemTable1"); }
    // Line rows of the print, tied to their header row by PANMAE_TOP_COUNT, which holds a page
    // number here and not the slip's key.
    db::Dataset& lines() { return h.ds("kbmMemTable2"); }
    // Rows count from 0, and the field is looked up by name, so a check does not depend on the
    // column order of the table.
    static QVariant at(db::Dataset& d, int row, const char* field) {
        return d.valueAt(row, d.fieldIndex(QString::fromLatin1(field)));
    }
    static QString textAt(db::Dataset& d, int row, const char* field) {
        return at(d, row, field).toString();
    }
    // A padding row is recognised by its empty JAEPUMNAME, so the count is right only for slips
    // whose lines all have a name. A memo row carries text there and does not count as blank.
    int blankRows() {
        int n = 0;
        for (int r = 0; r < lines().rowCount(); ++r)
            if (textAt(lines(), r, "JAEPUMNAME").isEmpty()) ++n;
        return n;
    }

    test::HubDb h;
};

// Each line keeps the default quantity of 1, so the quantity total of a slip made this way equals
// its number of lines; several checks of SURANG_HAP rely on that.
QList<Line> numbered(int n, const QString& spec = QStringLiteral("BOX")) {
    QList<Line> out;
    for (int i = 1; i <= n; ++i) out << Line{QStringLiteral("상품%1").arg(i), spec};
    return out;
}

TEST_F(SlipPrintData_, HalfPagePagesCopiesAndBlankRows) {
    slip({}, {}, numbered(5));
    // 13 is the number of line rows on one page. Five lines fill rows 0 to 4, and the remaining 8
    // are added blank so that the page keeps its full height.
    fillHalfPage(load(), 13, titles(), lines());
    ASSERT_EQ(titles().rowCount(), 2);  // one page, two copies
    EXPECT_EQ(at(titles(), 0, "PANMAE_TOP_COUNT").toInt(), 1);
    EXPECT_EQ(at(titles(), 1, "PANMAE_TOP_COUNT").toInt(), 1);
    // The lines are stored once for each page, not once for each copy: both header rows carry page
    // number 1 and share the same 13 rows.
    EXPECT_EQ(lines().rowCount(), 13);
    EXPECT_EQ(blankRows(), 8);
    EXPECT_EQ(textAt(lines(), 0, "PANMAE_NO_S"), QStringLiteral("1"));
    EXPECT_EQ(textAt(lines(), 4, "JAEPUMNAME_GUGAEK"), QStringLiteral("상품5 BOX"));
    EXPECT_EQ(textAt(titles(), 1, "SURANG_HAP"), QStringLiteral("5"));

    // 14 lines run onto a second page; its headers carry the running total.
    slip({}, {}, numbered(14));
    // 14 lines split into 13 + 1. Header rows 0 and 1 belong to page 1 and rows 2 and 3 to page 2,
    // so the total reads 13 on the first page and 14 on the second. The line table holds 2 x 13 =
    // 26 rows, and row 13 is the first of page 2.
    fillHalfPage(load(), 13, titles(), lines());
    ASSERT_EQ(titles().rowCount(), 4);
    EXPECT_EQ(at(titles(), 2, "PANMAE_TOP_COUNT").toInt(), 2);
    EXPECT_EQ(textAt(titles(), 0, "SURANG_HAP"), QStringLiteral("13"));
    EXPECT_EQ(textAt(titles(), 3, "SURANG_HAP"), QStringLiteral("14"));
    EXPECT_EQ(lines().rowCount(), 26);
    EXPECT_EQ(at(lines(), 13, "PANMAE_TOP_COUNT").toInt(), 2);
}

TEST_F(SlipPrintData_, MemoRowOnElevenRowPages) {
    struct Case {
        int lines;
        bool memoRow;  // row 11 carries the memo, the headers lose it
    };
    // 11 lines use up the page, so no row is free and the memo stays in the headers. With 10 lines
    // row 11 is free, and the memo moves into it.
    for (const Case c : {Case{11, false}, Case{10, true}}) {
        SCOPED_TRACE(c.lines);
        slip({}, {{"GITANAME2", "오후 3시 배송"}}, numbered(c.lines));
        fillHalfPage(load(), 11, titles(), lines());
        ASSERT_EQ(lines().rowCount(), 11);
        // The "*" in the number column is what tells a memo row from a numbered line, so it must
        // be absent when the last row holds a real line.
        EXPECT_EQ(textAt(lines(), 10, "PANMAE_NO_S") == QLatin1String("*"), c.memoRow);
        if (c.memoRow) {
            EXPECT_EQ(textAt(lines(), 10, "JAEPUMNAME"), QStringLiteral("오후 3시 배송"));
            EXPECT_EQ(textAt(lines(), 10, "JAEPUMNAME_GUGAEK"), QStringLiteral("오후 3시 배송"));
        }
        // Both copies are checked, since the memo must be kept or dropped on the two headers
        // alike.
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(textAt(titles(), r, "GITANAME2"),
                      c.memoRow ? QString() : QStringLiteral("오후 3시 배송"));
        // No size column on the new form.
        EXPECT_EQ(textAt(lines(), 0, "GUGAEK"), QString());
    }
}

TEST_F(SlipPrintData_, DateReceivableSpecAndPalletRulesPerFill) {
    enum Which { Half, A4, Receipt };
    // Only the fields named in the three maps are compared, so a case states the rule it is about
    // and leaves the other columns open. An empty map checks nothing.
    struct Case {
        const char* name;
        QVariantMap customer;
        QVariantMap header;
        QList<Line> lines;
        Which fill;
        QMap<QString, QVariant> title;                 // first header row
        QMap<QString, QVariant> secondTitle;           // second header row (half page)
        QMap<QString, QVariant> line;                  // first line row
    };
    // The switches are customer columns stored as the texts "True" and "False". They are flipped
    // together here, so an "off" case may expect both the date and the receivable figures to be
    // gone.
    const QVariantMap on{{"DATE_PRINT", "True"}, {"MISU_PRINT", "True"}};
    const QVariantMap off{{"DATE_PRINT", "False"}, {"MISU_PRINT", "False"}};
    const QVariantMap money{{"TOPGITAN3", 5000.0}, {"T28N1", 6000.0}};
    // These counts appear in the expected text as 입고 3, 출고 2 and 보관 5. The second half-page copy
    // and the A4 page leave the first number blank but keep its label.
    const QVariantMap pallet{{"TOP_N_1", 3.0}, {"TOP_N_2", 2.0}, {"TOP_N_PALLET", 5.0}};
    const QList<Line> dot{{QStringLiteral("볼펜"), QStringLiteral(".")}};
    // As an expected value this means the field must be null. An expected "" is weaker: it
    // compares texts, so it accepts a null field as well as an empty one.
    const QVariant none;
    // Some expected figures are worked out. Three quantities of 1.4 are rounded one by one, giving
    // 1 + 1 + 1 = 3, where rounding the sum 4.2 would give 4. The A4 retail price is 3 x 1000 =
    // 3000, while the half page takes the stored 777. With VAT included, 1000 / 1.1 gives 909 and
    // leaves 91 as VAT; with VAT added, the 1000 stays whole and 100 comes on top.
    const Case cases[] = {
        {"date and receivable on, half page", on, money, numbered(1), Half,
         {{"Date_HANGUL", "2024년 05월 10일"}, {"TOPGITAN3", 5000.0}, {"T28N1", 6000.0}},
         {{"Date_HANGUL", "2024년 05월 10일"}},
         {}},
        {"date off, half page: no date at all", off, money, numbered(1), Half,
         {{"Date_HANGUL", ""}, {"PANMAEDATE", none}, {"TOPGITAN3", none}, {"T28N1", none}},
         {},
         {}},
        {"date on, A4", on, money, numbered(1), A4,
         {{"Date_HANGUL", "2024 년 05 월 10 일"}, {"TITLE_HANGUL", "거 래 명 세 서"},
          {"TITLE_Name", "아래와 같이 거래 합니다."}},
         {},
         {}},
        {"date off, A4: year and month, the day blank", off, money, numbered(1), A4,
         {{"Date_HANGUL", "2024 년 05 월    일"}, {"PANMAEDATE", none}, {"TOPGITAN3", none}},
         {},
         {}},
        {"date off, receipt", off, money, numbered(1), Receipt,
         {{"Date_HANGUL", "2024 년 05 월    일"}, {"T28N1", none}, {"TITLE_HANGUL", ""}},
         {},
         {{"JAEPUMNAME_GUGAEK", "상품1     BOX"}}},
        {"size \".\", half page", on, {}, dot, Half, {}, {},
         {{"GUGAEK", ""}, {"JAEPUMNAME_GUGAEK", "볼펜"}}},
        {"size \".\", A4 keeps it", on, {}, dot, A4, {}, {},
         {{"GUGAEK", "."}, {"JAEPUMNAME_GUGAEK", "볼펜 ."}}},
        {"pallet: the in-count on the first copy only", on, pallet, numbered(1), Half,
         {{"TOP_S_1", "입고:3  출고:2  보관:5 "}},
         {{"TOP_S_1", "입고:        출고:2  보관:5 "}},
         {}},
        {"pallet on A4: the second form", on, pallet, numbered(1), A4,
         {{"TOP_S_1", "입고:        출고:2  보관:5 "}}, {}, {}},
        {"no pallet counts: no pallet line", on, {}, numbered(1), Half, {{"TOP_S_1", ""}}, {}, {}},
        {"fractions add rounded line by line", on, {},
         {{"가", "", 1.4}, {"나", "", 1.4}, {"다", "", 1.4}}, A4, {{"SURANG_HAP", "3"}}, {}, {}},
        {"retail price: quantity times the sales price on A4", on, {},
         {{"가", "", 3, 3000, {{"SB_JP_DANGA_MC", 1000.0}, {"SB_JP_DANGA_SM", 777.0}}}}, A4, {}, {},
         {{"SB_JP_DanGa_SM", 3000.0}}},
        {"retail price: the stored one on the half page", on, {},
         {{"가", "", 3, 3000, {{"SB_JP_DANGA_MC", 1000.0}, {"SB_JP_DANGA_SM", 777.0}}}}, Half, {}, {},
         {{"SB_JP_DanGa_SM", 777.0}}},
        {"A4 VAT from the stored line", on, {{"TOPGITAS3", "세포함"}},
         {{"가", "", 1, 1000, {{"SB_GONG_PAY", 900.0}, {"SB_VAT__PAY", 100.0}, {"SB_GITA_N1", 7.0}}}},
         A4, {}, {},
         {{"Gong_PAY", 900.0}, {"VAT_PAY", 100.0}, {"SB_Gita_N1", 7.0}}},
        {"half-page VAT included: rounded as the stored VAT", on, {{"TOPGITAS3", "세포함"}},
         {{"가", "", 1, 1000}}, Half, {}, {}, {{"Gong_PAY", 909.0}, {"VAT_PAY", 91.0}}},
        {"half-page VAT added", on, {{"TOPGITAS3", "세별도"}}, {{"가", "", 1, 1000}}, Half, {}, {},
         {{"Gong_PAY", 1000.0}, {"VAT_PAY", 100.0}}},
        {"half-page tax free", on, {{"TOPGITAS3", "면세"}}, {{"가", "", 1, 1000}}, Half, {}, {},
         {{"Gong_PAY", 1000.0}, {"VAT_PAY", 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slip(c.customer, c.header, c.lines);
        const SlipPrintData s = load();
        if (c.fill == Half) fillHalfPage(s, 13, titles(), lines());
        if (c.fill == A4) fillA4(s, titles(), lines());
        if (c.fill == Receipt) fillReceipt(s, titles(), lines());
        // Compares one row with the wanted fields. The type of the wanted value picks the
        // comparison, so amounts in the table must be written as doubles (5000.0) to be compared
        // as numbers and not as text.
        auto check = [](db::Dataset& d, int row, const QMap<QString, QVariant>& want) {
            for (auto it = want.begin(); it != want.end(); ++it) {
                const QVariant got = d.valueAt(row, d.fieldIndex(it.key()));
                // Null is tested first because its text is empty: in the text comparison below, a
                // field holding an empty string would pass for null.
                if (it.value().isNull())
                    EXPECT_TRUE(got.isNull()) << it.key().toStdString();
                else if (it.value().typeId() == QMetaType::Double)
                    EXPECT_NEAR(got.toDouble(), it.value().toDouble(), 1e-6) << it.key().toStdString();
                else
                    EXPECT_EQ(got.toString(), it.value().toString()) << it.key().toStdString();
            }
        };
        check(titles(), 0, c.title);
        // Only the half-page fill writes a second header row, so the map is left empty for the A4
        // and receipt cases and row 1 is not read.
        if (!c.secondTitle.isEmpty()) check(titles(), 1, c.secondTitle);
        check(lines(), 0, c.line);
    }
}

TEST_F(SlipPrintData_, A4AndReceiptBlocks) {
    struct Case {
        int lines;
        bool receipt;
        int rows;
    };
    // Lines are padded to whole blocks, 30 rows on A4 and 14 on the receipt. 30 lines fit exactly
    // and add no block, 31 lines give 60 rows with 29 blank, and 15 receipt lines give 28 rows
    // with 13 blank.
    for (const Case c : {Case{30, false, 30}, Case{31, false, 60}, Case{14, true, 14},
                         Case{15, true, 28}, Case{1, true, 14}}) {
        SCOPED_TRACE(c.lines);
        slip({}, {}, numbered(c.lines));
        const SlipPrintData s = load();
        if (c.receipt)
            fillReceipt(s, titles(), lines());
        else
            fillA4(s, titles(), lines());
        EXPECT_EQ(titles().rowCount(), 1);
        EXPECT_EQ(lines().rowCount(), c.rows);
        EXPECT_EQ(blankRows(), c.rows - c.lines);
        // Even the last padding row of a second block carries number 1, the only header there is.
        // The half-page fill differs: it numbers each page.
        EXPECT_EQ(at(lines(), c.rows - 1, "PANMAE_TOP_COUNT").toInt(), 1);
        EXPECT_EQ(textAt(titles(), 0, "SURANG_HAP"), QString::number(c.lines));
    }
}

TEST_F(SlipPrintData_, ReceiptOnlyOneRowPerLineAndTextsCutToTheirColumns) {
    // Name and size joined are longer than the print columns.
    const QString name(150, QChar('a'));
    // Joined without a space the two texts make 300 characters, and with a space 301, which is
    // over the limit of both the receipt-only column (200) and the A4 column (255).
    const QString spec(150, QChar('b'));
    // The receipt states the total the customer pays, not the supply value.
    slip({}, {{"TOPGITAN2", 909.0}, {"PANMAEPAY", 999.0}},
         {{QStringLiteral("연필"), QStringLiteral("HB"), 2, 1000, {{"H_CODE", "문구"}}},
          {name, spec, 1, 500}});
    const SlipPrintData s = load();
    // Has to come before the fill, as it leaves the receipt-only table ready and empty; load() is
    // not relied on for this table.
    prepareReceiptOnlyTable(h.dm());
    db::Dataset& t = h.ds("YoungSU_kbmMemTable1");
    fillReceiptOnly(s, t);
    // One row for each line and no padding, unlike the other fills.
    ASSERT_EQ(t.rowCount(), 2);
    // The two lines add up to 1500 and TOPGITAN2 is 909, so 999 can come only from the header's
    // PANMAEPAY.
    EXPECT_EQ(textAt(t, 0, "A_GongGuGa"), QStringLiteral("합계 :  999"));
    EXPECT_EQ(textAt(t, 0, "A_Date_YoungSu"), QStringLiteral("Date : 2024-05-10"));
    EXPECT_EQ(textAt(t, 0, "A_Date_YoungSu_2"), QStringLiteral("2024-05-10"));
    EXPECT_EQ(textAt(t, 0, "JAEPUMNAME"), QStringLiteral("연필HB"));
    EXPECT_EQ(textAt(t, 0, "H_CODE"), QStringLiteral("문구"));
    // The line key is a running number here, 2 for the second line and not the stored 5002,
    // whereas PANMAE_TOP_COUNT keeps the slip's own key 500.
    EXPECT_EQ(at(t, 1, "PANMAE_COUNT").toInt(), 2);
    EXPECT_EQ(at(t, 1, "PANMAE_TOP_COUNT").toInt(), 500);
    // Name and size are joined without a space and then cut: 150 times "a" and 50 times "b"
    // remain.
    EXPECT_EQ(textAt(t, 1, "JAEPUMNAME"), (name + spec).left(200));

    // A second print empties it first.
    prepareReceiptOnlyTable(h.dm());
    EXPECT_EQ(h.ds("YoungSU_kbmMemTable1").rowCount(), 0);

    fillA4(s, titles(), lines());
    // On A4 a space stands between the two, so the cut leaves 150 "a", the space and 104 "b".
    EXPECT_EQ(textAt(lines(), 1, "JAEPUMNAME_GUGAEK"), (name + ' ' + spec).left(255));
    EXPECT_EQ(textAt(lines(), 1, "JAEPUMNAME_COLOR"), name);  // 150 characters
}

TEST_F(SlipPrintData_, TemplateAndPathByKindPaperAndSlip) {
    using P = settings::StatementPaper;
    // The first six fields are the whole input of planSlipPrint, and the last four are what it
    // must return. No slip is stored for this test, since the plan depends on the settings alone.
    struct Case {
        int kind;
        P paper;
        bool material, processing, design, direct;
        const char* file;
        const char* caption;
        PrintPath path;
        // Compared as an ordered list: where two fills are expected, A4 must come before
        // ReceiptOnly.
        std::vector<Fill> fills;
    };
    const char* plain = "순백지 출력물 미리보기";
    const char* form = "폼 거래명세서 미리보기";
    const auto D = PrintPath::Direct, V = PrintPath::Preview, E = PrintPath::Designer;
    const std::vector<Fill> half{Fill::HalfPage}, a4{Fill::A4}, receipt{Fill::Receipt},
        only{Fill::ReceiptOnly}, a4Only{Fill::A4, Fill::ReceiptOnly};
    // In these rows `design` leads to the designer and `direct` to the printer, both with an empty
    // caption. For kind 0, `direct` also swaps the layout, from "Vimbo_명세21_2" to "R_거래명세21_1".
    // `processing` changes the fill of kind 0 to A4 while its layout stays, and adds the A4 fill
    // to kind 3. Kind 3 keeps one layout throughout, but goes straight to the printer on the two
    // form papers and to the preview on plain ones.
    const Case cases[] = {
        {0, P::OldForm, false, false, false, false, "Vimbo_명세21_2", form, V, half},
        {0, P::NewForm, false, false, false, false, "K_GR_A12_BIGO_222a", form, V, half},
        {0, P::Plain, false, false, false, false, "Vimbo_명세21_2", plain, V, half},
        {0, P::NewPlain, false, false, false, false, "K_GR_A12_BIGO_222a", plain, V, half},
        {0, P::Plain, true, false, false, false, "K_명세21_2_자재2", plain, V, half},
        {0, P::OldForm, false, false, false, true, "R_거래명세21_1", "", D, half},
        {0, P::NewForm, false, false, false, true, "K_GR_A12_BIGO_111a", "", D, half},
        {0, P::OldForm, true, false, true, false, "K_명세21_1_자재2", "", E, half},
        {0, P::NewPlain, true, false, true, false, "K_명세21_2_자재2", "", E, half},
        {0, P::Plain, false, true, false, false, "Vimbo_명세21_2", plain, V, a4},
        {1, P::OldForm, false, false, false, false, "K_PM_A4_Hap_2", "", V, a4},
        {1, P::NewForm, false, false, false, false, "K_GR_A4_BiGo_222", "", V, a4},
        {1, P::Plain, false, false, false, false, "K_PM_A4_Hap_2", plain, V, a4},
        {1, P::Plain, true, false, false, false, "K_PM_A2_SR_HAP", plain, V, a4},
        {1, P::Plain, false, true, false, false, "R_거래명세A4_2", plain, V, a4},
        {1, P::OldForm, true, false, true, false, "K_PM_A2_SR_HAP", "", E, a4},
        {2, P::OldForm, false, false, false, false, "R_거래영수21_1", "", V, receipt},
        {2, P::Plain, false, false, false, false, "R_거래영수21_2_A4", plain, V, receipt},
        {2, P::NewPlain, false, true, false, false, "R_거래영수21_2_A4", plain, V, receipt},
        {3, P::OldForm, false, false, false, false, "K_GR_YS_PRT_1_240610", "", D, only},
        {3, P::NewForm, false, false, false, false, "K_GR_YS_PRT_1_240610", "", D, only},
        {3, P::Plain, false, false, false, false, "K_GR_YS_PRT_1_240610", plain, V, only},
        {3, P::NewPlain, true, true, false, false, "K_GR_YS_PRT_1_240610", plain, V, a4Only},
        {3, P::Plain, false, false, true, false, "K_GR_YS_PRT_1_240610", "", E, only},
        {3, P::Plain, false, false, false, true, "K_GR_YS_PRT_1_240610", "", D, only},
        {4, P::OldForm, false, false, false, false, "R_PM_OUT_PRT", "", V, a4},
        {4, P::Plain, false, false, false, false, "R_PM_OUT_PRT", plain, V, a4},
        {4, P::NewPlain, false, true, false, false, "K_GR_A12_BIGO_222a", plain, V, a4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " paper " << int(c.paper)
                                        << " material " << c.material << " processing "
                                        << c.processing << " design " << c.design << " direct "
                                        << c.direct);
        // The options are passed by position, and four of them are neighbouring bools: a swapped
        // pair would still compile, so the order must follow the options struct.
        const PrintPlan p = planSlipPrint(
            {c.kind, c.paper, c.material, c.processing, c.design, c.direct});
        EXPECT_EQ(p.templateName, QString::fromUtf8(c.file));
        EXPECT_EQ(p.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.fills, c.fills);
    }
}

TEST_F(SlipPrintData_, EveryLayoutPrintsTheSlipAsAKoreanDocument) {
    const QDir shipped(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"));
    // The layouts are looked up in the program folder, so the ones from the source tree are copied
    // there first. QFile::copy does not overwrite, so a layout already in place would stay.
    for (const QString& f : shipped.entryList({QStringLiteral("*.fr3")}))
        QFile::copy(shipped.filePath(f), ProgramFolder::sub(QStringLiteral("Report_V")) + f);
    // These settings supply the seller's side of the documents; the company name is among the
    // texts that most layouts must show.
    settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
    settings::setSysUser(QStringLiteral("USERNAME"), QStringLiteral("김대표"));
    settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("123-45-67890"));
    // The header figures are written by hand and agree with the lines: 50000 + 11250 = 61250, VAT
    // 5000 + 1125 = 6125, together 67375, and with the earlier 12000 it makes 79375. Change one
    // and the others, the amount in words and the expected texts must follow.
    slip({{"DATE_PRINT", "True"}, {"MISU_PRINT", "True"}, {"TEL1", "031-555-1234"},
          {"SAUPNO", "222-33-44444"}, {"ADDR1", "경기도 수원시 팔달구 효원로 1"}},
         {{"TOPGITAS3", "세별도"}, {"PANMAE_TOP_JUNPU_NAME", "240510-500"}, {"TOPGITAN2", 61250.0},
          {"TOPGITAN1", 6125.0}, {"PANMAEPAY", 67375.0}, {"TOPGITAN3", 12000.0},
          {"T28N1", 79375.0}, {"TITLE_HANGUL_PAY", "육만칠천삼백칠십오"},
          {"GITANAME2", "오전 중 배송 바랍니다"}},
         {{QStringLiteral("A4 복사용지"), QStringLiteral("500매"), 2, 50000,
           {{"S_DANWI", "박스"}, {"S_COLOR", "M-100"}, {"SB_GONG_PAY", 50000.0},
            {"SB_VAT__PAY", 5000.0}}},
          {QStringLiteral("볼펜 (흑)"), QStringLiteral("0.7mm"), 12.5, 11250,
           {{"S_DANWI", "자루"}, {"S_BIGO", "낱개 포장"}, {"SB_GONG_PAY", 11250.0},
            {"SB_VAT__PAY", 1125.0}}}});
    const QString outDir = qEnvironmentVariable("VIMBO_REPORT_OUT");  // keeps the PDFs to look at
    QTemporaryDir tmp;
    // `must` lists texts to find in the PDF, written without spaces because all whitespace is
    // removed from the extracted text before the search. `rows` is the page height for the
    // half-page fill and is not used by the others.
    struct Case {
        const char* file;
        Fill fill;
        const char* title;
        QStringList must;
        int rows = 13;
    };
    const QStringList statement{"가나상사", "A4복사용지", "볼펜(흑)", "67,375", "(주)한빛상사",
                                "2024년05월10일"};
    const QStringList a4{"가나상사", "A4복사용지", "볼펜(흑)", "67,375", "육만칠천삼백칠십오",
                         "(주)한빛상사", "2024년05월10일", "12.5"};
    const Case cases[] = {
        {"K_GR_A12_BIGO_222a", Fill::HalfPage, "거래명세서", statement, 11},
        {"K_명세21_2_자재2", Fill::HalfPage, "거래명세서", statement + QStringList{"M-100"}},
        {"K_PM_A4_Hap_2", Fill::A4, "거래명세서", a4},
        {"K_GR_A4_BiGo_222", Fill::A4, "거래명세서", a4 + QStringList{"낱개포장"}},
        {"K_PM_A2_SR_HAP", Fill::A4, "거래명세서", a4 + QStringList{"M-100"}},
        {"R_거래명세A4_2", Fill::A4, "거래명세서", a4 + QStringList{"A4복사용지500매"}},
        {"R_PM_OUT_PRT", Fill::A4, "출고증", {"가나상사", "A4복사용지", "박스", "12.5", "아래와같이출고합니다."}},
        {"K_GR_YS_PRT_1_240610", Fill::ReceiptOnly, "영수증",
         {"A4복사용지500매", "합계:67,375원", "Date:2024-05-10", "(주)한빛상사"}},
    };
    // Taken once, before any table is filled, so each case counts on its report showing the rows
    // that its own fill adds later in the loop.
    const report::ReportData data = report::standardReportData(h.dm());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Loading anew in each round also resets the print tables, so a layout does not print rows
        // left by the one before it.
        const SlipPrintData s = load();
        if (c.fill == Fill::HalfPage) fillHalfPage(s, c.rows, titles(), lines());
        if (c.fill == Fill::A4) fillA4(s, titles(), lines());
        if (c.fill == Fill::ReceiptOnly) {
            prepareReceiptOnlyTable(h.dm());
            fillReceiptOnly(s, h.ds("YoungSU_kbmMemTable1"));
        }
        const QString name = QString::fromUtf8(c.file);
        const report::PreparedReport pr = report::prepareReport(
            report::loadReport(report::templatePath(name + QStringLiteral(".fr3"))), data);
        EXPECT_EQ(pr.name, name);
        const QString pdf = (outDir.isEmpty() ? tmp.path() : outDir) + '/' + name + ".pdf";
        ASSERT_TRUE(report::exportPdf(pr, pdf));
        // The slip number keeps an inner margin from the right edge it is
        // aligned to, as the boxes' texts do: no digit touches the edge.
        const double dpi = 96, k = dpi / 25.4;
        // Item rectangles are scaled by k, the pixels in a millimetre: 96 / 25.4 is about 3.78.
        // The image must be rendered at the same dpi, or the boxes would not lie over the printed
        // text.
        const QImage page = report::renderPageImage(pr.pages[0], dpi);
        for (const report::PreparedItem& it : pr.pages[0].items) {
            // Layouts with no right-aligned SlipNo item skip the margin check altogether.
            if (it.name != QLatin1String("SlipNo") || it.hAlign != report::HAlign::Right) continue;
            const QRect box(int(it.rect.left() * k), int(it.rect.top() * k),
                            int(it.rect.width() * k), int(it.rect.height() * k));
            // Finds the rightmost dark pixel in the box, counting grey values below 160 as ink so
            // that faint smoothing at a digit's edge is ignored. -1 means no ink was found.
            int inkRight = -1;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (qGray(page.pixel(x, y)) < 160) inkRight = std::max(inkRight, x);
            ASSERT_GE(inkRight, 0) << "no slip number";
            // The margin asked for is 1.5 mm, cut to whole pixels: int(1.5 x 3.78) = 5.
            EXPECT_LE(inkRight, box.right() - int(1.5 * k)) << "the slip number touches its edge";
        }
        QProcess p;
        // Needs the pdftotext tool on the machine; "-" makes it write the text to standard output,
        // where it is read from.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so one form feed means one page. Count it
        // before the next step, because \s matches the form feed too and would remove it.
        EXPECT_EQ(text.count('\f'), 1);  // one page
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        // Titles may be printed with spaced letters, as in "거 래 명 세 서"; with the whitespace gone
        // they match the plain word.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title)));
        for (const QString& m : c.must) EXPECT_TRUE(text.contains(m)) << m.toStdString();
    }
}

}  // namespace
