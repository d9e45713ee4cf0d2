#pragma once
// Shows a dataset in a grid. Columns are the dataset's fields unless chosen.
// A dataset that is closed, released by a broken connection or gone shows no
// rows, and every question about a row or column outside it answers empty.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include "core/db/dataset.h"

namespace vimbo::db {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    // Shows only these fields, with these headers (empty: the field names).
    void setColumns(const QStringList& fields, const QStringList& headers = {});
    Dataset* dataset() const { return ds_; }
    QString fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    int sourceColumn(int column) const;
    void reset();
    QPointer<Dataset> ds_;
    QStringList fields_;
    QStringList headers_;
};

}  // namespace vimbo::db
