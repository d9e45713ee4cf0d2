#include "purchases/quotationprint.h"

#include <QDate>
#include <algorithm>
#include <functional>

#include "core/db/dataset.h"
#include "core/money/rounding.h"
#include "purchases/interiorquote.h"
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

// The line records, numbered from 1 in the order loaded.
void writeLines(sales::PrintRowWriter& w, const sales::SlipPrintData& s, int rows) {
    const QString date = sales::slipDateText(s.header);
    const QString shortDate = date.mid(2, 8);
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
    }
    // Fillers carry the last line's number, so a template grouping by it
    // keeps them with that line.
    for (int r = n; r < rows; ++r) {
        w.append();
        w.set("PANMAE_COUNT", n);
        w.set("PANMAE_TOP_COUNT", 1);
        w.post();
    }
}

// The stored figures of the header, the words of its total and their
// wording ("부가세포함" with VAT; without, "영세률적용" where asked, else
// "부가세별도").
void writeStoredTotals(sales::PrintRowWriter& w, const QVariantMap& h, bool zeroRated) {
    const double total = h.value(QStringLiteral("PANMAEPAY")).toDouble();
    const double vat = h.value(QStringLiteral("TOPGITAN1")).toDouble();
    w.set("TOPGITAN2", h.value(QStringLiteral("TOPGITAN2")).toDouble());
    w.set("TOPGITAN1", vat);
    w.set("PANMAEPAY", total);
    w.set("TopGitaS3", vat != 0    ? QStringLiteral("부가세포함")
                       : zeroRated ? QStringLiteral("영세률적용")
                                   : QStringLiteral("부가세별도"));
    // The words the totals wrote; a slip stored without them gets those of its total.
    if (text(h, "TITLE_HANGUL_PAY").trimmed().isEmpty())
        w.set("TITLE_HANGUL_PAY", Pay_To_Hangul(1, total) + QStringLiteral(" 원정"));
}

// The quotation and the interior quotation: the lines and their fillers up
// to `rows`, and the title record with the stored totals and the title's
// texts; `own` adds what one print has of its own.
void fillStoredPrint(const sales::SlipPrintData& slip, int rows, const sales::QuotationTitle* title,
                     bool zeroRated, bool datePrinted, db::Dataset& titles, db::Dataset& lines,
                     const std::function<void(sales::PrintRowWriter&)>& own = {}) {
    sales::PrintRowWriter body(lines);
    writeLines(body, slip, rows);
    sales::PrintRowWriter head(titles);
    head.append();
    writeTitleRecord(head, slip, datePrinted);
    writeStoredTotals(head, slip.header, zeroRated);
    if (title) {
        head.set("TITLE_HANGUL", title->printedTitle);
        head.set("TITLE_Name", title->printedLine);
    }
    if (own) own(head);
    head.post();
}

}  // namespace

int quotationPrintRows(int lines) {
    if (lines > kQuotationPrintMaxLines) return 0;
    if (lines <= 19) return 19;
    return 19 + 32 * ((lines - 19 + 31) / 32);
}

void fillQuotationPrint(const sales::SlipPrintData& slip, int titleItem, int vatItem,
                        bool datePrinted, db::Dataset& titles, db::Dataset& lines) {
    fillStoredPrint(slip, quotationPrintRows(int(slip.lines.size())),
                    sales::quotationTitle(titleItem), vatItem == 3, datePrinted, titles, lines);
}

int interiorPrintRows(int lines) {
    constexpr int kPage = 14;
    return std::max(1, (lines + kPage - 1) / kPage) * kPage;
}

void fillInteriorPrint(const sales::SlipPrintData& slip, bool datePrinted, db::Dataset& titles,
                       db::Dataset& lines) {
    const QVariantMap& h = slip.header;
    fillStoredPrint(slip, interiorPrintRows(int(slip.lines.size())), sales::quotationTitle(0),
                    false, datePrinted, titles, lines, [&](sales::PrintRowWriter& w) {
                        const double deposit = h.value(QStringLiteral("NMONEY")).toDouble();
                        const double discount = h.value(QStringLiteral("DCPAY")).toDouble();
                        w.set("NMONEY", deposit);
                        w.set("DCPAY", discount);
                        w.set("IBGUM_PAY1",
                              depositBalance(h.value(QStringLiteral("PANMAEPAY")).toDouble(),
                                             deposit, discount));
                        w.set("PANMAENAME", text(h, "PANMAENAME"));
                    });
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
