/*
 * Works out the checked position afresh from the direct child buttons on each call, storing no
 * index.
 */
#include "core/ui/radiogroup.h"

#include <QRadioButton>

namespace vimbo::ui {

QList<QRadioButton*> RadioGroup::items() const {
    return findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

int RadioGroup::itemIndex() const {
    const QList<QRadioButton*> l = items();
    for (int i = 0; i < l.size(); ++i)
        if (l[i]->isChecked()) return i;
    return -1;
}

void RadioGroup::setItemIndex(int index) {
    const QList<QRadioButton*> l = items();
    // An index out of range, -1 included, leaves the checked button as it is.
    if (index >= 0 && index < l.size()) l[index]->setChecked(true);
}

}  // namespace vimbo::ui
