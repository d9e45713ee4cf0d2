#pragma once
// A fixture that writes slips and balances by hand (SQL, not the program's
// saves) leaves them marked for a walk, and every list that shows a
// receivable walks what is due first. Fixtures whose figures are meant as
// stored call this once their rows are in: the balances then stand as a
// standard walk left them, and nothing is due.
#include <QString>

#include "core/db/fbconnection.h"

namespace vimbo::test {

inline void standAsWalked(db::Connection& c) {
    c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_BAL = T28N1"));
    c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = NULL WHERE TOP_WALK_DUE IS NOT NULL"));
    c.execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"));
    c.execute(QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = 1"));
}

}  // namespace vimbo::test
