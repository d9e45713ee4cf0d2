// Consolidation of a customer's slips of a period into one invoice, on a
// head office with a branch.
#include <gtest/gtest.h>

#include "customers/test_hub_fixture.h"
#include "taxinvoice/consolidation.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using Mode = ConsolidationMode;
using Title = ConsolidationResult::Title;

namespace {

// The values are customer keys and head-office keys at once. The branch belongs to kHead and the
// third customer to itself, so one request made for kHead shows whose slips are gathered and whose
// are left alone.
constexpr int kHead = 1, kBranch = 2, kOther = 3;

// Each test stores slips through sale and collection, then sums them through run for the head
// office over one fixed month. The helpers write straight into the tables, so a slip can already
// be covered without an invoice being issued first. Googletest builds a new fixture object per
// test, but cases looped inside one test share the rows and have to clear them.
class Consolidation : public ::testing::Test {
  protected:
    // Two customers hold kHead in GG_SG_M_GOGAEKCOUNT and the third holds its own key. A
    // consolidation that took everybody's slips, or just those of the customer asked for, would
    // give the wrong keys in the tests that mix them.
    void SetUp() override {
        h.addCustomer(kHead, QStringLiteral("본사상사"),
                      {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", kHead}});
        h.addCustomer(kBranch, QStringLiteral("지사상사"),
                      {{"GG_SG_GG_N", 2}, {"GG_SG_M_GOGAEKCOUNT", kHead}});
        h.addCustomer(kOther, QStringLiteral("남남상사"),
                      {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", kOther}});
    }

    // A sale slip with `lines` lines, its first product first.
    void sale(int key, int customer, const QDate& date, double supply, double vat,
              const QString& vatMode = QStringLiteral("세별도"), const QVariant& mark = "0",
              int lines = 1, double total = -1) {
        // The slip carries its head office's key itself, so this choice has to agree with the
        // customer rows of SetUp.
        const int head = customer == kOther ? kOther : kHead;
        // A negative total, the default, stands for supply plus VAT, and the same figure goes to
        // TOP_PANMAE_PAY and PANMAEPAY: 10000 and 1000 store 11000. The mark goes to SAEGUM_PRINT
        // as given. An invalid QVariant leaves it null, which is how the tests store a slip that
        // an invoice covers.
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, "
                "SAEGUM_PRINT, NCACHE) VALUES (?, ?, ?, 5, '판 매', ?, ?, ?, ?, ?, ?, ?, 0)"),
            {key, customer, head, date, supply, vat, total < 0 ? supply + vat : total,
             total < 0 ? supply + vat : total, vatMode, mark});
        // The lines of a slip an invoice may already hold, as its issue found them.
        for (int n = 1; n <= lines; ++n)
            test::executeAsInvoicePath(
                h.conn(),
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                               "PANMAE_NO, S_JAEPUM_NAME, PANMAEDATE) VALUES "
                               "(?, ?, ?, ?, ?)"),
                {key * 10 + n, key, n, QStringLiteral("상품%1-%2").arg(key).arg(n), date});
    }
    // The amount goes to IBGUM_PAY1 and the card part to NCACHE, and neither is derived from the
    // other. The head key is kHead even for a branch's collection, which lets a test prove that
    // collections are picked by the customer's own key.
    void collection(int key, int customer, const QDate& date, double amount, double card = 0) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                           "IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES (?, ?, ?, 3, '수 금', ?, ?, "
                           "?, '0')"),
            {key, customer, kHead, date, amount, card});
    }

    // Customer, period and working date are fixed here, so a slip has to be dated in May 2024 to
    // be summed. A test that needs another period, no working date or a hidden target button fills
    // its own request instead.
    ConsolidationResult run(Mode mode, bool electronic = false, const QString& kind = "1",
                            bool cards = false) {
        ConsolidationRequest q;
        q.customerKey = kHead;
        q.from = QDate(2024, 5, 1);
        q.to = QDate(2024, 5, 31);
        q.mode = mode;
        q.excludeCards = cards;
        q.invoiceKind = kind;
        q.electronic = electronic;
        q.workingDate = QDate(2024, 6, 3);
        return consolidate(h.conn(), q);
    }

    test::HubDb h;
};

// The slips have 2, 1 and 4 lines, one belongs to the branch, and the last is dated on the final
// day of the period. All three must be gathered.
TEST_F(Consolidation, ItemLinesAndTheVatOfAnExemptSlip) {
    sale(11, kHead, QDate(2024, 5, 3), 10000, 1000, "세별도", "0", 2);
    sale(12, kBranch, QDate(2024, 5, 4), 20000, 0, "면세", "0", 1);
    sale(13, kHead, QDate(2024, 5, 31), 5000, 500, "세별도", "0", 4);
    const ConsolidationResult r = run(Mode::Sales);
    EXPECT_EQ(r.keys, (std::vector<int>{11, 12, 13}));
    // The rest is counted in lines, not slips: 2 + 1 + 4 = 7, less the one that is named, gives 6.
    // Counting slips would give 2.
    EXPECT_EQ(r.item, QStringLiteral("상품11-1 외 6건"));
    EXPECT_EQ(r.supplySum, 35000);
    EXPECT_EQ(r.vatSum, 3500);  // 1000 + 2000 (10 % of the exempt slip) + 500
    // The invoice's amounts equal the sums because 35000 + 3500 = 38500 ends in 0 and no card
    // payment is taken off. SalesModesTable covers the inputs where those two conditions fail.
    EXPECT_EQ(r.supply, 35000);
    EXPECT_EQ(r.vat, 3500);
    EXPECT_EQ(r.total, 38500);
    EXPECT_EQ(r.title, Title::Tax);
    EXPECT_TRUE(r.closes);
    EXPECT_TRUE(r.showPanel);
    EXPECT_EQ(r.message, QStringLiteral("[ 집계완료 ] 기간내의 자료를 집계완료 했습니다.."));
}

// The cases reuse the keys 21 to 25, so the loop has to empty both tables before it stores the
// next case's slips.
TEST_F(Consolidation, SalesModesTable) {
    struct Slip {
        int key, customer;
        QDate date;
        // A total of -1 lets sale derive it from supply and VAT.
        double supply, vat, total;
        const char* vatMode;
        // A null pointer becomes a null column, a different mark from the texts "0" and "1".
        const char* mark;
    };
    struct Case {
        const char* name;
        std::vector<Slip> slips;
        Mode mode;
        const char* kind;
        // This switches the card deduction on, while cardPayments below is the amount stored for
        // it to find.
        bool cards;
        double cardPayments;
        std::vector<int> keys;
        double supply, vat, total;
        Title title;
    };
    const QDate d(2024, 5, 10);
    // In the first case 10 % of 12345 is 1234.5, rounded to 1235, total 13580. In the second,
    // 12346 would give 1235 and 13581; that ends in 1, so the slips' own 1200 + 34 and 13200 + 380
    // stand. With cards, 110000 - 55000 leaves 55000, of which one eleventh, 5000, is VAT. Kind
    // "2" drops the VAT, so a taxed slip of 1000 totals 1000, while mode 4 still reports a VAT of
    // 200 beside a total of 2000.
    const Case cases[] = {
        {"12345 rounds the VAT up",
         {{21, kHead, d, 12345, 0, -1, "세별도", "0"}},
         Mode::Sales,
         "1",
         false,
         0,
         {21},
         12345,
         1235,
         13580,
         Title::Tax},
        {"a last digit not 0 takes the slips' sums",
         {{21, kHead, d, 12000, 1200, 13200, "세별도", "0"},
          {22, kHead, d, 346, 34, 380, "세별도", "0"}},
         Mode::Sales,
         "1",
         false,
         0,
         {21, 22},
         12346,
         1234,
         13580,
         Title::Tax},
        {"card payments leave the total first",
         {{21, kHead, d, 100000, 10000, -1, "세별도", "0"}},
         Mode::Sales,
         "1",
         true,
         55000,
         {21},
         50000,
         5000,
         55000,
         Title::Tax},
        {"marks other than 0 never summed",
         {{21, kHead, d, 1000, 100, -1, "세별도", "0"},
          {22, kHead, d, 9000, 900, -1, "세별도", nullptr},
          {23, kHead, d, 9000, 900, -1, "세별도", "1"},
          {24, kHead, d, 9000, 900, -1, "세별도", "False"}},
         Mode::Sales,
         "1",
         false,
         0,
         {21},
         1000,
         100,
         1100,
         Title::Tax},
        {"period ends in, days outside out",
         {{21, kHead, QDate(2024, 5, 1), 1000, 100, -1, "세별도", "0"},
          {22, kBranch, QDate(2024, 5, 31), 2000, 200, -1, "세별도", "0"},
          {23, kHead, QDate(2024, 4, 30), 9000, 900, -1, "세별도", "0"},
          {24, kHead, QDate(2024, 6, 1), 9000, 900, -1, "세별도", "0"},
          {25, kOther, d, 9000, 900, -1, "세별도", "0"}},
         Mode::Sales,
         "1",
         false,
         0,
         {21, 22},
         3000,
         300,
         3300,
         Title::Tax},
        {"mode 2 taxed only",
         {{21, kHead, d, 1000, 100, -1, "세별도", "0"}, {22, kHead, d, 2000, 0, -1, "면세", "0"}},
         Mode::TaxedSales,
         "1",
         false,
         0,
         {21},
         1000,
         100,
         1100,
         Title::Tax},
        {"mode 3 exempt on the tax title",
         {{21, kHead, d, 1000, 100, -1, "세별도", "0"}, {22, kHead, d, 2000, 0, -1, "면세", "0"}},
         Mode::ExemptSales,
         "1",
         false,
         0,
         {22},
         2000,
         200,
         2200,
         Title::Tax},
        {"mode 4 exempt title, total the supply",
         {{21, kHead, d, 1000, 100, -1, "세별도", "0"}, {22, kHead, d, 2000, 0, -1, "면세", "0"}},
         Mode::ExemptSalesExemptTitle,
         "1",
         false,
         0,
         {22},
         2000,
         200,
         2000,
         Title::Exempt},
        {"exempt invoices only",
         {{21, kHead, d, 1000, 100, -1, "세별도", "0"}},
         Mode::Sales,
         "2",
         false,
         0,
         {21},
         1000,
         0,
         1000,
         Title::Tax},
        {"exempt invoices only with cards",
         {{21, kHead, d, 10000, 0, -1, "면세", "0"}},
         Mode::ExemptSales,
         "2",
         true,
         3000,
         {21},
         7000,
         0,
         7000,
         Title::Tax},
    };
    // Collections live in the same table as sale slips, so their keys start far above 21 to 25 to
    // avoid a clash.
    int card = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before's slips, cleared as their invoices' take-back would.
        test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAE"));
        // The lines went first, so no line is left pointing at a slip that is gone. This also
        // removes the card collection of the case before, which would otherwise be deducted again.
        test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAETOP"));
        for (const Slip& s : c.slips)
            sale(s.key, s.customer, s.date, s.supply, s.vat, QString::fromUtf8(s.vatMode),
                 s.mark ? QVariant(QString::fromLatin1(s.mark)) : QVariant(), 1, s.total);
        // The amount is 0 and the money sits in the card column alone, so the deduction is all
        // this row can contribute.
        if (c.cardPayments != 0)  // the head office's own card collection of the period
            collection(card++, kHead, QDate(2024, 5, 20), 0, c.cardPayments);
        const ConsolidationResult r = run(c.mode, false, QString::fromLatin1(c.kind), c.cards);
        EXPECT_EQ(r.keys, c.keys);
        EXPECT_EQ(r.supply, c.supply);
        EXPECT_EQ(r.vat, c.vat);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.title, c.title);
        EXPECT_TRUE(r.closes);
    }
}

TEST_F(Consolidation, NothingToSumKeepsTheDialogOpen) {
    // A card payment of the period is no invoice of its own: with nothing to
    // sum, paper or electronic, the dialog stays open. Slips that invoices
    // hold already (covered, or an invoice of their own) are said to be so.
    collection(90, kHead, QDate(2024, 5, 9), 30000, 30000);
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET NCACHE = 30000 WHERE PANMAE_TOP_COUNT = 90"));
    const QString nothing = QStringLiteral("[ 집계금액 없음 ] 기간내의 자료금액이 없습니다...");
    const QString nothingTitle = QStringLiteral("집계금액 없음");
    const QString covered = QStringLiteral(
        "[ 집계할 전표 없음 ] 기간내의 판매전표 %1건은 모두 이미 세금계산서가 "
        "발행된 전표입니다..");
    const QString coveredTitle = QStringLiteral("이미 발행됨");
    // Each case expects the same reset result; only the message and its title differ, and the
    // covered count picks which pair is expected.
    struct Case {
        const char* name;
        bool electronic;
        bool cards;
        std::vector<QVariant> marks;  // the period's sales of 10,000 + 1,000, by mark
        bool zeroSale;                // and an available sale of nothing
        int covered;                  // 0: "집계금액 없음"
    };
    // A null mark and a "1" both count as invoiced, so the fifth case says 2 slips. In the last
    // case one slip is still available, though worth nothing, so the message must be the one about
    // no amount and not the one about covered slips.
    const Case cases[] = {
        {"an empty period", false, false, {}, false, 0},
        {"an empty period with card payments", false, true, {}, false, 0},
        {"everything covered, with card payments", false, true, {QVariant()}, false, 1},
        {"everything covered, electronic", true, true, {QVariant()}, false, 1},
        {"covered and an invoice of its own", false, false, {QVariant(), "1"}, false, 2},
        {"covered, and an available slip of nothing", false, false, {QVariant()}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys start just above the card collection 90, so the cleanup with its "> 90" removes
        // the case's slips and keeps that collection for the next case.
        int key = 91;
        for (const QVariant& mark : c.marks)
            sale(key++, kHead, QDate(2024, 5, 3), 10000, 1000, "세별도", mark);
        if (c.zeroSale) sale(key++, kBranch, QDate(2024, 5, 4), 0, 0);
        // Another customer's covered slip counts for nothing here.
        sale(key++, kOther, QDate(2024, 5, 5), 10000, 1000, "세별도", QVariant());
        const ConsolidationResult r = run(Mode::Sales, c.electronic, "1", c.cards);
        EXPECT_TRUE(r.reset);
        EXPECT_FALSE(r.closes);
        EXPECT_FALSE(r.showPanel);
        EXPECT_FALSE(r.reverseQuestion);
        EXPECT_EQ(r.total, 0);
        EXPECT_EQ(r.message, c.covered ? covered.arg(c.covered) : nothing);
        EXPECT_EQ(r.messageTitle, c.covered ? coveredTitle : nothingTitle);
        for (const char* table : {"PANMAE", "PANMAETOP"})
            test::executeAsInvoicePath(
                h.conn(), QStringLiteral("DELETE FROM %1 WHERE PANMAE_TOP_COUNT > 90").arg(table));
    }
}

// Collections that find nothing date the invoice by the period's end only
// when that end is a record date (within ten years of the working date): a
// period searched wider leaves the form's date as it is.
TEST_F(Consolidation, NoCollectionsDateTheInvoiceOnlyWithinTheRecordRange) {
    // With a working date of 3 June 2024 the range runs from 3 June 2014 to 3 June 2034, both ends
    // included. The table holds those two days and the day just outside each.
    const struct {
        QDate to;
        bool dated;
    } cases[] = {
        {QDate(2024, 5, 31), true},   {QDate(2014, 6, 3), true},  {QDate(2034, 6, 3), true},
        {QDate(2014, 6, 2), false},   {QDate(2034, 6, 4), false}, {QDate(1990, 1, 31), false},
        {QDate(9999, 12, 31), false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.to.toString(Qt::ISODate).toStdString());
        ConsolidationRequest q;
        q.customerKey = kHead;
        // The period starts in 1900 so that it stays in order even for the case that ends in 1990.
        q.from = QDate(1900, 1, 1);
        q.to = k.to;
        q.mode = Mode::Collections;
        q.workingDate = QDate(2024, 6, 3);
        const ConsolidationResult r = consolidate(h.conn(), q);
        EXPECT_TRUE(r.reset);
        EXPECT_EQ(r.invoiceDateSet, k.dated);
    }
    // No working date known: nothing dates the invoice.
    ConsolidationRequest q;
    // The end of this period would be accepted beside a working date, so the unset working date is
    // the one reason left for not dating the invoice.
    q.customerKey = kHead;
    q.from = QDate(2024, 5, 1);
    q.to = QDate(2024, 5, 31);
    q.mode = Mode::Collections;
    EXPECT_FALSE(consolidate(h.conn(), q).invoiceDateSet);
}

// The rows pile up through this test: slip 30 stays covered to the end, and each later sum has to
// leave it out.
TEST_F(Consolidation, Collections) {
    // None: the invoice date becomes the period's end.
    ConsolidationResult r = run(Mode::Collections);
    EXPECT_TRUE(r.reset);
    EXPECT_TRUE(r.invoiceDateSet);
    EXPECT_EQ(r.message, QStringLiteral("[ 집계금액 없음 ] 기간내의 자료금액이 없습습니다..."));
    EXPECT_EQ(r.messageTitle, QStringLiteral("집계금액 없음"));
    // Only a collection an invoice covers already: said so.
    collection(30, kHead, QDate(2024, 5, 2), 11000);
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL WHERE PANMAE_TOP_COUNT = 30"));
    r = run(Mode::Collections);
    EXPECT_TRUE(r.reset);
    EXPECT_TRUE(r.invoiceDateSet);
    EXPECT_EQ(r.message, QStringLiteral("[ 집계할 전표 없음 ] 기간내의 수금전표 1건은 모두 이미 "
                                        "세금계산서가 발행된 전표입니다.."));
    EXPECT_EQ(r.messageTitle, QStringLiteral("이미 발행됨"));

    collection(31, kHead, QDate(2024, 5, 2), 11000);
    r = run(Mode::Collections);
    EXPECT_EQ(r.item, QStringLiteral("물품대금 수금 "));
    // A collection includes its VAT, so the total is split by eleven: 11000 / 11 = 1000 VAT and
    // 10000 supply.
    EXPECT_EQ(r.total, 11000);
    EXPECT_EQ(r.vat, 1000);
    EXPECT_EQ(r.supply, 10000);
    EXPECT_TRUE(r.closes);

    // The branch's collections are its own.
    collection(32, kHead, QDate(2024, 5, 3), 22000);
    collection(33, kHead, QDate(2024, 5, 4), 3333);
    collection(34, kBranch, QDate(2024, 5, 4), 99999);
    r = run(Mode::Collections);
    // The branch's 99999 is stored with the head office's key and still stays out, unlike a
    // branch's sale slip. Slip 30 is left out for its mark.
    EXPECT_EQ(r.keys, (std::vector<int>{31, 32, 33}));
    EXPECT_EQ(r.item, QStringLiteral("물품대금 수금  외 2건"));
    // A last digit other than 0: the collections' sum stands.
    EXPECT_EQ(r.total, 36333);
    // The sum is 11000 + 22000 + 3333 = 36333, and 36333 / 11 = 3303 leaves 33030.
    EXPECT_EQ(r.vat, 3303);
    EXPECT_EQ(r.supply, 33030);
    EXPECT_TRUE(r.closes);
}

TEST_F(Consolidation, ElectronicTarget) {
    // A supply sum below 10 gives zeros: the form is reset.
    sale(41, kHead, QDate(2024, 5, 3), 9, 1);
    ConsolidationResult r = run(Mode::Sales, true);
    EXPECT_TRUE(r.reset);
    EXPECT_EQ(r.total, 0);

    // Returns: asked first.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    // The default total is derived here too, giving -55000, so both the supply and the total are
    // negative.
    sale(42, kHead, QDate(2024, 5, 3), -50000, -5000);
    r = run(Mode::Sales, true);
    EXPECT_FALSE(r.reverseQuestion);  // a negative supply is below 10: zeros
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    // A supply of 20 passes the limit of 10 while the VAT of -50 brings the slip's total to -30.
    // That is how the reverse question can be reached at all here.
    sale(43, kHead, QDate(2024, 5, 3), 20, -50);
    r = run(Mode::Sales, true);
    EXPECT_TRUE(r.reverseQuestion);

    // The electronic form's total rule splits the total again.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    sale(44, kHead, QDate(2024, 5, 3), 12345, 1235);
    r = run(Mode::Sales, true);
    // 12345 + 1235 = 13580, and 13580 / 11 = 1234.5 and a little more rounds to 1235. The second
    // split must land on the same supply and VAT as the slip.
    EXPECT_EQ(r.total, 13580);
    EXPECT_EQ(r.vat, 1235);
    EXPECT_EQ(r.supply, 12345);
    EXPECT_EQ(r.message, QStringLiteral("[ 집계완료 ] 기간내의 자료를 집계완료 했습니다.."));
    // The request is written out because run leaves targetButtonShown at its default.
    ConsolidationRequest q;
    q.customerKey = kHead;
    q.from = QDate(2024, 5, 1);
    q.to = QDate(2024, 5, 31);
    q.invoiceKind = "1";
    q.electronic = true;
    q.targetButtonShown = false;  // run at once from the preview: no message
    EXPECT_TRUE(consolidate(h.conn(), q).message.isEmpty());
}

}  // namespace
