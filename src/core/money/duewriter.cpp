#include "core/money/duewriter.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "core/db/dberror.h"
#include "core/money/balance.h"

namespace vimbo::money {

namespace {

// How long the writer rests when nothing is due, or when a whole round
// found only customers other PCs hold; a look for what is due costs two
// index probes.
constexpr std::chrono::milliseconds kRest{1000};
// The backlog shown is sent at most this often while it shrinks.
constexpr int kBacklogEveryMs = 250;

std::mutex& writerLock() {
    static std::mutex m;
    return m;
}
DueWriter*& current() {
    static DueWriter* w = nullptr;
    return w;
}
// Pauses standing, whether or not a writer runs.
std::atomic<int>& pauses() {
    static std::atomic<int> n{0};
    return n;
}

}  // namespace

class DueWriter::Worker : public QThread {
  public:
    Worker(DueWriter& owner, const db::ConnectOptions& options) : owner_(owner), options_(options) {
        setObjectName(QStringLiteral("due writer"));
    }

    // False when it is still in a call after the time given (a server that
    // stopped answering): it is then left to end with the process.
    bool end(int withinMs) {
        {
            std::lock_guard<std::mutex> g(lock_);
            ending_ = true;
        }
        wake_.notify_all();
        return wait(QDeadlineTimer(withinMs));
    }

    // Until the writer stands between steps with its attachment closed.
    void pauseAndWait() {
        std::unique_lock<std::mutex> g(lock_);
        wake_.notify_all();
        settled_.wait(g, [this] { return finished_ || (!busy_ && !attached_); });
    }

    void wakeUp() { wake_.notify_all(); }

  protected:
    void run() override {
        std::optional<db::Connection> conn;
        int from = -1, remaining = 0;
        bool wroteThisRound = false, restNext = false;
        QElapsedTimer sinceSent;
        sinceSent.start();
        auto send = [&](int n, bool now) {
            if (now || sinceSent.elapsed() >= kBacklogEveryMs) {
                emit owner_.backlog(n);
                sinceSent.restart();
            }
        };
        for (;;) {
            {
                std::unique_lock<std::mutex> g(lock_);
                busy_ = false;
                settled_.notify_all();
                if (restNext && !ending_ && pauses().load() == 0)
                    wake_.wait_for(g, kRest, [this] { return ending_ || pauses().load() > 0; });
                restNext = false;
                if (ending_) break;
                if (pauses().load() > 0) {
                    conn.reset();
                    attached_ = false;
                    settled_.notify_all();
                    wake_.wait_for(g, kRest);
                    continue;
                }
                busy_ = true;
            }
            try {
                if (!conn) {
                    conn.emplace(QStringLiteral("due writer"));
                    {
                        std::lock_guard<std::mutex> g(lock_);
                        attached_ = true;
                    }
                    conn->attach(options_);
                }
                if (from < 0) {
                    // Each PC's writer starts at a key of its own: two of them
                    // meet the same customers only where their rounds cross.
                    const int last =
                        conn->scalar(QStringLiteral("SELECT MAX(GOGAEKCOUNT) FROM GOGAEK")).toInt();
                    from = int(QRandomGenerator::global()->bounded(qint64(std::max(last, 0)) + 1));
                    remaining = int(customersDue(*conn).size());
                    send(remaining, true);
                    wroteThisRound = false;
                }
                const std::optional<int> next = nextCustomerDue(*conn, from);
                if (!next) {
                    // Round the end to the first key, or nothing due at all.
                    // A round that wrote nothing rests: nothing is due, or
                    // only what other PCs hold until their saves end.
                    const bool nothingDue = from == 0;
                    from = 0;
                    remaining = nothingDue ? 0 : int(customersDue(*conn).size());
                    send(remaining, true);
                    if (!wroteThisRound || nothingDue) {
                        if (!wroteThisRound) emit owner_.idle();
                        restNext = true;
                    }
                    wroteThisRound = false;
                    continue;
                }
                if (remaining == 0) {
                    // Something came due while nothing was: counted again.
                    remaining = int(customersDue(*conn).size());
                    send(remaining, true);
                }
                switch (writeDuePiece(*conn, *next, kDuePieceSlips)) {
                    case DueWrite::Written:
                        wroteThisRound = true;
                        from = *next + 1;
                        if (remaining > 0) --remaining;
                        send(remaining, remaining == 0);
                        break;
                    case DueWrite::Piece:
                        wroteThisRound = true;
                        from = *next;
                        break;
                    case DueWrite::Held:
                    case DueWrite::Nothing:
                        from = *next + 1;
                        break;
                }
            } catch (const db::LostConnectionError&) {
                // The clerk's own connection tells the lost server, once.
                break;
            } catch (const std::exception& e) {
                qWarning("what is due was not written: %s", e.what());
                if (from >= 0) ++from;
                restNext = true;
            }
        }
        std::lock_guard<std::mutex> g(lock_);
        conn.reset();
        attached_ = false;
        busy_ = false;
        finished_ = true;
        settled_.notify_all();
    }

  private:
    DueWriter& owner_;
    const db::ConnectOptions options_;
    std::mutex lock_;
    std::condition_variable wake_, settled_;
    bool ending_ = false, attached_ = false, busy_ = false, finished_ = false;
};

DueWriter::DueWriter(const db::ConnectOptions& options)
    : worker_(std::make_unique<Worker>(*this, options)) {}

DueWriter::~DueWriter() = default;

void DueWriter::start(const db::ConnectOptions& options) {
    stop();
    std::lock_guard<std::mutex> g(writerLock());
    current() = new DueWriter(options);
    current()->worker_->start(QThread::LowPriority);
}

void DueWriter::stop() {
    DueWriter* w = nullptr;
    {
        std::lock_guard<std::mutex> g(writerLock());
        std::swap(w, current());
    }
    // A piece is short; a call to a server that no longer answers is not:
    // the program's end does not wait for it.
    if (w && w->worker_->end(10000)) delete w;
}

DueWriter* DueWriter::running() {
    std::lock_guard<std::mutex> g(writerLock());
    return current();
}

DueWriterPause::DueWriterPause() {
    ++pauses();
    std::lock_guard<std::mutex> g(writerLock());
    if (current()) current()->worker_->pauseAndWait();
}

DueWriterPause::~DueWriterPause() {
    --pauses();
    std::lock_guard<std::mutex> g(writerLock());
    if (current()) current()->worker_->wakeUp();
}

}  // namespace vimbo::money
