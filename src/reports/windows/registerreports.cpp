#include "reports/windows/registerreports.h"

namespace vimbo::reports {

void registerReportWindows() {}

}  // namespace vimbo::reports
