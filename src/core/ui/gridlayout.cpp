/*
 * Stores and restores how the grids of a window look: column order, width and visibility. There
 * are two stores: one ini file with a section for each window and grid, and JSON files in a folder
 * per login, which also hold titles and display formats. dataGrids() picks the grids, gridName()
 * and gridColumnField() give the names under which states are saved and found again, and
 * applyColumns() puts states from either store on the header. Restoring waits through
 * whenColumns() while a grid has no columns yet. Grid_Layout_Load also sets colours and the
 * compact row heights.
 */
#include "core/ui/gridlayout.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTableView>
#include <algorithm>
#include <map>
#include <memory>

#include "core/db/datasetmodel.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/subscreen.h"

namespace vimbo::ui {

namespace {

// Set by embedSubScreen on a window's content panel: the window that owns it.
const char* const kPanelOwner = "subScreenOwner";
// The grid of this name keeps its row height in compact mode; its column header still shrinks.
const QString kCompactExempt = QStringLiteral("ehDG_JP");

// The defaults mean "not stored": position -1 keeps the column's current place, and width 0 leaves
// its width alone.
struct ColumnState {
    int position = -1;
    int width = 0;
    bool visible = true;
};

db::DatasetModel* datasetModel(QAbstractItemModel* model) {
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) model = proxy->sourceModel();
    return qobject_cast<db::DatasetModel*>(model);
}

// True when view belongs to root's window: no other window and no other
// window's content panel lies between them.
bool ownedBy(QWidget* view, QWidget* root, QWidget* window) {
    // Starts at the view's parent and stops at root, so root itself is not tested. That matters
    // when root is the window, for which isWindow() may be true.
    for (QWidget* w = view->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (w->isWindow()) return false;
        const QVariant owner = w->property(kPanelOwner);
        // A panel owned by this same window is let through; one owned by another window makes the
        // grid that window's business.
        if (owner.isValid() && owner.value<QObject*>() != window) return false;
    }
    return true;
}

// Names both the ini section and the CFG file, so renaming a window or grid object cuts it off
// from its stored layout.
QString sectionOf(QWidget* window, QTableView* view) {
    return window->objectName() + QLatin1Char('_') + gridName(view);
}

QString keyOf(QTableView* view, int column) {
    return gridName(view) + QLatin1Char('.') + gridColumnField(view, column);
}

// Width of a column, also while it is hidden.
int columnWidth(QHeaderView* h, int column) {
    // A hidden section reports size 0, so it is shown for a moment to read its real width. Signals
    // are blocked meanwhile so that nothing reacts to the change, and the earlier blocking state
    // is put back.
    if (!h->isSectionHidden(column)) return h->sectionSize(column);
    const bool blocked = h->blockSignals(true);
    h->showSection(column);
    const int width = h->sectionSize(column);
    h->hideSection(column);
    h->blockSignals(blocked);
    return width;
}

// Puts stored states on the columns that have one; the others keep their
// design. Then orders all columns by position (stored, else the current one).
void applyColumns(QTableView* view, const std::map<int, ColumnState>& states) {
    QHeaderView* h = view->horizontalHeader();
    struct Place {
        int position, logical;
        bool stored;
    };
    std::vector<Place> places;
    for (int c = 0; c < h->count(); ++c) {
        auto it = states.find(c);
        if (it == states.end()) {
            places.push_back({h->visualIndex(c), c, false});
            continue;
        }
        const ColumnState& s = it->second;
        // The column is shown before it is sized, and the stored visibility is applied after that,
        // so a hidden column keeps its stored width for when it is shown again.
        if (s.width > 0) {
            if (h->isSectionHidden(c)) h->showSection(c);
            h->resizeSection(c, s.width);
        }
        h->setSectionHidden(c, !s.visible);
        places.push_back({s.position >= 0 ? s.position : h->visualIndex(c), c, s.position >= 0});
    }
    // A stored position wins a tie with a column that kept its design place.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        // With A, B, C at 0, 1, 2 and only C stored, at position 0, both A and C claim 0; C goes
        // first and the order becomes C, A, B.
        if (a.position != b.position) return a.position < b.position;
        return a.stored && !b.stored;
    });
    // Fills the places from left to right, so columns before i are settled and are not disturbed
    // by later moves. Stored positions only give an order: 0, 5, 9 end up as 0, 1, 2. The current
    // place is read anew each time because earlier moves shift it.
    for (int i = 0; i < int(places.size()); ++i) {
        const int from = h->visualIndex(places[size_t(i)].logical);
        if (from != i) h->moveSection(from, i);
    }
}

// Runs fn now when the grid has columns, else once when it first gets them
// (a grid whose columns come from its dataset's fields when it opens).
void whenColumns(QTableView* view, std::function<void()> fn) {
    QHeaderView* h = view->horizontalHeader();
    if (h->count() > 0) {
        fn();
        return;
    }
    // The handler has to know its own connection, which exists only once connect() has returned;
    // the shared pointer lets it read the connection later.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(h, &QHeaderView::sectionCountChanged, view,
                             [conn, fn = std::move(fn)](int, int now) {
                                 // A header that was merely emptied does not count, and the wait
                                 // goes on.
                                 if (now <= 0) return;
                                 // Disconnected before fn runs, because fn may itself replace the
                                 // columns and so change the count, which would start it again.
                                 QObject::disconnect(*conn);
                                 fn();
                             });
}

void restoreFromIni(QTableView* view, const IniFile& ini, const QString& section) {
    if (!ini.sectionExists(section)) return;
    std::map<int, ColumnState> states;
    QHeaderView* h = view->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        const QString key = keyOf(view, c);
        if (!ini.valueExists(section, key)) continue;
        const QStringList parts = ini.readString(section, key).split(QLatin1Char(','));
        // Only the first four values matter: "2,80,1,0,0,0,0,0,0" puts the column at position 2,
        // 80 wide and hidden. A shorter entry, or one with a non-number among the four, is passed
        // over and the column keeps its design.
        if (parts.size() < 4) continue;
        bool ok[4];
        const int pos = parts[0].trimmed().toInt(&ok[0]);
        const int width = parts[1].trimmed().toInt(&ok[1]);
        parts[2].trimmed().toInt(&ok[2]);
        const int visible = parts[3].trimmed().toInt(&ok[3]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) continue;
        states[c] = {pos, width, visible != 0};
    }
    applyColumns(view, states);
}

bool compactGridsWanted() {
    if (!DM1) return false;
    db::Dataset* cfg = DM1->dataset(QStringLiteral("CONFIG1_Query1"));
    // The setting is asked for only once its dataset is open; until then grids keep their normal
    // heights.
    if (!cfg || !cfg->isOpen()) return false;
    return settings::compactGrids();
}

void styleGrid(QTableView* view, const QString& name, bool compact, int scheme) {
    QHeaderView* h = view->horizontalHeader();
    // Movable and resizable columns, the current cell highlighted, lines to
    // the bottom.
    h->setSectionsMovable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    view->setShowGrid(true);
    view->setAlternatingRowColors(true);
    const GridColours colours = gridColours(scheme);
    QPalette p = view->palette();
    p.setColor(QPalette::AlternateBase,
               QColor(colours.evenRow[0], colours.evenRow[1], colours.evenRow[2]));
    view->setPalette(p);
    // A negative first component means the scheme has no header colour, and the headers keep their
    // palette.
    if (colours.fixed[0] >= 0) {
        const QColor fixed(colours.fixed[0], colours.fixed[1], colours.fixed[2]);
        for (QHeaderView* header : {h, view->verticalHeader()}) {
            QPalette hp = header->palette();
            hp.setColor(QPalette::Button, fixed);
            hp.setColor(QPalette::Window, fixed);
            header->setPalette(hp);
        }
    }
    if (compact) {
        h->setMinimumHeight(0);
        h->setFixedHeight(11);
        if (name != kCompactExempt) {
            // The minimum comes down first; a larger one could hold the rows above 15 pixels.
            view->verticalHeader()->setMinimumSectionSize(1);
            view->verticalHeader()->setDefaultSectionSize(15);
        }
    }
}

// Needs a view with a model. Width goes through columnWidth() so that a hidden column is saved
// with its real width instead of 0.
QJsonObject columnJson(QTableView* view, int c) {
    QHeaderView* h = view->horizontalHeader();
    QJsonObject o;
    o[QStringLiteral("field")] = gridColumnField(view, c);
    o[QStringLiteral("title")] = view->model()->headerData(c, Qt::Horizontal).toString();
    o[QStringLiteral("width")] = columnWidth(h, c);
    o[QStringLiteral("position")] = h->visualIndex(c);
    o[QStringLiteral("visible")] = !h->isSectionHidden(c);
    if (db::DatasetModel* m = datasetModel(view->model()))
        o[QStringLiteral("format")] = m->dataset()->displayFormat(gridColumnField(view, c));
    return o;
}

// Works in two passes: the first rebuilds the column list from the file, the second places and
// sizes the columns. Over a model that is not a dataset's only the second applies.
void restoreFromCfg(QTableView* view, const QJsonArray& columns) {
    db::DatasetModel* m = datasetModel(view->model());
    if (m) {
        // The file's column list replaces the grid's.
        QStringList fields, titles;
        for (const QJsonValue& v : columns) {
            const QJsonObject o = v.toObject();
            const QString field = o.value(QStringLiteral("field")).toString();
            if (field.isEmpty()) continue;
            // Fields can be checked only while the dataset is open; a closed one takes the file's
            // names as they are.
            if (m->dataset()->isOpen() && !m->dataset()->hasField(field)) continue;
            fields << field;
            titles << o.value(QStringLiteral("title")).toString();
            const QString format = o.value(QStringLiteral("format")).toString();
            if (!format.isEmpty()) m->dataset()->setDisplayFormat(field, format);
        }
        // When no entry is usable the grid keeps its own columns, instead of ending up with none.
        if (fields.isEmpty()) return;
        if (auto* grid = qobject_cast<TkccxGrid*>(view->parentWidget()))
            grid->setColumns(fields, titles);
        else
            m->setColumns(fields, titles);
    }
    // Built after setColumns, since the states are keyed by column number and the numbers now
    // refer to the new list.
    std::map<int, ColumnState> states;
    for (const QJsonValue& v : columns) {
        const QJsonObject o = v.toObject();
        const QString field = o.value(QStringLiteral("field")).toString();
        for (int c = 0; c < view->horizontalHeader()->count(); ++c)
            if (gridColumnField(view, c).compare(field, Qt::CaseInsensitive) == 0) {
                // A value missing from the file falls back to the "not stored" default, and a
                // column without a visibility entry is shown. A field the grid lacks gets no
                // state.
                states[c] = {o.value(QStringLiteral("position")).toInt(-1),
                             o.value(QStringLiteral("width")).toInt(0),
                             o.value(QStringLiteral("visible")).toBool(true)};
                break;
            }
    }
    applyColumns(view, states);
}

}  // namespace

// One file for all logins, unlike the CFG files. The name is appended directly, so the program
// folder's path has to end with a separator.
QString gridLayoutFile() { return ProgramFolder::path() + QStringLiteral("V_22_ehGird.Ini"); }

GridColours gridColours(int scheme) {
    switch (scheme) {
        case 1:
        case 2:
            return {{230, 230, 230}, {219, 219, 219}};
        case 3:
            return {{255, 225, 225}, {255, 185, 185}};
        default:
            // The -1 values tell styleGrid to leave the headers alone.
            return {{243, 241, 228}, {-1, -1, -1}};
    }
}

// A view inside a TkccxGrid goes by the frame's name, a bare view by its own.
QString gridName(QTableView* view) {
    if (auto* grid = qobject_cast<TkccxGrid*>(view->parentWidget())) return grid->objectName();
    return view->objectName();
}

// Tries the dataset's field, then the header's UserRole text, then the visible title. A column
// known only by its title loses its stored state when the title changes.
QString gridColumnField(QTableView* view, int column) {
    QAbstractItemModel* model = view->model();
    if (!model) return {};
    if (db::DatasetModel* m = datasetModel(model)) {
        const QString f = m->fieldAt(column);
        if (!f.isEmpty()) return f;
    }
    const QString field = model->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    if (!field.isEmpty()) return field;
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QList<QTableView*> dataGrids(QWidget* window) {
    QList<QTableView*> out;
    if (!window) return out;
    // A window's content may have been moved into a panel elsewhere; its grids are then no longer
    // below the window, so the panel is searched as well.
    QList<QWidget*> roots{window};
    if (QWidget* panel = movedPanel(window)) roots << panel;
    for (QWidget* root : roots)
        for (QTableView* v : root->findChildren<QTableView*>())
            if (!gridName(v).isEmpty() && ownedBy(v, root, window)) out << v;
    return out;
}

void Grid_Layout_Load(QWidget* window) {
    if (!window) return;
    // Shared because a restore that waits for columns runs after this function has returned and
    // still needs the ini data.
    const auto ini = std::make_shared<IniFile>(gridLayoutFile());
    const bool compact = compactGridsWanted();
    const int scheme = Main_Form ? Main_Form->Color_Scheme : 0;
    for (QTableView* view : dataGrids(window)) {
        const QString section = sectionOf(window, view);
        whenColumns(view, [view, ini, section] { restoreFromIni(view, *ini, section); });
        // Styling does not depend on columns, so it is done at once even when the restore has to
        // wait.
        styleGrid(view, gridName(view), compact, scheme);
    }
}

void Grid_Layout_Save(QWidget* window) {
    if (!window) return;
    const QList<QTableView*> grids = dataGrids(window);
    if (grids.isEmpty()) return;
    IniFile ini(gridLayoutFile());
    for (QTableView* view : grids) {
        QHeaderView* h = view->horizontalHeader();
        // A grid that never got its columns is skipped, so its stored section is not replaced by
        // an empty one.
        if (!view->model() || h->count() == 0) continue;
        QList<std::pair<QString, QString>> values;
        for (int c = 0; c < h->count(); ++c) {
            // 0 is unsorted, 1 ascending, 2 descending; at most one column, the one carrying the
            // indicator, differs from 0.
            int sort = 0;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
                sort = h->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
            // A column shown third, 80 wide, sorted ascending and visible gives
            // "2,80,1,1,0,0,0,0,0"; restoreFromIni reads the first four values back in this order.
            values.append({keyOf(view, c), QStringLiteral("%1,%2,%3,%4,0,0,0,0,0")
                                               .arg(h->visualIndex(c))
                                               .arg(columnWidth(h, c))
                                               .arg(sort)
                                               .arg(h->isSectionHidden(c) ? 0 : 1)});
        }
        // Caught for each grid by itself, so one that cannot be stored does not keep the rest from
        // being saved.
        try {
            ini.writeStrings(sectionOf(window, view), values);
        } catch (const std::exception&) {
            // A field or grid name without a cp949 form is not stored.
        }
    }
}

QString gridCfgFile(QWidget* window, QTableView* view) {
    // The user's folder exists only for a login ID that is a plain name.
    const QString id = session().loginId;
    // The ID becomes a folder name, so one that would change the path gives an empty result, on
    // which loading and saving both skip the grid.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") ||
        id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QChar(0)))
        return {};
    return ProgramFolder::path() + QStringLiteral("CFG/") + session().loginId + QLatin1Char('/') +
           sectionOf(window, view) + QStringLiteral(".CFG");
}

void Grid_CFG_Load(QWidget* window) {
    if (!window) return;
    for (QTableView* view : dataGrids(window)) {
        const QString path = gridCfgFile(window, view);
        if (path.isEmpty()) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        const QJsonArray columns = doc.object().value(QStringLiteral("columns")).toArray();
        // A file that is not valid JSON, or has no "columns" array, also ends here as an empty
        // array, and the grid stays as designed.
        if (columns.isEmpty()) continue;
        whenColumns(view, [view, columns] { restoreFromCfg(view, columns); });
    }
}

void Grid_CFG_Save(QWidget* window) {
    if (!window) return;
    for (QTableView* view : dataGrids(window)) {
        if (!view->model()) continue;
        QJsonArray columns;
        for (int c = 0; c < view->horizontalHeader()->count(); ++c)
            columns.append(columnJson(view, c));
        const QString path = gridCfgFile(window, view);
        if (path.isEmpty()) continue;
        QSaveFile f(path);
        // The folder is not created here; where it does not exist the open fails and the grid is
        // skipped.
        if (!f.open(QIODevice::WriteOnly)) continue;
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("columns"), columns}}).toJson());
        // QSaveFile writes to a temporary file and replaces the old one only at commit, so a
        // failed write leaves the previous layout in place.
        f.commit();
    }
}

}  // namespace vimbo::ui
