#pragma once
// A number field's figure as the user types or pastes it, and as the saves
// read it: digits with grouping commas, a leading minus, up to two decimals
// (what ",0.##" shows on leaving), within the range of what the field holds
// (an amount by default; a quantity, a percentage). Full-width digits,
// commas, points and minus signs come in as their ASCII forms; nothing else
// gets in ("nan", "inf", "1e400"). Text set by code is not checked (Qt).
#include <QStyledItemDelegate>
#include <QValidator>
#include <initializer_list>

#include "core/numbers.h"

class QLineEdit;

namespace vimbo::ui {

class TypedFigure : public QValidator {
    Q_OBJECT
  public:
    explicit TypedFigure(QObject* parent, Measure measure = Measure::Amount)
        : QValidator(parent), measure_(measure) {}
    State validate(QString& input, int& pos) const override;
    Measure measure() const { return measure_; }

  private:
    Measure measure_;
};

// Each field (null ones skipped) gets a TypedFigure of its own.
void takeFiguresOnly(std::initializer_list<QLineEdit*> edits, Measure measure = Measure::Amount);

// A grid column typed as figures: its cells are edited in a field that
// takes the measure's figures only.
class FigureDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    FigureDelegate(Measure measure, QObject* parent)
        : QStyledItemDelegate(parent), measure_(measure) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

  private:
    Measure measure_;
};

}  // namespace vimbo::ui
