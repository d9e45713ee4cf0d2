// Marketplace order sheets imported into a real database: the five layouts,
// the option columns and name cuts of one marketplace, numbers, all or
// nothing, rows without a product name, payment and account choices, the
// window opened from the customer window, and an import on one PC while
// another sells the same product.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <array>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "dataimport/marketorders.h"
#include "dataimport/windows/gogaekexcelloadform.h"
#include "dataimport/windows/onlineorderform.h"
#include "sales/linesave.h"
#include "core/ui/radiogroup.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "xlsxfixture.h"

using namespace vimbo;
using namespace vimbo::dataimport;
using namespace stocktest;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// What an order says, whatever a marketplace calls it.
enum Field {
    // The enumerators index both Order and Export::column, and kExports fills its columns by
    // position alone. A field added or moved here has to be added or moved at the same place in
    // all five exports, or titles slide onto the wrong field without a compile error. FieldCount
    // stays last because it sizes both arrays.
    Recipient,
    RecipientMobile,
    RecipientTel,
    BuyerId,
    DeliveryNo,
    Buyer,
    BuyerMobile,
    BuyerTel,
    Post,
    Address,
    Address2,
    SlipName,
    Product,
    Quantity,
    Price,
    Amount,
    Option,
    Delivery,
    Message,
    FieldCount
};
using Order = std::array<QVariant, FieldCount>;

// A marketplace's export: the column of each field (a title, or "F" and a
// position), nullptr where its sheet has none.
struct Export {
    // The same text finds the export in exportOf and the program's layout through
    // market::layoutFor, so it has to match the program's own spelling byte for byte.
    const char* market;
    // Rows between the first row and the first order. They hold no orders, yet the progress
    // callback counts them in its total: for 인터파크 with two orders the total is 4 + 2 = 6.
    int passedOver;
    std::array<const char*, FieldCount> column;
};

// The columns follow the enum's order. In the 11번가 entry, for example, "F7" is the thirteenth
// value, index 12, which is Product, and "F11" after it is Quantity. A nullptr has to stay in its
// place so that the values behind it keep their index.
const Export kExports[] = {
    {"옥션/G마켓",
     0,
     {"수령인명", "수령인 휴대폰", "수령인 전화번호", "판매아이디", "배송번호", "구매자명",
      "구매자 휴대폰", "구매자 전화번호", "우편번호", "주소", nullptr, nullptr, "상품명", "수량",
      "판매단가", "판매금액", "옵션", "배송비 금액", nullptr}},
    {"쿠팡",
     0,
     {"수취인이름", nullptr, "수취인전화번호", nullptr, "묶음배송번호", "구매자", nullptr,
      "구매자전화번호", "우편번호", "수취인 주소", nullptr, nullptr, "등록상품명", "구매수(수량)",
      "옵션판매가(판매단가)", "결제액", "노출상품명(옵션명)", "배송비구분", "배송메세지"}},
    {"11번가",
     1,
     {"F13", "F29", "F30", "F35", "F6", "F34", nullptr, nullptr, "F31", "F32", nullptr, nullptr,
      "F7", "F11", "F39", "F12", "F8", "F24", "F33"}},
    {"인터파크",
     4,
     {"F20", "F22", "F21", "F19", nullptr, "F35", "F37", "F36", "F23", "F24", nullptr, nullptr,
      "F6", "F8", "F16", "F18", "F7", "F14", "F25"}},
    {"네이버",
     1,
     {"F10", "F40", "F41", "F9", nullptr, "F8", nullptr, "F43", "F62", "F63", "F64", "F7", "F16",
      "F20", "F22", "F25", nullptr, "F31", nullptr}},
};

// A name missing from the table throws, so a misspelled marketplace fails the test that used it
// instead of quietly testing another sheet. The reference points into the constant table and stays
// valid for the whole run.
const Export& exportOf(const char* market) {
    for (const Export& e : kExports)
        if (qstrcmp(e.market, market) == 0) return e;
    throw std::logic_error("no such export");
}

// One column decides for the whole export, so an export may not mix titles and positions, and its
// Product may not be nullptr because the first byte is read unchecked. Korean titles begin with a
// byte above 127 in UTF-8 and cannot be taken for an 'F'.
bool byPosition(const Export& e) { return e.column[Product][0] == 'F'; }

// Turns the one-based "F" name into a zero-based index: "F13" loses its letter, becomes 13 and
// gives 12.
int positionOf(const char* column) { return QString::fromLatin1(column + 1).toInt() - 1; }

// The sheet of an export: titles in the first row (a notice in its first cell
// for the layouts by position, whose columns then go by "F" names), the
// passed-over rows (the export's own titles, blanks and a total), the orders.
test::SheetRows sheetOf(const Export& e, const std::vector<Order>& orders,
                        const std::vector<QString>& extraTitles = {}) {
    test::SheetRows rows;
    std::vector<QString> titles;
    // The lambda holds titles by reference and is called after the block below has filled them.
    // For an export with titles the result is the title's place in the first row, so the sheet's
    // columns stand in the order of the enum.
    auto columnOf = [&](const char* c) -> int {
        if (byPosition(e)) return positionOf(c);
        const auto it = std::find(titles.begin(), titles.end(), s(c));
        return int(it - titles.begin());
    };
    // With positions the first row is a single notice cell and the orders start below the
    // passed-over rows. With titles the first row is the title row itself, so the first order is
    // at rows[passedOver + 1] either way.
    if (byPosition(e)) {
        rows.push_back({s("주문내역")});
    } else {
        for (const char* c : e.column)
            if (c && std::find(titles.begin(), titles.end(), s(c)) == titles.end())
                titles.push_back(s(c));
        // Extra titles go behind the fields' own, so they are the rightmost columns. The order
        // rows below do not reach them; a test that wants a value there has to widen the row
        // itself.
        for (const QString& t : extraTitles) titles.push_back(t);
        rows.push_back({titles.begin(), titles.end()});
    }
    for (int r = 0; r < e.passedOver; ++r) {
        std::vector<QVariant> row;
        // Row 3 exists only for 인터파크, the one export with four passed-over rows; its rows 1 and 2
        // stay blank. The total row carries text in the product and quantity columns, so an import
        // that passed over one row too few would take it for an order.
        if (r == 0 || r == 3)  // the export's titles, then a total row
            for (int f = 0; f < FieldCount; ++f)
                if (e.column[f]) {
                    const int at = columnOf(e.column[f]);
                    // Positions do not rise with the fields, so the row only grows and is not cut.
                    // In 11번가 the recipient at F13 makes 13 cells and the mobile at F29 widens it
                    // to 29, while the delivery number at F6 later fits into the existing cells.
                    if (int(row.size()) <= at) row.resize(size_t(at) + 1);
                    row[size_t(at)] = r == 0 ? s(e.column[f]) : s("합계");
                }
        rows.push_back(row);
    }
    for (const Order& o : orders) {
        std::vector<QVariant> row;
        for (int f = 0; f < FieldCount; ++f) {
            // A field is left out when the sheet has no column for it or when the order holds an
            // invalid QVariant. The tests use the second to make an empty cell: o[Product] =
            // QVariant() puts nothing there, while a text of blanks is still written as a cell.
            if (!e.column[f] || !o[f].isValid()) continue;
            const int at = columnOf(e.column[f]);
            if (int(row.size()) <= at) row.resize(size_t(at) + 1);
            row[size_t(at)] = o[f];
        }
        rows.push_back(row);
    }
    return rows;
}

// Fills every field, so one order serves all five exports: sheetOf drops what a marketplace has no
// column for. The product's name has to equal the fixture's kApple product, since the stock checks
// rely on the import matching the two.
Order orderA() {
    Order o;
    o[Recipient] = s("김수령");
    o[RecipientMobile] = s("010-1111-2222");
    o[RecipientTel] = s("02-333-4444");
    o[BuyerId] = s("buyer01");
    o[DeliveryNo] = s("D-100");
    o[Buyer] = s("이구매");
    o[BuyerMobile] = s("010-5555-6666");
    o[BuyerTel] = s("031-777-8888");
    o[Post] = s("06236");
    o[Address] = s("서울 강남구 테헤란로 1");
    o[Address2] = s("101호");
    o[SlipName] = s("주문상품명");
    o[Product] = s("사과 5kg");
    o[Quantity] = 2.0;
    o[Price] = 15000.0;
    o[Amount] = 29000.0;  // a coupon: not quantity × price
    o[Option] = s("빨강");
    o[Delivery] = s("선결제");
    o[Message] = s("문 앞에");
    return o;
}

// The smallest order: no option, delivery or contact data, so its slip gets a single line. Its
// product is absent from the shop, and its amount is simply 1 × 8000.
Order orderB() {
    Order o;
    o[Recipient] = s("박받음");
    o[SlipName] = s("배");
    o[Product] = s("배 3kg");
    o[Quantity] = 1.0;
    o[Price] = 8000.0;
    o[Amount] = 8000.0;
    return o;
}

constexpr int kApple = 7;
const double kStock = 100;

QApplication& app() {
    test::ensureApp("market_orders");
    return *qApp;
}

// Every test gets its own database with two accounts and one product. The helpers go from a
// customer's name to its slip and then to the lines, the way the keys link the tables, so a test
// can check one order among many by giving its recipient a unique name.
class MarketOrders : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        session().userName = s("관리자");
        session().workingDate = QStringLiteral("2024-05-02");
        // With P_JUNPU_JP_AUTO at 1 a product name the shop does not have stays unregistered and
        // its line gets the product key -1. The registration test sets it to 2 on top of this.
        applySettings({{"P_JUNPU_JP_AUTO", "1"}, {"P_GUGAEK5", "1"}, {"P_SUN_CHECK", "1"}});
        // The table is emptied first so that the two rows below are the whole list. The window
        // tests count on it: two entries, the cash box at index 0 and the bank at index 1.
        c().execute(QStringLiteral("DELETE FROM PAY_BANK"));
        insertRow(c(), "PAY_BANK",
                  {{"BANK_COUNT", 901},
                   {"PAY_BANK_NAME", s("*금고(현금)")},
                   {"BANK_GITA1", s("*사무실내 현금")},
                   {"BANK_NO", 1},
                   {"H_COUNT", 1}});
        insertRow(c(), "PAY_BANK",
                  {{"BANK_COUNT", 902},
                   {"PAY_BANK_NAME", s("국민은행")},
                   {"BANK_GITA1", s("123-45-678")},
                   {"BANK_NO", 2},
                   {"H_COUNT", 2}});
        // Both stock columns start equal at 100, so a test can tell whether an import moved the
        // one and forgot the other.
        insertProduct(c(), kApple,
                      {{"JAEPUMNAME", s("사과 5kg")},
                       {"SIL_HEUNJAEGO", kStock},
                       {"HEUNJAEGO", kStock},
                       {"MAEIBDANGA", 9000.0}});
    }
    db::Connection& c() { return db.conn(); }
    // The checks here are EXPECT because ASSERT returns without a value and cannot stand in a
    // function that returns a sheet. Tests that read more than one sheet may pass another file
    // name, but the default may also be written again.
    excel::Sheet read(const test::SheetRows& rows, const char* file = "orders.xlsx") {
        const QString path = dir.filePath(QString::fromLatin1(file));
        EXPECT_TRUE(test::writeXlsx(path, rows));
        return excel::readFirstSheet(path);
    }
    // The options come by value because an empty homepage is filled in here with the marketplace's
    // name. A test that checks the homepage itself sets it to some other text, so that the two
    // cannot be confused.
    market::ImportResult import(const char* marketName, const excel::Sheet& sheet,
                                market::ImportOptions o = {}) {
        const market::Layout* layout = market::layoutFor(s(marketName));
        EXPECT_TRUE(layout);
        if (o.homepage.isEmpty()) o.homepage = s(marketName);
        return market::importOrders(db.dm(), *layout, sheet, o);
    }
    // The table's name is put into the text because SQL takes a parameter for a value, not for a
    // table.
    int count(const char* table) {
        return c()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }
    // Returns all customers of that name, not just the first. The tests check the number of rows,
    // which is how a doubled or missing customer shows up.
    db::QueryResult customer(const QString& name) {
        return c().select(QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKNAME = ?"), {name});
    }
    // The slip of a customer and its lines in order.
    db::QueryResult slipOf(const QVariant& customerKey) {
        return c().select(QStringLiteral("SELECT * FROM PANMAETOP WHERE GOGAEKCOUNT = ?"),
                          {customerKey});
    }
    // Sorting by PANMAE_NO makes the row index the line's place on the slip: 0 for the product,
    // then the option and the delivery where the order has them.
    db::QueryResult linesOf(const QVariant& headerKey) {
        return c().select(
            QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO"),
            {headerKey});
    }
    double stock(const char* column = "HEUNJAEGO") {
        return productNumber(c(), kApple, QString::fromLatin1(column));
    }
    test::TestDb db;
    QTemporaryDir dir;
};

}  // namespace

// ---- the five layouts -----------------------------------------------------------------

TEST_F(MarketOrders, EachMarketplacesSheetGivesCustomersPaidSlipsLinesAndStock) {
    // What orderA must become in each layout. The values are filled by position, so the text
    // columns have to keep the order in which they are declared. An empty string means that the
    // customer's column stays empty.
    struct Expect {
        const char* market;
        int payment;  // cb_Pay
        const char* payColumn;
        const char *handphon, *tel1, *code, *fax, *gita1, *pcPost, *pcAddr1, *post, *addr1, *addr2;
        // The names of the slip's lines from top to bottom. Its size also gives the expected line
        // count and the number in the slip's name, so a layout without an option column, such as
        // 네이버, simply lists two.
        std::vector<const char*> lines;
        const char* message;  // GITANAME2; nullptr: none
    };
    // The differences come from the columns an export has. 쿠팡 has no recipient mobile, so HANDPHON
    // is empty; 11번가 has no buyer phones, so GITA1 ends after the name; 인터파크 puts the one address
    // into both the PC_ and the plain address columns; 네이버 fills only the plain ones, with 101호 in
    // ADDR2.
    const Expect expects[] = {
        {"옥션/G마켓",
         0,
         "NMONEY",
         "010-1111-2222",
         "02-333-4444",
         "아이디: buyer01",
         "배송번호: D-100",
         "구매자: 이구매  HP: 010-5555-6666  TEL: 031-777-8888",
         "06236",
         "서울 강남구 테헤란로 1",
         "",
         "",
         "",
         {"사과 5kg", "빨강", "선결제"},
         nullptr},
        {"쿠팡",
         1,
         "NCACHE",
         "",
         "02-333-4444",
         "",
         "묶음배송번호: D-100",
         "구매자: 이구매  TEL: 031-777-8888",
         "06236",
         "서울 강남구 테헤란로 1",
         "",
         "",
         "",
         {"사과 5kg", "빨강", "배송비구분: 선결제"},
         "문 앞에"},
        {"11번가",
         2,
         "BANGK",
         "010-1111-2222",
         "02-333-4444",
         "구매자ID: buyer01",
         "배송번호: D-100",
         "구매자: 이구매",
         "06236",
         "서울 강남구 테헤란로 1",
         "",
         "",
         "",
         {"사과 5kg", "빨강", "배송비결제: 선결제"},
         "문 앞에"},
        {"인터파크",
         0,
         "NMONEY",
         "010-1111-2222",
         "02-333-4444",
         "주문자ID: buyer01",
         "",
         "주문자: 이구매 TEL:031-777-8888 HDP:010-5555-6666",
         "06236",
         "서울 강남구 테헤란로 1",
         "06236",
         "서울 강남구 테헤란로 1",
         "",
         {"사과 5kg", "빨강", "배송비결제: 선결제"},
         "문 앞에"},
        {"네이버",
         1,
         "NCACHE",
         "010-1111-2222",
         "02-333-4444",
         "구매자ID: buyer01",
         "",
         "구매자: 이구매 TEL:031-777-8888",
         "",
         "",
         "06236",
         "서울 강남구 테헤란로 1",
         "101호",
         {"사과 5kg", "배송비결제: 선결제"},
         nullptr},
    };
    // Counts the marketplaces already through. All five import into the same database, so it makes
    // the recipients unique (김수령0, 김수령1 and so on) and gives the stock expected so far.
    int done = 0;
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.market);
        const Export& ex = exportOf(e.market);
        Order a = orderA(), b = orderB();
        const QString recipient = s("김수령") + QString::number(done);
        const QString other = s("박받음") + QString::number(done);
        a[Recipient] = recipient;
        b[Recipient] = other;
        const excel::Sheet sheet = read(sheetOf(ex, {a, b}));
        market::ImportOptions o;
        o.homepage = s("우리가게몰");
        o.payment = e.payment;
        o.account = s("국민은행");
        std::vector<int> progress;
        const market::Layout* layout = market::layoutFor(s(e.market));
        ASSERT_TRUE(layout);
        // The import is called directly and not through the fixture's helper, because the helper
        // passes no progress callback. The callback's own done is the import's row count and hides
        // the loop's counter.
        const market::ImportResult r =
            market::importOrders(db.dm(), *layout, sheet, o, [&](int done, int total) {
                EXPECT_EQ(total, ex.passedOver + 2);
                progress.push_back(done);
            });
        EXPECT_EQ(r.orders, 2);
        EXPECT_EQ(r.customers, 2);
        EXPECT_EQ(r.slips, 2);
        // orderA gives the lines listed above and orderB one more: 3 + 1 = 4 for 옥션/G마켓, 2 + 1 = 3
        // for 네이버.
        EXPECT_EQ(r.lines, int(e.lines.size()) + 1);
        EXPECT_TRUE(r.rowsWithoutName.empty());
        ASSERT_FALSE(progress.empty());
        // The first report comes with the passed-over rows already counted and the last one equals
        // the total. For 인터파크 the list starts at 4 and ends at 6.
        EXPECT_EQ(progress.front(), ex.passedOver);
        EXPECT_EQ(progress.back(), ex.passedOver + 2);

        const db::QueryResult g = customer(recipient);
        ASSERT_EQ(g.rows.size(), 1u);
        auto gv = [&](const char* col) { return g.value(0, QString::fromLatin1(col)); };
        EXPECT_EQ(gv("HANDPHON").toString(), s(e.handphon));
        EXPECT_EQ(gv("TEL1").toString(), s(e.tel1));
        EXPECT_EQ(gv("SAUP_GOGAEKNAME").toString(), s(e.code));
        EXPECT_EQ(gv("FAX").toString(), s(e.fax));
        EXPECT_EQ(gv("GITA1").toString(), s(e.gita1));
        EXPECT_EQ(gv("PC_POST").toString(), s(e.pcPost));
        EXPECT_EQ(gv("PC_ADDR1").toString(), s(e.pcAddr1));
        EXPECT_EQ(gv("POST").toString(), s(e.post));
        EXPECT_EQ(gv("ADDR1").toString(), s(e.addr1));
        EXPECT_EQ(gv("ADDR2").toString(), s(e.addr2));
        // The marketplace goes to GOGUBUN_S and the homepage from the options to DONG. The two
        // texts differ on purpose in this test, so a swap of the columns would fail.
        EXPECT_EQ(gv("GOGUBUN_S").toString(), s(e.market));
        EXPECT_EQ(gv("DONG").toString(), s("우리가게몰"));
        EXPECT_EQ(gv("JAMGO_1").toString(), s("세포함"));
        EXPECT_EQ(gv("DANGACHACK_NAME").toString(), s("이전 단가"));
        EXPECT_EQ(gv("DATE_PRINT").toString(), "True");
        EXPECT_EQ(gv("MISU_PRINT").toString(), "False");
        EXPECT_EQ(gv("GICHO_TOP_PAY").toDouble(), 0);
        // The slip is paid in full at the import, 29000 sold against 29000 received, so the
        // customer owes nothing.
        EXPECT_EQ(gv("TOTALMISUPAY").toDouble(), 0);
        EXPECT_EQ(gv("LOGIN_NAME").toString(), s("관리자"));
        // Inserted, then stamped again by the walk of its running receivable.
        EXPECT_EQ(gv("DATA_EDIT_GUBUN").toString(), s("수정"));
        EXPECT_EQ(gv("GOGAEKDATE").toDate(), QDate(2024, 5, 2));

        const db::QueryResult h = slipOf(gv("GOGAEKCOUNT"));
        ASSERT_EQ(h.rows.size(), 1u);
        auto hv = [&](const char* col) { return h.value(0, QString::fromLatin1(col)); };
        const int key = hv("PANMAE_TOP_COUNT").toInt();
        EXPECT_EQ(hv("JUNPU_GUBUN").toInt(), 5);
        EXPECT_EQ(hv("JUNPU_GUBUN_S").toString(), s("판 매"));
        EXPECT_EQ(hv("SUIB_JICHUL_GUBUN").toInt(), 1);
        EXPECT_EQ(hv("SUIB_JICHUL_GUBUN_S").toString(), s("수 입"));
        EXPECT_EQ(hv("PANMAEDATE").toDate(), QDate(2024, 5, 2));
        // The slip's number is the working date as yymmdd, a hyphen and the slip's key. For
        // 2024-05-02 it starts with 240502.
        EXPECT_EQ(hv("PANMAE_TOP_JUNPU_NAME").toString(), QStringLiteral("240502-%1").arg(key));
        EXPECT_EQ(hv("TOPGITAS3").toString(), s("세포함"));
        // The final name is built from the stored lines: the first line's name and how many
        // follow. Three lines give "사과 5kg 외 2건", the two of 네이버 give "외 1건", even though that
        // sheet also has a separate order name in F7.
        EXPECT_EQ(hv("PANMAENAME").toString(),
                  s("사과 5kg 외 ") + QString::number(e.lines.size() - 1) + s("건"));
        EXPECT_EQ(hv("TOP_GOGAEKNAME").toString(), recipient);
        EXPECT_EQ(hv("GITANAME2").toString(), e.message ? s(e.message) : QString());
        // The amount is the sheet's own 29000 and not 2 × 15000 = 30000, so the marketplace's
        // discount survives.
        EXPECT_EQ(hv("PANMAEPAY").toDouble(), 29000);
        // The payment choice picks one of three columns: 0 is NMONEY, 1 is NCACHE and 2 is BANGK.
        // The other two must stay 0, or the amount would count twice.
        for (const char* pay : {"NMONEY", "NCACHE", "BANGK"})
            EXPECT_EQ(hv(pay).toDouble(), qstrcmp(pay, e.payColumn) == 0 ? 29000 : 0) << pay;
        EXPECT_EQ(hv("IBGUM_PAY1").toDouble(), 29000);
        EXPECT_EQ(hv("PAY_T_NAME_S").toString(), s("*외상대 수금"));
        EXPECT_EQ(hv("BANK_NAME_S1").toString(), s("국민은행"));
        EXPECT_EQ(hv("BANK_NAME_S2").toString(), "");
        EXPECT_EQ(hv("T28N1").toDouble(), 0);

        const db::QueryResult l = linesOf(key);
        ASSERT_EQ(l.rows.size(), e.lines.size());
        for (size_t i = 0; i < e.lines.size(); ++i) {
            SCOPED_TRACE(i);
            auto lv = [&](const char* col) { return l.value(i, QString::fromLatin1(col)); };
            EXPECT_EQ(lv("S_JAEPUM_NAME").toString(), s(e.lines[i]));
            // Quantity, price and amount stand on the product's line alone. Were they repeated on
            // the option or delivery line, the slip's total would grow with the number of lines.
            EXPECT_EQ(lv("SURANG").toDouble(), i == 0 ? 2 : 0);
            EXPECT_EQ(lv("DANGA").toDouble(), i == 0 ? 15000 : 0);
            EXPECT_EQ(lv("PANMAEPAY").toDouble(), i == 0 ? 29000 : 0);
            EXPECT_EQ(lv("SAEBU_GIBUN_NAME").toString(), s("매출"));
            // Only the first line matches a product the shop keeps. The option and delivery texts
            // get -1, so they move no stock.
            EXPECT_EQ(lv("JAEPUMCOUNT").toInt(), i == 0 ? kApple : -1);
        }
        ++done;
        // done was raised just above, so it includes this marketplace. orderA takes 2 pieces each
        // time: 98 after the first, 90 after the fifth. orderB contributes nothing because its
        // product is not in the shop.
        EXPECT_EQ(stock(), kStock - 2 * done);
        EXPECT_EQ(stock("SIL_HEUNJAEGO"), kStock - 2 * done);

        // The other order: one line of a product the shop does not keep.
        const db::QueryResult g2 = customer(other);
        ASSERT_EQ(g2.rows.size(), 1u);
        const db::QueryResult h2 = slipOf(g2.value(0, QStringLiteral("GOGAEKCOUNT")));
        ASSERT_EQ(h2.rows.size(), 1u);
        EXPECT_EQ(h2.value(0, QStringLiteral("PANMAENAME")).toString(), s("배 3kg"));
        const db::QueryResult l2 = linesOf(h2.value(0, QStringLiteral("PANMAE_TOP_COUNT")));
        ASSERT_EQ(l2.rows.size(), 1u);
        EXPECT_EQ(l2.value(0, QStringLiteral("JAEPUMCOUNT")).toInt(), -1);
        EXPECT_EQ(g2.value(0, QStringLiteral("TOTALMISUPAY")).toDouble(), 0);
    }
}

TEST_F(MarketOrders, EveryRowIsANewCustomerAndSlipAlsoTheSameBuyerAgain) {
    const excel::Sheet sheet = read(sheetOf(exportOf("옥션/G마켓"), {orderA(), orderA()}));
    import("옥션/G마켓", sheet);
    import("옥션/G마켓", sheet);
    // Two rows in each of two imports make four customers, with no merging by name, phone or
    // buyer. The stock falls by 4 × 2 = 8.
    EXPECT_EQ(customer(s("김수령")).rows.size(), 4u);
    EXPECT_EQ(stock(), kStock - 8);
    // Only the passed-over rows: nothing to import, nothing written.
    const int customers = count("GOGAEK");
    // A sheet of 인터파크 without orders still has its notice, titles, blanks and total row. Zero
    // orders shows that all four passed-over rows were skipped, the total among them.
    const market::ImportResult none =
        import("인터파크", read(sheetOf(exportOf("인터파크"), {}), "empty.xlsx"));
    EXPECT_EQ(none.orders, 0);
    EXPECT_EQ(count("GOGAEK"), customers);
}

// ---- one marketplace's option columns and cuts -----------------------------------------

TEST_F(MarketOrders, CoupangTakesTheRightmostOptionColumnAndCutsNamesTo38Bytes) {
    const Export& coupang = exportOf("쿠팡");
    // Both option columns: the one further right wins.
    {
        test::SheetRows rows = sheetOf(coupang, {orderA()}, {s("현재 노출상품명(옵션명)")});
        // The order's row ends at the last field, the delivery message, while the title row has
        // one column more. Without the widening, back() would be the message cell, and the added
        // option column would stay empty.
        rows[1].resize(rows[0].size());
        rows[1].back() = s("파랑");
        import("쿠팡", read(rows));
        const db::QueryResult g = customer(s("김수령"));
        ASSERT_EQ(g.rows.size(), 1u);
        const db::QueryResult l = linesOf(slipOf(g.value(0, QStringLiteral("GOGAEKCOUNT")))
                                              .value(0, QStringLiteral("PANMAE_TOP_COUNT")));
        ASSERT_EQ(l.rows.size(), 3u);
        EXPECT_EQ(l.value(1, QStringLiteral("S_JAEPUM_NAME")).toString(), s("파랑"));
    }
    // Neither: the message, nothing written.
    {
        test::SheetRows rows = sheetOf(coupang, {orderA()});
        // Renaming the title keeps the column and its values, so the sheet lacks nothing but a
        // name the import recognizes as the option.
        for (QVariant& title : rows[0])
            if (title.toString() == s("노출상품명(옵션명)")) title = s("옵션명");
        const int customers = count("GOGAEK"), slips = count("PANMAETOP");
        // Only NoOptionColumnError is caught. Another exception would leave the test body and be
        // reported by gtest as a failure.
        try {
            import("쿠팡", read(rows, "nooption.xlsx"));
            ADD_FAILURE() << "imported without an option column";
        } catch (const market::NoOptionColumnError& e) {
            EXPECT_EQ(e.userMessage(),
                      s("쿠팡 엑셀파일의 노출상품명(옵션명)명이 없습니다.\r 다시 확인해주세요"));
        }
        EXPECT_EQ(count("GOGAEK"), customers);
        EXPECT_EQ(count("PANMAETOP"), slips);
    }
    // Names: 25 syllables keep 19, 37 one-byte characters and a syllable keep
    // the 37; the slip's provisional name takes the cell whole.
    struct Cut {
        QString name, option, line, optionLine;
    };
    // A syllable counts as two bytes: 19 × 2 = 38 fits exactly. In the option, 37 letters and a
    // syllable come to 39, and the syllable is dropped whole because half of it could not be
    // stored. The second case is short and must pass through unchanged.
    const Cut cuts[] = {
        {QString(25, QChar(0xAC00)), QString(37, QLatin1Char('a')) + QChar(0xB098),
         QString(19, QChar(0xAC00)), QString(37, QLatin1Char('a'))},
        {s("짧은 이름"), s("옵션"), s("짧은 이름"), s("옵션")},
    };
    for (const Cut& cut : cuts) {
        Order o = orderA();
        // The first two characters of the product name make the recipient unique for each case, so
        // customer() finds one row although both imports go into the same database.
        o[Recipient] = s("잘림확인") + cut.name.left(2);
        o[Product] = cut.name;
        o[Option] = cut.option;
        import("쿠팡", read(sheetOf(coupang, {o}), "cut.xlsx"));
        const db::QueryResult g = customer(o[Recipient].toString());
        ASSERT_EQ(g.rows.size(), 1u);
        const db::QueryResult l = linesOf(slipOf(g.value(0, QStringLiteral("GOGAEKCOUNT")))
                                              .value(0, QStringLiteral("PANMAE_TOP_COUNT")));
        ASSERT_EQ(l.rows.size(), 3u);
        EXPECT_EQ(l.value(0, QStringLiteral("S_JAEPUM_NAME")).toString(), cut.line);
        EXPECT_EQ(l.value(1, QStringLiteral("S_JAEPUM_NAME")).toString(), cut.optionLine);
    }
}

// ---- numbers --------------------------------------------------------------------------

TEST_F(MarketOrders, NumbersAreReadAsWrittenAndARefusalNamesRowAndTitle) {
    // A case is either imported or refused. For a refusal the expected figures and the kind are
    // not looked at and are filled with zeros and an empty text.
    struct Case {
        const char* what;
        QVariant quantity, price, amount;
        double surang, danga, pay;  // the stored line
        const char* kind;
        double stockMove;     // stock added (positive) or taken
        const char* refusal;  // the start of the message; nullptr: imported
    };
    // The figures arrive both as number cells and as text with separators, blanks, a won sign or
    // 원. Qt's own conversion accepts "nan" and "inf" as numbers, so these two need a refusal of
    // their own. Row 2 in the messages is the first order, since the titles are Excel's row 1.
    const Case cases[] = {
        {"a won amount with separators", 2.0, s("6,250"), s("12,500원"), 2, 6250, 12500, "매출", -2,
         nullptr},
        {"a decimal quantity", s("1.5"), 1000.0, s(" ₩1,500 "), 1.5, 1000, 1500, "매출", -1.5,
         nullptr},
        {"a return", s("-3"), s("10,000"), s("-30,000"), -3, 10000, -30000, "반입", 3, nullptr},
        {"number cells", 4.0, 500.0, 2000.0, 4, 500, 2000, "매출", -4, nullptr},
        {"an empty quantity", QVariant(), 500.0, 2000.0, 0, 0, 0, "", 0,
         "[ 자료확인 ] 엑셀 2행 '수량': 숫자가 없습니다."},
        {"letters for a price", 1.0, s("abc"), 2000.0, 0, 0, 0, "", 0,
         "[ 자료확인 ] 엑셀 2행 '판매단가': 숫자가 아닙니다. (abc)"},
        {"nan", s("nan"), 500.0, 500.0, 0, 0, 0, "", 0,
         "[ 자료확인 ] 엑셀 2행 '수량': 숫자가 아닙니다. (nan)"},
        {"infinity", 1.0, 500.0, s("inf"), 0, 0, 0, "", 0,
         "[ 자료확인 ] 엑셀 2행 '판매금액': 숫자가 아닙니다. (inf)"},
        {"a negative price", 1.0, s("-500"), 500.0, 0, 0, 0, "", 0,
         "[ 자료확인 ] 엑셀 2행 '판매단가': [단가 -(마이너스) 입력불가 ]"},
    };
    int n = 0;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        Order o = orderA();
        o[Recipient] = QStringLiteral("숫자%1").arg(n);
        o[Quantity] = cs.quantity;
        o[Price] = cs.price;
        o[Amount] = cs.amount;
        // The recipient above and the file name use the same n, and it is raised here, after both
        // have read it. Each case therefore has its own customer and its own file.
        const excel::Sheet sheet = read(sheetOf(exportOf("옥션/G마켓"), {o}),
                                        QStringLiteral("n%1.xlsx").arg(n++).toLatin1());
        // Taken anew for each case because the stock carries over: 100 falls to 98, then to 96.5,
        // rises to 99.5 with the return and ends at 95.5. These halves are exact in a double, so
        // the difference can be compared without a tolerance.
        const double before = stock();
        const int customers = count("GOGAEK"), lines = count("PANMAE");
        if (cs.refusal) {
            try {
                import("옥션/G마켓", sheet);
                ADD_FAILURE() << "imported";
            } catch (const ImportCheckError& e) {
                EXPECT_TRUE(e.userMessage().startsWith(s(cs.refusal)))
                    << e.userMessage().toStdString();
            }
            EXPECT_EQ(count("GOGAEK"), customers);
            EXPECT_EQ(count("PANMAE"), lines);
            continue;
        }
        import("옥션/G마켓", sheet);
        const db::QueryResult g = customer(o[Recipient].toString());
        ASSERT_EQ(g.rows.size(), 1u);
        const db::QueryResult h = slipOf(g.value(0, QStringLiteral("GOGAEKCOUNT")));
        const db::QueryResult l = linesOf(h.value(0, QStringLiteral("PANMAE_TOP_COUNT")));
        ASSERT_EQ(l.rows.size(), 3u);
        EXPECT_EQ(l.value(0, QStringLiteral("SURANG")).toDouble(), cs.surang);
        EXPECT_EQ(l.value(0, QStringLiteral("DANGA")).toDouble(), cs.danga);
        EXPECT_EQ(l.value(0, QStringLiteral("PANMAEPAY")).toDouble(), cs.pay);
        EXPECT_EQ(l.value(0, QStringLiteral("SAEBU_GIBUN_NAME")).toString(), s(cs.kind));
        EXPECT_EQ(stock() - before, cs.stockMove);
        // Paid in full, whatever its sign: nothing stays receivable.
        EXPECT_EQ(h.value(0, QStringLiteral("PANMAEPAY")).toDouble(), cs.pay);
        // The default options pay into NMONEY. A return pays too: its total is -30000 and so is
        // the payment, which leaves the receivable at 0 instead of a credit.
        EXPECT_EQ(h.value(0, QStringLiteral("NMONEY")).toDouble(), cs.pay);
        EXPECT_EQ(g.value(0, QStringLiteral("TOTALMISUPAY")).toDouble(), 0);
    }
}

// ---- all or nothing -------------------------------------------------------------------

TEST_F(MarketOrders, AnyRefusalOrFailureWritesNothing) {
    const Export& g = exportOf("옥션/G마켓");
    // spoil changes a good sheet of three orders in one place before it is written to disk. A case
    // without a message leaves the sheet good and makes the database fail instead.
    struct Case {
        const char* what;
        std::function<void(test::SheetRows&)> spoil;
        const char* message;  // the start of the refusal; nullptr: the database refuses
    };
    // Finds a column by its present title, so the cases do not depend on the column order. A title
    // that is not found gives column 0; after a case renames a title it can no longer be looked up
    // under the old one.
    auto title = [](test::SheetRows& rows, const char* t) {
        for (size_t i = 0; i < rows[0].size(); ++i)
            if (rows[0][i].toString() == s(t)) return i;
        return size_t(0);
    };
    const Case cases[] = {
        {"missing titles",
         [&](test::SheetRows& rows) {
             // One title is renamed and the other emptied, and both count as missing. The message
             // names them in the order of the columns, 우편번호 first, not in the order they are
             // spoiled here.
             rows[0][title(rows, "판매금액")] = s("금액");
             rows[0][title(rows, "우편번호")] = QVariant();
         },
         "[ 엑셀제목 확인 ] 엑셀파일에 다음 제목이 없습니다.\r\r우편번호, 판매금액"},
        {"an emoji", [&](test::SheetRows& rows) { rows[3][title(rows, "주소")] = s("서울 😀"); },
         "[ 자료확인 ] 엑셀 4행 '주소': 저장할 수 없는 글자 '😀'"},
        {"a 200-byte name",
         [&](test::SheetRows& rows) {
             // A hundred syllables at two bytes each are the 200 bytes in the message. rows[2] is
             // the second order, Excel's row 3, so an order that could have been imported stands
             // before the bad one and must not be left behind.
             rows[2][title(rows, "수령인명")] = QString(100, QChar(0xAC00));
         },
         "[ 자료확인 ] 엑셀 3행 '수령인명': 200바이트로, 최대 150바이트를 넘습니다."},
        {"the last order's settlement fails", [](test::SheetRows&) {}, nullptr},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        test::SheetRows rows = sheetOf(g, {orderA(), orderB(), orderA()});
        cs.spoil(rows);
        const excel::Sheet sheet = read(rows);
        if (!cs.message) {
            // The last header is the last key the import reserves.
            const int last =
                c().scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                                          "'PANMAETOP'"))
                    .toInt() +
                3;
            // The exception has to exist before the trigger that names it is created. Neither is
            // dropped again, so this case has to remain the last in the list.
            c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_PAY 'payment refused'"));
            // The three orders take the next three keys, so with a counter at 500 the last slip
            // would be 503. The trigger lets that slip be inserted and refuses the update that
            // writes its payment. By then the customers, slips and lines before it are written,
            // and all of them have to be rolled back.
            c().executeDdl(
                QStringLiteral(
                    "CREATE TRIGGER T_TEST_PAY FOR PANMAETOP BEFORE UPDATE AS BEGIN "
                    "IF (NEW.PANMAE_TOP_COUNT = %1 AND NEW.NMONEY <> 0) THEN EXCEPTION E_TEST_PAY; "
                    "END")
                    .arg(last));
        }
        const int customers = count("GOGAEK"), slips = count("PANMAETOP"), lines = count("PANMAE");
        try {
            import("옥션/G마켓", sheet);
            ADD_FAILURE() << "imported";
        } catch (const ImportCheckError& e) {
            // A refusal by the import's own checks has to arrive as ImportCheckError, and a
            // failure of the database as some other Error. Each handler therefore also checks that
            // the case expected its kind.
            ASSERT_TRUE(cs.message) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().startsWith(s(cs.message))) << e.userMessage().toStdString();
        } catch (const Error& e) {
            EXPECT_FALSE(cs.message) << e.userMessage().toStdString();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("payment refused") ||
                        e.userMessage().contains("payment refused"))
                << e.what();
        }
        EXPECT_EQ(count("GOGAEK"), customers);
        EXPECT_EQ(count("PANMAETOP"), slips);
        EXPECT_EQ(count("PANMAE"), lines);
        // Two of the three orders sell the shop's apple. Any part left written would have taken 2
        // or 4 from the stock.
        EXPECT_EQ(stock(), kStock);
    }
}

// ---- rows without a name, totals of 0, no account, registration -------------------------

TEST_F(MarketOrders, ARowWithoutAProductNameKeepsItsOtherLinesOrLosesItsSlip) {
    // This order loses its product but keeps an option and a delivery text, so its slip still has
    // lines. The next one has a product of blanks and neither of the others, so no line remains
    // for a slip.
    Order withOthers = orderA();
    withOthers[Recipient] = s("옵션만");
    withOthers[Product] = QVariant();
    Order alone = orderB();
    alone[Recipient] = s("빈주문");
    alone[Product] = s("  ");
    const market::ImportResult r =
        import("옥션/G마켓", read(sheetOf(exportOf("옥션/G마켓"), {withOthers, alone, orderB()})));
    // Each row still makes a customer, but the slip of the second is not kept: three customers and
    // two slips. The rows reported are Excel's, where the first order is row 2, so the indexes 0
    // and 1 appear as 2 and 3.
    EXPECT_EQ(r.orders, 3);
    EXPECT_EQ(r.customers, 3);
    EXPECT_EQ(r.slips, 2);
    EXPECT_EQ(r.rowsWithoutName, (std::vector<int>{2, 3}));
    EXPECT_EQ(market::missingNameNote(r),
              s("품명을 입력하세요.\r\r품명이 없어 품목을 저장하지 않은 엑셀 행: 2, 3"));
    EXPECT_EQ(market::kMissingNameTitle, s("자료입력"));

    const db::QueryResult g = customer(s("옵션만"));
    ASSERT_EQ(g.rows.size(), 1u);
    const db::QueryResult h = slipOf(g.value(0, QStringLiteral("GOGAEKCOUNT")));
    ASSERT_EQ(h.rows.size(), 1u);
    const db::QueryResult l = linesOf(h.value(0, QStringLiteral("PANMAE_TOP_COUNT")));
    // Without the product the option moves up to the first place, followed by the delivery text.
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.value(0, QStringLiteral("S_JAEPUM_NAME")).toString(), s("빨강"));
    EXPECT_EQ(l.value(1, QStringLiteral("S_JAEPUM_NAME")).toString(), s("선결제"));
    // A total of 0 records no amount.
    EXPECT_EQ(h.value(0, QStringLiteral("PANMAEPAY")).toDouble(), 0);
    // The sheet's amount of 29000 belonged to the product's line, which was not stored. The slip's
    // total is therefore 0 and no payment may be recorded against it.
    EXPECT_EQ(h.value(0, QStringLiteral("NMONEY")).toDouble(), 0);
    EXPECT_EQ(h.value(0, QStringLiteral("IBGUMPAY")).toDouble(), 0);
    EXPECT_EQ(stock(), kStock);

    const db::QueryResult lone = customer(s("빈주문"));
    ASSERT_EQ(lone.rows.size(), 1u);
    EXPECT_TRUE(slipOf(lone.value(0, QStringLiteral("GOGAEKCOUNT"))).rows.empty());
}

TEST_F(MarketOrders, WithoutAnyAccountTheAmountsAreStillRecorded) {
    // Undoes the fixture's two accounts. The payment goes to BANGK by the choice of 2, and just
    // the account's name on the slip stays empty.
    c().execute(QStringLiteral("DELETE FROM PAY_BANK"));
    market::ImportOptions o;
    o.payment = 2;
    import("옥션/G마켓", read(sheetOf(exportOf("옥션/G마켓"), {orderB()})), o);
    const db::QueryResult h = slipOf(customer(s("박받음")).value(0, QStringLiteral("GOGAEKCOUNT")));
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.value(0, QStringLiteral("BANGK")).toDouble(), 8000);
    EXPECT_EQ(h.value(0, QStringLiteral("IBGUM_PAY1")).toDouble(), 8000);
    EXPECT_EQ(h.value(0, QStringLiteral("BANK_NAME_S1")).toString(), "");
}

TEST_F(MarketOrders, WithRegistrationOnOptionAndDeliveryTextsBecomeProducts) {
    applySettings({{"P_JUNPU_JP_AUTO", "2"}});
    // Counted after the fixture has added its apple, so the difference below is what the import
    // registered. The newly registered texts have quantity 0, and the apple's stock falls by the
    // order's 2 alone.
    const int products = count("JAEPUM");
    import("11번가", read(sheetOf(exportOf("11번가"), {orderA()})));
    // "배송비결제: 선결제" and "빨강" are new; "사과 5kg" is the shop's own.
    EXPECT_EQ(count("JAEPUM"), products + 2);
    EXPECT_EQ(
        c().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMNAME = ?"), {s("빨강")})
            .toInt(),
        1);
    EXPECT_EQ(stock(), kStock - 2);
}

// ---- the window -----------------------------------------------------------------------

namespace {

class OnlineOrderWindow : public MarketOrders {
  protected:
    void SetUp() override {
        MarketOrders::SetUp();
        // The window keeps its choices in VOSK_CON.ini in the program's folder. Pointing that
        // folder at the test database's own keeps the tests from touching a real installation or
        // one another's settings.
        ProgramFolder::setPath(db.folder());
        session().administrator = true;
        session().mode = s("단일 제품");
        registerDataImportWindows();
    }
    // The file's name is appended without a separator, so the folder's path has to end with one.
    // Each call makes a new IniFile, and the checks do not hold on to an object from before the
    // window wrote.
    IniFile ini() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini")); }
};

}  // namespace

TEST_F(OnlineOrderWindow, SettingsAreRestoredAndWrittenOnEveryClose) {
    test::MessageRecorder messages;
    {
        dataimport::TON_Line_Excel_Load_Form w;
        EXPECT_EQ(w.cb_BK_Name->count(), 2);
        EXPECT_EQ(w.cb_BK_Name->currentIndex(), 0);
        EXPECT_EQ(w.lb_bank2->text(), s("*사무실내 현금"));
        EXPECT_EQ(w.cb_Pay->itemIndex(), 0);
        EXPECT_EQ(w.Label_A->text(), s("쇼핑몰-선택"));
        w.cb_Pay->setItemIndex(2);
        w.cb_BK_Name->setCurrentIndex(1);
        // The handler is called by hand, so the label's text does not depend on whether setting
        // the index from code starts it.
        w.cb_BK_NameChange();
        EXPECT_EQ(w.lb_bank2->text(), s("123-45-678"));
        w.show();
        test::key(&w, Qt::Key_F12);
        EXPECT_FALSE(w.isVisible());
    }
    // Both choices are stored as plain index numbers. The account is thus remembered by its place
    // in the list and not by its name.
    EXPECT_EQ(ini().readString(s("Pay"), s("GB")), "2");
    EXPECT_EQ(ini().readString(s("cb_BK_Name"), s("cb_BK_Name_1")), "1");
    {
        dataimport::TON_Line_Excel_Load_Form w;
        EXPECT_EQ(w.cb_Pay->itemIndex(), 2);
        EXPECT_EQ(w.cb_BK_Name->currentIndex(), 1);
        EXPECT_EQ(w.lb_bank2->text(), s("123-45-678"));
        w.show();
        w.RzBitBtn6->click();
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    // gb and account are the raw texts put into the file, pay and index what the window must make
    // of them, and error whether a message is expected. An index of -1 means that no account is
    // chosen.
    struct Stored {
        const char* gb;
        const char* account;
        int pay, index;
        bool error;
    };
    const Stored stored[] = {
        {"1", "x", 1, 0, true},    // no whole number: the error naming it, the first account
        {"9", "7", 0, -1, false},  // past the list: nothing chosen
        {"0", "-1", 0, -1, false},
    };
    for (const Stored& st : stored) {
        SCOPED_TRACE(st.account);
        IniFile f = ini();
        // The file has to be written before the window is constructed, since the constructor reads
        // it. The choices and the message are checked right after it, before the window is shown.
        f.writeString(s("Pay"), s("GB"), QString::fromLatin1(st.gb));
        f.writeString(s("cb_BK_Name"), s("cb_BK_Name_1"), QString::fromLatin1(st.account));
        messages.messages.clear();
        dataimport::TON_Line_Excel_Load_Form w;
        EXPECT_EQ(w.cb_Pay->itemIndex(), st.pay);
        EXPECT_EQ(w.cb_BK_Name->currentIndex(), st.index);
        ASSERT_EQ(messages.messages.size(), st.error ? 1 : 0);
        if (st.error) {
            EXPECT_TRUE(messages.messages[0].contains("'x'"));
        }
        // The window closed by its close box writes what it shows.
        w.show();
        w.close();
        // What is stored is the window's state and not the text it found: "x" is replaced by 0,
        // and a 7 beyond the two accounts by -1.
        EXPECT_EQ(ini().readString(s("cb_BK_Name"), s("cb_BK_Name_1")), QString::number(st.index));
    }
}

TEST_F(OnlineOrderWindow, FromTheCustomerWindowLoadImportAndClose) {
    test::MessageRecorder messages;
    // The online panel shows in the hosted mode.
    session().mode = s("서버 제품");
    // The customer window, its hub and the order window register separately, and openWindow finds
    // a window by its registered name. The order window's registration was done in SetUp.
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
        openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr));
    ASSERT_TRUE(hub);
    hub->resize(1024, 768);
    hub->show();
    auto* online = hub->findChild<QPushButton*>(QStringLiteral("bt_Online"));
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->isEnabled());

    const QString good = dir.filePath("g.xlsx");
    ASSERT_TRUE(test::writeXlsx(good, sheetOf(exportOf("옥션/G마켓"), {orderA(), orderB()})));
    const QString coupang = dir.filePath("c.xlsx");
    test::SheetRows noOption = sheetOf(exportOf("쿠팡"), {orderA()});
    for (QVariant& t : noOption[0])
        if (t.toString() == s("노출상품명(옵션명)")) t = s("옵션명");
    ASSERT_TRUE(test::writeXlsx(coupang, noOption));
    // Plain text under a workbook's extension, so the failure comes from reading the contents and
    // not from a missing file.
    const QString bad = dir.filePath("bad.xls");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    QStringList seen;
    bool closed = false;
    // Has to be set up before the click further down, because the click opens a modal window and
    // returns only when that window is closed. All steps inside the window therefore run from this
    // callback.
    test::WhenModal drive([&](QWidget* window) {
        auto* w = qobject_cast<dataimport::TON_Line_Excel_Load_Form*>(window);
        if (!w) {
            ADD_FAILURE() << "another window";
            window->close();
            return;
        }
        // A failed ASSERT returns from the function it stands in, which here is just this inner
        // lambda. The lines after it still run and close the window. Without it a failure would
        // leave the modal window open and the click would not return.
        [&] {
            EXPECT_EQ(w->windowTitle(), s("온라인_주문서"));
            EXPECT_EQ(w->Label_A->text(), s("쇼핑몰-선택"));
            EXPECT_LE(w->width(), 1024);
            EXPECT_LE(w->height(), 768);
            // Nothing loaded yet.
            w->RzBitBtn1->click();
            // value() gives an empty string for an index outside the list, also for -1 when no
            // message came. A missing message then fails the comparison at the end instead of
            // stopping the program here.
            seen << messages.messages.value(messages.messages.size() - 1);
            EXPECT_FALSE(w->loadWorkbook(bad));
            seen << messages.messages.value(messages.messages.size() - 1);
            // A refusal keeps the window and writes nothing.
            w->Label_A->setText(s("쿠팡"));
            // Loading does not check the titles against the marketplace. The missing option column
            // is noticed when the import starts, which is why the load succeeds and the click is
            // refused.
            ASSERT_TRUE(w->loadWorkbook(coupang));
            w->RzBitBtn1->click();
            seen << messages.messages.value(messages.messages.size() - 1);
            EXPECT_TRUE(w->isVisible());
            // Another text in Label_A starts nothing.
            w->Label_A->setText(s("쇼핑몰-선택"));
            // The workbook is loaded before a marketplace is chosen, so the two rows shown are a
            // plain count of the sheet. The choice made later applies to the same loaded sheet.
            ASSERT_TRUE(w->loadWorkbook(good));
            EXPECT_EQ(w->RzPanel6->text(), s("2 건"));
            EXPECT_EQ(w->ProgressBar1->maximum(), 2);
            EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 2);
            const qsizetype before = messages.messages.size();
            w->RzBitBtn1->click();
            EXPECT_EQ(messages.messages.size(), before);
            w->Label_A->setText(s("옥션/G마켓"));
            // This text becomes the homepage of the import, and the customer's DONG is compared
            // with it once the window has closed.
            w->e_GB_DDJ->setText(s("지마켓 본점"));
            w->RzBitBtn1->click();
            seen << messages.messages.value(messages.messages.size() - 1);
            EXPECT_EQ(w->ProgressBar1->value(), 2);
        }();
        closed = !w->isVisible();
        // After a successful import the window has closed itself. It is rejected here only if it
        // is still open, and closed has already recorded that as a failure to report.
        if (!closed) w->reject();
    });
    online->click();
    ASSERT_TRUE(drive.fired);
    EXPECT_TRUE(closed);
    // One entry for each of the four messages: nothing loaded, an unreadable file, the missing
    // option column and the completed import. The click with no marketplace chosen adds none.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_TRUE(seen[0].startsWith(s("[ 엑셀불러오기 ]")));
    EXPECT_TRUE(seen[1].startsWith(s("[ 자료읽기에러 ]")));
    EXPECT_TRUE(seen[2].startsWith(s("쿠팡 엑셀파일의")));
    EXPECT_EQ(seen[3], s("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."));
    const db::QueryResult g = customer(s("김수령"));
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.value(0, QStringLiteral("DONG")).toString(), s("지마켓 본점"));
    // The customer list shows every customer again, the new ones among them.
    db::Dataset& go = *db.dm().dataset(QStringLiteral("Go_Query1"));
    EXPECT_GE(go.rowCount(), 2);
    EXPECT_TRUE(go.locate(QStringLiteral("GOGAEKNAME"), s("김수령")));
    EXPECT_TRUE(go.locate(QStringLiteral("GOGAEKNAME"), s("박받음")));
    delete hub;
}

TEST_F(OnlineOrderWindow, AFailedImportKeepsTheWindowAndANamelessRowIsNotedAfterwards) {
    test::MessageRecorder messages;
    dataimport::TON_Line_Excel_Load_Form w;
    w.show();
    // The nameless order is the second, so it stands in Excel's row 3. It keeps its option and
    // delivery lines, so it causes a note after the import and not a failure.
    Order nameless = orderA();
    nameless[Product] = QVariant();
    const QString path = dir.filePath("n.xlsx");
    ASSERT_TRUE(test::writeXlsx(path, sheetOf(exportOf("옥션/G마켓"), {orderB(), nameless})));
    w.Label_A->setText(s("옥션/G마켓"));
    ASSERT_TRUE(w.loadWorkbook(path));
    // The database refuses: rolled back, the message, the window stays.
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_GO 'customer refused'"));
    // The trigger refuses every new customer, so the import fails at its first one. The progress
    // bar has to return to 0 and the slips stay as they were.
    c().executeDdl(QStringLiteral(
        "CREATE TRIGGER T_TEST_GO FOR GOGAEK BEFORE INSERT AS BEGIN EXCEPTION E_TEST_GO; END"));
    const int slips = count("PANMAETOP");
    w.RzBitBtn1->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(count("PANMAETOP"), slips);
    EXPECT_EQ(w.ProgressBar1->value(), 0);
    ASSERT_EQ(messages.messages.size(), 1);
    c().executeDdl(QStringLiteral("DROP TRIGGER T_TEST_GO"));
    // The second click loads nothing again: the window has kept the workbook through the failure,
    // and the import can be repeated once the cause is gone.
    w.RzBitBtn1->click();
    EXPECT_FALSE(w.isVisible());
    // The failure, the completion and then the note about the nameless row, in this order. The
    // note follows the completion because the rest of the import is already stored.
    ASSERT_EQ(messages.messages.size(), 3);
    EXPECT_TRUE(messages.messages[1].startsWith(s("[ 엑셀전환완료 ]")));
    EXPECT_EQ(messages.messages[2],
              s("품명을 입력하세요.\r\r품명이 없어 품목을 저장하지 않은 엑셀 행: 3"));
}

// ---- two PCs through a server -----------------------------------------------------------

namespace {

// The two processes share these numbers: the import sells 200 pieces and the other PC 100, one to
// a line. kOtherSlip is the slip the parent creates and the child writes to.
constexpr int kOrders = 200;
constexpr int kLinesOfOtherPc = 100;
constexpr int kOtherSlip = 500;

}  // namespace

// The other PC: sells the same product line by line on a slip of its own.
TEST(MarketChild, SellLines) {
    test::ChildPc child("VIMBO_MARKET_CHILD");
    // The child is an ordinary test in the same program. In a normal run it finds no parent and
    // skips itself; the two-PC test starts the program again with this test selected.
    if (!child.started()) GTEST_SKIP() << "started only by MarketOrdersOnTwoPcs";
    db::Connection& c = child.conn();
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-05-02");
    for (int n = 0; n < kLinesOfOtherPc; ++n) {
        sales::LineSave save;
        save.headerKey = kOtherSlip;
        sales::LineInput in;
        in.name = QStringLiteral("사과 5kg");
        in.quantity = 1;
        in.price = 1000;
        in.kind = sales::kSaleKind;
        // The input goes through the same check as a typed line, and what is saved is the line the
        // check returns, not the raw input.
        save.line = sales::checkLineInput(in, QStringLiteral("1")).line;
        const sales::LineSaveResult r = sales::saveSaleLine(c, save);
        // Every save has to succeed although the import changes the same product at the same time.
        // A conflict that reached the caller would end the child with a failure, which the parent
        // then sees.
        ASSERT_EQ(r.status, sales::LineSaveResult::Status::Saved);
        ASSERT_EQ(r.productKey, kApple);
    }
}

TEST(MarketOrdersOnTwoPcs, StockAndLinksAddUpWithAnImportAndASaleAtOnce) {
    test::ParentPc pc1(QStringLiteral("MARKET.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    session().userName = QStringLiteral("PC1");
    session().workingDate = QStringLiteral("2024-05-02");
    // These settings are written into the database itself because two processes have to work by
    // them, and they share nothing else.
    c.execute(
        "UPDATE LAN_CON1 SET P_GUGAEK5 = '1', P_SUN_CHECK = '1', P_JUNPU_JP_AUTO = '1', "
        "P_PAN_HAP = '1'");
    c.execute("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = '2024-01-01'");
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 1}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", kOtherSlip},
               {"GOGAEKCOUNT", 1},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", QStringLiteral("판 매")},
               {"PANMAENAME", QStringLiteral("전표작성중..")},
               {"PANMAEDATE", day(2024, 5, 2)},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1},
               {"TOPGITAS3", QStringLiteral("면세")}});
    // The stock is far above what is sold, but the purchased quantity is deliberately smaller: 300
    // pieces are sold against 250. The purchase runs out while both PCs are selling, and the last
    // 50 pieces find nothing left to link to.
    const double start = 10000, layers = 250;
    insertProduct(c, kApple,
                  {{"JAEPUMNAME", QStringLiteral("사과 5kg")},
                   {"SIL_HEUNJAEGO", start},
                   {"HEUNJAEGO", start},
                   {"MAEIBDANGA", 700.0}});
    insertLine(c, 9000, kApple, QStringLiteral("매입"), layers, 650, day(2024, 2, 1), layers);
    // The rows made by hand use the keys 1, 500 and 9000. Starting the counters at 10000 keeps the
    // keys handed out during the test clear of them.
    c.execute(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 10000 WHERE TABLE_NAME IN "
        "('PANMAE', 'PANMAETOP', 'GOGAEK')");

    std::vector<Order> orders;
    for (int i = 0; i < kOrders; ++i) {
        Order o = orderA();
        o[Recipient] = QStringLiteral("고객%1").arg(i);
        o[Quantity] = 1.0;
        o[Price] = 1000.0;
        o[Amount] = 1000.0;
        // Without option and delivery each order gives one line of one piece, so lines and pieces
        // can be counted as the same number below.
        o[Option] = QVariant();
        o[Delivery] = QVariant();
        orders.push_back(o);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("orders.xlsx");
    ASSERT_TRUE(test::writeXlsx(path, sheetOf(exportOf("옥션/G마켓"), orders)));
    const excel::Sheet sheet = excel::readFirstSheet(path);

    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(test::startChildPc(QStringLiteral("MarketChild.SellLines"), "VIMBO_MARKET_CHILD",
                                     pc1.database(), pc1.password()));
    ASSERT_TRUE(pcs.back());
    // The import starts once the other PC sells, so the two overlap.
    QElapsedTimer wait;
    wait.start();
    // Waits until a line of the other PC is visible here, for a minute at most. If the time runs
    // out the import starts anyway; the totals below hold in either case, but the two would then
    // not have been shown to overlap.
    while (wait.elapsed() < 60000 &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                    {kOtherSlip})
                   .toInt() == 0)
        QThread::msleep(10);
    const market::ImportResult r =
        market::importOrders(pc1.dm(), *market::layoutFor(QStringLiteral("옥션/G마켓")), sheet, {});
    EXPECT_EQ(r.slips, kOrders);
    // The child may still be selling when the import is done. It has to finish before the sums are
    // read, or the fixed totals would not be reached yet.
    test::expectChildPcsSucceed(pcs);

    db::TxOptions o;
    o.readOnly = true;
    // One read-only snapshot serves all the queries below. The sums are compared with one another,
    // so they have to come from the same state of the database.
    o.snapshot = true;
    auto tr = c.begin(o);
    auto number = [&](const char* sql, const db::Params& params = {}) {
        return c.scalar(QString::fromUtf8(sql), params, tr.get()).toDouble();
    };
    const double sold = number(
        "SELECT COALESCE(SUM(SURANG), 0) FROM PANMAE WHERE "
        "SAEBU_GIBUN_NAME = '매출' AND JAEPUMCOUNT = ?",
        {kApple});
    EXPECT_EQ(sold, kOrders + kLinesOfOtherPc);
    // An update lost between the two PCs would leave the stock too high. With 200 + 100 pieces
    // sold it has to be 10000 - 300 = 9700, in both stock columns.
    EXPECT_EQ(number("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kApple}), start - sold);
    EXPECT_EQ(number("SELECT SIL_HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kApple}),
              start - sold);
    const double linked =
        number("SELECT COALESCE(SUM(SB_SUN_SB_SUN_INOUT_N), 0) FROM SB_SUN_INOUT");
    const double open = number(
        "SELECT COALESCE(SUM(SB_SUN_INOUT_N), 0) FROM PANMAE WHERE "
        "SAEBU_GIBUN_NAME = '매입'");
    // Of 300 pieces sold, the 250 purchased can be linked, so linked is 250 and open is 0.
    // Together they must give the purchase again: a larger sum would mean that a piece was linked
    // twice, a smaller one that it was lost.
    EXPECT_EQ(linked, std::min(sold, layers));
    EXPECT_EQ(linked + open, layers);
    // Counts the sales whose links do not add up to their quantity. Since each sale is a single
    // piece, lines can be compared with pieces, and the result has to be 300 - 250 = 50. A link to
    // more than one sale's quantity would also show here.
    EXPECT_EQ(number("SELECT COUNT(*) FROM PANMAE P WHERE P.SAEBU_GIBUN_NAME = '매출' AND "
                     "(SELECT COALESCE(SUM(L.SB_SUN_SB_SUN_INOUT_N), 0) FROM SB_SUN_INOUT L "
                     "WHERE L.SB_SUN_OUT_PANMAE_COUNT = P.PANMAE_COUNT) <> P.SURANG"),
              sold - linked);
    tr->commit();
}
