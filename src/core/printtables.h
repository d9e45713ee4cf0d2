#pragma once
#include <QString>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo {
class TDM1;
// Defines the columns of the data module's in-memory print tables.
void installPrintTables(TDM1& dm);

// The columns of a print table with fixed columns (kbmMemTable1 .. 3), in order;
// empty for the others, whose columns come with the prints that fill them.
std::vector<db::ColumnInfo> printTableColumns(const QString& table);

// The declared number of characters of a text column of those tables (0 for
// other columns); the tables do not enforce it, the fills cut to it.
int printTableTextSize(const QString& table, const QString& column);
}  // namespace vimbo
