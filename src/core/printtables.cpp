#include "core/printtables.h"

#include "core/dm1.h"

namespace vimbo {

void installPrintTables(TDM1& dm) { Q_UNUSED(dm); }

}  // namespace vimbo
