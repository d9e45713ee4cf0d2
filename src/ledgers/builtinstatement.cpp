/*
 * Lays out and fills a trade statement that prints two copies, the supplier's and the customer's,
 * on one page. layout builds the design for plain paper, with captions and boxes, or for a
 * preprinted form, with values and the seal alone. The page header carries everything except the
 * lines and reaches down beneath the detail rows, which print over the frame it draws.
 * loadStatement gathers the slip and the supplier, labelValues turns them into the variables named
 * in the layout, and fillTable1 writes the lines twice per page, with blank rows that push the
 * second set down to the lower copy. Pixel positions, row height and lines per copy therefore have
 * to agree across these functions; applyChoices then hides balances or blanks the date.
 */
#include "ledgers/builtinstatement.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "core/db/dataset.h"

namespace vimbo::ledgers::statement {

namespace {

using report::Band;
using report::BandKind;
using report::HAlign;
using report::ObjectKind;
using report::ReportObject;
using report::VAlign;

constexpr double kPageHeightMm = 297, kTopMarginMm = 10, kBottomMarginMm = 0;
// 718 px at 96 to the inch is about 190 mm, the 210 mm sheet less 10 mm on each side.
constexpr int kWidthPx = 718;  // the plain page's printable width
constexpr const char* kMoney = "#,##0";

// Positions are written in pixels of 1/96 inch and the report takes millimetres, so a 24 px row is
// 6.35 mm high.
double mm(double px) { return px * 25.4 / 96.0; }

// A missing column or a null value gives an empty text. The lookup is case-sensitive, so the
// column must be spelled as it was stored in the map.
QString text(const QVariantMap& m, const char* column) {
    return m.value(QString::fromLatin1(column)).toString().trimmed();
}

// One value label: its variable, its names (plain upper, plain lower, form
// upper, form lower; empty where a copy has none) and its place in a copy.
struct ValueLabel {
    // The name of a labelValues entry, without the brackets layout puts around it; when empty, the
    // label is created without text.
    const char* key;
    // layout picks names[slot + copy], with slot 0 for plain paper and 2 for the form, so the
    // order of the four must not change.
    const char* names[4];
    // In pixels, with y counted from the top of the copy.
    int x, y, w, h;
    HAlign align;
    const char* format;
};

// Upper-copy positions; the lower copy adds kCopyOffsetPx.
const ValueLabel kValues[] = {
    {"v_date",
     {"QRLabel12", "QRLabel20", "QRLabel119", "QRLabel155"},
     64,
     44,
     150,
     18,
     HAlign::Left,
     ""},
    {"v_fax", {"qrlFax1", "", "qrlFax2", ""}, 0, 0, 300, 16, HAlign::Left, ""},
    {"v_sup_no",
     {"QRLabel7", "QRLabel38", "QRLabel121", "QRLabel165"},
     84,
     66,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_sup_name",
     {"QRLabel8", "QRLabel37", "QRLabel199", "QRLabel164"},
     84,
     90,
     144,
     24,
     HAlign::Left,
     ""},
    {"v_sup_rep",
     {"QRLabel9", "QRLabel118", "QRLabel189", "QRLabel236"},
     282,
     90,
     72,
     24,
     HAlign::Left,
     ""},
    {"v_sup_tel",
     {"QRLabel11", "QRLabel34", "QRLabel198", "QRLabel163"},
     84,
     114,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_sup_addr1",
     {"QRLabel5", "QRLabel33", "QRLabel197", "QRLabel162"},
     84,
     138,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_sup_addr2",
     {"QRLabel10", "QRLabel32", "QRLabel196", "QRLabel161"},
     84,
     162,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_cus_no",
     {"QRLabel13", "QRLabel55", "QRLabel120", "QRLabel171"},
     447,
     66,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_cus_name",
     {"QRLabel14", "QRLabel53", "QRLabel192", "QRLabel170"},
     447,
     90,
     144,
     24,
     HAlign::Left,
     ""},
    {"v_cus_rep",
     {"QRLabel15", "QRLabel75", "QRLabel190", "QRLabel174"},
     645,
     90,
     72,
     24,
     HAlign::Left,
     ""},
    {"v_cus_tel",
     {"QRLabel17", "QRLabel57", "QRLabel193", "QRLabel172"},
     447,
     114,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_cus_addr1",
     {"QRLabel29", "QRLabel77", "QRLabel194", "QRLabel175"},
     447,
     138,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_cus_addr2",
     {"QRLabel16", "QRLabel81", "QRLabel195", "QRLabel176"},
     447,
     162,
     268,
     24,
     HAlign::Left,
     ""},
    {"v_supply",
     {"QRLabel105", "QRLabel112", "QRLabel221", "QRLabel228"},
     62,
     461,
     174,
     21,
     HAlign::Right,
     kMoney},
    {"v_vat",
     {"QRLabel106", "QRLabel113", "QRLabel222", "QRLabel229"},
     301,
     461,
     174,
     21,
     HAlign::Right,
     kMoney},
    {"v_total",
     {"QRLabel107", "QRLabel114", "QRLabel223", "QRLabel230"},
     540,
     461,
     175,
     21,
     HAlign::Right,
     kMoney},
    {"v_before",
     {"QRLabel108", "QRLabel115", "QRLabel224", "QRLabel231"},
     62,
     482,
     174,
     21,
     HAlign::Right,
     kMoney},
    {"v_received",
     {"QRLabel109", "QRLabel116", "QRLabel225", "QRLabel232"},
     301,
     482,
     174,
     21,
     HAlign::Right,
     kMoney},
    {"v_after",
     {"QRLabel110", "QRLabel117", "QRLabel226", "QRLabel233"},
     540,
     482,
     175,
     21,
     HAlign::Right,
     kMoney},
    {"v_memo",
     {"QRLabel104", "QRLabel111", "QRLabel220", "QRLabel227"},
     62,
     503,
     474,
     18,
     HAlign::Left,
     ""},
    {"v_remark1",
     {"QRLabel122", "QRLabel123", "QRLabel124", "QRLabel125"},
     2,
     522,
     352,
     14,
     HAlign::Left,
     ""},
    {"v_remark2",
     {"QRLabel130", "QRLabel131", "QRLabel132", "QRLabel133"},
     365,
     522,
     352,
     14,
     HAlign::Left,
     ""},
    // Cleared by the filler: always empty.
    {"",
     {"QRLabel126", "QRLabel127", "QRLabel129", "QRLabel128"},
     592,
     503,
     96,
     18,
     HAlign::Left,
     ""},
};

// Line columns: x and width in pixels.
struct Column {
    // Must be one of table1Fields, since layout builds both the object's name and its [Table1.…]
    // expression from it.
    const char* field;
    // Null means the column shares the heading to its left: copyFrame then draws neither a caption
    // nor a divider for it.
    const char* heading;
    int x, w;
    HAlign align;
    const char* format;
};
// Quantity and unit price keep their fractions; "#,###" alone would round them.
const Column kColumns[] = {
    {"PRINTNO", "순번", 0, 40, HAlign::Right, ""},
    {"JAEPUMNAME", "품       명         /         규       격", 40, 200, HAlign::Left, ""},
    {"GUGAEK", nullptr, 240, 160, HAlign::Left, ""},
    {"DANWIN", "단  위", 400, 60, HAlign::Center, ""},
    {"SURANG", "수  량", 460, 80, HAlign::Right, "#,###.##"},
    {"DANGA", "단    가", 540, 80, HAlign::Right, "#,###.##"},
    {"PANMAEPAY", "금      액", 620, 98, HAlign::Right, "#,###"},
};
// The party blocks start at 66 and are 120 high, so they end exactly here.
constexpr int kHeadingTop = 186;  // the column headings, above the first line
constexpr int kLinesBottom = 460;

// Adds objects to one band, which must outlive the builder. memo works for both papers, whereas
// caption, box and rule do nothing on a form, so the same drawing code can run for either.
class Builder {
  public:
    Builder(Band& band, bool plain) : band_(band), plain_(plain) {}

    // Returns the object just stored so that the caller can set its format. Adding another object
    // may move it, so the reference should be used at once.
    ReportObject& memo(const QString& name, double x, double y, double w, double h,
                       const QString& text, HAlign align = HAlign::Left, double pt = 9,
                       bool bold = false) {
        ReportObject o;
        o.kind = ObjectKind::Memo;
        o.name = name;
        o.left = mm(x);
        o.top = mm(y);
        o.width = mm(w);
        o.height = mm(h);
        o.text = text;
        o.hAlign = align;
        o.vAlign = VAlign::Center;
        // A long text stays on its line, since the space above and below belongs to other fields.
        o.wordWrap = false;
        o.font.size = pt;
        o.font.bold = bold;
        band_.objects.push_back(o);
        return band_.objects.back();
    }
    // Fixed captions, boxes and rules: plain paper only.
    void caption(double x, double y, double w, double h, const QString& text,
                 HAlign align = HAlign::Center, double pt = 9, bool bold = false) {
        if (!plain_) return;
        memo(QStringLiteral("cap%1").arg(++n_), x, y, w, h, text, align, pt, bold);
    }
    void box(double x, double y, double w, double h, double width = 0.2) {
        if (!plain_) return;
        ReportObject o;
        o.kind = ObjectKind::Rect;
        o.name = QStringLiteral("box%1").arg(++n_);
        o.left = mm(x);
        o.top = mm(y);
        o.width = mm(w);
        o.height = mm(h);
        o.frame = report::FrameAll;
        o.frameWidth = width;
        band_.objects.push_back(o);
    }
    void rule(double x1, double y1, double x2, double y2, double width = 0.2) {
        if (!plain_) return;
        ReportObject o;
        o.kind = ObjectKind::Line;
        o.name = QStringLiteral("rule%1").arg(++n_);
        o.left = mm(x1);
        o.top = mm(y1);
        // The size is the plain difference of the end points, so callers give the left or upper
        // end first; a horizontal rule has height 0 and a vertical one width 0.
        o.width = mm(x2 - x1);
        o.height = mm(y2 - y1);
        o.frameWidth = width;
        band_.objects.push_back(o);
    }

  private:
    Band& band_;
    bool plain_;
    // Shared by captions, boxes and rules, and carried on from the upper copy to the lower, so a
    // number is not used twice in a band.
    int n_ = 0;
};

// The fixed captions, boxes and rules of one copy (plain paper).
void copyFrame(Builder& b, int top, bool lower) {
    // Turns a position within a copy into one within the band, which lets both copies use the same
    // numbers.
    auto y = [&](int v) { return double(top + v); };
    b.caption(209, y(2), 300, 36, QStringLiteral("거 래 명 세 서"), HAlign::Center, 20.25, true);
    b.caption(0, y(20), 200, 18,
              lower ? QStringLiteral("【공급받는자 보관용】") : QStringLiteral("【공급자 보관용】"),
              HAlign::Left);
    b.caption(0, y(44), 62, 18, QStringLiteral("작성일자"), HAlign::Left);
    // Just the fixed word; layout adds the page number and count to its right on both papers.
    b.caption(520, y(44), 88, 18, QStringLiteral("Page: "), HAlign::Right);

    // Supplier (left) and customer (right) blocks: five rows of 24 px.
    for (int side = 0; side < 2; ++side) {
        // 363 + 355 = 718, so the right-hand block ends at the page's printable edge.
        const int x0 = side == 0 ? 0 : 363;
        b.box(x0, y(66), 355, 120, 0.4);
        b.rule(x0 + 22, y(66), x0 + 22, y(186));
        b.rule(x0 + 82, y(66), x0 + 82, y(186));
        // Lines fall at 90, 114 and 138. The one at 162 is left out because the address caption
        // spans the last two rows.
        for (int r = 1; r < 4; ++r) b.rule(x0 + 22, y(66 + 24 * r), x0 + 355, y(66 + 24 * r));
        // These two short rules box in the representative's caption, which exists in the second
        // row alone.
        b.rule(x0 + 230, y(90), x0 + 230, y(114));
        b.rule(x0 + 280, y(90), x0 + 280, y(114));
        const QStringList vertical =
            side == 0
                ? QStringList{QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("자")}
                : QStringList{QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("받"),
                              QStringLiteral("는"), QStringLiteral("자")};
        // The letters share the block's height evenly: three get 40 px each and five get 24 px.
        const double step = 120.0 / vertical.size();
        for (int i = 0; i < vertical.size(); ++i)
            b.caption(x0, y(66) + step * i, 22, step, vertical[i], HAlign::Center, 9, true);
        b.caption(x0 + 22, y(66), 60, 24, QStringLiteral("사업번호"));
        b.caption(x0 + 22, y(90), 60, 24, QStringLiteral("상      호"));
        b.caption(x0 + 230, y(90), 50, 24, QStringLiteral("대표자"));
        b.caption(x0 + 22, y(114), 60, 24, QStringLiteral("전화번호"));
        b.caption(x0 + 22, y(138), 60, 48, QStringLiteral("주      소"));
    }

    // Column headings and the lines' area.
    b.box(0, y(kHeadingTop), kWidthPx, kLinesBottom - kHeadingTop, 0.4);
    // 186 plus the 19 px heading gives 205, which is also the header height for plain paper, so
    // the first detail row starts right at this rule.
    b.rule(0, y(205), kWidthPx, y(205));
    // Starts at 1 because the rule above already closes the heading; kLinesPerCopy rows need one
    // separator fewer than rows.
    for (int r = 1; r < kLinesPerCopy; ++r)
        b.rule(0, y(205 + kDetailPx * r), kWidthPx, y(205 + kDetailPx * r), 0.1);
    for (const Column& c : kColumns) {
        if (!c.heading) continue;
        // The heading of the column at 40 covers the name and the specification: 200 + 160 = 360.
        const int w = c.x == 40 ? 360 : c.w;
        b.caption(c.x, y(kHeadingTop), w, 19, QString::fromUtf8(c.heading));
        // The first column needs no divider, as the box already draws its left side.
        if (c.x > 0) b.rule(c.x, y(kHeadingTop), c.x, y(kLinesBottom));
    }

    // Totals, memo and the receiver's signature.
    b.box(0, y(461), kWidthPx, 60, 0.4);
    b.rule(0, y(482), kWidthPx, y(482));
    b.rule(0, y(503), kWidthPx, y(503));
    const char* totals[2][3] = {{"공급가", "부가세", "합   계"}, {"전미수", "입금액", "미수잔액"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Three groups of 239 px fill 717 of the 718 px. The values at x 62, 301 and 540 in
            // kValues begin 2 px after each 60 px caption.
            const int x0 = 239 * c;
            if (c > 0) b.rule(x0, y(461), x0, y(503));
            b.rule(x0 + 60, y(461), x0 + 60, y(503));
            b.caption(x0, y(461 + 21 * r), 60, 21, QString::fromUtf8(totals[r][c]));
        }
    b.caption(0, y(503), 60, 18, QStringLiteral("전표메모"));
    b.rule(60, y(503), 60, y(521));
    b.rule(538, y(503), 538, y(521));
    b.caption(538, y(503), 52, 18, QStringLiteral("인수자"));
    b.caption(688, y(503), 30, 18, QStringLiteral("(인)"));
}

// Null gives an empty text, a date or timestamp the form yyyy-MM-dd, and a value that is not a
// date its first ten characters.
QString dateText(const QVariant& d) {
    if (d.isNull()) return {};
    const QDate date = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : d.toString().left(10);
}

}  // namespace

// The form's header is 4 px shorter than plain paper's, so the lines start that much higher on a
// form.
int headerPx(Paper paper) { return paper == Paper::Plain ? 205 : 201; }

// Divides the height left under the page header, 297 - 10 - 0 mm less the header, by the row
// height. The small addition keeps a row that fits exactly from being lost to floating-point
// rounding.
int rowsPerPage(Paper paper) {
    const double room = kPageHeightMm - kTopMarginMm - kBottomMarginMm - mm(headerPx(paper));
    return int(std::floor(room / mm(kDetailPx) + 1e-6));
}

// The division drops a remainder, so the lower lines meet their frame exactly when the copy offset
// is a whole number of rows.
int rowsToLowerCopy() { return kCopyOffsetPx / kDetailPx; }

// Returns nothing when the slip cannot be loaded. The supplier is the first SYSUSER row by
// REORDSANGNO; if there is none, the map stays empty and the supplier's labels print blank.
std::optional<StatementData> loadStatement(db::Connection& conn, int slipKey) {
    std::optional<sales::SlipPrintData> slip = sales::loadSlipPrintData(conn, slipKey);
    if (!slip) return std::nullopt;
    StatementData d;
    d.slip = std::move(*slip);
    const db::QueryResult s =
        conn.select(QStringLiteral("SELECT * FROM SYSUSER ORDER BY REORDSANGNO"));
    if (!s.rows.empty())
        for (size_t c = 0; c < s.columns.size(); ++c)
            d.supplier.insert(s.columns[c].name.toUpper(), s.rows[0][c]);
    return d;
}

// Used for both the table rows and the date label, so the two show the same text.
QString slipDate(const StatementData& data) {
    return dateText(data.slip.header.value(QStringLiteral("PANMAEDATE")));
}

// The order here is the column order of Table1. fillTable1 finds a column by its position in this
// list, so a field it sets must appear here.
QStringList table1Fields() {
    return {QStringLiteral("JAEPUMPANMAECOUNT"),
            QStringLiteral("JAEPUMPANMAETOPCOUNT"),
            QStringLiteral("PANMAEDATE"),
            QStringLiteral("JAEPUMNAME"),
            QStringLiteral("GUGAEK"),
            QStringLiteral("SURANG"),
            QStringLiteral("DANGA"),
            QStringLiteral("PANMAEPAY"),
            QStringLiteral("IBGUMPAY"),
            QStringLiteral("MISUPAY"),
            QStringLiteral("JAEPUMCOUNT"),
            QStringLiteral("PRINTNO"),
            QStringLiteral("DANWIN"),
            QStringLiteral("TOPGITAS1"),
            QStringLiteral("TOPGITAS2"),
            QStringLiteral("TOPGITAS3"),
            QStringLiteral("TOPGITAN1"),
            QStringLiteral("TOPGITAN2"),
            QStringLiteral("TOPGITAN3"),
            QStringLiteral("NCACHE"),
            QStringLiteral("BANGK"),
            QStringLiteral("NMONEY")};
}

int statementPages(const StatementData& data) {
    const int n = int(data.slip.lines.size());
    // Rounds up, with one page as the minimum so that a slip without lines still prints. With 10
    // lines to a copy, for example, 21 lines give (21 + 9) / 10 = 3 pages.
    return std::max(1, (n + kLinesPerCopy - 1) / kLinesPerCopy);
}

void fillTable1(db::Dataset& table1, const StatementData& data) {
    const QStringList fields = table1Fields();
    std::vector<db::ColumnInfo> cols;
    for (const QString& f : fields) {
        db::ColumnInfo c;
        c.name = c.field = f;
        cols.push_back(c);
    }
    const QVariantMap& h = data.slip.header;
    const QString date = slipDate(data);
    // i counts through the whole slip, so PRINTNO runs on from page to page and is the same in
    // both copies of a line.
    auto lineRow = [&](size_t i) {
        const QVariantMap& l = data.slip.lines[i];
        db::Row r(size_t(fields.size()));
        auto set = [&](const char* field, const QVariant& v) {
            r[size_t(fields.indexOf(QString::fromLatin1(field)))] = v;
        };
        set("JAEPUMPANMAECOUNT", l.value(QStringLiteral("PANMAE_COUNT")));
        set("JAEPUMPANMAETOPCOUNT", l.value(QStringLiteral("PANMAE_TOP_COUNT")));
        set("PANMAEDATE", date);
        set("JAEPUMNAME", text(l, "S_JAEPUM_NAME"));
        // A specification of a single point is printed as blank.
        const QString spec = text(l, "S_GUGAEK");
        set("GUGAEK", spec == QLatin1String(".") ? QString() : spec);
        for (const char* f : {"SURANG", "DANGA", "PANMAEPAY", "IBGUMPAY", "MISUPAY"})
            set(f, l.value(QString::fromLatin1(f)).toDouble());
        set("JAEPUMCOUNT", l.value(QStringLiteral("JAEPUMCOUNT")));
        set("PRINTNO", int(i) + 1);
        set("DANWIN", text(l, "S_DANWI"));
        // These come from the slip's header, so they repeat unchanged on each line.
        for (const char* f : {"TOPGITAS1", "TOPGITAS2", "TOPGITAS3"}) set(f, text(h, f));
        for (const char* f : {"TOPGITAN1", "TOPGITAN2", "TOPGITAN3", "NCACHE", "BANGK", "NMONEY"})
            set(f, h.value(QString::fromLatin1(f)).toDouble());
        return r;
    };
    // A row of empty values takes up the height of a line without printing anything.
    const db::Row blank(size_t(fields.size()));
    // Both papers break pages at the same row.
    const int perPage = std::min(rowsPerPage(Paper::Plain), rowsPerPage(Paper::Form));
    const int toLower = rowsToLowerCopy();
    const int pages = statementPages(data);
    const size_t n = data.slip.lines.size();
    std::vector<db::Row> rows;
    for (int p = 0; p < pages; ++p) {
        const size_t first = size_t(p) * kLinesPerCopy;
        // The sizes are unsigned, so n is compared with first before subtracting. A slip without
        // lines gets a count of 0 and its page holds just filler rows.
        const size_t count = std::min<size_t>(kLinesPerCopy, n > first ? n - first : 0);
        // Counts the rows put on this page: lines, filler down to the lower copy, the same lines
        // again, then filler to the page's end.
        int used = 0;
        for (size_t i = 0; i < count; ++i, ++used) rows.push_back(lineRow(first + i));
        // The filler brings the next row to the lower copy's first line, however few lines the
        // upper copy has.
        for (; used < toLower; ++used) rows.push_back(blank);
        for (size_t i = 0; i < count; ++i, ++used) rows.push_back(lineRow(first + i));
        // The last page needs no filler at its end, because no further lines have to be pushed to
        // a new page.
        if (p + 1 < pages)
            for (; used < perPage; ++used) rows.push_back(blank);
    }
    table1.setRows(std::move(cols), std::move(rows));
    table1.setDisplayFormat(QStringLiteral("SURANG"), QStringLiteral("#,##0.##"));
    table1.setDisplayFormat(QStringLiteral("DANGA"), QStringLiteral("#,##0.##"));
    table1.setDisplayFormat(QStringLiteral("PANMAEPAY"), QStringLiteral("#,##0"));
}

// The names must match the keys in kValues, since the labels refer to them as [v_…]. Texts are
// trimmed and missing ones are empty; missing amounts become 0.
QHash<QString, QVariant> labelValues(const StatementData& data) {
    const QVariantMap& h = data.slip.header;
    const QVariantMap& c = data.slip.customer;
    const QVariantMap& s = data.supplier;
    QHash<QString, QVariant> v;
    v.insert(QStringLiteral("v_date"), slipDate(data));
    const QString fax = text(c, "FAX");
    // The prefix belongs to the value, so a customer without a fax number gets no stray "FAX : ".
    v.insert(QStringLiteral("v_fax"), fax.isEmpty() ? QString() : QStringLiteral("FAX : ") + fax);
    v.insert(QStringLiteral("v_sup_no"), text(s, "SAUPNO"));
    v.insert(QStringLiteral("v_sup_name"), text(s, "USERSANGHO"));
    v.insert(QStringLiteral("v_sup_rep"), text(s, "USERNAME"));
    v.insert(QStringLiteral("v_sup_tel"), text(s, "USERTEL1"));
    v.insert(QStringLiteral("v_sup_addr1"), text(s, "SAUPJANGADDRE"));
    v.insert(QStringLiteral("v_sup_addr2"), text(s, "SAUPJANGADDRE2"));
    v.insert(QStringLiteral("v_cus_no"), text(c, "SAUPNO"));
    v.insert(QStringLiteral("v_cus_name"), text(c, "GOGAEKNAME"));
    v.insert(QStringLiteral("v_cus_rep"), text(c, "SAUPNAME"));
    v.insert(QStringLiteral("v_cus_tel"), text(c, "TEL1"));
    v.insert(QStringLiteral("v_cus_addr1"), text(c, "ADDR1"));
    v.insert(QStringLiteral("v_cus_addr2"), text(c, "ADDR2"));
    v.insert(QStringLiteral("v_memo"), text(h, "GITANAME2"));
    auto amount = [&](const char* f) { return h.value(QString::fromLatin1(f)).toDouble(); };
    // The supply amount is in TOPGITAN2 and the tax in TOPGITAN1, the reverse of their numbering;
    // the captions beside these labels confirm which is which.
    v.insert(QStringLiteral("v_supply"), amount("TOPGITAN2"));
    v.insert(QStringLiteral("v_vat"), amount("TOPGITAN1"));
    v.insert(QStringLiteral("v_total"), amount("PANMAEPAY"));
    v.insert(QStringLiteral("v_before"), amount("TOPGITAN3"));
    v.insert(QStringLiteral("v_received"), amount("IBGUM_PAY1"));
    v.insert(QStringLiteral("v_after"), amount("T28N1"));
    v.insert(QStringLiteral("v_remark1"), text(s, "SYS_GITA_1"));
    v.insert(QStringLiteral("v_remark2"), text(s, "SYS_GITA_2"));
    return v;
}

// Contains no slip data, just names in brackets to be filled from the variables and from the data
// sets Table1 and Seal.
report::Report layout(Paper paper) {
    const bool plain = paper == Paper::Plain;
    report::Report rep;
    // Both layouts carry the print title; their labels' names tell them apart.
    rep.name = QStringLiteral("미리보기 화면");
    report::PageDesign page;
    page.leftMargin = 10;
    page.topMargin = kTopMarginMm;
    page.rightMargin = plain ? 10 : 0;
    page.bottomMargin = kBottomMarginMm;

    Band header;
    header.kind = BandKind::PageHeader;
    header.name = QStringLiteral("PageHeaderBand1");
    header.height = mm(headerPx(paper));
    Builder b(header, plain);
    // Selects the pair of label names for the paper; adding copy, 0 or 1, then gives the upper or
    // lower one.
    const int slot = plain ? 0 : 2;
    for (int copy = 0; copy < 2; ++copy) {
        const int top = copy * kCopyOffsetPx;
        if (!plain) {
            // The company seal over the supplier's representative, under the text.
            ReportObject seal;
            // Added before the copy's labels. At 275 to 355 px across and 62 to 142 down it
            // encloses the representative's label, which starts at 282, 90.
            seal.kind = ObjectKind::Picture;
            seal.name = copy == 0 ? QStringLiteral("QRImage1") : QStringLiteral("QRImage2");
            seal.left = mm(275);
            seal.top = mm(top + 62);
            seal.width = mm(80);
            seal.height = mm(80);
            seal.dataSet = QStringLiteral("Seal");
            seal.dataField = QStringLiteral("SYS_IMAGE_1");
            header.objects.push_back(seal);
        }
        // On a form this adds nothing, because the builder skips captions, boxes and rules there.
        copyFrame(b, top, copy == 1);
        for (const ValueLabel& l : kValues) {
            const char* name = l.names[slot + copy];
            // The fax label has no name for the lower copies, so it appears in the upper copy
            // alone.
            if (!*name) continue;
            const QString t = *l.key
                                  ? QLatin1Char('[') + QString::fromLatin1(l.key) + QLatin1Char(']')
                                  : QString();
            // The two remark lines at y 522 are just 14 px high and therefore use 8 pt instead of
            // 9.
            ReportObject& o = b.memo(QString::fromLatin1(name), l.x, top + l.y, l.w, l.h, t,
                                     l.align, l.y >= 522 ? 8 : 9);
            o.format = QString::fromLatin1(l.format);
        }
        // "n / m": the page number, then "/ " and the count.
        const char* const number[4] = {"QRSysData1", "QRSysData2", "QRSysData3", "QRSysData4"};
        // Ordered like ValueLabel::names: plain upper, plain lower, form upper, form lower.
        const char* const count[4] = {"QRLabel6", "QRLabel22", "QRLabel235", "QRLabel234"};
        b.memo(QString::fromLatin1(number[slot + copy]), 608, top + 44, 40, 18,
               QStringLiteral("[Page#]"), HAlign::Right);
        b.memo(QString::fromLatin1(count[slot + copy]), 652, top + 44, 66, 18,
               QStringLiteral("/ [TotalPages#]"), HAlign::Left);
    }
    // The band is copied into the page here, so objects added through b after this line would not
    // reach the report.
    page.bands.push_back(header);

    Band detail;
    detail.kind = BandKind::MasterData;
    detail.name = QStringLiteral("DetailBand1");
    detail.dataSet = QStringLiteral("Table1");
    detail.height = mm(kDetailPx);
    Builder d(detail, plain);
    for (const Column& c : kColumns) {
        // The text is inset by 2 px on either side to keep it off the dividers; the 40 px number
        // column leaves 36 px for text.
        ReportObject& o = d.memo(
            QStringLiteral("QRDBText_%1").arg(QString::fromLatin1(c.field)), c.x + 2, 0, c.w - 4,
            kDetailPx, QStringLiteral("[Table1.%1]").arg(QString::fromLatin1(c.field)), c.align);
        o.format = QString::fromLatin1(c.format);
    }
    page.bands.push_back(detail);
    rep.pages.push_back(page);
    return rep;
}

// The labels of v_before and v_after in kValues, upper and lower copy of each. A label renamed
// there must be renamed here too, or applyChoices will miss it.
QStringList balanceLabels(Paper paper) {
    return paper == Paper::Plain
               ? QStringList{QStringLiteral("QRLabel108"), QStringLiteral("QRLabel115"),
                             QStringLiteral("QRLabel110"), QStringLiteral("QRLabel117")}
               : QStringList{QStringLiteral("QRLabel224"), QStringLiteral("QRLabel231"),
                             QStringLiteral("QRLabel226"), QStringLiteral("QRLabel233")};
}

// The names of the v_date labels in kValues, upper copy first.
QStringList dateLabels(Paper paper) {
    return paper == Paper::Plain
               ? QStringList{QStringLiteral("QRLabel12"), QStringLiteral("QRLabel20")}
               : QStringList{QStringLiteral("QRLabel119"), QStringLiteral("QRLabel155")};
}

void applyChoices(report::Report& rep, report::ReportData& data, bool balances, bool dates,
                  const QString& date) {
    // A report from layout contains the names of one paper, so going through both lets the caller
    // leave the paper unsaid. The printed captions beside the balances stay, as they are not in
    // these lists.
    for (Paper p : {Paper::Plain, Paper::Form})
        for (const QString& name : balanceLabels(p)) rep.setObjectVisible(name, balances);
    // The date is switched off by emptying its variable and not by hiding labels. Setting the
    // labelValues entries after this call would put the date back.
    data.setVariable(QStringLiteral("v_date"), dates ? date : QString());
}

}  // namespace vimbo::ledgers::statement
