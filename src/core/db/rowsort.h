#pragma once
// Orders fetched rows in memory as the engine's ORDER BY would. The engine
// sorts whole selected rows, which for a wide list costs more than reading
// them; where the order ends in a unique key, sorting here gives the very same
// order.
#include <string_view>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::db {

// Ascending on each column in turn, NULL first: numbers by value, date-times
// by date and time, text by its cp949 bytes padded with blanks, as the engine
// compares them. Returns false and leaves the rows as they were when a text
// has no exact cp949 form (it was read from invalid bytes): order those in the
// statement then. Throws std::invalid_argument for a column of another kind.
bool orderRows(QueryResult& result, const std::vector<int>& columns);

// Two texts' cp949 bytes in the engine's order: the shorter one counts as
// followed by blanks. Negative, 0 or positive.
int compareBlankPadded(std::string_view a, std::string_view b);

}  // namespace vimbo::db
