/*
 * Turns a stored sales slip into print-table rows and decides which template and path a print
 * takes. loadSlipPrintData reads the slip into maps keyed by upper-case column names. The
 * half-page, A4 and receipt fills then write line rows, summing whole quantities as they go, and
 * write a title row only after its lines because it carries that sum. Everything is written
 * through PrintRowWriter, which lets the fills share column lists between tables that differ.
 * planSlipPrint works apart from the data and only maps a request to fills, template, caption and
 * path.
 */
#include "sales/slipprint.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/printtables.h"

namespace vimbo::sales {

namespace {

// Upper-casing the keys means later lookups must spell a column in upper case; any other spelling
// finds nothing and reads as empty. The row must exist, so callers check for an empty result
// first.
QVariantMap rowMap(const db::QueryResult& r, size_t row) {
    QVariantMap m;
    for (size_t c = 0; c < r.columns.size(); ++c)
        m.insert(r.columns[c].name.toUpper(), r.rows[row][c]);
    return m;
}

// A null or absent column reads as an empty string, which is what lets a slip without a customer
// row still print.
QString text(const QVariantMap& m, const char* column) {
    return m.value(QString::fromLatin1(column)).toString();
}

// Null, absent and non-numeric values all read as 0.
double number(const QVariantMap& m, const char* column) {
    return m.value(QString::fromLatin1(column)).toDouble();
}

// Only the exact word "True" counts, apart from blanks around it; "true", "1" or a missing
// customer count as not ticked.
bool ticked(const QVariantMap& customer, const char* column) {
    return text(customer, column).trimmed() == QLatin1String("True");
}

// A number as the old program wrote it into text: no grouping, no trailing zeros.
QString plainNumber(double v) {
    // Below 1e15 a whole double converts to qint64 exactly, so 12.0 gives "12". Anything else goes
    // through 15 significant digits, so 2.50 gives "2.5".
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Rounds a single line's quantity, before summing: two lines of 2.5 count as 3 + 3 = 6, not 5.
qint64 wholeQuantity(double q) { return Round_By_Unit(kRoundHalfAway, 1, q); }

using Writer = PrintRowWriter;

// The layouts that writeHeader and writeLine tell apart. The receipt-only form isn't among them,
// since fillReceiptOnly writes its own columns.
enum class Family { HalfPage, A4, Receipt };

// The pallet line: the first row of a half-page page shows the in-count.
QString palletText(const QVariantMap& h, bool firstForm) {
    const double in = number(h, "TOP_N_1"), out = number(h, "TOP_N_2"),
                 kept = number(h, "TOP_N_PALLET");
    // The line is dropped only when all three counts are zero; a single non-zero count prints all
    // of them, zeros included.
    if (in == 0 && out == 0 && kept == 0) return {};
    if (firstForm)
        return QStringLiteral("입고:") + plainNumber(in) + QStringLiteral("  출고:") +
               plainNumber(out) + QStringLiteral("  보관:") + plainNumber(kept) + QLatin1Char(' ');
    // The second form keeps the label of the in-count but leaves its number blank.
    return QStringLiteral("입고:        출고:") + plainNumber(out) + QStringLiteral("  보관:") +
           plainNumber(kept) + QLatin1Char(' ');
}

// Appends and posts one title row. The page number goes into PANMAE_TOP_COUNT, the same value the
// line rows of that page carry. The quantity must already include the lines of this page, so the
// call comes after them.
void writeHeader(Writer& w, const SlipPrintData& s, Family family, int page, qint64 quantity,
                 bool firstPalletForm, bool palletLine = true) {
    const QVariantMap& h = s.header;
    const QVariantMap& c = s.customer;
    w.append();
    w.set("PANMAE_TOP_COUNT", page);

    const QString date = slipDateText(h);
    const bool datePrinted = ticked(c, "DATE_PRINT");
    // Cuts by position, relying on the "YYYY-MM-DD" shape from slipDateText: "2024-03-05" gives
    // 2024, 03 and 05. Without a date the parts are empty and only the Korean unit words remain.
    const QString y = date.mid(0, 4), m = date.mid(5, 2), d = date.mid(8, 2);
    if (family == Family::HalfPage) {
        // Without the tick a half page gets neither date column, whereas the other layouts still
        // print year and month.
        if (datePrinted) {
            w.set("PANMAEDATE", QDate::fromString(date, Qt::ISODate));
            w.set("Date_HANGUL",
                  y + QStringLiteral("년 ") + m + QStringLiteral("월 ") + d + QStringLiteral("일"));
        }
    } else if (datePrinted) {
        w.set("PANMAEDATE", QDate::fromString(date, Qt::ISODate));
        w.set("Date_HANGUL",
              y + QStringLiteral(" 년 ") + m + QStringLiteral(" 월 ") + d + QStringLiteral(" 일"));
    } else {
        // The day is left blank here and PANMAEDATE stays unset.
        w.set("Date_HANGUL",
              y + QStringLiteral(" 년 ") + m + QStringLiteral(" 월 ") + QStringLiteral("   일"));
    }

    w.set("GUBUN_NAME", text(h, "JUNPU_GUBUN_S"));
    for (const char* f :
         {"PANMAE_TOP_JUNPU_NAME", "PANMAENAME", "GITANAME2", "GITANAME1", "LOGIN_NAME"})
        w.set(f, text(h, f));
    for (const char* f :
         {"PANMAEPAY", "IBGUM_PAY1", "MAEIB_MISU_PAY", "DCPAY", "IBGUMPAY", "MISUPAY", "TOPGITAN2",
          "TOPGITAN1", "NMONEY", "NCACHE", "BANGK", "GITAPAY4"})
        w.set(f, h.value(QString::fromLatin1(f)));
    // Without the tick these two columns are not written at all, rather than written as zero.
    if (ticked(c, "MISU_PRINT")) {
        w.set("TOPGITAN3", h.value(QStringLiteral("TOPGITAN3")));
        w.set("T28N1", h.value(QStringLiteral("T28N1")));
    }

    for (const char* f : {"GOGAEKNAME", "TEL1", "SAUPNO", "SAUPNAME", "UPTAE", "JONGMUK", "GITA1",
                          "GO_JUMIN_NO", "ADDR1", "ADDR2", "PC_ADDR1", "PC_ADDR2", "FAX"})
        w.set(f, text(c, f));
    w.set("TOTALMISUPAY", c.value(QStringLiteral("TOTALMISUPAY")));
    w.set("HandPhon", text(c, "HANDPHON"));
    if (family != Family::Receipt) w.set("SAUP_GOGAEKNAME", text(c, "SAUP_GOGAEKNAME"));
    w.set("JIKWONNAME", text(c, "DAMDANGNAME_S"));
    w.set("GO_JIYEG_NAME", text(c, "GO_JIYEG_S"));
    if (family == Family::A4) {
        w.set("TITLE_HANGUL", QStringLiteral("거 래 명 세 서"));
        w.set("TITLE_Name", QStringLiteral("아래와 같이 거래 합니다."));
        w.set("TITLE_HANGUL_PAY", text(h, "TITLE_HANGUL_PAY"));
    }
    // firstPalletForm has no effect when this line is skipped, as it is for receipts and for the
    // slip list.
    if (family != Family::Receipt && palletLine) w.set("TOP_S_1", palletText(h, firstPalletForm));
    w.set("SURANG_HAP", QString::number(quantity));
    w.post();
}

// Half-page VAT of a line by the slip's VAT kind; "세포함" rounds as the stored
// line VAT and the header do, so the printed lines add up to the header.
void halfPageVat(Writer& w, const QString& vatKind, double amount) {
    // In these two kinds the whole amount is supply and the VAT is zero. A kind that matches none
    // of the branches leaves both columns unset.
    if (vatKind == QStringLiteral("면세") || vatKind == QStringLiteral("영세")) {
        w.set("Gong_PAY", amount);
        w.set("VAT_PAY", 0.0);
    } else if (vatKind == QStringLiteral("세별도")) {
        w.set("Gong_PAY", amount);
        // The amount excludes VAT here, so a tenth is added on top and not rounded: 1005 gives
        // about 100.5.
        w.set("VAT_PAY", amount * 1.1 - amount);
    } else if (vatKind == QStringLiteral("세포함")) {
        // The amount includes VAT. For 10000, 10000 / 11 = 909.09 rounds to 909, and the supply is
        // the remainder, 9091. Taking the remainder instead of rounding both keeps the two parts
        // adding up to the line amount.
        const double vat = double(Round_By_Unit(kRoundHalfAway, 1, amount / 11.0));
        w.set("VAT_PAY", vat);
        w.set("Gong_PAY", amount - vat);
    }
}

// listStyle: the slip list's half page (see HalfPageStyle::SlipList).
void writeLine(Writer& w, const SlipPrintData& s, const QVariantMap& l, Family family,
               bool elevenRows, bool listStyle = false) {
    const QString name = text(l, "S_JAEPUM_NAME");
    const QString spec = text(l, "S_GUGAEK");
    const QString colour = text(l, "S_COLOR");
    const QString gap = family == Family::Receipt ? QStringLiteral("     ") : QStringLiteral(" ");
    w.set("PANMAE_NO", l.value(QStringLiteral("PANMAE_NO")));
    if (family == Family::HalfPage) w.set("PANMAE_NO_S", plainNumber(number(l, "PANMAE_NO")));
    w.set("JAEPUMNAME", name);
    // On a half page a size of "." stands for no size, so it is kept out of GUGAEK and not joined
    // to the name.
    const bool dotSpec = family == Family::HalfPage && spec == QLatin1String(".");
    // The editor's eleven-row page leaves GUGAEK out even for a real size; there the size appears
    // only within JAEPUMNAME_GUGAEK.
    if (!dotSpec && (listStyle || !(family == Family::HalfPage && elevenRows)))
        w.set("GUGAEK", spec);
    for (const char* f : {"SURANG", "DANGA", "PANMAEPAY"})
        w.set(f, l.value(QString::fromLatin1(f)));
    if (family != Family::Receipt)
        w.set("PANMAE_SURANG_2", l.value(QStringLiteral("PANMAE_SURANG_2")));
    w.set("DANWI", text(l, "S_DANWI"));
    w.set("JAEPUMCODE", text(l, "S_JAEPUMCODE"));
    w.set("COLOR", colour);
    if (!(listStyle && dotSpec)) w.set("JAEPUMNAME_GUGAEK", dotSpec ? name : name + gap + spec);
    w.set("JAEPUMNAME_COLOR", name + gap + colour);
    // Receipt rows end here, so the columns below stay unset for them.
    if (family == Family::Receipt) return;
    w.set("S_BIGO", text(l, "S_BIGO"));
    w.set("SB_JP_TOP_GB_S", text(l, "SB_JP_TOP_GB_S"));
    w.set("SB_H_CODE", text(l, "H_CODE"));
    w.set("SB_JP_DanGa_MC", l.value(QStringLiteral("SB_JP_DANGA_MC")));
    w.set("SB_JP_DanGa_DC", l.value(QStringLiteral("SB_JP_DANGA_DC")));
    // Only the editor's half page works out supply and VAT from the slip's VAT kind; the other
    // branch takes the values stored with the line.
    if (family == Family::HalfPage && !listStyle) {
        w.set("SB_JP_DanGa_SM", l.value(QStringLiteral("SB_JP_DANGA_SM")));
        halfPageVat(w, text(s.header, "TOPGITAS3"), number(l, "PANMAEPAY"));
    } else {
        // A4 rows come through here as well as the slip list's. The product is computed, not read:
        // 3 at 500 gives 1500.
        w.set("SB_JP_DanGa_SM", number(l, "SURANG") * number(l, "SB_JP_DANGA_MC"));
        for (const char* f : {"SB_GITA_N1", "SB_GITA_N2", "SB_GITA_N3"})
            w.set(f, l.value(QString::fromLatin1(f)));
        w.set("Gong_PAY", l.value(QStringLiteral("SB_GONG_PAY")));
        w.set("VAT_PAY", l.value(QStringLiteral("SB_VAT__PAY")));
    }
}

// Blocks of rows padded with blank rows; a further block only while lines remain.
qint64 fillBlocks(const SlipPrintData& s, Family family, int block, db::Dataset& lines) {
    Writer w(lines);
    qint64 q = 0;
    size_t next = 0;
    // The test comes last, so a slip without lines still gets one full block of blank rows. With a
    // block of 30, 30 lines make 30 rows and 31 lines make 60. All rows carry key 1, matching the
    // single title row the callers write.
    do {
        for (int r = 0; r < block; ++r) {
            w.append();
            w.set("PANMAE_COUNT", 1);
            w.set("PANMAE_TOP_COUNT", 1);
            if (next < s.lines.size()) {
                const QVariantMap& l = s.lines[next++];
                writeLine(w, s, l, family, false);
                q += wholeQuantity(number(l, "SURANG"));
            }
            w.post();
        }
    } while (next < s.lines.size());
    return q;
}

}  // namespace

QString groupedWhole(double v) {
    QLocale c = QLocale::c();
    // The C locale omits group separators by default; resetting the options brings them back, so
    // 1234567.5 becomes " 1,234,568".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return QLatin1Char(' ') + c.toString(qint64(Round_By_Unit(kRoundHalfAway, 1, v)));
}

QString slipDateText(const QVariantMap& header) {
    const QVariant d = header.value(QStringLiteral("PANMAEDATE"));
    if (d.isNull()) return {};
    // A timestamp loses its time part and other types are converted to a date. A value that yields
    // no valid date is passed on as its first ten characters, so the result is not always a real
    // date.
    const QDate date = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : d.toString().left(10);
}

void PrintRowWriter::set(const char* column, const QVariant& value) {
    const QString c = QString::fromLatin1(column);
    // Dropping unknown columns silently is what lets one fill serve tables with different columns,
    // but a misspelt name goes unnoticed too.
    if (t_.fieldIndex(c) < 0) return;
    QVariant v = value;
    // Only strings are cut; numbers, dates and nulls go through unchanged.
    if (v.typeId() == QMetaType::QString) v = cut(v.toString(), printTableTextSize(t_.name(), c));
    t_.setValue(c, v);
}

void PrintRowWriter::append() { t_.append(); }
void PrintRowWriter::post() { t_.post(); }

// A size of zero or less means no limit. Characters are counted by code point, so a surrogate pair
// counts once and is never split: with size 2, "A", a pair and "B" keep the "A" and the whole
// pair.
QString PrintRowWriter::cut(const QString& s, int size) {
    if (size <= 0) return s;
    int n = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i).isLowSurrogate()) continue;
        if (n == size) return s.left(i);
        ++n;
    }
    return s;
}

std::optional<SlipPrintData> loadSlipPrintData(db::Connection& conn, int slipKey, LineOrder order) {
    // The running balances and the receivable as their statements show them.
    const db::QueryResult h =
        conn.select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                        .arg(db::allColumnsShown(conn, QStringLiteral("PANMAETOP"),
                                                 QStringLiteral("PANMAETOP"))),
                    {slipKey});
    // Only a missing header ends the load. A missing customer leaves an empty map, so its fields
    // print blank and its ticks read as off.
    if (h.rows.empty()) return std::nullopt;
    SlipPrintData s;
    s.header = rowMap(h, 0);
    const db::QueryResult c = conn.select(
        QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT = ?")
            .arg(db::allColumnsShown(conn, QStringLiteral("GOGAEK"), QStringLiteral("GOGAEK"))),
        {s.header.value(QStringLiteral("GOGAEKCOUNT"))});
    if (!c.rows.empty()) s.customer = rowMap(c, 0);
    // The optional DESC attaches to PANMAE_COUNT alone; PANMAE_NO ascends in both orders.
    const db::QueryResult l = conn.select(
        QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO, "
                       "PANMAE_COUNT%1")
            .arg(order == LineOrder::NewestFirstInANumber ? QStringLiteral(" DESC") : QString()),
        {slipKey});
    s.lines.reserve(l.rows.size());
    for (size_t r = 0; r < l.rows.size(); ++r) s.lines.push_back(rowMap(l, r));
    return s;
}

int halfPageRows(settings::StatementPaper paper) {
    return paper == settings::StatementPaper::NewForm || paper == settings::StatementPaper::NewPlain
               ? 11
               : 13;
}

void fillHalfPage(const SlipPrintData& s, int rowsPerPage, db::Dataset& titles, db::Dataset& lines,
                  HalfPageStyle style) {
    const bool eleven = rowsPerPage == 11;
    const bool list = style == HalfPageStyle::SlipList;
    const QString memo = text(s.header, "GITANAME2");
    Writer head(titles);
    Writer body(lines);
    qint64 q = 0;
    size_t next = 0;
    int page = 0;
    bool lastIsMemo = false;
    // Unlike the block fills, a slip without lines produces no page and no title row. The quantity
    // runs on across pages: with 15 lines of quantity 1 and 13 rows a page, page 1 shows 13 and
    // page 2 shows 15.
    while (next < s.lines.size()) {
        ++page;
        for (int r = 0; r < rowsPerPage; ++r) {
            body.append();
            body.set("PANMAE_COUNT", page);
            body.set("PANMAE_TOP_COUNT", page);
            const bool blank = next >= s.lines.size();
            if (!blank) {
                const QVariantMap& l = s.lines[next++];
                writeLine(body, s, l, Family::HalfPage, eleven, list);
                q += wholeQuantity(number(l, "SURANG"));
            }
            // Reset on each row, so after the loop it tells about the very last row of the last
            // page.
            lastIsMemo = false;
            // The memo needs a free bottom row on an eleven-row page. With 12 lines it lands in
            // row 11 of page 2; with exactly 11 lines there is no room and the memo stays in the
            // titles.
            if (blank && eleven && !memo.isEmpty() && r == rowsPerPage - 1) {
                body.set("PANMAE_NO_S", QStringLiteral("*"));
                body.set("JAEPUMNAME", memo);
                body.set("JAEPUMNAME_GUGAEK", memo);
                lastIsMemo = true;
            }
            body.post();
        }
        // Each page gets two title rows with the same key, which differ only in the form of the
        // pallet line. For the slip list, which has no pallet line, the two are alike.
        writeHeader(head, s, Family::HalfPage, page, q, true, !list);
        writeHeader(head, s, Family::HalfPage, page, q, false, !list);
    }
    // The memo printed as the last row is not printed again in the headers.
    if (eleven && !memo.isEmpty() && lastIsMemo) {
        // Clears the memo in every row of the table, not just those appended here, so the table
        // has to be empty at the start.
        for (int r = 0; r < titles.rowCount(); ++r) {
            titles.moveTo(r);
            titles.edit();
            titles.setValue(QStringLiteral("GITANAME2"), QVariant());
            titles.post();
        }
    }
}

void fillA4(const SlipPrintData& s, db::Dataset& titles, db::Dataset& lines) {
    // The lines are filled first because the title needs their quantity sum.
    const qint64 q = fillBlocks(s, Family::A4, 30, lines);
    Writer head(titles);
    writeHeader(head, s, Family::A4, 1, q, false);
}

void fillReceipt(const SlipPrintData& s, db::Dataset& titles, db::Dataset& lines) {
    const qint64 q = fillBlocks(s, Family::Receipt, 14, lines);
    Writer head(titles);
    writeHeader(head, s, Family::Receipt, 1, q, false);
}

// This form has no title table, so total, date and slip key are repeated in each line's row. A
// slip without lines gives no rows at all. PANMAE_COUNT is a fresh 1, 2, 3 rather than the stored
// line key.
void fillReceiptOnly(const SlipPrintData& s, db::Dataset& table) {
    Writer w(table);
    const QString date = slipDateText(s.header);
    // A receipt states what the customer pays: the slip's total, VAT included.
    const QString total = QStringLiteral("합계 : ") + groupedWhole(number(s.header, "PANMAEPAY"));
    const QVariant key = s.header.value(QStringLiteral("PANMAE_TOP_COUNT"));
    int n = 0;
    for (const QVariantMap& l : s.lines) {
        w.append();
        w.set("A_GongGuGa", total);
        w.set("A_Date_YoungSu", QStringLiteral("Date : ") + date);
        w.set("A_Date_YoungSu_2", date);
        w.set("PANMAE_COUNT", ++n);
        w.set("PANMAE_TOP_COUNT", key);
        for (const char* f : {"PANMAE_NO", "SURANG", "DANGA", "PANMAEPAY"})
            w.set(f, l.value(QString::fromLatin1(f)));
        w.set("H_CODE", text(l, "H_CODE"));
        w.set("JAEPUMNAME", text(l, "S_JAEPUM_NAME") + text(l, "S_GUGAEK"));
        w.post();
    }
}

void prepareReceiptOnlyTable(TDM1& dm) {
    db::Dataset* t = dm.dataset(QStringLiteral("YoungSU_kbmMemTable1"));
    if (!t) throw std::logic_error("no print table YoungSU_kbmMemTable1");
    // A row still being edited is dropped before the table is closed and rebuilt.
    if (t->editing()) t->cancel();
    t->close();
    // Recreated from its definition, so a second print never doubles a column.
    t->setRows(printTableColumns(QStringLiteral("YoungSU_kbmMemTable1")), {});
}

// ---- the plan ----

PrintPlan planSlipPrint(const PrintRequest& r) {
    using P = settings::StatementPaper;
    PrintPlan plan;
    // A kind outside 0..4 is treated as a half page throughout the plan.
    const int kind = r.kind < 0 || r.kind > 4 ? 0 : r.kind;

    // A processing slip's receipt takes the receipt fill alone.
    if (kind == 2) {
        plan.fills = {Fill::Receipt};
    } else {
        // A processing slip swaps the half page for the A4 fill. Kind 3 adds its own fill
        // afterwards, so it gets A4 and ReceiptOnly on a processing slip and ReceiptOnly alone
        // otherwise.
        if (kind == 0 && !r.processing)
            plan.fills.push_back(Fill::HalfPage);
        else if (kind == 1 || kind == 4 || r.processing)
            plan.fills.push_back(Fill::A4);
        if (kind == 3) plan.fills.push_back(Fill::ReceiptOnly);
    }

    // Columns of the table below, in the order OldForm, any other paper, NewForm, NewPlain. Kind 0
    // on NewForm takes row 0, column 2: "K_GR_A12_BIGO_111a". Reordering one side means reordering
    // the other.
    const int column = r.paper == P::OldForm    ? 0
                       : r.paper == P::NewForm  ? 2
                       : r.paper == P::NewPlain ? 3
                                                : 1;
    static const char* const base[5][4] = {
        {"R_거래명세21_1", "Vimbo_명세21_2", "K_GR_A12_BIGO_111a", "K_GR_A12_BIGO_222a"},
        {"K_PM_A4_Hap_2", "K_PM_A4_Hap_2", "K_GR_A4_BiGo_222", "K_GR_A4_BiGo_222"},
        {"R_거래영수21_1", "R_거래영수21_2_A4", "R_거래영수21_1", "R_거래영수21_2_A4"},
        {"K_GR_YS_PRT_1_240610", "K_GR_YS_PRT_1_240610", "K_GR_YS_PRT_1_240610",
         "K_GR_YS_PRT_1_240610"},
        {"R_PM_OUT_PRT", "R_PM_OUT_PRT", "R_PM_OUT_PRT", "R_PM_OUT_PRT"},
    };
    plan.templateName = QString::fromUtf8(base[kind][column]);
    const bool formPaper = r.paper == P::OldForm || r.paper == P::NewForm;

    // Design is tested before direct, so it wins when both are set. Both return early and skip the
    // preview's template changes below.
    if (r.design) {
        if (kind == 0 && r.materialNumbers)
            plan.templateName =
                formPaper ? QStringLiteral("K_명세21_1_자재2") : QStringLiteral("K_명세21_2_자재2");
        if (kind == 1 && r.materialNumbers) plan.templateName = QStringLiteral("K_PM_A2_SR_HAP");
        plan.path = PrintPath::Designer;
        return plan;
    }
    // A direct print keeps the table's template, even when material numbers are asked for.
    if (r.direct) {
        plan.path = PrintPath::Direct;
        return plan;
    }
    const QString plainCaption = QStringLiteral("순백지 출력물 미리보기");
    if (formPaper) {
        // On form paper kind 3 prints directly although no direct print was requested.
        if (kind == 3) {
            plan.path = PrintPath::Direct;
        } else if (kind == 0) {
            plan.caption = QStringLiteral("폼 거래명세서 미리보기");
            // The preview replaces the form template with the one the table lists for the matching
            // plain paper. The remaining kinds keep their template and an empty caption.
            plan.templateName = r.paper == P::NewForm ? QStringLiteral("K_GR_A12_BIGO_222a")
                                                      : QStringLiteral("Vimbo_명세21_2");
        }
        return plan;
    }
    plan.caption = plainCaption;
    if (kind == 2) return plan;
    // Ordinary A4 and goods-out slips are finished here; processing slips of these kinds go on to
    // the replacements below.
    if ((kind == 1 || kind == 4) && !r.processing) {
        if (kind == 1 && r.materialNumbers) plan.templateName = QStringLiteral("K_PM_A2_SR_HAP");
        return plan;
    }
    if (kind == 1) {
        plan.templateName = QStringLiteral("R_거래명세A4_2");
    } else if (kind == 0 || kind == 4) {
        // Form papers have already returned, so this only separates NewPlain from the rest.
        plan.templateName = r.paper == P::NewPlain ? QStringLiteral("K_GR_A12_BIGO_222a")
                                                   : QStringLiteral("Vimbo_명세21_2");
        if (kind == 0 && r.materialNumbers) plan.templateName = QStringLiteral("K_명세21_2_자재2");
    }
    return plan;
}

bool markPrintedDirect(db::Dataset& top) {
    if (!top.isOpen() || top.isEmpty()) return false;
    const QString col = QStringLiteral("T32LOGI");
    if (top.text(col).trimmed() == QLatin1String("Yes")) return false;
    // If the header is already being edited, its pending changes are posted together with the
    // mark.
    if (!top.editing()) top.edit();
    try {
        top.setValue(col, QStringLiteral("Yes"));
        top.post();
    } catch (...) {
        // Cancelling leaves the dataset out of edit mode before the error goes on to the caller;
        // edits that were pending before the call are lost as well.
        top.cancel();
        throw;
    }
    return true;
}

}  // namespace vimbo::sales
