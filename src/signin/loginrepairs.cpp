#include "signin/loginrepairs.h"

#include "core/dm1.h"
#include "core/mainform/mainform.h"

namespace vimbo::signin {

// A fresh database already has the newest layout; the conversions of older
// databases are added here.
RepairOutcome runSettingsRowRepair(TDM1&) { return RepairOutcome::Continue; }

RepairOutcome runLoginRepairs(TDM1&, TMain_Form&) { return RepairOutcome::Continue; }

}  // namespace vimbo::signin
