// A product's delete on a real database: who may, the lines that keep it, the
// one transaction under the row lock, and a second PC saving lines of the
// products being deleted.
#include <gtest/gtest.h>

#include "core/changes.h"
#include "core/dm1.h"
#include "core/editrights.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "products/productdelete.h"
#include "sales/linesave.h"
#include "support/childpc.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::products;
using namespace stocktest;
using Outcome = ProductDelete::Outcome;

namespace {

const QString kOwnRefusal = QStringLiteral(
    "[자료접근 권한없음]\r상품(제품)자료는 삭제할수 없습니다..\r\r전산 담당자에게 연락하시기 바랍니다.");

int count(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p).toInt();
}

}  // namespace

// Kind of row × rights × the lines setting: the refusal, its message, and what
// is left. The check before the question and the delete agree.
TEST(ProductDeleteTest, RightsLinesAndTheRowsLeft) {
    test::TestDb db;
    db::Connection& c = db.conn();
    session().userName = QStringLiteral("김직원");
    session().workingDate = QStringLiteral("2024-06-01");
    struct Case {
        const char* what;
        bool admin;
        const char* login;
        const char* date;
        bool onLine;
        int linesChoice;  // P_SURANG_GUBUN
        Outcome outcome;
        QString message;
    };
    const Case cases[] = {
        {"administrator, no line", true, "박과장", "2020-01-01", false, 2, Outcome::Deleted, {}},
        {"a line names it", true, "", "", true, 2, Outcome::NamedOnLines, kNamedOnLinesMessage},
        {"lines keep copies", true, "", "", true, 1, Outcome::Deleted, {}},
        {"own product of today", false, "김직원", "2024-06-01", false, 2, Outcome::NoRights,
         kOwnRefusal},
        {"another's product", false, "박과장", "2024-06-01", false, 2, Outcome::NoRights,
         rights::kNoRights},
        {"own product of yesterday", false, "김직원", "2024-05-31", false, 2, Outcome::NoRights,
         rights::kNoRights},
    };
    int key = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++key;
        session().administrator = k.admin;
        settings::setLanCon1(QStringLiteral("P_SURANG_GUBUN"), QString::number(k.linesChoice));
        insertProduct(c, key,
                      {{"JAEPUMNAME", QStringLiteral("나사%1").arg(key)},
                       {"GUGAEK", QStringLiteral(".")},
                       {"LOGIN_NAME", QString::fromUtf8(k.login)},
                       {"JAEPUMDATE", k.date[0] ? QVariant(QDate::fromString(QString::fromLatin1(k.date), Qt::ISODate)) : QVariant()}});
        if (k.onLine)
            c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, S_JAEPUM_NAME, "
                                     "S_GUGAEK) VALUES (?, ?, ?, '.')"),
                      {key, key, QStringLiteral("나사%1").arg(key)});
        QList<int> told;
        QObject receiver;
        QObject::connect(&changes(), &ChangeNotifier::productChanged, &receiver,
                         [&told](int p) { told << p; });
        const ProductDelete before = deleteRefusal(c, key, k.admin);
        EXPECT_EQ(before.outcome, k.outcome);
        EXPECT_EQ(before.message, k.message);
        const ProductDelete r = deleteProduct(c, key, k.admin);
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(r.message, k.message);
        const bool deleted = k.outcome == Outcome::Deleted;
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMCOUNT = ?", {key}), deleted ? 0 : 1);
        EXPECT_EQ(told, deleted ? QList<int>{key} : QList<int>{});
        // A line keeps its copies either way.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE WHERE PANMAE_COUNT = ?", {key}), k.onLine ? 1 : 0);
    }
    EXPECT_EQ(deleteProduct(c, 999, true).outcome, Outcome::Gone);
    session().administrator = true;
}

// ---- PC 1 deletes while PC 2 saves lines ----------------------------------------------

namespace {

constexpr int kProducts = 40;
constexpr int kHeader = 100;

QString productName(int key) { return QStringLiteral("품목%1").arg(key, 3, 10, QLatin1Char('0')); }

}  // namespace

// PC 2: one line of each product in turn, from the first.
TEST(ProductDeleteChild, SaveOneLineOfEach) {
    test::ChildPc child("VIMBO_PRODUCT_DELETE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by ProductDeleteOnTwoPcs";
    db::Connection& c = child.conn();
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-06-01");
    for (int key = 1; key <= kProducts; ++key) {
        sales::LineSave s;
        s.action = sales::LineAction::Append;
        s.headerKey = kHeader;
        sales::LineInput in;
        in.name = productName(key);
        in.quantity = 1;
        in.price = 1000;
        in.kind = sales::kSaleKind;
        s.line = sales::checkLineInput(in, QStringLiteral("1")).line;
        const sales::LineSaveResult r = sales::saveSaleLine(c, s);
        ASSERT_EQ(r.status, sales::LineSaveResult::Status::Saved) << key;
        // The product it found, or none when the delete came first.
        ASSERT_TRUE(r.productKey == key || r.productKey == -1) << key << " " << r.productKey;
    }
}

// PC 1 deletes the products from the last while PC 2 saves lines from the
// first: where they meet, either the line lands and the delete refuses, or the
// delete wins and the line is saved without the product. Never a line on a
// deleted product.
TEST(ProductDeleteOnTwoPcs, NeverALineOnADeletedProduct) {
    test::ParentPc pc1(QStringLiteral("PRODUCTS.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    c.execute("UPDATE LAN_CON1 SET P_NEW_6 = '2', P_GUGAEK5 = '1', P_SUN_CHECK = '1', "
              "P_JUNPU_JP_AUTO = '1', P_PAN_HAP = '1', P_SURANG_GUBUN = '2'");
    settings::reload();
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 1}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", kHeader},
               {"GOGAEKCOUNT", 1},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", QStringLiteral("판 매")},
               {"PANMAENAME", QStringLiteral("전표작성중..")},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"TOPGITAS3", QStringLiteral("면세")}});
    for (int key = 1; key <= kProducts; ++key)
        insertProduct(c, key,
                      {{"JAEPUMNAME", productName(key)}, {"CHANGGO_01", 100.0}, {"HEUNJAEGO", 100.0}});
    session().administrator = true;

    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(test::startChildPc(QStringLiteral("ProductDeleteChild.SaveOneLineOfEach"),
                                     "VIMBO_PRODUCT_DELETE_CHILD", pc1.database(), pc1.password()));
    ASSERT_TRUE(pcs.back());
    QMap<int, Outcome> outcomes;
    for (int key = kProducts; key >= 1; --key) outcomes[key] = deleteProduct(c, key, true).outcome;
    test::expectChildPcsSucceed(pcs);

    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?", {kHeader}), kProducts);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE P WHERE P.JAEPUMCOUNT > 0 AND NOT EXISTS "
                       "(SELECT 1 FROM JAEPUM J WHERE J.JAEPUMCOUNT = P.JAEPUMCOUNT)"),
              0);
    int refused = 0;
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
        const int key = it.key();
        SCOPED_TRACE(key);
        const int product = count(c, "SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMCOUNT = ?", {key});
        const int onIt = count(c, "SELECT COUNT(*) FROM PANMAE WHERE JAEPUMCOUNT = ?", {key});
        if (it.value() == Outcome::NamedOnLines) {
            ++refused;
            EXPECT_EQ(product, 1);
            EXPECT_EQ(onIt, 1);
        } else {
            ASSERT_EQ(it.value(), Outcome::Deleted);
            EXPECT_EQ(product, 0);
            EXPECT_EQ(onIt, 0);
        }
    }
    // The lines of the deleted products were saved without one.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE WHERE JAEPUMCOUNT = -1"), kProducts - refused);
}
