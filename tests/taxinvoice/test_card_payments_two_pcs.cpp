// Two PCs on one server: a card-excluded consolidation saved on one while the
// other changes the card payment of a collection it takes off, or types a
// card payment on a collection of its period, either held open by the tests'
// gate between its read and its write. Whichever waits, the invoice never
// stands over a card payment other than the ones it took off: the change
// first refuses the save ("[ 집계 변경 ]"), the save first refuses the
// change, naming the invoice.
#include <gtest/gtest.h>

#include "claim_fixture.h"
#include "core/error.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "customers/test_hub_fixture.h"
#include "gate_fixture.h"
#include "support/childpc.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;

namespace {

constexpr char kPrefix[] = "VIMBO_CARD_PAYMENTS_CHILD";

// What the gate holds: a card payment changed, a card payment recorded.
enum Gate { Changing = 1, Recording = 2 };

QStringList gateTriggers() {
    return {
        QStringLiteral("CREATE TRIGGER TEST_GATE_CARD FOR PANMAETOP ACTIVE AFTER UPDATE "
                       "POSITION 30 AS\n"
                       "BEGIN\n"
                       "  IF (OLD.NCACHE IS DISTINCT FROM NEW.NCACHE) THEN EXECUTE PROCEDURE "
                       "TEST_GATE_PASS(1);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER TEST_GATE_CARD_SLIP FOR TOP_SG_CARD_SLIP ACTIVE AFTER "
                       "INSERT POSITION 30 AS\n"
                       "BEGIN\n"
                       "  EXECUTE PROCEDURE TEST_GATE_PASS(2);\n"
                       "END"),
    };
}

void setSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
}

// One PC's part: "save" the customer's May consolidated on paper with its
// card payments taken off, "change" the card collection's payment, "enter" a
// card payment on the collection after it, paid in cash. What it did, as the
// test reads it.
QString act(db::Connection& c, const QString& what, int customer, int card) {
    try {
        if (what == QLatin1String("save")) {
            const SavedInvoice r =
                savePaperSalesInvoice(c, paperFrom(consolidated(c, customer, false), customer));
            return r.status == SavedInvoice::Status::Saved
                       ? QStringLiteral("saved")
                       : QStringLiteral("refused: ") + r.message;
        }
        if (what == QLatin1String("enter"))
            slips::saveSlipHeaderChanges(c, card + 1, {{QStringLiteral("NCACHE"), 4000}}, card + 1);
        else
            slips::saveSlipHeaderChanges(c, card, {{QStringLiteral("NCACHE"), 3000}}, card);
        return QStringLiteral("changed");
    } catch (const Error& e) {
        return QStringLiteral("refused: ") + e.userMessage();
    }
}

}  // namespace

// The other PC: runs its part; the gate holds it inside its transaction.
TEST(CardPaymentsChild, Act) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by CardPaymentsOnTwoPcs";
    setSession();
    const QString did = act(child.conn(), child.value("WHAT"), child.value("CUSTOMER").toInt(),
                            child.value("CARD").toInt());
    EXPECT_FALSE(did.startsWith(QStringLiteral("refused"))) << did.toStdString();
}

TEST(CardPaymentsOnTwoPcs, ASaveAndACardPaymentOfItsPeriodMeetAndOneIsRefused) {
    test::hubApp();
    test::ParentPc parent(QStringLiteral("CARDS.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    setSession();
    keysFrom(c);
    test::gate::install(c, gateTriggers());

    const struct {
        const char* held;  // the other PC's part, held at the gate
        Gate gate;
        const char* here;  // this PC's, run while it is held
        const char* said;  // how this PC's is refused
        int invoices;      // then standing
        int slip;          // the card collection (0) or the one after it (1)
        int cards;         // the card payment then
    } cases[] = {
        {"change", Changing, "save", "refused: [ 집계 변경 ]", 0, 0, 3000},
        {"save", Recording, "change", "refused: [ 세금계산서 카드결제 전표 ]", 1, 0, 5000},
        {"enter", Changing, "save", "refused: [ 집계 변경 ]", 0, 1, 4000},
        {"save", Recording, "enter", "refused: [ 세금계산서 카드결제 전표 ]", 1, 1, 0},
    };
    int customer = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.held) + " held, " + k.here + " here");
        ++customer;
        const int first = 10 * customer, card = first + 5;
        addGroup(c, customer, first);
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                                 "PANMAEDATE, IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES (?, ?, ?, "
                                 "3, '수 금', '2024-05-10', 5000, 5000, '1')"),
                  {card, customer, customer});
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                                 "PANMAEDATE, IBGUM_PAY1, NMONEY, NCACHE, SAEGUM_PRINT) VALUES "
                                 "(?, ?, ?, 3, '수 금', '2024-05-20', 4000, 4000, 0, '0')"),
                  {card + 1, customer, customer});
        // Both take the customer row first: this PC waits there.
        const QString did = test::gate::whileHeld(
            parent, int(k.gate), QStringLiteral("CardPaymentsChild.Act"), kPrefix,
            {{"WHAT", QLatin1String(k.held)},
             {"CUSTOMER", QString::number(customer)},
             {"CARD", QString::number(card)}},
            QStringLiteral("FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK"),
            [&](db::Connection& mine) { return act(mine, QLatin1String(k.here), customer, card); });
        const int invoices = scalarInt(c,
                                       QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                                      "GOGAEKCOUNT = ? AND JUNPU_GUBUN = 16"),
                                       {customer});
        EXPECT_TRUE(did.startsWith(QString::fromUtf8(k.said))) << did.toStdString();
        EXPECT_EQ(invoices, k.invoices);
        EXPECT_EQ(column(c, card + k.slip, "NCACHE").toInt(), k.cards);
    }
}
