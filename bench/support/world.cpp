/*
 * Sets up the seeded shop the benchmarks share and reads the engine's counters around their work.
 * World silences the message boxes, seeds the database and walks the balances, in that order. The
 * counter functions read Firebird's monitoring tables, each reading in a new read-only
 * transaction. Their figures are running totals, so a cost is the difference between two readings.
 */
#include "support/world.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/messages.h"
#include "core/money/balance.h"

namespace vimbo::bench {

QApplication& app() {
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "vimbo_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing a GUI application down among the static
    // destructors crashes in Qt's input-device clean-up.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

World::World(const SeedOptions& options) {
    // Notices are dropped and questions answered with yes, so no dialog can halt an unattended
    // run.
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    info = seedDatabase(db.conn(), options);
    walkSeededShop(db.conn());
}

void walkSeededShop(db::Connection& conn) {
    // The seed writes its slips by SQL: each is due for a walk, its balances
    // 0. A shop's lists start from walked balances (they walk what is due
    // before they show any), so the benchmarks time the daily road.
    money::recomputeAllCustomerBalances(conn, money::allCustomerKeys(conn));
    // Needed again although seedDatabase has swept: the walk's own updates come after that sweep.
    sweepOldVersions(conn);
}

namespace {

// Firebird fixes the monitoring figures at a transaction's first look at them; a second reading in
// the same transaction would repeat the old numbers.
qint64 freshScalar(db::Connection& c, const QString& sql) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const QVariant v = c.scalar(sql, {}, tr.get());
    tr->commit();
    return v.toLongLong();
}

}  // namespace

// Covers the whole database, other attachments' writes included.
qint64 databasePageWrites(db::Connection& conn) {
    return freshScalar(conn, QStringLiteral("SELECT IO.MON$PAGE_WRITES FROM MON$DATABASE D JOIN "
                                            "MON$IO_STATS IO ON IO.MON$STAT_ID = D.MON$STAT_ID"));
}

// Counts for the connection passed in, so both readings must use the same one.
qint64 attachmentPageWrites(db::Connection& conn) {
    return freshScalar(conn, QStringLiteral("SELECT IO.MON$PAGE_WRITES FROM MON$ATTACHMENTS A JOIN "
                                            "MON$IO_STATS IO ON IO.MON$STAT_ID = A.MON$STAT_ID "
                                            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
}

// Fetches count pages asked of the cache, whether or not the disk was read.
qint64 attachmentPageFetches(db::Connection& conn) {
    return freshScalar(conn,
                       QStringLiteral("SELECT IO.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN "
                                      "MON$IO_STATS IO ON IO.MON$STAT_ID = A.MON$STAT_ID "
                                      "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
}

// The reading starts a transaction itself, so a difference between two readings holds more than
// the measured work.
qint64 transactionsStarted(db::Connection& conn) {
    return freshScalar(conn, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"));
}

// One statement takes all three figures from the same moment, at the price of one transaction
// instead of three.
IoCounters databaseCounters(db::Connection& conn) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = conn.begin(o);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT IO.MON$PAGE_WRITES, D.MON$NEXT_TRANSACTION, (SELECT "
                       "AIO.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN MON$IO_STATS AIO ON "
                       "AIO.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = "
                       "CURRENT_CONNECTION) FROM MON$DATABASE D JOIN MON$IO_STATS IO ON "
                       "IO.MON$STAT_ID = D.MON$STAT_ID"),
        {}, tr.get());
    tr->commit();
    return {r.rows.at(0)[0].toLongLong(), r.rows.at(0)[1].toLongLong(),
            r.rows.at(0)[2].toLongLong()};
}

void writeOneLineSale(db::Connection& c, int header, int customer) {
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {header});
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {header});
    c.execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, JAEPUM_SAEBU_CHANGGO_INT, "
                       "TOPGITAS3) VALUES (?, ?, 5, '판 매', '전표작성중..', '2030-01-01', 1, "
                       "'세별도')"),
        {header, customer});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, JAEPUMCOUNT) VALUES "
                             "(?, ?, 1, '상품', 1, 1000, 1000, 1)"),
              {header, header});
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace vimbo::bench
