#pragma once
// Named buttons, labels and figure panels, as windows built in code make them:
// the object name is what tests and the grid settings find them by.
#include <QLabel>
#include <QPushButton>

#include "core/ui/windowshell.h"

namespace vimbo::ui {

inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A button with the hover emphasis.
inline QPushButton* hoverButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* b = button(parent, name, text);
    installHoverEmphasis(b, false);
    return b;
}

// A command of a window worked by its keys: it takes no focus and shows the
// hover emphasis.
inline QPushButton* commandButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* b = button(parent, name, text);
    b->setFocusPolicy(Qt::NoFocus);
    installHoverEmphasis(b, false);
    return b;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A sunken panel holding a figure.
inline QLabel* panel(QWidget* parent, const char* name) {
    auto* l = label(parent, name, QString());
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
}

}  // namespace vimbo::ui
