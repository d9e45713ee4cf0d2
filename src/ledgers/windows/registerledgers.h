#pragma once
namespace vimbo::ledgers {
// Registers the windows of collections, ledgers and the cash book.
void registerLedgerWindows();
}  // namespace vimbo::ledgers
