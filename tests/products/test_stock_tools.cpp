// The per-product stock tools on a real database: what the lines add up to,
// the recompute with its questions, relink and rewrite of line copies, the
// stock-keeping customer, a failing relink, and a recompute on one PC while
// another posts sales through the private server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "core/appenv.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/stock/stockposting.h"
#include "core/db/txrunner.h"
#include "products/stockrecompute.h"
#include "products/stocktools.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::products;

namespace {

// Seeds JAEPUM product rows and PANMAE slip lines through plain SQL, runs the stock functions on
// them and reads the stored columns back. Two sets of figures meet in each test: the quantity kept
// on the product and the quantity its slip lines add up to, found by name and spec rather than by
// product key. The fixture's tests share the process-wide session and settings, which SetUp fills
// first. The last part leaves the fixture and starts a second process that runs one test of its
// own against a common server.
QString u(const char* s) { return QString::fromUtf8(s); }

// The default key of stored() and the one product that parent and child process both work on in
// the two-PC test.
constexpr int kProduct = 500;

// A product row with its stock columns: total, then warehouses 1.. as given.
void addProduct(db::Connection& c, int key, const QString& name, const QString& spec,
                double total, QList<double> warehouses = {}, const QString& partNo = {},
                const QString& unit = {}) {
    // Only the total is written here. The warehouse figures follow one by one, so a test can leave
    // them out or give just the first few.
    c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, COLOR, DANWI, "
                             "HEUNJAEGO, JAE_STOP) VALUES (?, ?, ?, ?, ?, ?, '사용')"),
              {key, name, spec, partNo, unit, total});
    // The list is zero-based and the warehouses count from 1: {7, 3} puts 7 into warehouse 1 and 3
    // into warehouse 2. The column name is put into the statement as text because a bound
    // parameter can carry only a value.
    for (int i = 0; i < warehouses.size(); ++i)
        c.execute(QStringLiteral("UPDATE JAEPUM SET %1 = ? WHERE JAEPUMCOUNT = ?")
                      .arg(QLatin1String(warehouseColumn(i + 1))),
                  {warehouses[i], key});
}

// Key of the next PANMAE row. addLine needs it unchanged for both its insert and its update, so it
// is raised only after the second one.
int nextLine = 1;

// A slip line of a kind with its quantity in the kind's column.
void addLine(db::Connection& c, QVariant product, const QString& name, const QString& spec,
             const QString& kind, double qty, int warehouse = 1, const QString& partNo = {},
             const QString& unit = {}) {
    // Any kind other than the first three falls through to the sold column. A "가공" line therefore
    // carries a real sold quantity, and a sum that leaves it out must have looked at the kind and
    // not just at the columns.
    const char* column = kind == u("매입")   ? "MAEIB_GIBUN_SURANG"
                         : kind == u("반입") ? "MAECHUL_BANIB_SURANG"
                         : kind == u("반출") ? "MAEIB_BANCHUL_SURANG"
                                             : "MAECHUL_GIBUN_SURANG";
    // All four quantity columns start at 0 and the update below fills the one that belongs to the
    // kind, so a line counts in one direction only. An empty QVariant as product makes a line that
    // carries no product key.
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, S_GUGAEK, "
                             "S_COLOR, S_DANWI, SAEBU_GIBUN_NAME, JAE_JANGSO_NO, MAEIB_GIBUN_SURANG, "
                             "MAECHUL_BANIB_SURANG, MAEIB_BANCHUL_SURANG, MAECHUL_GIBUN_SURANG) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)"),
              {nextLine, product, name, spec, partNo, unit, kind, warehouse});
    c.execute(QStringLiteral("UPDATE PANMAE SET %1 = ? WHERE PANMAE_COUNT = ?").arg(QLatin1String(column)),
              {qty, nextLine});
    ++nextLine;
}

QVariant stored(db::Connection& c, const char* column, int key = kProduct) {
    // The column name is inserted as text, so callers pass fixed names or the result of
    // warehouseColumn, not data.
    return c.scalar(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?").arg(QLatin1String(column)),
                    {key});
}

// GoogleTest builds a new fixture object for each test, so database and message recorder start
// fresh every time. Triggers, exceptions and deleted rows of one test need no cleaning up for the
// next.
class StockTools : public ::testing::Test {
  protected:
    void SetUp() override {
        nextLine = 1;
        session().userName = u("김담당");
        session().workingDate = QStringLiteral("2024-05-17");
        // "2" stands for several warehouses in use, which the warehouse corrections below depend
        // on. The single-warehouse test sets it to "1" after this has run.
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
    }
    db::Connection& c() { return db.conn(); }
    test::TestDb db;
    test::MessageRecorder rec;
};

}  // namespace

// Purchases (매입) and goods returned by customers (반입) add, sales (매출) and goods sent back (반출)
// subtract. The match is by name and spec, so the line with key 777 counts, while the keyless line
// of size M5 stays out.
TEST_F(StockTools, TransactionStockCountsTheFourKindsByNameAndSpec) {
    const QString n = u("나사"), s = u("M4");
    addLine(c(), kProduct, n, s, u("매입"), 10);
    addLine(c(), kProduct, n, s, u("매출"), 3, 2);
    addLine(c(), kProduct, n, s, u("반입"), 2, 2);
    addLine(c(), kProduct, n, s, u("반출"), 1);
    addLine(c(), kProduct, n, s, u("가공"), 50);          // processing does not count
    addLine(c(), 777, n, s, u("매입"), 4, 3);              // another key, same name and size
    addLine(c(), QVariant(), n, u("M5"), u("매입"), 100);  // another size
    const TransactionStock t = transactionStock(c(), nullptr, stockMatch(n, s, {}, {}, false));
    EXPECT_TRUE(t.found);
    EXPECT_DOUBLE_EQ(t.total, 12);  // 10 + 2 - 3 - 1 + 4
    // Index 0 is warehouse 1: 10 - 1 = 9. Warehouse 2 has 2 - 3 = -1, so a negative figure is kept
    // and not cut to 0. Warehouse 3 has 4, and the three add up to the total of 12.
    EXPECT_DOUBLE_EQ(t.warehouses[0], 9);
    EXPECT_DOUBLE_EQ(t.warehouses[1], -1);
    EXPECT_DOUBLE_EQ(t.warehouses[2], 4);
    // found tells "no such lines" apart from lines that happen to add up to 0.
    EXPECT_FALSE(transactionStock(c(), nullptr, stockMatch(u("없음"), s, {}, {}, false)).found);

    // Part number and unit ("3"): each takes part when the product's is not
    // empty; with an empty unit the lines fall into groups by unit and the
    // first group is the one taken.
    const QString b = u("볼트");
    addLine(c(), QVariant(), b, s, u("매입"), 5, 1, u("A1"), u("EA"));
    addLine(c(), QVariant(), b, s, u("매입"), 7, 1, u("A1"), u("BOX"));
    addLine(c(), QVariant(), b, s, u("매입"), 9, 1, u("B2"), u("EA"));
    // With four set, A1/EA takes the 5 alone. An empty part number with EA leaves 5 (A1) and 9
    // (B2) as separate groups, and the first one, 5, is the result. With four off, part number and
    // unit play no part: 5 + 7 + 9 = 21. C3 matches nothing and gives 0.
    const struct {
        const char* partNo;
        const char* unit;
        bool four;
        double total;
    } cases[] = {{"A1", "EA", true, 5},  {"A1", "", true, 7},  // "BOX" sorts first
                 {"", "EA", true, 5},    {"A1", "EA", false, 21},
                 {"C3", "EA", true, 0}};
    for (const auto& k : cases) {
        const TransactionStock g =
            transactionStock(c(), nullptr, stockMatch(b, s, u(k.partNo), u(k.unit), k.four));
        EXPECT_DOUBLE_EQ(g.total, k.total) << k.partNo << "/" << k.unit << k.four;
    }
}

// The return value says whether this call inserted the row, so a second call on the same database
// has to give false.
TEST_F(StockTools, StockCustomerIsLookedUpAndInsertedOnce) {
    // Counts anew at each call, so it shows what the transactions before it really left in the
    // table.
    auto count = [&] {
        return c().scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 0")).toInt();
    };
    ASSERT_EQ(count(), 1);  // a fresh database holds it
    {
        auto tr = c().begin();
        EXPECT_FALSE(ensureStockCustomer(c(), *tr, db.dm()));
        tr->commit();
    }
    // An upgraded database without it: inserted in the caller's transaction.
    c().execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 0"));
    {
        // Rolling back after a successful insert shows that the row belongs to the caller's
        // transaction: the count below must be 0 again.
        auto tr = c().begin();
        EXPECT_TRUE(ensureStockCustomer(c(), *tr, db.dm()));
        tr->rollback();
    }
    EXPECT_EQ(count(), 0);
    // The first pass inserts and commits, the second finds the committed row and inserts nothing.
    // The select below then has to see exactly one row.
    for (bool inserted : {true, false}) {
        auto tr = c().begin();
        EXPECT_EQ(ensureStockCustomer(c(), *tr, db.dm()), inserted);
        tr->commit();
    }
    const db::QueryResult r = c().select(QStringLiteral(
        "SELECT GOGAEKNAME, GOGUBUN_S, GO_JIYEG_S, DAMDANGNAME_S, GITA1 FROM GOGAEK WHERE "
        "GOGAEKCOUNT = 0"));
    ASSERT_EQ(r.rows.size(), 1u);
    // The first four columns of the select all hold the same label. The fifth holds the note and
    // is compared on its own, so the order of columns in the select matters.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.rows[0][size_t(i)].toString(), u("<<재고관리>>"));
    EXPECT_EQ(r.rows[0][4].toString(), u("재고관리를 위한 가상의 업체입니다.(삭제불가)"));
}

// Each case stores a product and its lines, recomputes once and compares return value, dialogs and
// columns. An applied total goes to the product with the other warehouses kept and warehouse 1
// taking the rest: 8 - 3 = 5. An agreeing total leaves the product's total alone but still puts
// the warehouses where the lines are.
TEST_F(StockTools, RecomputeAsksAppliesAndCorrectsWarehouses) {
    // Compared as a whole message, so the two carriage returns belong to the expected text.
    const QString agreed = u("[현재고 자료] \r\r거래내역 자료와 현재고 수량과 일치합니다.");
    const struct {
        const char* name;
        double stock;
        QList<double> warehouses;  // stored, from warehouse 1
        QList<std::pair<double, int>> lines;  // quantity purchased, warehouse
        bool announce;
        RecomputeResult result;
        int questions;
        bool agreedMessage;
        double total;
        QList<double> after;  // warehouses 1..3 afterwards
    } cases[] = {
        // lines 8, stock 10, warehouse 2 at 3: 8, and warehouse 1 takes 5
        {"가", 10, {7, 3}, {{8, 1}}, true, RecomputeResult::Applied, 1, false, 8, {5, 3, 0}},
        // the total agrees, the lines sit in warehouse 3: moved without a question
        {"나", 6, {6}, {{6, 3}}, true, RecomputeResult::Agreed, 0, true, 6, {0, 0, 6}},
        // no lines and stock 0
        {"다", 0, {}, {}, true, RecomputeResult::Agreed, 0, true, 0, {0, 0, 0}},
        // no lines and stock 5: asked, zeroed
        {"라", 5, {2, 3}, {}, true, RecomputeResult::Applied, 1, false, 0, {0, 0, 0}},
        // 1,234 agreeing: no question
        {"마", 1234, {1234}, {{1000, 1}, {234, 1}}, true, RecomputeResult::Agreed, 0, true, 1234,
         {1234, 0, 0}},
        // a batch caller: no agreement message
        {"바", 4, {4}, {{4, 1}}, false, RecomputeResult::Agreed, 0, false, 4, {4, 0, 0}},
    };
    // Raised before use, so the cases get the keys 101 to 106. The relink check after the loop
    // counts on "가" being 101, and a new case must not be put before it.
    int key = 100;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ++key;
        addProduct(c(), key, u(k.name), QStringLiteral("."), k.stock, k.warehouses);
        // The lines carry no product key, so the recompute can find them only by name and spec,
        // and the key seen after the loop must come from its relink.
        for (const auto& [qty, w] : k.lines)
            addLine(c(), QVariant(), u(k.name), QStringLiteral("."), u("매입"), qty, w);
        // The recorder lives for the whole test. Without clearing it, the agreement message of "나"
        // would still be found in the case "라", which expects none.
        rec.messages.clear();
        rec.questionTitles.clear();
        EXPECT_EQ(recomputeProductStock(c(), key, k.announce), k.result);
        EXPECT_EQ(rec.questionTitles.size(), k.questions);
        if (k.questions) {
            EXPECT_EQ(rec.questionTitles[0], u("자료일치 여부"));
        }
        EXPECT_EQ(rec.messages.contains(agreed), k.agreedMessage);
        EXPECT_DOUBLE_EQ(stored(c(), "HEUNJAEGO", key).toDouble(), k.total);
        for (int w = 1; w <= 3; ++w)
            EXPECT_DOUBLE_EQ(stored(c(), warehouseColumn(w), key).toDouble(), k.after[w - 1]) << w;
        // Only an applied total is checked for the edit mark; the table makes no statement about
        // the mark after an agreement.
        if (k.result == RecomputeResult::Applied) {
            EXPECT_EQ(stored(c(), "DATA_EDIT_GUBUN", key).toString(), u("수정"));
        }
    }
    // The applied total relinked the product's lines to its key.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE S_JAEPUM_NAME = ? AND "
                                        "JAEPUMCOUNT = 101"),
                         {u("가")})
                  .toInt(),
              1);
    // Declined: nothing changes.
    addProduct(c(), 200, u("사"), QStringLiteral("."), 3, {3});
    // From here on the recorder answers No. Product 200 has stock 3 and no lines, so the recompute
    // has to ask, and the stored 3 must survive the refusal.
    rec.answer = false;
    EXPECT_EQ(recomputeProductStock(c(), 200, true), RecomputeResult::Declined);
    EXPECT_DOUBLE_EQ(stored(c(), "HEUNJAEGO", 200).toDouble(), 3);
    // No product has key 999. That is reported as a result of its own and not as a refusal or an
    // exception.
    EXPECT_EQ(recomputeProductStock(c(), 999, true), RecomputeResult::Gone);
}

// With one warehouse in use, stock left in warehouse 2 from before still
// counts: the applied total puts only the rest into warehouse 1.
TEST_F(StockTools, AppliedTotalKeepsTheOtherWarehousesInSingleWarehouseMode) {
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
    addProduct(c(), kProduct, u("가"), QStringLiteral("."), 5, {3, 2});
    addLine(c(), QVariant(), u("가"), QStringLiteral("."), u("매입"), 10, 1);
    EXPECT_EQ(recomputeProductStock(c(), kProduct, true), RecomputeResult::Applied);
    EXPECT_DOUBLE_EQ(stored(c(), "HEUNJAEGO").toDouble(), 10);
    // The lines give 10 and warehouse 2 still holds 2, so warehouse 1 gets 10 - 2 = 8. Writing the
    // full 10 here would make the warehouses add up to 12 against a total of 10.
    EXPECT_DOUBLE_EQ(stored(c(), warehouseColumn(1)).toDouble(), 8);
    EXPECT_DOUBLE_EQ(stored(c(), warehouseColumn(2)).toDouble(), 2);
}

// Lines of 8 against a stock of 10 make the recompute apply a new total, which includes relinking
// the lines. The relink is made to fail, and the stock must still read 10, so the two changes
// stand or fall together.
TEST_F(StockTools, AFailingRelinkLeavesTheStockAsItWas) {
    addProduct(c(), kProduct, u("나사"), QStringLiteral("."), 10, {10});
    // Has to come before the trigger is created: addLine itself updates PANMAE to set the quantity
    // and would be refused as well.
    addLine(c(), QVariant(), u("나사"), QStringLiteral("."), u("매입"), 8);
    c().execute(QStringLiteral("CREATE EXCEPTION E_RELINK_TEST 'relink refused'"));
    c().execute(QStringLiteral(
        "CREATE TRIGGER T_RELINK_TEST FOR PANMAE BEFORE UPDATE AS BEGIN EXCEPTION E_RELINK_TEST; END"));
    // The recorder answers Yes, so the work is started, and the database error must reach the
    // caller instead of being swallowed.
    EXPECT_ANY_THROW(recomputeProductStock(c(), kProduct, true));
    EXPECT_DOUBLE_EQ(stored(c(), "HEUNJAEGO").toDouble(), 10);
    EXPECT_DOUBLE_EQ(stored(c(), "SIL_HEUNJAEGO").toDouble(), 10);
}

// Two ways of reaching a line are set against each other: the relink looks for the texts copied
// into it, the rewrite follows its product key. After a rename only the key still leads to the old
// lines.
TEST_F(StockTools, RelinkAfterARenameFindsNothingAndTheRewriteFollowsTheKey) {
    addProduct(c(), kProduct, u("새이름"), u("90g"), 0, {}, u("P1"), u("EA"));
    // Lines written under the old name; one with its own part number.
    const QString insert = QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, S_GUGAEK, S_COLOR, "
        "S_JAEPUMCODE, S_DANWI, SAEBU_GIBUN_NAME) VALUES (?, ?, ?, '90g', ?, ?, ?, ?)");
    c().execute(insert, {1, kProduct, u("옛이름"), QString(), QVariant(), QString(), u("매출")});
    c().execute(insert, {2, kProduct, u("옛이름"), u("OWN"), u("C1"), u("BOX"), u("매출")});
    // addProduct does not write a product code, so it is set here for the rewrite to copy.
    c().execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMCODE = '880' WHERE JAEPUMCOUNT = ?"), {kProduct});
    const LineMatch m = relinkMatch(u("새이름"), u("90g"), u("P1"), u("EA"), false);
    EXPECT_EQ(countMatchingLines(c(), m), 0);
    // Both lines carry the product's key, so both get the new name, although the text match above
    // found neither.
    EXPECT_EQ(rewriteAllLineCopies(c()), 2);
    const db::QueryResult r = c().select(QStringLiteral(
        "SELECT S_JAEPUM_NAME, S_COLOR, S_JAEPUMCODE, S_DANWI, DATA_EDIT_GUBUN FROM PANMAE ORDER BY "
        "PANMAE_COUNT"));
    ASSERT_EQ(r.rows.size(), 2u);
    QStringList got;
    for (const db::Row& row : r.rows) {
        QStringList parts;
        for (const QVariant& v : row) parts << v.toString();
        got << parts.join('/');
    }
    EXPECT_EQ(got, (QStringList{u("새이름/P1/880/EA/수정"), u("새이름/OWN/C1/BOX/수정")}));
    EXPECT_EQ(countMatchingLines(c(), m), 2);
    EXPECT_EQ(rewriteAllLineCopies(c()), 0);  // nothing left to change

    // The relink of the "3" variant needs part number and unit to match.
    c().execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = NULL"));
    EXPECT_EQ(relinkProductLines(c(), kProduct,
                                 relinkMatch(u("새이름"), u("90g"), u("P1"), u("EA"), true)),
              1);
    EXPECT_EQ(relinkProductLines(c(), kProduct, relinkMatch(u("새이름"), u("90g"), {}, {}, false)), 1);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE JAEPUMCOUNT = ?"),
                         {kProduct})
                  .toInt(),
              2);
}

// An adjustment states what the lines add up to and what the stock is, and the slip gets one line
// for the difference. The product's stock is the figure taken as right, so the slip must not move
// it.
TEST_F(StockTools, AdjustmentSlipBringsTheLinesToTheStock) {
    // The signed quantity is stock minus lines. From 10 to 7 it is -3, written as a sale of 3;
    // from 10 to 12 it is 2, written as a return of 2. A stock of -4 without lines becomes a sale
    // of 4, and equal figures give no line.
    const struct {
        const char* name;
        double lines, stock;
        const char* kind;  // nullptr: no line
        double surang, sold, returned;
    } cases[] = {{"칠", 10, 7, "매출", -3, 3, 0},  {"십이", 10, 12, "반입", 2, 0, 2},
                 {"오", 0, 5, "반입", 5, 0, 5},    {"마이너스", 0, -4, "매출", -4, 4, 0},
                 {"같음", 10, 10, nullptr, 0, 0, 0}};
    std::vector<Adjustment> items;
    int key = 300;
    for (const auto& k : cases) {
        addProduct(c(), ++key, u(k.name), QStringLiteral("."), k.stock, {}, u("P"), u("EA"));
        // Keys run from 301 in the order of the cases; the checks further down use 301 for "칠".
        // The lines figure is only handed over here, no slip lines with that quantity are stored.
        items.push_back({key, k.lines, k.stock});
    }
    // An upgraded database without the stock-keeping customer gets it with the slip.
    c().execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 0"));
    const QDate day(2024, 5, 31);
    // The header's key comes back through the transaction. Customer, header and lines are written
    // in this one transaction, so they appear together.
    const int header = db::runInTransaction(c(), [&](db::Transaction& tr) {
        return writeAdjustmentSlip(c(), tr, db.dm(), day, items);
    });
    ASSERT_GT(header, 0);
    const db::QueryResult h = c().select(
        QStringLiteral("SELECT GOGAEKCOUNT, PANMAENAME, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                       "SUIB_JICHUL_GUBUN, SUIB_JICHUL_GUBUN_S, TOPGITAS3, TOP_GOGAEKNAME, PANMAEPAY, "
                       "JAEPUM_SAEBU_CHANGGO_INT, PANMAEDATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {header});
    ASSERT_EQ(h.rows.size(), 1u);
    QStringList head;
    // The date column arrives as a date with time. Cutting it to the ISO day lets the whole header
    // be compared as one list of strings.
    for (const QVariant& v : h.rows[0])
        head << (v.typeId() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate) : v.toString());
    EXPECT_EQ(head, (QStringList{u("0"), u("<<재고관리>>"), u("5"), u("판 매"), u("1"), u("수 입"),
                                 u("면세"), u("<<재고관리>>"), u("0"), u("1"), u("2024-05-31")}));
    // Counts only the cases that expect a line, so the line numbers on the slip must run from 1
    // without a gap.
    int no = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const db::QueryResult l = c().select(
            QStringLiteral("SELECT SAEBU_GIBUN_NAME, SURANG, MAECHUL_GIBUN_SURANG, "
                           "MAECHUL_BANIB_SURANG, MAECHUL_MAEIB_HAP_SURANG, DANGA, PANMAEPAY, "
                           "JAE_JANGSO_NO, S_BIGO, PANMAE_NO, S_DANWI, S_COLOR, SAE_GO_COUNT "
                           "FROM PANMAE L WHERE PANMAE_TOP_COUNT = ? AND S_JAEPUM_NAME = ?"),
            {header, u(k.name)});
        if (!k.kind) {
            EXPECT_TRUE(l.rows.empty());
            continue;
        }
        ASSERT_EQ(l.rows.size(), 1u);
        const db::Row& r = l.rows[0];
        EXPECT_EQ(r[0].toString(), u(k.kind));
        EXPECT_DOUBLE_EQ(r[1].toDouble(), k.surang);
        EXPECT_DOUBLE_EQ(r[2].toDouble(), k.sold);
        EXPECT_DOUBLE_EQ(r[3].toDouble(), k.returned);
        // This column holds the quantity without its sign, whichever direction the line goes: 3
        // for -3 as well as for 3.
        EXPECT_DOUBLE_EQ(r[4].toDouble(), std::abs(k.surang));
        EXPECT_DOUBLE_EQ(r[5].toDouble(), 0);
        EXPECT_DOUBLE_EQ(r[6].toDouble(), 0);
        EXPECT_EQ(r[7].toInt(), 1);
        EXPECT_EQ(r[8].toString(), u("<<재고관리>>"));
        EXPECT_EQ(r[9].toInt(), ++no);
        EXPECT_EQ(r[10].toString() + r[11].toString(), u("EAP"));
        EXPECT_EQ(r[12].toInt(), 0);
    }
    // No stock column moved; the lines now add up to each product's stock.
    EXPECT_DOUBLE_EQ(stored(c(), "HEUNJAEGO", 301).toDouble(), 7);
    // Only the slip's own line exists for "칠", hence -3. Together with the 10 stated in the
    // adjustment that gives the stock of 7.
    EXPECT_DOUBLE_EQ(
        transactionStock(c(), nullptr, stockMatch(u("칠"), QStringLiteral("."), {}, {}, false)).total,
        -3);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 0")).toInt(), 1);

    // Whole or absent: a line that cannot be stored leaves no header either.
    const int headers = c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt();
    c().execute(QStringLiteral("CREATE EXCEPTION E_ADJUST_TEST 'line refused'"));
    c().execute(QStringLiteral(
        "CREATE TRIGGER T_ADJUST_TEST FOR PANMAE BEFORE INSERT AS BEGIN EXCEPTION E_ADJUST_TEST; END"));
    // The trigger refuses the first line, and the exception must leave runInTransaction with
    // everything undone, the header included. The count below would otherwise be one higher.
    EXPECT_ANY_THROW(db::runInTransaction(c(), [&](db::Transaction& tr) {
        return writeAdjustmentSlip(c(), tr, db.dm(), day, items);
    }));
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), headers);
    // Nothing to adjust: no slip at all.
    EXPECT_EQ(db::runInTransaction(c(), [&](db::Transaction& tr) {
                  // Lines and stock are both 7, so 0 comes back in place of a header key. The
                  // refusing trigger is still there, so an attempt to write a line would throw.
                  return writeAdjustmentSlip(c(), tr, db.dm(), day, {{301, 7, 7}});
              }),
              0);
}

// ---- two PCs on one server --------------------------------------------------------

namespace {

// Each sale is of quantity 1, so the end figure is 1000 - 200 = 800, and a single lost posting
// would show as a difference of 1.
constexpr int kSales = 200;
constexpr double kStart = 1000;

// One sale line and its stock posting, as one transaction of the line save.
void postSale(db::Connection& c, int line) {
    // Line and stock change commit together. A recompute on the other connection must not meet a
    // committed sale whose posting is still to come.
    db::runInTransaction(c, [&](db::Transaction& tr) {
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                 "S_GUGAEK, SAEBU_GIBUN_NAME, JAE_JANGSO_NO, SURANG, "
                                 "MAECHUL_GIBUN_SURANG, MAEIB_GIBUN_SURANG, MAECHUL_BANIB_SURANG, "
                                 "MAEIB_BANCHUL_SURANG) VALUES (?, ?, ?, '.', ?, 1, 1, 1, 0, 0, 0)"),
                  {line, kProduct, u("나사"), u("매출")}, &tr);
        // Must describe the same movement as the row above: this product, warehouse 1, quantity 1.
        // Otherwise lines and stock would part without any race.
        stock::StockLine l;
        l.productKey = kProduct;
        l.warehouse = 1;
        l.quantity = 1;
        ASSERT_TRUE(stock::postSaleLine(c, tr, l));
    });
}

}  // namespace

// Runs as the second PC. In an ordinary run of the whole suite the child was not started by a
// parent, so it skips itself.
TEST(StockChild, PostSales) {
    test::ChildPc child("VIMBO_PRODUCT_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by StockRecomputeTwoPcs";
    session().userName = QStringLiteral("B");
    // Keys 1001 to 1200 stay clear of the purchase line, which the parent stored under key 1.
    for (int line = 1; line <= kSales; ++line) postSale(child.conn(), 1000 + line);
    // Nobody can answer a dialog here. A recorded message fails this test, and the parent sees
    // that in the exit code.
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

// If a recompute read the lines, a sale was posted, and the recompute then wrote its older sum,
// that sale would vanish from the stock while its line remained. Both processes run against one
// product, and at the end stock and lines are compared.
TEST(StockRecomputeTwoPcs, ARecomputeNeverUndoesAPosting) {
    prepareFirebirdEnvironment();
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address(QStringLiteral("PRODUCTS.FDB"));
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    test::MessageRecorder rec;  // every question answered Yes
    TDM1 dm;
    // Code under test reaches the data module through this global. It points at a local object, so
    // it is set back to null before the object goes out of scope.
    DM1 = &dm;
    {
        // A connection of its own in a block: it is closed once the schema and the rows are in
        // place, before either PC attaches.
        db::Connection make(QStringLiteral("create"), 1);
        make.create(test::serverOptions(database, server.password()), 8192);
        ensureSchema(make);
        ensureDefaultRows(make);
        // The fixture's SetUp does not run here, so the same two settings are written straight
        // into the table, where the child process can find them too.
        make.execute(QStringLiteral("UPDATE LAN_CON1 SET P_NEW_6 = '2', P_GUGAEK5 = '1'"));
        // Stock and purchase line both start at 1000. They agree before the first sale, so a
        // difference at the end can come only from the sales and recomputes running together.
        make.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                                    "SIL_HEUNJAEGO, JAE_STOP) VALUES (?, ?, '.', ?, ?, '사용')"),
                     {kProduct, u("나사"), kStart, kStart});
        make.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                    "S_GUGAEK, SAEBU_GIBUN_NAME, JAE_JANGSO_NO, MAEIB_GIBUN_SURANG, "
                                    "MAECHUL_GIBUN_SURANG, MAECHUL_BANIB_SURANG, "
                                    "MAEIB_BANCHUL_SURANG) VALUES (1, ?, ?, '.', ?, 1, ?, 0, 0, 0)"),
                     {kProduct, u("나사"), u("매입"), kStart});
    }
    dm.pFIBDatabase1->attach(test::serverOptions(database, server.password()));
    db::Connection& a = *dm.pFIBDatabase1;
    session().userName = QStringLiteral("A");

    const auto b = test::startChildPc(QStringLiteral("StockChild.PostSales"), "VIMBO_PRODUCT_CHILD",
                                      database, server.password());
    ASSERT_TRUE(b);
    // Wait for B's first posting, then recompute 20 times while B goes on.
    QElapsedTimer t;
    t.start();
    // The purchase line is the first row, so a count of 2 means that B's first sale is committed.
    // The wait is limited to 60 seconds.
    while (a.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt() < 2 && t.elapsed() < 60000)
        QThread::msleep(5);
    // Counts the recomputes after which B was still running. At least one is required below, since
    // without any overlap the final figures would say nothing about a race.
    int duringB = 0;
    for (int run = 0; run < 20; ++run) {
        recomputeProductStock(a, kProduct, false);
        if (b->state() == QProcess::Running) ++duringB;
        QThread::msleep(10);
    }
    ASSERT_TRUE(b->waitForFinished(600000));
    EXPECT_EQ(b->exitCode(), 0) << b->readAll().toStdString();
    EXPECT_GT(duringB, 0);

    // Read after B has ended, so no posting is under way any more. The lines alone give 1000 - 200
    // = 800, and both stock columns have to equal that.
    const double lines =
        transactionStock(a, nullptr, stockMatch(u("나사"), QStringLiteral("."), {}, {}, false)).total;
    EXPECT_DOUBLE_EQ(lines, kStart - kSales);
    EXPECT_DOUBLE_EQ(stored(a, "HEUNJAEGO").toDouble(), lines);
    EXPECT_DOUBLE_EQ(stored(a, "SIL_HEUNJAEGO").toDouble(), lines);
    a.detach();
    DM1 = nullptr;
}
