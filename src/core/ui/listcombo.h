#pragma once
// A drop-down list refilled each time it opens: it tells when its list is
// about to open and when it closed, and keeps the chosen text across a refill.
#include <QComboBox>
#include <QSignalBlocker>

namespace vimbo::ui {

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

}  // namespace vimbo::ui
