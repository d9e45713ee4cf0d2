/*
 * Exports a grid or a dataset to an .xlsx workbook. Grid_To_Excel picks a new file name, has
 * writeGridWorkbook fill the file while a wait window shows, then puts the returned text on the
 * clipboard and opens the file. Cells come from the dataset under the view's proxies where there
 * is one, else from the view's model. writeDatasetWorkbook takes a dataset without a grid and
 * reports failure by its result, where writeGridWorkbook throws.
 */
#include "core/ui/gridexcel.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStandardPaths>
#include <QTableView>

#include "core/db/datasetmodel.h"
#include "core/excel/sheetwriter.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"

namespace vimbo::ui {

namespace {

// Empty means no folder was set, and excelFolder() then falls back to the documents folder.
QString& folderOverride() {
    static QString f;
    return f;
}

db::DatasetModel* datasetModelOf(QAbstractItemModel* m) {
    while (auto* p = qobject_cast<QAbstractProxyModel*>(m)) m = p->sourceModel();
    return qobject_cast<db::DatasetModel*>(m);
}

// The view's row as a row of the model under its proxies.
int sourceRow(QAbstractItemModel* top, int row) {
    // Each proxy may sort or filter, so the index is mapped down one layer at a time; without a
    // proxy the row comes back unchanged.
    QModelIndex i = top->index(row, 0);
    QAbstractItemModel* m = top;
    while (auto* p = qobject_cast<QAbstractProxyModel*>(m)) {
        i = p->mapToSource(i);
        m = p->sourceModel();
    }
    return i.row();
}

// A file name part from a window title ("고객/업체 관리" → "고객_업체 관리").
QString safeName(QString name) {
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
            c.unicode() < 32)
            c = QLatin1Char('_');
    // Trimmed before the dots go, so " .list" becomes "list". A title of dots alone ends up empty
    // and takes the fallback name.
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Vimbo") : name.left(60);
}

QString windowName(QWidget* w) {
    if (!w) return {};
    QWidget* top = w->window();
    // A grid on a panel shown in the main window belongs to the panel's window.
    for (QWidget* p = w; p && p != top; p = p->parentWidget()) {
        // A panel carries its owning window in this property; the search runs upwards and the
        // nearest owner wins over the title of the window around it.
        const QVariant owner = p->property("subScreenOwner");
        if (auto* o = qobject_cast<QWidget*>(owner.value<QObject*>())) return o->windowTitle();
    }
    return top->windowTitle().isEmpty() ? top->objectName() : top->windowTitle();
}

}  // namespace

QString excelFolder() {
    // A folder that was set is returned as it is; only the documents folder is created when
    // missing.
    if (!folderOverride().isEmpty()) return folderOverride();
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath();
    QDir().mkpath(docs);
    return docs;
}

void setExcelFolder(const QString& folder) { folderOverride() = folder; }

QString newWorkbookPath(const QString& name) {
    const QString base = safeName(name) + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(excelFolder()).filePath(base + QStringLiteral(".xlsx"));
    // The time in the name goes down to seconds, so two exports within one second would collide:
    // the second gets "_2", a third "_3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(excelFolder()).filePath(base + QStringLiteral("_%1.xlsx").arg(n));
    return path;
}

void openWorkbook(const QString& path) {
    const auto& open = mainFormServices().openFile;
    // The message appears both when no opener is installed and when the opener returns false.
    if (open && open(path)) return;
    showMessage(QStringLiteral("[ 엑셀전환 ] 엑셀파일을 열 프로그램이 없습니다.\r\r저장한 파일: ") +
                    QDir::toNativeSeparators(path),
                QStringLiteral("엑셀전환"));
}

// The view must have a model; Grid_To_Excel checks that before calling. Everything is indexed by
// the column's place on screen, and logical[] leads back to the model's column.
QString writeGridWorkbook(QTableView* view, const QString& path) {
    QAbstractItemModel* model = view->model();
    QHeaderView* h = view->horizontalHeader();
    db::DatasetModel* dm = datasetModelOf(model);
    db::Dataset* ds = dm ? dm->dataset() : nullptr;

    // Columns in the grid's order, hidden ones too.
    const int n = h->count();
    // A field index of -1 marks a column the dataset has no field for: its title is written, its
    // cells stay empty and its kind stays Plain.
    std::vector<int> logical(static_cast<size_t>(n)), fieldIndex(static_cast<size_t>(n), -1);
    std::vector<excel::ColumnKind> kinds(static_cast<size_t>(n), excel::ColumnKind::Plain);
    QStringList titles;
    for (int i = 0; i < n; ++i) {
        const int c = h->logicalIndex(i);
        logical[size_t(i)] = c;
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (ds) {
            const int f = ds->fieldIndex(dm->fieldAt(c));
            fieldIndex[size_t(i)] = f;
            if (f >= 0) kinds[size_t(i)] = excel::kindOf(ds->columns()[size_t(f)]);
        }
    }

    excel::SheetWriter out(path, kinds);
    // Numbers keep the grid column's format ("#,##0", "#,##0.##").
    for (int i = 0; i < n; ++i)
        if (fieldIndex[size_t(i)] >= 0)
            out.setNumberFormat(i, excel::numberPicture(ds->displayFormat(dm->fieldAt(logical[size_t(i)]))));
    out.writeTitles(titles);
    QString clip = titles.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    std::vector<QVariant> values(static_cast<size_t>(n));
    QStringList texts;
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        // r counts rows as the view shows them, while valueAt wants the dataset's row; under a
        // sorting proxy view row 0 may be dataset row 7.
        const int src = ds ? sourceRow(model, r) : r;
        texts.clear();
        for (int i = 0; i < n; ++i) {
            QVariant v;
            if (ds)
                v = fieldIndex[size_t(i)] >= 0 ? ds->valueAt(src, fieldIndex[size_t(i)])
                                               : QVariant();
            else
                v = model->data(model->index(r, logical[size_t(i)]), Qt::EditRole);
            texts << excel::cellText(v, kinds[size_t(i)]);
            // Moved only after cellText has read it; the other way round the clipboard text would
            // lose the value.
            values[size_t(i)] = std::move(v);
        }
        out.writeRow(values);
        clip += texts.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        // True for r = 4095, 8191 and so on, that is after every 4096 rows. Pending repaints get
        // through, while clicks and keys wait until the export is over.
        if ((r & 4095) == 4095) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    out.close();
    if (ds && ds->isOpen() && !ds->isEmpty()) ds->last();
    return clip;
}

void Grid_To_Excel(TkccxGrid* grid) {
    if (grid) Grid_To_Excel(grid->view());
}

void Grid_To_Excel(QTableView* view) {
    if (!view || !view->model()) return;
    // The frame around the view is disabled as a whole when there is one, and its name and place
    // also serve to find the window title.
    QWidget* grid = qobject_cast<TkccxGrid*>(view->parentWidget());
    if (!grid) grid = view;
    TMain_Temp_Form wait(view->window());
    wait.RzLabel1->setText(QStringLiteral("잠시만 기다려주세요."));
    wait.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid stops repainting while its dataset moves.
    grid->setEnabled(false);
    QString path, clip;
    bool ok = true;
    try {
        path = newWorkbookPath(windowName(grid));
        clip = writeGridWorkbook(view, path);
    } catch (const std::exception&) {
        ok = false;
    }
    // Stands after the try block so that success and a caught failure both enable the grid again
    // and take back the one override cursor set above.
    grid->setEnabled(true);
    QApplication::restoreOverrideCursor();
    wait.close();
    if (!ok) {
        showMessage(QStringLiteral("자료 엑셀전환을 다시 해주시기 바랍니다.."), Icon::Warning);
        return;
    }
    // Reached only with a finished workbook, so a failed export leaves the clipboard as it was.
    QApplication::clipboard()->setText(clip);
    openWorkbook(path);
}

bool writeDatasetWorkbook(db::Dataset& ds, int n, const QString& path) {
    // Asking for 10 fields of a dataset with 6 writes 6; the loops below index columns() without a
    // further check.
    n = std::min(n, int(ds.columns().size()));
    std::vector<excel::ColumnKind> kinds;
    QStringList titles;
    for (int c = 0; c < n; ++c) {
        const db::ColumnInfo& info = ds.columns()[size_t(c)];
        kinds.push_back(excel::kindOf(info));
        const QString label = ds.displayLabel(info.name);
        titles << (label.isEmpty() ? info.name : label);
    }
    try {
        excel::SheetWriter out(path, kinds);
        for (int c = 0; c < n; ++c)
            out.setNumberFormat(c, excel::numberPicture(ds.displayFormat(ds.columns()[size_t(c)].name)));
        out.writeTitles(titles);
        std::vector<QVariant> values(static_cast<size_t>(n));
        for (int r = 0; r < ds.rowCount(); ++r) {
            for (int c = 0; c < n; ++c) values[size_t(c)] = ds.valueAt(r, c);
            out.writeRow(values);
        }
        out.close();
    } catch (const excel::WriteError&) {
        return false;
    }
    if (!ds.isEmpty()) ds.first();
    return true;
}

}  // namespace vimbo::ui
