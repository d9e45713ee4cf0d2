// Every list and print that shows customers' stored receivables (the
// customer's total, a slip's running balance) shows a walked one: a sale whose
// editor never closed counts at once, whichever reader comes first; and with
// nothing due the readers write nothing.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "core/db/savewait.h"
#include "core/db/txrunner.h"
#include "core/money/detail.h"
#include "core/money/duewriter.h"
#include "core/money/shownwalks.h"
#include "core/schema/monthsums.h"
#include "core/schema/schema.h"
#include "customers/customersearch.h"
#include "ledgers/customerdocs.h"
#include "ledgers/customerledger.h"
#include "ledgers/dailyledger.h"
#include "purchases/slipcopy.h"
#include "reports/customertotals.h"
#include "reports/grouptotals.h"
#include "reports/quotationtotals.h"
#include "reports/salespersontotals.h"
#include "reports/shown_world.h"
#include "sales/slipprint.h"
#include "taxinvoice/batchissue.h"

namespace vimbo::test {
namespace {

using namespace vimbo::reports;
using Shown = std::map<int, double>;  // customer -> the figure shown

const QDate kFrom(2024, 5, 1), kTo(2024, 5, 31);

TotalsFilter may() {
    TotalsFilter f;
    f.from = kFrom;
    f.to = kTo;
    return f;
}

// A column per customer key of a dataset of customers.
Shown perCustomer(db::Dataset& d, const char* column) {
    Shown out;
    const int key = d.fieldIndex(QStringLiteral("GOGAEKCOUNT"));
    const int value = d.fieldIndex(QString::fromLatin1(column));
    for (int r = 0; r < d.rowCount(); ++r)
        out[d.valueAt(r, key).toInt()] = d.valueAt(r, value).toDouble();
    return out;
}

// A column per customer key of a list of customers.
Shown perCustomer(const db::QueryResult& r, const char* column, const char* key = "GOGAEKCOUNT") {
    Shown out;
    for (size_t i = 0; i < r.rows.size(); ++i)
        out[r.value(i, QString::fromLatin1(key)).toInt()] =
            r.value(i, QString::fromLatin1(column)).toDouble();
    return out;
}

class ShownReceivables : public ShownWorld {
  protected:
    void SetUp() override {
        ShownWorld::SetUp();
        // A quotation of each in May, for the quotation totals' customer list.
        for (int c : kCustomers)
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, PANMAEPAY) VALUES (?, ?, "
                               "9, '견 적 서', '견적', '2024-05-12', 1000)"),
                {500 + c, c});
        money::walkShownBalances(h.conn());
    }

    // The running balance a slip list shows on each customer's newest slip.
    Shown newestBalance(const db::QueryResult& r, const char* column = "T28N1") {
        Shown out;
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const int slip = r.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt();
            for (int c : kCustomers)
                if (newest.count(c) && newest[c] == slip)
                    out[c] = r.value(i, QString::fromLatin1(column)).toDouble();
        }
        return out;
    }

    // One reader for each customer's own list.
    Shown eachCustomer(const std::function<Shown(int)>& read) {
        Shown out;
        for (int c : kCustomers)
            if (const Shown one = read(c); one.count(c)) out[c] = one.at(c);
        return out;
    }

    struct Reader {
        const char* name;
        std::function<Shown()> read;
    };

    std::vector<Reader> readers() {
        db::Connection& conn = h.conn();
        return {
            {"customer window's list of every customer",
             [&] {
                 customers::hub::openAllCustomers(h.dm(), 1);
                 return perCustomer(h.ds("Go_Query1"), "TOTALMISUPAY");
             }},
            {"customer picker's list",
             [&] {
                 db::Dataset& d = h.ds("Go_Temp_Query2");
                 d.close();
                 d.setSelectSql(QStringLiteral("Select * From GoGaek"));
                 d.open();
                 return perCustomer(d, "TOTALMISUPAY");
             }},
            {"a chosen customer's slips",
             [&] {
                 return eachCustomer([&](int c) {
                     h.chooseCustomer(c);
                     db::Dataset& top = h.ds("PanTop_Query1");
                     Shown out;
                     if (top.locate(QStringLiteral("PANMAE_TOP_COUNT"), newest[c]))
                         out[c] = top.number(QStringLiteral("T28N1"));
                     return out;
                 });
             }},
            {"a chosen customer's receivable",
             [&] {
                 return eachCustomer([&](int c) {
                     h.chooseCustomer(c);
                     return perCustomer(h.ds("Go_Query1"), "TOTALMISUPAY");
                 });
             }},
            {"a customer's ledger",
             [&] {
                 return eachCustomer([&](int c) {
                     ledgers::ledger::LedgerRequest rq;
                     rq.customerKey = c;
                     rq.from = kFrom;
                     rq.to = kTo;
                     return newestBalance(ledgers::ledger::buildLedger(conn, rq).slips);
                 });
             }},
            {"customer totals' group rows",
             [&] { return perCustomer(customerRows(conn, may(), {}), "JIB_TOP_TOTAL_JIB"); }},
            {"customer totals' window run",
             [&] { return perCustomer(customerTotals(conn, may(), {}).rows, "TOTALMISUPAY"); }},
            {"customer totals' slips of a customer",
             [&] {
                 return eachCustomer(
                     [&](int c) { return newestBalance(customerSlips(conn, may(), {}, c)); });
             }},
            {"receivables summary",
             [&] { return perCustomer(receivables(conn, may(), {}, {}), "TOTALMISUPAY"); }},
            {"collections split",
             [&] {
                 return perCustomer(moneySplit(conn, may(), {}, MoneySide::Sales), "TOTALMISUPAY");
             }},
            {"salesperson totals' customers",
             [&] { return perCustomer(salespersonCustomers(conn, may(), {}, 0), "TOTALMISUPAY"); }},
            {"salesperson totals' slips",
             [&] { return newestBalance(salespersonSlips(conn, may(), {}, QVariant())); }},
            {"region totals' slips",
             [&] {
                 const QVariantList key{QVariant()};
                 return newestBalance(groupSlips(conn, regionGrouping(), &key, may(), {},
                                                 groupSlipColumns(),
                                                 QStringLiteral("PT.PANMAEDATE, "
                                                                "PT.PANMAE_TOP_COUNT")));
             }},
            {"quotation totals' customers",
             [&] { return perCustomer(quotationCustomers(conn, may(), {}), "TOTALMISUPAY"); }},
            {"daily ledger's trade slips",
             [&] { return newestBalance(ledgers::daily::tradeSlips(conn, QDate(2024, 5, 20))); }},
            {"tax-invoice batch",
             [&] {
                 taxinvoice::BatchRequest q;
                 q.from = kFrom;
                 q.to = kTo;
                 q.issueDate = kTo;
                 q.excludeIssued = false;
                 Shown out;
                 for (const taxinvoice::BatchRow& r : taxinvoice::buildBatchList(conn, q).rows)
                     out[r.customerKey] = r.receivable;
                 return out;
             }},
            {"slip export of a customer",
             [&] {
                 return eachCustomer([&](int c) {
                     // No key column: the newest slip is the last row.
                     const db::QueryResult r =
                         ledgers::customerdocs::exportRows(conn, c, kFrom, kTo);
                     return Shown{
                         {c, r.value(r.rows.size() - 1, QStringLiteral("T28N1")).toDouble()}};
                 });
             }},
            {"a customer's receivable on a document",
             [&] {
                 return eachCustomer([&](int c) {
                     return Shown{{c, ledgers::customerdocs::storedReceivable(conn, c)}};
                 });
             }},
            {"slips to copy, by the customer",
             [&] {
                 return eachCustomer([&](int c) {
                     purchases::slipcopy::SourceFilter f;
                     f.customerKey = c;
                     return newestBalance(purchases::slipcopy::sourceSlips(conn, f));
                 });
             }},
            {"slips to copy, by the name",
             [&] {
                 return eachCustomer([&](int c) {
                     purchases::slipcopy::SourceFilter f;
                     f.name = nameOf(c);
                     f.from = kFrom;
                     f.to = kTo;
                     return newestBalance(purchases::slipcopy::sourceSlips(conn, f));
                 });
             }},
            {"slip print's running balance",
             [&] {
                 return eachCustomer([&](int c) {
                     return Shown{{c, sales::loadSlipPrintData(conn, newest[c])
                                          ->header.value(QStringLiteral("T28N1"))
                                          .toDouble()}};
                 });
             }},
            {"slip print's total receivable",
             [&] {
                 return eachCustomer([&](int c) {
                     return Shown{{c, sales::loadSlipPrintData(conn, newest[c])
                                          ->customer.value(QStringLiteral("TOTALMISUPAY"))
                                          .toDouble()}};
                 });
             }},
        };
    }
};

// Each reader first, after a fresh unclosed sale of each customer: what it
// shows is the whole walk's, and so is what is stored afterwards.
TEST_F(ShownReceivables, EveryReaderShowsAWalkedReceivable) {
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        unclosedRound();
        const Shown shown = r.read();
        for (int c : kCustomers) {
            ASSERT_TRUE(shown.count(c)) << "customer " << c << " not shown";
            EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
            EXPECT_EQ(stored(c), expected[c]) << "customer " << c;
            EXPECT_FALSE(money::balanceDue(h.conn(), c)) << "customer " << c;
        }
    }
}

// Nothing due: no reader writes a customer or a slip.
TEST_F(ShownReceivables, WithNothingDueTheReadersWriteNothing) {
    unclosedRound();
    money::walkShownBalances(h.conn());
    ASSERT_TRUE(money::customersDue(h.conn()).empty());
    const QStringList customers = h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    const QStringList slips =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        const Shown shown = r.read();
        for (int c : kCustomers) {
            ASSERT_TRUE(shown.count(c)) << "customer " << c << " not shown";
            EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
        }
        EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customers);
        EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), slips);
    }
}

// The receivable stored, read past what this PC shows.
double storedNow(db::Connection& c, int customer) {
    auto tr = c.begin();
    const double v =
        c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                 {customer}, tr.get())
            .toDouble();
    tr->commit();
    return v;
}

// Another PC holds what the walk of both customers would write: the rows of
// a save in flight, a rename's changed rows, a clean-up's hold on their newest
// slips, an import's hold on the slip tables. Every reader shows at once, with no sign of a wait
// and no refusal, the figures of the whole walk of what is committed; it writes nothing and the
// marks stay. Once the other PC lets go, the next reader writes the walk.
TEST_F(ShownReceivables, WhileAnotherPcHoldsTheCustomersEveryReaderShowsTheWalkAtOnce) {
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    int waitSigns = 0;
    db::setSaveWaitHandler([&](db::SaveWait) { ++waitSigns; });
    struct Hold {
        const char* name;
        std::function<void(db::Transaction&)> take;
        db::TxOptions options = {};
    };
    const std::vector<Hold> holds = {
        {"a save in flight",
         [&](db::Transaction& tr) {
             other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IN "
                                          "(?, ?) WITH LOCK"),
                           {kFirst, kSecond}, &tr);
         }},
        {"a rename",
         [&](db::Transaction& tr) {
             other->execute(QStringLiteral("UPDATE GOGAEK SET DAMDANGNAME_S = '새담당' WHERE "
                                           "GOGAEKCOUNT IN (?, ?)"),
                            {kFirst, kSecond}, &tr);
         }},
        {"a clean-up of the newest slips",
         [&](db::Transaction& tr) {
             for (int c : kCustomers)
                 other->execute(QStringLiteral("UPDATE PANMAETOP SET GITANAME1 = '정리중' WHERE "
                                               "PANMAE_TOP_COUNT = ?"),
                                {newest[c]}, &tr);
         }},
        {"an import holding the slip tables", [](db::Transaction&) {},
         db::reserving(schema::monthSumsRebuildTables())},
    };
    // Every reader meets the first; the walk meets the others alike for any
    // reader, so a list and a slip list stand for them.
    for (const Hold& hold : holds)
        for (const Reader& r : readers()) {
            if (&hold != &holds.front() &&
                QLatin1String(r.name) !=
                    QLatin1String("customer window's list of every customer") &&
                QLatin1String(r.name) != QLatin1String("a chosen customer's slips"))
                continue;
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(hold.name);
            unclosedRound();
            std::map<int, double> before;
            for (int c : kCustomers) before[c] = storedNow(h.conn(), c);
            auto held = other->begin(hold.options);
            hold.take(*held);
            Shown shown;
            try {
                shown = r.read();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the reader failed: " << e.what();
            }
            for (int c : kCustomers) {
                ASSERT_TRUE(shown.count(c)) << "customer " << c << " not shown";
                EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
                EXPECT_EQ(storedNow(h.conn(), c), before[c]) << "customer " << c;
                EXPECT_TRUE(money::balanceDue(h.conn(), c)) << "customer " << c;
            }
            held->rollback();
            shown = r.read();
            for (int c : kCustomers) {
                EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
                EXPECT_EQ(storedNow(h.conn(), c), expected[c]) << "customer " << c;
                EXPECT_FALSE(money::balanceDue(h.conn(), c)) << "customer " << c;
            }
        }
    db::setSaveWaitHandler({});
    EXPECT_EQ(waitSigns, 0);
}

// The engine's counters, read in a fresh read-only transaction of their own.
struct Counters {
    qint64 transactions = 0, pageWrites = 0;
};
Counters countersOf(db::Connection& c) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT D.MON$NEXT_TRANSACTION, (SELECT IO.MON$PAGE_WRITES FROM "
                       "MON$ATTACHMENTS A JOIN MON$IO_STATS IO ON IO.MON$STAT_ID = A.MON$STAT_ID "
                       "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION) FROM MON$DATABASE D"),
        {}, tr.get());
    tr->commit();
    return {r.rows[0][0].toLongLong(), r.rows[0][1].toLongLong()};
}

// What runs before every list, keystroke, search and choice, with nothing
// due: it starts no transaction and writes no page (beside the counters'
// own reads, measured alike with nothing between them).
TEST_F(ShownReceivables, LookingUpWhatIsDueStartsAndWritesNothing) {
    unclosedRound();
    money::walkShownBalances(h.conn());
    ASSERT_TRUE(money::customersDue(h.conn()).empty());
    db::Connection& c = h.conn();
    const Counters a = countersOf(c), b = countersOf(c);
    for (int i = 0; i < 5; ++i) {
        for (int k : kCustomers) {
            EXPECT_FALSE(money::balanceDue(c, k));
            EXPECT_FALSE(money::walkShownBalance(c, k));
        }
        EXPECT_TRUE(money::customersDue(c).empty());
        EXPECT_EQ(money::walkShownBalances(c), 0);
    }
    const Counters after = countersOf(c);
    EXPECT_EQ(after.transactions - b.transactions, b.transactions - a.transactions);
    EXPECT_EQ(after.pageWrites - b.pageWrites, b.pageWrites - a.pageWrites);
}

// Another PC holds a customer while this PC shows it (its walk kept), then
// saves: a new sale, the customer walked, committed. Every read of this PC
// shows the stored walk at once, with no list or choice walking between; so
// it does once this PC's own save walked a customer it kept.
TEST_F(ShownReceivables, AFigureKeptForAHeldCustomerEndsWithTheHold) {
    db::Connection& c = h.conn();
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    struct Place {
        const char* name;
        std::function<double()> read;
    };
    const std::vector<Place> places = {
        {"the customer row read again",
         [&] {
             return c
                 .select(QStringLiteral("SELECT GOGAEKCOUNT, TOTALMISUPAY FROM GOGAEK WHERE "
                                        "GOGAEKCOUNT = ?"),
                         {kFirst})
                 .value(0, QStringLiteral("TOTALMISUPAY"))
                 .toDouble();
         }},
        {"the chosen customer's row refreshed",
         [&] {
             db::Dataset& go = h.ds("Go_Query1");
             go.refreshRow();
             return go.number(QStringLiteral("TOTALMISUPAY"));
         }},
        {"the receivable a document shows",
         [&] {
             return money::shownTotal(c, kFirst,
                                      c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK "
                                                              "WHERE GOGAEKCOUNT = ?"),
                                               {kFirst})
                                          .toDouble());
         }},
        {"the newest slip's running balance",
         [&] {
             return money::shownBalanceAfter(c, newest[kFirst],
                                             c.scalar(QStringLiteral("SELECT T28N1 FROM PANMAETOP "
                                                                     "WHERE PANMAE_TOP_COUNT = ?"),
                                                      {newest[kFirst]}))
                 .toDouble();
         }},
    };
    // How the hold ends, or what is committed under it.
    enum class Way { OtherPcSaves, OwnSave, PlainSqlOnASlip };
    int slip = 9000;
    for (const Way way : {Way::OtherPcSaves, Way::OwnSave, Way::PlainSqlOnASlip})
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            SCOPED_TRACE(way == Way::OtherPcSaves ? "the other PC's save"
                         : way == Way::OwnSave    ? "this PC's own save"
                                                  : "plain SQL on one slip, the customer held");
            unclosedRound();
            auto held = other->begin();
            other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ? "
                                         "WITH LOCK"),
                          {kFirst}, held.get());
            h.chooseCustomer(kFirst);
            ASSERT_EQ(place.read(), expected[kFirst]);
            ASSERT_NE(storedNow(c, kFirst), expected[kFirst]);
            if (way == Way::PlainSqlOnASlip) {
                // Another writer's commit of one of the customer's slips alone,
                // the customer row still held: the walk is computed again.
                const double stale = storedNow(c, kFirst);
                other->execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = MISUPAY + 1000 "
                                              "WHERE PANMAE_TOP_COUNT = ?"),
                               {newest[kFirst]});
                expected[kFirst] += 1000;
                EXPECT_EQ(place.read(), expected[kFirst]);
                EXPECT_EQ(storedNow(c, kFirst), stale);
                held->rollback();
                continue;
            }
            if (way == Way::OtherPcSaves) {
                // The other PC's sale and its walk, in the transaction that
                // held; dated before the unclosed sales, which stay newest.
                ++slip;
                other->execute(
                    QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY, "
                                   "TOP_PANMAE_PAY) VALUES (?, ?, 5, '판 매', '거래', "
                                   "'2024-05-19', 4850, 4850)"),
                    {slip, kFirst}, held.get());
                money::recomputeCustomerBalanceFrom(*other, *held, kFirst,
                                                    std::vector<money::BalanceStart>{});
                held->commit();
                expected[kFirst] += 4850;
            } else {
                held->rollback();
                db::runInTransaction(c, [&](db::Transaction& tr) {
                    money::holdCustomer(c, tr, kFirst);
                    money::recomputeCustomerBalanceFrom(c, tr, kFirst,
                                                        std::vector<money::BalanceStart>{});
                });
            }
            ASSERT_EQ(storedNow(c, kFirst), expected[kFirst]);
            EXPECT_EQ(place.read(), expected[kFirst]);
        }
}

// A customer another PC holds, owing what its stored figure does not show:
// the receivables summary lists it by the figure it shows, and the
// salesperson totals' order by receivable puts it where that figure does.
TEST_F(ShownReceivables, ListsFilterAndOrderByTheFigureTheyShow) {
    db::Connection& c = h.conn();
    const int third = 3;
    h.addCustomer(third, QStringLiteral("마바상점"));
    // Stored 0, a sale after April's end owing 5,500, and 40,000 more on the
    // second customer: its figure shown passes the first's.
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY, TOP_PANMAE_PAY) "
                             "VALUES (?, ?, 5, '판 매', '거래', '2024-05-20', 5500, 5500)"),
              {8001, third});
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY, TOP_PANMAE_PAY) "
                             "VALUES (?, ?, 5, '판 매', '거래', '2024-05-20', 40000, 40000)"),
              {8002, kSecond});
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto held = other->begin();
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IN (?, ?) "
                                 "WITH LOCK"),
                  {kSecond, third}, held.get());
    ASSERT_EQ(storedNow(c, third), 0);
    ASSERT_EQ(storedNow(c, kSecond), 41000);

    TotalsFilter april;
    april.from = QDate(2024, 4, 1);
    april.to = QDate(2024, 4, 30);
    const Shown listed = perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY");
    ASSERT_TRUE(listed.count(third));
    EXPECT_EQ(listed.at(third), 5500);
    EXPECT_EQ(listed.at(kSecond), 81000);

    const db::QueryResult byReceivable = salespersonCustomers(c, may(), {}, 2);
    std::vector<int> order;
    for (size_t i = 0; i < byReceivable.rows.size(); ++i)
        order.push_back(byReceivable.value(i, QStringLiteral("GOGAEKCOUNT")).toInt());
    EXPECT_EQ(order, (std::vector<int>{third, kFirst, kSecond}));

    // Held no more, and walked: the same lists by the stored figures.
    held->rollback();
    money::walkShownBalances(c);
    ASSERT_EQ(storedNow(c, third), 5500);
    EXPECT_EQ(perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY"), listed);
}

// Many customers due, one of them held by another PC. With the program's
// own writer there, a list writes none of them: it shows every walk computed
// from what is committed, leaves them due, and a later list shows the same
// without starting a transaction; the writer then writes them between the
// clerk's actions, a step at a time. Without it (the engine alone), each list
// writes the walks of a step's customers, the held one once it is free. Every
// list in between shows the whole walks, and nothing stays due.
TEST_F(ShownReceivables, ManyCustomersDueAreShownAtOnceAndWrittenByTheProgramsOwnSteps) {
    db::Connection& c = h.conn();
    const int many = money::kShownWalkStep * 2 + 3;
    auto owed = [](int customer) { return 3.0 * (1000 + customer - 100); };
    const int heldOne = 102;
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    // The customer list as it reads, after its walks.
    auto listed = [&] {
        return perCustomer(c.select(QStringLiteral("SELECT GOGAEKCOUNT, TOTALMISUPAY FROM GOGAEK")),
                           "TOTALMISUPAY");
    };
    for (const bool writerThere : {true, false}) {
        SCOPED_TRACE(writerThere ? "the program's writer" : "the engine alone");
        ASSERT_TRUE(money::customersDue(c).empty());
        for (int i = 0; i < many; ++i) {
            const int customer = 100 + i;
            if (writerThere) h.addCustomer(customer, QStringLiteral("상회%1").arg(customer));
            // The second round's slips come on top of the first's, walked.
            for (int n = 0; n < 3; ++n)
                c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                         "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, "
                                         "MISUPAY) VALUES (?, ?, 5, '판 매', '거래', ?, ?)"),
                          {(writerThere ? 10000 : 20000) + i * 10 + n, customer,
                           QDate(2024, 5, 10 + n), 1000 + i});
        }
        auto owedNow = [&](int customer) { return owed(customer) * (writerThere ? 1 : 2); };
        money::DueWriter writer;
        int told = 0;
        if (writerThere)
            money::setDueBacklogNotice([&](db::Connection& conn) {
                ++told;
                writer.wake(conn);
                return true;
            });
        auto held = other->begin();
        other->select(
            QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK"),
            {heldOne}, held.get());
        std::map<int, double> before;
        for (int i = 0; i < many; ++i) before[100 + i] = storedNow(c, 100 + i);
        EXPECT_EQ(money::walkShownBalances(c), many);
        Shown shown = listed();
        for (int i = 0; i < many; ++i) {
            const int customer = 100 + i;
            SCOPED_TRACE(customer);
            const bool written = !writerThere && i < money::kShownWalkStep && customer != heldOne;
            EXPECT_EQ(shown.at(customer), owedNow(customer));
            EXPECT_EQ(storedNow(c, customer), written ? owedNow(customer) : before[customer]);
            EXPECT_EQ(money::balanceDue(c, customer), !written);
        }
        if (writerThere) {
            EXPECT_EQ(told, 1);
            // A later list reuses every walk it showed: it starts nothing.
            const Counters a = countersOf(c), b = countersOf(c);
            EXPECT_EQ(money::walkShownBalances(c), many);
            const Counters after = countersOf(c);
            EXPECT_EQ(after.transactions - b.transactions, b.transactions - a.transactions);
            EXPECT_EQ(told, 2);
        }
        held->rollback();
        // The writer's steps, each run once the events before it ran, or the
        // lists' own; a list between any two shows the whole walks.
        int steps = 0;
        while ((writerThere ? writer.active() : !money::customersDue(c).empty()) && steps < 20) {
            if (writerThere)
                QCoreApplication::processEvents();
            else
                money::walkShownBalances(c);
            ++steps;
            shown = listed();
            for (int i = 0; i < many; ++i)
                EXPECT_EQ(shown.at(100 + i), owedNow(100 + i)) << 100 + i;
        }
        // Three steps of ten for 23 customers; the engine alone wrote nine
        // with its first list (the held one among its ten), two lists more.
        EXPECT_EQ(steps, writerThere ? 3 : 2);
        EXPECT_TRUE(money::customersDue(c).empty());
        EXPECT_TRUE(money::shownCustomers(c).empty());
        for (int i = 0; i < many; ++i)
            EXPECT_EQ(storedNow(c, 100 + i), owedNow(100 + i)) << 100 + i;
        money::setDueBacklogNotice({});
    }
}

// Marks of a key no customer has are nobody's due; a customer deleted while
// it was due is passed by the next walk and stays due no longer.
TEST_F(ShownReceivables, MarksOfNoCustomerAreNotDueForEver) {
    db::Connection& c = h.conn();
    ASSERT_TRUE(money::customersDue(c).empty());
    const int gone = 700, never = 701;
    h.addCustomer(gone, QStringLiteral("폐업상회"));
    for (const int customer : {gone, never})
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY) "
                                 "VALUES (?, ?, 5, '판 매', '거래', '2024-05-20', 500)"),
                  {40000 + customer, customer});
    EXPECT_EQ(money::customersDue(c), std::vector<int>{gone});
    c.execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {gone});
    money::walkShownBalances(c);
    EXPECT_TRUE(money::customersDue(c).empty());
    EXPECT_TRUE(money::shownCustomers(c).empty());
}

// Customers another PC holds, shown by their walks: a later list computes
// none of them again while their marks stand, only the one whose slip
// another writer changed since.
TEST_F(ShownReceivables, AKeptWalkIsComputedOnceWhileNothingItReadChanged) {
    db::Connection& c = h.conn();
    unclosedRound();
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto held = other->begin();
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT IN (?, ?) "
                                 "WITH LOCK"),
                  {kFirst, kSecond}, held.get());
    // What only computing a held customer's walk prepares.
    const QString computing =
        QStringLiteral("SELECT GG_WALK_KIND FROM GOGAEK WHERE GOGAEKCOUNT = ?");
    auto listComputes = [&] {
        c.clearStatementCache();
        money::walkShownBalances(c);
        return c.preparedStatements().contains(computing);
    };
    EXPECT_TRUE(listComputes());
    EXPECT_FALSE(listComputes());
    EXPECT_FALSE(listComputes());
    other->execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = MISUPAY + 700 WHERE "
                                  "PANMAE_TOP_COUNT = ?"),
                   {newest[kFirst]});
    expected[kFirst] += 700;
    EXPECT_TRUE(listComputes());
    EXPECT_FALSE(listComputes());
    const Shown shown = perCustomer(
        c.select(QStringLiteral("SELECT GOGAEKCOUNT, TOTALMISUPAY FROM GOGAEK")), "TOTALMISUPAY");
    for (int k : kCustomers) EXPECT_EQ(shown.at(k), expected[k]) << k;
    held->rollback();
}

// More customers kept than the engine takes in a list of values: the
// receivables summary and the customer search's "owing only" list every one
// by the figure shown.
TEST_F(ShownReceivables, ListsByTheReceivableTakeAnyNumberOfKeptCustomers) {
    db::Connection& c = h.conn();
    const int many = 1600, first = 10000;
    {
        auto tr = c.begin();
        c.execute(QStringLiteral(
                      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                      "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (%2 + :I, '상회' || "
                      ":I); INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                      "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY, TOP_PANMAE_PAY) VALUES "
                      "(%3 + :I, %2 + :I, 5, '판 매', '거래', '2024-05-20', 100 + :I, 100 + :I); "
                      "I = I + 1; END END")
                      .arg(many)
                      .arg(first)
                      .arg(first * 2),
                  {}, tr.get());
        tr->commit();
    }
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto held = other->begin();
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT >= ? WITH LOCK"),
                  {first}, held.get());
    money::walkShownBalances(c, false);
    ASSERT_EQ(int(money::shownCustomers(c).size()), many);

    TotalsFilter april;
    april.from = QDate(2024, 4, 1);
    april.to = QDate(2024, 4, 30);
    const Shown summary = perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY");
    customers::SearchCriteria owing;
    owing.receivable = true;
    db::Dataset& found = h.ds("Go_Query1");
    ASSERT_GE(customers::multiCriteriaSearch(found, owing), many);
    const Shown searched = perCustomer(found, "TOTALMISUPAY");
    for (int i = 0; i < many; ++i) {
        SCOPED_TRACE(first + i);
        ASSERT_TRUE(summary.count(first + i));
        EXPECT_EQ(summary.at(first + i), 100 + i);
        ASSERT_TRUE(searched.count(first + i));
        EXPECT_EQ(searched.at(first + i), 100 + i);
        EXPECT_EQ(storedNow(c, first + i), 0);
    }
    held->rollback();
}

// A database made before the table of shown receivables, until the
// sign-in's step adds it: the lists run, by the stored figures, while the
// other readers show the walk of a held customer all the same.
TEST_F(ShownReceivables, WithoutTheShownTableTheListsRunByTheStoredFigures) {
    db::Connection& c = h.conn();
    c.executeDdl(QStringLiteral("DROP TABLE %1").arg(QLatin1String(schema::kShownTotalsTable)));
    unclosedRound();
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    auto held = other->begin();
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK"),
                  {kFirst}, held.get());
    const double stale = storedNow(c, kFirst);
    money::walkShownBalances(c);
    ASSERT_EQ(money::shownCustomers(c), std::vector<int>{kFirst});
    TotalsFilter april;
    april.from = QDate(2024, 4, 1);
    april.to = QDate(2024, 4, 30);
    const Shown summary = perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY");
    ASSERT_TRUE(summary.count(kFirst));
    EXPECT_EQ(summary.at(kFirst), expected[kFirst]);
    customers::SearchCriteria owing;
    owing.receivable = true;
    db::Dataset& found = h.ds("Go_Query1");
    EXPECT_EQ(customers::multiCriteriaSearch(found, owing), 2);
    EXPECT_EQ(perCustomer(found, "TOTALMISUPAY").at(kFirst), expected[kFirst]);
    EXPECT_EQ(perCustomer(salespersonCustomers(c, may(), {}, 2), "TOTALMISUPAY").at(kFirst),
              expected[kFirst]);
    EXPECT_EQ(storedNow(c, kFirst), stale);
    held->rollback();
}

// A walk that clears marks commits once, the collection of the entries it
// cleared included: walk after walk, also the one where enough piled up.
TEST_F(ShownReceivables, AWalkCommitsOnceWithTheCleanUpOfItsMarks) {
    db::Connection& c = h.conn();
    const int walks = money::kCollectAfter + 2;
    for (int i = 0; i < walks; ++i) {
        h.addCustomer(200 + i, QStringLiteral("상점%1").arg(i));
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY) "
                                 "VALUES (?, ?, 5, '판 매', '거래', '2024-05-20', 500)"),
                  {30000 + i, 200 + i});
    }
    for (int i = 0; i < walks; ++i) {
        SCOPED_TRACE(i);
        const Counters a = countersOf(c), b = countersOf(c);
        money::settleCustomerBalance(c, 200 + i);
        const Counters after = countersOf(c);
        EXPECT_EQ(after.transactions - b.transactions, b.transactions - a.transactions + 1);
        EXPECT_FALSE(money::balanceDue(c, 200 + i));
        EXPECT_EQ(storedNow(c, 200 + i), 500);
    }
}

// A list read inside a caller's transaction leaves the walk to the caller:
// the reader neither walks nor waits.
TEST_F(ShownReceivables, AListReadInACallersTransactionLeavesTheWalkToIt) {
    unclosedRound();
    const double before = stored(kFirst);
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    auto tr = h.conn().begin(o);
    const Shown inside =
        perCustomer(customerRows(h.conn(), may(), {}, tr.get()), "JIB_TOP_TOTAL_JIB");
    tr->commit();
    EXPECT_EQ(inside.at(kFirst), before);
    EXPECT_TRUE(money::balanceDue(h.conn(), kFirst));
}

// What every customer list looks up before it opens reads two index ranges,
// not the slips: its cost stays flat with the history.
TEST_F(ShownReceivables, TheDueLookUpReadsOnlyIndexRanges) {
    const QString plan = h.conn().plan(money::detail::customersDueSql());
    EXPECT_TRUE(plan.contains(QStringLiteral("D INDEX (IDX_PANMAETOP_WALK_DUE)")))
        << plan.toStdString();
    EXPECT_TRUE(plan.contains(QStringLiteral("L INDEX (IDX_TOP_WALK_LEFT)"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("ORDER IDX_PANMAETOP_WALK_DUE")))
        << plan.toStdString();
}

// A mark on a slip no walk reads (a quotation, a memo) is passed by the first
// walk that finds nothing else due, without a write of the customer; left, it
// would have every list walk that customer again.
TEST_F(ShownReceivables, AQuotationsMarkIsPassedOnceAndWritesNothingElse) {
    ASSERT_TRUE(money::customersDue(h.conn()).empty());
    for (const auto& [key, kind, text] :
         {std::tuple{601, 9, "견 적 서"}, std::tuple{602, 7, "메 모"}}) {
        SCOPED_TRACE(key);
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, PANMAEPAY) VALUES (?, ?, ?, ?, "
                           "'견적', '2024-05-12', 1000)"),
            {key, kFirst, kind, QString::fromUtf8(text)});
        ASSERT_TRUE(money::balanceDue(h.conn(), kFirst));
        const QStringList customers =
            h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
        EXPECT_EQ(money::walkShownBalances(h.conn()), 1);
        EXPECT_FALSE(money::balanceDue(h.conn(), kFirst));
        EXPECT_TRUE(money::customersDue(h.conn()).empty());
        EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customers);
        EXPECT_EQ(money::walkShownBalances(h.conn()), 0);
        EXPECT_EQ(stored(kFirst), expected[kFirst]);
    }
}

// Many customers due: the program's progress window opens once, is told each
// customer walked and closes with the walk; a few walk without it.
TEST_F(ShownReceivables, ManyCustomersDueShowTheProgressOnce) {
    struct Opened {
        int customers = 0;
        std::vector<std::pair<int, int>> steps;
        bool closed = false;
    };
    for (const int due : {money::kShownWalksProgressFrom - 1, money::kShownWalksProgressFrom}) {
        SCOPED_TRACE(due);
        // The quotations of the fixture were walked past: nothing is due.
        ASSERT_TRUE(money::customersDue(h.conn()).empty());
        auto opened = std::make_shared<std::vector<Opened>>();
        money::setShownWalksProgress([opened](int customers) -> money::ProgressFn {
            opened->push_back({customers, {}, false});
            // Destroyed with the walk's copy: the window closes.
            auto closer =
                std::shared_ptr<void>(nullptr, [opened](void*) { opened->back().closed = true; });
            return [opened, closer](int value, int maximum) {
                opened->back().steps.emplace_back(value, maximum);
            };
        });
        for (int i = 0; i < due; ++i) {
            const int customer = 100 + due * 100 + i, slip = 10000 + due * 100 + i;
            h.addCustomer(customer, QStringLiteral("상회%1").arg(customer));
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY) VALUES (?, ?, 5, "
                               "'판 매', '거래', '2024-05-20', ?)"),
                {slip, customer, 1000 + i});
        }
        EXPECT_EQ(money::walkShownBalances(h.conn()), due);
        if (due < money::kShownWalksProgressFrom) {
            EXPECT_TRUE(opened->empty());
        } else {
            ASSERT_EQ(opened->size(), 1u);
            EXPECT_EQ(opened->front().customers, due);
            ASSERT_EQ(int(opened->front().steps.size()), due);
            EXPECT_EQ(opened->front().steps.back(), std::make_pair(due, due));
            EXPECT_TRUE(opened->front().closed);
        }
        for (int i = 0; i < due; ++i) EXPECT_EQ(stored(100 + due * 100 + i), 1000 + i);
        money::setShownWalksProgress({});
    }
}

}  // namespace
}  // namespace vimbo::test
