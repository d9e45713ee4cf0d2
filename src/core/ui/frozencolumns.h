#pragma once
// The first columns of a grid kept in view while the rest scroll sideways: a
// second view over the same model and selection laid over the grid's left
// edge, named after the grid with "_Frozen".
#include <QObject>

class QTableView;

namespace vimbo::ui {

class TkccxGrid;

class FrozenColumns : public QObject {
  public:
    FrozenColumns(TkccxGrid* grid, int columns);
    FrozenColumns(QTableView* main, int columns);
    QTableView* view() const { return frozen_; }
    // Lays the view over the grid again (after a fill or a column change).
    void place();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTableView* main_;
    QTableView* frozen_;
    int columns_;
};

}  // namespace vimbo::ui
