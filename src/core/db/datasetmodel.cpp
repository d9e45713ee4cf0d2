/*
 * Presents a dataset to Qt views as a table and keeps no cell values of its own. The dataset's
 * signals become model signals, and the views answer them by asking for counts and cells again. A
 * cell request checks the row, then maps the view column to a dataset column through the chosen
 * fields before it reads the value. The dataset is held weakly, so each path tests for its absence
 * first.
 */
#include "core/db/datasetmodel.h"

namespace vimbo::db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), ds_(dataset) {
    connect(ds_, &Dataset::rowsReset, this, &DatasetModel::reset);
    // Views and proxies drop their rows before anything paints again.
    connect(ds_, &Dataset::released, this, &DatasetModel::reset);
    // Qt clears a QPointer before it emits destroyed, so views asking again after this reset find
    // ds_ null and no rows.
    connect(ds_, &QObject::destroyed, this, &DatasetModel::reset);
    connect(ds_, &Dataset::rowUpdated, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds_, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(ds_, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
}

void DatasetModel::reset() {
    beginResetModel();
    endResetModel();
}

// A full reset, since the column count and the meaning of each column change together. With fields
// {"B"}, view column 0 reads fieldIndex("B") of the dataset.
void DatasetModel::setColumns(const QStringList& fields, const QStringList& headers) {
    beginResetModel();
    fields_ = fields;
    headers_ = headers;
    endResetModel();
}

QString DatasetModel::fieldAt(int column) const {
    if (column < 0) return {};
    if (!fields_.isEmpty()) return fields_.value(column);
    return ds_ ? ds_->fieldNames().value(column) : QString();
}

int DatasetModel::sourceColumn(int column) const {
    if (!ds_ || column < 0 || column >= columnCount()) return -1;
    if (fields_.isEmpty()) return column;
    return ds_->fieldIndex(fields_.value(column));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of a cell, and a table has none.
    return parent.isValid() || !ds_ || !ds_->isOpen() ? 0 : ds_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!fields_.isEmpty()) return int(fields_.size());
    return ds_ ? int(ds_->columns().size()) : 0;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    int c = sourceColumn(index.column());
    if (c < 0) return {};
    if (role == Qt::DisplayRole) return ds_->displayTextAt(index.row(), c);
    if (role == Qt::EditRole) return ds_->valueAt(index.row(), c);
    if (role == Qt::TextAlignmentRole) {
        QVariant v = ds_->valueAt(index.row(), c);
        // The type is taken from each value, not from the column, so a null in a numeric column
        // gets no alignment.
        int t = v.metaType().id();
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (section < 0 || section >= columnCount()) return {};
    if (section < headers_.size() && !headers_[section].isEmpty()) return headers_[section];
    return fieldAt(section);
}

}  // namespace vimbo::db
