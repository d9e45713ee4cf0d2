// The tools that change many products at once, on a real database: the
// maintenance tools, marks, bulk delete and date, and the price change of a
// category; each one transaction that a failure leaves without a trace.
#include <gtest/gtest.h>

#include <QDate>

#include "core/session.h"
#include "core/settings.h"
#include "products/bulktools.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::products;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Each test gets its own fixture object and so its own TestDb. The helpers write rows with plain
// SQL, past the product rules, which lets a test set up states that the tools then have to put
// right.
class BulkTools : public ::testing::Test {
  protected:
    void SetUp() override {
        // Products are inserted under another name, so finding this one in LOGIN_NAME proves that
        // a tool saved the product as an edit.
        session().userName = u("김담당");
        session().workingDate = QStringLiteral("2024-05-02");
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
        // The fresh database's own categories out of the way.
        c().execute(QStringLiteral("DELETE FROM JAEPUM_BULU"));
    }

    db::Connection& c() { return db.conn(); }

    // A product with name, size (an invalid QVariant stores NULL) and category.
    void product(int key, const QString& name, const QVariant& spec, const QString& category,
                 const QVariantMap& more = {}) {
        QStringList cols{QStringLiteral("JAEPUMCOUNT"), QStringLiteral("JAEPUMNAME"),
                         QStringLiteral("GUGAEK"), QStringLiteral("JAEGUBUNK1_S"),
                         QStringLiteral("JAE_STOP"), QStringLiteral("LOGIN_NAME"),
                         QStringLiteral("DATA_EDIT_DATE")};
        db::Params p{key, name, spec, category, u("사용"), u("이전사람"),
                     QDateTime(QDate(2020, 1, 1), QTime(9, 0))};
        // Column and value are appended together, which keeps names and placeholders aligned. A
        // column already in the list above must not come again in more, since an INSERT may name a
        // column only once.
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            p << it.value();
        }
        // Builds one "?" for each column: the seven fixed ones and two extras give nine. Only
        // column names enter the text; the values are bound.
        c().execute(QStringLiteral("INSERT INTO JAEPUM (%1) VALUES (%2)")
                        .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    p);
    }

    // A line carries its own copy of the product's name and size. They may differ from the
    // product, or the product may not exist, and several tests rely on that.
    void line(int key, int productKey, const QString& name, const QVariant& spec,
              const QDate& date = QDate(2024, 2, 1), const QVariantMap& more = {}) {
        QStringList cols{QStringLiteral("PANMAE_COUNT"), QStringLiteral("JAEPUMCOUNT"),
                         QStringLiteral("S_JAEPUM_NAME"), QStringLiteral("S_GUGAEK"),
                         QStringLiteral("PANMAEDATE")};
        db::Params p{key, productKey, name, spec, date};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            p << it.value();
        }
        c().execute(QStringLiteral("INSERT INTO PANMAE (%1) VALUES (%2)")
                        .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    p);
    }

    // A column name cannot be a bound parameter, so it is put into the text; the key is bound.
    QVariant productValue(int key, const char* column) {
        return c().scalar(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?")
                              .arg(QLatin1String(column)),
                          {key});
    }
    QVariant lineValue(int key, const char* column) {
        return c().scalar(QStringLiteral("SELECT %1 FROM PANMAE WHERE PANMAE_COUNT = ?")
                              .arg(QLatin1String(column)),
                          {key});
    }
    // key identifies the row, number is its place in the order. Renumbering changes only the
    // second.
    void category(int key, int number, const QString& name) {
        c().execute(
            QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (?, ?, ?)"),
            {key, number, name});
    }
    test::TestDb db;
    test::MessageRecorder rec;
};

}  // namespace

TEST_F(BulkTools, BlankSpecsGiveDotsCategoriesOfLinesAndClearStockSlipProfit) {
    // The only category row. Products in any other category have no place number to take.
    category(1, 1, u("공구"));
    product(1, u("나사"), QVariant(), u("공구"),
            {{"ANJUNGJAEGO", 10.0}, {"HEUNJAEGO", 4.0}, {"BUJOKJAEGO", 0.0}});
    product(2, u("못"), QString(), u("철물"));  // an empty text, not a null
    // Products 3 and 5 start out marked but have a size, so the tool must leave their marks as
    // they are.
    product(3, u("볼트"), u("M5"), u("가"), {{"GU_JAEPUMCOUNT", 1}});
    product(4, u("볼트"), u("M5"), u("나"));  // later in the walk: its category wins
    product(5, u("와셔"), u("W1"), u("공구"), {{"GU_JAEPUMCOUNT", 1}});
    for (int k = 1; k <= 3; ++k) line(k, 1, u("나사"), QVariant(), QDate(2024, 2, 1), {{"H_CODE", u("옛분류")}});
    line(4, 2, u("못"), QString());
    // Belongs to product 3 by key but ends up with the category of product 4: lines find their
    // category by name and size, and the later product overwrites the earlier one.
    line(5, 3, u("볼트"), u("M5"));
    // No product matches by name and size, so this line must keep its code.
    line(6, 99, u("없는제품"), u("X"), QDate(2024, 2, 1), {{"H_CODE", u("그대로")}});
    c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, TOP_GOGAEKNAME, GITAPAY4) "
                               "VALUES (1, ?, 500)"),
                {u("<<재고관리>>")});
    c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, TOP_GOGAEKNAME, GITAPAY4) "
                               "VALUES (2, ?, 700)"),
                {u("가나상사")});

    const bulk::BlankSpecResult r = bulk::fillBlankSpecs(c());
    EXPECT_EQ(r.products, 2);
    EXPECT_EQ(r.lines, 4);
    EXPECT_EQ(productValue(1, "GUGAEK").toString(), u("."));
    EXPECT_EQ(productValue(2, "GUGAEK").toString(), u("."));
    EXPECT_EQ(productValue(1, "GU_JAEPUMCOUNT").toInt(), 0);
    EXPECT_EQ(productValue(3, "GU_JAEPUMCOUNT").toInt(), 1);  // not in the selection
    // The save rules ran with the stamps.
    EXPECT_EQ(productValue(1, "BUJOKJAEGO").toDouble(), 6.0);
    EXPECT_EQ(productValue(1, "JAEGUBUNK1").toInt(), 1);
    // A category without a row of its own gets 10000, which sorts it behind the numbered ones.
    EXPECT_EQ(productValue(2, "JAEGUBUNK1").toInt(), 10000);
    EXPECT_EQ(productValue(1, "LOGIN_NAME").toString(), u("김담당"));
    // Product 5 has a size, so it is not saved again and keeps its old stamp.
    EXPECT_EQ(productValue(5, "LOGIN_NAME").toString(), u("이전사람"));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(lineValue(k, "S_GUGAEK").toString(), u("."));
        EXPECT_EQ(lineValue(k, "H_CODE").toString(), u("공구"));
    }
    EXPECT_EQ(lineValue(4, "S_GUGAEK").toString(), u("."));
    EXPECT_EQ(lineValue(4, "H_CODE").toString(), u("철물"));
    EXPECT_EQ(lineValue(5, "H_CODE").toString(), u("나"));
    EXPECT_EQ(lineValue(6, "H_CODE").toString(), u("그대로"));
    // Only the slip under the stock-keeping name loses its amount; the one of an ordinary customer
    // keeps 700.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT GITAPAY4 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 1")).toDouble(), 0.0);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT GITAPAY4 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 2")).toDouble(), 700.0);

    // Nothing left to do: no product had an empty size.
    EXPECT_EQ(bulk::fillBlankSpecs(c()).products, 0);
}

TEST_F(BulkTools, LineResyncRewritesLinesFromTheDateAndFillsOnlyEmptyCodes) {
    // With no products the result is -1, which a caller can tell apart from a count of lines.
    EXPECT_EQ(bulk::resyncLinesFrom(c(), QDate(2024, 1, 30)), -1);  // no products
    product(1, u("나사 신형"), u("M3"), u("공구"), {{"JAEPUMCODE", u("880123")}, {"COLOR", u("P-1")}});
    line(1, 1, u("나사"), u("."), QDate(2024, 1, 29));
    line(2, 1, u("나사"), u("."), QDate(2024, 1, 30));
    // The two fields show the two rules: an existing product code is kept, while the blank colour
    // takes the product's value.
    line(3, 1, u("나사"), u("."), QDate(2024, 3, 1), {{"S_JAEPUMCODE", u("OLD")}, {"S_COLOR", QString()}});
    line(4, 2, u("다른것"), u("."), QDate(2024, 3, 1));  // its product is gone

    EXPECT_EQ(bulk::resyncLinesFrom(c(), QDate(2024, 1, 30)), 2);
    EXPECT_EQ(lineValue(1, "S_JAEPUM_NAME").toString(), u("나사"));
    for (int k : {2, 3}) {
        EXPECT_EQ(lineValue(k, "S_JAEPUM_NAME").toString(), u("나사 신형"));
        EXPECT_EQ(lineValue(k, "S_GUGAEK").toString(), u("M3"));
        EXPECT_EQ(lineValue(k, "S_COLOR").toString(), u("P-1"));
    }
    EXPECT_EQ(lineValue(2, "S_JAEPUMCODE").toString(), u("880123"));
    EXPECT_EQ(lineValue(3, "S_JAEPUMCODE").toString(), u("OLD"));
    EXPECT_EQ(lineValue(4, "S_JAEPUM_NAME").toString(), u("다른것"));
}

TEST_F(BulkTools, CategoryOrderRenumbersAndFollowsNames) {
    EXPECT_EQ(bulk::reorderByCategories(c()), 0);
    // Moved from place 3 to place 1 in the editor: numbers 0, 2, 5.
    category(10, 0, u("신규"));
    category(11, 2, u("공구"));
    category(12, 5, u("철물"));
    // JAEGUBUNK1 starts with the old place numbers, so the tool has to find the new ones through
    // the category name and not through the number.
    product(1, u("가"), u("."), u("신규"), {{"JAEGUBUNK1", 3}});
    product(2, u("나"), u("."), u("철물"), {{"JAEGUBUNK1", 2}});
    product(3, u("다"), u("."), u("없어진분류"), {{"JAEGUBUNK1", 1}});
    product(4, u("라"), u("."), u("공구"), {{"JAEGUBUNK1", 2}});

    // The result equals the number of products, including product 4, whose number was right
    // already.
    EXPECT_EQ(bulk::reorderByCategories(c()), 4);
    EXPECT_EQ(c().select(QStringLiteral("SELECT BULU_NO FROM JAEPUM_BULU ORDER BY JAE_COUNT")).rows.size(), 3u);
    // The old numbers 0, 2 and 5 close up to 1, 2 and 3 in the same order.
    for (const auto& [key, number] : {std::pair{10, 1}, {11, 2}, {12, 3}})
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT BULU_NO FROM JAEPUM_BULU WHERE JAE_COUNT = ?"), {key}).toInt(),
                  number);
    EXPECT_EQ(productValue(1, "JAEGUBUNK1").toInt(), 1);
    EXPECT_EQ(productValue(2, "JAEGUBUNK1").toInt(), 3);
    // Its category name is no longer in the table, so it moves to the end.
    EXPECT_EQ(productValue(3, "JAEGUBUNK1").toInt(), 10000);
    EXPECT_EQ(productValue(4, "JAEGUBUNK1").toInt(), 2);
    EXPECT_EQ(productValue(4, "LOGIN_NAME").toString(), u("이전사람"));  // nothing moved
}

TEST_F(BulkTools, GroupingReachesLinesExactlyAndPriceDateAll) {
    // The quote would break a statement with the name pasted in, and % and _ would act as
    // wildcards in a LIKE. The name has to arrive on the line unchanged.
    const QString odd = u("대'분류%_1");
    product(1, u("가"), u("."), u("공구"), {{"JP_TOP_GB_S", odd}});
    product(2, u("나"), u("."), u("공구"), {{"JP_TOP_GB_S", QString()}});
    product(3, u("다"), u("."), u("공구"), {{"JP_TOP_GB_S", u("다른")}});
    line(1, 1, u("가"), u("."));
    line(2, 2, u("나"), u("."), QDate(2024, 2, 1), {{"SB_JP_TOP_GB_S", u("유지")}});
    line(3, 3, u("다"), u("."));
    // Product 2 has an empty grouping, so its line keeps its own and is not counted.
    EXPECT_EQ(bulk::copyGroupingToLines(c()), 2);
    EXPECT_EQ(lineValue(1, "SB_JP_TOP_GB_S").toString(), odd);
    EXPECT_EQ(lineValue(2, "SB_JP_TOP_GB_S").toString(), u("유지"));
    EXPECT_EQ(lineValue(3, "SB_JP_TOP_GB_S").toString(), u("다른"));

    EXPECT_EQ(bulk::setPriceDateOfAll(c(), QDate(2024, 7, 1)), 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(productValue(k, "JAEPUMDATE").toDateTime().date(), QDate(2024, 7, 1));
}

// For each tool, updates of one table are made to fail. The error must reach the caller, and the
// tables must read as they did before the call, including those the trigger does not guard.
TEST_F(BulkTools, AToolThatFailsChangesNothing) {
    struct Case {
        // The table whose updates raise the error. It has to be one the tool really writes to, or
        // nothing would be thrown.
        const char* failing;
        std::function<void(db::Connection&)> tool;
    };
    const Case cases[] = {
        {"PANMAETOP", [](db::Connection& c) { bulk::fillBlankSpecs(c); }},
        {"PANMAE", [](db::Connection& c) { bulk::resyncLinesFrom(c, QDate(2000, 1, 1)); }},
        {"JAEPUM", [](db::Connection& c) { bulk::reorderByCategories(c); }},
        {"PANMAE", [](db::Connection& c) { bulk::copyGroupingToLines(c); }},
        {"JAEPUM", [](db::Connection& c) { bulk::setPriceDateOfAll(c, QDate(2030, 1, 1)); }},
        {"JAEPUM", [](db::Connection& c) { bulk::setCategoryPrice(c, u("공구"), u("매입 단가"), 9); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.failing);
        // Each case needs its own database, because the trigger stays in place and the rows below
        // use the same keys every time.
        test::TestDb fresh;
        db::Connection& c = fresh.conn();
        c.execute(QStringLiteral("DELETE FROM JAEPUM_BULU"));
        // The rows give each tool something to change, since the trigger fires only for a row
        // being updated: a category numbered 7 that should be 1, a product without a size, a line
        // with an outdated name and a stock slip with an amount.
        c.execute(QStringLiteral("INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NO, BULU_NAME) VALUES (1, 7, ?)"),
                  {u("공구")});
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAEGUBUNK1_S, "
                                 "JP_TOP_GB_S, JAEPUMDATE, MAEIBDANGA) VALUES (1, ?, NULL, ?, ?, '2020-01-01', 5)"),
                  {u("나사"), u("공구"), u("대")});
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, S_GUGAEK, "
                                 "PANMAEDATE) VALUES (1, 1, ?, NULL, '2024-01-01')"),
                  {u("옛이름")});
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, TOP_GOGAEKNAME, GITAPAY4) "
                                 "VALUES (1, ?, 500)"),
                  {u("<<재고관리>>")});
        // Flattens the four tables into one list of texts, so a single comparison covers every
        // column.
        const auto snapshot = [&c] {
            QStringList s;
            for (const char* sql : {"SELECT * FROM JAEPUM", "SELECT * FROM PANMAE",
                                    "SELECT * FROM PANMAETOP", "SELECT * FROM JAEPUM_BULU"})
                for (const db::Row& r : c.select(QString::fromLatin1(sql)).rows)
                    for (const QVariant& v : r) s << v.toString();
            return s;
        };
        const QStringList before = snapshot();
        // The exception has to exist before the trigger can refer to it. Both are created after
        // the snapshot and change no rows in it.
        c.execute(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'test failure'"));
        c.execute(QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR %1 BEFORE UPDATE AS BEGIN "
                                 "EXCEPTION E_TEST_FAIL; END")
                      .arg(QLatin1String(k.failing)));
        EXPECT_ANY_THROW(k.tool(c));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(BulkTools, MarksAreSharedAndNoEdit) {
    product(1, u("가"), u("."), u("공구"));
    product(2, u("나"), u("."), u("공구"));
    product(3, u("다"), u("."), u("공구"));
    // Kept to show that marking leaves the edit stamp alone, unlike a save by the other tools.
    const QVariant stampBefore = productValue(1, "DATA_EDIT_DATE");
    bulk::setMarks(c(), {1, 2}, true);
    // A second connection sees only committed rows, so this proves the marks were committed and
    // not left pending in the first one.
    auto other = db.secondConnection();
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE GU_JAEPUMCOUNT = 1")).toInt(), 2);
    EXPECT_EQ(productValue(1, "LOGIN_NAME").toString(), u("이전사람"));
    EXPECT_EQ(productValue(1, "DATA_EDIT_DATE"), stampBefore);
    // Only the keys asked about are reported: product 1 is marked too but is not in the list.
    EXPECT_EQ(bulk::markedAmong(c(), {2, 3}), QList<int>{2});
    bulk::setMarks(c(), {2}, false);
    EXPECT_EQ(bulk::markedAmong(c(), {1, 2, 3}), QList<int>{1});
    bulk::clearAllMarks(c());
    EXPECT_TRUE(bulk::markedAmong(c(), {1, 2, 3}).isEmpty());
}

TEST_F(BulkTools, DeleteAndRedateTouchOnlyMarkedListedProducts) {
    for (int k = 1; k <= 4; ++k) product(k, u("제품%1").arg(k), u("."), u("공구"));
    line(1, 1, u("제품1"), u("."));
    line(2, 2, u("제품2"), u("."));
    EXPECT_EQ(bulk::deleteMarked(c(), {1, 2, 3, 4}), 0);  // nothing marked
    bulk::setMarks(c(), {1, 2, 4}, true);
    // Product 4 is marked but not listed: it stays.
    EXPECT_EQ(bulk::deleteMarked(c(), {1, 2, 3}), 2);
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM")).toInt(), 2);
    // The lines of the deleted products stay, so slips already written keep their contents.
    EXPECT_EQ(c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 2);

    bulk::setMarks(c(), {3}, true);
    const QVariant plannedBefore = productValue(4, "JP_JAEPUM_DATE_2");
    EXPECT_EQ(bulk::redateMarked(c(), {3}, bulk::DateColumn::PriceBase, QDate(2024, 9, 1)), 1);
    EXPECT_EQ(productValue(3, "JAEPUMDATE").toDateTime().date(), QDate(2024, 9, 1));
    // Redating takes the mark off the products it changed. Product 4 was not listed, so it keeps
    // both its date and its mark.
    EXPECT_EQ(productValue(3, "GU_JAEPUMCOUNT").toInt(), 0);
    EXPECT_EQ(productValue(4, "JP_JAEPUM_DATE_2"), plannedBefore);
    EXPECT_EQ(productValue(4, "GU_JAEPUMCOUNT").toInt(), 1);
    // The last call removed this mark, so it is set again. Product 4 still has its own from before
    // the delete, which makes two changes.
    bulk::setMarks(c(), {3}, true);
    EXPECT_EQ(bulk::redateMarked(c(), {3, 4}, bulk::DateColumn::Planned, QDate(2024, 10, 1)), 2);
    EXPECT_EQ(productValue(4, "JP_JAEPUM_DATE_2").toDateTime().date(), QDate(2024, 10, 1));
    // Each DateColumn value writes its own column, so the price date set earlier survives the
    // change of the planned date.
    EXPECT_EQ(productValue(3, "JAEPUMDATE").toDateTime().date(), QDate(2024, 9, 1));
}

TEST_F(BulkTools, CategoryPriceChange) {
    product(1, u("가"), u("."), u("공구"), {{"HEUNJAEGO", 5.0}, {"MAECHULDANGA", 800.0}, {"MAEIBDANGA", 100.0}});
    product(2, u("나"), u("."), u("공구"), {{"HEUNJAEGO", 2.0}, {"MAECHULDANGA", 900.0}});
    product(3, u("다"), u("."), u("철물"), {{"SOBIJAGA", 10.0}});
    // The category names of products 4 and 5 differ only where a LIKE pattern would have its
    // wildcard: "A_1" as a pattern would also take "AB1". Product 6 is in lower case for the
    // search with "ABC".
    product(4, u("라"), u("."), u("A_1"));
    product(5, u("마"), u("."), u("AB1"), {{"PANMAEPAY1", 7.0}});
    product(6, u("바"), u("."), u("abc"));

    // item selects the price column that is written, changed is the number of products expected,
    // and key and column say where to look for the amount afterwards.
    const struct {
        const char* category;
        const char* item;
        double amount;
        int changed;
        int key;
        const char* column;
    } cases[] = {
        {"공구", "소매 단가", 1500, 2, 1, "SOBIJAGA"},
        {"공구", "A_단가", -250.5, 2, 2, "PANMAEPAY1"},  // negative, not rounded
        {"A_1", "A_단가", 30, 1, 4, "PANMAEPAY1"},
        {"ABC", "C_단가", 40, 1, 6, "PANMAEPAY3"},       // the case of Latin letters
        {"없는분류", "매출 단가", 10, 0, 3, "SOBIJAGA"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.category);
        EXPECT_EQ(bulk::setCategoryPrice(c(), u(k.category), u(k.item), k.amount), k.changed);
        // The unknown category changes nothing, so there is no new amount to look for; product 3
        // is checked after the loop instead.
        if (k.changed) {
            EXPECT_EQ(productValue(k.key, k.column).toDouble(), k.amount);
        }
    }
    // Setting the retail price of the same category went to SOBIJAGA and left this column alone.
    EXPECT_EQ(productValue(1, "MAECHULDANGA").toDouble(), 800.0);
    EXPECT_EQ(productValue(3, "SOBIJAGA").toDouble(), 10.0);
    EXPECT_EQ(productValue(5, "PANMAEPAY1").toDouble(), 7.0);  // "A_1" is no pattern

    // The purchase price: the stock value follows the new price, not the old.
    EXPECT_EQ(bulk::setCategoryPrice(c(), u("공구"), QString(), 1200), 2);
    EXPECT_EQ(productValue(1, "MAEIBDANGA").toDouble(), 1200.0);
    // 5 in stock × the new 1200 = 6000; the old price of 100 would have given 500. Product 2 has 2
    // × 1200 = 2400.
    EXPECT_EQ(productValue(1, "JAEGOJASAN").toDouble(), 6000.0);
    EXPECT_EQ(productValue(2, "JAEGOJASAN").toDouble(), 2400.0);
    EXPECT_EQ(productValue(1, "LOGIN_NAME").toString(), u("김담당"));
}
