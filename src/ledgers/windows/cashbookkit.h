#pragma once
// Small pieces the cash-book windows share: named buttons and labels, a combo
// box that tells when its list is about to open, and key tests.
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace vimbo::ledgers::cashbook {

inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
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

inline bool plainKey(const QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Lists refilled each time they open.
class ListCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit ListCombo(QWidget* parent, const char* name, bool editable = false)
        : QComboBox(parent) {
        setObjectName(QString::fromLatin1(name));
        setEditable(editable);
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override {
        emit aboutToOpen();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        emit closedUp();
    }
    // A list closed with nothing chosen takes its first entry.
    void takeFirstWhenClosedEmpty() {
        connect(this, &ListCombo::closedUp, this, [this] {
            if (currentIndex() < 0 && count() > 0) setCurrentIndex(0);
        });
    }
    // Replaces the entries and keeps the text shown.
    void setEntries(const QStringList& entries) {
        const QSignalBlocker b(this);
        const QString text = currentText();
        clear();
        addItems(entries);
        if (isEditable())
            setEditText(text);
        else
            setCurrentIndex(findText(text));
    }

  signals:
    void aboutToOpen();
    void closedUp();
};

}  // namespace vimbo::ledgers::cashbook
