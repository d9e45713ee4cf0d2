#pragma once
// The sales windows in the window registry.
namespace vimbo::sales {
void registerSalesWindows();
}
