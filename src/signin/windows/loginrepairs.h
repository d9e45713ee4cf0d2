#pragma once
// Repairs and schema steps that run at every sign-in on databases of earlier
// releases. The settings-row step runs inside the login before it completes;
// the rest run after the login window has closed.
namespace vimbo {
class TDM1;
class TMain_Form;
}  // namespace vimbo

namespace vimbo::signin {

enum class RepairOutcome {
    Continue,     // go on
    StayInLogin,  // the login stays incomplete: its window open, so closing it ends the program
    EndProgram,   // a message has been shown; the program ends
};

// Inside the login, after the working date was read.
RepairOutcome runSettingsRowRepair(TDM1& dm);

// After the login window closed; applies what the repairs give the main
// window (company name, seal image).
RepairOutcome runLoginRepairs(TDM1& dm, TMain_Form& main);

// TMain_Form.Button8Click, started from the customer bulk-edit window: widens
// the text columns of an old database; when done the program ends.
void runTextColumnWidening(TDM1& dm, TMain_Form& main);

}  // namespace vimbo::signin
