// A new slip's header taken back when its window closes with nothing added:
// only a header as written goes, by key alone, in a transaction that never
// waits; the customer's row is not touched and no walk place is left, and
// the receivables still equal a recount.
#include <gtest/gtest.h>

#include "core/db/savewait.h"
#include "core/money/balance.h"
#include "core/slips/takeback.h"
#include "customers/customer_fixture.h"
#include "support/balancerecount.h"
#include "support/testdb.h"

using namespace vimbo;
using vimbo::slips::TakeBack;

namespace {

class NewHeaderTakeBack : public ::testing::Test {
  protected:
    void SetUp() override {
        test::insertCustomer(conn(), 1, QStringLiteral("가나상사"));
        // A sale before: the customer owes 5,000, walked.
        header(100, 5, QStringLiteral("거래"), {{"MISUPAY", 5000}}, "2024-05-01");
        money::walkCustomerBalance(conn(), 1);
    }
    db::Connection& conn() { return t.conn(); }

    // A header of the customer as the new-slip commands write it, with the
    // given columns over it.
    void header(int key, int kind, const QString& name,
                const std::vector<std::pair<const char*, QVariant>>& columns = {},
                const char* date = "2024-05-20") {
        QString cols = QStringLiteral("PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, PANMAENAME, "
                                      "PANMAEDATE");
        QString marks = QStringLiteral("?, 1, ?, ?, ?");
        db::Params p{key, kind, name, QString::fromLatin1(date)};
        for (const auto& [c, v] : columns) {
            cols += QStringLiteral(", ") + QLatin1String(c);
            marks += QStringLiteral(", ?");
            p.push_back(v);
        }
        conn().execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)").arg(cols, marks), p);
    }
    bool stored(int key) {
        return conn()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                           {key})
                   .toInt() == 1;
    }
    std::string customerRow() {
        const db::QueryResult r = conn().select(QStringLiteral(
            "SELECT TOTALMISUPAY, RDB$RECORD_VERSION FROM GOGAEK WHERE GOGAEKCOUNT = 1"));
        return QStringLiteral("%1 won, version %2")
            .arg(r.rows.at(0)[0].toString(), r.rows.at(0)[1].toString())
            .toStdString();
    }
    int places() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_WALK_LEFT")).toInt(); }

    test::TestDb t;
};

// Only a header as written goes; anything added keeps it for the usual close.
TEST_F(NewHeaderTakeBack, OnlyABareHeaderGoes) {
    const QString mark = QStringLiteral("전표작성중..");
    struct Case {
        const char* name;
        int kind;
        QString title;
        std::vector<std::pair<const char*, QVariant>> columns;
        bool line;
        TakeBack outcome;
    } cases[] = {
        {"sale as written", 5, mark, {{"TOPGITAN3", 5000}, {"T28N1", 5000}}, false,
         TakeBack::Removed},
        {"collection as written", 3, mark, {{"BANK_NAME_S1", QStringLiteral("*금고(현금)")}},
         false, TakeBack::Removed},
        {"quotation as written", 9, mark, {}, false, TakeBack::Removed},
        {"a line", 5, mark, {}, true, TakeBack::NotBare},
        {"named", 5, QStringLiteral("상품"), {}, false, TakeBack::NotBare},
        {"a receivable", 5, mark, {{"MISUPAY", 1100}}, false, TakeBack::NotBare},
        {"cash collected", 3, mark, {{"NMONEY", 300}}, false, TakeBack::NotBare},
        {"a discount", 3, mark, {{"DCPAY", 10}}, false, TakeBack::NotBare},
        {"pallets", 6, mark, {{"TOP_N_1", 2}}, false, TakeBack::NotBare},
    };
    int key = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++key;
        header(key, c.kind, c.title, c.columns);
        if (c.line)
            conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                          "PANMAE_NO, S_JAEPUM_NAME) VALUES (?, ?, 1, '상품')"),
                           {key * 10, key});
        const std::string customer = customerRow();
        const slips::TakenBack r = slips::takeBackNewHeader(conn(), key);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.customerKey, 1);
        EXPECT_EQ(stored(key), c.outcome != TakeBack::Removed);
        EXPECT_EQ(customerRow(), customer);
        EXPECT_EQ(places(), 0);
    }
    EXPECT_EQ(slips::takeBackNewHeader(conn(), 4999).outcome, TakeBack::Gone);
}

// A walk that passed the header while the window was open (another list
// walked the customer) leaves nothing to walk after it: the receivable and
// every balance stay what a recount gives.
TEST_F(NewHeaderTakeBack, AHeaderAWalkPassedLeavesNoPlace) {
    header(5001, 5, QStringLiteral("전표작성중.."), {}, "2024-05-10");
    header(300, 3, QStringLiteral("수금"), {{"MISUPAY", -2000}, {"NMONEY", 2000}}, "2024-05-15");
    money::walkCustomerBalance(conn(), 1);
    ASSERT_FALSE(money::balanceDue(conn(), 1));
    const std::string customer = customerRow();
    EXPECT_EQ(slips::takeBackNewHeader(conn(), 5001).outcome, TakeBack::Removed);
    EXPECT_FALSE(money::balanceDue(conn(), 1));
    EXPECT_EQ(places(), 0);
    EXPECT_EQ(customerRow(), customer);
    test::expectRecount(conn(), 1, false);
}

// Whatever another PC holds, the take-back never waits: the customer's row
// held takes nothing from it; the header's own row held (another PC's walk
// wrote it) leaves it for the clean-up of unfinished slips.
TEST_F(NewHeaderTakeBack, NeverWaitsForAnotherPc) {
    int waitSigns = 0;
    db::setSaveWaitHandler([&](db::SaveWait) { ++waitSigns; });
    std::unique_ptr<db::Connection> other = t.secondConnection();

    header(5001, 3, QStringLiteral("전표작성중.."));
    auto held = other->begin();
    other->execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 1 WHERE GOGAEKCOUNT = 1"), {},
                   held.get());
    EXPECT_EQ(slips::takeBackNewHeader(conn(), 5001).outcome, TakeBack::Removed);
    EXPECT_FALSE(stored(5001));
    held->rollback();

    header(5002, 5, QStringLiteral("전표작성중.."));
    held = other->begin();
    other->execute(QStringLiteral("UPDATE PANMAETOP SET T28N1 = 5000 WHERE PANMAE_TOP_COUNT = 5002"),
                   {}, held.get());
    EXPECT_EQ(slips::takeBackNewHeader(conn(), 5002).outcome, TakeBack::Held);
    EXPECT_TRUE(stored(5002));
    held->rollback();
    EXPECT_EQ(slips::takeBackNewHeader(conn(), 5002).outcome, TakeBack::Removed);

    db::setSaveWaitHandler({});
    EXPECT_EQ(waitSigns, 0);
    EXPECT_EQ(places(), 0);
}

}  // namespace
