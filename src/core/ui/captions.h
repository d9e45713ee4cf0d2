#pragma once
// Label captions an installation gives its windows, kept per PC in
// VOSK_User.INI: section = the window's name, key = the label's name.
#include <QString>
#include <memory>
#include <vector>

#include "core/shownnames.h"

class QLabel;
class QWidget;

namespace vimbo::ui {

// A column a window shows and the widget (a label, a group box, a check box)
// whose caption names it there.
struct CaptionedColumn {
    const char* table;
    const char* column;
    const char* widget;  // object name below the window
};
// The caption a widget shows, as a refusal names its item: a label's or
// check box's text, a group box's title, without a leading "*".
QString captionText(const QWidget* widget);
// The window's captions of its columns for as long as the result lives
// (WindowCaptions): each read from its widget when a refusal names it.
// Columns whose widget the window lacks keep the shared titles.
std::unique_ptr<WindowCaptions> windowCaptions(QWidget* window,
                                               const std::vector<CaptionedColumn>& columns);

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
