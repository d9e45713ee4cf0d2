/*
 * Holds both ends of a saver that runs in a child process: the loop that saves there, and the
 * object that steers it from the parent. The child reports its attachment on standard output, may
 * wait for a line on standard input, and saves until the stop file appears, then prints its count.
 * The parent gathers this output in output_ from start to end, for matching and for its failure
 * messages.
 */
#include "support/savingpc.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/db/txrunner.h"
#include "support/lockwait.h"

namespace vimbo::test {

void saveFirstSlipsUntilStopped(const char* prefix) {
    ChildPc child(prefix);
    // GTEST_SKIP returns from this function, so nothing below runs without a connection.
    if (!child.started()) GTEST_SKIP() << "started only by a test of the shared database";
    db::Connection& c = child.conn();
    const int base = child.value("BASE").toInt();
    const QString stop = child.value("STOP");
    std::printf("ATT=%lld\nREADY\n", static_cast<long long>(attachmentOf(c)));
    // Output to a pipe is buffered: unflushed, the parent would wait for these lines until its
    // bound.
    std::fflush(stdout);
    if (child.value("WAIT") == QStringLiteral("1")) {
        std::string line;
        // Also returns at end of input, so stop() releases a child that never got go().
        std::getline(std::cin, line);
    }
    int saved = 0;
    // Looked at between saves only, so a save once begun is finished before the loop ends.
    while (!QFile::exists(stop)) {
        // One key serves customer, slip, product and line, so the keys from base upwards must be
        // free in all four tables.
        const int k = base + saved;
        // Days stop at 28, so the date exists in any month: save 13 falls on 14 February.
        const QDateTime date(QDate(kSaverYear, 1 + saved % 12, 1 + saved % 28), QTime(0, 0));
        // Amounts in cents, ending on .50 now and then.
        const double amount = 1000 + (saved % 9) * 0.25;
        db::runInTransaction(c, [&](db::Transaction& tr) {
            // The customer first, as every save takes its rows.
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                      {k, QStringLiteral("첫거래%1").arg(k)}, &tr);
            // JUNPU_GUBUN 5 lies within the 3 to 6 that expectCustomerSums counts.
            c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                     "JUNPU_GUBUN, PANMAEDATE, PANMAENAME, TOP_PANMAE_MISU_PAY, "
                                     "TOP_MAEIB_MISU_PAY) VALUES (?, ?, 5, ?, ?, ?, 0)"),
                      {k, k, date, QStringLiteral("거래"), amount}, &tr);
            c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, "
                                     "JAE_STOP, HEUNJAEGO) VALUES (?, ?, '', '사용', 10)"),
                      {k, QStringLiteral("새상품%1").arg(k)}, &tr);
            // The 1.5 is a sold quantity, which expectProductSums counts as stock going out, with
            // a minus sign.
            c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                     "JAEPUMCOUNT, PANMAEDATE, MAECHUL_GIBUN_SURANG, "
                                     "S_TOP_GOGAEKNAME, S_JAEPUM_NAME, SAEBU_GIBUN_NAME) VALUES "
                                     "(?, ?, ?, ?, 1.5, ?, ?, ?)"),
                      {k, k, k, date, QStringLiteral("첫거래%1").arg(k),
                       QStringLiteral("새상품%1").arg(k), QStringLiteral("매출")},
                      &tr);
        });
        // Reached only when the save threw nothing; an exception also skips the SAVES line, which
        // stop() then reports.
        ++saved;
    }
    std::printf("SAVES=%d\n", saved);
    std::fflush(stdout);
}

SavingPc::SavingPc(const QString& childTest, const char* prefix, const QString& database,
                   const QString& password, int keyBase, bool waitForGo) {
    stopFile_ = dir_.filePath(QStringLiteral("stop"));
    process_ = startChildPc(childTest, prefix, database, password,
                            {{"BASE", QString::number(keyBase)},
                             {"STOP", stopFile_},
                             {"WAIT", waitForGo ? QStringLiteral("1") : QStringLiteral("0")}});
    // ADD_FAILURE does not end the test, so callers ask ready(), which stays false on both failing
    // ways out.
    if (!process_) {
        ADD_FAILURE() << "the saving PC did not start";
        return;
    }
    static const QRegularExpression att(QStringLiteral("ATT=(\\d+)\\nREADY"));
    QElapsedTimer wait;
    wait.start();
    // The bound stands for a hang only.
    while (wait.elapsed() < 120000 && process_->state() == QProcess::Running) {
        process_->waitForReadyRead(100);
        output_ += process_->readAll();
        // Matched against the whole output so far, as the two lines may arrive in separate pieces.
        const auto m = att.match(QString::fromUtf8(output_));
        if (m.hasMatch()) {
            attachment_ = m.captured(1).toLongLong();
            return;
        }
    }
    output_ += process_->readAll();
    ADD_FAILURE() << "the saving PC did not attach:\n" << output_.toStdString();
}

SavingPc::~SavingPc() {
    // Covers a test that leaves early; after a stop() the process no longer runs and nothing
    // happens.
    if (process_ && process_->state() == QProcess::Running) stop();
}

void SavingPc::go() {
    if (!process_) return;
    process_->write("GO\n");
    // Sent now: the caller may be inside work that runs no event loop.
    process_->waitForBytesWritten(30000);
}

int SavingPc::stop() {
    if (!process_) return -1;
    // The file comes before the closed channel: a child still waiting for go() wakes at end of
    // input, finds the file and reports SAVES=0.
    QFile(stopFile_).open(QIODevice::WriteOnly);
    process_->closeWriteChannel();
    if (!process_->waitForFinished(300000)) {
        process_->kill();
        process_->waitForFinished(10000);
        ADD_FAILURE() << "the saving PC did not stop:\n"
                      << (output_ + process_->readAll()).toStdString();
        return -1;
    }
    output_ += process_->readAll();
    static const QRegularExpression saves(QStringLiteral("SAVES=(\\d+)"));
    const auto m = saves.match(QString::fromUtf8(output_));
    // The exit code alone is not enough: a skipped child test ends with 0 but prints no count.
    if (process_->exitCode() != 0 || !m.hasMatch()) {
        ADD_FAILURE() << "the saving PC failed:\n" << output_.toStdString();
        return -1;
    }
    return m.captured(1).toInt();
}

}  // namespace vimbo::test
