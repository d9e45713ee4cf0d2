#include "core/db/keys.h"

#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/messages.h"

namespace vimbo {

namespace {

// Attempts 0 to 100, as many as the old allocator made.
constexpr int kAttempts = 101;
// How long one attempt waits on a counter row that another PC holds before
// the engine reports a conflict and the attempt is retried.
constexpr int kLockWaitSeconds = 5;

std::function<void(const QString&)>& keyFailureHandler() {
    static std::function<void(const QString&)> h;
    return h;
}

std::function<void(const QString&)>& brokenCounterHandler() {
    static std::function<void(const QString&)> h;
    return h;
}

[[noreturn]] void failAllocation(const QString& counter) {
    const KeyAllocationError error(counter);
    ui::showMessage(error.userMessage(), ui::Icon::Error);
    if (keyFailureHandler()) keyFailureHandler()(counter);
    throw error;
}

[[noreturn]] void failBrokenCounter(const QString& counter) {
    const BrokenCounterError error(counter);
    ui::showMessage(error.userMessage(), ui::Icon::Error);
    if (brokenCounterHandler()) brokenCounterHandler()(counter);
    throw error;
}

// A short pause after losing a race, so that two PCs do not keep colliding in step.
void backOff(int attempt) {
    const int limit = std::min(20, 1 + attempt);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(QRandomGenerator::global()->bounded(limit + 1)));
}

}  // namespace

void setKeyFailureHandler(std::function<void(const QString&)> handler) {
    keyFailureHandler() = std::move(handler);
}

void setBrokenCounterHandler(std::function<void(const QString&)> handler) {
    brokenCounterHandler() = std::move(handler);
}

int New_Table_Key(db::Connection& conn, const QString& counter) {
    return New_Table_Keys(conn, counter, 1);
}

namespace {

// What a move makes of the counter's current value.
struct CounterMove {
    enum Kind { Set, Keep, Full } kind;
    int value = 0;
};

// Moves a counter from its current value by compare-and-set in a short
// transaction committed at once, with the allocator's attempts, waits and
// failures. Returns the value found.
int moveCounter(db::Connection& conn, const QString& counter,
                const std::function<CounterMove(int current)>& move) {
    db::TxOptions o;
    o.wait = true;
    o.lockTimeoutSeconds = kLockWaitSeconds;
    int missing = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool broken = false, full = false;
        try {
            auto tr = conn.begin(o);
            const QVariant v = conn.scalar(
                QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                {counter}, tr.get());
            const int current = v.isNull() ? 0 : v.toInt();
            const CounterMove m = current == 0 ? CounterMove{CounterMove::Keep} : move(current);
            if (current == 0) {
                tr->rollback();
                broken = true;
            } else if (m.kind == CounterMove::Full) {
                tr->rollback();
                full = true;  // the key column holds no more
            } else if (m.kind == CounterMove::Keep) {
                tr->rollback();
                return current;
            } else {
                const int changed =
                    conn.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? "
                                                "WHERE TABLE_NAME = ? AND MAX_COUNT = ?"),
                                 {m.value, counter, current}, tr.get());
                if (changed == 1) {
                    // Committed before the caller's row is posted: a key is never handed out twice.
                    tr->commit();
                    return current;
                }
                tr->rollback();  // another PC moved it first
            }
        } catch (const db::UpdateConflictError&) {
            // The row was held by another PC's allocation; its commit moved the counter on.
        } catch (const std::exception&) {
            failAllocation(counter);
        }
        // A row read as missing once may be a read that met another PC's
        // update under load: only a second reading in a new transaction
        // makes it broken.
        if (broken && ++missing > 1) failBrokenCounter(counter);
        if (full) failAllocation(counter);
        backOff(attempt);
    }
    failAllocation(counter);
}

}  // namespace

int New_Table_Keys(db::Connection& conn, const QString& counter, int n) {
    if (n < 1) throw std::invalid_argument("a block of keys holds at least one key");
    if (KeyReserve* r = KeyReserve::active(conn))
        if (const int first = r->take(counter, n)) return first;
    return moveCounter(conn, counter,
                       [n](int current) {
                           if (current > std::numeric_limits<int>::max() - n)
                               return CounterMove{CounterMove::Full};
                           return CounterMove{CounterMove::Set, current + n};
                       }) +
           1;
}

namespace {
std::vector<int> drawKeyBlocks(db::Connection& conn,
                               const std::vector<std::pair<QString, int>>& blocks);
}  // namespace

std::vector<int> New_Table_Key_Blocks(db::Connection& conn,
                                      const std::vector<std::pair<QString, int>>& blocks) {
    for (const auto& [counter, n] : blocks)
        if (n < 1) throw std::invalid_argument("a block of keys holds at least one key");
    KeyReserve* reserve = KeyReserve::active(conn);
    if (!reserve) return drawKeyBlocks(conn, blocks);
    // What the reserve holds from it, the rest drawn together.
    std::vector<int> first(blocks.size(), 0);
    std::vector<std::pair<QString, int>> rest;
    std::vector<size_t> restAt;
    for (size_t i = 0; i < blocks.size(); ++i) {
        first[i] = reserve->take(blocks[i].first, blocks[i].second);
        if (first[i] == 0) {
            rest.push_back(blocks[i]);
            restAt.push_back(i);
        }
    }
    if (!rest.empty()) {
        const std::vector<int> drawn = drawKeyBlocks(conn, rest);
        for (size_t j = 0; j < rest.size(); ++j) first[restAt[j]] = drawn[j];
    }
    return first;
}

namespace {

std::vector<int> drawKeyBlocks(db::Connection& conn,
                               const std::vector<std::pair<QString, int>>& blocks) {
    if (blocks.size() == 1) return {New_Table_Keys(conn, blocks[0].first, blocks[0].second)};
    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return blocks[a].first < blocks[b].first; });
    db::TxOptions o;
    o.wait = true;
    o.lockTimeoutSeconds = kLockWaitSeconds;
    std::vector<int> first(blocks.size());
    int missing = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QString failed;
        bool broken = false, moved = true;
        try {
            auto tr = conn.begin(o);
            for (size_t i : order) {
                const auto& [counter, n] = blocks[i];
                const QVariant v = conn.scalar(
                    QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                    {counter}, tr.get());
                const int current = v.isNull() ? 0 : v.toInt();
                if (current == 0 || current > std::numeric_limits<int>::max() - n) {
                    broken = current == 0;
                    failed = counter;
                    break;
                }
                if (conn.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? "
                                                "WHERE TABLE_NAME = ? AND MAX_COUNT = ?"),
                                 {current + n, counter, current}, tr.get()) != 1) {
                    moved = false;  // another PC moved it first
                    break;
                }
                first[i] = current + 1;
            }
            if (failed.isEmpty() && moved) {
                tr->commit();
                return first;
            }
            tr->rollback();
        } catch (const db::UpdateConflictError&) {
        } catch (const std::exception&) {
            failAllocation(blocks[order[0]].first);
        }
        // As for one counter: missing twice before it is broken.
        if (broken && ++missing > 1) failBrokenCounter(failed);
        if (!failed.isEmpty() && !broken) failAllocation(failed);
        backOff(attempt);
    }
    failAllocation(blocks[order[0]].first);
}

}  // namespace

namespace {
// The reserves in force, innermost first: one UI thread draws keys.
std::vector<KeyReserve*>& reserves() {
    static std::vector<KeyReserve*> list;
    return list;
}
}  // namespace

KeyReserve::KeyReserve(db::Connection& conn, const std::vector<std::pair<QString, int>>& blocks)
    : conn_(conn) {
    std::vector<std::pair<QString, int>> wanted;
    for (const auto& [counter, n] : blocks)
        if (n > 0) wanted.emplace_back(counter, n);
    // Drawn before this reserve is in force: an outer one may serve them.
    const std::vector<int> first =
        wanted.empty() ? std::vector<int>{} : New_Table_Key_Blocks(conn, wanted);
    for (size_t i = 0; i < wanted.size(); ++i)
        blocks_.push_back({wanted[i].first, {first[i], first[i] + wanted[i].second}});
    reserves().insert(reserves().begin(), this);
}

KeyReserve::~KeyReserve() { std::erase(reserves(), this); }

int KeyReserve::take(const QString& counter, int n) {
    for (auto& [name, range] : blocks_)
        if (name == counter && range.second - range.first >= n) {
            const int first = range.first;
            range.first += n;
            return first;
        }
    return 0;
}

int KeyReserve::left(const QString& counter) const {
    int n = 0;
    for (const auto& [name, range] : blocks_)
        if (name == counter) n += range.second - range.first;
    return n;
}

KeyReserve* KeyReserve::active(const db::Connection& conn) {
    for (KeyReserve* r : reserves())
        if (&r->conn_ == &conn) return r;
    return nullptr;
}

void raiseCounter(db::Connection& conn, const QString& counter, int atLeast) {
    moveCounter(conn, counter, [atLeast](int current) {
        return current >= atLeast ? CounterMove{CounterMove::Keep}
                                  : CounterMove{CounterMove::Set, atLeast};
    });
}

QDateTime Server_Now(db::Connection& conn) {
    return conn
        .scalar(QStringLiteral("SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE"))
        .toDateTime();
}

}  // namespace vimbo
