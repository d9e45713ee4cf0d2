#pragma once
// The data module's handlers that every dataset over a table runs: new-row keys
// and defaults, before-post derivations and audit stamps.
namespace vimbo {

class TDM1;

// Wires the hooks of DM1's datasets; called once when the data module is made.
void installRowHooks(TDM1& dm);

}  // namespace vimbo
