// The figures a sale slip's printouts show, read back from the rendered pages:
// every print kind on every paper setting, for a slip of each VAT mode written
// line by line through the program's own save, close and balance walk.
#include <QTemporaryDir>

#include "core/payment/printmemory.h"
#include "core/preview/printflags.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "ledgers/print_world.h"
#include "sales/slipprint.h"
#include "support/printcheck.h"
#include "support/shippedtemplates.h"

namespace vimbo::test {
namespace {

using P = settings::StatementPaper;

// fill() loads one stored slip into the print tables, and render() builds pages from whatever
// those tables hold at that moment. A test therefore calls fill() first and keeps paper_ in step
// with the paper its plan was made for.
class SlipPrintAmounts : public PrintWorld {
  protected:
    void SetUp() override {
        PrintWorld::SetUp();
        installShippedTemplates();
    }

    // The pages a template prints from the print tables as they are now.
    report::PreparedReport render(const QString& file) {
        // The report data is built anew for every template. The title is a report variable set by
        // hand here, and the PDF check at the end of the test looks for the same words with their
        // blanks removed.
        report::ReportData data = report::standardReportData(h.dm());
        data.setVariable(QStringLiteral("명세서제목"), QStringLiteral("거 래 명 세 서"));
        return report::prepareReport(report::loadReport(report::templatePath(file)), data);
    }

    void fill(const sales::PrintPlan& plan, int slip) {
        // A failed ASSERT ends only fill(), not the test that called it, and it needs a function
        // returning void.
        const std::optional<sales::SlipPrintData> s = sales::loadSlipPrintData(h.conn(), slip);
        ASSERT_TRUE(s);
        // All combinations share the same tables, so they are reset first; otherwise rows of the
        // slip or kind filled before could show up in this one's figures.
        payment::resetSlipPrintTables(h.dm());
        // A plan may name several fills, which run in its order. A new Fill value needs its own
        // case here, or nothing would be filled for it.
        for (sales::Fill f : plan.fills) switch (f) {
                case sales::Fill::HalfPage:
                    // The row count of a half page depends on the paper, and it is taken from
                    // paper_, not from the plan.
                    sales::fillHalfPage(*s, sales::halfPageRows(paper_), h.ds("kbmMemTable1"),
                                        h.ds("kbmMemTable2"));
                    break;
                case sales::Fill::A4:
                    sales::fillA4(*s, h.ds("kbmMemTable1"), h.ds("kbmMemTable2"));
                    break;
                case sales::Fill::Receipt:
                    sales::fillReceipt(*s, h.ds("kbmMemTable1"), h.ds("kbmMemTable2"));
                    break;
                case sales::Fill::ReceiptOnly:
                    // This fill writes to a table of its own, YoungSU_kbmMemTable1, which is
                    // prepared before the rows go in.
                    sales::prepareReceiptOnlyTable(h.dm());
                    sales::fillReceiptOnly(*s, h.ds("YoungSU_kbmMemTable1"));
                    break;
            }
    }

    P paper_ = P::Plain;
};

TEST_F(SlipPrintAmounts, EveryKindAndPaperShowsTheStoredTotalsOfEachVatMode) {
    // A receivable before the slips, and one sale paid in part at once.
    sale({2024, 5, 2}, {{"종이컵", "", 100, 120}}, QStringLiteral("면세"));
    // The initialisers run from top to bottom, so the slips are saved in date order after the sale
    // of 2 May. vat only labels a failure, while key finds the slip for fill() and stored().
    struct Slip {
        const char* vat;
        int key;
    } slips[] = {
        {"면세",
         sale({2024, 5, 10}, {{"A4 복사용지", "500매", 10, 22500}, {"볼펜 (흑)", "0.7mm", 50, 645}},
              QStringLiteral("면세"))},
        {"세별도",
         sale({2024, 5, 11}, {{"A4 복사용지", "500매", 10, 22500}, {"볼펜 (흑)", "0.7mm", 50, 645}},
              QStringLiteral("세별도"))},
        {"세포함", sale({2024, 5, 12},
                        {{"A4 복사용지", "500매", 10, 24750}, {"볼펜 (흑)", "0.7mm", 25, 1419}},
                        QStringLiteral("세포함"))},
    };
    // Paying 10,000 on the first slip gives the collected amount a figure other than zero to be
    // checked on the pages.
    ledgers::collection::close(
        h.conn(), money(slips[0].key, ledgers::collection::Mode::Settlement, {10000, 0, 0, 0}));
    // The issue's own sale: 257,250 and VAT 25,725.
    ASSERT_EQ(stored(slips[1].key, "PANMAEPAY"), 282975);
    // 10 x 22,500 + 50 x 645 = 257,250; a tenth of it is 25,725, and together they make 282,975.
    ASSERT_EQ(stored(slips[1].key, "TOPGITAN1"), 25725);
    // The VAT-included slip reaches the same total by other prices: 10 x 24,750 + 25 x 1,419 =
    // 247,500 + 35,475 = 282,975.
    ASSERT_EQ(stored(slips[2].key, "PANMAEPAY"), 282975);
    ASSERT_EQ(stored(slips[0].key, "IBGUM_PAY1"), 10000);

    // Pairs a label printed on the page with the stored column whose value must stand beside it.
    struct Figure {
        const char* label;
        const char* column;
    };
    const std::vector<Figure> statement = {{"공급가액", "TOPGITAN2"}, {"세액", "TOPGITAN1"},
                                           {"합계금액", "PANMAEPAY"}, {"전미수금", "TOPGITAN3"},
                                           {"수금액", "IBGUM_PAY1"},  {"누적잔액", "T28N1"}};
    // Indexed by print kind, 0 to 4. Kinds 2 and 3 are checked for one total only, the others for
    // all six statement figures.
    const std::vector<Figure> byKind[5] = {
        statement, statement, {{"공급대금총액", "PANMAEPAY"}}, {{"합계", "PANMAEPAY"}}, statement};
    QTemporaryDir dir;
    int checked = 0;
    for (P paper : {P::Plain, P::OldForm, P::NewForm, P::NewPlain}) {
        paper_ = paper;
        // The paper goes to the program's setting as well as to paper_ and the plan, so that all
        // three agree.
        settings::setStatementPaper(paper);
        for (int kind = 0; kind < 5; ++kind) {
            const sales::PrintPlan plan = sales::planSlipPrint({kind, paper});
            // What the preview shows and, for a form, what its print button prints.
            QStringList files{plan.templateName + QStringLiteral(".fr3")};
            const QString form = preview::preprintedTemplate(
                plan.caption, settings::statementPaperText(paper), QString());
            // The form's own template is added only when it differs from the previewed one, so no
            // file is counted twice.
            if (!form.isEmpty() && !files.contains(form)) files << form;
            for (const Slip& s : slips) {
                // One fill serves both files, since the preview and the form must show the same
                // tables.
                fill(plan, s.key);
                for (const QString& file : files) {
                    SCOPED_TRACE(testing::Message() << file.toStdString() << " kind " << kind
                                                    << " paper " << int(paper) << " " << s.vat);
                    const report::PreparedReport r = render(file);
                    for (const Figure& f : byKind[kind]) {
                        const std::vector<double> shown = figuresBy(r, QString::fromUtf8(f.label));
                        // Without this check a page that lacks the label would pass, because the
                        // loop below would have nothing to compare.
                        ASSERT_FALSE(shown.empty()) << f.label;
                        for (double v : shown)
                            EXPECT_EQ(won(v), won(stored(s.key, f.column))) << f.label;
                    }
                    ++checked;
                }
            }
        }
    }
    // 5 kinds on 4 papers give 20 previewed templates, the two forms add 2, and 3 slips make it
    // 66.
    EXPECT_EQ(checked, 3 * (5 * 4 + 2));  // two form papers print their own statement

    // The plain-paper statement of the 282,975 won slip, as its PDF reads.
    paper_ = P::Plain;
    // The loop left the tables with its last slip and paper_ with its last paper, so both are set
    // again.
    fill(sales::planSlipPrint({0, P::Plain}), slips[1].key);
    const QString text = squeezed(pdfText(render(QStringLiteral("Vimbo_명세21_2.fr3")),
                                          dir.filePath(QStringLiteral("plain.pdf"))));
    // Nothing was paid on this slip, so its running balance is the earlier receivable plus the
    // whole 282,975.
    const double before = stored(slips[1].key, "TOPGITAN3");
    for (const QString& figure :
         {QStringLiteral("합계금액:282,975원"), QStringLiteral("공급가액257,250"),
          QStringLiteral("세액25,725"), QStringLiteral("합계금액282,975"),
          QStringLiteral("전미수금") + won(before),
          QStringLiteral("누적잔액") + won(before + 282975), QStringLiteral("거래명세서")})
        EXPECT_TRUE(text.contains(figure)) << figure.toStdString() << "\n" << text.toStdString();
}

}  // namespace
}  // namespace vimbo::test
