#pragma once
// The grid of the customer, product and address windows: a read-only table
// over a dataset that follows the dataset's current row, with an indicator
// column, a footer strip, a column chooser on the titles and local sorting.
#include <QFont>
#include <QFrame>
#include <QStringList>
#include <functional>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"

class QSortFilterProxyModel;
class QTableView;

namespace vimbo::ui {

class TkccxGrid : public QFrame {
    Q_OBJECT
    Q_PROPERTY(vimbo::db::Dataset* DataSource READ DataSource WRITE setDataSource)
  public:
    explicit TkccxGrid(QWidget* parent = nullptr);
    ~TkccxGrid() override;

    // The view's own columns (fields and titles). Without them, binding a data
    // source makes one column per field of the dataset, named after the field.
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    QStringList columns() const { return fields_; }

    db::Dataset* DataSource() const { return ds_; }
    void setDataSource(db::Dataset* dataset);

    QTableView* view() const { return view_; }

    // Row of the dataset shown in a row of the view, and the reverse.
    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;
    int currentViewRow() const;
    QString fieldAt(int column) const;
    int columnOf(const QString& field) const;

    // Per-cell colour and font while painting: row of the dataset, field.
    std::function<void(int row, const QString& field, QColor& fontColour, QFont& font)>
        getCellParams;
    // The text painted in a cell in place of the dataset's display text
    // (row of the dataset, field); exports keep the display text.
    std::function<void(int row, const QString& field, QString& text)> getCellText;

    // Sorts the rows already fetched, in memory; column -1 restores the
    // dataset's order.
    void sortLocally(int column, Qt::SortOrder order);
    int sortColumn() const;

    // Rows of the dataset the view does not show (a slip still being
    // written): hidden in the view, so the dataset's current row stays its
    // own; asked again whenever rows come, change or are sorted.
    void setRowShown(std::function<bool(int datasetRow)> shown);

    // Footer strip under the rows.
    void setFooterText(int column, const QString& text);
    QWidget* footer() const { return footer_; }

    // The height that shows this many whole rows under the whole titles, with
    // room for a sideways scroll bar and the footer where it is shown.
    int heightForRows(int rows) const;

    // Number of entries of the column chooser on the titles.
    static constexpr int kChooserEntries = 15;

  signals:
    void titleClicked(int column);
    void doubleClicked();
    // Keys the view did not use (the window's key handlers see them first).
    void keyPressed(QKeyEvent* event);
    void clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followDataset();
    void takeFieldsWhenOpen();
    void showChooser(const QPoint& pos);
    void viewRowChanged(int row);
    void hideRows();

    QTableView* view_;
    db::Dataset* ds_ = nullptr;
    db::DatasetModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QStringList fields_, titles_;
    bool ownColumns_ = false;
    QWidget* footer_ = nullptr;
    QStringList footerTexts_;
    QMetaObject::Connection dsConn_[5];
    std::function<bool(int)> rowShown_;
    QMetaObject::Connection selConn_;
    friend class FooterBar;
};

// The print marks of slip lists, T32LOGI ("거래인쇄", any printed form) and
// SAEGUM_PRINT ("세금인쇄", "1"), shown as a tick or nothing; any text the
// grid already puts in place of other cells stays.
void tickPrintMarks(TkccxGrid* grid);

}  // namespace vimbo::ui
