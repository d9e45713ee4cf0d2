#pragma once
// A number field's figure as the user types or pastes it, and as the saves
// read it: digits with grouping commas, a leading minus, up to two decimals
// (what ",0.##" shows on leaving), no more than fifteen whole digits.
// Full-width digits, commas, points and minus signs come in as their ASCII
// forms; nothing else gets in ("nan", "inf", "1e400"). Text set by code is
// not checked (Qt).
#include <QValidator>
#include <initializer_list>

class QLineEdit;

namespace vimbo::ui {

class TypedFigure : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Each field (null ones skipped) gets a TypedFigure of its own.
void takeFiguresOnly(std::initializer_list<QLineEdit*> edits);

}  // namespace vimbo::ui
