#pragma once
// What the cash-book windows share: named buttons, labels and panels, the
// refilled list and key tests.
#include <QComboBox>
#include <QKeyEvent>

#include "core/ui/listcombo.h"
#include "core/ui/namedwidgets.h"

namespace vimbo::ledgers::cashbook {

using ui::button;
using ui::label;
using ui::ListCombo;
using ui::panel;

inline bool plainKey(const QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace vimbo::ledgers::cashbook
