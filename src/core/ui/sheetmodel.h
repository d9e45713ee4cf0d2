#pragma once
// A workbook's first sheet shown in a grid before an import: its data rows
// under its title row, read-only.
#include <QAbstractTableModel>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QTableView;

#include "core/excel/excelreader.h"

namespace vimbo::ui {

class FrozenColumns;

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

// The import windows' preview: "검색수" with its count panel `RzPanel_Count`
// appended to `tools`, then the grid `DBGridEh1` over a SheetModel, its first
// five columns kept in view, appended to `page`.
struct SheetPreview {
    QLabel* count = nullptr;
    QTableView* grid = nullptr;
    SheetModel* model = nullptr;
    FrozenColumns* frozen = nullptr;
};
SheetPreview addSheetPreview(QWidget* owner, QBoxLayout* tools, QBoxLayout* page);

// Reads a workbook for a preview under the wait cursor. One that cannot be
// read gives the read-error box ("자료에러") followed by the file and the
// reason, and nullptr.
std::unique_ptr<excel::Sheet> readSheetForPreview(const QString& path);

}  // namespace vimbo::ui
