#pragma once
// The totals windows of the summary reports, registered at start-up under
// their form names; the main window's menu opens them (TMain_Form::openTotals).
namespace vimbo::reports {

void registerReportWindows();

}  // namespace vimbo::reports
