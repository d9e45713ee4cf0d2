// Deleting a slip whole, and the rules that guard changing and deleting rows:
// stock, first-in-first-out layers and links, invoice marks and the running
// receivable agree with the slips that remain; a failure midway changes
// nothing; two PCs deleting one slip give its stock back once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <thread>

#include "core/appenv.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/session.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slipdelete.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/lockwait.h"
#include "support/testdb.h"
#include "test_stock_rows.h"

using namespace vimbo;
using namespace stocktest;

namespace {

constexpr int kCustomer = 501;

// Writes the process-wide session that the program's routines read, and nothing puts it back
// afterwards, so a test signs in before it relies on a user. The default working date is the
// "today" of the rights rules.
void signIn(const QString& user, bool administrator, const QString& workingDate = "2024-05-20") {
    Session& s = session();
    s.userName = user;
    s.administrator = administrator;
    s.workingDate = workingDate;
    s.mode = QStringLiteral("단일 제품");
}

// Writes just the row: the customer's stored receivable stays as it was until
// money::recomputeCustomerBalance or a delete works it out again. A sale's misu is given as
// positive and a purchase's as negative, so 10000 and -12000 add up to -2000.
void header(db::Connection& c, int key, int kind, const QString& kindText, double misu,
            const QVariantMap& more = {}) {
    QVariantMap cols{{"PANMAE_TOP_COUNT", key},
                     {"GOGAEKCOUNT", kCustomer},
                     {"JUNPU_GUBUN", kind},
                     {"JUNPU_GUBUN_S", kindText},
                     {"PANMAEDATE", day(2024, 5, 1)},
                     {"PANMAENAME", QStringLiteral("거래")},
                     {"MISUPAY", misu},
                     {"SAEGUM_PRINT", "0"},
                     {"JAEPUM_SAEBU_CHANGGO_INT", 1}};
    // The caller's values go in last and so replace the defaults: slip 73 gets customer 502 this
    // way, and a QVariant() turns SAEGUM_PRINT from "0" into null for slip 71.
    for (auto it = more.begin(); it != more.end(); ++it) cols[it.key()] = it.value();
    insertRow(c, "PANMAETOP", cols);
}

// The amount is worked out here, 4 at 1500 giving 6000. The line kind is not set, which suits
// sell(); buy() has to set it.
stock::StockLine stockLine(int line, int product, double qty, double price) {
    stock::StockLine l;
    l.lineKey = line;
    l.productKey = product;
    l.warehouse = 1;
    l.quantity = qty;
    l.unitPrice = price;
    l.amount = qty * price;
    l.slipDate = day(2024, 5, 1);
    l.customerKey = kCustomer;
    l.customerName = QStringLiteral("가나상사");
    return l;
}

// A sale line written and posted as the sales editor does it.
void sell(db::Connection& c, int line, int slip, int product, double qty, double price) {
    // A failed ASSERT in a helper leaves the helper, not the test that called it; the test's own
    // checks of the stock figures have to stop it.
    insertLine(c, line, product, QStringLiteral("매출"), qty, price, day(2024, 5, 1), 0, slip);
    ASSERT_TRUE(stock::postSaleLine(c, stockLine(line, product, qty, price)));
    stock::applyFifoCost(c, line, product, qty, price, 0);
}

// postPurchaseLine reports the line's open layer, and storing it in SB_SUN_INOUT_N is left to the
// caller, as done here.
void buy(db::Connection& c, int line, int slip, int product, double qty, double price) {
    insertLine(c, line, product, QStringLiteral("매입"), qty, price, day(2024, 5, 1), 0, slip);
    stock::StockLine l = stockLine(line, product, qty, price);
    l.lineKind = QStringLiteral("매입");
    const auto p = stock::postPurchaseLine(c, l);
    ASSERT_TRUE(p.posted);
    c.execute(QStringLiteral("UPDATE PANMAE SET SB_SUN_INOUT_N = ? WHERE PANMAE_COUNT = ?"),
              {p.openLayer, line});
}

int count(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p).toInt();
}

// Reads the stored total, not a sum over the slips, so a comparison shows whether a delete brought
// that total up to date.
double receivable(db::Connection& c) {
    return c
        .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                {kCustomer})
        .toDouble();
}

// Ordering by the key makes two dumps of unchanged tables equal row for row. Null and the empty
// string look the same here.
QStringList dump(db::Connection& c, const QString& table, const QString& key) {
    QStringList out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)).rows) {
        QStringList parts;
        for (const QVariant& v : r) parts << v.toString();
        out << parts.join('|');
    }
    return out;
}

// These six tables are what "nothing changed" means in the tests below; a table that a delete
// newly writes has to be added here, or a change in it goes unseen.
QStringList dumpAll(db::Connection& c) {
    return dump(c, "PANMAETOP", "PANMAE_TOP_COUNT") + dump(c, "PANMAE", "PANMAE_COUNT") +
           dump(c, "JAEPUM", "JAEPUMCOUNT") + dump(c, "SB_SUN_INOUT", "SB_SUN_INOUT_COUNT") +
           dump(c, "GOGAEK", "GOGAEKCOUNT") + dump(c, "TOP_SG_HISTORY", "TOP_SG_HISTORY_COUNT");
}

// googletest builds a new object of this class for each test, so each starts with its own t and
// with the session, settings and customer that SetUp gives. t is ready before SetUp runs.
class SlipDelete : public ::testing::Test {
  protected:
    void SetUp() override {
        signIn(QStringLiteral("관리자"), true);
        applySettings({{"P_NEW_6", "1"}});
        setFifo(1);
        insertRow(c(), "GOGAEK", {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", "가나상사"}});
    }
    db::Connection& c() { return t.conn(); }
    test::TestDb t;
};

}  // namespace

TEST(EditRights, RuleAndClosingDate) {
    struct Case {
        const char* name;
        QString user;
        bool admin;
        QString loginName;
        QVariant editDate;
        bool may;
    };
    // The day that counts is the session's working date, 2024-05-20 by default, not the PC's
    // clock; otherwise the expected results would change with the day the test runs. The 15 hours
    // show that the time of day plays no part.
    const QDateTime today = day(2024, 5, 20).addSecs(3600 * 15);
    // The first row meets both conditions, the user's own name and today's date; the next ones
    // break one at a time. For an ordinary user an administrator's stamp blocks like any other
    // name, and a row with no stamps is not his to edit.
    const Case cases[] = {
        {"own row today", "김철수", false, "김철수", today, true},
        {"own row yesterday", "김철수", false, "김철수", today.addDays(-1), false},
        {"another user's row today", "김철수", false, "이영희", today, false},
        {"row an administrator saved last", "김철수", false, "관리자", today, false},
        {"administrator, anyone's old row", "관리자", true, "이영희", today.addYears(-1), true},
        {"no stamps", "김철수", false, "", QVariant(), false},
        {"date kept as text", "김철수", false, "김철수", QStringLiteral("2024-05-20"), true},
    };
    for (const Case& k : cases) {
        signIn(k.user, k.admin);
        EXPECT_EQ(rights::mayEdit(k.loginName, k.editDate), k.may) << k.name;
    }
    struct Closing {
        QDate closing;
        QVariant slipDate;
        bool closed;
    };
    // The closing day itself is closed, also at 01:00, and the day after is open, so the
    // comparison is by date and includes the limit. A null QDate means that no closing is set, and
    // then even 1999 is open.
    const Closing closings[] = {
        {QDate(2024, 3, 31), day(2024, 3, 31), true},
        {QDate(2024, 3, 31), day(2024, 3, 31).addSecs(3600), true},
        {QDate(2024, 3, 31), day(2024, 4, 1), false},
        {QDate(2024, 3, 31), day(2023, 12, 1), true},
        {QDate(), day(1999, 1, 1), false},
    };
    for (const Closing& k : closings)
        EXPECT_EQ(rights::closedBy(k.closing, k.slipDate), k.closed)
            << k.closing.toString().toStdString() << " " << k.slipDate.toString().toStdString();
    EXPECT_EQ(rights::closedMessage(QDate(2024, 3, 31), rights::SlipAction::Delete),
              QStringLiteral("[자료 마감]\r자료의 마감기준(2024-03-31) 이전자료는 삭제를(을) "
                             "할수없습니다....\r(환경설정의 마감기준일은 수정해주시기 "
                             "바랍니다.)"));
}

// A sale of three lines (one without a product key, one whose product is gone),
// a purchase on the moving average and a processing slip: everything comes back.
TEST_F(SlipDelete, SalePurchaseAndProcessingSlipGiveEverythingBack) {
    insertProduct(c(), 1, {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}, {"MAEIBDANGA", 1000.0}});
    insertProduct(c(), 2, {{"SIL_HEUNJAEGO", 50.0}, {"HEUNJAEGO", 50.0}, {"MAEIBDANGA", 500.0}});
    // An older layer of product 1 that the sales take their cost from.
    insertLine(c(), 900, 1, QStringLiteral("매입"), 10, 800, day(2024, 2, 1), 10);

    header(c(), 10, 5, QStringLiteral("판 매"), 10000);
    sell(c(), 101, 10, 1, 4, 1500);
    insertLine(c(), 102, 0, QStringLiteral("매출"), 3, 100, day(2024, 5, 1), 0, 10);
    c().execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = NULL WHERE PANMAE_COUNT = 102"));
    // Product 77 was not inserted, so there is no stock row to give these 5 back to; the delete
    // must pass over the stock and still remove the line.
    insertLine(c(), 103, 77, QStringLiteral("매출"), 5, 100, day(2024, 5, 1), 0, 10);

    // Stock 10 at 1000 (after the sale of 4: 6), a purchase of 10 for 12000.
    header(c(), 20, 6, QStringLiteral("구 매"), -12000);
    buy(c(), 201, 20, 1, 10, 1200);
    header(c(), 30, 15, QStringLiteral("가 공"), 0);
    sell(c(), 301, 30, 2, 7, 900);
    header(c(), 40, 5, QStringLiteral("판 매"), 5000);
    // header() left the stored total alone, so it is worked out here: 10000 - 12000 + 0 + 5000 =
    // 3000.
    money::recomputeCustomerBalance(c(), kCustomer);
    ASSERT_DOUBLE_EQ(receivable(c()), 3000);
    // Product 1 went 10 - 4 + 10 = 16, product 2 went 50 - 7 = 43, and the older layer went 10 - 4
    // = 6. These are ASSERTs because the figures after the deletes mean nothing if the start is
    // wrong.
    ASSERT_DOUBLE_EQ(productNumber(c(), 1, "HEUNJAEGO"), 16);
    ASSERT_DOUBLE_EQ(productNumber(c(), 2, "HEUNJAEGO"), 43);
    ASSERT_DOUBLE_EQ(openQuantity(c(), 900), 6);
    const double averaged = productNumber(c(), 1, "MAEIBDANGA");
    ASSERT_DOUBLE_EQ(averaged, (6 * 1000 + 12000) / 16.0);

    // The purchase first: its moving average is taken back from the stock it
    // was averaged into (16 at 1125 → 6 at 1000).
    EXPECT_TRUE(slips::deleteSlip(c(), 20).deleted);
    // Taking the purchase out: 16 x 1125 = 18000, less 12000 leaves 6000 for 6 pieces, hence 1000
    // again. The receivable loses the -12000 and rises from 3000 to 15000.
    EXPECT_DOUBLE_EQ(productNumber(c(), 1, "HEUNJAEGO"), 6);
    EXPECT_DOUBLE_EQ(productNumber(c(), 1, "MAEIBDANGA"), 1000);
    EXPECT_DOUBLE_EQ(receivable(c()), 15000);

    const slips::DeletedSlip sale = slips::deleteSlip(c(), 10);
    EXPECT_TRUE(sale.deleted);
    EXPECT_EQ(sale.lines, 3);
    EXPECT_EQ(sale.reversed, 1);
    EXPECT_DOUBLE_EQ(productNumber(c(), 1, "HEUNJAEGO"), 10);
    EXPECT_DOUBLE_EQ(productNumber(c(), 1, "SIL_HEUNJAEGO"), 10);
    EXPECT_DOUBLE_EQ(openQuantity(c(), 900), 10);
    EXPECT_EQ(count(c(), "SELECT COUNT(*) FROM SB_SUN_INOUT"), 0);
    EXPECT_DOUBLE_EQ(receivable(c()), 5000);

    // The processing slip gives its stock back as a sale.
    EXPECT_EQ(slips::deleteSlip(c(), 30).reversed, 1);
    // 43 + 7 = 50. The slip's MISUPAY was 0, so the receivable stays at 5000.
    EXPECT_DOUBLE_EQ(productNumber(c(), 2, "HEUNJAEGO"), 50);
    EXPECT_DOUBLE_EQ(receivable(c()), 5000);

    EXPECT_EQ(count(c(), "SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT IN (10, 20, 30)"), 0);
    EXPECT_EQ(count(c(), "SELECT COUNT(*) FROM PANMAETOP"), 1);
    // Slip 40 stands alone now, so the running figure on it starts from nothing and equals its own
    // 5000.
    EXPECT_EQ(c().scalar("SELECT T28N1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 40").toDouble(),
              5000);
    // Gone already: nothing written, nothing given back twice.
    const std::vector<QStringList> before{dumpAll(c())};
    EXPECT_FALSE(slips::deleteSlip(c(), 10).deleted);
    EXPECT_EQ(dumpAll(c()), before[0]);
}

// An electronic sales invoice of older books covering 120 slips, marked "1"
// with its serial, deleted whole: every one of them is released by key, and one the sales
// editor took back ("False"); their history stays, so issuing them again asks
// first. A slip of its history that lost the serial since and became an
// invoice of its own (paper, or a manual electronic save) is left as it is.
TEST_F(SlipDelete, ElectronicInvoiceReleasesEveryCoveredSlip) {
    constexpr int kInvoice = 5000;
    header(c(), kInvoice, 18, QStringLiteral("매출전자"), 0,
           {{"TOP_SG_HISTORY_S", "1"}, {"SAEGUM_PRINT", "1"}, {"TOP_SG_SERIALNUM", "2024-ABC"}});
    // About 250 inserts share this one transaction, which is passed to each call; the delete sees
    // the rows once the commit below has run.
    auto tr = c().begin();
    // The mark columns are set to 1 and the login to another user, so a release, which must set
    // the marks to 0 and stamp the signed-in user, can be told from a slip left alone.
    for (int n = 1; n <= 120; ++n) {
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, "
                                   "SAEGUM_PRINT, TOP_SG_SERIALNUM, SG_P_EDI_1, SG_P_PRT_2, "
                                   "LOGIN_NAME) VALUES (?, ?, 5, '판 매', ?, '거래', '1', "
                                   "'2024-ABC', 1, 1, '이영희')"),
                    {n, kCustomer, day(2024, 4, 1)}, tr.get());
        c().execute(QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                                   "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT_INT) "
                                   "VALUES (?, ?, ?)"),
                    {n, n, kInvoice}, tr.get());
    }
    // A slip of another invoice stays as it is.
    c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "PANMAEDATE, SAEGUM_PRINT, TOP_SG_SERIALNUM) "
                               "VALUES (121, ?, 5, ?, '1', 'OTHER')"),
                {kCustomer, day(2024, 4, 1)}, tr.get());
    c().execute(QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                               "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT_INT) "
                               "VALUES (121, 121, 6000)"),
                {}, tr.get());
    // Taken back in the sales editor: still this invoice's to free.
    c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM) "
                               "VALUES (124, ?, 5, ?, 'False', ?, '')"),
                {kCustomer, day(2024, 4, 1), kInvoice}, tr.get());
    c().execute(QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                               "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT_INT) "
                               "VALUES (124, 124, ?)"),
                {kInvoice}, tr.get());
    // Slips of this invoice's history that are no longer its.
    const struct {
        int key;
        const char* print;
        int code;
        const char* serial;
    } since[] = {
        {122, "1", 16, ""},          // printed as its own paper invoice
        {123, "1", 18, "수동저장"},  // saved as its own electronic invoice
    };
    // Both slips still name the invoice in SAEGUM_PRINT_INT and in the history, as slip 124 does.
    // What sets them apart is that they are marked "1" without carrying the invoice's serial, so
    // the number alone must not decide.
    for (const auto& k : since) {
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, PANMAEDATE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                                   "SAEGUM_PRINT_INT, TOP_SG_SERIALNUM) VALUES (?, ?, 5, ?, ?, ?, "
                                   "?, ?)"),
                    {k.key, kCustomer, day(2024, 4, 1), QString::fromUtf8(k.print),
                     k.code ? QVariant(k.code) : QVariant(), kInvoice, QString::fromUtf8(k.serial)},
                    tr.get());
        c().execute(QStringLiteral("INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, "
                                   "TOP_SG_PANMAE_TOP_COUNT, TOP_SG_SAEGUM_PRINT_INT) "
                                   "VALUES (?, ?, ?)"),
                    {k.key, k.key, kInvoice}, tr.get());
    }
    tr->commit();

    // Issued, it is not deleted alone: only a path that takes the invoice
    // back whole (here as a clean-up does) deletes it.
    EXPECT_THROW(slips::deleteSlip(c(), kInvoice), Error);
    // The refusal changed nothing: the 120 covered slips, slips 121 to 123 and the invoice itself
    // are still marked, 124 in all. Slip 124 has 'False' and is not counted.
    EXPECT_EQ(count(c(), "SELECT COUNT(*) FROM PANMAETOP WHERE SAEGUM_PRINT = '1'"), 124);
    // The InvoicePath object lives until the lambda returns, and with it in place the delete that
    // was just refused goes through. The lambda's t is the transaction and hides the fixture's
    // database of the same name.
    const slips::DeletedSlip d = db::runInTransaction(c(), [&](db::Transaction& t) {
        const slips::InvoicePath path(c(), t);
        return slips::deleteSlip(c(), t, kInvoice);
    });
    EXPECT_TRUE(d.deleted);
    // The 120 slips with the serial, and slip 124, which has an empty serial but the history row
    // and the number; 122 and 123 are left out.
    EXPECT_EQ(d.invoiceSlips, 121);
    EXPECT_EQ(
        c().scalar("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 124").toString(),
        QStringLiteral("0"));
    EXPECT_EQ(count(c(),
                    "SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT <= 120 AND "
                    "SAEGUM_PRINT = '0' AND TOP_SG_SERIALNUM IS NULL AND SG_P_EDI_1 = 0 AND "
                    "SG_P_PRT_2 = 0 AND LOGIN_NAME = '관리자' AND DATA_EDIT_GUBUN = '수정'"),
              120);
    // 120 rows and one each for slips 121 to 124: none was removed.
    EXPECT_EQ(count(c(), "SELECT COUNT(*) FROM TOP_SG_HISTORY"), 124);
    EXPECT_EQ(c().scalar("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 121")
                  .toString(),
              QStringLiteral("OTHER"));
    for (const auto& k : since) {
        const db::Row r = c().select(QStringLiteral("SELECT SAEGUM_PRINT, TOP_SG_SERIALNUM FROM "
                                                    "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                                     {k.key})
                              .rows.at(0);
        EXPECT_EQ(r[0].toString(), QString::fromUtf8(k.print)) << k.key;
        EXPECT_EQ(r[1].toString(), QString::fromUtf8(k.serial)) << k.key;
    }
}

// The customer window's refusals: closing date, rights, the stock-keeping rows
// and a slip covered by a consolidated invoice; the invoice itself may go.
TEST_F(SlipDelete, Refusals) {
    insertRow(c(), "GOGAEK", {{"GOGAEKCOUNT", 502}, {"GOGAEKNAME", "<<재고관리>>"}});
    // The invoice carries its own key in SAEGUM_PRINT_INT, just as the slip it covers does. The
    // rule for covered slips must tell the two apart, which the expectations for 70 and 71 check.
    header(c(), 70, 16, QStringLiteral("매출세금"), 0,
           {{"SAEGUM_PRINT", "1"},
            {"SAEGUM_PRINT_INT", 70},
            {"PANMAENAME", "5월 일괄"},
            {"PANMAEDATE", day(2024, 5, 31)}});
    // SAEGUM_PRINT is null here, so the slip is known as covered by the number 70 alone.
    header(c(), 71, 5, QStringLiteral("판 매"), 0,
           {{"SAEGUM_PRINT", QVariant()}, {"SAEGUM_PRINT_INT", 70}});
    header(c(), 72, 5, QStringLiteral("판 매"), 0,
           {{"LOGIN_NAME", "김철수"}, {"DATA_EDIT_DATE", day(2024, 5, 19)}});
    header(c(), 73, 5, QStringLiteral("판 매"), 0,
           {{"GOGAEKCOUNT", 502}, {"DATA_EDIT_DATE", day(2024, 5, 19)}});
    header(c(), 74, 5, QStringLiteral("판 매"), 0, {{"PANMAEDATE", day(2024, 3, 31)}});
    settings::setClosingDate(QDate(2024, 3, 31));

    // The header that readSlipHeader returns is dereferenced without a check, so a key passed here
    // must exist.
    auto refusal = [&](int key, bool firstAdmin = false) {
        return slips::deleteRefusal(c(), nullptr, *slips::readSlipHeader(c(), key), firstAdmin);
    };
    // The date, kind and text at the end are those of invoice 70, which the user has to delete
    // first, not those of slip 71.
    EXPECT_EQ(refusal(71).text,
              QStringLiteral("[ 일괄세금계산서 발행전표 ]\r\r삭제하시고자 하는 전표는 "
                             "일괄세금계산서 전표입니다...\r먼저, 일괄 세금계산서 전표를 "
                             "삭제하시기 바랍니다...\r\r\r전표날자 : 2024-05-31 구분 : 매출세금 "
                             "내역 : 5월 일괄"));
    EXPECT_FALSE(refusal(70).refused());
    EXPECT_FALSE(refusal(72).refused());
    // Being an administrator is not enough for a slip of the stock-keeping customer; the
    // firstAdmin flag lifts the refusal.
    EXPECT_EQ(refusal(73).title, rights::kProtectedTitle);
    EXPECT_FALSE(refusal(73, true).refused());
    EXPECT_TRUE(refusal(74).text.startsWith(QStringLiteral("[자료 마감]")));

    // The row's edit date of 2024-05-19 stays as it is; just the working date moves from that day
    // to the next, and the same user loses the right to the row.
    signIn(QStringLiteral("김철수"), false, "2024-05-19");
    EXPECT_FALSE(refusal(72).refused());
    signIn(QStringLiteral("김철수"), false, "2024-05-20");
    EXPECT_EQ(refusal(72).text, rights::kNoRights);
    EXPECT_EQ(refusal(72).title, rights::kNoRightsTitle);
}

// A trigger refusing the last line's delete: the stock, links, balance and
// rows stay exactly as they were.
TEST_F(SlipDelete, FailureMidwayLeavesEverythingAsBefore) {
    insertProduct(c(), 1, {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}, {"MAEIBDANGA", 1000.0}});
    insertLine(c(), 900, 1, QStringLiteral("매입"), 10, 800, day(2024, 2, 1), 10);
    header(c(), 10, 5, QStringLiteral("판 매"), 10000);
    sell(c(), 101, 10, 1, 2, 1500);
    sell(c(), 102, 10, 1, 3, 1500);
    money::recomputeCustomerBalance(c(), kCustomer);
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_KEEP_LINE 'kept'"));
    c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_KEEP_LINE FOR PANMAE BEFORE DELETE AS BEGIN "
                       "IF (OLD.PANMAE_COUNT = 102) THEN EXCEPTION E_KEEP_LINE; END"));
    // Taken after the sales were posted and the trigger made. The comparison covers all the tables
    // of dumpAll, so whatever the delete did before the refused line must have been rolled back
    // with it.
    const QStringList before = dumpAll(c());
    EXPECT_THROW(slips::deleteSlip(c(), 10), vimbo::Error);
    EXPECT_EQ(dumpAll(c()), before);
}

// A slip whose lines name product 5 before product 3: the delete takes both
// products by key before it gives back any stock. Another PC holding
// product 3 makes it wait holding nothing, so that PC then gets product 5
// at once instead of waiting for this delete as it waits for that PC.
TEST_F(SlipDelete, TakesTheProductsOfItsLinesInKeyOrder) {
    for (int p : {3, 5}) insertProduct(c(), p, {{"SIL_HEUNJAEGO", 50.0}, {"HEUNJAEGO", 50.0}});
    header(c(), 10, 5, QStringLiteral("판 매"), 3000);
    // Written in the opposite order to the keys: a delete that followed the lines would lock 5 and
    // then wait for 3, while the other PC waited for 5, a deadlock.
    sell(c(), 101, 10, 5, 1, 1000);
    sell(c(), 102, 10, 3, 2, 1000);
    std::unique_ptr<db::Connection> other = t.secondConnection();
    db::TxOptions nowait;
    // With waiting off, a row held by someone else is an error at once, so the lock of product 5
    // below succeeds or fails but cannot hang the test.
    nowait.wait = false;
    auto held = other->begin(nowait);
    stock::lockProducts(*other, *held, {3});

    // Read before the thread starts, because from then until join() the connection c belongs to
    // the delete.
    const qint64 deleter = test::attachmentOf(c());
    slips::DeletedSlip d;
    std::thread run([&] { d = slips::deleteSlip(c(), 10); });
    // Kept in a variable and asserted after join(): leaving the test here would destroy a running
    // std::thread, which ends the program. Without this wait the lock of product 5 could succeed
    // simply because the delete had not begun.
    const bool waiting = test::waitUntilRunning(
        *other, deleter, QStringLiteral("FROM JAEPUM WHERE JAEPUMCOUNT = ? WITH LOCK"));
    EXPECT_NO_THROW(stock::lockProducts(*other, *held, {5}));
    held->commit();
    run.join();
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(d.deleted);
    EXPECT_EQ(d.reversed, 2);
    EXPECT_DOUBLE_EQ(productNumber(c(), 3, "HEUNJAEGO"), 50);
    EXPECT_DOUBLE_EQ(productNumber(c(), 5, "HEUNJAEGO"), 50);
}

// One PC of the test below: deletes the slip and reports whether it did.
TEST(SlipDeleteChild, DeleteOneSlip) {
    // In an ordinary run nobody has started this as a child, so it skips itself. The name must be
    // the one the parent gives to startChildPc.
    test::ChildPc child("VIMBO_DELETE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by SlipDeleteTwoPcs";
    signIn(QStringLiteral("관리자"), true);
    const slips::DeletedSlip d = slips::deleteSlip(child.conn(), 10);
    // The parent searches the output for this text. 0 is a proper answer, given by the PC that
    // came second, and does not fail the child.
    std::printf("DELETED=%d\n", d.deleted ? 1 : 0);
    std::fflush(stdout);
}

TEST(SlipDeleteTwoPcs, BothDeleteOneSlipItsStockComesBackOnce) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("DELETE.FDB");
    db::Connection c(QStringLiteral("parent"), 1);
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    // The SlipDelete fixture is not used here and the children are processes of their own, so the
    // setting goes into the database that they open.
    c.execute("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = '2024-01-01'");
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", "가나상사"}});
    insertProduct(c, 1, {{"SIL_HEUNJAEGO", 100.0}, {"HEUNJAEGO", 100.0}});
    // Quantity 50 with 10 still open: the other 40 are what the loop below links to the sale
    // lines.
    insertLine(c, 900, 1, QStringLiteral("매입"), 50, 800, day(2024, 2, 1), 10);
    header(c, 10, 5, QStringLiteral("판 매"), 0);
    // 40 posted lines of 1 each, 40 taken from the layer.
    for (int line = 1; line <= 40; ++line) {
        insertLine(c, line, 1, QStringLiteral("매출"), 1, 1000, day(2024, 5, 1), 0, 10);
        // No WHERE is needed, as product 1 is the one row inserted. After 40 rounds the stock is
        // 100 - 40 = 60.
        c.execute("UPDATE JAEPUM SET SIL_HEUNJAEGO = SIL_HEUNJAEGO - 1, HEUNJAEGO = HEUNJAEGO - 1");
        c.execute(
            "INSERT INTO SB_SUN_INOUT (SB_SUN_INOUT_COUNT, SB_SUN_IN_PANMAE_COUNT, "
            "SB_SUN_OUT_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N, SB_SUN_SB_GUBUN) "
            "VALUES (?, 900, ?, 1, '매출')",
            {line, line});
    }
    ASSERT_DOUBLE_EQ(productNumber(c, 1, "HEUNJAEGO"), 60);

    std::vector<std::unique_ptr<QProcess>> pcs;
    // Both are started before either is waited for, so that their deletes can overlap.
    for (int pc = 0; pc < 2; ++pc) {
        auto p = test::startChildPc(QStringLiteral("SlipDeleteChild.DeleteOneSlip"),
                                    "VIMBO_DELETE_CHILD", database, server.password());
        ASSERT_TRUE(p);
        pcs.push_back(std::move(p));
    }
    int deleted = 0;
    for (auto& p : pcs) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        if (out.contains(QStringLiteral("DELETED=1"))) ++deleted;
    }
    EXPECT_EQ(deleted, 1);
    // 60 + 40 = 100; stock given back twice would show 140 here, and 90 instead of 50 in the
    // layer.
    EXPECT_DOUBLE_EQ(productNumber(c, 1, "HEUNJAEGO"), 100);
    EXPECT_DOUBLE_EQ(productNumber(c, 1, "SIL_HEUNJAEGO"), 100);
    EXPECT_DOUBLE_EQ(openQuantity(c, 900), 50);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM SB_SUN_INOUT").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = 10").toInt(), 0);
    c.detach();
}
