#pragma once
namespace vimbo {
class TDM1;
// Defines the columns of the data module's in-memory print tables.
void installPrintTables(TDM1& dm);
}  // namespace vimbo
