#pragma once
// A workbook's first sheet shown in a grid before an import: its data rows
// under its title row, read-only.
#include <vector>

#include <QAbstractTableModel>

#include "core/excel/excelreader.h"

namespace vimbo::ui {

class SheetModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;
    // The sheet stays the caller's; nullptr empties the grid.
    void setSheet(const excel::Sheet* sheet);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    const excel::Sheet* sheet_ = nullptr;
    std::vector<excel::SheetRow> rows_;
    int columns_ = 0;
};

}  // namespace vimbo::ui
