// Every list and print that shows customers' receivables (the customer's
// total, a slip's running balance) shows the walk of what is committed,
// computed by its own statement where the stored figure lags: a sale whose
// editor never closed counts at once, whoever holds the customer and
// whatever wrote the slips; a reader writes nothing. The program's writer
// brings the stored figures up to it on a thread and attachment of its own.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "core/db/savewait.h"
#include "core/db/txrunner.h"
#include "core/money/detail.h"
#include "core/money/duewriter.h"
#include "core/money/shownfigures.h"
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
        settleAll();
    }

    // Every walk due written, as the program's writer writes it.
    void settleAll() {
        for (int round = 0; round < 100; ++round) {
            const std::vector<int> due = money::customersDue(h.conn());
            if (due.empty()) return;
            for (int c : due) money::writeDuePiece(h.conn(), c, money::kDuePieceSlips);
        }
        FAIL() << "what is due was not written";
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
            {"the chosen customer's row read again",
             [&] {
                 return eachCustomer([&](int c) {
                     h.chooseCustomer(c);
                     db::Dataset& go = h.ds("Go_Query1");
                     go.refreshRow();
                     return Shown{{c, go.number(QStringLiteral("TOTALMISUPAY"))}};
                 });
             }},
            {"the customer search of those owing",
             [&] {
                 customers::SearchCriteria owing;
                 owing.receivable = true;
                 db::Dataset& found = h.ds("Go_Query1");
                 customers::multiCriteriaSearch(found, owing);
                 return perCustomer(found, "TOTALMISUPAY");
             }},
            {"one slip's balance after it",
             [&] {
                 return eachCustomer([&](int c) {
                     return Shown{
                         {c, money::shownSlipFigure(conn, newest[c], money::SlipFigure::After)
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

// The receivable stored, read past what any statement shows.
double storedNow(db::Connection& c, int customer) {
    auto tr = c.begin();
    const double v =
        c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                 {customer}, tr.get())
            .toDouble();
    tr->commit();
    return v;
}

// Each reader after a fresh unclosed sale of each customer, then with
// nothing due: it shows the whole walk's figures, starts no transaction of
// its own (beside the snapshot a list reads in), writes nothing, and leaves
// what is due to the writer.
TEST_F(ShownReceivables, EveryReaderShowsTheWalkOfWhatIsCommittedAndWritesNothing) {
    for (const bool due : {true, false}) {
        SCOPED_TRACE(due ? "stored figures lag" : "nothing due");
        for (const Reader& r : readers()) {
            SCOPED_TRACE(r.name);
            unclosedRound();
            if (!due) settleAll();
            std::map<int, double> before;
            for (int c : kCustomers) before[c] = storedNow(h.conn(), c);
            const QStringList customers =
                h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
            const QStringList slips =
                h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
            const Shown shown = r.read();
            for (int c : kCustomers) {
                ASSERT_TRUE(shown.count(c)) << "customer " << c << " not shown";
                EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
                EXPECT_EQ(storedNow(h.conn(), c), before[c]) << "customer " << c;
                EXPECT_EQ(money::balanceDue(h.conn(), c), due) << "customer " << c;
            }
            EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customers);
            EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")),
                      slips);
        }
    }
}

// Another PC holds what the walk of both customers would write: the rows of
// a save in flight, a rename's changed rows, a clean-up's hold on their
// newest slips, an import's hold on the slip tables. Every reader shows at
// once, with no sign of a wait and no refusal, the figures of the whole walk
// of what is committed; the writer passes the held customers and writes them
// once the other PC lets go.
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
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.name);
        unclosedRound();
        std::map<int, double> before;
        for (int c : kCustomers) before[c] = storedNow(h.conn(), c);
        auto held = other->begin(hold.options);
        hold.take(*held);
        for (const Reader& r : readers()) {
            SCOPED_TRACE(r.name);
            Shown shown;
            try {
                shown = r.read();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the reader failed: " << e.what();
            }
            for (int c : kCustomers) {
                ASSERT_TRUE(shown.count(c)) << "customer " << c << " not shown";
                EXPECT_EQ(shown.at(c), expected[c]) << "customer " << c;
            }
        }
        for (int c : kCustomers) {
            EXPECT_EQ(money::writeDuePiece(h.conn(), c, money::kDuePieceSlips),
                      money::DueWrite::Held)
                << "customer " << c;
            EXPECT_EQ(storedNow(h.conn(), c), before[c]) << "customer " << c;
        }
        held->rollback();
        for (int c : kCustomers) {
            EXPECT_EQ(money::writeDuePiece(h.conn(), c, money::kDuePieceSlips),
                      money::DueWrite::Written);
            EXPECT_EQ(storedNow(h.conn(), c), expected[c]) << "customer " << c;
            EXPECT_FALSE(money::balanceDue(h.conn(), c)) << "customer " << c;
        }
    }
    db::setSaveWaitHandler({});
    EXPECT_EQ(waitSigns, 0);
}

// Whatever commits a customer's slips, the next read shows it: another PC's
// save with its walk, this PC's own save, plain SQL from a transaction that
// began before the customer's newest mark and rewrites a slip already
// marked, the customer row held throughout.
TEST_F(ShownReceivables, AFigureShownFollowsEveryCommitOfTheCustomersSlips) {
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
                 .select(QStringLiteral("SELECT %1 AS TOTALMISUPAY FROM GOGAEK G WHERE "
                                        "G.GOGAEKCOUNT = ?")
                             .arg(money::receivableSql(QStringLiteral("G.GOGAEKCOUNT"))),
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
         [&] { return ledgers::customerdocs::storedReceivable(c, kFirst); }},
        {"the newest slip's running balance",
         [&] {
             return money::shownSlipFigure(c, newest[kFirst], money::SlipFigure::After).toDouble();
         }},
        {"the receivables summary",
         [&] {
             TotalsFilter april;
             april.from = QDate(2024, 4, 1);
             april.to = QDate(2024, 4, 30);
             return perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY").at(kFirst);
         }},
    };
    enum class Way { OtherPcSaves, OwnSave, PlainSqlFromAnOlderTransaction };
    int slip = 9000;
    for (const Way way : {Way::OtherPcSaves, Way::OwnSave, Way::PlainSqlFromAnOlderTransaction})
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            SCOPED_TRACE(way == Way::OtherPcSaves ? "the other PC's save"
                         : way == Way::OwnSave    ? "this PC's own save"
                                                  : "plain SQL begun before the newest mark");
            // A transaction of another writer that begins before the
            // customer's newest mark.
            std::unique_ptr<db::Connection> older = h.t.secondConnection();
            auto olderTr = older->begin();
            older->select(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), {}, olderTr.get());
            unclosedRound();
            auto held = other->begin();
            other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ? "
                                         "WITH LOCK"),
                          {kFirst}, held.get());
            h.chooseCustomer(kFirst);
            ASSERT_EQ(place.read(), expected[kFirst]);
            ASSERT_NE(storedNow(c, kFirst), expected[kFirst]);
            if (way == Way::PlainSqlFromAnOlderTransaction) {
                const double stale = storedNow(c, kFirst);
                older->execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = MISUPAY + 1000 "
                                              "WHERE PANMAE_TOP_COUNT = ?"),
                               {newest[kFirst]}, olderTr.get());
                olderTr->commit();
                expected[kFirst] += 1000;
                EXPECT_EQ(place.read(), expected[kFirst]);
                EXPECT_EQ(storedNow(c, kFirst), stale);
                held->rollback();
                continue;
            }
            olderTr->rollback();
            if (way == Way::OtherPcSaves) {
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

// A list read in one snapshot shows the walk of the rows of that snapshot,
// while another PC changes a slip and writes the walk: neither the new
// figure before its commit is seen nor a stored figure from before a walk
// the snapshot saw.
TEST_F(ShownReceivables, ASnapshotShowsTheWalkOfItsOwnRows) {
    db::Connection& c = h.conn();
    std::unique_ptr<db::Connection> other = h.t.secondConnection();
    unclosedRound();
    const double before = expected[kFirst];
    TotalsFilter april;
    april.from = QDate(2024, 4, 1);
    april.to = QDate(2024, 4, 30);
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    auto snap = c.begin(o);
    EXPECT_EQ(perCustomer(customerRows(c, may(), {}, snap.get()), "JIB_TOP_TOTAL_JIB").at(kFirst),
              before);
    // Another PC: a slip raised and every walk written, committed.
    other->execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = MISUPAY + 2000 WHERE "
                                  "PANMAE_TOP_COUNT = ?"),
                   {newest[kFirst]});
    for (int k : kCustomers) money::writeDuePiece(*other, k, money::kDuePieceSlips);
    ASSERT_EQ(storedNow(c, kFirst), before + 2000);
    EXPECT_EQ(perCustomer(customerRows(c, may(), {}, snap.get()), "JIB_TOP_TOTAL_JIB").at(kFirst),
              before);
    EXPECT_EQ(
        perCustomer(salespersonCustomers(c, may(), {}, 2, snap.get()), "TOTALMISUPAY").at(kFirst),
        before);
    snap->commit();
    EXPECT_EQ(perCustomer(customerRows(c, may(), {}), "JIB_TOP_TOTAL_JIB").at(kFirst),
              before + 2000);
}

// A customer whose stored figure lags, held by another PC: the receivables
// summary lists it by the figure it shows, and the salesperson totals' order
// by receivable puts it where that figure does.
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

    // Held no more, and written: the same lists by the stored figures.
    held->rollback();
    settleAll();
    ASSERT_EQ(storedNow(c, third), 5500);
    EXPECT_EQ(perCustomer(receivables(c, april, {}, {}), "TOTALMISUPAY"), listed);
}

// Many customers due: the receivables summary and the customer search's
// "owing only" list every one by the figure shown, none written.
TEST_F(ShownReceivables, ListsByTheReceivableTakeAnyNumberOfCustomersDue) {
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
}

// The writer's look for the next customer due reads the first entry of each
// mark's index from the key on, and a customer's due look-up two index
// ranges: neither reads the slips.
TEST_F(ShownReceivables, TheDueLookUpsReadOnlyIndexEntries) {
    db::Connection& c = h.conn();
    c.clearStatementCache();
    money::nextCustomerDue(c, 0);
    money::balanceDue(c, kFirst);
    QStringList plans;
    for (const QString& sql : c.preparedStatements())
        if (sql.contains(QStringLiteral("TOP_WALK_DUE"))) plans << c.plan(sql);
    ASSERT_EQ(plans.size(), 2);
    const QString all = plans.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("D ORDER IDX_PANMAETOP_WALK_DUE")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("L ORDER IDX_TOP_WALK_LEFT"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("DUE_D INDEX (IDX_PANMAETOP_WALK_DUE)")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("DUE_L INDEX (IDX_TOP_WALK_LEFT)")))
        << all.toStdString();
    // Nothing read in order but the one row of RDB$DATABASE.
    EXPECT_FALSE(QString(all)
                     .remove(QStringLiteral("RDB$DATABASE NATURAL"))
                     .contains(QStringLiteral("NATURAL")))
        << all.toStdString();
}

// A mark on a slip no walk reads (a quotation, a memo) is passed by the
// writer, without a write of the customer; marks of a key no customer has
// (one deleted while due) are passed too: nothing stays due for ever.
TEST_F(ShownReceivables, MarksNoWalkNeedsAreNotDueForEver) {
    db::Connection& c = h.conn();
    ASSERT_TRUE(money::customersDue(c).empty());
    for (const auto& [key, kind, text] :
         {std::tuple{601, 9, "견 적 서"}, std::tuple{602, 7, "메 모"}}) {
        SCOPED_TRACE(key);
        c.execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, PANMAEPAY) VALUES (?, ?, ?, ?, "
                           "'견적', '2024-05-12', 1000)"),
            {key, kFirst, kind, QString::fromUtf8(text)});
        ASSERT_TRUE(money::balanceDue(c, kFirst));
        const QStringList customers =
            h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
        EXPECT_EQ(money::writeDuePiece(c, kFirst, money::kDuePieceSlips), money::DueWrite::Written);
        EXPECT_FALSE(money::balanceDue(c, kFirst));
        EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customers);
        EXPECT_EQ(stored(kFirst), expected[kFirst]);
    }
    const int gone = 700, never = 701;
    h.addCustomer(gone, QStringLiteral("폐업상회"));
    for (const int customer : {gone, never})
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, MISUPAY) "
                                 "VALUES (?, ?, 5, '판 매', '거래', '2024-05-20', 500)"),
                  {40000 + customer, customer});
    c.execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {gone});
    EXPECT_EQ(money::customersDue(c), (std::vector<int>{gone, never}));
    EXPECT_EQ(money::nextCustomerDue(c, 0), gone);
    settleAll();
    EXPECT_TRUE(money::customersDue(c).empty());
}

}  // namespace
}  // namespace vimbo::test
