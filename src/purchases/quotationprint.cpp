#include "purchases/quotationprint.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "core/db/dataset.h"
#include "core/money/rounding.h"
#include "sales/slipfamily.h"

namespace vimbo::purchases {

namespace {

QString text(const QVariantMap& m, const char* column) {
    return m.value(QString::fromLatin1(column)).toString();
}

// The title record's fill shared by the quotation print, the price letter and
// the interior print: the stored words and texts, the quantity total, the
// date when it is printed and the customer's particulars.
void writeTitleRecord(sales::PrintRowWriter& w, const sales::SlipPrintData& s, bool datePrinted) {
    const QVariantMap& h = s.header;
    const QVariantMap& c = s.customer;
    w.set("PANMAE_TOP_COUNT", 1);
    w.set("TITLE_HANGUL_PAY", text(h, "TITLE_HANGUL_PAY"));
    w.set("GitaName2", text(h, "GITANAME2"));
    w.set("NabPum_YesNo", text(h, "NABPUM_YESNO"));
    w.set("NabPum_Date", text(h, "NABPUM_DATE"));
    w.set("GulJae_IF", text(h, "GULJAE_IF"));
    w.set("NabPum_JangSo", text(h, "NABPUM_JANGSO"));
    w.set("BIGO_1", text(h, "BIGO_1"));
    w.set("BIGO_2", text(h, "BIGO_2"));
    w.set("PANMAE_TOP_JUNPU_NAME", text(h, "PANMAE_TOP_JUNPU_NAME"));
    w.set("SURANG_HAP", sales::groupedWhole(h.value(QStringLiteral("DC_COUNT")).toDouble()));
    const QString date = sales::slipDateText(h);
    if (datePrinted && !date.isEmpty()) {
        w.set("PANMAEDATE", QDate::fromString(date, Qt::ISODate));
        w.set("Date_HANGUL", date.mid(0, 4) + QStringLiteral(" 년 ") + date.mid(5, 2) +
                                 QStringLiteral(" 월 ") + date.mid(8, 2) + QStringLiteral(" 일"));
    }
    for (const char* f : {"GOGAEKNAME", "TEL1", "FAX", "SAUPNO", "SAUPNAME", "UPTAE", "JONGMUK",
                          "GITA1", "GO_JUMIN_NO", "ADDR1", "ADDR2"})
        w.set(f, text(c, f));
    w.set("TOTALMISUPAY", c.value(QStringLiteral("TOTALMISUPAY")));
    w.set("HandPhon", text(c, "HANDPHON"));
    w.set("PC_ADDR1", text(c, "ADDR1"));
    w.set("PC_ADDR2", text(c, "ADDR2"));
    w.set("JIKWONNAME", text(c, "DAMDANGNAME_S"));
    w.set("GO_JIYEG_NAME", text(c, "GO_JIYEG_S"));
}

// The line records, numbered from 1 in the order loaded; the sum of their amounts.
double writeLines(sales::PrintRowWriter& w, const sales::SlipPrintData& s, int rows) {
    const QString date = sales::slipDateText(s.header);
    const QString shortDate = date.mid(2, 8);
    double sum = 0;
    int n = 0;
    for (const QVariantMap& l : s.lines) {
        w.append();
        w.set("PANMAE_COUNT", ++n);
        w.set("PANMAE_TOP_COUNT", 1);
        for (const char* f : {"PANMAE_NO", "SURANG", "DANGA", "PANMAEPAY"})
            w.set(f, l.value(QString::fromLatin1(f)));
        const QString name = text(l, "S_JAEPUM_NAME");
        w.set("JAEPUMNAME", name);
        w.set("GUGAEK", text(l, "S_GUGAEK"));
        w.set("DANWI", text(l, "S_DANWI"));
        w.set("JAEPUMCODE", text(l, "S_JAEPUMCODE"));
        w.set("COLOR", text(l, "S_COLOR"));
        w.set("S_BIGO", text(l, "S_BIGO"));
        w.set("S_BOX_DANWI", text(l, "S_BOX_DANWI"));
        w.set("PANMAE_DATE", shortDate);
        w.set("JAEPUMNAME_GUGAEK", name + QStringLiteral("     ") + text(l, "S_GUGAEK"));
        w.set("JAEPUMNAME_COLOR", name + QStringLiteral("     ") + text(l, "S_COLOR"));
        w.post();
        sum += l.value(QStringLiteral("PANMAEPAY")).toDouble();
    }
    // Fillers carry the last line's number, so a template grouping by it
    // keeps them with that line.
    for (int r = n; r < rows; ++r) {
        w.append();
        w.set("PANMAE_COUNT", n);
        w.set("PANMAE_TOP_COUNT", 1);
        w.post();
    }
    return sum;
}

// Supply, VAT and total from the sum's whole part T: "세별도" (item 1) adds
// the VAT to T × 1.1 (a half rounded up when asked, for T above 0), "세포함"
// (item 2) takes trunc(T ÷ 11) out of T.
PrintedTotals printedFigures(double lineSum, int vatItem, bool addedHalfUp) {
    PrintedTotals t;
    const long double T = std::truncl(static_cast<long double>(lineSum));
    long double supply = T, vat = 0, total = T;
    if (vatItem == 1) {
        total = addedHalfUp && T > 0 ? std::truncl(T * 1.1L + 0.5L) : std::truncl(T * 1.1L);
        vat = total - supply;
    } else if (vatItem == 2) {
        vat = std::truncl(T / 11.0L);
        supply = T - vat;
    }
    t.supply = double(supply);
    t.vat = double(vat);
    t.total = double(total);
    return t;
}

// The printed figures, their wording and the words of the printed total (not
// the stored one).
void writePrintedTotals(sales::PrintRowWriter& w, const PrintedTotals& t) {
    w.set("TOPGITAN2", t.supply);
    w.set("TOPGITAN1", t.vat);
    w.set("PANMAEPAY", t.total);
    w.set("TopGitaS3", t.vatWording);
    w.set("TITLE_HANGUL_PAY", Pay_To_Hangul(1, t.total) + QStringLiteral(" 원정"));
}

}  // namespace

int quotationPrintRows(int lines) {
    if (lines > kQuotationPrintMaxLines) return 0;
    if (lines <= 19) return 19;
    return 19 + 32 * ((lines - 19 + 31) / 32);
}

PrintedTotals quotationPrintTotals(double lineSum, int vatItem) {
    PrintedTotals t = printedFigures(lineSum, vatItem, true);
    t.vatWording = t.vat != 0        ? QStringLiteral("부가세포함")
                   : vatItem == 3 ? QStringLiteral("영세률적용")
                                  : QStringLiteral("부가세별도");
    return t;
}

void fillQuotationPrint(const sales::SlipPrintData& slip, int titleItem, int vatItem,
                        bool datePrinted, db::Dataset& titles, db::Dataset& lines) {
    sales::PrintRowWriter body(lines);
    const double sum = writeLines(body, slip, quotationPrintRows(int(slip.lines.size())));
    const PrintedTotals t = quotationPrintTotals(sum, vatItem);
    sales::PrintRowWriter head(titles);
    head.append();
    writeTitleRecord(head, slip, datePrinted);
    writePrintedTotals(head, t);
    if (const sales::QuotationTitle* title = sales::quotationTitle(titleItem)) {
        head.set("TITLE_HANGUL", title->printedTitle);
        head.set("TITLE_Name", title->printedLine);
    }
    head.post();
}

int interiorPrintRows(int lines) {
    constexpr int kPage = 14;
    return std::max(1, (lines + kPage - 1) / kPage) * kPage;
}

PrintedTotals interiorPrintTotals(double lineSum, int vatItem) {
    PrintedTotals t = printedFigures(lineSum, vatItem, false);
    t.vatWording = t.vat != 0 ? QStringLiteral("부가세포함") : QStringLiteral("부가세별도");
    return t;
}

void fillInteriorPrint(const sales::SlipPrintData& slip, int vatItem, bool datePrinted,
                       db::Dataset& titles, db::Dataset& lines) {
    sales::PrintRowWriter body(lines);
    const double sum = writeLines(body, slip, interiorPrintRows(int(slip.lines.size())));
    const PrintedTotals t = interiorPrintTotals(sum, vatItem);
    const double deposit = slip.header.value(QStringLiteral("NMONEY")).toDouble();
    const double discount = slip.header.value(QStringLiteral("DCPAY")).toDouble();
    sales::PrintRowWriter head(titles);
    head.append();
    writeTitleRecord(head, slip, datePrinted);
    writePrintedTotals(head, t);
    // The balance states the printed total too: the stored one may be a won
    // higher where the totals round a half up.
    head.set("IBGUM_PAY1", t.total - (deposit + discount));
    head.set("NMONEY", deposit);
    head.set("DCPAY", discount);
    head.set("PANMAENAME", text(slip.header, "PANMAENAME"));
    const sales::QuotationTitle* title = sales::quotationTitle(0);
    head.set("TITLE_HANGUL", title->printedTitle);
    head.set("TITLE_Name", title->printedLine);
    head.post();
}

void fillPriceLetter(const sales::SlipPrintData& slip, bool datePrinted, db::Dataset& titles,
                     db::Dataset& lines) {
    sales::PrintRowWriter body(lines);
    writeLines(body, slip, 0);
    sales::PrintRowWriter head(titles);
    head.append();
    writeTitleRecord(head, slip, datePrinted);
    head.set("TITLE_HANGUL", QStringLiteral("단가인상 공문서"));
    head.set("TITLE_Name", QStringLiteral("아래와 같이 단가인상을 합니다."));
    head.post();
}

}  // namespace vimbo::purchases
