#pragma once
// Puts the customer window into the window registry:
//   "Main_GoGaek_Form"  args "mode": "Main_JunPu_Form" (or "slip") for slip
//                       mode, anything else customer mode. Prepares the shared
//                       datasets and returns the window, never shown itself:
//                       embed its SUB_RzPanel1 (ui::embedSubScreen).
//   "TGo_GR_SH_Form"    the trade-condition search (a dialog to exec).
namespace vimbo::customers {

void registerHubWindows();

}  // namespace vimbo::customers
