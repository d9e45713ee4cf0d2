#pragma once
// Every walk due written, as the program's writer writes them, before a test
// measures or dumps what follows.
#include <gtest/gtest.h>

#include "core/money/balance.h"

namespace vimbo::test {

inline void writeEveryDueWalk(db::Connection& conn) {
    for (int round = 0; round < 100; ++round) {
        const std::vector<int> due = money::customersDue(conn);
        if (due.empty()) return;
        for (int c : due) money::writeDuePiece(conn, c, money::kDuePieceSlips);
    }
    ADD_FAILURE() << "what is due was not written";
}

}  // namespace vimbo::test
