#include "core/changes.h"

#include <QSet>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/db/fbconnection.h"

namespace vimbo {

ChangeNotifier& changes() {
    static ChangeNotifier notifier;
    return notifier;
}

void afterCommit(db::Transaction& tr, std::function<void()> tell) { tr.onCommit(std::move(tell)); }

namespace {

// What one transaction announces: the keys of each kind in the order first
// announced, or "all" (-1).
struct Pending {
    std::array<QList<int>, 3> keys;
    std::array<QSet<int>, 3> seen;
    std::array<bool, 3> all{};
};

std::mutex pendingMutex;
// The pending set lives in the transaction's commit action; a rollback or the
// transaction's end drops the action and with it the set, so a later
// transaction at the same address starts afresh.
std::unordered_map<const db::Transaction*, std::weak_ptr<Pending>> pendingByTransaction;

void tell(const Pending& p) {
    ChangeNotifier& n = changes();
    auto each = [&](Change kind, auto signal) {
        const size_t i = size_t(kind);
        if (p.all[i]) {
            emit(n.*signal)(-1);
            return;
        }
        for (int key : p.keys[i]) emit(n.*signal)(key);
    };
    each(Change::Customer, &ChangeNotifier::customerChanged);
    each(Change::Slips, &ChangeNotifier::slipsChanged);
    each(Change::Product, &ChangeNotifier::productChanged);
}

}  // namespace

void announceAfterCommit(db::Transaction& tr, Change what, int key) {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(pendingMutex);
        std::weak_ptr<Pending>& slot = pendingByTransaction[&tr];
        pending = slot.lock();
        if (!pending) {
            if (pendingByTransaction.size() > 64)
                std::erase_if(pendingByTransaction, [](const auto& e) { return e.second.expired(); });
            pending = std::make_shared<Pending>();
            pendingByTransaction[&tr] = pending;
            const db::Transaction* key = &tr;
            tr.onCommit([pending, key] {
                {
                    std::lock_guard lock(pendingMutex);
                    auto it = pendingByTransaction.find(key);
                    if (it != pendingByTransaction.end() && it->second.lock() == pending)
                        pendingByTransaction.erase(it);
                }
                tell(*pending);
            });
        }
    }
    const size_t i = size_t(what);
    if (key < 0)
        pending->all[i] = true;
    else if (!pending->all[i] && !pending->seen[i].contains(key)) {
        pending->seen[i].insert(key);
        pending->keys[i].append(key);
    }
}

}  // namespace vimbo
