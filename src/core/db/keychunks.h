#pragma once
// Statements over a list of keys of any length: the keys go as parameters, a
// fixed number to a statement, so that each statement is prepared once and no
// key is ever spliced into the SQL text.
#include <QString>
#include <functional>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::db {

// "?, ?, ?" for n parameters.
QString placeholders(int n);

// Keys per statement of eachRowOfKeys.
inline constexpr int kKeysPerStatement = 50;

// Each row of sql (%1 stands for a list of kKeysPerStatement parameters, then
// the params of after) for the keys, a list at a time; a short list repeats
// its first key.
void eachRowOfKeys(Connection& conn, Transaction* tr, const QString& sql,
                   const std::vector<int>& keys, const Params& after,
                   const std::function<void(const Row&)>& each);

}  // namespace vimbo::db
