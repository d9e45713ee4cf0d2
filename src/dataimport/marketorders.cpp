/*
 * Turns one market's order sheet into customers, sale slips with their lines, and payments. A
 * Layout says which sheet column feeds which field; the Planner uses it to read and check each
 * order row into an OrderPlan, and importOrders then writes the plans in one transaction. Planning
 * covers the whole sheet before a key is reserved, so a bad cell in the last row stops the import
 * before the first insert. After that the order is fixed: reserve keys, lock the matched products,
 * then for each order insert customer and header, save the lines, settle and close the slip.
 */
#include "dataimport/marketorders.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/dm1.h"
#include "core/db/keys.h"
#include "core/money/saletotals.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "customers/newslips.h"
#include "ledgers/collection.h"
#include "products/stockslips.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"

namespace vimbo::dataimport::market {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
// The flag decides how compose reads a Piece: true looks the text up as a column name in the
// current row, false copies it as it stands.
Piece cell(const char* column) { return {true, u(column)}; }
Piece text(const char* fixed) { return {false, u(fixed)}; }
CustomerItem item(const char* column, Pieces value) { return {u(column), std::move(value)}; }

// Columns are found by their header titles here. Fixed pieces are written even when the cell
// beside them is blank, so an order without a delivery number still gets "배송번호: " in FAX.
Layout gmarket() {
    Layout l;
    l.market = u("옥션/G마켓");
    l.customer = {
        item("GOGAEKNAME", {cell("수령인명")}),
        item("HANDPHON", {cell("수령인 휴대폰")}),
        item("TEL1", {cell("수령인 전화번호")}),
        item("SAUP_GOGAEKNAME", {text("아이디: "), cell("판매아이디")}),
        item("FAX", {text("배송번호: "), cell("배송번호")}),
        item("GITA1", {text("구매자: "), cell("구매자명"), text("  HP: "), cell("구매자 휴대폰"),
                       text("  TEL: "), cell("구매자 전화번호")}),
        item("PC_POST", {cell("우편번호")}),
        item("PC_ADDR1", {cell("주소")}),
    };
    l.slipName = l.product = u("상품명");
    l.quantity = u("수량");
    l.price = u("판매단가");
    l.amount = u("판매금액");
    // With a single candidate, findOption takes it unseen and checkColumns reports it if the sheet
    // lacks it.
    l.options = QStringList{u("옵션")};
    l.delivery = u("배송비 금액");
    return l;
}

Layout coupang() {
    Layout l;
    l.market = u("쿠팡");
    l.customer = {
        item("GOGAEKNAME", {cell("수취인이름")}),
        item("TEL1", {cell("수취인전화번호")}),
        item("FAX", {text("묶음배송번호: "), cell("묶음배송번호")}),
        item("GITA1", {text("구매자: "), cell("구매자"), text("  TEL: "), cell("구매자전화번호")}),
        item("PC_POST", {cell("우편번호")}),
        item("PC_ADDR1", {cell("수취인 주소")}),
    };
    l.slipName = l.product = u("등록상품명");
    l.quantity = u("구매수(수량)");
    l.price = u("옵션판매가(판매단가)");
    l.amount = u("결제액");
    // Cuts the main, option and delivery names alike. The delivery prefix counts too: in cp949
    // "배송비구분: " takes 12 bytes, which leaves 26 for the cell's own text.
    l.nameBytes = 38;
    // Either title may be in the sheet, and findOption picks the rightmost one present. Only when
    // both are absent is noOptionMessage raised.
    l.options = QStringList{u("노출상품명(옵션명)"), u("현재 노출상품명(옵션명)")};
    l.noOptionMessage =
        u("쿠팡 엑셀파일의 노출상품명(옵션명)명이 없습니다.") + u("\r") + u(" 다시 확인해주세요");
    l.deliveryPrefix = u("배송비구분: ");
    l.delivery = u("배송비구분");
    l.message = u("배송메세지");
    return l;
}

// Columns go by position: columnNames calls a column with a blank title "F" plus its one-based
// number, so F13 is the thirteenth column, index 12. A column that does carry a title is known by
// that title instead.
Layout elevenStreet() {
    Layout l;
    l.market = u("11번가");
    // One row below the titles is skipped, so orders start at sheet index 2, which is Excel row 3.
    l.passedOver = 1;
    l.customer = {
        item("GOGAEKNAME", {cell("F13")}),
        item("HANDPHON", {cell("F29")}),
        item("TEL1", {cell("F30")}),
        item("SAUP_GOGAEKNAME", {text("구매자ID: "), cell("F35")}),
        item("FAX", {text("배송번호: "), cell("F6")}),
        item("GITA1", {text("구매자: "), cell("F34")}),
        item("PC_POST", {cell("F31")}),
        item("PC_ADDR1", {cell("F32")}),
    };
    l.slipName = l.product = u("F7");
    l.quantity = u("F11");
    l.price = u("F39");
    l.amount = u("F12");
    l.options = QStringList{u("F8")};
    l.deliveryPrefix = u("배송비결제: ");
    l.delivery = u("F24");
    l.message = u("F33");
    return l;
}

Layout interpark() {
    Layout l;
    l.market = u("인터파크");
    // Four rows below the titles are skipped, so orders start at sheet index 5, which is Excel row
    // 6.
    l.passedOver = 4;
    l.customer = {
        item("GOGAEKNAME", {cell("F20")}),
        item("HANDPHON", {cell("F22")}),
        item("TEL1", {cell("F21")}),
        item("SAUP_GOGAEKNAME", {text("주문자ID: "), cell("F19")}),
        item("GITA1", {text("주문자: "), cell("F35"), text(" TEL:"), cell("F36"), text(" HDP:"),
                       cell("F37")}),
        item("PC_POST", {cell("F23")}),
        item("PC_ADDR1", {cell("F24")}),
        item("POST", {cell("F23")}),
        item("ADDR1", {cell("F24")}),
    };
    l.slipName = l.product = u("F6");
    l.quantity = u("F8");
    l.price = u("F16");
    l.amount = u("F18");
    l.options = QStringList{u("F7")};
    l.deliveryPrefix = u("배송비결제: ");
    l.delivery = u("F14");
    l.message = u("F25");
    return l;
}

Layout naver() {
    Layout l;
    l.market = u("네이버");
    l.passedOver = 1;
    l.customer = {
        item("GOGAEKNAME", {cell("F10")}),
        item("HANDPHON", {cell("F40")}),
        item("TEL1", {cell("F41")}),
        item("SAUP_GOGAEKNAME", {text("구매자ID: "), cell("F9")}),
        item("GITA1", {text("구매자: "), cell("F8"), text(" TEL:"), cell("F43")}),
        item("POST", {cell("F62")}),
        item("ADDR1", {cell("F63")}),
        item("ADDR2", {cell("F64")}),
    };
    // Slip name and product come from different columns here, so a row can have a slip name and
    // still lack a main line when F16 is blank.
    l.slipName = u("F7");
    l.product = u("F16");
    l.quantity = u("F20");
    l.price = u("F22");
    l.amount = u("F25");
    // No option line: F8 holds the buyer's name, which would become a line.
    l.deliveryPrefix = u("배송비결제: ");
    l.delivery = u("F31");
    return l;
}

// ---- checking ------------------------------------------------------------------------

double readOrderNumber(const excel::Cell& c, const QString& place);

// A number of a main line: a number cell as it stands; a text without blanks,
// "," and the won marks must be a signed decimal; either within its range.
double orderNumber(const excel::Cell& c, Measure measure, const QString& place) {
    // Out of range is refused, not clamped, and the place text puts the row and column into the
    // message.
    const double v = readOrderNumber(c, place);
    if (!inRange(v, measure)) throw ImportCheckError(place + rangeText(measure));
    return v;
}

// Text example: "12,500원" loses its comma and won mark and reads as 12500, while a cell left empty
// by the stripping gets its own message. The range is left to orderNumber.
double readOrderNumber(const excel::Cell& c, const QString& place) {
    if (c.kind == excel::Cell::Kind::Number || c.kind == excel::Cell::Kind::Date) {
        if (!std::isfinite(c.number))
            throw ImportCheckError(place + QStringLiteral("숫자가 아닙니다."));
        return c.number;
    }
    QString s;
    // Blanks and commas are dropped wherever they stand, so "1 200" reads as 1200.
    for (const QChar ch : c.text)
        if (!ch.isSpace() && ch != QLatin1Char(',') && ch != QChar(0xC6D0) /* 원 */ &&
            ch != QChar(0x20A9) /* ₩ */)
            s += ch;
    if (s.isEmpty()) throw ImportCheckError(place + QStringLiteral("숫자가 없습니다."));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    bool ok = false;
    const double v = decimal.match(s).hasMatch() ? s.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v))
        throw ImportCheckError(place + QStringLiteral("숫자가 아닙니다. (%1)").arg(c.text));
    return v;
}

// One order row after all its checks, holding what importOrders needs so that the sheet is not
// read again while writing.
struct OrderPlan {
    // One-based, as Excel shows it: the sheet index plus 1.
    int excelRow = 0;
    NewRowValues customer;  // the layout's items
    QString slipName;
    QVariant message;                     // invalid: the layout has none
    std::vector<sales::LineInput> lines;  // checked as the line save checks them
    // Stays false when the product cell is blank. Such a row still gets its customer and slip, and
    // its number goes to rowsWithoutName.
    bool mainLine = false;
};

// The last entry for a column wins, hence no early exit: importOrders puts defaults first and
// appends the order's values after them. An absent column gives an invalid QVariant.
QVariant valueOf(const NewRowValues& values, const QString& column) {
    QVariant v;
    for (const auto& [c, value] : values)
        if (c == column) v = value;
    return v;
}

// Checks the sheet's columns once on construction, then turns rows into plans without changing its
// own state. A problem is thrown as an error naming the place, so a caller gets either plans for
// all order rows or none.
class Planner {
  public:
    Planner(TDM1& dm, const Layout& layout, const excel::Sheet& sheet)
        : layout_(layout), sheet_(sheet), columns_(columnNames(sheet)) {
        db::Connection& conn = *dm.pFIBDatabase1;
        // Widths come from the database, so the limits follow the tables as they are. A column not
        // found there gives 0.
        customerWidths_ = textWidths(conn, QStringLiteral("GOGAEK"));
        const QHash<QString, int> header = textWidths(conn, QStringLiteral("PANMAETOP"));
        slipNameBytes_ = header.value(QStringLiteral("PANMAENAME"));
        messageBytes_ = header.value(QStringLiteral("GITANAME2"));
        lineNameBytes_ =
            textWidths(conn, QStringLiteral("PANMAE")).value(QStringLiteral("S_JAEPUM_NAME"));
        // A name that matches no product becomes one where the line save registers it.
        if (settings::option(QStringLiteral("P_JUNPU_JP_AUTO")) == QLatin1String("2")) {
            const int product =
                textWidths(conn, QStringLiteral("JAEPUM")).value(QStringLiteral("JAEPUMNAME"));
            // The smaller limit rules: with 100 bytes for the line and 60 for the product, names
            // may have 60. A width of 0 means the column was not found and must not shrink the
            // limit to nothing.
            if (product > 0) lineNameBytes_ = std::min(lineNameBytes_, product);
        }
        // Must come before checkColumns, which requires the column chosen here.
        findOption();
        checkColumns();
    }

    // The homepage text goes to every customer: checked once.
    void checkHomepage(const QString& homepage) const {
        checkText(homepage, customerWidths_.value(QStringLiteral("DONG")),
                  QStringLiteral("[ 자료확인 ] '고객-홈페이지': "));
    }

    std::vector<OrderPlan> plans() const {
        std::vector<OrderPlan> out;
        // Index 0 is the title row, so data begins at 1 plus the rows passed over. The order of
        // the plans also decides which reserved keys each order gets.
        for (const int r : sheet_.rowsHeld())
            if (r >= 1 + layout_.passedOver) out.push_back(plan(r));
        return out;
    }

  private:
    excel::Cell at(int row, const QString& column) const {
        // The constructor has already refused a sheet lacking a column the layout names, so the -1
        // default is not met while planning.
        return sheet_.at(row, columns_.value(column, -1));
    }
    QString cellText(int row, const QString& column) const { return at(row, column).toText(); }

    // A text of the sheet: its cells' cp949 form first (naming the cell), then
    // the width of where it goes (naming every cell it joins).
    QString compose(int row, const Pieces& pieces, int width) const {
        QString out;
        QStringList titles;
        for (const Piece& p : pieces) {
            if (!p.cell) {
                out += p.text;
                continue;
            }
            const QString t = cellText(row, p.text);
            checkText(t, 0, cellPlace(row + 1, p.text));
            titles << p.text;
            out += t;
        }
        // Only cells are named, not fixed pieces: a GITA1 too long for its column is reported
        // under "F8, F43" in the Naver layout.
        checkText(out, width, cellPlace(row + 1, titles.join(QStringLiteral(", "))));
        return out;
    }

    // The order matters: the raw cell is checked first, so a character that cannot be stored is
    // reported even if the cut would have removed it. The prefix goes on before the cut so that
    // the limit covers the whole name, and the column width is tested on the final text.
    QString lineName(int row, const QString& column, const QString& prefix = {}) const {
        QString name = cellText(row, column);
        checkText(name, 0, cellPlace(row + 1, column));
        name = prefix + name;
        if (layout_.nameBytes > 0) name = codec::cutToBytes(name, layout_.nameBytes);
        checkText(name, lineNameBytes_, cellPlace(row + 1, column));
        return name;
    }

    // Option and delivery lines: quantity, price and amount 0.
    static sales::LineInput checkedLine(const sales::LineInput& in) {
        return sales::checkLineInput(in, QStringLiteral("2")).line;
    }

    // Takes the zero-based sheet row. Lines are added as main, option, delivery, and importOrders
    // keeps that order when it hands out line keys. Any of the three may be missing, so a plan can
    // have no lines.
    OrderPlan plan(int row) const {
        OrderPlan p;
        p.excelRow = row + 1;
        for (const CustomerItem& i : layout_.customer)
            p.customer.emplace_back(i.column,
                                    compose(row, i.value, customerWidths_.value(i.column)));
        const QString slipName = cellText(row, layout_.slipName);
        // Width 0 because the length is no reason to refuse here: the name is cut to fit just
        // below.
        checkText(slipName, 0, cellPlace(p.excelRow, layout_.slipName));
        // Provisional: the totals name the slip after its lines.
        p.slipName = codec::cutToBytes(slipName, slipNameBytes_);
        if (!layout_.message.isEmpty())
            p.message = compose(row, {Piece{true, layout_.message}}, messageBytes_);

        // A name of blanks counts as none. Quantity, price and amount are then not read, so odd
        // contents in those cells do not stop the import.
        if (!cellText(row, layout_.product).trimmed().isEmpty()) {
            sales::LineInput in;
            in.name = lineName(row, layout_.product);
            in.kind = sales::kSaleKind;
            in.quantity = orderNumber(at(row, layout_.quantity), Measure::Quantity,
                                      cellPlace(p.excelRow, layout_.quantity));
            in.price = orderNumber(at(row, layout_.price), Measure::Amount,
                                   cellPlace(p.excelRow, layout_.price));
            const double amount = orderNumber(at(row, layout_.amount), Measure::Amount,
                                              cellPlace(p.excelRow, layout_.amount));
            in.amount = amount;
            // The sheet's amount stands, as an amount field typed over.
            const sales::LineCheck chk = sales::checkLineInput(in, QStringLiteral("2"));
            // This refusal is raised here so that the message can name the price cell.
            if (chk.refusal == sales::LineCheck::Refusal::NegativePrice)
                throw ImportCheckError(cellPlace(p.excelRow, layout_.price) + chk.message);
            sales::LineInput line = chk.line;
            // A return carries the amount's size: the save gives it the sign.
            if (line.kind == sales::kReturnKind) line.amount = std::abs(amount);
            p.lines.push_back(line);
            p.mainLine = true;
        }
        // option_ is empty for a layout without option columns, which skips this line for every
        // row.
        if (!option_.isEmpty() && !cellText(row, option_).trimmed().isEmpty()) {
            sales::LineInput in;
            in.name = lineName(row, option_);
            in.kind = sales::kSaleKind;
            p.lines.push_back(checkedLine(in));
        }
        if (!layout_.delivery.isEmpty() && !cellText(row, layout_.delivery).trimmed().isEmpty()) {
            sales::LineInput in;
            // The prefix makes the line readable on its own: a cell "무료" under "배송비결제: " becomes
            // "배송비결제: 무료".
            in.name = lineName(row, layout_.delivery, layout_.deliveryPrefix);
            in.kind = sales::kSaleKind;
            p.lines.push_back(checkedLine(in));
        }
        return p;
    }

    // Settles option_ for the whole sheet. No candidates leave it empty, one is taken as it is,
    // and of several the rightmost present wins: with titles at indexes 10 and 12, the one at 12.
    void findOption() {
        if (layout_.options.size() == 1) {
            option_ = layout_.options.front();
            return;
        }
        int rightmost = -1;
        for (const QString& c : layout_.options) {
            const int at = columns_.value(c, -1);
            // An absent title yields -1, which is never greater than rightmost, so it cannot be
            // chosen.
            if (at > rightmost) {
                rightmost = at;
                option_ = c;
            }
        }
        if (!layout_.options.isEmpty() && rightmost < 0)
            throw NoOptionColumnError(layout_.noOptionMessage);
    }

    // Gathers all missing titles into one error, so the user sees them together. Titles used
    // twice, such as a shared slip name and product column, are listed once, and unset layout
    // fields are ignored.
    void checkColumns() const {
        QStringList named;
        auto need = [&](const QString& c) {
            if (!c.isEmpty() && !named.contains(c)) named << c;
        };
        for (const CustomerItem& i : layout_.customer)
            for (const Piece& p : i.value)
                if (p.cell) need(p.text);
        for (const QString& c : {layout_.slipName, layout_.product, layout_.quantity, layout_.price,
                                 layout_.amount, option_, layout_.delivery, layout_.message})
            need(c);
        QStringList missing;
        for (const QString& c : named)
            if (!columns_.contains(c)) missing << c;
        if (!missing.isEmpty()) throw missingTitlesError(missing);
    }

    // Layout and sheet are held by reference, so both must outlive the Planner.
    const Layout& layout_;
    const excel::Sheet& sheet_;
    const QHash<QString, int> columns_;
    QString option_;
    QHash<QString, int> customerWidths_;
    int slipNameBytes_ = 0, messageBytes_ = 0, lineNameBytes_ = 0;
};

// The constructor's column check comes first, then the homepage, then the rows, so a wrong sheet
// is reported as such before any cell is judged.
std::vector<OrderPlan> planOrders(TDM1& dm, const Layout& layout, const excel::Sheet& sheet,
                                  const ImportOptions& options) {
    const Planner planner(dm, layout, sheet);
    planner.checkHomepage(options.homepage);
    return planner.plans();
}

// ---- writing -------------------------------------------------------------------------

// The products the lines will match, held by key before anything else is
// written: every save of the import then finds them held, and two PCs that
// sell the same products take them in one order.
void holdProducts(db::Connection& conn, db::Transaction& tr, const std::vector<OrderPlan>& plans) {
    const QString gugaek = settings::option(QStringLiteral("P_GuGaek5"));
    // A std::set keeps the keys ascending and unique, which gives the common lock order: products
    // met as 7, 3, 7 are locked as 3, then 7.
    std::set<int> keys;
    QSet<QString> seen;
    for (const OrderPlan& p : plans)
        for (const sales::LineInput& l : p.lines) {
            // Matching is done once per distinct name, as the same product tends to recur across
            // orders.
            if (seen.contains(l.name)) continue;
            seen.insert(l.name);
            // A key of 0 or less means no product matched, so there is no row to lock.
            if (const int key = sales::matchLineProduct(conn, &tr, l, gugaek); key > 0)
                keys.insert(key);
        }
    // One statement per key, so the locks are taken in the set's order. They last until the
    // transaction ends.
    for (const int key : keys)
        conn.select(
            QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK"), {key},
            &tr);
}

// An empty or differently written session date parses as invalid, and the server's date is used
// instead.
QDate workingDate(db::Connection& conn) {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn).date();
}

// importOrders makes the stamp once, so all customers and headers of an import carry the same
// user, date and time.
void addStamp(NewRowValues& v, const AuditStamp& s) {
    v.emplace_back(QStringLiteral("LOGIN_NAME"), s.loginName);
    v.emplace_back(QStringLiteral("DATA_EDIT_GUBUN"), s.gubun);
    v.emplace_back(QStringLiteral("DATA_EDIT_DATE"), s.date);
    v.emplace_back(QStringLiteral("DATA_EDIT_TIME"), s.time);
}

}  // namespace

// Built on the first call and kept for the life of the program, which is what lets layoutFor hand
// out pointers into it.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {gmarket(), coupang(), elevenStreet(), interpark(),
                                            naver()};
    return all;
}

// Compares the market name exactly and returns nullptr for an unknown one, so the caller must test
// the result. The pointer is not to be deleted.
const Layout* layoutFor(const QString& market) {
    for (const Layout& l : layouts())
        if (l.market == market) return &l;
    return nullptr;
}

// Maps each title in row 0 to its zero-based column; a blank title at index 12 becomes "F13". When
// a title occurs twice the leftmost column keeps it, so the later one cannot be reached by name.
QHash<QString, int> columnNames(const excel::Sheet& sheet) {
    QHash<QString, int> out;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const excel::Cell& title = sheet.at(0, c);
        const QString name = title.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : title.toText();
        if (!out.contains(name)) out.insert(name, c);
    }
    return out;
}

// The title row is not counted, and an empty sheet gives 0 rather than -1. Passed-over rows do
// count, which makes this the scale for progress, not the number of orders.
int sheetRows(const excel::Sheet& sheet) { return std::max(0, sheet.rowCount() - 1); }

ImportResult importOrders(TDM1& dm, const Layout& layout, const excel::Sheet& sheet,
                          const ImportOptions& options, const Progress& progress) {
    namespace K = JunPu_GuBun_Code;
    db::Connection& conn = *dm.pFIBDatabase1;
    // Must stay ahead of the key reservation: a check error thrown here leaves no keys used and no
    // rows written.
    const std::vector<OrderPlan> plans = planOrders(dm, layout, sheet, options);
    const int total = sheetRows(sheet);
    ImportResult res;
    // Without orders no key is reserved and no transaction opened, yet progress is still brought
    // to its end.
    if (plans.empty()) {
        if (progress) progress(total, total);
        return res;
    }
    const int n = int(plans.size());
    int lineCount = 0;
    for (const OrderPlan& p : plans) lineCount += int(p.lines.size());
    // Keys are taken before the writes, a block per counter in one commit,
    // the lines' cost links and registered products with them; a rolled-back
    // import leaves only a gap in the numbers, and a run again keeps them.
    std::vector<sales::LineInput> allLines;
    for (const OrderPlan& p : plans) allLines.insert(allLines.end(), p.lines.begin(), p.lines.end());
    // Needs the finished lines, as the counters to reserve depend on them. The customer and header
    // counters are added to the same list so that one KeyReserve covers them all.
    std::vector<std::pair<QString, int>> blocks =
        sales::appendedLineKeys(conn, sales::SlipFamily::Sale, allLines);
    blocks.emplace_back(QStringLiteral("GOGAEK"), n);
    blocks.emplace_back(QStringLiteral("PANMAETOP"), n);
    KeyReserve keys(conn, blocks);
    // Keys are consecutive and follow the plans: if the first is 501, three orders get 501, 502
    // and 503.
    const int firstCustomer = keys.take(QStringLiteral("GOGAEK"), n);
    const int firstHeader = keys.take(QStringLiteral("PANMAETOP"), n);
    // With no lines at all the 0 is never used, because no plan enters the line loop.
    const int firstLine = lineCount ? keys.take(QStringLiteral("PANMAE"), lineCount) : 0;
    const AuditStamp stamp = makeAuditStamp(conn, true);
    const NewRowValues customerDefaults = newCustomerDefaults(dm);
    const QDate today = workingDate(conn);
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QVariant category = conn.scalar(
        QStringLiteral("SELECT FIRST 1 GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY GUBUN_COUNT2"));
    const QString vatMode = VAT_GuBun_Code::Included;
    const customers::newslips::VatMode vat =
        customers::newslips::vatModeFor(customers::newslips::Command::Sale, vatMode);
    // Used as an index into the payment amounts below, so it is forced into 0 to 2: a 5 becomes 2,
    // a -1 becomes 0.
    const int payment = std::clamp(options.payment, 0, 2);

    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Counts start afresh inside the body, so running it again after a rollback does not add
        // to the earlier figures.
        res = ImportResult{};
        res.orders = n;
        // Announced only after the commit, so listeners that reload do not look for rows still
        // unseen or later rolled back.
        afterCommit(tr, [] {
            emit changes().customerChanged(-1);
            emit changes().slipsChanged(-1);
            emit changes().productChanged(-1);
        });
        // The passed-over rows count as done at the start, capped at the total.
        if (progress) progress(std::min(layout.passedOver, total), total);
        holdProducts(conn, tr, plans);
        // Set inside the body so that another run starts again from the first reserved line key.
        // It runs on across slips and is not reset per order.
        int lineKey = firstLine;
        for (int i = 0; i < n; ++i) {
            const OrderPlan& p = plans[size_t(i)];
            const int customerKey = firstCustomer + i;
            const int headerKey = firstHeader + i;

            // The order of the entries carries meaning: defaults, then the sheet's values, then
            // the fixed ones. valueOf takes the last, so a sheet value replaces a default of the
            // same column.
            NewRowValues customer = customerDefaults;
            customer.emplace_back(QStringLiteral("GOGAEKCOUNT"), customerKey);
            for (const auto& v : p.customer) customer.push_back(v);
            customer.emplace_back(QStringLiteral("GOGUBUN_S"), layout.market);
            customer.emplace_back(QStringLiteral("DONG"), options.homepage);
            customer.emplace_back(QStringLiteral("DATE_PRINT"), QStringLiteral("True"));
            customer.emplace_back(QStringLiteral("GICHO_TOP_PAY"), 0);
            customer.emplace_back(QStringLiteral("TOTALMISUPAY"), 0);
            customer.emplace_back(QStringLiteral("JAMGO_1"), vatMode);
            customer.emplace_back(QStringLiteral("DANGACHACK_NAME"), QStringLiteral("이전 단가"));
            customer.emplace_back(QStringLiteral("MISU_PRINT"), QStringLiteral("False"));
            // Its own head office, as every customer posted.
            customer.emplace_back(QStringLiteral("GG_SG_M_GOGAEKCOUNT"), customerKey);
            addStamp(customer, stamp);
            products::insertRow(conn, tr, QStringLiteral("GOGAEK"), customer);
            ++res.customers;

            // The header defaults look up their customer fields through valueOf, so the customer's
            // values must be complete by now.
            NewRowValues header = newSlipHeaderDefaults(
                today, [&](const QString& column) { return valueOf(customer, column); }, category);
            header.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), headerKey);
            header.emplace_back(QStringLiteral("GOGAEKCOUNT"), customerKey);
            header.emplace_back(QStringLiteral("PANMAENAME"), p.slipName);
            header.emplace_back(QStringLiteral("JUNPU_GUBUN"), int(K::Sale));
            header.emplace_back(QStringLiteral("JUNPU_GUBUN_S"), K::text(K::Sale));
            header.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN"), int(K::Income));
            header.emplace_back(QStringLiteral("SUIB_JICHUL_GUBUN_S"), K::text(K::Income));
            header.emplace_back(QStringLiteral("TOPGITAS3"), vat.text);
            header.emplace_back(QStringLiteral("PANMAE_TOP_JUNPU_NAME"),
                                customers::newslips::slipNumber(todayText, headerKey));
            if (p.message.isValid()) header.emplace_back(QStringLiteral("GITANAME2"), p.message);
            addStamp(header, stamp);
            products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), header);

            for (const sales::LineInput& line : p.lines) {
                sales::LineSave save;
                save.action = sales::LineAction::Append;
                save.headerKey = headerKey;
                save.line = line;
                const sales::LineSaveResult r = sales::saveSaleLine(conn, tr, save, lineKey++);
                // Throwing leaves the transaction body, so this gives up the whole import and not
                // just the one order.
                if (r.status != sales::LineSaveResult::Status::Saved)
                    throw Error("imported slip gone during its line save",
                                QStringLiteral("[ 자료확인 ] 엑셀 %1행: 전표를 저장할 수 없습니다.")
                                    .arg(p.excelRow));
                ++res.lines;
            }
            if (!p.mainLine) res.rowsWithoutName.push_back(p.excelRow);

            // Paid at once: the whole total by the chosen way, on the chosen account.
            ledgers::collection::CloseInput pay;
            pay.headerKey = headerKey;
            pay.mode = ledgers::collection::Mode::Settlement;
            // The total is read back from the header inside the same transaction, so this has to
            // follow the line saves. Only the chosen slot is filled: payment 1 puts the whole
            // total into c[1].
            pay.amounts.c[size_t(payment)] =
                conn.scalar(QStringLiteral("SELECT PANMAEPAY FROM PANMAETOP WHERE "
                                           "PANMAE_TOP_COUNT = ?"),
                            {headerKey}, &tr)
                    .toDouble();
            pay.account = options.account;
            ledgers::collection::close(conn, tr, pay);

            // Closing comes last, once lines and payment are in place. It may delete the slip, and
            // such a slip is not counted, so res.slips can be lower than res.orders.
            sales::SlipClose close;
            close.headerKey = headerKey;
            close.customerKey = customerKey;
            if (!sales::closeSaleSlip(conn, tr, close).deleted) ++res.slips;
            // Excel row 2 is the first row below the titles and so reports 1.
            if (progress) progress(std::min(p.excelRow - 1, total), total);
        }
        // Rows after the last order may hold nothing, so the end is reported explicitly.
        if (progress) progress(total, total);
    });
    return res;
}

// Builds the notice for rows saved without a main line: rows 3 and 7 are listed as "3, 7". An
// empty string means there is nothing to tell.
QString missingNameNote(const ImportResult& result) {
    if (result.rowsWithoutName.empty()) return {};
    QStringList rows;
    for (const int r : result.rowsWithoutName) rows << QString::number(r);
    return QStringLiteral("품명을 입력하세요.\r\r품명이 없어 품목을 저장하지 않은 엑셀 행: ") +
           rows.join(QStringLiteral(", "));
}

}  // namespace vimbo::dataimport::market
