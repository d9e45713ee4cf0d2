#include "core/rowhooks.h"

#include "core/dm1.h"

namespace vimbo {

void installRowHooks(TDM1& dm) { Q_UNUSED(dm); }

}  // namespace vimbo
