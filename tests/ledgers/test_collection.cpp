// Collections and payments: what a close writes by side and mode, what it
// leaves alone, and the balances right after it, over a real database.
#include <QTemporaryDir>

#include <functional>

#include "core/db/savewait.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "core/slips/slips.h"
#include "ledger_fixture.h"
#include "ledgers/collection.h"
#include "support/printcheck.h"
#include "support/shippedtemplates.h"

namespace vimbo::test {
namespace {

namespace col = ledgers::collection;
using col::Mode;
using col::Outcome;

// Fixture for closes on slips of one customer, 7, added before each test. Helpers write a header,
// build the close's input and read back what the close stored; h and top come from LedgerDb.
class Collection : public LedgerDb {
  protected:
    // The base goes first: it sets up h, which the next line already uses.
    void SetUp() override {
        LedgerDb::SetUp();
        h.addCustomer(7, QStringLiteral("가나상사"));
    }
    // A header of customer 7 as the customer window writes it.
    void addHeader(int key, int kind, const QString& name, const QDate& date = {2024, 5, 10}) {
        h.addSlip(key, 7, kind, JunPu_GuBun_Code::text(kind), date, name);
    }
    // Amounts stand in the order cash, card, bill, DC, with c for money collected and p for money
    // paid. A side passed as {} is four zeros, so in(key, mode, {}) is a close with nothing
    // entered. Date and clearPayment keep their defaults; a test that needs them sets them on the
    // result.
    col::CloseInput in(int key, Mode mode, std::array<double, 4> c, std::array<double, 4> p = {}) {
        col::CloseInput i;
        i.headerKey = key;
        i.mode = mode;
        i.amounts.c = c;
        i.amounts.p = p;
        i.account = QStringLiteral("*금고(현금)");
        i.accountNumber = QStringLiteral("*사무실내 현금");
        return i;
    }
    // Reads the balance stored on the customer's row rather than adding up slips, so it shows
    // whether the close itself brought that row up to date.
    double customerTotal() {
        return h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 7"))
            .toDouble();
    }
    // Joins the four edit-stamp columns into one string, so a single comparison notices a change
    // in any of them. Tests first plant 'old' and 'kim', because a fresh stamp could otherwise
    // equal the earlier one.
    QString stamp(int key) {
        return top(key, "LOGIN_NAME").toString() + top(key, "DATA_EDIT_GUBUN").toString() +
               top(key, "DATA_EDIT_DATE").toString() + top(key, "DATA_EDIT_TIME").toString();
    }
};

TEST_F(Collection, SavesBySideAndMode) {
    // One close and the columns to check after it; columns not listed in expected are not
    // compared.
    struct Case {
        const char* what;
        int kind;
        Mode mode;
        std::array<double, 4> c, p;
        QVariantMap expected;
    };
    // The filled side decides a stand-alone slip's kind: a header of kind 3 with amounts only in p
    // is stored as 4. DC counts towards the balance but is also kept apart: 100000 cash + 5000 DC
    // gives IBGUMPAY 105000 and MISUPAY -105000, with DCPAY_1 5000 and GITAPAY4 -5000. Card 3000 +
    // bill 7000 gives MAEIB_MISU_PAY 10000. A settlement keeps the trade's own kind, 5 or 6, and
    // NMONEY leaves the DC out: 1000, not 1200.
    const QList<Case> cases = {
        {"cash and DC collection", 3, Mode::StandAlone, {100000, 0, 0, 5000}, {},
         {{"JUNPU_GUBUN", 3}, {"JUNPU_GUBUN_S", "수 금"}, {"SUIB_JICHUL_GUBUN_S", "수 입"},
          {"PANMAENAME", "▒수금_현금+DC"}, {"IBGUMPAY", 105000}, {"IBGUM_PAY1", 100000},
          {"MISUPAY", -105000}, {"GITAPAY4", -5000}, {"DCPAY_1", 5000}, {"DCPAY_2", 0},
          {"TOP_PANMAE_MISU_PAY", -105000}, {"PAY_GRUB_NAME_S", "*외상대 수금"},
          {"T25S1", "1"}, {"T28N1", -105000}, {"MAEIB_MISU_PAY", 0}, {"TOPGITAN1", 0}}},
        {"card collection", 3, Mode::StandAlone, {0, 20000, 0, 0}, {},
         {{"SAEGUM_CODE_GUBUN", 18}, {"SAEGUM_PRINT", "1"}, {"PANMAENAME", "▒수금_카드"}}},
        {"card and bill payment", 3, Mode::StandAlone, {}, {0, 3000, 7000, 0},
         {{"JUNPU_GUBUN", 4}, {"JUNPU_GUBUN_S", "지 불"}, {"SUIB_JICHUL_GUBUN", 2},
          {"PANMAENAME", "◇지급_카드+어음"}, {"MAEIB_MISU_PAY", 10000}, {"MISUPAY", 10000},
          {"TOP_MAEIB_MISU_PAY", -10000}, {"SAEGUM_CODE_GUBUN", 19}, {"IBGUM_PAY1", 0},
          {"PAY_GRUB_TOP_NAME", "2"}}},
        {"carried-forward keeps its name", 4, Mode::StandAlone, {}, {5000, 0, 0, 0},
         {{"PANMAENAME", "<<이월 미수금>>"}, {"MISUPAY", 5000}}},
        {"settled sale", 5, Mode::Settlement, {1000, 0, 0, 200}, {},
         {{"JUNPU_GUBUN", 5}, {"JUNPU_GUBUN_S", "판 매"}, {"NMONEY", 1000}, {"DCPAY_1", 200},
          {"IBGUM_PAY1", 1000}, {"GITAPAY4", -200}, {"SUIB_JICHUL_GUBUN_S", "수 입"}}},
        {"settled purchase", 6, Mode::Settlement, {}, {0, 0, 800, 0},
         {{"JUNPU_GUBUN", 6}, {"MAEIB_MISU_PAY", 800}, {"DCPAY_2", 0}, {"T25S1", "2"}}},
    };
    int key = 100;
    for (const Case& t : cases) {
        ++key;
        // The starting name matters, since the close replaces the mark of a slip being written
        // with one such as "▒수금_카드", while the carried-forward name has to survive.
        addHeader(key, t.kind,
                  QString::fromUtf8(t.kind == 4 ? "<<이월 미수금>>"
                                    : t.kind >= 5 ? "거래"
                                                  : "전표작성중.."));
        // Empty amounts before the save become 0.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAN1 = NULL, PANMAEPAY = "
                                        "1500 WHERE PANMAE_TOP_COUNT = ?"),
                         {key});
        const col::CloseResult r = col::close(h.conn(), in(key, t.mode, t.c, t.p));
        EXPECT_EQ(r.outcome, Outcome::Saved) << t.what;
        for (auto it = t.expected.cbegin(); it != t.expected.cend(); ++it) {
            // The temporary from toLatin1() lives until the end of this statement, so the pointer
            // is valid for the call but must not be kept beyond it.
            const QVariant v = top(key, it.key().toLatin1().constData());
            // Plain literals in the map become QString values and are compared as text. The rest
            // are compared as doubles, so an int in the table matches whatever numeric type the
            // column returns.
            if (it.value().metaType().id() == QMetaType::QString)
                EXPECT_EQ(v.toString(), it.value().toString()) << t.what << " " << it.key().toStdString();
            else
                EXPECT_EQ(v.toDouble(), it.value().toDouble()) << t.what << " " << it.key().toStdString();
        }
        // Removes this case's header before the next is added, so headers of two cases never stand
        // side by side under customer 7 and mix in the balances.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key});
    }
}

// One settlement must leave the slip's own balance, its running balance and the customer's total
// in agreement as soon as close returns, with no further step.
TEST_F(Collection, SettlementBalancesAreRightAtOnce) {
    addHeader(200, 5, QStringLiteral("거래"));  // lines 500 + 1000
    // A settlement closed empty comes first, to show that it does not get in the way of the real
    // one that follows.
    col::close(h.conn(), in(200, Mode::Settlement, {0, 0, 0, 0}));  // nothing
    // Both parts reduce what is owed: 400 cash + 100 DC takes 500 off the slip.
    const col::CloseResult r = col::close(h.conn(), in(200, Mode::Settlement, {400, 0, 0, 100}));
    ASSERT_EQ(r.outcome, Outcome::Saved);
    // The total is read back, not written out here. With a total of 1500, each of the three
    // balances below would be 1000; they coincide because this is the customer's only slip.
    const double total = top(200, "PANMAEPAY").toDouble();
    // Guards the comparisons below against a slip that has no total at all.
    EXPECT_GT(total, 0);
    EXPECT_EQ(top(200, "MISUPAY").toDouble(), total - 500);
    EXPECT_EQ(top(200, "T28N1").toDouble(), total - 500);
    EXPECT_EQ(customerTotal(), total - 500);
}

// Goes through the outcomes in turn on three slips: a new one left empty, a stored collection and
// a paid sale. Planted values show whether a close wrote to the row.
TEST_F(Collection, CloseWritesOnlyWhatChanged) {
    // A new collection left empty goes away.
    addHeader(300, 3, QStringLiteral("전표작성중.."));
    EXPECT_EQ(col::close(h.conn(), in(300, Mode::StandAlone, {})).outcome, Outcome::Deleted);
    EXPECT_TRUE(top(300, "PANMAE_TOP_COUNT").isNull());

    // Reopened and closed unchanged: no stamps, no walk.
    addHeader(301, 3, QStringLiteral("전표작성중.."));
    col::close(h.conn(), in(301, Mode::StandAlone, {5000, 0, 0, 0}));
    // Plants values that no close would produce. A walk would put T28N1 back to -5000, so a 77
    // still there afterwards proves that none ran.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET DATA_EDIT_TIME = 'old', LOGIN_NAME = "
                                    "'kim', T28N1 = 77 WHERE PANMAE_TOP_COUNT = 301"));
    const QString before = stamp(301);
    EXPECT_EQ(col::close(h.conn(), in(301, Mode::StandAlone, {5000, 0, 0, 0})).outcome,
              Outcome::NothingChanged);
    EXPECT_EQ(stamp(301), before);
    EXPECT_EQ(top(301, "T28N1").toDouble(), 77);  // no walk either
    // Cleared amounts on an existing slip keep it as it was.
    EXPECT_EQ(col::close(h.conn(), in(301, Mode::StandAlone, {})).outcome,
              Outcome::NothingChanged);
    // Unlike 300, this slip has been saved with an amount, so an empty close neither deletes it
    // nor sets it to zero.
    EXPECT_EQ(top(301, "NMONEY").toDouble(), 5000);
    // A new date is a change, stamped as the signed-in user's.
    col::CloseInput moved = in(301, Mode::StandAlone, {5000, 0, 0, 0});
    // The inputs so far carried no date, and that did not count as a change. Only a date that is
    // given and differs from the stored 2024-05-10 does, even with the same 5000.
    moved.date = QDate(2024, 5, 11);
    EXPECT_EQ(col::close(h.conn(), moved).outcome, Outcome::Saved);
    EXPECT_EQ(top(301, "LOGIN_NAME").toString(), QStringLiteral("관리자"));
    // The walk ran this time and replaced the planted 77.
    EXPECT_EQ(top(301, "T28N1").toDouble(), -5000);

    // F5 on a paid sale, closed as it was: nothing written, even by a viewer.
    addHeader(302, 5, QStringLiteral("거래"));
    col::close(h.conn(), in(302, Mode::Settlement, {300, 0, 0, 0}));
    // The same planting as for 301, on a settlement.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET DATA_EDIT_TIME = 'old', LOGIN_NAME = "
                                    "'kim' WHERE PANMAE_TOP_COUNT = 302"));
    const QString sale = stamp(302);
    EXPECT_EQ(col::close(h.conn(), in(302, Mode::Settlement, {300, 0, 0, 0})).outcome,
              Outcome::NothingChanged);
    EXPECT_EQ(stamp(302), sale);
}

// What writes nothing takes nothing: another PC's save holding the customer
// keeps none of these closes waiting, and the customer's row is not touched.
TEST_F(Collection, ACloseThatWritesNothingNeverWaitsForTheCustomer) {
    addHeader(301, 3, QStringLiteral("전표작성중.."));
    // The slips to be stored are saved now, while the customer is free; saving an amount updates
    // the customer's row, which is held further down.
    col::close(h.conn(), in(301, Mode::StandAlone, {5000, 0, 0, 0}));
    addHeader(302, 5, QStringLiteral("거래"));
    col::close(h.conn(), in(302, Mode::Settlement, {300, 0, 0, 0}));
    addHeader(310, 3, QStringLiteral("전표작성중.."));
    addHeader(311, 3, QStringLiteral("전표작성중.."));
    // As the customer window writes them: no amount.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = NULL WHERE PANMAE_TOP_COUNT IN (310, 311)"));
    // The closes are kept as functions so that they run in the loop below, once the other
    // connection holds the customer, and not while the table is being built.
    struct Case {
        const char* what;
        std::function<col::CloseResult()> close;
        Outcome outcome;
    } cases[] = {
        {"a new one left empty", [&] { return col::close(h.conn(), in(310, Mode::StandAlone, {})); },
         Outcome::Deleted},
        {"a new one backed out of",
         [&] { return col::discard(h.conn(), 311, Mode::StandAlone); }, Outcome::Deleted},
        {"a stored one as it was",
         [&] { return col::close(h.conn(), in(301, Mode::StandAlone, {5000, 0, 0, 0})); },
         Outcome::NothingChanged},
        {"a stored one emptied",
         [&] { return col::close(h.conn(), in(301, Mode::StandAlone, {})); },
         Outcome::NothingChanged},
        {"a paid sale as it was",
         [&] { return col::close(h.conn(), in(302, Mode::Settlement, {300, 0, 0, 0})); },
         Outcome::NothingChanged},
        {"a sale backed out of", [&] { return col::discard(h.conn(), 302, Mode::Settlement); },
         Outcome::NothingChanged},
    };
    // RDB$RECORD_VERSION changes with every update of a row, even one that writes the same values
    // back. It therefore reveals a touch that comparing TOTALMISUPAY would miss.
    auto customerRow = [&] {
        return h.conn()
            .select(QStringLiteral(
                "SELECT TOTALMISUPAY, RDB$RECORD_VERSION FROM GOGAEK WHERE GOGAEKCOUNT = 7"))
            .rows.at(0)[1]
            .toLongLong();
    };
    // The wait limit, like the handler below, applies beyond this connection, so both are put back
    // at the end of the test.
    db::setSaveWaitLimitMs(3000);
    int waitSigns = 0;
    // Counts each sign of waiting; a close that succeeded after a short wait would still be
    // noticed.
    db::setSaveWaitHandler([&](db::SaveWait) { ++waitSigns; });
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    // The transaction stays open across the whole loop. Its uncommitted update keeps the
    // customer's row locked against other writers until the rollback.
    auto held = other->begin();
    other->execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 1 WHERE GOGAEKCOUNT = 7"), {},
                   held.get());
    // Read through this PC's connection, which does not see the other's uncommitted update, so
    // this is the last committed version.
    const qint64 version = customerRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exception is recorded as a failure of its case only. The other cases still run, and
        // so does the clean-up after the loop.
        try {
            EXPECT_EQ(c.close().outcome, c.outcome);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Rolled back, not committed, so the planted total of 1 never lands and the version can be
    // compared with the one read before.
    held->rollback();
    // The handler refers to the local waitSigns, so it has to be removed before the test returns.
    db::setSaveWaitHandler({});
    db::setSaveWaitLimitMs(0);
    EXPECT_EQ(waitSigns, 0);
    EXPECT_EQ(customerRow(), version);
    EXPECT_TRUE(top(310, "PANMAE_TOP_COUNT").isNull());
    EXPECT_TRUE(top(311, "PANMAE_TOP_COUNT").isNull());
    EXPECT_EQ(top(301, "NMONEY").toDouble(), 5000);
    EXPECT_EQ(top(302, "NMONEY").toDouble(), 300);
}

// A take-back that met another PC's walk on the new header leaves it; once
// the walk ends, this PC's next close takes it back, the same day. A header
// another PC is still writing, and one whose window here is still open, stay.
TEST_F(Collection, AHeaderLeftUnderAWalkGoesWithTheNextCloseOnceTheWalkEnds) {
    const QString& writing = Slip_Writing_Mark;
    addHeader(700, 3, writing);  // this PC's new collection, backed out under the walk
    // 701 and 702 look just like 700 in the table. What sets them apart is that this PC never
    // discards them, so the clean-up must go by what was backed out of here, not by the mark
    // alone.
    addHeader(701, 3, writing);  // another PC's, its window open
    addHeader(702, 3, writing);  // this PC's, its window still open
    addHeader(703, 3, writing);  // this PC's next new collection, backed out
    addHeader(704, 5, QStringLiteral("거래"));
    addHeader(705, 3, writing);  // left, then given an amount (an older program's close)
    // As the customer window writes them: no amount.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET PANMAEPAY = NULL WHERE PANMAE_TOP_COUNT BETWEEN 700 AND 705 AND "
        "PANMAE_TOP_COUNT <> 704"));
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto walk = other->begin();
    // The uncommitted update locks header 700, so the discard below cannot delete it.
    other->execute(QStringLiteral("UPDATE PANMAETOP SET TOP_PANMAE_MISU_PAY = 0 WHERE "
                                  "PANMAE_TOP_COUNT = 700"),
                   {}, walk.get());
    // Only Deleted is ruled out; which other outcome comes back is left open.
    EXPECT_NE(col::discard(h.conn(), 700, Mode::StandAlone).outcome, Outcome::Deleted);
    EXPECT_FALSE(top(700, "PANMAE_TOP_COUNT").isNull());
    // Still held: the next close leaves it for the one after.
    EXPECT_EQ(col::discard(h.conn(), 703, Mode::StandAlone).outcome, Outcome::Deleted);
    EXPECT_FALSE(top(700, "PANMAE_TOP_COUNT").isNull());
    walk->commit();
    // The walk ended: the next close of any slip takes it back.
    col::close(h.conn(), in(704, Mode::Settlement, {100, 0, 0, 0}));
    EXPECT_TRUE(top(700, "PANMAE_TOP_COUNT").isNull());
    EXPECT_FALSE(top(701, "PANMAE_TOP_COUNT").isNull());
    EXPECT_FALSE(top(702, "PANMAE_TOP_COUNT").isNull());
    // Taking back 700 did not disturb the save that set it off.
    EXPECT_EQ(top(704, "NMONEY").toDouble(), 100);
    // Left, and given an amount after all: a slip with something in it stays.
    auto walk2 = other->begin();
    // Holds 705 the same way, so that its discard too leaves the header behind.
    other->execute(QStringLiteral("UPDATE PANMAETOP SET TOP_PANMAE_MISU_PAY = 0 WHERE "
                                  "PANMAE_TOP_COUNT = 705"),
                   {}, walk2.get());
    col::discard(h.conn(), 705, Mode::StandAlone);
    walk2->rollback();
    // walk2 has to end first, or this update would run into its lock on the same row. The 50 now
    // makes 705 a slip with content, although this PC still counts it as backed out of.
    other->execute(QStringLiteral("UPDATE PANMAETOP SET NMONEY = 50 WHERE PANMAE_TOP_COUNT = 705"));
    // 200 instead of the stored 100, so this close is a real save and not one that finds nothing
    // changed.
    col::close(h.conn(), in(704, Mode::Settlement, {200, 0, 0, 0}));
    EXPECT_EQ(top(705, "NMONEY").toDouble(), 50);
}

// Emptying a paid slip takes two steps: asksToClear tells whether to ask and how much is stored,
// and close zeroes the payment only when clearPayment carries the yes.
TEST_F(Collection, ClearingASettlementAsksAndObeys) {
    addHeader(400, 5, QStringLiteral("거래"));
    col::close(h.conn(), in(400, Mode::Settlement, {600, 0, 0, 0}));
    // All amounts are zero and clearPayment is not set, which close takes as a no.
    col::CloseInput cleared = in(400, Mode::Settlement, {});
    double stored = 0;
    ASSERT_TRUE(col::asksToClear(h.conn(), cleared, &stored));
    EXPECT_EQ(stored, 600);
    EXPECT_TRUE(col::clearQuestion(stored).contains(QStringLiteral(" 600원 금액이 있습니다.")));
    // No: the payment stays.
    EXPECT_EQ(col::close(h.conn(), cleared).outcome, Outcome::NothingChanged);
    EXPECT_EQ(top(400, "NMONEY").toDouble(), 600);
    // Yes: zeroed, the receivable back to the whole slip.
    cleared.clearPayment = true;
    EXPECT_EQ(col::close(h.conn(), cleared).outcome, Outcome::Cleared);
    EXPECT_EQ(top(400, "NMONEY").toDouble(), 0);
    // The side goes back to NULL, as on a slip without a payment, and not to 0.
    EXPECT_TRUE(top(400, "SUIB_JICHUL_GUBUN").isNull());
    EXPECT_EQ(top(400, "MISUPAY").toDouble(), top(400, "PANMAEPAY").toDouble());
    EXPECT_EQ(customerTotal(), top(400, "PANMAEPAY").toDouble());
    // The same input no longer asks, because nothing is stored that could be cleared.
    EXPECT_FALSE(col::asksToClear(h.conn(), cleared, &stored));
}

// Two ways to fail: a slip that has gone is reported as an outcome, while a database error comes
// out of close as an exception.
TEST_F(Collection, FailuresLeaveEverythingAsItWas) {
    // Deleted by another PC: nothing written.
    addHeader(500, 3, QStringLiteral("전표작성중.."));
    {
        // The block ends the second connection before the close, so the slip is already gone and
        // not merely locked.
        auto other = h.t.secondConnection();
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 500"));
    }
    EXPECT_EQ(col::close(h.conn(), in(500, Mode::StandAlone, {100, 0, 0, 0})).outcome,
              Outcome::SlipGone);
    // The close must not bring the deleted header back.
    EXPECT_TRUE(top(500, "PANMAE_TOP_COUNT").isNull());

    // The customer's update fails: the header stays as it was.
    addHeader(501, 3, QStringLiteral("전표작성중.."));
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_NO_GO 'no'"));
    // From here on every update of a customer's row fails. The exception has to exist before the
    // trigger that names it can be created.
    h.conn().executeDdl(QStringLiteral("CREATE TRIGGER T_NO_GO FOR GOGAEK BEFORE UPDATE AS "
                                       "BEGIN EXCEPTION E_NO_GO; END"));
    EXPECT_ANY_THROW(col::close(h.conn(), in(501, Mode::StandAlone, {100, 0, 0, 0})));
    // The name is still the mark and no amount is stored, so header and customer are saved
    // together or not at all.
    EXPECT_EQ(top(501, "PANMAENAME").toString(), QStringLiteral("전표작성중.."));
    EXPECT_EQ(top(501, "NMONEY").toDouble(), 0);
}

// Checks the rows handed to the templates, without loading or printing one. The date has a
// one-digit month and day, to show the padding to 03 and 05.
TEST_F(Collection, PrintTablesOfDepositSlipAndReceipt) {
    addHeader(600, 3, QStringLiteral("전표작성중.."), {2024, 3, 5});
    col::close(h.conn(), in(600, Mode::StandAlone, {100000, 0, 0, 5000}));
    // Both references stay in use through two fills, since each fill works on these same two
    // datasets.
    db::Dataset& heads = h.ds("kbmMemTable1");
    db::Dataset& lines = h.ds("kbmMemTable2");
    col::fillPrintTables(h.conn(), h.dm(), 600, col::PrintKind::DepositSlip, 105000);
    ASSERT_EQ(heads.rowCount(), 2);
    ASSERT_EQ(lines.rowCount(), 13);
    heads.first();
    EXPECT_EQ(heads.text(QStringLiteral("DATE_HANGUL")), QStringLiteral("2024 년 03 월 05 일"));
    EXPECT_EQ(heads.text(QStringLiteral("GOGAEKNAME")), QStringLiteral("가나상사"));
    EXPECT_EQ(heads.text(QStringLiteral("GUBUN_NAME")), QStringLiteral("수 금"));
    EXPECT_EQ(heads.text(QStringLiteral("SURANG_HAP")), QStringLiteral("0"));
    // The balance after this one slip: 100000 cash and 5000 DC, both taken off zero.
    EXPECT_EQ(heads.number(QStringLiteral("T28N1")), -105000);
    lines.first();
    EXPECT_EQ(lines.text(QStringLiteral("JAEPUMNAME")), QStringLiteral("#입금증(하단 금액참조)#"));
    lines.next();
    // The item's name stands on the first line only; the second is there but blank.
    EXPECT_EQ(lines.text(QStringLiteral("JAEPUMNAME")), QString());

    col::fillPrintTables(h.conn(), h.dm(), 600, col::PrintKind::Receipt, 105000);
    // The second fill replaces the first. Had it appended, there would be 3 heads and 27 lines
    // instead of 1 and 14.
    ASSERT_EQ(heads.rowCount(), 1);
    ASSERT_EQ(lines.rowCount(), 14);
    heads.first();
    EXPECT_EQ(heads.number(QStringLiteral("PANMAEPAY")), 105000);
    EXPECT_EQ(heads.text(QStringLiteral("DATE_HANGUL")), QStringLiteral("2024 년 03 월 05 일"));
    lines.first();
    EXPECT_EQ(lines.text(QStringLiteral("JAEPUMNAME")), QStringLiteral("#물품대금#"));
    EXPECT_EQ(lines.text(QStringLiteral("JAEPUMNAME_GUGAEK")), QStringLiteral("#물품대금#"));
    EXPECT_EQ(lines.number(QStringLiteral("PANMAEPAY")), 105000);
    // The flag chooses the preprinted form's template over the one for plain paper.
    EXPECT_EQ(col::printTemplate(col::PrintKind::DepositSlip, false),
              QStringLiteral("Vimbo_명세21_2.fr3"));
    EXPECT_EQ(col::printTemplate(col::PrintKind::Receipt, true),
              QStringLiteral("R_거래영수21_1.fr3"));
}

// What the customer is handed: the date, the item and the amounts, on plain
// paper and on the preprinted forms.
TEST_F(Collection, ReceiptAndDepositSlipShowDateItemAndAmount) {
    // Has to come before the loop, which loads the templates from disk by name.
    installShippedTemplates();
    addHeader(600, 3, QStringLiteral("전표작성중.."), {2024, 3, 5});
    col::close(h.conn(), in(600, Mode::StandAlone, {100000, 0, 0, 5000}));
    // Made once, before the tables are filled, and used for all four prints, so it has to give the
    // datasets' rows as they are when a report is prepared.
    const report::ReportData data = report::standardReportData(h.dm());
    // item is written without spaces because it is looked for in squeezed text: the table's "하단
    // 금액참조" becomes "하단금액참조". figures pairs a printed label with the amount expected beside it.
    struct Case {
        col::PrintKind kind;
        bool form;
        const char* item;
        std::vector<std::pair<const char*, double>> figures;
    } cases[] = {
        {col::PrintKind::Receipt, false, "#물품대금#", {{"공급대금총액", 105000}}},
        {col::PrintKind::Receipt, true, "#물품대금#", {{"공급대금총액", 105000}}},
        {col::PrintKind::DepositSlip,
         false,
         "#입금증(하단금액참조)#",
         {{"수금액", 100000}, {"D.C액", 5000}, {"입금합계", 105000}, {"누적잔액", -105000}}},
        {col::PrintKind::DepositSlip,
         true,
         "#입금증(하단금액참조)#",
         {{"수금액", 100000}, {"D.C액", 5000}, {"입금합계", 105000}, {"누적잔액", -105000}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString file = col::printTemplate(c.kind, c.form);
        SCOPED_TRACE(file.toStdString());
        // Refilled for each case, as deposit slip and receipt need different rows in the same
        // tables; it must come before prepareReport.
        col::fillPrintTables(h.conn(), h.dm(), 600, c.kind, 105000);
        const report::PreparedReport r =
            report::prepareReport(report::loadReport(report::templatePath(file)), data);
        const QString text = squeezed(pdfText(r, dir.filePath(file + QStringLiteral(".pdf"))));
        EXPECT_TRUE(text.contains(QStringLiteral("2024년03월05일"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.item))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("가나상사"))) << text.toStdString();
        for (const auto& [label, amount] : c.figures) {
            const std::vector<double> shown = figuresBy(r, QString::fromUtf8(label));
            // Stops here when the label has no figure, since the loop below would pass without
            // checking anything. Where a label is printed more than once, each figure must match.
            ASSERT_FALSE(shown.empty()) << label;
            for (double v : shown) EXPECT_EQ(v, amount) << label;
        }
        // Also requires that the data answers every name the template asks for, which the text
        // checks above would not show.
        EXPECT_TRUE(report::unansweredNames(report::loadReport(report::templatePath(file)), data)
                        .isEmpty());
    }
}

}  // namespace
}  // namespace vimbo::test
