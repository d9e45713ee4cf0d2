// Two PCs on one database, one keeping pallet counts and one not, work three
// customers in a random run: sales closed, slips moved to another date or
// customer by a header post and then closed, settled (F9, F5) or left, slips
// deleted through the program or by hand, collections, VAT-mode changes,
// pallet slips, both PCs at once, and a PC killed between a post and its
// close. After every step a settle on either kind of PC leaves every running
// balance, pallet count and customer total as that kind's whole walk and a
// recount from the slips give them; after a PC's own walk the stored figures
// are its whole walk's already.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <array>
#include <cmath>
#include <iostream>
#include <string>

#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/slipdelete.h"
#include "ledgers/collection.h"
#include "sales/pallets.h"
#include "sales/slipclose.h"
#include "support/balancerecount.h"
#include "support/childpc.h"
#include "support/lockwait.h"

using namespace vimbo;

namespace {

constexpr const char* kPrefix = "VIMBO_WALK_PC";
constexpr int kCustomers = 3;  // keys 1, 2, 3
namespace col = ledgers::collection;

void keepPallets(bool on) {
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PALLETS"),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
}

void useSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-04-01");
    session().mode = QStringLiteral("단일 제품");
}

// A sale as its editor leaves it before the close: the header and one line
// of the amount, pallets delivered with it.
void writeSale(db::Connection& c, int key, int customer, const QDate& date, double amount,
               int pallets) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                             "JAEPUM_SAEBU_CHANGGO_INT, TOP_N_3, SAEGUM_PRINT, T32LOGI) VALUES "
                             "(?, ?, 5, '판 매', '전표작성중..', ?, '면세', 1, ?, '0', '0')"),
              {key, customer, date, pallets});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                             "SAEBU_GIBUN_NAME) VALUES (?, ?, 1, '사과', 1, ?, ?, 5, '매출')"),
              {key, key, amount, amount});
}

void closeSale(db::Connection& c, int key, int customer) {
    sales::SlipClose close;
    close.headerKey = key;
    close.customerKey = customer;
    sales::closeSaleSlip(c, close);
}

// The header as the editor's post stores it: moved, nothing walked.
void post(db::Connection& c, int key, const QDate& date, int customer) {
    slips::saveSlipHeaderChanges(
        c, key, {{QStringLiteral("PANMAEDATE"), date}, {QStringLiteral("GOGAEKCOUNT"), customer}},
        key);
}

// One command of the parent, "<step> <verb> <arguments>", done on this PC.
// Returns false for "quit".
bool serve(db::Connection& c, const QStringList& a) {
    const QString& verb = a.value(1);
    auto n = [&](int i) { return a.value(i).toInt(); };
    auto d = [&](int i) { return QDate::fromString(a.value(i), Qt::ISODate); };
    if (verb == QLatin1String("quit")) return false;
    if (verb == QLatin1String("sale")) {
        writeSale(c, n(2), n(3), d(4), a.value(5).toDouble(), n(6));
        closeSale(c, n(2), n(3));
    } else if (verb == QLatin1String("post")) {
        post(c, n(2), d(3), n(4));
    } else if (verb == QLatin1String("postkill")) {
        post(c, n(2), d(3), n(4));
        std::cout << "POSTED " << n(0) << std::endl;
        for (;;) QThread::sleep(1);  // killed here, before the close
    } else if (verb == QLatin1String("close")) {
        closeSale(c, n(2), n(3));
    } else if (verb == QLatin1String("settle")) {
        money::settleCustomerBalance(c, n(2));
    } else if (verb == QLatin1String("delete")) {
        slips::deleteSlip(c, n(2));
    } else if (verb == QLatin1String("handdelete")) {
        // A writer that walks nothing (an older release, a hand's SQL).
        auto tr = c.begin();
        c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {n(2)},
                  tr.get());
        c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {n(2)},
                  tr.get());
        tr->commit();
    } else if (verb == QLatin1String("collect")) {
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES (?, "
                                 "?, 3, '수 금', '전표작성중..', ?)"),
                  {n(2), n(3), d(4)});
        col::CloseInput in;
        in.headerKey = n(2);
        in.amounts.c[0] = a.value(5).toDouble();
        in.account = QStringLiteral("*금고(현금)");
        in.accountNumber = QStringLiteral("*사무실내 현금");
        col::close(c, in);
    } else if (verb == QLatin1String("vat")) {
        sales::changeVatMode(c, n(2), sales::SlipFamily::Sale, a.value(3));
    } else if (verb == QLatin1String("pallet")) {
        sales::pallets::saveNew(c, n(2), {d(3), n(4), n(5), QString()});
    } else {
        ADD_FAILURE() << "unknown command " << verb.toStdString();
    }
    return true;
}

// The whole walk of the kind finds nothing to write, total included.
void expectAsTheWholeWalk(db::Connection& c, db::Transaction& tr, int customer) {
    const money::BalanceResult whole = money::recomputeCustomerBalance(c, tr, customer);
    EXPECT_EQ(whole.slipsWritten, 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                       {customer}, &tr)
                  .toDouble(),
              whole.total);
}

// The verdicts on a copy of the state, rolled back: a fault is not mended for
// the steps after. settled: after a settle as F9 or F5 runs it.
void check(db::Connection& c, int customer, bool pallets, bool settled) {
    SCOPED_TRACE(testing::Message() << "customer " << customer << (pallets ? ", pallets" : "")
                                    << (settled ? ", settled" : ", as stored"));
    keepPallets(pallets);
    auto tr = c.begin();
    if (settled)
        money::recomputeCustomerBalanceFrom(c, *tr, customer, std::vector<money::BalanceStart>{});
    test::expectRecount(c, customer, pallets, tr.get());
    expectAsTheWholeWalk(c, *tr, customer);
    tr->rollback();
}

// One PC: the child process, its pallet setting and what it has written.
struct Pc {
    bool pallets = false;
    std::unique_ptr<QProcess> process;
};

}  // namespace

// One PC: serves the parent's commands from its input, one a line.
TEST(WalkPc, Serve) {
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by WalkOnTwoPcs";
    db::Connection& c = child.conn();
    useSession();
    keepPallets(child.value("PALLETS") == QLatin1String("1"));
    std::cout << "READY" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList a = QString::fromStdString(line).split(QLatin1Char(' '));
        try {
            if (!serve(c, a)) break;
        } catch (const std::exception& e) {
            std::cout << "ERROR " << a.value(0).toStdString() << ": " << e.what() << std::endl;
        }
        std::cout << "DONE " << a.value(0).toStdString() << std::endl;
    }
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

namespace {

void runOnTwoPcs(quint32 seed) {
    test::ParentPc parent(QStringLiteral("WALK.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    useSession();
    keepPallets(false);
    for (int customer = 1; customer <= kCustomers; ++customer)
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                  {customer, QStringLiteral("가나상사%1").arg(customer)});
    // Keys the PCs draw (pallet slips) lie apart from the ones handed to them.
    c.execute(QStringLiteral(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 100000 WHERE TABLE_NAME = 'PANMAETOP'"));
    const QDate day(2024, 1, 1);
    int next = 1000;
    for (int customer = 1; customer <= kCustomers; ++customer) {
        for (int i = 0; i < 8; ++i) {
            writeSale(c, next, customer, day.addDays(i * 11), 1000.0 * (i + 1) + 0.5 * (i % 2),
                      i % 3 == 0 ? 2 : 0);
            closeSale(c, next++, customer);
        }
    }

    std::array<Pc, 2> pcs;
    pcs[0].pallets = true;
    auto start = [&](int i) {
        pcs[size_t(i)].process = test::startChildPc(
            QStringLiteral("WalkPc.Serve"), kPrefix, parent.database(), parent.password(),
            {{"PALLETS", pcs[size_t(i)].pallets ? QStringLiteral("1") : QStringLiteral("0")}});
        return pcs[size_t(i)].process && test::waitForOutput(*pcs[size_t(i)].process, "READY");
    };
    ASSERT_TRUE(start(0) && start(1));
    auto send = [&](int i, const QString& command) {
        pcs[size_t(i)].process->write(command.toUtf8() + '\n');
        pcs[size_t(i)].process->waitForBytesWritten(10000);
    };
    auto done = [&](int i, int step) {
        return test::waitForOutput(*pcs[size_t(i)].process, "DONE " + QByteArray::number(step),
                                   "ERROR");
    };

    QRandomGenerator rng(seed);
    auto date = [&] { return day.addDays(rng.bounded(100)).toString(Qt::ISODate); };
    // A third of the amounts carry a fraction of a won.
    auto amount = [&] {
        const double a = 100.0 * rng.bounded(1, 300);
        return QString::number(rng.bounded(3) == 0 ? a + 0.25 * rng.bounded(1, 4) : a, 'f', 2);
    };
    auto customer = [&] { return rng.bounded(1, kCustomers + 1); };
    // A stored slip of the customer of one of kinds ("5", "3, 5", ...); 0 when none.
    auto anySlip = [&](int of, const char* kinds) {
        const db::QueryResult r = c.select(
            QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                           "JUNPU_GUBUN IN (%1) ORDER BY PANMAE_TOP_COUNT")
                .arg(QLatin1String(kinds)),
            {of});
        return r.rows.empty() ? 0 : r.rows[rng.bounded(int(r.rows.size()))][0].toInt();
    };
    auto cmd = [](int step, const char* verb, const QList<QVariant>& args) {
        QStringList parts{QString::number(step), QLatin1String(verb)};
        for (const QVariant& v : args) parts << v.toString();
        return parts.join(QLatin1Char(' '));
    };

    // A walk of a PC held at one of its writes (a slip's or the clearing of a
    // place it read), found by the same walk here, rolled back; meanwhile a
    // hand's SQL commits a change of the customer's slips.
    db::Connection holder(QStringLiteral("holder"), 1);
    holder.attach(test::serverOptions(parent.database(), parent.password()));
    int raced = 0;
    auto handChange = [&](int of) -> QStringList {
        const int key = anySlip(of, "3, 5");
        switch (rng.bounded(key ? 5 : 1)) {
            case 1:
                return {
                    QStringLiteral("UPDATE PANMAETOP SET MISUPAY = %1 WHERE PANMAE_TOP_COUNT = %2")
                        .arg(amount())
                        .arg(key)};
            case 2:
                return {QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = '%1' WHERE "
                                       "PANMAE_TOP_COUNT = %2")
                            .arg(date())
                            .arg(key)};
            case 3:
                return {
                    QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = %1").arg(key),
                    QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1").arg(key)};
            case 4:
                return {QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = %1 WHERE "
                                       "PANMAE_TOP_COUNT = %2")
                            .arg(of % kCustomers + 1)
                            .arg(key)};
            default: {
                const QString a = amount();
                const int k = next++;
                return {
                    QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, "
                                   "TOPGITAS3, JAEPUM_SAEBU_CHANGGO_INT, TOP_N_3, "
                                   "SAEGUM_PRINT, T32LOGI, MISUPAY) VALUES (%1, %2, 5, '판 매', "
                                   "'판매', '%3', '면세', 1, 0, '0', '0', %4)")
                        .arg(k)
                        .arg(of)
                        .arg(date(), a),
                    QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                   "PANMAE_NO, S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, "
                                   "SAE_GUBUN, SAEBU_GIBUN_NAME) VALUES (%1, %1, 1, '사과', 1, "
                                   "%2, %2, 5, '매출')")
                        .arg(k)
                        .arg(a)};
            }
        }
    };
    auto heldSettle = [&](int step, int pc, int who) {
        keepPallets(pcs[size_t(pc)].pallets);
        std::vector<std::pair<QString, db::Params>> holds;
        {
            auto tr = c.begin();
            for (const db::Row& r :
                 c.select(QStringLiteral(
                              "SELECT PANMAE_TOP_COUNT FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = ?"),
                          {who}, tr.get())
                     .rows)
                holds.push_back({QStringLiteral("SELECT 1 FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = "
                                                "? AND PANMAE_TOP_COUNT = ? WITH LOCK"),
                                 {who, r[0]}});
            money::recomputeCustomerBalanceFrom(c, *tr, who, std::vector<money::BalanceStart>{});
            for (const db::Row& r :
                 c.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                         "RDB$RECORD_VERSION = CURRENT_TRANSACTION"),
                          {}, tr.get())
                     .rows)
                holds.push_back(
                    {QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                     {r[0]}});
            tr->rollback();
        }
        if (holds.empty()) {
            send(pc, cmd(step, "settle", {who}));
            return done(pc, step);
        }
        const auto& [hold, params] = holds[size_t(rng.bounded(int(holds.size())))];
        auto held = holder.begin();
        holder.select(hold, params, held.get());
        send(pc, cmd(step, "settle", {who}));
        db::TxOptions monitor;
        monitor.readOnly = true;
        qint64 attachment = 0;
        {
            auto tr = c.begin(monitor);
            attachment = c.scalar(QStringLiteral("SELECT FIRST 1 MON$ATTACHMENT_ID FROM "
                                                 "MON$ATTACHMENTS WHERE MON$REMOTE_PID = ?"),
                                  {pcs[size_t(pc)].process->processId()}, tr.get())
                             .toLongLong();
            tr->commit();
        }
        const bool waits = test::waitUntilRunning(c, attachment,
                                                  hold.contains(QLatin1String("TOP_WALK_LEFT"))
                                                      ? QStringLiteral("DELETE FROM TOP_WALK_LEFT")
                                                      : QStringLiteral("PANMAETOP SET"));
        // A change of a row the walk holds would wait for it: another is taken.
        for (int tries = 0; tries < 10; ++tries) {
            db::TxOptions nowait;
            nowait.wait = false;
            auto tr = c.begin(nowait);
            try {
                for (const QString& sql : handChange(who)) c.execute(sql, {}, tr.get());
                tr->commit();
                ++raced;
                break;
            } catch (const db::DbError&) {
                tr->rollback();
            }
        }
        held->rollback();
        EXPECT_TRUE(waits);
        return done(pc, step);
    };

    int kills = 0;
    for (int step = 0; step < 120; ++step) {
        const int pc = rng.bounded(2);
        const int who = customer();
        // The customer whose walk a PC (actor) ran to the end, if any.
        int walked = 0, actor = pc;
        bool waited = false;  // the step waited for its PCs itself
        const int what = rng.bounded(12);
        SCOPED_TRACE(testing::Message() << "step " << step << " does " << what << " on PC " << pc);
        switch (what) {
            case 0: {  // a sale closed, often back-dated, pallets delivered with some
                send(pc, cmd(step, "sale",
                             {next++, who, date(), amount(), rng.bounded(4) == 0 ? 3 : 0}));
                walked = who;
                break;
            }
            case 1:    // a slip moved to another date by a post, then closed
            case 2: {  // ... then printed (settled), on this PC or the other
                const int key = anySlip(who, "5");
                if (!key) continue;
                send(pc, cmd(step, "post", {key, date(), who}));
                if (!done(pc, step)) return;
                actor = what == 1 ? pc : int(rng.bounded(2));
                send(actor, cmd(step + 1000, what == 1 ? "close" : "settle",
                                what == 1 ? QList<QVariant>{key, who} : QList<QVariant>{who}));
                if (!done(actor, step + 1000)) return;
                walked = who;
                waited = true;
                break;
            }
            case 3: {  // a slip moved to another customer by a post, then closed
                const int key = anySlip(who, "5");
                if (!key) continue;
                const int to = who % kCustomers + 1;
                send(pc, cmd(step, "post", {key, date(), to}));
                if (!done(pc, step)) return;
                send(pc, cmd(step + 1000, "close", {key, to}));
                if (!done(pc, step + 1000)) return;
                walked = to;
                waited = true;
                break;
            }
            case 4: {  // the program killed between a post and the close
                if (kills >= 6) continue;
                const int key = anySlip(who, "3, 5");
                if (!key) continue;
                const int to = rng.bounded(3) == 0 ? who % kCustomers + 1 : who;
                send(pc, cmd(step, "postkill", {key, date(), to}));
                if (!test::waitForOutput(*pcs[size_t(pc)].process,
                                         "POSTED " + QByteArray::number(step), "ERROR"))
                    return;
                const qint64 pid = pcs[size_t(pc)].process->processId();
                ::kill(pid_t(pid), SIGKILL);
                pcs[size_t(pc)].process->waitForFinished(30000);
                test::waitForServerToDrop(c, pid);
                ++kills;
                ASSERT_TRUE(start(pc));
                waited = true;
                break;
            }
            case 5: {  // a slip deleted through the program
                const int key = anySlip(who, "3, 5, 21, 22, 23");
                if (!key) continue;
                send(pc, cmd(step, "delete", {key}));
                walked = who;
                break;
            }
            case 6: {  // a slip deleted by a writer that walks nothing
                const int key = anySlip(who, "3, 5");
                if (!key) continue;
                send(pc, cmd(step, "handdelete", {key}));
                break;
            }
            case 7: {  // a new collection
                send(pc, cmd(step, "collect", {next++, who, date(), amount()}));
                walked = who;
                break;
            }
            case 8: {  // a sale's VAT mode changed
                const int key = anySlip(who, "5");
                if (!key) continue;
                // The other mode: an unchanged one writes and walks nothing.
                const bool exempt = c.scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE "
                                                            "PANMAE_TOP_COUNT = ?"),
                                             {key})
                                        .toString() == QStringLiteral("면세");
                send(pc, cmd(step, "vat",
                             {key, exempt ? QStringLiteral("세별도") : QStringLiteral("면세")}));
                walked = who;
                break;
            }
            case 9: {  // a pallet slip, on the PC that keeps pallets
                actor = 0;
                send(actor, cmd(step, "pallet", {who, date(), rng.bounded(3), rng.bounded(1, 5)}));
                walked = who;
                break;
            }
            case 10: {  // both PCs at once: a sale and a collection
                const int other = customer();
                send(0, cmd(step, "sale", {next++, who, date(), amount(), 0}));
                send(1, cmd(step, "collect", {next++, other, date(), amount()}));
                if (!done(0, step) || !done(1, step)) return;
                waited = true;
                break;
            }
            default: {  // the customer's balance settled, as a print does, while a
                        // hand's SQL commits at one of the walk's writes: the next
                        // walk walks it
                if (!heldSettle(step, pc, who)) return;
                waited = true;
                break;
            }
        }
        if (!waited && !done(actor, step)) return;
        if (walked) check(c, walked, pcs[size_t(actor)].pallets, false);
        for (int k = 1; k <= kCustomers; ++k)
            for (bool pallets : {false, true}) check(c, k, pallets, true);
        if (::testing::Test::HasFailure()) return;
    }
    // The seed's run kills a PC between a post and its close more than once,
    // and races a hand's SQL against a walk several times.
    EXPECT_GE(kills, 2);
    EXPECT_GE(raced, 3);
    for (int i = 0; i < 2; ++i) send(i, QStringLiteral("0 quit"));
    std::vector<std::unique_ptr<QProcess>> children;
    for (Pc& p : pcs) children.push_back(std::move(p.process));
    test::expectChildPcsSucceed(children);
    keepPallets(false);
}

}  // namespace

TEST(WalkOnTwoPcs, ARandomRunLeavesTheWholeWalksFiguresAfterEveryStep) {
    for (const quint32 seed : {20261215u, 4711u}) {
        SCOPED_TRACE(seed);
        runOnTwoPcs(seed);
        if (::testing::Test::HasFailure()) return;
    }
}
