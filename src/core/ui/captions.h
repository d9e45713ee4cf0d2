#pragma once
// Label captions an installation gives its windows, kept per PC in
// VOSK_User.INI: section = the window's name, key = the label's name.
#include <QString>

class QLabel;
class QWidget;

namespace vimbo::ui {

QString userCaptionFile();

// Every named label of the window, and of its content panel while that is
// shown in the main window, takes its stored caption; its current caption is
// the default.
void applyUserCaptions(QWidget* window);

// A double-click on the label runs the main window's caption editor entry
// (administrators only); when the editor ran, the label shows the caption it
// confirmed.
void enableCaptionEditing(QLabel* label);

}  // namespace vimbo::ui
