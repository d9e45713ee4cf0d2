#pragma once
// A grid's rows to an .xlsx workbook: titles in row 1 in the grid's column
// order (hidden columns included), then every row in the order the grid shows
// it. The workbook is a new file in the user's documents folder, named after
// the window with the date and time, opened with the desktop's program; the
// tab-separated text also goes to the clipboard.
#include <QString>

class QTableView;
class QWidget;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ui {

class TkccxGrid;

void Grid_To_Excel(QTableView* grid);
void Grid_To_Excel(TkccxGrid* grid);

// The first n fields of a dataset, display labels (else field names) in
// row 1; the dataset ends on its first row. False when no workbook could be
// written (the caller's message).
bool writeDatasetWorkbook(db::Dataset& dataset, int n, const QString& path);

// Writes the grid's workbook to path and returns the clipboard text; throws
// on failure. The grid's dataset ends on its last row.
QString writeGridWorkbook(QTableView* grid, const QString& path);

// Where new workbooks go (the documents folder unless set) and their name.
QString excelFolder();
void setExcelFolder(const QString& folder);
QString newWorkbookPath(const QString& name);

// Opens a written workbook with the desktop's program; without one a message
// names the file.
void openWorkbook(const QString& path);

}  // namespace vimbo::ui
