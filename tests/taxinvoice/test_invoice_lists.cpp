// Tax-invoice management: the lists and totals of both windows, the search,
// the take-back with its freed slips, the VAT clean-up and the half-year
// summary, on one fixture of issued and unissued rows.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/appenv.h"
#include "core/db/dberror.h"
#include "core/editrights.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/slips/slips.h"
#include "customers/test_hub_fixture.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "taxinvoice/invoicelists.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// Checks the invoice lists, totals, search, take-back, VAT clean-up and half-year summary against
// rows whose amounts are small enough to add by hand. Most tests share a fixture that refills the
// slip table, where each row is there to be included or left out for one reason such as its date,
// mark, serial, card amount or name. Results are reduced to slip keys and compared with expected
// key lists. The last two tests form a pair: the parent starts the child as a second process on
// its own server, then takes the invoice back. These two dates bound the period used by most list
// checks.
const QDate kFrom(2024, 4, 1), kTo(2024, 6, 30);

// One row of PANMAETOP in short form. Kinds 16 and 17 are paper sales and purchases, 18 and 19 the
// electronic ones. The invoice kind and slipKind are separate because an ordinary sale, slip kind
// 5, can carry an invoice mark of its own. Null pointers become SQL NULL, which the lists treat
// differently from "0".
struct Inv {
    int key, customer, kind;  // kind: SAEGUM_CODE_GUBUN
    const char* date;
    double supply, vat;
    const char* mark;  // SAEGUM_PRINT, nullptr for NULL
    const char* serial;
    const char* cash;  // NCACHE: "0", "5000", nullptr NULL
    int slipKind;      // JUNPU_GUBUN
    const char* name = "품목";
};

// Stores the total as supply plus VAT and links a paper invoice to itself: row 11 gets a total of
// 11000 and SAEGUM_PRINT_INT 11, while electronic row 21 gets 33000 and 0. The self link depends
// on slipKind, not on the invoice kind, so a sale with slipKind 5 starts without a link. The
// kind's text, though, follows the invoice kind.
void insert(db::Connection& c, const Inv& i) {
    c.execute(QStringLiteral(
                  "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                  "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, PANMAEDATE, TOPGITAN2, TOPGITAN1, PANMAEPAY, "
                  "SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, NCACHE, PANMAENAME, "
                  "LOGIN_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '관리자')"),
              {i.key, i.customer, i.slipKind, JunPu_GuBun_Code::text(i.kind), i.kind,
               QDate::fromString(QString::fromLatin1(i.date), Qt::ISODate), i.supply, i.vat,
               i.supply + i.vat, i.mark ? QVariant(QString::fromLatin1(i.mark)) : QVariant(),
               i.slipKind == 16 || i.slipKind == 17 ? i.key : 0,
               i.serial ? QVariant(QString::fromLatin1(i.serial)) : QVariant(),
               i.cash ? QVariant(QString::fromLatin1(i.cash).toDouble()) : QVariant(),
               QString::fromUtf8(i.name)});
}

class InvoiceLists : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"), {{"SAUPNO", "123-45-67890"}});
        // Customer 2 has a 13-digit resident number where customer 1 has a business number; the
        // number search and the half-year summary rely on the difference.
        h.addCustomer(2, QStringLiteral("다라상사"), {{"SAUPNO", "9001011234567"}});
        // Adding a row here changes the expected keys and sums in several tests below. Those
        // worked out by hand include the paper totals, the submission groups and the search
        // results.
        const Inv rows[] = {
            // paper sales and purchases
            {11, 1, 16, "2024-04-01", 10000, 1000, "1", nullptr, "0", 16},
            {12, 2, 16, "2024-06-30", 20000, 0, "1", nullptr, "0", 16},
            {13, 1, 17, "2024-05-05", 7000, 700, "1", nullptr, "0", 17},
            {14, 1, 16, "2024-07-01", 50000, 5000, "1", nullptr, "0", 16},    // day after
            {15, 1, 16, "2024-05-06", 1000, 100, "1", "V123", "0", 16},       // a serial
            {16, 1, 16, "2024-05-07", 1000, 100, "0", nullptr, "0", 16},      // not issued
            {17, 1, 16, "2024-05-08", 1000, 100, "False", nullptr, "0", 16},  // not issued
            {18, 1, 16, "2024-05-09", 3000, 300, "1", nullptr, "3300", 16},   // paper by card
            {19, 1, 16, "2024-05-10", 1000, 100, "1", nullptr, "0", 16, "전표작성중.."},
            // electronic sales and purchases
            {21, 1, 18, "2024-04-02", 30000, 3000, "1", "V1", "0", 18},
            {22, 2, 18, "2024-04-03", 40000, 0, "1", "V2", "44000", 18},  // card
            {23, 1, 19, "2024-04-04", 5000, 500, "1", nullptr, "0", 19},
            {24, 1, 18, "2024-04-05", 9000, 900, "1", "V3", nullptr, 18},  // NCACHE NULL
            {25, 1, 18, "2024-04-06", 9000, 900, "0", "V4", "0", 18},      // unmarked
        };
        for (const Inv& i : rows) insert(h.conn(), i);
    }
    // With no arguments this means the whole period with no further limit. Kind 1 is sales and 2
    // purchases, tax 1 is taxed and 2 exempt, and the name has to match a customer's name exactly.
    ListFilter filter(int kind = 0, int tax = 0, const QString& name = QString()) {
        ListFilter f;
        f.from = kFrom;
        f.to = kTo;
        f.kind = kind;
        f.tax = tax;
        f.name = name;
        return f;
    }
    // Keeps the order of the result rows, so a comparison with a key list also checks the sorting.
    static QList<int> keys(const db::QueryResult& r) {
        QList<int> out;
        const int c = r.indexOf(QStringLiteral("PANMAE_TOP_COUNT"));
        for (const db::Row& row : r.rows) out << row[size_t(c)].toInt();
        return out;
    }
    test::HubDb h;
};

TEST_F(InvoiceLists, PaperListAndItsTotals) {
    const db::QueryResult l = paperInvoiceList(h.conn(), kFrom, kTo);
    // The keys come in date order. Row 14 lies a day past the period, 15 has a serial, 16 and 17
    // are not marked as issued, and 19 still has the name of an unfinished slip. A card amount
    // does not keep 18 out.
    EXPECT_EQ(keys(l), (QList<int>{11, 13, 18, 12}));
    // The last argument names the kinds that count as sales; a row of any other kind goes to the
    // purchases. Sales supply is 10000 + 3000 + 20000 = 33000, and row 13 alone makes up the
    // purchases.
    const InvoiceTotals t = invoiceTotals(l, QStringLiteral("SAEGUM_CODE_GUBUN"), {"16"});
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.salesSupply, 33000);
    EXPECT_EQ(t.salesVat, 1300);
    EXPECT_EQ(t.purchaseTotal, 7700);
    // The net is purchases minus sales, 7000 - 33000, so a surplus of sales shows as a negative
    // amount.
    EXPECT_EQ(stripMoney(t.purchaseSupply - t.salesSupply, 1), QStringLiteral(" -26,000 "));
    EXPECT_EQ(stripCount(t.count), QStringLiteral(" 4 건"));
    // Only sales: the net is the negated sales.
    const db::QueryResult june = paperInvoiceList(h.conn(), QDate(2024, 6, 1), QDate(2024, 6, 30));
    const InvoiceTotals j = invoiceTotals(june, QStringLiteral("SAEGUM_CODE_GUBUN"), {"16"});
    EXPECT_EQ(j.purchaseTotal - j.salesTotal, -20000);
}

TEST_F(InvoiceLists, ElectronicDetailAndSubmissionLists) {
    // Each case runs one filter over all three pages. Row 22 has a card amount and moves from the
    // electronic page to the card page. Row 24, with a NULL amount, is on neither, and row 25 is
    // left out for its mark.
    struct Case {
        const char* what;
        int kind, tax;
        const char* name;
        QList<int> electronic, card, paper;
    } cases[] = {
        // The paper page has no serial line: 15 is there.
        {"all", 0, 0, "", {21, 23}, {22}, {11, 13, 15, 18, 12}},
        {"sales", 1, 0, "", {21}, {22}, {11, 15, 18, 12}},
        {"purchases", 2, 0, "", {23}, {}, {13}},
        {"taxed", 0, 1, "", {21, 23}, {}, {11, 13, 15, 18}},
        {"exempt", 0, 2, "", {}, {22}, {12}},
        {"purchases exempt by name", 2, 2, "가나상사", {}, {}, {}},
        {"an exact name", 0, 0, "가나상사", {21, 23}, {}, {11, 13, 15, 18}},
        {"a partial name", 0, 0, "가나", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListFilter f = filter(c.kind, c.tax, QString::fromUtf8(c.name));
        EXPECT_EQ(keys(detailList(h.conn(), f, DetailPage::Electronic)), c.electronic);
        EXPECT_EQ(keys(detailList(h.conn(), f, DetailPage::Card)), c.card);
        EXPECT_EQ(keys(detailList(h.conn(), f, DetailPage::Paper)), c.paper);
    }
    // The sales kind passed in depends on the page: 16 for paper, 18 for the other two. The pages
    // hold 2, 1 and 5 rows, which gives the count of 8.
    InvoiceTotals all;
    for (DetailPage p : {DetailPage::Electronic, DetailPage::Card, DetailPage::Paper})
        all +=
            invoiceTotals(detailList(h.conn(), filter(), p), QStringLiteral("SAEGUM_CODE_GUBUN"),
                          {p == DetailPage::Paper ? QStringLiteral("16") : QStringLiteral("18")});
    EXPECT_EQ(all.count, 8);
    EXPECT_EQ(all.salesSupply, 30000 + 40000 + 34000);
    EXPECT_EQ(all.purchaseSupply, 5000 + 7000);

    const db::QueryResult s = submissionList(h.conn(), filter());
    // Groups of kind text, kind and customer; card, NULL card, unfinished and
    // paper rows together. The groups carry the kinds' own texts ("매출세금",
    // "매입전자", …): the strip tells sales from purchases by the invoice kind.
    EXPECT_EQ(s.rows.size(), 6u);
    const InvoiceTotals st = submissionTotals(s);
    // Counts groups, not invoices: the six groups hold ten invoices.
    EXPECT_EQ(st.count, 6);
    // Paper sales add up to 35000 here against 34000 on the paper page, because the unfinished row
    // 19 is included. Row 24 with its NULL card amount adds the 9000.
    EXPECT_EQ(st.salesSupply, 30000 + 40000 + 9000 + 35000);
    EXPECT_EQ(st.salesVat, 3000 + 900 + 1500);
    EXPECT_EQ(st.salesTotal, 33000 + 40000 + 9900 + 36500);
    EXPECT_EQ(st.purchaseSupply, 12000);
    EXPECT_EQ(st.purchaseVat, 1200);
    EXPECT_EQ(st.purchaseTotal, 13200);
    // Only purchases: nothing counts as sales.
    const InvoiceTotals purchases = submissionTotals(submissionList(h.conn(), filter(2)));
    EXPECT_EQ(purchases.salesTotal, 0);
    EXPECT_EQ(purchases.purchaseTotal, 13200);
    for (const db::Row& r : s.rows) {
        // Column 1 is the invoice kind and column 2 the customer. Customer 1's paper sales are
        // rows 11, 15, 18 and 19.
        if (r[2].toInt() == 1 && r[1].toInt() == 16) {
            EXPECT_EQ(r[size_t(s.indexOf("COUNT"))].toInt(), 4);
        }
    }
}

TEST_F(InvoiceLists, SearchByItemNameAndNumber) {
    // Item 0 searches everything, 1 to 3 all, taxed and exempt sales, and 4 to 6 the same for
    // purchases. Name and number must both fit, so customer 1's name with customer 2's number
    // finds nothing. Spaces around the name are ignored, and a number that is one digit short does
    // not match.
    struct Case {
        int item;
        const char* name;
        const char* number;
        bool from;
        QList<int> keys;
    } cases[] = {
        {0, "", "", true, {11, 12, 13, 18}},
        {1, "", "", true, {11, 12, 18}},
        {2, "", "", true, {11, 18}},
        {3, "", "", true, {12}},
        {4, "", "", true, {13}},
        {5, "", "", true, {13}},
        {6, "", "", true, {}},
        {0, " 가나상사 ", "", true, {11, 13, 18}},
        {0, "가나상사", "123-45-67890", true, {11, 13, 18}},
        {0, "가나상사", "9001011234567", true, {}},
        // The number as typed, with hyphens or without, however it is stored.
        {0, "", "1234567890", true, {11, 13, 18}},
        {1, "", " 900101-1234567 ", true, {12}},
        {0, "", "123-45-6789", true, {}},
        {0, "", "' OR ''='", true, {}},
        {1, "", "", false, {11, 12, 14, 18}},  // no criterion: any date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        InvoiceSearch s;
        // Without a start date the end date does not limit the search either: row 14 of 1 July is
        // found although the end is 30 June. The item alone does not count as a criterion.
        if (c.from) s.from = kFrom;
        s.to = kTo;
        s.name = QString::fromUtf8(c.name);
        s.number = QString::fromLatin1(c.number);
        s.item = c.item;
        QList<int> got = keys(searchPaperInvoices(h.conn(), s));
        // The search's own order is not under test, so both sides are compared sorted.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.keys);
    }
    // An emptied end date: no bound on that side.
    InvoiceSearch open;
    open.from = kFrom;
    open.item = 1;
    EXPECT_TRUE(keys(searchPaperInvoices(h.conn(), open)).contains(14));
}

TEST_F(InvoiceLists, TakeBackByButtonKindAndUser) {
    // A paper sales invoice covering two sales, one of a branch.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN = 5, SAEGUM_PRINT = NULL, "
                       "SAEGUM_PRINT_INT = 11 WHERE PANMAE_TOP_COUNT IN (16, 17)"));
    // A slip carrying its own electronic mark.
    insert(h.conn(), {31, 1, 18, "2024-05-20", 1000, 100, "1", "V9", "0", 5});
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET HAISA_SANGHO_NAME = '영수', SS_GUBUN_S "
                       "= '세 금 계 산 서' WHERE PANMAE_TOP_COUNT = 31"));

    // A user without administrator rights is refused by the check and by the take-back itself, so
    // calling the latter directly does not get past the rule. The take-back further down finds
    // invoice 11 still there and frees both slips.
    session().administrator = false;
    session().userName = QStringLiteral("직원");
    EXPECT_EQ(takeBackRefusal(h.conn(), 11), rights::kNoRights);
    EXPECT_EQ(takeBackInvoice(h.conn(), 11, TakeBackButton::PaperWindow).refusal,
              rights::kNoRights);
    EXPECT_EQ(takeBackRefusal(h.conn(), 999), kNoRowsMessage);
    // The session is shared by the whole process, and the take-backs below need the rights back.
    session().administrator = true;
    session().userName = QStringLiteral("관리자");

    const TakeBackResult paper = takeBackInvoice(h.conn(), 11, TakeBackButton::PaperWindow);
    EXPECT_TRUE(paper.deleted);
    // The invoice row also links to its own key, but it is deleted and not counted as freed; the
    // two are slips 16 and 17.
    EXPECT_EQ(paper.freed, 2);
    for (int slip : {16, 17})
        EXPECT_EQ(h.conn()
                      .select(QStringLiteral("SELECT SAEGUM_PRINT, SAEGUM_PRINT_INT FROM "
                                             "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                              {slip})
                      .rows[0],
                  (db::Row{QStringLiteral("0"), 0}));
    // A purchase invoice whose link is its own key but frees nothing else.
    EXPECT_EQ(takeBackInvoice(h.conn(), 13, TakeBackButton::PaperPage).freed, 0);

    const TakeBackResult slip = takeBackInvoice(h.conn(), 31, TakeBackButton::PaperPage);
    // The sale itself must survive, so the row is kept and its invoice fields are emptied. The
    // mark becomes "False", one of the values the lists read as not issued.
    EXPECT_FALSE(slip.deleted);
    const db::Row r = h.conn()
                          .select(QStringLiteral("SELECT SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                                                 "HAISA_SANGHO_NAME, SS_GUBUN_S, TOP_SG_SERIALNUM "
                                                 "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 31"))
                          .rows[0];
    EXPECT_EQ(r[0].toString(), QStringLiteral("False"));
    // Starts at 1 because column 0 is the mark, which is reset to a text and not to NULL.
    for (int c = 1; c < 5; ++c) EXPECT_TRUE(r[size_t(c)].isNull()) << c;
    // A kind-18 invoice row stays, unmarked, out of the lists.
    takeBackInvoice(h.conn(), 21, TakeBackButton::ElectronicPage);
    EXPECT_FALSE(keys(detailList(h.conn(), filter(), DetailPage::Electronic)).contains(21));
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                         "PANMAE_TOP_COUNT = 21"))
                  .toInt(),
              1);
}

// Makes the database refuse the delete and checks that the freeing of the slips is undone with it.
// If the two steps were saved separately, slips 16 and 17 would be free while invoice 11 still
// stood.
TEST_F(InvoiceLists, AFailedDeleteLeavesEverySlipCovered) {
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT_INT = 11 WHERE "
                       "PANMAE_TOP_COUNT IN (16, 17)"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1' WHERE "
                       "PANMAE_TOP_COUNT IN (16, 17)"));
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_DEL 'refused'"));
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_DEL FOR PANMAETOP BEFORE DELETE AS BEGIN EXCEPTION "
                       "E_TEST_DEL; END"));
    // Drops statements prepared before the trigger existed, so the take-back prepares its delete
    // against the changed table.
    h.conn().clearStatementCache();
    EXPECT_ANY_THROW(takeBackInvoice(h.conn(), 11, TakeBackButton::PaperWindow));
    // The three rows are the invoice, which links to itself, and its two covered slips.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                         "SAEGUM_PRINT_INT = 11 AND SAEGUM_PRINT = '1'"))
                  .toInt(),
              3);
}

TEST_F(InvoiceLists, TheCleanUpZeroesTheVatOfExemptRowsOnly) {
    insert(h.conn(), {41, 1, 16, "2013-03-01", 100000, 10000, "1", nullptr, "0", 16});
    insert(h.conn(), {42, 1, 16, "2013-03-02", 100000, 10000, "1", nullptr, "0", 16});
    insert(h.conn(), {43, 1, 16, "2013-08-01", 100000, 10000, "1", nullptr, "0", 16});
    // Lowers the total to the supply, which is how an exempt row with leftover VAT looks: 100000
    // in all, yet 10000 stored as VAT. Row 42 keeps its total of 110000 and counts as taxed.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 100000 WHERE "
                       "PANMAE_TOP_COUNT IN (41, 43)"));
    std::vector<int> listed;
    for (int k : keys(paperInvoiceList(h.conn(), kCleanUpFrom, kCleanUpTo))) listed.push_back(k);
    EXPECT_EQ(listed, (std::vector<int>{41, 42}));
    // The clean-up gets both listed keys and changes just row 41. Row 43 has the same amounts as
    // 41 but lies outside the period, so it was never listed and keeps its VAT.
    EXPECT_EQ(cleanUpExemptVat(h.conn(), listed), 1);
    auto vat = [&](int k) {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOPGITAN1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {k})
            .toDouble();
    };
    EXPECT_EQ(vat(41), 0);
    EXPECT_EQ(vat(42), 10000);
    EXPECT_EQ(vat(43), 10000);
}

TEST_F(InvoiceLists, HalfYearSummaryLinesCardsAndLabels) {
    test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAETOP"));
    // Gives twelve customers one invoice of 100000 plus 10000 VAT each. Customers 1 and 2 come
    // from the fixture, the rest are added here. The two-digit names make the order by name equal
    // the order by key, so customer c is on line c - 1. Customer 5 gets an empty number.
    for (int c = 1; c <= 12; ++c) {
        if (c > 2)
            h.addCustomer(
                c, QStringLiteral("상사%1").arg(c, 2, 10, QLatin1Char('0')),
                {{"SAUPNO",
                  c == 5 ? QString()
                         : QStringLiteral("1%1-45-67890").arg(c % 10, 2, 10, QLatin1Char('0'))}});
        insert(h.conn(), {100 + c, c, 16, "2024-03-10", 100000, 10000, "1", nullptr, "0", 16});
    }
    // Card payments of customers sorting third and eleventh by name.
    for (int c : {4, 11})
        insert(h.conn(), {200 + c, c, 0, "2024-04-10", 0, 0, "0", nullptr, "110000", 3});
    std::optional<HalfYearSummary> s =
        halfYearSummary(h.conn(), QDate(2024, 1, 1), QDate(2024, 6, 30), false, false);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->lines.size(), 12u);
    // Names: 가나상사, 다라상사, 상사03, 상사04, ...
    EXPECT_EQ(s->lines[3].name, QStringLiteral("상사04"));
    // The customer keeps a line although nothing is left on it, and the invoice is no longer
    // counted.
    EXPECT_EQ(s->lines[3].count, 0);
    EXPECT_EQ(s->lines[3].supply, 0);
    EXPECT_EQ(s->lines[3].vat, 0);
    EXPECT_EQ(s->lines[10].name, QStringLiteral("상사11"));
    EXPECT_EQ(s->lines[10].supply, 0);
    EXPECT_EQ(s->lines[2].supply, 100000);
    EXPECT_EQ(s->lines[4].gubun, QStringLiteral("주민No"));  // an empty number
    EXPECT_EQ(s->lines[1].gubun, QStringLiteral("주민No"));  // a resident number
    // Customers 2 and 5 have no business number. Of the ten others, 4 and 11 were cancelled out by
    // card payments, which leaves eight invoices and 800000.
    EXPECT_EQ(s->title.residentCustomers, 2);
    EXPECT_EQ(s->title.businessCustomers, 10);
    EXPECT_EQ(s->title.businessSupply, 800000);
    EXPECT_EQ(s->title.businessCount, 8);
    EXPECT_EQ(s->title.period, QStringLiteral("( 2024  년  1  기  )"));
    // A business number stored as ten digits counts as a business; a
    // malformed one does not, whatever its fourth character.
    for (const auto& [number, business] :
         {std::pair{"123-45-67890", true}, std::pair{"1234567890", true},
          std::pair{"800101-1234567", false}, std::pair{"", false}, std::pair{"123-45-6789", false},
          std::pair{"123 45 67890", false}})
        EXPECT_EQ(businessNumber(QString::fromLatin1(number)), business) << number;

    // Seven customers: ten lines, three blank.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE GOGAEKCOUNT > 7"));
    s = halfYearSummary(h.conn(), QDate(2024, 1, 1), QDate(2024, 6, 30), false, true);
    ASSERT_EQ(s->lines.size(), 10u);
    // Index 7 is the first line after the seven customers. Blank lines are still numbered, so the
    // last one carries 10.
    EXPECT_TRUE(s->lines[7].blank);
    EXPECT_EQ(s->lines[9].number, 10);
    EXPECT_FALSE(halfYearSummary(h.conn(), QDate(2024, 1, 1), QDate(2024, 6, 30), true, true));
    // The half year follows the start date: March gives the first half although the range runs to
    // the end of August.
    s = halfYearSummary(h.conn(), QDate(2024, 3, 1), QDate(2024, 8, 31), false, true);
    EXPECT_EQ(s->title.period, QStringLiteral("( 2024  년  1  기  )"));
    // Moves every remaining slip to July so that the second half has rows to sum.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '2024-07-10'"));
    s = halfYearSummary(h.conn(), QDate(2024, 7, 1), QDate(2024, 12, 31), false, true);
    // The spacing is part of the expected text: the second half has two spaces after the bracket
    // where the first half has one.
    EXPECT_EQ(s->title.period, QStringLiteral("(  2024  년  2  기  )"));
}

// ---- two PCs: a change made after the list was built survives a take-back ------------------

// The other PC may change what the invoice does not hold (the slip's text),
// not the card amount it summed.
TEST(TakeBackChild, ChangeTheCardAmount) {
    // Runs in the second process while slip 16 is already covered by invoice 11, which is why the
    // change of its card amount is refused. The connection must still be usable after that
    // refusal, since the text change follows on it.
    test::ChildPc child("VIMBO_TAKEBACK_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by TakeBackOnTwoPcs";
    EXPECT_THROW(child.conn().execute(QStringLiteral(
                     "UPDATE PANMAETOP SET NCACHE = 7777 WHERE PANMAE_TOP_COUNT = 16")),
                 db::HeldSlipError);
    child.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '다른PC' WHERE PANMAE_TOP_COUNT = 16"));
}

// Builds a list, lets the other process change a covered slip, then takes the invoice back. The
// take-back must write the invoice marks alone and not put back the slip's earlier values.
TEST(TakeBackOnTwoPcs, AnotherPcsChangeSurvives) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("TAKEBACK.FDB");
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    TDM1 dm;
    // DM1 is a global pointer to this local object, so it is reset at the end of the test before
    // the object goes away.
    DM1 = &dm;
    db::Connection& c = *dm.pFIBDatabase1;
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    session().administrator = true;
    test::insertCustomer(c, 1, QStringLiteral("가나상사"));
    insert(c, {11, 1, 16, "2024-04-01", 10000, 1000, "1", nullptr, "0", 16});
    insert(c, {16, 1, 16, "2024-04-02", 1000, 100, "1", nullptr, "0", 5});
    // Covers sale 16 with invoice 11 before the child starts; its NULL mark also keeps it off the
    // paper list, which therefore has one row.
    test::executeAsInvoicePath(
        c, QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = 11 WHERE "
                          "PANMAE_TOP_COUNT = 16"));
    const db::QueryResult list = paperInvoiceList(c, kFrom, kTo);  // built before the change
    ASSERT_EQ(list.rows.size(), 1u);
    std::vector<std::unique_ptr<QProcess>> pcs;
    // The test name and the environment prefix must both match the child test above, or the second
    // process will not run it as a child.
    pcs.push_back(test::startChildPc(QStringLiteral("TakeBackChild.ChangeTheCardAmount"),
                                     "VIMBO_TAKEBACK_CHILD", database, server.password(), {}));
    ASSERT_TRUE(pcs.back());
    test::expectChildPcsSucceed(pcs);
    // Receives the invoice's key and not the list, so it has to work from the rows as they are
    // stored now.
    takeBackInvoice(c, 11, TakeBackButton::PaperWindow);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT PANMAENAME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 16"))
            .toString(),
        QStringLiteral("다른PC"));
    // Still the amount the parent inserted, as the child's attempt to write 7777 was refused.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT NCACHE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 16"))
                  .toDouble(),
              0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE "
                                      "PANMAE_TOP_COUNT = 16"))
                  .toString(),
              QStringLiteral("0"));
    DM1 = nullptr;
}

}  // namespace
