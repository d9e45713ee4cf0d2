#pragma once
// The settings window (TConfig_Form) opened from a slip editor: the editor
// hands it the statement print box as it shows it and reads back, after the
// window closed, what the user left chosen there.
#include "core/ui/windowregistry.h"

namespace vimbo::ui {

struct SettingsPreset {
    bool directStatementPrint = false;  // cbPrint_Miri
};

struct SettingsOutcome {
    bool directStatementPrint = false;  // cbPrint_Miri
    int taxMode = -1;                   // RadioGroup12's item (1: tax-free business)
};

class SettingsWindow : public PresetTarget<SettingsPreset> {
  public:
    virtual SettingsOutcome settingsOutcome() const = 0;
};

}  // namespace vimbo::ui
