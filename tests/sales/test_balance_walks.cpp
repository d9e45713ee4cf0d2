// Every save walks the running receivable from the slip it changed on, from
// the balance the last walk kept on the slip before it, and leaves exactly what
// the whole walk leaves: the delete, the collection save, the sale close and
// the pallet slips, with fractions of a won before and after, slips moved,
// slips written without a walk, and balances that cannot be trusted; slips moved
// or deleted by writers that walk nothing, settled later; PCs that walk
// differently taking turns.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <functional>

#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/slips/slipdelete.h"
#include "ledgers/collection.h"
#include "sales/pallets.h"
#include "sales/slipclose.h"
#include "core/slips/slips.h"
#include "support/balancerecount.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

constexpr int kCustomer = 1;
constexpr int kOneSlip = 2;  // a customer with one slip
namespace col = ledgers::collection;

QString kindText(int kind) {
    switch (kind) {
        case 3:
            return QStringLiteral("수 금");
        case 4:
            return QStringLiteral("지 불");
        case 5:
            return QStringLiteral("판 매");
        case 6:
            return QStringLiteral("구 매");
        case 21:
            return QStringLiteral("출고파렛");
        default:
            return QStringLiteral("메 모");
    }
}

// A slip as a save leaves it, without the walk: a sale or purchase with its
// line of the amount, or a collection, payment or memo of MISUPAY misu.
void addSlip(db::Connection& c, int key, int kind, const QDate& date, double misu,
             int customer = kCustomer, double pallets = 0) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                             "JAEPUM_SAEBU_CHANGGO_INT, MISUPAY, TOP_N_3, SAEGUM_PRINT, T32LOGI) "
                             "VALUES (?, ?, ?, ?, '거래', ?, '면세', 1, ?, ?, '0', '0')"),
              {key, customer, kind, kindText(kind), date, misu, pallets});
    if (kind == 5 || kind == 6)
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                                 "SAEBU_GIBUN_NAME) VALUES (?, ?, 1, '사과', 1, ?, ?, ?, ?)"),
                  {key * 10, key, std::abs(misu), std::abs(misu), kind,
                   kind == 5 ? QStringLiteral("매출") : QStringLiteral("매입")});
}

void keepPallets(bool on) {
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PALLETS"),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The close of a sale or purchase whose line was saved (amount) before it.
void closeSale(db::Connection& c, int key, int customer = kCustomer) {
    sales::SlipClose close;
    close.headerKey = key;
    close.customerKey = customer;
    sales::closeSaleSlip(c, close);
}

// The collection dialog's close on a stand-alone collection or payment.
col::Outcome saveCollection(db::Connection& c, int key, double amount, const QDate& date = {}) {
    col::CloseInput in;
    in.headerKey = key;
    in.mode = col::Mode::StandAlone;
    in.amounts.c[0] = amount;
    in.account = QStringLiteral("*금고(현금)");
    in.accountNumber = QStringLiteral("*사무실내 현금");
    if (date.isValid()) in.date = date;
    return col::close(c, in).outcome;
}

// A new collection as the customer window writes its header, then saved.
void newCollection(db::Connection& c, int key, const QDate& date, double amount,
                   int customer = kCustomer) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES (?, ?, 3, '수 금', "
                             "'전표작성중..', ?)"),
              {key, customer, date});
    saveCollection(c, key, amount);
}

// The recount's verdict with the pallet slips this installation reads.
void expectRecount(db::Connection& c, int customer) {
    test::expectRecount(c, customer, palletKeeping());
}

// A whole walk afterwards finds nothing to write: every balance, pallet
// count and the customer's total are what it works out.
void expectAsTheWholeWalk(db::Connection& c, int customer) {
    SCOPED_TRACE(customer);
    const money::BalanceResult whole = money::recomputeCustomerBalance(c, customer);
    EXPECT_EQ(whole.slipsWritten, 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                       {customer})
                  .toDouble(),
              whole.total);
}

// Whether a statement of the whole walk was sent since the cache was cleared.
bool walkedWhole(db::Connection& c) {
    return c.preparedStatements()
        .join(QLatin1Char('\n'))
        .contains(QStringLiteral("FROM PANMAETOP WHERE GOGAEKCOUNT IN ("));
}

// The editor's header post of a slip moved to date (when valid) and to
// customer, committed with no walk.
void movedByAPost(db::Connection& c, int key, const QDate& date, int customer = kCustomer) {
    c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = COALESCE(?, PANMAEDATE), "
                             "GOGAEKCOUNT = ? WHERE PANMAE_TOP_COUNT = ?"),
              {date.isValid() ? QVariant(date) : QVariant(), customer, key});
}

struct World {
    test::TestDb t;
    db::Connection& c = t.conn();
    World() {
        session().userName = QStringLiteral("관리자");
        session().administrator = true;
        session().workingDate = QStringLiteral("2024-04-01");
        session().mode = QStringLiteral("단일 제품");
        for (int customer : {kCustomer, kOneSlip})
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                      {customer, QStringLiteral("가나상사%1").arg(customer)});
        c.execute(
            QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = "
                           "'PANMAETOP'"));
    }
    // Customer 1: a sale, a collection, a purchase, a payment and a memo, in
    // turn, two a day through January; customer 2: one sale.
    void fill(const char* before) {
        const int kinds[] = {5, 3, 6, 4, 7};
        for (int i = 0; i < 24; ++i) {
            const int kind = kinds[i % 5];
            const double amount = 1000.0 * (1 + i % 4) + i;
            addSlip(c, 100 + i, kind, QDate(2024, 1, 1).addDays(i / 2),
                    kind == 5 || kind == 4 ? amount : -amount, kCustomer, i % 6 == 0 ? 2 : 0);
        }
        addSlip(c, 200, 5, QDate(2024, 1, 10), 5000, kOneSlip);
        if (*before) c.execute(QString::fromUtf8(before));
        for (int customer : {kCustomer, kOneSlip}) money::recomputeCustomerBalance(c, customer);
    }
};

TEST(BalanceWalks, EachSaveLeavesWhatTheWholeWalkLeaves) {
    struct Case {
        const char* what;
        const char* before;  // SQL before the first whole walk
        std::function<void(db::Connection&)> save;
        bool whole = false;  // the save walks the customer whole
        int customer = kCustomer;
        bool hosted = false;
        bool pallets = false;
    };
    const QDate day(2024, 1, 1);
    const Case cases[] = {
        {"a middle slip deleted", "", [](auto& c) { slips::deleteSlip(c, 112); }},
        {"the first slip deleted", "", [](auto& c) { slips::deleteSlip(c, 100); }},
        {"the last slip deleted", "", [](auto& c) { slips::deleteSlip(c, 123); }},
        {"deleted after a fraction",
         "UPDATE PANMAETOP SET MISUPAY = 100.25 WHERE PANMAE_TOP_COUNT = 102",
         [](auto& c) { slips::deleteSlip(c, 120); }},
        {"a collection changed, fractions before and after",
         "UPDATE PANMAETOP SET MISUPAY = MISUPAY + 0.5 WHERE PANMAE_TOP_COUNT IN (105, 118)",
         [](auto& c) { saveCollection(c, 111, 3333.5); }},
        {"a collection moved earlier", "",
         [day](auto& c) { saveCollection(c, 121, 2000, day.addDays(1)); }},
        {"a collection moved later", "",
         [day](auto& c) { saveCollection(c, 101, 2000, day.addDays(40)); }},
        {"a new collection with a fraction",
         "UPDATE PANMAETOP SET MISUPAY = -0.75 WHERE PANMAE_TOP_COUNT = 116",
         [day](auto& c) { newCollection(c, 300, day.addDays(8), 10000.5); }},
        {"a back-dated sale closed after a fraction",
         "UPDATE PANMAETOP SET MISUPAY = 33.3 WHERE PANMAE_TOP_COUNT = 103",
         [day](auto& c) {
             addSlip(c, 301, 5, day.addDays(1), 7000);
             closeSale(c, 301);
         }},
        {"a sale after all closed, a fraction long before",
         "UPDATE PANMAETOP SET MISUPAY = 10000.5 WHERE PANMAE_TOP_COUNT = 101",
         [day](auto& c) {
             addSlip(c, 301, 5, day.addDays(60), 7000);
             closeSale(c, 301);
         }},
        // Four sales written without a walk, then the fourth closed.
        {"slips without a walk before the closed one", "",
         [day](auto& c) {
             for (int i = 0; i < 4; ++i) addSlip(c, 302 + i, 5, day.addDays(50 + i), 11000);
             closeSale(c, 305);
         }},
        {"a slip without a walk deep in the history", "",
         [day](auto& c) {
             addSlip(c, 306, 5, day.addDays(2), 4444);
             slips::deleteSlip(c, 123);
         }},
        {"an amount changed without a walk", "",
         [day](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 9.5 WHERE "
                                "PANMAE_TOP_COUNT = 104"));
             newCollection(c, 300, day.addDays(30), 100);
         }},
        {"a slip moved and its amount changed without a walk", "",
         [day](auto& c) {
             c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = ?, MISUPAY = 55 WHERE "
                                      "PANMAE_TOP_COUNT = 119"),
                       {day.addDays(1)});
             slips::deleteSlip(c, 122);
         }},
        // The slip before the change shows a balance no walk left: the
        // write marked it, the walk starts there.
        {"a stored balance written by hand before the change", "",
         [](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAETOP SET T28N1 = 1 WHERE PANMAE_TOP_COUNT = "
                                "122"));
             slips::deleteSlip(c, 123);
         }},
        // A post commits a slip's move and nothing walks (the close never
        // runs: the program was killed); F9 or F5 later settles what is due.
        {"a sale moved later by a post, then settled", "",
         [day](auto& c) {
             movedByAPost(c, 105, day.addDays(10));
             money::settleCustomerBalance(c, kCustomer);
         }},
        {"a sale moved later by a post, then F5: settled and a collection saved", "",
         [day](auto& c) {
             movedByAPost(c, 110, day.addDays(11));
             money::settleCustomerBalance(c, kCustomer);
             newCollection(c, 300, day.addDays(11), 2500.5);
         }},
        {"a sale moved later by a post, then its VAT mode changed", "",
         [day](auto& c) {
             movedByAPost(c, 105, day.addDays(10));
             sales::changeVatMode(c, 105, sales::SlipFamily::Sale, QStringLiteral("세별도"));
         }},
        {"a sale moved to another customer by a post, then each settled", "",
         [](auto& c) {
             movedByAPost(c, 110, {}, kOneSlip);
             for (int customer : {kCustomer, kOneSlip}) money::settleCustomerBalance(c, customer);
         }},
        // The customer in between held it for a while and walked nothing.
        {"a sale moved to another customer and on again, then each settled", "",
         [day](auto& c) {
             movedByAPost(c, 110, {}, kOneSlip);
             movedByAPost(c, 110, day.addDays(20), kCustomer);
             for (int customer : {kCustomer, kOneSlip}) money::settleCustomerBalance(c, customer);
         }},
        // Writers that walk nothing: an older release's delete, a hand's SQL.
        {"a collection of half a won deleted by hand, then settled",
         "UPDATE PANMAETOP SET MISUPAY = -0.5 WHERE PANMAE_TOP_COUNT = 106",
         [](auto& c) {
             c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 106"));
             money::settleCustomerBalance(c, kCustomer);
         }},
        {"a sale made a memo by hand, then settled", "",
         [](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN = 7, JUNPU_GUBUN_S = '메 모' "
                                "WHERE PANMAE_TOP_COUNT = 105"));
             money::settleCustomerBalance(c, kCustomer);
         }},
        // An older release's walk of other pallets rewrote the counts.
        {"pallet counts rewritten by another writer, then a late collection", "",
         [day](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAETOP SET TOP_N_PALLET = 0 WHERE GOGAEKCOUNT = 1"));
             newCollection(c, 300, day.addDays(30), 100);
         }},
        // As a database made before the kept balances has them.
        {"no kept balance", "",
         [](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_BAL = NULL WHERE "
                                "GOGAEKCOUNT = 1"));
             slips::deleteSlip(c, 120);
         },
         true},
        {"the one slip of a customer deleted", "", [](auto& c) { slips::deleteSlip(c, 200); },
         false, kOneSlip},
        {"the one slip of a customer changed", "",
         [](auto& c) {
             c.execute(
                 QStringLiteral("UPDATE PANMAE SET PANMAEPAY = 777.5, DANGA = 777.5 WHERE "
                                "PANMAE_TOP_COUNT = 200"));
             closeSale(c, 200, kOneSlip);
         },
         false, kOneSlip},
        {"hosted, a fraction before",
         "UPDATE PANMAETOP SET MISUPAY = 100.25 WHERE PANMAE_TOP_COUNT = 102",
         [](auto& c) { slips::deleteSlip(c, 120); }, false, kCustomer, true},
        {"a pallet slip back-dated",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 21, JUNPU_GUBUN_S = "
         "'출고파렛', TOP_N_3 = 3 WHERE PANMAE_TOP_COUNT = 109",
         [day](auto& c) {
             sales::pallets::saveNew(c, kCustomer, {day.addDays(3), 0, 4, QString()});
         },
         false, kCustomer, false, true},
        {"a pallet slip moved later",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 23, JUNPU_GUBUN_S = "
         "'입출파렛', TOP_N_1 = 1, TOP_N_2 = 3, TOP_N_3 = 2 WHERE "
         "PANMAE_TOP_COUNT = 104",
         [day](auto& c) {
             sales::pallets::saveEdit(c, 104, {day.addDays(20), 1, 5, QString()});
         },
         false, kCustomer, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World w;
        keepPallets(k.pallets);
        if (k.hosted) session().mode = QStringLiteral("서버 제품");
        w.fill(k.before);
        w.c.clearStatementCache();
        k.save(w.c);
        EXPECT_EQ(walkedWhole(w.c), k.whole);
        for (int customer : {kCustomer, kOneSlip}) {
            if (!k.hosted) expectRecount(w.c, customer);
            expectAsTheWholeWalk(w.c, customer);
        }
        keepPallets(false);
    }
}

// A random run of saves, deletes, collections, back-dated slips and slips
// written without a walk on two customers: after each save the balances are
// the whole walk's, and the recount's.
TEST(BalanceWalks, ARandomRunAgreesWithTheWholeWalkAfterEverySave) {
    for (const quint32 seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        World w;
        w.fill("");
        QRandomGenerator rng(seed);
        const QDate day(2024, 1, 1);
        int next = 400;
        auto anySlip = [&](int customer, const char* kinds) {
            const db::QueryResult r = w.c.select(
                QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                               "JUNPU_GUBUN IN (%1) ORDER BY PANMAE_TOP_COUNT")
                    .arg(QLatin1String(kinds)),
                {customer});
            return r.rows.empty() ? 0 : r.rows[rng.bounded(int(r.rows.size()))][0].toInt();
        };
        // A third of the amounts carry a fraction of a won.
        auto amount = [&] {
            const double a = 100.0 * rng.bounded(1, 200);
            return rng.bounded(3) == 0 ? a + 0.25 * rng.bounded(1, 4) : a;
        };
        for (int step = 0; step < 60; ++step) {
            const int customer = rng.bounded(4) == 0 ? kOneSlip : kCustomer;
            const QDate date = day.addDays(rng.bounded(90));
            const int what = rng.bounded(7);
            SCOPED_TRACE(testing::Message() << "step " << step << " does " << what);
            switch (what) {
                case 0:  // a sale closed, often back-dated
                    addSlip(w.c, next, 5, date, amount(), customer);
                    closeSale(w.c, next++, customer);
                    break;
                case 1:  // a slip deleted
                    if (const int key = anySlip(customer, "3, 4, 5, 6, 7"))
                        slips::deleteSlip(w.c, key);
                    else
                        continue;
                    break;
                case 2:  // a new collection
                    newCollection(w.c, next++, date, amount(), customer);
                    break;
                case 3:  // a collection changed, sometimes moved
                    if (const int key = anySlip(customer, "3");
                        !key ||
                        saveCollection(w.c, key, amount(), rng.bounded(2) ? date : QDate()) ==
                            col::Outcome::NothingChanged)
                        continue;
                    break;
                case 4:  // a sale's line changed, then closed
                    if (const int key = anySlip(customer, "5")) {
                        const double a = amount();
                        w.c.execute(QStringLiteral("UPDATE PANMAE SET PANMAEPAY = ?, DANGA = ? "
                                                   "WHERE PANMAE_TOP_COUNT = ?"),
                                    {a, a, key});
                        closeSale(w.c, key, customer);
                    } else {
                        continue;
                    }
                    break;
                case 5:  // a slip written by hand, no walk: the next save settles it
                    addSlip(w.c, next++, 5, date, amount(), customer);
                    continue;
                default:  // an amount changed by hand, no walk
                    if (const int key = anySlip(customer, "3, 4, 5, 6"))
                        w.c.execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = ? WHERE "
                                                   "PANMAE_TOP_COUNT = ?"),
                                    {amount(), key});
                    continue;
            }
            expectRecount(w.c, customer);
            // The whole walk's verdict on a copy of the state: rolled back, so a
            // fault is not mended for the steps after.
            auto tr = w.c.begin();
            const money::BalanceResult whole = money::recomputeCustomerBalance(w.c, *tr, customer);
            tr->rollback();
            EXPECT_EQ(whole.slipsWritten, 0);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// PCs that walk differently (pallet slips counted or not, the hosted walk)
// take turns on one customer: a walk goes on only from balances a walk of
// its own kind wrote, and walks the customer whole after another kind's.
TEST(BalanceWalks, AWalkGoesOnOnlyFromBalancesAWalkOfItsKindWrote) {
    struct Kind {
        bool pallets = false;
        bool hosted = false;
    };
    const struct {
        const char* what;
        Kind first, other;
    } cases[] = {
        {"pallets counted, then not", {true}, {false}},
        {"pallets not counted, then counted", {false}, {true}},
        {"standard, then hosted", {false}, {false, true}},
    };
    auto use = [](const Kind& k) {
        keepPallets(k.pallets);
        session().mode = k.hosted ? QStringLiteral("서버 제품") : QStringLiteral("단일 제품");
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World w;
        use(k.first);
        // A pallet slip among the first ones.
        w.fill(
            "UPDATE PANMAETOP SET JUNPU_GUBUN = 21, JUNPU_GUBUN_S = '출고파렛', TOP_N_3 = 3 "
            "WHERE PANMAE_TOP_COUNT = 109");
        const QDate day(2024, 1, 1);
        // Each save comes after all slips; the first of each kind after the
        // other kind walked finds its balances untrusted.
        const struct {
            const Kind* kind;
            bool whole;
        } saves[] = {{&k.other, true}, {&k.other, false}, {&k.first, true}, {&k.first, false}};
        int key = 300;
        for (const auto& save : saves) {
            SCOPED_TRACE(key);
            use(*save.kind);
            w.c.clearStatementCache();
            newCollection(w.c, key, day.addDays(key - 270), 100);
            ++key;
            EXPECT_EQ(walkedWhole(w.c), save.whole);
            expectAsTheWholeWalk(w.c, kCustomer);
        }
        use({});
    }
}

}  // namespace
