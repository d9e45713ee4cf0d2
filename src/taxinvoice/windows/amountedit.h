#pragma once
// An amount box of the invoice forms: shown ",0.##;-,0.##" while not being
// typed in; entering it drops the format (unless told to keep it), empties a
// 0 and selects the text; leaving it restores the format. An empty box has no
// value, which the amount rules tell apart from 0. Only numbers are taken:
// digits, one minus sign in front, one decimal point and two decimals, within
// the range of amounts (or of the measure set).
#include <QLineEdit>
#include <optional>

#include "core/numbers.h"

namespace vimbo::taxinvoice {

class AmountEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AmountEdit(QWidget* parent = nullptr);

    // The value the box shows; nullopt when it is empty.
    std::optional<double> amount() const;
    double value() const { return amount().value_or(0); }
    // Shows a value (formatted unless the box is being typed in); nullopt empties it.
    void setAmount(std::optional<double> value);
    // Entering keeps the display format (the paper purchase form's supply,
    // VAT and total boxes).
    void setKeepFormatOnEntry(bool keep) { keepFormat_ = keep; }
    // The range of what the box holds: a quantity box takes the quantities'.
    void setMeasure(Measure measure);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool keepFormat_ = false;
};

}  // namespace vimbo::taxinvoice
