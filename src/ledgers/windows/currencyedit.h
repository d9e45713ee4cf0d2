#pragma once
// An amount field of the collection dialog: shown ",0.##" while not being
// typed in; entering it drops the format, shows a 0 as empty text and selects
// everything; leaving it turns empty text into 0. A blank counts as 0.
#include <QDoubleSpinBox>

namespace vimbo::ledgers {

class CurrencyEdit : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool typing_ = false;
};

// A side's total: read-only, whole won "#,###".
class WonTotalEdit : public QDoubleSpinBox {
    Q_OBJECT
  public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override;
};

}  // namespace vimbo::ledgers
