#pragma once
// Every window of the program in the window registry: the program and the
// tests that open every window share one list.

namespace vimbo {

void registerAllWindows();

}  // namespace vimbo
