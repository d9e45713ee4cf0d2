// Month-end batch issue: the list of groups, the paper save with its marks,
// and the electronic send through the stand-in agent.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/appenv.h"
#include "core/db/fbconnection.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/schema/statistics.h"
#include "customers/test_hub_fixture.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "support/duewalks.h"
#include "support/fbserver.h"
#include "taxinvoice/batchissue.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// The first two and the fourth customer form one group with kHead as head office, while kOther
// stands alone. That lets a test tell a sum over a customer from a sum over its group.
constexpr int kHead = 1, kBranch = 2, kOther = 3, kBranch2 = 4;
// Both ends of the period count as inside it: the list test has sales on 1 and 31 March that must
// be summed and one on 1 April that must not. The issue date is the period's last day unless a
// case sets a later one.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31), kIssue(2024, 3, 31);

// Writes a sale slip (kind 5) and its lines. Supply goes to TOPGITAN2, VAT to TOPGITAN1, and their
// sum to both TOP_PANMAE_PAY and PANMAEPAY. The mark is a QVariant so that a test can store NULL,
// which stands for a covered slip. Line keys are key * 10 + n, so slip 11 with two lines takes 111
// and 112; a slip with ten or more lines runs into the key range of the next slip number, which
// must then stay unused.
void addSale(db::Connection& c, int key, int customer, int head, const QDate& date, double supply,
             double vat, const QString& vatMode, const QVariant& mark, int lines = 1,
             const QString& product = QString()) {
    c.execute(QStringLiteral(
                  "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
                  "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
                  "PANMAEPAY, TOPGITAS3, SAEGUM_PRINT) VALUES (?, ?, ?, 5, '판 매', ?, ?, ?, ?, "
                  "?, ?, ?)"),
              {key, customer, head, date, supply, vat, supply + vat, supply + vat, vatMode, mark});
    // The lines of a slip an invoice may already hold, as its issue found them.
    for (int n = 1; n <= lines; ++n)
        test::executeAsInvoicePath(
            c,
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, "
                           "SB_GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {key * 10 + n, key, n,
             product.isEmpty() ? QStringLiteral("상품%1-%2").arg(key).arg(n) : product, date,
             customer, head});
}

// Shared ground of the list, save and send tests: one head office with two branches, one unrelated
// customer, and helpers that write slips or read back how an issue marked them.
class BatchIssue : public ::testing::Test {
  protected:
    // The head office's number is stored with hyphens and the branches' without, so both spellings
    // are present. Both key counters are raised to 1000, above the slip keys the tests choose by
    // hand, so that a key drawn from them for an invoice or a history row does not meet one
    // already used.
    void SetUp() override {
        customer(kHead, "본사상사", 1, kHead, "123-45-67890");
        customer(kBranch, "지사상사", 2, kHead, "2234567890");
        customer(kBranch2, "지사둘", 2, kHead, "3234567890");
        customer(kOther, "남남상사", 1, kOther, "987-65-43210");
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME IN ('PANMAETOP', "
            "'TOP_SG_HISTORY')"));
    }
    // The category depends on the key: kOther gets one value and the other customers another, so a
    // category filter has exactly one of the four customers to find.
    void customer(int key, const char* name, int level, int head, const char* saupno) {
        h.addCustomer(
            key, QString::fromUtf8(name),
            {{"GG_SG_GG_N", level},
             {"GG_SG_M_GOGAEKCOUNT", head},
             {"SAUPNO", QString::fromLatin1(saupno)},
             {"GOGUBUN_S", key == kOther ? QStringLiteral("도매") : QStringLiteral("소매")},
             {"NAME2", QStringLiteral("buyer%1@example.com").arg(key)}});
    }
    // Works out the head office from the customer: kOther is its own, anything else is put under
    // kHead. It therefore suits the four customers made in SetUp; a customer with another key
    // would get its slips booked under kHead.
    void sale(int key, int customer, const QDate& date, double supply, double vat,
              const QString& vatMode = QStringLiteral("세별도"), const QVariant& mark = "0",
              int lines = 1) {
        const int head = customer == kOther ? kOther : kHead;
        addSale(h.conn(), key, customer, head, date, supply, vat, vatMode, mark, lines);
    }
    // A collection (kind 3) carries one amount in IBGUM_PAY1 and has no supply, VAT or VAT mode.
    // Mode 1 lists these and has to split the amount itself, for example 110000 into 100000 and
    // 10000.
    void collection(int key, int customer, const QDate& date, double amount) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                           "IBGUM_PAY1, SAEGUM_PRINT) VALUES (?, ?, ?, 3, '수 금', ?, ?, '0')"),
            {key, customer, customer == kOther ? kOther : kHead, date, amount});
    }
    // The name, the category and the exclusion of issued slips stay at the defaults of
    // BatchRequest; a test that needs others sets them on the returned copy.
    BatchRequest request(int mode = 0, bool electronic = false) {
        BatchRequest q;
        q.from = kFrom;
        q.to = kTo;
        q.issueDate = kIssue;
        q.mode = mode;
        q.electronic = electronic;
        return q;
    }
    int count(const QString& sql, const db::Params& p = {}) {
        return h.conn().scalar(sql, p).toInt();
    }
    // Returns the word NULL for a NULL mark, because QVariant would turn it into an empty string
    // and a covered slip could not be told from one with an empty mark.
    QString mark(int slip) {
        const QVariant v = h.conn().scalar(
            QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {slip});
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    // The key of the invoice that covers the slip. A NULL column converts to 0, so 0 reads as not
    // covered.
    int coveredBy(int slip) {
        return h.conn()
            .scalar(
                QStringLiteral("SELECT SAEGUM_PRINT_INT FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                {slip})
            .toInt();
    }

    // GoogleTest builds a new fixture object for each test, so slips written by one test are not
    // carried to the next through this member.
    test::HubDb h;
};

// Gives the first row of the customer, or nullptr. A null vatMode accepts any mode, while an empty
// but non-null one has to match; QString treats null and empty as equal in ==, so "" also finds a
// row whose mode is null. The pointer leads into l.rows, so the list must outlive it and must not
// be changed while it is used.
const BatchRow* rowOf(const BatchList& l, int customer, const QString& vatMode = QString()) {
    for (const BatchRow& r : l.rows)
        if (r.customerKey == customer && (vatMode.isNull() || r.vatMode == vatMode)) return &r;
    return nullptr;
}

// One set of slips is listed under eleven requests, so a slip's mark, date, kind and VAT mode each
// have to decide whether it takes part. The trap slips have large amounts: 90000 on the day after
// the period, 70000 covered and 80000 issued would show at once in a sum of 30000.
TEST_F(BatchIssue, TheListByModeMarkNameAndCategory) {
    // With slip 12 this makes the taxed group of kHead: 10000 + 20000 = 30000. The item text
    // counts the lines of slips 11, 12 and 14, 2 + 3 + 1 = 6, hence the first name and five more.
    // Slip 15, marked "1", adds no line to the text even when issued slips are summed.
    sale(11, kHead, QDate(2024, 3, 1), 10000, 1000, "세별도", "0", 2);
    sale(12, kHead, QDate(2024, 3, 31), 20000, 2000, "세별도", "False", 3);
    sale(13, kHead, QDate(2024, 4, 1), 90000, 9000);                         // the day after
    sale(14, kHead, QDate(2024, 3, 10), 70000, 7000, "세별도", QVariant());  // covered
    sale(15, kHead, QDate(2024, 3, 11), 80000, 8000, "세별도", "1");         // issued
    // An exempt slip without lines. In mode 0 the item text is taken over the customer's slips of
    // both VAT modes and still names slip 11; in mode 3 this slip is alone, so the fixed text for
    // a missing item appears.
    sale(16, kHead, QDate(2024, 3, 12), 5000, 0, "면세", "0", 0);
    sale(17, kBranch, QDate(2024, 3, 5), 3000, 300, "세별도", "0", 1);
    sale(18, kOther, QDate(2024, 3, 6), 4000, 0, "영세", "0", 1);
    // Amounts that do not divide evenly by 11. 100005 / 11 is 9091.36, giving VAT 9091 and supply
    // 90914 on paper. 100010 / 11 is 9091.82, which the electronic list rounds to 9092, leaving
    // 90918; cutting the fraction off would give 9091.
    collection(21, kOther, QDate(2024, 3, 7), 100005);
    collection(22, kHead, QDate(2024, 3, 8), 100010);

    // The groups value is compared with the list's own count, which can exceed the number of rows.
    // Electronically it is 7: three customers of the head-office group times two VAT modes, plus
    // kOther, although the branches get no rows.
    struct Case {
        const char* what;
        int mode;
        bool exclude;
        bool electronic;
        const char* name;
        const char* category;
        int groups;
        // customer, VAT mode, supply, VAT, total, item ("" none expected)
        std::vector<std::tuple<int, const char*, double, double, double, const char*>> rows;
    } cases[] = {
        {"mode 0 ticked: both ends, False summed, NULL and 1 not, two VAT modes",
         0,
         true,
         false,
         "",
         "",
         4,
         {{kHead, "세별도", 30000, 3000, 33000, "상품11-1 외 5건"},
          {kHead, "면세", 5000, 0, 5000, "상품11-1 외 5건"},
          {kBranch, "세별도", 3000, 300, 3300, "상품17-1"},
          {kOther, "영세", 4000, 0, 4000, "상품18-1"}}},
        {"mode 0 unticked: every mark summed",
         0,
         false,
         false,
         "",
         "",
         4,
         {{kHead, "세별도", 180000, 18000, 198000, "상품11-1 외 5건"}}},
        {"mode 1 truncates the VAT",
         1,
         true,
         false,
         "남남상사",
         "",
         1,
         {{kOther, "", 90914, 9091, 100005, "물품 일괄 외."}}},
        {"mode 1 electronic rounds it",
         1,
         true,
         true,
         "본사상사",
         "",
         1,
         {{kHead, "", 90918, 9092, 100010, "물품 일괄 외."}}},
        {"mode 2 taxed only",
         2,
         true,
         false,
         "",
         "",
         2,
         {{kHead, "세별도", 30000, 3000, 33000, "상품11-1 외 5건"}}},
        {"mode 3 exempt only",
         3,
         true,
         false,
         "",
         "",
         1,
         {{kHead, "면세", 5000, 0, 5000, "물품 일괄 외."}}},
        {"mode 4 zero-rated only",
         4,
         true,
         false,
         "",
         "",
         1,
         {{kOther, "영세", 4000, 0, 4000, "상품18-1"}}},
        {"a category", 0, true, false, "", "도매", 1, {{kOther, "영세", 4000, 0, 4000, ""}}},
        {"an unknown name", 0, true, false, "없는상사", "", 0, {}},
        // Every customer of a head-office group is joined with the group's slips.
        {"electronic: the head office sums its branch",
         0,
         true,
         true,
         "",
         "",
         7,
         {{kHead, "세별도", 33000, 3300, 36300, "상품11-1 외 6건"}}},
        {"electronic: a branch's exact name lists nothing", 0, true, true, "지사상사", "", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRequest q = request(c.mode, c.electronic);
        q.excludeIssued = c.exclude;
        q.name = QString::fromUtf8(c.name);
        q.category = QString::fromUtf8(c.category);
        const BatchList l = buildBatchList(h.conn(), q);
        EXPECT_EQ(l.groups, c.groups);
        // No expected rows means that the list must be empty. Otherwise just the named rows are
        // looked up, and an extra one would show through the group count alone.
        if (c.rows.empty()) {
            EXPECT_TRUE(l.rows.empty());
        }
        for (const auto& [cust, vatMode, supply, vat, total, item] : c.rows) {
            const BatchRow* r = rowOf(l, cust, QString::fromUtf8(vatMode));
            // Has to be an ASSERT: it leaves the test when the row is missing, before the lines
            // below dereference the pointer.
            ASSERT_TRUE(r) << cust << " " << vatMode;
            EXPECT_EQ(r->supply, supply);
            EXPECT_EQ(r->vat, vat);
            EXPECT_EQ(r->total, total);
            // An empty item in the table means that the case makes no statement about it, not that
            // the text should be empty.
            if (*item) {
                EXPECT_EQ(r->item, QString::fromUtf8(item));
            }
            EXPECT_FALSE(r->ticked);
        }
    }
    // The electronic list has no branch rows.
    const BatchList e = buildBatchList(h.conn(), request(0, true));
    EXPECT_EQ(rowOf(e, kBranch), nullptr);
}

// The whole list, every column in its order, on slips that tell apart a
// grouping by customer from one by the customers' texts, the period's ends,
// the marks and the item text's first slip and line count.
class BatchWholeList : public BatchIssue {
  protected:
    // The order matters. Slips are written first, then some customers' texts are changed, so the
    // list must read the customer as it is now. The due walk comes after the last slip, and the
    // receivables are set after the walk because they are what rowText compares.
    void SetUp() override {
        BatchIssue::SetUp();
        // Three customers of one name, two of them of one category too.
        fullCustomer(31, "같은상사", "소매");
        fullCustomer(32, "같은상사", "소매");
        fullCustomer(33, "같은상사", "도매");
        fullCustomer(34, "가나상사", "소매");
        // 31: a covered slip first in the period (the item text counts it,
        // the list does not), two slips of one day, every kind of VAT mode,
        // an issued slip, the days either side, a purchase.
        own(106, 31, QDate(2024, 3, 1), 6000, 600, "세별도", QVariant(), 2);
        // Customer 31 has 10 lines that count: 2 + 4 + 1 + 0 + 1 + 2 on slips 106 and 100 to 104.
        // Slip 106 has the highest key of these but the earliest date, so a text that starts with
        // its first line proves the order is by date. Mode 2 drops the single line of slip 103 and
        // counts 9.
        own(100, 31, QDate(2024, 3, 5), 4000, 400, "세별도", "0", 4);
        own(101, 31, QDate(2024, 3, 5), 1000, 100, "세별도", "0", 1, "자유입력 메모");
        own(102, 31, QDate(2024, 3, 9), 2000, 0, "면세", "0", 0);
        // A NULL VAT mode and the empty one on the next slip form two groups. Mode 2 keeps the
        // empty mode and leaves out the NULL one.
        own(103, 31, QDate(2024, 3, 10), 3000, 300, QVariant(), "0", 1);
        own(104, 31, QDate(2024, 3, 11), 5000, 500, "", "0", 2);
        // The issued slip enters the sum only when issued ones are asked for: 4000 + 1000 + 7000,
        // plus the covered 6000, gives the 18000 of that case. Its three lines stay out of the
        // item count in both cases.
        own(105, 31, QDate(2024, 3, 2), 7000, 700, "세별도", "1", 3);
        own(107, 31, QDate(2024, 2, 29), 8000, 800, "세별도", "0", 5);
        own(108, 31, QDate(2024, 4, 1), 9000, 900, "세별도", "0", 1);
        // A purchase inside the period with a taxed mode and mark '0'. Its kind, 6, is the one
        // thing that keeps it out of the taxed sum, which would otherwise be 5100 instead of 5000.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
            "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
            "TOPGITAS3, SAEGUM_PRINT) VALUES (109, 31, 31, 6, '구 매', '2024-03-03', 100, 10, "
            "110, '세별도', '0')"));
        // Completes the covered state that an issue leaves behind: a NULL mark together with the
        // key of a covering invoice.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT_INT = 900 WHERE "
                           "PANMAE_TOP_COUNT = 106"));
        // 32: the first slip's first line belongs to another customer: it
        // names the item but is not counted.
        own(111, 32, QDate(2024, 3, 31), 1500, 150, "세별도", "0", 1);
        own(112, 32, QDate(2024, 3, 31), 2500, 0, "영세", "0", 3);
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, "
            "PANMAEDATE, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT) VALUES (1110, 111, 0, '남의줄', "
            "'2024-03-31', 33, 33)"));
        // 33: many lines, marked "False".
        own(121, 33, QDate(2024, 3, 15), 12000, 1200, "세별도", "False", 12);
        // 34: a line without a name; the customer's texts change after its slips.
        own(131, 34, QDate(2024, 3, 20), 3500, 350, "세별도", "0", 2);
        // The first line exists but has no name, so the text falls back to the fixed item name and
        // still counts the second line as one more.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = NULL WHERE PANMAE_COUNT = 1311"));
        // After this the customer sorts by its new name and is found under its new category,
        // although its slip was written before the change.
        h.conn().execute(QStringLiteral(
            "UPDATE GOGAEK SET GOGAEKNAME = '하하상사', TEL1 = '031-000-0000', GOGUBUN_S = "
            "'도매' WHERE GOGAEKCOUNT = 34"));
        // The other customer's group has its invoice of the issue date.
        sale(141, kOther, QDate(2024, 3, 6), 4000, 0, "영세", "0", 1);
        // Same customer, date and amount as the group of slip 141, so that row is hidden while
        // issued ones are excluded, yet it still counts as a group. With the later issue date the
        // invoice no longer applies and the row appears.
        invoice(142, 3, QDate(2024, 3, 31), 4000, QVariant(), 4000, 4000);
        // Invoices of a later issue date: 32's zero-rated group on paper, 31's
        // group without a VAT mode as the first row of its head office and total.
        invoice(144, 32, QDate(2024, 4, 5), 2500, 0, 2500, 0);
        // Holds nothing but the total 3300, and hides the group in the electronic list alone.
        // Invoice 144 is its opposite: it has the pay and supply of 2500 but a total of 0, and
        // hides its group in the paper list alone. The two cases issued on a later day depend on
        // this difference.
        invoice(143, 31, QDate(2024, 4, 5), QVariant(), QVariant(), QVariant(), 3300);
        // A slip of no customer.
        addSale(h.conn(), 151, 99, 99, QDate(2024, 3, 7), 100, 10, QStringLiteral("세별도"),
                QStringLiteral("0"), 1);
        // A head office and its branch.
        sale(161, kHead, QDate(2024, 3, 4), 10000, 1000, "세별도", "0", 2);
        sale(162, kBranch, QDate(2024, 3, 8), 20000, 2000, "세별도", "0", 3);
        collection(171, kBranch, QDate(2024, 3, 9), 110000);
        collection(172, kOther, QDate(2024, 3, 1), 55000);
        // The shop as the program's writer leaves it, the receivables as
        // stored: nothing due, so the list shows what is stored.
        test::writeEveryDueWalk(h.conn());
        // Puts the known amounts back after the walk, such as 31000.5 for customer 31. The half is
        // exact in binary, so rowText may compare without a tolerance, and it would expose a
        // conversion to a whole number.
        h.conn().execute(QStringLiteral(
            "UPDATE GOGAEK SET TOTALMISUPAY = GOGAEKCOUNT * 1000 + 0.5 WHERE GOGAEKCOUNT IN "
            "(31, 32, 33, 34)"));
    }
    // A paper invoice (kind 16) of the customer, its own head office.
    void invoice(int key, int customer, const QDate& date, const QVariant& pay, const QVariant& vat,
                 const QVariant& supply, const QVariant& total) {
        // The amounts are variants because the cases need NULL in single columns; which column
        // holds the amount decides which of the two lists recognises the invoice.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, PANMAEPAY, "
                           "TOPGITAN1, TOPGITAN2, TOP_PANMAE_PAY, SAEGUM_PRINT) VALUES (?, ?, ?, "
                           "16, ?, ?, ?, ?, ?, '1')"),
            {key, customer, customer, date, pay, vat, supply, total});
    }
    // Fills each text column with its own name and the customer's key, such as TEL1-31. A value
    // shown in the wrong column or taken from another customer of the same name then fails the
    // comparison in rowText.
    void fullCustomer(int key, const char* name, const char* category) {
        QVariantMap c{{"GG_SG_GG_N", 1},
                      {"GG_SG_M_GOGAEKCOUNT", key},
                      {"GOGUBUN_S", QString::fromUtf8(category)},
                      {"TOTALMISUPAY", key * 1000 + 0.5}};
        for (const char* column :
             {"TEL1", "TEL2_NO", "SAUPNO", "SAUPNAME", "UPTAE", "JONGMUK", "GITA1", "GO_JUMIN_NO",
              "ADDR1", "ADDR2", "NAME2", "DAMDANGNAME_S"})
            c.insert(QString::fromLatin1(column),
                     QStringLiteral("%1-%2").arg(QLatin1String(column)).arg(key));
        h.addCustomer(key, QString::fromUtf8(name), c);
    }
    // Like addSale, but the customer is its own head office and the VAT mode may be NULL. A given
    // product name is used for every line of the slip; without one each line gets a name made of
    // slip and line number.
    void own(int key, int customer, const QDate& date, double supply, double vat,
             const QVariant& vatMode, const QVariant& mark, int lines, const char* product = "") {
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
                "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
                "PANMAEPAY, TOPGITAS3, SAEGUM_PRINT) VALUES (?, ?, ?, 5, '판 매', ?, ?, ?, ?, "
                "?, ?, ?)"),
            {key, customer, customer, date, supply, vat, supply + vat, supply + vat, vatMode,
             mark});
        for (int n = 1; n <= lines; ++n)
            test::executeAsInvoicePath(
                h.conn(),
                QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                               "S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, "
                               "SB_GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {key * 10 + n, key, n,
                 *product ? QString::fromUtf8(product)
                          : QStringLiteral("상품%1-%2").arg(key).arg(n),
                 date, customer, customer});
    }
    // A row as "VAT mode|customer|supply|VAT|total|item"; its customer's
    // columns checked against the customer's row as it is now.
    QString rowText(const BatchRow& r) {
        // Reads the customer again at the time of the check, so the row is compared with the
        // current texts and not with those from when its slips were written.
        const db::QueryResult g = h.conn().select(
            QStringLiteral("SELECT GOGAEKNAME, GOGUBUN_S, TEL1, TEL2_NO, TOTALMISUPAY, SAUPNO, "
                           "SAUPNAME, UPTAE, JONGMUK, GITA1, GO_JUMIN_NO, ADDR1, ADDR2, NAME2, "
                           "DAMDANGNAME_S FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
            {r.customerKey});
        // An ASSERT cannot be used here, since GoogleTest allows it only in functions returning
        // void. The failure is recorded and the if below guards the access to the first row.
        EXPECT_EQ(g.rows.size(), 1u) << r.customerKey;
        if (g.rows.size() == 1) {
            const db::Row& c = g.rows[0];
            const QVariantMap v = batchRowValues(r);
            // The position links the two sides: entry i is compared with column i of the SELECT
            // above, so both lists must change together. The last one differs in name, DAMDANGNAME
            // in the row's values and DAMDANGNAME_S in the table.
            const char* columns[] = {"GOGAEKNAME",  "GOGUBUN_S", "TEL1",  "TEL2_NO", "TOTALMISUPAY",
                                     "SAUPNO",      "SAUPNAME",  "UPTAE", "JONGMUK", "GITA1",
                                     "GO_JUMIN_NO", "ADDR1",     "ADDR2", "NAME2",   "DAMDANGNAME"};
            for (size_t i = 0; i < std::size(columns); ++i) {
                // A name missing from the map yields an invalid QVariant, which reads as empty
                // text and fails against the filled columns of customers 31 to 34.
                const QVariant shown = v.value(QString::fromLatin1(columns[i]));
                if (i == 4)  // the receivable, NULL shown as 0
                    EXPECT_EQ(shown.toDouble(), c[int(i)].toDouble()) << r.customerKey;
                else
                    EXPECT_EQ(shown.toString(), c[int(i)].toString())
                        << r.customerKey << " " << columns[i];
            }
        }
        EXPECT_FALSE(r.ticked);
        EXPECT_TRUE(r.slipNumber.isEmpty());
        // An absent VAT mode and an empty VAT are written as NULL so that they differ from "" and
        // 0. The branch number is added only when there is one; as no expected text has it, a row
        // that carries one fails. QString::number keeps six significant digits by default, so test
        // amounts should stay below 1000000 or they turn into exponent form.
        return QStringLiteral("%1|%2|%3|%4|%5|%6%7")
            .arg(r.vatMode.isNull() ? QStringLiteral("NULL") : r.vatMode)
            .arg(r.customerKey)
            .arg(r.supply)
            .arg(r.vatEmpty ? QStringLiteral("NULL") : QString::number(r.vat))
            .arg(r.total)
            .arg(r.item)
            .arg(r.branchNo.isEmpty() ? QString() : QLatin1Char('|') + r.branchNo);
    }
};

TEST_F(BatchWholeList, EveryColumnInTheListsOrder) {
    // The three sums belong to the whole list and cover the listed rows only. In mode 0 the 4000
    // of customer 3 is absent from 64500, although its group is among the 11 counted.
    struct Case {
        const char* what;
        int mode;
        bool exclude, electronic;
        const char* name;
        const char* category;
        int groups;
        double supply, vat, total;
        std::vector<const char*> rows;
        bool laterIssue = false;  // issued on 2024-04-05, after the period
    } cases[] = {
        // NULL before "", equal names by category, then as the customers
        // were made; 34 under the name it has now; 3's group has its invoice.
        {"mode 0",
         0,
         true,
         false,
         "",
         "",
         11,
         64500,
         6000,
         70500,
         {"NULL|31|3000|300|3300|상품106-1 외 9건", "|31|5000|500|5500|상품106-1 외 9건",
          "면세|31|2000|0|2000|상품106-1 외 9건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "세별도|1|10000|1000|11000|상품161-1 외 1건",
          "세별도|2|20000|2000|22000|상품162-1 외 2건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건", "영세|32|2500|0|2500|남의줄 외 3건"}},
        {"mode 0, issued ones too",
         0,
         false,
         false,
         "",
         "",
         11,
         81500,
         7300,
         88800,
         {"NULL|31|3000|300|3300|상품106-1 외 9건", "|31|5000|500|5500|상품106-1 외 9건",
          "면세|31|2000|0|2000|상품106-1 외 9건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|18000|1800|19800|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "세별도|1|10000|1000|11000|상품161-1 외 1건",
          "세별도|2|20000|2000|22000|상품162-1 외 2건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건", "영세|32|2500|0|2500|남의줄 외 3건",
          "영세|3|4000|0|4000|상품141-1"}},
        {"mode 2",
         2,
         true,
         false,
         "",
         "",
         7,
         57000,
         5700,
         62700,
         {"|31|5000|500|5500|상품106-1 외 8건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 8건", "세별도|32|1500|150|1650|남의줄",
          "세별도|1|10000|1000|11000|상품161-1 외 1건",
          "세별도|2|20000|2000|22000|상품162-1 외 2건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건"}},
        {"mode 4",
         4,
         true,
         false,
         "",
         "",
         2,
         2500,
         0,
         2500,
         {"영세|32|2500|0|2500|상품112-1 외 2건"}},
        {"one name of three customers",
         0,
         true,
         false,
         "같은상사",
         "",
         7,
         31000,
         2650,
         33650,
         {"NULL|31|3000|300|3300|상품106-1 외 9건", "|31|5000|500|5500|상품106-1 외 9건",
          "면세|31|2000|0|2000|상품106-1 외 9건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "영세|32|2500|0|2500|남의줄 외 3건"}},
        {"a category",
         0,
         true,
         false,
         "",
         "도매",
         3,
         15500,
         1550,
         17050,
         {"세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건"}},
        // The head office sums its branch's slips; the branches' rows count
        // as groups but are not listed.
        {"electronic",
         0,
         true,
         true,
         "",
         "",
         12,
         64500,
         6000,
         70500,
         {"NULL|31|3000|300|3300|상품106-1 외 9건", "|31|5000|500|5500|상품106-1 외 9건",
          "면세|31|2000|0|2000|상품106-1 외 9건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "세별도|1|30000|3000|33000|상품161-1 외 4건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건", "영세|32|2500|0|2500|남의줄 외 3건"}},
        {"electronic, mode 1",
         1,
         false,
         true,
         "",
         "",
         4,
         150000,
         15000,
         165000,
         {"NULL|3|50000|5000|55000|물품 일괄 외.", "NULL|1|100000|10000|110000|물품 일괄 외."}},
        // The invoices of an issue date outside the period.
        {"paper, issued on a later day",
         0,
         true,
         false,
         "",
         "",
         11,
         66000,
         6000,
         72000,
         {"NULL|31|3000|300|3300|상품106-1 외 9건", "|31|5000|500|5500|상품106-1 외 9건",
          "면세|31|2000|0|2000|상품106-1 외 9건", "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "세별도|1|10000|1000|11000|상품161-1 외 1건",
          "세별도|2|20000|2000|22000|상품162-1 외 2건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건", "영세|3|4000|0|4000|상품141-1"},
         true},
        {"electronic, issued on a later day",
         0,
         true,
         true,
         "",
         "",
         12,
         65500,
         5700,
         71200,
         {"|31|5000|500|5500|상품106-1 외 9건", "면세|31|2000|0|2000|상품106-1 외 9건",
          "세별도|33|12000|1200|13200|상품121-1 외 11건",
          "세별도|31|5000|500|5500|상품106-1 외 9건", "세별도|32|1500|150|1650|남의줄 외 3건",
          "세별도|1|30000|3000|33000|상품161-1 외 4건",
          "세별도|34|3500|350|3850|물품 일괄 외. 외 1건", "영세|32|2500|0|2500|남의줄 외 3건",
          "영세|3|4000|0|4000|상품141-1"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRequest q = request(c.mode, c.electronic);
        q.excludeIssued = c.exclude;
        q.name = QString::fromUtf8(c.name);
        q.category = QString::fromUtf8(c.category);
        // The period stays March; just the date on which invoices are looked for moves, which
        // brings 143 and 144 into play and takes 142 out.
        if (c.laterIssue) q.issueDate = QDate(2024, 4, 5);
        const BatchList l = buildBatchList(h.conn(), q);
        QStringList got, want;
        for (const BatchRow& r : l.rows) got << rowText(r);
        for (const char* r : c.rows) want << QString::fromUtf8(r);
        // Comparing the joined texts checks order, number and content of the rows at once, and a
        // failure prints both lists in readable form.
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(),
                  want.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(l.groups, c.groups);
        EXPECT_EQ(l.supply, c.supply);
        EXPECT_EQ(l.vat, c.vat);
        EXPECT_EQ(l.total, c.total);
    }
}

// The list's reads with a year of other slips around the period, with the
// statistics of the empty tables the program makes and with computed ones:
// the period's slips by their dates, the lines by their slips' keys, the
// customers by their keys; none reads a table whole but the electronic
// list's customers (head offices have no index).
TEST_F(BatchWholeList, TheListsReadsTakeTheirIndexesWithAndWithoutStatistics) {
    h.addCustomer(500, QStringLiteral("이력상사"),
                  {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", 500}});
    // Adds 400 slips with keys 1000 to 1399 and one line each. MOD(I, 420) never wraps below 400,
    // so the dates run day by day from 2023-01-01 to 2024-02-04 and none falls in the period. The
    // keys lie above those of the fixture's slips and lines.
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 400) DO BEGIN "
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, TOP_PANMAE_PAY, TOPGITAS3, SAEGUM_PRINT) VALUES "
        "(1000 + :I, 500, 500, 5, '판 매', CAST('2023-01-01' AS DATE) + MOD(:I, 420), 100, "
        "'세별도', '0'); INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
        "S_JAEPUM_NAME, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT) VALUES ((1000 + :I) * 10 + 1, "
        "1000 + :I, 1, '이력', 500, 500); I = I + 1; END END"));
    // The history walked: what is measured is the list's own reads.
    test::writeEveryDueWalk(h.conn());
    // False has to come first: computing the statistics changes the database for the rest of the
    // test, so the state without them cannot be measured afterwards.
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "computed statistics" : "no statistics");
        if (computed) schema::computeIndexStatistics(h.conn());
        for (const bool electronic : {false, true}) {
            SCOPED_TRACE(electronic ? "electronic" : "paper");
            // Empties the cache so that the statements examined below come from this build of the
            // list, and so that they are prepared again under the current statistics.
            h.conn().clearStatementCache();
            ASSERT_FALSE(buildBatchList(h.conn(), request(0, electronic)).rows.empty());
            // Counts the recognised reads. They are found by a piece of their SQL, and if that
            // text were reworded the index checks would be passed over in silence; the expected 3
            // at the end turns that into a failure.
            int reads = 0;
            for (const QString& sql : h.conn().preparedStatements()) {
                const QString plan = h.conn().plan(sql);
                SCOPED_TRACE(qPrintable(sql + QLatin1Char('\n') + plan));
                if (sql.contains(QStringLiteral("FROM PANMAETOP PT WHERE"))) {
                    ++reads;
                    EXPECT_TRUE(plan.contains(QStringLiteral("IDX_PANMAETOP_DATE")));
                } else if (sql.contains(QStringLiteral("FROM PANMAE PS WHERE"))) {
                    ++reads;
                    EXPECT_TRUE(plan.contains(QStringLiteral("IDX_PANMAE_TOP")));
                } else if (sql.contains(QStringLiteral("FROM GOGAEK GG WHERE"))) {
                    ++reads;
                    // Counted, but excused from both plan checks, because the electronic list
                    // selects customers by head office and that column has no index.
                    if (electronic) continue;
                    EXPECT_TRUE(plan.contains(QStringLiteral("PK_GOGAEK")));
                }
                // NATURAL is Firebird's word in a plan for reading a table from end to end. The
                // check covers the other prepared statements as well, not just the three named
                // above.
                EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
            }
            EXPECT_EQ(reads, 3);
        }
    }
}

// Saves the taxed and the exempt row of one customer, rebuilds the list, then saves the old rows
// again. Between the two saves a new sale appears, which a second save must not sweep into an
// invoice whose amount was fixed earlier.
TEST_F(BatchIssue, PaperSaveMarksOnlyItsVatModeAndASecondPressWritesNothingNew) {
    sale(11, kHead, QDate(2024, 3, 2), 10000, 1000, "세별도", "0", 2);
    sale(12, kHead, QDate(2024, 3, 3), 5000, 0, "면세", "0", 1);
    sale(13, kHead, QDate(2024, 3, 4), 2000, 200, "세별도", "False", 1);
    BatchRequest q = request();
    BatchList l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 2u);
    std::map<QString, int> keys;
    // The loop works on the rows themselves, not on copies: the slip number it stores is handed
    // back to savePaperBatchRow by the second round of saves below.
    for (BatchRow& r : l.rows) {
        r.ticked = true;
        const BatchSaved s = savePaperBatchRow(h.conn(), q, r, 2);
        EXPECT_FALSE(s.reissued);
        keys[r.vatMode] = s.key;
        r.slipNumber = s.slipNumber;
    }
    const int taxed = keys[QStringLiteral("세별도")], exempt = keys[QStringLiteral("면세")];
    // Each invoice covers only the slips of its VAT mode; "False" is summed, not marked.
    EXPECT_EQ(coveredBy(11), taxed);
    EXPECT_EQ(coveredBy(12), exempt);
    // Covering a slip takes two changes, the mark from '0' to NULL and the invoice key beside it.
    // A mark of "False" is not touched, so slip 13 stays in the list although its amount is in the
    // invoice.
    EXPECT_EQ(mark(11), QStringLiteral("NULL"));
    EXPECT_EQ(mark(13), QStringLiteral("False"));
    // The checks below address these columns by position, so a column added in the middle shifts
    // the indexes after it.
    const db::QueryResult inv = h.conn().select(
        QStringLiteral("SELECT JUNPU_GUBUN, SAEGUM_CODE_GUBUN, JUNPU_GUBUN_S, PANMAEPAY, "
                       "TOPGITAN1, TOPGITAN2, PANMAENAME, PANMAEDATE, MISUPAY, SAEGUM_PRINT, "
                       "HAISA_SANGHO_NAME, LOGIN_NAME, GOGAEKCOUNT, HAISA, TOP_SG_HISTORY_S, "
                       "SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, TOP_PANMAE_PAY FROM PANMAETOP WHERE "
                       "PANMAE_TOP_COUNT = ?"),
        {taxed});
    ASSERT_EQ(inv.rows.size(), 1u);
    const db::Row& r = inv.rows[0];
    EXPECT_EQ(r[0].toInt(), 16);
    EXPECT_EQ(r[1].toInt(), 16);
    EXPECT_EQ(r[2].toString(), QStringLiteral("매출세금"));
    // Slips 11 and 13 together: supply 10000 + 2000 = 12000, VAT 1000 + 200 = 1200, total 13200.
    EXPECT_EQ(r[3].toDouble(), 13200);
    EXPECT_EQ(r[4].toDouble(), 1200);
    EXPECT_EQ(r[5].toDouble(), 12000);
    // The item text belongs to the customer and not to the VAT mode: 2 + 1 + 1 lines on slips 11,
    // 12 and 13, the exempt one included, make one name and three more.
    EXPECT_EQ(r[6].toString(), QStringLiteral("상품11-1 외 3건"));
    EXPECT_EQ(r[7].toDate(), kIssue);
    EXPECT_EQ(r[8].toDouble(), 1200);
    EXPECT_EQ(r[9].toString(), QStringLiteral("1"));
    EXPECT_EQ(r[10].toString(), QStringLiteral("없음"));
    EXPECT_EQ(r[11].toString(), QStringLiteral("관리자"));
    EXPECT_EQ(r[12].toInt(), kHead);
    EXPECT_EQ(r[13].toInt(), 1);
    EXPECT_EQ(r[14].toString(), QStringLiteral("일괄처리 2024-03-01~2024-03-31"));
    // The invoice carries its own key in the column that points from a slip to its invoice.
    EXPECT_EQ(r[15].toInt(), taxed);
    EXPECT_TRUE(r[16].isNull() || r[16].toString().isEmpty());
    EXPECT_EQ(r[17].toDouble(), 0);
    // One history row for each covered slip, 11 and 12. Slip 13 was summed without being marked
    // and gets none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")), 2);

    // Rebuilt, the list keeps only the "False" slip, summed but never marked;
    // the same rows saved again write over their invoices and mark nothing,
    // not even a sale another PC made since: its amount is in neither.
    const BatchList after = buildBatchList(h.conn(), q);
    ASSERT_EQ(after.rows.size(), 1u);
    EXPECT_EQ(after.rows[0].total, 2200);
    // Written after the list was built. Its 55000 is not in the stored row, so marking it on the
    // second save would count it as invoiced without its amount being on any invoice.
    sale(14, kHead, QDate(2024, 3, 5), 50000, 5000, "세별도", "0", 1);
    for (const BatchRow& row : l.rows) {
        const BatchSaved s = savePaperBatchRow(h.conn(), q, row, 0);
        EXPECT_TRUE(s.reissued);
        EXPECT_EQ(s.key, keys[row.vatMode]);
        EXPECT_EQ(s.marked, 0);
    }
    EXPECT_EQ(mark(14), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")), 2);
}

// Two promises of the paper save: amounts beyond the 32-bit range stay exact, and each row is
// saved as a unit of its own, so a failure undoes that row alone.
TEST_F(BatchIssue, BillionsStayExactAndAFailedRowKeepsTheOneBefore) {
    // 2727272727 + 272727273 is exactly 3000000000, above the largest signed 32-bit value of
    // 2147483647.
    sale(11, kHead, QDate(2024, 3, 2), 2727272727, 272727273, "세별도", "0", 1);
    sale(12, kOther, QDate(2024, 3, 3), 1000, 100, "세별도", "0", 1);
    BatchRequest q = request();
    const BatchList l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 2u);
    const BatchSaved big = savePaperBatchRow(h.conn(), q, *rowOf(l, kHead), 0);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT PANMAEPAY FROM PANMAETOP WHERE "
                                         "PANMAE_TOP_COUNT = ?"),
                          {big.key})
                  .toDouble(),
              3000000000.0);
    const QVariantMap print = paperBatchPrintRow(q, *rowOf(l, kHead), 1, QStringLiteral("1"));
    EXPECT_EQ(print.value(QStringLiteral("PANMAEPAY")).toDouble(), 3000000000.0);
    // The printed item is the fixed batch text, although the list's row names the product of slip
    // 11.
    EXPECT_EQ(print.value(QStringLiteral("PANMAENAME")).toString(), kBatchItem);
    EXPECT_EQ(print.value(QStringLiteral("Chung_GuBun_NAME")).toString(), QStringLiteral("영수"));
    EXPECT_FALSE(paperBatchPrintRow(q, *rowOf(l, kHead), 1, QStringLiteral("2"))
                     .contains(QStringLiteral("TOPGITAN1")));

    // The exception must exist before the trigger that raises it can be created. The trigger
    // refuses the history row of slip 12 alone, so the save fails at a point where it has other
    // work to take back.
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_HIST 'refused'"));
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_HIST FOR TOP_SG_HISTORY BEFORE INSERT AS BEGIN "
                       "IF (NEW.TOP_SG_PANMAE_TOP_COUNT = 12) THEN EXCEPTION E_TEST_HIST; END"));
    // Drops statements prepared before the trigger existed, so the next save prepares its history
    // insert anew.
    h.conn().clearStatementCache();
    EXPECT_ANY_THROW(savePaperBatchRow(h.conn(), q, *rowOf(l, kOther), 0));
    // One invoice is left, that of slip 11. The invoice begun for slip 12 is gone and its mark is
    // still '0', so the row can be saved again once the cause is removed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16")), 1);
    EXPECT_EQ(mark(12), QStringLiteral("0"));
    EXPECT_EQ(coveredBy(11), big.key);
}

// Three conditions are tested in turn: the list was built, a date is entered, a row is ticked. The
// first call breaks all three and must report the missing list. A result that tests false means
// printing may go ahead.
TEST(BatchChecks, RefusalsInOrder) {
    BatchRow ticked;
    ticked.ticked = true;
    // The ticked row stands second, so a check that looked at the first row alone would wrongly
    // refuse.
    const std::vector<BatchRow> none(2), one{BatchRow(), ticked};
    EXPECT_EQ(checkBatchPrint(false, QString(), none)->caption, QStringLiteral("자료집계요망"));
    EXPECT_EQ(checkBatchPrint(true, QString(), one)->message,
              QStringLiteral("작성일자를 입력하세요.."));
    EXPECT_EQ(checkBatchPrint(true, QStringLiteral("2024-03-31"), none)->caption,
              QStringLiteral("자료선택요망"));
    EXPECT_FALSE(checkBatchPrint(true, QStringLiteral("2024-03-31"), one));
}

// ---- two PCs ------------------------------------------------------------------------------

TEST(BatchChild, SaveTheGroup) {
    // The body of a second process and not a test of its own: in an ordinary run nothing has
    // started it as a child, and it skips.
    test::ChildPc child("VIMBO_BATCH_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by BatchOnTwoPcs";
    session().userName = QStringLiteral("PC%1").arg(child.value("PC"));
    session().workingDate = QStringLiteral("2024-03-31");
    BatchRequest q;
    q.from = kFrom;
    q.to = kTo;
    q.issueDate = kIssue;
    // The list is built before the common starting time, so each process already holds the row
    // with its uncovered slips when the saves begin. Built after the wait, the later one might
    // find nothing left to save.
    const BatchList l = buildBatchList(child.conn(), q);
    ASSERT_EQ(l.rows.size(), 1u);
    while (QDateTime::currentMSecsSinceEpoch() < child.value("AT").toLongLong()) QThread::msleep(1);
    // Both processes arrive here at nearly the same moment with the same row. Neither may fail,
    // and the parent checks that together they leave one invoice.
    savePaperBatchRow(child.conn(), q, l.rows[0], 0);
}

// Runs two real processes against one database server, since two saves in a single process would
// not show how separate connections meet. The parent prepares the slips, starts the children with
// a common time, and counts what they wrote.
TEST(BatchOnTwoPcs, OneInvoiceAndOneHistoryRowPerSlip) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("BATCH.FDB");
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    TDM1 dm;
    // The global points at a local object, so it has to be reset before the test returns and dm is
    // destroyed.
    DM1 = &dm;
    db::Connection& c = *dm.pFIBDatabase1;
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    test::insertCustomer(c, kHead, QStringLiteral("본사상사"),
                         {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", kHead}});
    // The three slips fall on 2, 3 and 4 March through k - 9. They share customer and VAT mode, so
    // they form the one row that each child expects.
    for (int k : {11, 12, 13})
        addSale(c, k, kHead, kHead, QDate(2024, 3, k - 9), 1000, 100, QStringLiteral("세별도"),
                QStringLiteral("0"));
    // Three seconds from now, to let both children connect and build their lists first. A child
    // that gets there late does not wait and saves at once, which makes the meeting of the two
    // less likely but not the test wrong.
    const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 3000);
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 1; pc <= 2; ++pc) {
        pcs.push_back(test::startChildPc(QStringLiteral("BatchChild.SaveTheGroup"),
                                         "VIMBO_BATCH_CHILD", database, server.password(),
                                         {{"PC", QString::number(pc)}, {"AT", at}}));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16")).toInt(),
        1);
    // Exactly one row per slip: two would mean that both processes recorded the same slip, none
    // that the invoice was written without its history.
    for (int k : {11, 12, 13})
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY WHERE "
                                          "TOP_SG_PANMAE_TOP_COUNT = ?"),
                           {k})
                      .toInt(),
                  1);
    DM1 = nullptr;
}

// ---- electronic send ----------------------------------------------------------------------

class BatchSendTest : public BatchIssue {
  protected:
    // The base customers come first, then the sender's account. Identifier and password are those
    // the agent in the fixture knows, and companyKey 7 reappears in the HAISA column of a sent
    // invoice.
    void SetUp() override {
        BatchIssue::SetUp();
        account.supplier.saupno = QStringLiteral("214-86-12345");
        account.supplier.sangho = QStringLiteral("(주)한빛상사");
        account.supplier.id = test::EdiStandIn::kId;
        account.supplier.email = QStringLiteral("shop@example.com");
        account.password = test::EdiStandIn::kPassword;
        account.companyKey = 7;
    }
    // Finds the n-th SmAddTax call, counting from 0, in the agent's journal and returns its
    // document argument. The counter moves only on calls of that name, because && stops before
    // seen++ for others. Without such a call the result is empty, so a contains check on it fails.
    QString document(const test::EdiStandIn& s, int n = 0) {
        int seen = 0;
        for (const QJsonObject& o : s.journal())
            if (o.value(QStringLiteral("op")).toString() == QLatin1String("SmAddTax") &&
                seen++ == n)
                for (const QJsonValue& a : o.value(QStringLiteral("args")).toArray())
                    if (a.toString().startsWith(QStringLiteral("<TaxInvoice>")))
                        return a.toString();
        return {};
    }
    Account account;
};

// Sends three rows: the group's taxed slips, its exempt slip, and kOther's sale. It then follows
// each result into the slips, the stored invoice, the documents and the rebuilt list.
TEST_F(BatchSendTest, AHeadOfficeGroupIsSentRecordedAndCovered) {
    sale(11, kHead, QDate(2024, 3, 2), 10000, 1000, "세별도", "0", 1);
    sale(12, kBranch, QDate(2024, 3, 3), 20000, 2000, "세별도", "0", 1);
    sale(13, kBranch2, QDate(2024, 3, 4), 30000, 3000, "세별도", "0", 1);
    sale(14, kHead, QDate(2024, 3, 5), 5000, 0, "면세", "0", 1);
    // Has the taxed mode but a VAT of 0. Three document kinds are expected from three documents,
    // two of which share this mode, so the kind must depend on the VAT amount as well as on the
    // mode.
    sale(15, kOther, QDate(2024, 3, 6), 4000, 0, "세별도", "0", 1);
    test::EdiStandIn standin;
    ASSERT_TRUE(standin.started());
    const BatchRequest q = request(0, true);
    const BatchList l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 3u);
    std::map<QString, BatchSend> sent;
    // The key joins customer and VAT mode, such as 1 followed by the mode, because kHead has two
    // rows and the customer alone would let the second overwrite the first.
    for (const BatchRow& r : l.rows)
        sent[QString::number(r.customerKey) + r.vatMode] =
            sendBatchRow(h.conn(), account, q, r, true, platform::quietWait);
    const BatchSend& taxed = sent[QStringLiteral("1세별도")];
    const BatchSend& exempt = sent[QStringLiteral("1면세")];
    ASSERT_EQ(taxed.status, BatchSend::Status::Accepted) << taxed.message.toStdString();
    ASSERT_EQ(exempt.status, BatchSend::Status::Accepted);
    // Two VAT modes of one head office in one second: two serials.
    EXPECT_NE(taxed.serial, exempt.serial);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE TOP_SG_SEND_STATE = "
                                   "'ACCEPTED' AND JUNPU_GUBUN = 18")),
              3);
    EXPECT_TRUE(taxed.serial.startsWith(QStringLiteral("V_D")));
    EXPECT_TRUE(taxed.serial.endsWith(QStringLiteral("_1")));
    // The branches' slips 12 and 13 point to the head office's invoice; the branches have no
    // invoice of their own.
    for (int slip : {11, 12, 13}) EXPECT_EQ(coveredBy(slip), taxed.key);
    EXPECT_EQ(coveredBy(14), exempt.key);
    const db::Row r =
        h.conn()
            .select(QStringLiteral("SELECT JUNPU_GUBUN, SAEGUM_CODE_GUBUN, JUNPU_GUBUN_S, "
                                   "TOPGITAS3, SS_GUBUN_S, HAISA_SANGHO_NAME, TOP_SG_SERIALNUM, "
                                   "PANMAEPAY, HAISA, SAEGUM_PRINT_INT, TOP_SG_HISTORY_S, "
                                   "PANMAENAME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {taxed.key})
            .rows.at(0);
    EXPECT_EQ(r[0].toInt(), 18);
    EXPECT_EQ(r[1].toInt(), 18);
    EXPECT_EQ(r[2].toString(), QStringLiteral("매출전자"));
    EXPECT_EQ(r[3].toString(), QStringLiteral("세별도"));
    EXPECT_EQ(r[4].toString(), QStringLiteral("세 금 계 산 서"));
    EXPECT_EQ(r[5].toString(), QStringLiteral("영수"));
    EXPECT_EQ(r[6].toString(), taxed.serial);
    // Supply 10000 + 20000 + 30000 and VAT 1000 + 2000 + 3000 make 66000 for the whole group.
    EXPECT_EQ(r[7].toDouble(), 66000);
    EXPECT_EQ(r[8].toInt(), 7);
    EXPECT_EQ(r[9].toInt(), taxed.key);
    EXPECT_EQ(r[10].toString(), QStringLiteral("일괄처리 2024-03-01~2024-03-31"));
    // The item it was sent with, which the invoice lists show, not the list's summary name.
    EXPECT_EQ(r[11].toString(), kBatchItem);
    // Guards the check above: if the list's item were already the fixed text, comparing the stored
    // name with it would prove nothing. Here the list names the product of slip 11 and counts the
    // rest.
    for (const BatchRow& b : l.rows) {
        if (b.customerKey == kHead && b.vatMode == QStringLiteral("세별도")) {
            EXPECT_NE(b.item, kBatchItem) << "the list's summary name is the sent item already";
        }
    }
    // The documents: kinds by VAT, buyer numbers with and without hyphens, receipt.
    QStringList docs;
    for (int n = 0; n < 3; ++n) docs << document(standin, n);
    const QString all = docs.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Doctype>0101<")));
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Doctype>0301<")));
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Doctype>0102<")));
    EXPECT_TRUE(
        all.contains(QStringLiteral("<TaxInvoice.R_compnum>1234567890</"
                                    "TaxInvoice.R_compnum><TaxInvoice.BusinessTypeCode>01<")));
    // Follows from the true passed to sendBatchRow, which also stores the receipt word checked
    // above. The tests that pass false expect 02 in the same place.
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Businesstype>01<")));
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Itemname1>물품 일괄 외.<")));
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Itemqnt1></TaxInvoice.Itemqnt1>")));
    EXPECT_TRUE(all.contains(QStringLiteral("<TaxInvoice.Description></TaxInvoice.Description>")));
    EXPECT_TRUE(standin.sequencesClosed());
    // The journal records the arguments of the agent's calls, so the password must not show up in
    // it in plain form.
    EXPECT_FALSE(standin.journalText().contains(test::EdiStandIn::kPassword));
    // Sent rows leave the list.
    EXPECT_TRUE(buildBatchList(h.conn(), q).rows.empty());
}

// Sends the same row twice, first to an agent that refuses the buyer, then to one that refuses the
// sender's data. The second attempt is possible because the first leaves the slip free; each agent
// ends with its block before the next one starts.
TEST_F(BatchSendTest, RefusalsStopsAndAnUnhyphenatedNumber) {
    sale(11, kHead, QDate(2024, 3, 2), 10000, 1000, "세별도", "0", 1);
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '1234567890' WHERE GOGAEKCOUNT = 1"));
    const BatchRequest q = request(0, true);
    const BatchList l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 1u);
    {
        test::EdiStandIn standin({{QStringLiteral("refusedBuyers"), QJsonArray{"1234567890"}}});
        ASSERT_TRUE(standin.started());
        const BatchSend s =
            sendBatchRow(h.conn(), account, q, l.rows[0], false, platform::quietWait);
        EXPECT_EQ(s.status, BatchSend::Status::NotAccepted);
        EXPECT_EQ(s.report.size(), 17);
        EXPECT_TRUE(s.report.contains(QStringLiteral("공급받는자: 1234567890")));
        EXPECT_TRUE(document(standin).contains(
            QStringLiteral("<TaxInvoice.R_compnum>1234567890</"
                           "TaxInvoice.R_compnum><TaxInvoice.BusinessTypeCode>01<")));
        EXPECT_TRUE(document(standin).contains(QStringLiteral("<TaxInvoice.Businesstype>02<")));
        // The mark is back at '0' after the refusal, so the slip will be listed again and can be
        // sent later.
        EXPECT_EQ(mark(11), QStringLiteral("0"));
        EXPECT_TRUE(standin.sequencesClosed());
    }
    {
        test::EdiStandIn standin({{QStringLiteral("refuseUserInfo"), QStringLiteral("거부")}});
        ASSERT_TRUE(standin.started());
        const BatchSend s =
            sendBatchRow(h.conn(), account, q, l.rows[0], false, platform::quietWait);
        EXPECT_EQ(s.status, BatchSend::Status::Stopped);
        // The agent's words, then that nothing went and the slips are free.
        EXPECT_TRUE(s.message.startsWith(QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..")))
            << s.message.toStdString();
        EXPECT_TRUE(s.message.contains(QStringLiteral("이 계산서는 전송되지 않았습니다")));
        EXPECT_TRUE(s.message.contains(QStringLiteral("전표는 발행하기 전 그대로")));
        // The refusal comes while the sender's data is being set, before a document is handed
        // over, so the result is Stopped and not NotAccepted.
        EXPECT_FALSE(standin.ops().contains(QStringLiteral("SmAddTax")));
        EXPECT_TRUE(standin.sequencesClosed());
    }
    // No invoice stands: a claim released leaves its row as no invoice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18 AND "
                                   "SAEGUM_PRINT = '1'")),
              0);
}

// The head office's number as stored: with blanks it is refused before the
// claim, naming the customer; a resident number kept without its hyphen goes
// whole to the document, the state queries and the report.
TEST_F(BatchSendTest, TheBuyerNumberAsStored) {
    sale(11, kHead, QDate(2024, 3, 2), 10000, 1000, "세별도", "0", 1);
    const BatchRequest q = request(0, true);
    // The refusal is set up for the second half, with its 13-digit number. The same agent serves
    // both halves, so its journal can show that the first half made no call.
    test::EdiStandIn standin({{QStringLiteral("refusedBuyers"), QJsonArray{"8001011234567"}}});
    ASSERT_TRUE(standin.started());
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '123 45 67890' WHERE GOGAEKCOUNT = 1"));
    // Building the list accepts the badly written number; the refusal comes from sendBatchRow.
    BatchList l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 1u);
    try {
        sendBatchRow(h.conn(), account, q, l.rows[0], false, platform::quietWait);
        // Reached only if nothing was thrown, and then fails the test. An exception of a type
        // other than Error passes the catch below and fails it too.
        ADD_FAILURE() << "sent";
    } catch (const Error& e) {
        // The message must give the customer, the field and the number exactly as stored, blanks
        // included, so that the user can find what to correct.
        for (const char* part : {"'본사상사'", "사업자No", "(123 45 67890)"})
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(part)))
                << e.userMessage().toStdString();
    }
    EXPECT_TRUE(standin.journal().isEmpty());
    // No row of kind 18 exists at all, which shows that the refusal came before the claim. A claim
    // that is made and then released would leave its row behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 18")), 0);
    EXPECT_EQ(mark(11), QStringLiteral("0"));

    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '8001011234567' WHERE GOGAEKCOUNT = 1"));
    // Built again so that the row is made from the customer's new number.
    l = buildBatchList(h.conn(), q);
    ASSERT_EQ(l.rows.size(), 1u);
    const BatchSend s = sendBatchRow(h.conn(), account, q, l.rows[0], false, platform::quietWait);
    EXPECT_EQ(s.status, BatchSend::Status::NotAccepted);
    EXPECT_TRUE(s.report.contains(QStringLiteral("공급받는자: 8001011234567")));
    // The length of the number settles the type code: 13 digits give 02, while the 10-digit
    // numbers of the other send tests give 01.
    EXPECT_TRUE(document(standin).contains(
        QStringLiteral("<TaxInvoice.R_compnum>8001011234567</"
                       "TaxInvoice.R_compnum><TaxInvoice.BusinessTypeCode>02<")));
    // QStringList(n, text) makes n equal entries, so this checks both that the state was asked
    // exactly kTaxStateQueries times and that each query carried the whole number.
    EXPECT_EQ(standin.stateQueryBuyers(),
              QStringList(platform::kTaxStateQueries, QStringLiteral("8001011234567")));
}

}  // namespace
