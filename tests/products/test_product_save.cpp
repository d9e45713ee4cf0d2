// A product saved through the data module's product datasets: only the
// columns the edit changed are written, the save rules run on the stored row
// read under a lock, so a form saved late never undoes another PC's posting.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <thread>

#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/stock/stockposting.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// Key of the one product the posting tests work on. addProduct, stored and line all use it, so
// they speak of the same row.
constexpr int kProduct = 500;

class ProductSave : public ::testing::Test {
  protected:
    void SetUp() override {
        session().userName = QStringLiteral("김담당");
        session().workingDate = QStringLiteral("2024-05-17");
        // Switched off so that a purchase does not reprice the sale prices, unless a test turns
        // one on itself.
        for (const char* n : {"P_NEW_1", "P_NEW_2", "P_NEW_3", "P_NEW_4", "P_NEW_5"})
            settings::setLanCon1(QString::fromLatin1(n), QStringLiteral("0"));
        settings::setLanCon1(QStringLiteral("P_MAEIB_DANGA4"), QStringLiteral("1"));
        settings::setLanCon1(QStringLiteral("P_JAEPUM_GUBUN"), QStringLiteral("없음"));
    }
    // The session outlives the fixture, so the values set for these tests are replaced before the
    // next one runs.
    void TearDown() override {
        session().userName.clear();
        session().workingDate = QStringLiteral("서버날짜");
    }

    // Fetches the data module's own dataset on each call. The tests edit and post through it,
    // because the save rules are attached there.
    db::Dataset& jae() { return *t.dm().dataset(QStringLiteral("Jae_Q1")); }

    // Stock 10 in warehouse 1, safety stock 9, 2 a box, bought at 100.
    void addProduct() {
        // The derived columns agree with the basic ones: 10 * 100 = 1000 stock value, 10 / 2 = 5
        // boxes, and no shortage since 10 is above 9. A later difference thus comes from the edit
        // or the posting.
        t.conn().execute(
            QStringLiteral(
                "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, SIL_HEUNJAEGO, "
                "ANJUNGJAEGO, BOXDANWI, MAEIBDANGA, MAECHULDANGA, SOBIJAGA, PANMAEPAY1, "
                "JAEGUBUNK1_S, JAEGUBUNK1, BUJOKJAEGO, JAEGOJASAN, BOXJAEGO) VALUES "
                "(?, '새우깡', '90g', 10, 10, 9, 2, 100, 120, 150, 110, '기본분류', 1, 0, "
                "1000, 5)"),
            {kProduct});
        t.dm().Open_Select(&jae(), QStringLiteral("JaePum"), QStringLiteral("*"),
                           QStringLiteral("JAEPUMCOUNT = %1").arg(kProduct), {}, {}, 0);
        ASSERT_EQ(jae().rowCount(), 1);
    }

    // A column name cannot be a bound parameter, so it is put into the text; the key is bound.
    // Reading from the table bypasses what the dataset holds.
    QVariant stored(const char* column) {
        return t.conn().scalar(
            QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?").arg(column), {kProduct});
    }

    // A posting line for the test product. Its slip date, 20 May, differs from the working date of
    // 17 May, so the date columns show which of the two was used.
    static stock::StockLine line(double quantity, double price) {
        stock::StockLine l;
        l.productKey = kProduct;
        l.warehouse = 1;
        l.quantity = quantity;
        l.unitPrice = price;
        l.amount = quantity * price;
        l.slipDate = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
        l.customerKey = 77;
        l.customerName = QStringLiteral("대한상사");
        l.lineKey = 9001;
        l.lineKind = QStringLiteral("매입");
        return l;
    }

    test::TestDb t;
    test::MessageRecorder messages;
};

}  // namespace

// One form holds the product while another PC posts; the form's save comes last.
TEST_F(ProductSave, ALateFormSaveKeepsTheOtherPcsPosting) {
    // edit changes the open form, otherPc then posts on a second connection, and expected is
    // checked after the form's save. refused marks a case whose first save must fail.
    struct Case {
        const char* name;
        const char* warehouses;  // P_NEW_6
        std::function<void(db::Dataset&)> edit;
        std::function<void(db::Connection&)> otherPc;
        std::vector<std::pair<const char*, QVariant>> expected;
        bool refused = false;
    };
    // In the first case the sale leaves 10 - 3 = 7 pieces. The save must compute from these and
    // the new price: 7 * 150 = 1050 stock value, 9 - 7 = 2 short, 7 / 2 = 3.5 boxes. From the 10
    // the form had read, all three would be wrong.
    const Case cases[] = {
        {"a changed purchase price over a sale of 3",
         "2",
         [](db::Dataset& d) { d.setValue(QStringLiteral("MAEIBDANGA"), 150); },
         [](db::Connection& c) { ASSERT_TRUE(stock::postSaleLine(c, line(3, 200))); },
         {{"HEUNJAEGO", 7.0},
          {"SIL_HEUNJAEGO", 7.0},
          {"MAEIBDANGA", 150.0},
          {"JAEGOJASAN", 1050.0},
          {"BUJOKJAEGO", 2.0},
          {"BOXJAEGO", 3.5},
          {"JAE_CHULGO_DATE", QDateTime(QDate(2024, 5, 20), QTime(0, 0))},
          {"DATA_EDIT_GUBUN", QStringLiteral("수정")}}},
        {"a new name over a purchase that repriced the sale prices",
         "1",
         [](db::Dataset& d) { d.setValue(QStringLiteral("JAEPUMNAME"), QStringLiteral("감자깡")); },
         [](db::Connection& c) {
             // Sets the sale price to 130 % of the purchase price, so buying at 200 gives 260,
             // while the retail price stays at 150. Stock becomes 15 and its value 15 * 200 =
             // 3000, and the form's change of name must disturb none of it.
             settings::setLanCon1(QStringLiteral("P_NEW_1"), QStringLiteral("130"));
             ASSERT_TRUE(stock::postPurchaseLine(c, line(5, 200)).posted);
         },
         {{"JAEPUMNAME", QStringLiteral("감자깡")},
          {"HEUNJAEGO", 15.0},
          {"SIL_HEUNJAEGO", 15.0},
          {"MAEIBDANGA", 200.0},
          {"MAECHULDANGA", 260.0},
          {"SOBIJAGA", 150.0},
          {"JAEGOJASAN", 3000.0},
          {"BUJOKJAEGO", 0.0},
          {"JAE_IBGO_DATE", QDateTime(QDate(2024, 5, 20), QTime(0, 0))}}},
        // The stock the clerk typed is the item the sale moved: refused, the
        // sale's stock shown and kept by the press after.
        {"a typed stock of 20 over a sale of 3",
         "1",
         [](db::Dataset& d) { d.setValue(QStringLiteral("HEUNJAEGO"), 20); },
         [](db::Connection& c) { ASSERT_TRUE(stock::postSaleLine(c, line(3, 200))); },
         {{"HEUNJAEGO", 7.0}, {"SIL_HEUNJAEGO", 7.0}, {"JAEGOJASAN", 700.0}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases insert the same key, so the product of the case before has to go first.
        t.conn().execute(QStringLiteral("DELETE FROM JAEPUM"));
        // The second case sets this to 130, and the setting would otherwise still hold in the
        // third.
        settings::setLanCon1(QStringLiteral("P_NEW_1"), QStringLiteral("0"));
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QString::fromLatin1(c.warehouses));
        addProduct();
        // The form must have read the product before the other PC posts; the other way round it
        // would already hold the new stock and nothing would be tested.
        jae().edit();
        c.edit(jae());
        auto other = t.secondConnection();
        c.otherPc(*other);
        if (c.refused) {
            // The failed save leaves the form in edit mode with the typed 20 replaced by 7. The
            // second post below therefore stores 7, worth 7 * 100 = 700.
            EXPECT_THROW(jae().post(), db::ChangedSinceReadError);
            ASSERT_TRUE(jae().editing());
            EXPECT_EQ(jae().value(QStringLiteral("HEUNJAEGO")).toDouble(), 7.0);
        }
        jae().post();
        for (const auto& [column, value] : c.expected) {
            EXPECT_EQ(stored(column), value) << column;
            // The dataset must show the same values as the table, including those computed by the
            // save and those posted by the other PC.
            EXPECT_EQ(jae().value(QString::fromLatin1(column)), value) << "read back " << column;
        }
    }
}

// Another PC holds the product in an open transaction; the save waits, meets
// the conflict when that PC commits, and runs again on the committed row.
TEST_F(ProductSave, ASaveBlockedByAnotherPcRunsAgainOnItsCommittedRow) {
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    addProduct();
    auto other = t.secondConnection();
    // Held open across the update below, so the row stays locked for the save until the commit.
    auto tr = other->begin();
    other->execute(QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = 4, SIL_HEUNJAEGO = 4 WHERE "
                                  "JAEPUMCOUNT = ?"),
                   {kProduct}, tr.get());
    jae().edit();
    jae().setValue(QStringLiteral("ANJUNGJAEGO"), 6);
    // post() blocks the main thread, so the commit has to come from another one. The pause gives
    // the save time to run into the lock first; an earlier commit would leave no conflict to meet.
    std::thread committer([&] {
        QThread::msleep(400);
        tr->commit();
    });
    jae().post();
    // The thread uses tr by reference and must have ended before tr goes away, and a std::thread
    // destroyed without a join ends the program.
    committer.join();
    EXPECT_EQ(stored("HEUNJAEGO").toDouble(), 4);
    EXPECT_EQ(stored("ANJUNGJAEGO").toDouble(), 6);
    // Computed from the committed stock of 4: 6 - 4 = 2 short and 4 * 100 = 400 in value. The 10
    // the form had read would give 0 and 1000.
    EXPECT_EQ(stored("BUJOKJAEGO").toDouble(), 2);
    EXPECT_EQ(stored("JAEGOJASAN").toDouble(), 400);
}

// A product another PC deleted is not saved as if it were: the form keeps the edit.
TEST_F(ProductSave, ASaveOfADeletedProductFailsAndKeepsTheEdit) {
    addProduct();
    jae().edit();
    jae().setValue(QStringLiteral("JAEPUMNAME"), QStringLiteral("없어진 상품"));
    // Deletes after the edit has begun, so the form still holds a row that is gone from the table.
    t.secondConnection()->execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
                                  {kProduct});
    EXPECT_THROW(jae().post(), Error);
    EXPECT_TRUE(jae().editing());
    // The failed save must not have brought the product back by inserting it.
    EXPECT_TRUE(
        t.conn().select(QStringLiteral("SELECT 1 FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {kProduct})
            .rows.empty());
    // The edit is still open after the failure and is given up here, so that the dataset is not
    // left in edit mode.
    jae().cancel();
}

// A fresh database has row 1 of each list; a new product takes their names,
// and with the lists emptied it takes empty names and category number 10000.
TEST_F(ProductSave, NewProductsTakeTheFirstRowsOfTheListsOrEmptyNames) {
    struct List {
        const char* table;
        const char* key;
        const char* name;
        const char* order;
        const char* dataset;
        const char* productColumn;
        const char* freshName;
    };
    // Only the first list starts with a named row. The row of the other two has an empty name, so
    // for them the expected text is empty in both passes.
    const List lists[] = {
        {"JAEPUM_BULU", "JAE_COUNT", "BULU_NAME", "BULU_NO", "Jae_BuLu_Query1", "JAEGUBUNK1_S",
         "기본분류"},
        {"JAEPUM_BULU_2", "JAE2_COUNT", "BULU2_NAME", "BULU_NO2", "Jae_BuLu_Query2",
         "JP_TOP_GB_S", ""},
        {"JAEPUM_MAEIB", "J_MJ_COUNT", "MAEIBCHU_NAME", "J_MJ_NO", "Jae_JUIbChu_Query1",
         "JAEGUBUNK2_S", ""},
    };
    for (const List& l : lists) {
        const db::QueryResult r = t.conn().select(
            QStringLiteral("SELECT %1, %2 FROM %3").arg(l.name, l.order, l.table));
        ASSERT_EQ(r.rows.size(), 1u) << l.table;
        EXPECT_EQ(r.rows[0][0].toString(), QString::fromUtf8(l.freshName)) << l.table;
        EXPECT_EQ(r.rows[0][1].toInt(), 1) << l.table;
        EXPECT_EQ(t.conn()
                      .scalar(QStringLiteral("SELECT %1 FROM %2").arg(l.key, l.table))
                      .toInt(),
                  1);
    }
    // No product has the key -1, so the dataset opens with its columns but without rows, which is
    // enough to insert into.
    t.dm().Open_Select(&jae(), QStringLiteral("JaePum"), QStringLiteral("*"),
                       QStringLiteral("JAEPUMCOUNT = -1"), {}, {}, 0);
    // The fresh pass has to come first, because the second one deletes the rows it relies on.
    for (bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "emptied lists" : "fresh lists");
        if (emptied)
            for (const List& l : lists) {
                t.conn().execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(l.table));
                // Closed so that the next insert cannot take a name from rows loaded before the
                // delete.
                t.dm().dataset(QString::fromLatin1(l.dataset))->close();
            }
        jae().insert();
        // insert() has already assigned the key and the list names, so both can be read before the
        // post. The key is kept to find the row afterwards.
        const int key = jae().integer(QStringLiteral("JAEPUMCOUNT"));
        for (const List& l : lists)
            EXPECT_EQ(jae().text(QString::fromLatin1(l.productColumn)),
                      emptied ? QString() : QString::fromUtf8(l.freshName))
                << l.productColumn;
        jae().setValue(QStringLiteral("JAEPUMNAME"), QStringLiteral("새 상품"));
        jae().post();
        // The category number follows the name: 1 for the first category, 10000 when the list has
        // none to offer.
        EXPECT_EQ(t.conn()
                      .scalar(QStringLiteral("SELECT JAEGUBUNK1 FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
                              {key})
                      .toInt(),
                  emptied ? 10000 : 1);
    }
}
