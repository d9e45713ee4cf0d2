/*
 * Previews a spreadsheet's first sheet in a grid that cannot be edited. readSheetForPreview reads
 * the file and hands the sheet to its caller, setSheet points the model at it, and the grid and
 * frozen columns built by addSheetPreview draw from that model. The model keeps only a plain
 * pointer, so the sheet must outlive its use there: pass another sheet or null to setSheet before
 * freeing it.
 */
#include "core/ui/sheetmodel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QTableView>

#include "core/messages.h"
#include "core/ui/frozencolumns.h"

namespace vimbo::ui {

void SheetModel::setSheet(const excel::Sheet* sheet) {
    beginResetModel();
    sheet_ = sheet;
    rows_ = sheet ? excel::dataRows(*sheet) : std::vector<excel::SheetRow>{};
    columns_ = sheet ? sheet->columnCount() : 0;
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a table, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!sheet_ || role != Qt::DisplayRole) return {};
    // The grid row is a position in rows_, and the entry's index is the row in the sheet: with
    // index 1 in the first entry, grid row 0 reads sheet row 1.
    return sheet_->at(rows_[size_t(index.row())].index, index.column()).toText();
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Numbers the shown rows from 1, whatever their rows in the sheet.
    if (o == Qt::Vertical) return section + 1;
    // Sheet row 0 supplies the column titles.
    return sheet_ ? sheet_->at(0, section).toText() : QVariant();
}

SheetPreview addSheetPreview(QWidget* owner, QBoxLayout* tools, QBoxLayout* page) {
    SheetPreview p;
    p.count = new QLabel(QStringLiteral("0 건"), owner);
    p.count->setObjectName(QStringLiteral("RzPanel_Count"));
    p.count->setFrameShape(QFrame::Panel);
    p.count->setFrameShadow(QFrame::Sunken);
    p.count->setMinimumWidth(90);
    p.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tools->addWidget(new QLabel(QStringLiteral("검색수"), owner));
    tools->addWidget(p.count);

    p.model = new SheetModel(owner);
    p.grid = new QTableView(owner);
    p.grid->setObjectName(QStringLiteral("DBGridEh1"));
    p.grid->setModel(p.model);
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    page->addWidget(p.grid, 1);
    // A second view over the same model on the grid's left edge, so the
    // first columns stay when the grid scrolls sideways.
    p.frozen = new FrozenColumns(p.grid, 5);
    return p;
}

// Returns null when reading throws a standard exception, after the user has been told; callers
// need no message of their own.
std::unique_ptr<excel::Sheet> readSheetForPreview(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<excel::Sheet> sheet;
    QString why;
    try {
        sheet = std::make_unique<excel::Sheet>(excel::readFirstSheet(path));
    } catch (const std::exception& e) {
        why = userText(e);
    }
    // Restored before the message, which would otherwise stand under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!sheet)
        showMessage(
            QStringLiteral("[ 자료읽기에러 ] 엑셀파일의 자료구조에 문제가 있습니다. 다시한번 "
                           "엑셀파일 타이틀제목을 확인하시기 바랍니다..\r\r") +
                why,
            QStringLiteral("자료에러"), Icon::Information);
    return sheet;
}

}  // namespace vimbo::ui
