// Warehouse moves, the bulk recompute, the bulk match and production on a
// real database, and the agreement of stock and lines after real postings.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "core/appenv.h"
#include "core/schema/freshdb.h"
#include "core/programfolder.h"
#include "support/childpc.h"
#include "support/fbserver.h"

#include "core/dm1.h"
#include "core/money/openingreceivable.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slipdelete.h"
#include "core/stock/stockposting.h"
#include "core/test_stock_rows.h"
#include "core/db/txrunner.h"
#include "products/production.h"
#include "products/stockbatch.h"
#include "products/stockmoves.h"
#include "products/stocktools.h"
#include "sales/linesave.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::products;
using namespace stocktest;

namespace {

// Checks that product stock columns and the slip lines behind them stay in agreement through
// warehouse moves, bulk recompute, bulk match, production and ordinary purchase and sale postings.
// The two sides are repaired in opposite directions: the recompute rewrites the columns from the
// lines, while the bulk match books lines until they add up to the columns. Tests on the shared
// fixture set up columns and lines separately, so a gap between them can be planted, then run an
// operation and compare both sides. The last part runs two processes against one private Firebird
// server, one moving stock while the other sells and recomputes. Line and slip keys come from
// counters shared across the tests, so code that refers to the line just added must do so before
// another is added.
QString u(const char* s) { return QString::fromUtf8(s); }

// The same day as the working date set in SetUp, so slips booked on it fall on the session's
// current day.
const QDate kDay(2024, 6, 1);

double col(db::Connection& c, int key, const char* column) {
    return productNumber(c, key, QString::fromLatin1(column));
}

// Writes the columns only and adds no line, which is how a test plants a gap between stock and
// lines. The total is the sum of the warehouses listed here, so {{1, 6}, {2, 4}} gives HEUNJAEGO
// 10. A warehouse left out keeps its old value without entering the total, so use it on a freshly
// inserted product.
void setStock(db::Connection& c, int key, std::initializer_list<std::pair<int, double>> w) {
    double total = 0;
    for (const auto& [n, q] : w) {
        // The column name is put into the text because SQL cannot bind an identifier as a
        // parameter; quantity and key are still bound.
        c.execute(QStringLiteral("UPDATE JAEPUM SET %1 = ? WHERE JAEPUMCOUNT = ?")
                      .arg(QLatin1String(warehouseColumn(n))),
                  {q, key});
        total += q;
    }
    c.execute(QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = ? WHERE JAEPUMCOUNT = ?"), {total, key});
}

// Key of the next line. It is never reset, and after addLine the new line's key is nextLine - 1,
// which several tests and buy() depend on.
int nextLine = 5000;

// A line of a kind with its quantity in the kind's column, dated `date`.
void addLine(db::Connection& c, int product, const QString& name, const QString& spec,
             const QString& kind, double qty, const QDateTime& date = day(2024, 5, 1),
             int warehouse = 1, int header = 0) {
    // A kind that is none of the three named falls through to the sale column. That covers "매출"
    // and also "가공", which a later test uses.
    const char* column = kind == u("매입")   ? "MAEIB_GIBUN_SURANG"
                         : kind == u("반입") ? "MAECHUL_BANIB_SURANG"
                         : kind == u("반출") ? "MAEIB_BANCHUL_SURANG"
                                             : "MAECHUL_GIBUN_SURANG";
    // The four quantity columns start at 0 and the insert below replaces the one that belongs to
    // the kind, so no line has a NULL quantity and just one column carries the amount.
    QVariantMap m{{"PANMAE_COUNT", nextLine++},
                  {"PANMAE_TOP_COUNT", header},
                  {"JAEPUMCOUNT", product},
                  {"S_JAEPUM_NAME", name},
                  {"S_GUGAEK", spec},
                  {"SAEBU_GIBUN_NAME", kind},
                  {"JAE_JANGSO_NO", warehouse},
                  {"PANMAEDATE", date},
                  {"MAEIB_GIBUN_SURANG", 0.0},
                  {"MAECHUL_BANIB_SURANG", 0.0},
                  {"MAEIB_BANCHUL_SURANG", 0.0},
                  {"MAECHUL_GIBUN_SURANG", 0.0}};
    m.insert(QLatin1String(column), qty);
    const bool in = kind == u("매입") || kind == u("반입");
    m.insert(QStringLiteral("SURANG"), in == (kind == u("매입")) ? qty : -qty);
    insertRow(c, "PANMAE", m);
}

class StockBatch : public ::testing::Test {
  protected:
    // Runs before each test, so a test that switches P_GUGAEK5 to "3" or turns FIFO on starts from
    // these values and does not have to restore them.
    void SetUp() override {
        session().workingDate = QStringLiteral("2024-06-01");
        session().userName = u("관리자");
        applySettings({{"P_GUGAEK5", "1"}, {"P_SUN_CHECK", "1"}, {"P_JUNPU_JP_AUTO", "1"},
                       {"P_PAN_HAP", "1"}, {"P_JUN_JAEGO3", "2"}});
        setFifo(0);
    }
    db::Connection& c() { return db.conn(); }
    void product(int key, const QString& name, const QString& spec = u("."),
                 const QString& partNo = {}, const QString& unit = {}) {
        // Both HEUNJAEGO and SIL_HEUNJAEGO, the column of warehouse 1, start at 0. A test gives
        // the product stock with setStock or by posting. The state "사용" matters to the recompute's
        // key list, which leaves out stopped products.
        insertProduct(c(), key,
                      {{"JAEPUMNAME", name}, {"GUGAEK", spec}, {"COLOR", partNo},
                       {"DANWI", unit}, {"JAE_STOP", u("사용")}, {"HEUNJAEGO", 0.0},
                       {"SIL_HEUNJAEGO", 0.0}, {"MAEIBDANGA", 0.0}});
    }
    // Adds up the lines that belong to a product by its identity rather than by its key. Part
    // number and unit are passed along with name and size, and the last argument tells whether the
    // identity setting is 3, so the same helper serves tests under either setting.
    TransactionStock lines(int key) {
        ProductStock p;
        readProductStock(c(), nullptr, key, p);
        return transactionStock(c(), nullptr,
                                stockMatch(p.name, p.spec, p.partNo, p.unit,
                                           settings::productIdentityChoice() == 3));
    }
    // Each warehouse column equals what its lines add up to.
    void expectAgree(int key) {
        const TransactionStock t = lines(key);
        ProductStock p;
        // ASSERT leaves this helper but not the calling test, so a missing product is reported and
        // the caller goes on to its next check.
        ASSERT_TRUE(readProductStock(c(), nullptr, key, p));
        EXPECT_NEAR(p.total, t.total, 1e-9) << key;
        // Every warehouse is compared on its own, because a total can agree while stock sits in
        // the wrong warehouse. Index w stands for warehouse w + 1.
        for (int w = 0; w < kWarehouses; ++w)
            EXPECT_NEAR(p.warehouses[size_t(w)], t.warehouses[size_t(w)], 1e-9)
                << "product " << key << " warehouse " << w + 1;
    }
    test::TestDb db;
    test::MessageRecorder rec;
};

}  // namespace

// ---- moves ------------------------------------------------------------------------------

TEST_F(StockBatch, MovesBookTwoSlipsAndMoveStockBetweenWarehouses) {
    product(1, u("나사"), u("M4"));
    product(2, u("나사"), u("M5"));
    const QString longName = QString(45, QChar(u'가'));  // 90 bytes: beyond 40 characters
    product(3, longName);
    product(4, u("Bolt"), u("Ab"));
    // Stock is set without lines, so the moves below write the first lines in this database's
    // slips for these products.
    setStock(c(), 1, {{1, 20}});
    setStock(c(), 2, {{1, 30}});
    setStock(c(), 3, {{1, 9}});
    setStock(c(), 4, {{1, 9}});

    // The cases run in order on one database and each builds on the stock left by those before.
    // Product 1 goes from 20 to 15 in the first case, and the second case checks that it still has
    // 15 although product 2 shares its name.
    const struct {
        const char* what;
        std::vector<MoveRow> rows;
        int from, to, current;
        std::vector<std::tuple<int, int, double>> expected;  // product, warehouse, stock
        const char* name;
    } cases[] = {
        {"5 from 1 to 3", {{u("나사"), u("M4"), {}, 5}}, 1, 3, 0, {{1, 1, 15}, {1, 3, 5}},
         "나사"},
        {"to warehouse 6, same name other size",
         {{u("나사"), u("M5"), {}, 4}},
         1,
         6,
         0,
         {{2, 1, 26}, {2, 6, 4}, {1, 1, 15}},
         "나사"},
        {"three rows name the slip by the current row",
         {{u("나사"), u("M4"), {}, 1}, {longName, u("."), {}, 2}, {u("bolt"), u("ab"), {}, 3}},
         1,
         2,
         1,
         {{1, 2, 1}, {3, 1, 7}, {3, 2, 2}, {4, 1, 6}, {4, 2, 3}},
         nullptr},
        {"an empty quantity moves 0", {{u("나사"), u("M4"), {}, 0}}, 1, 2, 0, {{1, 2, 1}}, "나사"},
    };
    // In the third case the current row is index 1, the long name, and the other two rows become "
    // 외 2건". The expected slip name is therefore 50 characters long and must come back uncut.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const MoveResult r = processMove(c(), db.dm(), k.rows, k.from, k.to, kDay, k.current);
        // A slip key above 0 is required even for the case with quantity 0: that move still books
        // both slips with one line each and leaves warehouse 2 at the 1 it had.
        ASSERT_GT(r.outSlip, 0);
        for (const auto& [key, w, q] : k.expected)
            EXPECT_DOUBLE_EQ(col(c(), key, warehouseColumn(w)), q) << key << " " << w;
        const QString name = k.name ? u(k.name) : longName + u(" 외 2건");
        for (int slip : {r.outSlip, r.inSlip})
            EXPECT_EQ(value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", slip, "PANMAENAME").toString(),
                      name);
        // The out slip carries the warehouse the stock leaves and the in slip the one it enters.
        EXPECT_EQ(value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", r.outSlip, "JAEPUM_SAEBU_CHANGGO_INT")
                      .toInt(),
                  k.from);
        EXPECT_EQ(value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", r.inSlip, "JAEPUM_SAEBU_CHANGGO_INT")
                      .toInt(),
                  k.to);
        // Each moved row gives one line on either slip: a "매출" line with SAE_GUBUN 5 on the out
        // slip and a "매입" line with SAE_GUBUN 6 on the in slip.
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                                            "AND SAEBU_GIBUN_NAME = ? AND SAE_GUBUN = 5"),
                             {r.outSlip, u("매출")})
                      .toInt(),
                  int(k.rows.size()));
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                                            "AND SAEBU_GIBUN_NAME = ? AND SAE_GUBUN = 6"),
                             {r.inSlip, u("매입")})
                      .toInt(),
                  int(k.rows.size()));
    }
    // Totals never move; the lines copy the product (not the typed case),
    // so each product's lines agree with its warehouses.
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 20);
    EXPECT_DOUBLE_EQ(col(c(), 4, "HEUNJAEGO"), 9);
    // The third case typed "bolt" and "ab", yet both its out line and its in line must carry the
    // registered spelling, hence 2.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE S_JAEPUM_NAME = ? "
                                        "AND S_GUGAEK = ?"),
                         {u("Bolt"), u("Ab")})
                  .toInt(),
              2);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 0"))
                  .toString(),
              u("<<재고관리>>"));
}

TEST_F(StockBatch, AMovedStockStaysMovedWhenItsLinesAreAllThereIs) {
    // A part-numbered product under "3": lines count by part number too.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("3"));
    product(1, u("볼트"), u("M8"), u("P-1"), u("EA"));
    addLine(c(), 1, u("볼트"), u("M8"), u("매입"), 10);
    // No WHERE is needed since this is the only line so far. Without the part number and unit the
    // purchase would not count for the product under setting "3".
    c().execute(QStringLiteral("UPDATE PANMAE SET S_COLOR = 'P-1', S_DANWI = 'EA'"));
    setStock(c(), 1, {{1, 10}});
    processMove(c(), db.dm(), {{u("볼트"), u("M8"), u("EA"), 4}}, 1, 2, kDay, 0);
    EXPECT_DOUBLE_EQ(col(c(), 1, "CHANGGO_02"), 4);
    // The recompute a move ends with finds nothing to change.
    const RecomputeSummary s = recomputeAllStock(c(), {1});
    // Zero writes show that the move's own two lines carry the part number and unit. Were they not
    // counted, the lines would still say 10 in warehouse 1 and the recompute would see a
    // difference. The stock stays at 10 - 4 = 6 and 4.
    EXPECT_EQ(s.written, 0);
    EXPECT_DOUBLE_EQ(col(c(), 1, "SIL_HEUNJAEGO"), 6);
    EXPECT_DOUBLE_EQ(col(c(), 1, "CHANGGO_02"), 4);
    expectAgree(1);
}

TEST_F(StockBatch, AFailingInSlipLeavesNoSlipAndNoStockChanged) {
    product(1, u("나사"));
    product(2, u("볼트"));
    setStock(c(), 1, {{1, 10}});
    setStock(c(), 2, {{1, 10}});
    // The exception has to exist before the trigger, because Firebird resolves the name when it
    // compiles the trigger body.
    c().executeDdl(QStringLiteral(
        "CREATE EXCEPTION TEST_FAIL 'in slip refused'"));
    // Refuses line number 2 of the in slip only, so a move of two rows fails partway through and
    // not at its first insert. That makes the checks below a test of the rollback.
    c().executeDdl(QStringLiteral(
        "CREATE TRIGGER TEST_FAIL_IN FOR PANMAE BEFORE INSERT AS BEGIN "
        "IF (NEW.SAE_GUBUN = 6 AND NEW.PANMAE_NO = 2) THEN EXCEPTION TEST_FAIL; END"));
    // Counted after the setup and compared with the count after the failure, so headers already
    // present do not matter. The lines can be compared with 0 because setStock writes none.
    const int headers = c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt();
    EXPECT_ANY_THROW(processMove(c(), db.dm(), {{u("나사"), u("."), {}, 3}, {u("볼트"), u("."), {}, 2}},
                                 1, 2, kDay, 0));
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), headers);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 0);
    for (int k : {1, 2}) {
        EXPECT_DOUBLE_EQ(col(c(), k, "SIL_HEUNJAEGO"), 10);
        EXPECT_DOUBLE_EQ(col(c(), k, "CHANGGO_02"), 0);
    }
}

TEST_F(StockBatch, AProductGoneBeforeTheMoveGetsAnUnregisteredLine) {
    product(1, u("나사"));
    // A name that matches no product does not stop the move. The slip is booked with a line whose
    // product key is -1, and the result lists no product because no stock was touched.
    const MoveResult r = processMove(c(), db.dm(), {{u("없는상품"), u("."), {}, 2}}, 1, 2, kDay, 0);
    EXPECT_TRUE(r.products.empty());
    const db::QueryResult l = c().select(
        QStringLiteral("SELECT JAEPUMCOUNT, S_JAEPUMCODE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
        {r.outSlip});
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0][0].toInt(), -1);
    EXPECT_EQ(l.rows[0][1].toString(), u("미등록제품"));
    EXPECT_FALSE(findMoveProduct(c(), nullptr, u("없는상품"), u(".")).has_value());
    EXPECT_TRUE(findMoveProduct(c(), nullptr, u("나사"), u(".")).has_value());
}

// ---- recompute ----------------------------------------------------------------------

TEST_F(StockBatch, RecomputeFollowsTheLines) {
    product(1, u("가"));  // 10 (6 + 4 in warehouse 2), lines give 7
    setStock(c(), 1, {{1, 6}, {2, 4}});
    addLine(c(), 1, u("가"), u("."), u("매입"), 7);
    product(2, u("나"));  // no lines: every column 0, opening stock kept
    setStock(c(), 2, {{1, 3}, {3, 2}});
    // A nonzero opening stock shows that the recompute clears the stock columns of a product
    // without lines but leaves GICHO_JAEGO alone.
    c().execute(QStringLiteral("UPDATE JAEPUM SET GICHO_JAEGO = 5 WHERE JAEPUMCOUNT = 2"));
    product(3, u("다"));  // 1,234 that agrees: not written
    setStock(c(), 3, {{1, 1234}});
    addLine(c(), 3, u("다"), u("."), u("매입"), 1234);
    // A marker on the product that already agrees. It must still be there after the recompute, as
    // proof that the row was not rewritten with equal values.
    c().execute(QStringLiteral("UPDATE JAEPUM SET DATA_EDIT_GUBUN = 'X' WHERE JAEPUMCOUNT = 3"));
    product(4, u("라"));  // stopped: not in the list
    setStock(c(), 4, {{1, 8}});
    c().execute(QStringLiteral("UPDATE JAEPUM SET JAE_STOP = ? WHERE JAEPUMCOUNT = 4"), {u("중지")});

    const std::vector<int> keys = productKeysOfFilter(c(), 0);
    EXPECT_EQ(keys.size(), 3u);
    int steps = 0;
    // The progress callback runs once per key, also for a product that needs no write: 3 steps
    // against 2 written products.
    const RecomputeSummary s = recomputeAllStock(c(), keys, [&](int, int) { ++steps; });
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(s.written, 2);
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 7);
    // The purchase of 7 is in warehouse 1, yet warehouse 2 keeps its 4 and warehouse 1 takes the
    // rest of the new total, 7 - 4 = 3. So a recompute that writes nothing does not alone prove
    // that each warehouse matches its lines; expectAgree checks that.
    EXPECT_DOUBLE_EQ(col(c(), 1, "CHANGGO_02"), 4);
    EXPECT_DOUBLE_EQ(col(c(), 1, "SIL_HEUNJAEGO"), 3);
    for (const char* k : {"HEUNJAEGO", "SIL_HEUNJAEGO", "CHANGGO_03"})
        EXPECT_DOUBLE_EQ(col(c(), 2, k), 0) << k;
    EXPECT_DOUBLE_EQ(col(c(), 2, "GICHO_JAEGO"), 5);
    EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", 3, "DATA_EDIT_GUBUN").toString(), u("X"));
    EXPECT_DOUBLE_EQ(col(c(), 4, "HEUNJAEGO"), 8);
    // Nothing left to do.
    EXPECT_EQ(recomputeAllStock(c(), keys).written, 0);
}

TEST_F(StockBatch, RecomputeUnderPartNumbersCountsOnlyTheProductsOwnLines) {
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("3"));
    product(1, u("볼트"), u("M8"), u("P-1"), u("EA"));
    addLine(c(), 1, u("볼트"), u("M8"), u("매입"), 5);
    addLine(c(), 0, u("볼트"), u("M8"), u("매입"), 50);  // another part number
    // nextLine - 2 is the first of the two lines just added and nextLine - 1 the second, so a line
    // added in between would shift both.
    c().execute(QStringLiteral("UPDATE PANMAE SET S_COLOR = 'P-1', S_DANWI = 'EA' WHERE "
                               "PANMAE_COUNT = ?"),
                {nextLine - 2});
    c().execute(QStringLiteral("UPDATE PANMAE SET S_COLOR = 'P-2', S_DANWI = 'EA' WHERE "
                               "PANMAE_COUNT = ?"),
                {nextLine - 1});
    recomputeAllStock(c(), {1});
    // Name, size and unit are the same on both lines and only the part number differs. Counting by
    // name and size would give 55 here.
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 5);
}

// ---- bulk match ---------------------------------------------------------------------

TEST_F(StockBatch, BulkMatchWritesOneAdjustmentSlipAndKeepsStock) {
    product(1, u("가"));
    setStock(c(), 1, {{1, 5}});
    addLine(c(), 1, u("가"), u("."), u("매입"), 8);
    product(2, u("나"));
    setStock(c(), 2, {{1, 4}});
    product(3, u("다"));  // agrees
    setStock(c(), 3, {{1, 2}});
    addLine(c(), 3, u("다"), u("."), u("매입"), 2);
    // Opening stock is set on all three products, including the one that agrees, because the bulk
    // match must bring it to 0 for each of them.
    c().execute(QStringLiteral("UPDATE JAEPUM SET GICHO_JAEGO = 9"));

    const BulkMatchSummary s = bulkMatchStock(c(), db.dm(), kDay);
    // Product 1 has stock 5 against lines of 8 and needs -3; product 2 has 4 against none and
    // needs +4; product 3 agrees and gets no line.
    EXPECT_EQ(s.lines, 2);
    ASSERT_GT(s.slip, 0);
    // TOP_NO_STOCK marks a slip whose lines never changed the stock columns. Deleting such a slip
    // must give nothing back.
    EXPECT_EQ(value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", s.slip, "TOP_NO_STOCK").toInt(), 1);
    const db::QueryResult l = c().select(
        QStringLiteral("SELECT JAEPUMCOUNT, SAEBU_GIBUN_NAME, SURANG, PANMAE_NO FROM PANMAE "
                       "WHERE PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO"),
        {s.slip});
    ASSERT_EQ(l.rows.size(), 2u);
    // A shortage is booked as "매출" with a negative SURANG and a surplus as "반입" with a positive
    // one. This sign is the opposite of the one addLine gives the same kinds.
    EXPECT_EQ(l.rows[0][1].toString(), u("매출"));
    EXPECT_DOUBLE_EQ(l.rows[0][2].toDouble(), -3);
    EXPECT_EQ(l.rows[1][1].toString(), u("반입"));
    EXPECT_DOUBLE_EQ(l.rows[1][2].toDouble(), 4);
    for (int k : {1, 2, 3}) {
        EXPECT_DOUBLE_EQ(col(c(), k, "GICHO_JAEGO"), 0);
        expectAgree(k);
    }
    // The stock column is the side that stays: 5 remains and the lines come down from 8 to 5.
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 5);

    // A second run finds nothing and leaves no header behind.
    const int headers = c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt();
    EXPECT_EQ(bulkMatchStock(c(), db.dm(), kDay).lines, 0);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), headers);
}

TEST_F(StockBatch, BulkMatchUnderPartNumbersLeavesNothingForTheRecompute) {
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("3"));
    // Two products share name and size; each has lines of its own part number.
    product(1, u("볼트"), u("M8"), u("P-1"), u("EA"));
    product(2, u("볼트"), u("M8"), u("P-2"), u("EA"));
    setStock(c(), 1, {{1, 7}});
    setStock(c(), 2, {{1, 1}});
    addLine(c(), 1, u("볼트"), u("M8"), u("매입"), 3);
    c().execute(QStringLiteral("UPDATE PANMAE SET S_COLOR = 'P-1', S_DANWI = 'EA'"));
    // Product 1 needs 7 - 3 = 4 more and product 2 needs 1. The adjustment lines must carry each
    // product's own part number and unit, or the recompute that follows would not count them for
    // the right product and would write.
    const BulkMatchSummary s = bulkMatchStock(c(), db.dm(), kDay);
    EXPECT_EQ(s.lines, 2);
    EXPECT_EQ(recomputeAllStock(c(), {1, 2}).written, 0);
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 7);
    EXPECT_DOUBLE_EQ(col(c(), 2, "HEUNJAEGO"), 1);
}

// ---- production and the slips that posted no stock ------------------------------------

TEST_F(StockBatch, ProductionIsBookedWithoutStockAndShownPerDay) {
    c().execute(QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (901, 1, ?)"),
                {u("원료")});
    product(1, u("가"));
    product(2, u("나"));
    product(3, u("다"));
    // All three products go into the one category, so the list can show its name on the first row
    // and leave it empty on the next.
    c().execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1_S = ?, JAEGUBUNK1 = 1"), {u("원료")});
    setStock(c(), 1, {{1, 15}});

    std::vector<ProductionRow> rows = productionProducts(c(), {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].category, u("원료"));  // only on the first of its category
    EXPECT_TRUE(rows[1].category.isEmpty());

    // Both refusals must come before anything is written, which the line count of 0 below
    // confirms. A negative quantity and a list with nothing but zeros give different statuses.
    rows[1].produced = -1;
    EXPECT_EQ(saveProduction(c(), db.dm(), kDay, rows).status, ProductionSave::Negative);
    rows[1].produced = 0;
    EXPECT_EQ(saveProduction(c(), db.dm(), kDay, rows).status, ProductionSave::NoData);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 0);
    rows[0].produced = 10;
    const ProductionResult r = saveProduction(c(), db.dm(), kDay, rows);
    ASSERT_EQ(r.status, ProductionSave::Saved);
    // Rows with quantity 0 are left out, so one produced product gives one line, numbered 1.
    EXPECT_EQ(r.lines, 1);
    const db::QueryResult l = c().select(
        QStringLiteral("SELECT SAEBU_GIBUN_NAME, SURANG, PANMAE_NO, H_CODE, JAEPUMCOUNT FROM PANMAE "
                       "WHERE PANMAE_TOP_COUNT = ?"),
        {r.slip});
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0][0].toString(), u("매입"));
    EXPECT_DOUBLE_EQ(l.rows[0][1].toDouble(), 10);
    EXPECT_EQ(l.rows[0][2].toInt(), 1);
    EXPECT_EQ(l.rows[0][3].toString(), u("원료"));
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 15);  // no stock column moves

    // Day view: 20 in and 5 out before, the production of 10, a sale of 4,
    // an ordinary purchase of 2.5 and an adjustment "매출" line of 3 on the day.
    addLine(c(), 1, u("가"), u("."), u("매입"), 20, day(2024, 5, 20));
    addLine(c(), 1, u("가"), u("."), u("매출"), 5, day(2024, 5, 21));
    addLine(c(), 1, u("가"), u("."), u("매출"), 4, day(2024, 6, 1));
    addLine(c(), 2, u("나"), u("."), u("매입"), 2.5, day(2024, 6, 1));
    addLine(c(), 3, u("다"), u("."), u("매출"), 3, day(2024, 6, 1));  // SURANG −3 as adjustments
    // Turns the line just added, the one of product 3, into the form the bulk match writes: kind
    // "매출" with a negative SURANG.
    c().execute(QStringLiteral("UPDATE PANMAE SET SURANG = -3 WHERE PANMAE_COUNT = ?"),
                {nextLine - 1});
    std::vector<ProductionRow> view = productionProducts(c(), u("원료"));
    fillProductionDay(c(), kDay, view);
    // Carried is 20 - 5 = 15 from the days before, and the day itself gives 15 + 10 - 4 = 21. For
    // product 3 the kind decides the direction: the 3 goes out although SURANG is negative, so its
    // current stock is -3.
    EXPECT_DOUBLE_EQ(view[0].carried, 15);
    EXPECT_DOUBLE_EQ(view[0].in, 10);
    EXPECT_DOUBLE_EQ(view[0].out, 4);
    EXPECT_DOUBLE_EQ(view[0].current, 21);
    EXPECT_DOUBLE_EQ(view[1].in, 2.5);
    EXPECT_DOUBLE_EQ(view[2].current, -3);

    // The recompute brings the production in; deleting the production slip
    // (whose stock never arrived through posting) gives nothing back.
    recomputeAllStock(c(), {1});
    // The lines add up to 10 + 20 - 5 - 4 = 21, replacing the 15 set by hand. Deleting the slip
    // removes the production line but leaves the columns at 21.
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 21);
    slips::deleteSlip(c(), r.slip);
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 21);
    EXPECT_DOUBLE_EQ(col(c(), 1, "SIL_HEUNJAEGO"), 21);
}

TEST_F(StockBatch, AdjustmentSlipsSurviveTheLineKindRepairAndGiveNothingBackOnDelete) {
    product(1, u("가"));
    setStock(c(), 1, {{1, 7}});
    addLine(c(), 1, u("가"), u("."), u("매입"), 10);
    const BulkMatchSummary s = bulkMatchStock(c(), db.dm(), kDay);
    ASSERT_EQ(s.lines, 1);
    // The adjustment is a "매출" line of -3, which looks like a return by its sign. The repair must
    // leave its kind alone, or the lines would no longer add up to the stock of 7.
    money::repairDiscountsAndLineKinds(c());
    expectAgree(1);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT SAEBU_GIBUN_NAME FROM PANMAE WHERE "
                                        "PANMAE_TOP_COUNT = ?"),
                         {s.slip})
                  .toString(),
              u("매출"));
    slips::deleteSlip(c(), s.slip);
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 7);
    EXPECT_DOUBLE_EQ(col(c(), 1, "SIL_HEUNJAEGO"), 7);
}

// ---- agreement after real postings -------------------------------------------------

namespace {

// Key of the next slip header made by saleSlip and buy; like nextLine it only grows.
int nextHeader = 900;

// Makes an empty header for sell() to add lines to. It refers to customer 1, which the test has to
// insert first, and any kind text other than "판 매" gets JUNPU_GUBUN 15.
int saleSlip(db::Connection& c, int warehouse, const QString& kindText = u("판 매")) {
    const int key = nextHeader++;
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", 1},
               {"JUNPU_GUBUN", kindText == u("판 매") ? 5 : 15},
               {"JUNPU_GUBUN_S", kindText},
               {"PANMAENAME", u("전표작성중..")},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"JAEPUM_SAEBU_CHANGGO_INT", warehouse},
               {"TOPGITAS3", u("면세")}});
    return key;
}

// Saves through the same check and save functions as the program's sales code, so stock changes by
// real posting. A negative quantity is a return. Modify and Delete need the line key returned by
// an earlier call.
sales::LineSaveResult sell(db::Connection& c, int header, const QString& name, double q,
                           sales::LineAction action = sales::LineAction::Append, int line = 0) {
    sales::LineInput in;
    in.name = name;
    in.spec = u(".");
    in.quantity = q;
    in.price = 100;
    in.kind = sales::kSaleKind;
    sales::LineSave s;
    // A deletion is identified by its line key alone, so the empty name and quantity 0 passed for
    // it skip the input check.
    if (action != sales::LineAction::Delete)
        s.line = sales::checkLineInput(in, QStringLiteral("1")).line;
    s.action = action;
    s.headerKey = header;
    s.lineKey = line;
    return sales::saveSaleLine(c, s);
}

// A purchase ("매입") or a return out ("반출", negative) on a purchase slip,
// posted as the purchase line save posts it.
void buy(db::Connection& c, int product, const QString& name, double q, int warehouse) {
    const int header = nextHeader++;
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", header},
               {"GOGAEKCOUNT", 1},
               {"JUNPU_GUBUN", 6},
               {"JUNPU_GUBUN_S", u("구 매")},
               {"PANMAENAME", name},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"JAEPUM_SAEBU_CHANGGO_INT", warehouse}});
    // The row stores the quantity without sign, in the column its kind selects, while the posting
    // below takes it signed. A q of -2 becomes a "반출" row of 2 and a posting of -2.
    addLine(c, product, name, u("."), q >= 0 ? u("매입") : u("반출"), std::fabs(q),
            day(2024, 6, 1), warehouse, header);
    db::runInTransaction(c, [&](db::Transaction& tr) {
        stock::StockLine l;
        l.productKey = product;
        l.warehouse = warehouse;
        l.quantity = q;
        l.unitPrice = 50;
        l.amount = 50 * q;
        l.slipDate = day(2024, 6, 1);
        l.customerKey = 1;
        l.customerName = u("가나상사");
        // The key of the row addLine has just inserted; it is right only while no other line is
        // added in between.
        l.lineKey = nextLine - 1;
        l.lineKind = q >= 0 ? u("매입") : u("반출");
        stock::postPurchaseLine(c, tr, l);
    });
}

}  // namespace

TEST_F(StockBatch, AfterRealPostingsTheRecomputeChangesOnlyWhatTheRulesName) {
    setFifo(1);
    insertRow(c(), "GOGAEK", {{"GOGAEKCOUNT", 1}, {"GOGAEKNAME", u("가나상사")}});
    product(1, u("가"));
    product(2, u("나"));
    product(3, u("다"));
    buy(c(), 1, u("가"), 30, 1);
    buy(c(), 2, u("나"), 20, 1);
    buy(c(), 3, u("다"), 10, 2);
    buy(c(), 2, u("나"), -2, 1);  // 반출

    const int sale = saleSlip(c(), 1);
    sell(c(), sale, u("가"), 5);
    const sales::LineSaveResult changed = sell(c(), sale, u("나"), 3);
    sell(c(), sale, u("가"), -2);  // a return
    // Changes the earlier sale of 3 to 4 in place, so product 2 ends at 20 - 2 - 4 = 14 and not at
    // 11.
    sell(c(), sale, u("나"), 4, sales::LineAction::Modify, changed.lineKey);
    const sales::LineSaveResult gone = sell(c(), sale, u("다"), 1);
    sell(c(), sale, {}, 0, sales::LineAction::Delete, gone.lineKey);
    const int processing = saleSlip(c(), 1, u("가 공"));
    sell(c(), processing, u("다"), 2);
    const int removed = saleSlip(c(), 2);
    sell(c(), removed, u("다"), 1);
    slips::deleteSlip(c(), removed);

    processMove(c(), db.dm(), {{u("가"), u("."), {}, 4}}, 1, 3, kDay, 0);
    processMove(c(), db.dm(), {{u("가"), u("."), {}, 1}}, 3, 1, kDay, 0);
    // Stock typed by hand, then the bulk match books it.
    c().execute(QStringLiteral("UPDATE JAEPUM SET SIL_HEUNJAEGO = SIL_HEUNJAEGO + 1, "
                               "HEUNJAEGO = HEUNJAEGO + 1 WHERE JAEPUMCOUNT = 3"));
    // The match runs before the repair so that its adjustment line is among those the repair goes
    // through; the recompute must still find nothing to write.
    bulkMatchStock(c(), db.dm(), kDay);
    money::repairDiscountsAndLineKinds(c());

    const std::vector<int> keys{1, 2, 3};
    EXPECT_EQ(recomputeAllStock(c(), keys).written, 0);
    for (int k : keys) expectAgree(k);
    // 30 bought, 5 sold and 2 returned give 27. The moves leave the total alone and put 4 - 1 = 3
    // in warehouse 3.
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 27);
    EXPECT_DOUBLE_EQ(col(c(), 1, "CHANGGO_03"), 3);

    // The exceptions: production arrives at the recompute; an old processing
    // line that took stock gives it back.
    std::vector<ProductionRow> rows = productionProducts(c(), {});
    rows[0].produced = 10;
    saveProduction(c(), db.dm(), kDay, rows);
    // The row and the stock change are made separately here, to imitate a processing line that
    // once took stock. The recompute does not count that kind, so the 3 come back.
    addLine(c(), 2, u("나"), u("."), u("가공"), 3);
    db::runInTransaction(c(), [&](db::Transaction& tr) { stock::moveStock(c(), tr, 2, 1, -3); });
    const double before2 = col(c(), 2, "HEUNJAEGO");
    // Product 1 rises by the production of 10 to 37 and product 2 gets its 3 back; product 3 still
    // agrees and is not written.
    EXPECT_EQ(recomputeAllStock(c(), keys).written, 2);
    EXPECT_DOUBLE_EQ(col(c(), 1, "HEUNJAEGO"), 37);
    EXPECT_DOUBLE_EQ(col(c(), 2, "HEUNJAEGO"), before2 + 3);
}

// ---- two PCs ------------------------------------------------------------------------

namespace {

// Used by both processes, since the expected final stock depends on the two doing the same number
// of rounds on the same product.
constexpr int kRounds = 100;
constexpr double kStart = 1000;
constexpr int kShared = 700;

}  // namespace

// B: a sale of 1 from warehouse 1, line and posting in one transaction, with
// the bulk recompute after every tenth.
TEST(StockMoveChild, SellAndRecompute) {
    test::ChildPc child("VIMBO_MOVE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by StockMovesTwoPcs";
    db::Connection& c = child.conn();
    session().userName = QStringLiteral("B");
    for (int n = 1; n <= kRounds; ++n) {
        // The insert is given the transaction too, so line and stock become visible together.
        // Otherwise a recompute on the other connection could count a sale whose stock had not yet
        // been taken, or the reverse.
        db::runInTransaction(c, [&](db::Transaction& tr) {
            c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                     "S_GUGAEK, SAEBU_GIBUN_NAME, JAE_JANGSO_NO, SURANG, "
                                     "MAECHUL_GIBUN_SURANG, MAEIB_GIBUN_SURANG, "
                                     "MAECHUL_BANIB_SURANG, MAEIB_BANCHUL_SURANG) "
                                     "VALUES (?, ?, ?, '.', ?, 1, 1, 1, 0, 0, 0)"),
                      {500000 + n, kShared, u("나사"), u("매출")}, &tr);
            stock::StockLine l;
            l.productKey = kShared;
            l.warehouse = 1;
            l.quantity = 1;
            ASSERT_TRUE(stock::postSaleLine(c, tr, l));
        });
        // Ten recomputes spread over the run, each of which could overwrite a move made meanwhile
        // by the other process if it worked from outdated figures.
        if (n % 10 == 0) recomputeAllStock(c, {kShared});
    }
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

TEST(StockMovesTwoPcs, MovesSalesAndRecomputesKeepEveryWarehouseExact) {
    prepareFirebirdEnvironment();
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address(QStringLiteral("MOVES.FDB"));
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    test::MessageRecorder rec;
    TDM1 dm;
    // The global points at a local object, so it is set back to null at the end of the test.
    DM1 = &dm;
    {
        // The block closes the creating connection before the data module attaches to the finished
        // database.
        db::Connection make(QStringLiteral("create"), 1);
        make.create(test::serverOptions(database, server.password()), 8192);
        ensureSchema(make);
        ensureDefaultRows(make);
        make.execute(QStringLiteral("UPDATE LAN_CON1 SET P_NEW_6 = '2', P_GUGAEK5 = '1'"));
        make.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                                    "SIL_HEUNJAEGO, JAE_STOP) VALUES (?, ?, '.', ?, ?, ?)"),
                     {kShared, u("나사"), kStart, kStart, u("사용")});
        // An opening purchase equal to the starting stock of 1000. Without it the child's
        // recomputes would lower the stock to what the moves and sales alone add up to.
        make.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                    "S_GUGAEK, SAEBU_GIBUN_NAME, JAE_JANGSO_NO, MAEIB_GIBUN_SURANG, "
                                    "MAECHUL_GIBUN_SURANG, MAECHUL_BANIB_SURANG, "
                                    "MAEIB_BANCHUL_SURANG) VALUES (400000, ?, ?, '.', ?, 1, ?, 0, 0, 0)"),
                     {kShared, u("나사"), u("매입"), kStart});
    }
    dm.pFIBDatabase1->attach(test::serverOptions(database, server.password()));
    db::Connection& a = *dm.pFIBDatabase1;
    session().userName = QStringLiteral("A");
    session().workingDate = QStringLiteral("2024-06-01");

    const auto b = test::startChildPc(QStringLiteral("StockMoveChild.SellAndRecompute"),
                                      "VIMBO_MOVE_CHILD", database, server.password());
    ASSERT_TRUE(b);
    int duringB = 0;
    for (int n = 0; n < kRounds; ++n) {
        processMove(a, dm, {{u("나사"), u("."), {}, 1}}, 1, 2, kDay, 0);
        // Counts moves that ended while the child was still running. The check for more than 0
        // below rejects a run in which the two never overlapped and so proved nothing about
        // concurrency.
        if (b->state() == QProcess::Running) ++duringB;
    }
    ASSERT_TRUE(b->waitForFinished(600000));
    EXPECT_EQ(b->exitCode(), 0) << b->readAll().toStdString();
    EXPECT_GT(duringB, 0);

    const TransactionStock t =
        transactionStock(a, nullptr, stockMatch(u("나사"), u("."), {}, {}, false));
    // Warehouse 1 loses 100 to moves and 100 to sales, 1000 - 200 = 800; warehouse 2 gains 100,
    // and the total is 900. Lines and columns are both held to these figures, so a lost update on
    // either side shows.
    EXPECT_DOUBLE_EQ(t.warehouses[0], kStart - 2 * kRounds);
    EXPECT_DOUBLE_EQ(t.warehouses[1], kRounds);
    EXPECT_DOUBLE_EQ(col(a, kShared, "SIL_HEUNJAEGO"), kStart - 2 * kRounds);
    EXPECT_DOUBLE_EQ(col(a, kShared, "CHANGGO_02"), kRounds);
    EXPECT_DOUBLE_EQ(col(a, kShared, "HEUNJAEGO"), kStart - kRounds);
    a.detach();
    DM1 = nullptr;
}
