#pragma once
// A titled group of radio buttons read and set by the position of the checked
// one, as other windows read a settings group back ("itemIndex", -1 when none).
#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace vimbo::ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
  public:
    explicit RadioGroup(QWidget* parent = nullptr) : QGroupBox(parent) {}
    int itemIndex() const;
    void setItemIndex(int index);
    QList<QRadioButton*> items() const;
};

}  // namespace vimbo::ui
