// One range for amounts and quantities, against a real database: the edge
// values (the ceiling, one above, their negatives, 1e308) through every kind
// of edge that stores a figure, typed or imported. Within the range a value
// passes the range check; beyond it the edge refuses with the field's Korean
// text (and the row and title for a workbook) and nothing is written. Then
// the totals a line save writes, and the business numbers of the same edges.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "core/businessnumber.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/excel/excelreader.h"
#include "core/numbers.h"
#include "core/productsave.h"
#include "core/session.h"
#include "core/test_stock_rows.h"
#include "dataimport/customerimport.h"
#include "dataimport/marketorders.h"
#include "dumpall.h"
#include "ledgers/collection.h"
#include "ledgers/moneybook.h"
#include "products/productimport.h"
#include "purchases/interiorquote.h"
#include "sales/linesave.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"
#include "taxinvoice/receivedinvoices.h"
#include "xlsxfixture.h"

using namespace vimbo;
using namespace stocktest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Keys above what the counters hand out to the rows the edges add.
constexpr int kProduct = 9007, kCustomer = 9005, kSlip = 9060, kSaleSlip = 9061;

// The titles of the service's export of received invoices.
const char* const kEdiTitles[] = {"사업자번호", "거래처명",  "종사업장번호", "대표자",
                                  "업태",       "업종",      "주소",       "담당자연락처-공급받는자",
                                  "공급받는자이메일", "작성일자", "품목", "공급가액",
                                  "세액",       "일련번호",  "과세구분",   "영수/청구",
                                  "비고"};
// One marketplace's order titles.
const char* const kOrderTitles[] = {
    "수령인명", "수령인 휴대폰", "수령인 전화번호", "판매아이디", "배송번호", "구매자명",
    "구매자 휴대폰", "구매자 전화번호", "우편번호", "주소", "상품명", "수량", "판매단가",
    "판매금액", "옵션", "배송비 금액"};

class Ranges : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("input_ranges");
        session().userName = u("관리자");
        session().workingDate = QStringLiteral("2024-05-02");
        applySettings({{"P_JUNPU_JP_AUTO", "1"}, {"P_GUGAEK5", "1"}, {"P_SUN_CHECK", "1"}});
        insertProduct(c(), kProduct, {{"JAEPUMNAME", u("사과")}, {"MAECHULDANGA", 1000.0}});
        c().execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                    {kCustomer, u("가나상사")});
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES "
                                   "(?, ?, 9, ?, ?, '2024-05-02')"),
                    {kSlip, kCustomer, u("견적서"), u("인테리어")});
    }
    db::Connection& c() { return db.conn(); }

    // A workbook of a title row and one data row, the value under `title`.
    excel::Sheet sheet(const QStringList& titles, const QVariantMap& cells) {
        test::SheetRows rows(2);
        for (const QString& t : titles) {
            rows[0].emplace_back(t);
            rows[1].push_back(cells.value(t));
        }
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++books));
        EXPECT_TRUE(test::writeXlsx(path, rows));
        return excel::readFirstSheet(path);
    }
    template <size_t N>
    static QStringList titlesOf(const char* const (&titles)[N]) {
        QStringList out;
        for (const char* t : titles) out << u(t);
        return out;
    }

    // A new customer as its window posts it, with one value typed.
    void postNewCustomer(const QString& column, const QVariant& value) {
        db::Dataset& go = *db.dm()["Go_Query1"];
        if (!go.isOpen()) go.open();
        go.insert();
        go.setValue(QStringLiteral("GOGAEKNAME"), u("새거래처"));
        go.setValue(column, value);
        try {
            go.post();
        } catch (...) {
            go.cancel();
            throw;
        }
    }

    test::TestDb db;
    QTemporaryDir dir;
    int books = 0;
};

sales::LineInput lineOf(double quantity, double price, double amount) {
    sales::LineInput in;
    in.name = u("사과");
    in.quantity = quantity;
    in.price = price;
    in.amount = amount;
    return in;
}

// What a write did: nothing refused it for its range, or the refusal's text.
QString rangeRefusal(const std::function<void()>& write) {
    try {
        write();
    } catch (const Error& e) {
        // Other refusals (a negative price, a missing product) are not this one's.
        if (e.userMessage().contains(u("넘는"))) return e.userMessage();
    }
    return {};
}

}  // namespace

TEST_F(Ranges, EdgeValuesThroughEveryKindOfEdge) {
    struct Edge {
        const char* what;
        Measure measure;
        const char* named;  // what the refusal names: the field, or the row and title
        std::function<void(double)> write;
    };
    // One marketplace order of a quantity and an amount (price 1).
    auto order = [&](double quantity, double amount) {
        dataimport::market::importOrders(
            db.dm(), *dataimport::market::layoutFor(u("옥션/G마켓")),
            sheet(titlesOf(kOrderTitles), {{u("수령인명"), u("김수령")},
                                           {u("상품명"), u("배")},
                                           {u("수량"), quantity},
                                           {u("판매단가"), 1.0},
                                           {u("판매금액"), amount}}),
            {});
    };
    const std::vector<Edge> edges = {
        // Typed into the editors, the dialogs and the forms.
        {"a line's quantity", Measure::Quantity, "'수량'",
         [](double v) { sales::checkLineInput(lineOf(v, 1, 1), QStringLiteral("2")); }},
        {"a line's price", Measure::Amount, "'단가'",
         [](double v) { sales::checkLineInput(lineOf(1, v, 1), QStringLiteral("2")); }},
        {"a quotation line's quantity", Measure::Quantity, "'수량'",
         [](double v) { sales::checkQuotationLine(lineOf(v, 0, 0), u("견적서")); }},
        {"an interior line's amount", Measure::Amount, "'금액'",
         [](double v) { sales::checkInteriorLine(lineOf(0, 0, v), u("거실 공사")); }},
        {"the interior deposit", Measure::Amount, "'계약금'",
         [&](double v) {
             purchases::InteriorDeposit d;
             d.deposit = v;
             purchases::saveInteriorDeposit(c(), kSlip, d);
         }},
        {"a collection in cash", Measure::Amount, "'현금'",
         [](double v) {
             ledgers::collection::Amounts a;
             a.c[0] = v;
             ledgers::collection::checkAmounts(a);
         }},
        {"a transfer", Measure::Amount, "'이체금액'",
         [&](double v) {
             ledgers::moneybook::transfer(c(), QDate(2024, 5, 2), v, {u("현금"), {}},
                                          {u("국민"), u("1")});
         }},
        {"a product's sale price", Measure::Amount, "'매출단가'",
         [&](double v) {
             saveProductChanges(c(), kProduct, {{QStringLiteral("MAECHULDANGA"), v}});
         }},
        {"a product's stock", Measure::Quantity, "'현재재고'",
         [&](double v) {
             saveProductChanges(c(), kProduct, {{QStringLiteral("HEUNJAEGO"), v}});
         }},
        {"a received paper invoice", Measure::Amount, "'공급가액'",
         [&](double v) {
             taxinvoice::PaperPurchaseInvoice p;
             p.customerKey = kCustomer;
             p.date = QDate(2024, 5, 2);
             p.item = u("원자재");
             p.supply = p.total = v;
             taxinvoice::savePaperPurchaseInvoice(c(), p);
         }},
        {"a customer's opening balance from its window", Measure::Amount, "'기초미수금'",
         [&](double v) { postNewCustomer(QStringLiteral("GICHO_TOP_PAY"), v); }},
        // Imported from workbooks: the row and the title are named.
        {"a marketplace order's quantity", Measure::Quantity,
         "[ 자료확인 ] 엑셀 2행 '수량': ", [&](double v) { order(v, 1.0); }},
        {"a marketplace order's amount", Measure::Amount,
         "[ 자료확인 ] 엑셀 2행 '판매금액': ", [&](double v) { order(1.0, v); }},
        {"a received invoice's supply value", Measure::Amount, "[ 자료확인 ] 엑셀 2행 '공급가액': ",
         [&](double v) {
             const excel::Sheet s =
                 sheet(titlesOf(kEdiTitles),
                       {{u("사업자번호"), u("2208112345")},
                        {u("거래처명"), u("수입상사")},
                        {u("작성일자"), u("20240502")},
                        {u("품목"), u("자재")},
                        {u("공급가액"), v},
                        {u("세액"), 0.0},
                        {u("일련번호"), u("E-1")}});
             taxinvoice::EdiImport(c(), db.dm(), s).importRow(0);
         }},
        {"a customer's receivable", Measure::Amount, "[ 자료확인 ] 엑셀 2행 '총미수금': ",
         [&](double v) {
             dataimport::importCustomers(
                 db.dm(), sheet(dataimport::customerImportTitles(),
                                {{u("고객/거래처"), u("수입거래처")}, {u("총미수금"), v}}));
         }},
        {"a product's purchase price", Measure::Amount, "[매입단가]: 999,999,999,999원을",
         [&](double v) {
             products::import::importProducts(
                 c(), sheet(products::import::productImportTitles(),
                            {{u("품명"), u("수입품목")}, {u("매입단가"), v}}),
                 QDate(2024, 5, 2));
         }},
    };
    const double amounts[] = {kLargestAmount, kLargestAmount + 1, -kLargestAmount,
                              -(kLargestAmount + 1), 1e308};
    const double quantities[] = {kLargestQuantity, kLargestQuantity + 1, -kLargestQuantity,
                                 -(kLargestQuantity + 1), 1e308};
    for (const Edge& e : edges) {
        for (const double v : e.measure == Measure::Amount ? amounts : quantities) {
            SCOPED_TRACE(std::string(e.what) + " " + QString::number(v, 'g', 17).toStdString());
            const QString before = test::dumpAll(c());
            const QString refusal = rangeRefusal([&] { e.write(v); });
            if (inRange(v, e.measure)) {
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
                continue;
            }
            EXPECT_TRUE(refusal.contains(u(e.named))) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(rangeText(e.measure))) << refusal.toStdString();
            EXPECT_EQ(test::dumpAll(c()), before);
        }
    }
}

// Lines within the range whose amounts or total are not: the computed amount
// of a sale line, and a slip whose total would pass the ceiling, are refused
// at the save; the line saved before stays, and so does the slip's total.
TEST_F(Ranges, ALineOrSlipTotalBeyondTheRangeIsNotStored) {
    sales::LineInput in;
    in.name = u("사과");
    in.quantity = kLargestQuantity;
    in.price = kLargestAmount;
    EXPECT_TRUE(rangeRefusal([&] { sales::checkLineInput(in, QStringLiteral("1")); })
                    .contains(u("'금액': 999,999,999,999원을 넘는")));

    c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                               "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                               "JAEPUM_SAEBU_CHANGGO_INT) VALUES (?, ?, 5, ?, ?, '2024-05-02', ?, 1)"),
                {kSaleSlip, kCustomer, u("판 매"), u("전표작성중.."), u("면세")});
    auto save = [&](double amount) {
        sales::LineSave s;
        s.headerKey = kSaleSlip;
        s.line.name = u("설치비");
        s.line.spec = QStringLiteral(".");
        s.line.quantity = 1;
        s.line.price = amount;
        s.line.amount = amount;
        s.line.kind = sales::kSaleKind;
        return sales::saveSaleLine(c(), s);
    };
    save(600'000'000'000.0);
    const QString before = test::dumpAll(c());
    EXPECT_TRUE(rangeRefusal([&] { save(600'000'000'000.0); })
                    .contains(u("'합계금액': 999,999,999,999원을 넘는")));
    EXPECT_EQ(test::dumpAll(c()), before);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT PANMAEPAY FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                         {kSaleSlip})
                  .toDouble(),
              600'000'000'000.0);
}

// A business number is ten digits, written 3-2-5 or alone, or a resident number of
// thirteen (6-7 or alone); typed or imported, anything else is refused naming the row.
TEST_F(Ranges, BusinessNumbersTypedOrImported) {
    const struct {
        const char* text;
        bool valid;
    } numbers[] = {
        {"220-81-12345", true},          {"2208112345", true},
        {"800101-1234567", true},        {"8001011234567", true},
        {" 220-81-12345 ", true},        {"", true},
        {"220-81-1234", false},          {"12345678901234567890", false},
        {"220-8l-12345", false},         {"220 81 12345", false},
        {"２２０８１１２３４５", false}, {"22081-12345", false},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        const QString text = u(n.text);
        EXPECT_EQ(BusinessNumber(text).isMalformed(), !n.valid);
        const QString before = test::dumpAll(c());
        auto refused = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const Error& e) {
                return e.userMessage();
            }
            return QString();
        };
        // Imported with a customer: the row is named.
        const QString imported = refused([&] {
            dataimport::importCustomers(db.dm(), sheet(dataimport::customerImportTitles(),
                                                       {{u("고객/거래처"), u("사업자거래처")},
                                                        {u("사업자No"), text}}));
        });
        // Typed into the customer window's field.
        const QString typed = refused([&] { postNewCustomer(QStringLiteral("SAUPNO"), text); });
        if (n.valid) {
            EXPECT_TRUE(imported.isEmpty()) << imported.toStdString();
            EXPECT_TRUE(typed.isEmpty()) << typed.toStdString();
            continue;
        }
        EXPECT_TRUE(imported.startsWith(u("[ 자료확인 ] 엑셀 2행 '사업자No': 사업자번호는")))
            << imported.toStdString();
        EXPECT_TRUE(typed.contains(u("'사업자No': 사업자번호는"))) << typed.toStdString();
        EXPECT_EQ(test::dumpAll(c()), before);
    }
    // The service's export: a twenty-digit number registers no customer.
    const QString before = test::dumpAll(c());
    const excel::Sheet s = sheet(titlesOf(kEdiTitles),
                                 {{u("사업자번호"), u("12345678901234567890")},
                                  {u("거래처명"), u("수입상사")},
                                  {u("작성일자"), u("20240502")},
                                  {u("공급가액"), 1000.0},
                                  {u("세액"), 100.0}});
    try {
        taxinvoice::EdiImport(c(), db.dm(), s).importRow(0);
        ADD_FAILURE() << "imported";
    } catch (const excel::ImportCheckError& e) {
        EXPECT_TRUE(e.userMessage().startsWith(u("[ 자료확인 ] 엑셀 2행 '사업자번호': 사업자번호는")))
            << e.userMessage().toStdString();
    }
    EXPECT_EQ(test::dumpAll(c()), before);
    // Hyphens in the export are taken; the customer is registered in the usual form.
    const excel::Sheet hyphens = sheet(titlesOf(kEdiTitles),
                                       {{u("사업자번호"), u("110-81-54321")},
                                        {u("거래처명"), u("하이픈상사")},
                                        {u("작성일자"), u("20240502")},
                                        {u("품목"), u("자재")},
                                        {u("공급가액"), 1000.0},
                                        {u("세액"), 100.0}});
    taxinvoice::EdiImport(c(), db.dm(), hyphens).importRow(0);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT SAUPNO FROM GOGAEK WHERE GOGAEKNAME = ?"),
                         {u("하이픈상사")})
                  .toString(),
              QStringLiteral("110-81-54321"));
}
