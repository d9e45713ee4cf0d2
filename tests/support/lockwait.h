#pragma once
// Seeing, in tests, that another connection's statement waits: a statement
// that waits for a row or a table another transaction holds keeps running
// until that transaction ends, and the monitoring tables show it running.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include "core/db/fbconnection.h"

namespace vimbo::test {

// The engine's number of c's attachment.
inline qint64 attachmentOf(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}

// Waits until attachment runs a statement whose text contains part, read
// through watcher (another connection). The bound stands for a hang only.
inline bool waitUntilRunning(db::Connection& watcher, qint64 attachment, const QString& part) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000) {
        // The monitoring tables are a snapshot per transaction: a fresh one each time.
        db::TxOptions o;
        o.readOnly = true;
        auto tr = watcher.begin(o);
        const int running =
            watcher
                .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE "
                                       "MON$ATTACHMENT_ID = ? AND MON$STATE = 1 AND "
                                       "MON$SQL_TEXT CONTAINING ?"),
                        {attachment, part}, tr.get())
                .toInt();
        tr->commit();
        if (running > 0) return true;
        QThread::msleep(10);
    }
    ADD_FAILURE() << "no statement with \"" << part.toStdString() << "\" ran";
    return false;
}

}  // namespace vimbo::test
