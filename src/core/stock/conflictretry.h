#pragma once
// Runs a unit of work in its own transaction and runs it again from the start
// when the engine reports that another PC holds or has just changed a row it
// touches. Every attempt reads afresh, so no other PC's change is written over.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <type_traits>
#include <utility>

#include "core/dberror.h"
#include "core/fbconnection.h"

namespace vimbo::stock {

// Two PCs on one row meet again and again only briefly; a row held for long
// (each wait ends after the lock timeout) gives up after about a minute.
inline constexpr int kConflictAttempts = 200;
inline constexpr qint64 kConflictGiveUpMs = 60000;

template <class Work>
auto runWithConflictRetry(db::Connection& conn, Work&& work)
    -> decltype(work(std::declval<db::Transaction&>())) {
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        auto tr = conn.begin();
        try {
            if constexpr (std::is_void_v<decltype(work(*tr))>) {
                work(*tr);
                tr->commit();
                return;
            } else {
                auto result = work(*tr);
                tr->commit();
                return result;
            }
        } catch (const db::UpdateConflictError&) {
            tr->rollback();
            if (attempt >= kConflictAttempts || clock.elapsed() > kConflictGiveUpMs) throw;
            // A short random pause keeps two PCs from meeting again at once.
            QThread::usleep(QRandomGenerator::global()->bounded(200u, 2000u));
        }
    }
}

}  // namespace vimbo::stock
