#include "core/ui/sheetmodel.h"

namespace vimbo::ui {

void SheetModel::setSheet(const excel::Sheet* sheet) {
    beginResetModel();
    sheet_ = sheet;
    rows_ = sheet ? excel::dataRows(*sheet) : std::vector<excel::SheetRow>{};
    columns_ = sheet ? sheet->columnCount() : 0;
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!sheet_ || role != Qt::DisplayRole) return {};
    return sheet_->at(rows_[size_t(index.row())].index, index.column()).toText();
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return sheet_ ? sheet_->at(0, section).toText() : QVariant();
}

}  // namespace vimbo::ui
