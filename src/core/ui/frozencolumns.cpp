/*
 * Lays a second table over the left edge of a grid so that its first columns stay put while the
 * grid scrolls sideways. Both tables share one model and one selection, and their vertical scroll
 * bars drive each other. An event filter on the grid's viewport calls place(), which copies
 * widths, heights and font again, so the overlay follows changes in the grid.
 */
#include "core/ui/frozencolumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "core/ui/kccxgrid.h"

namespace vimbo::ui {

FrozenColumns::FrozenColumns(TkccxGrid* grid, int columns) : FrozenColumns(grid->view(), columns) {
    frozen_->setObjectName(grid->objectName() + QStringLiteral("_Frozen"));
}

FrozenColumns::FrozenColumns(QTableView* main, int columns)
    : QObject(main), main_(main), columns_(columns) {
    frozen_ = new QTableView(main);
    frozen_->setObjectName(main->objectName() + QStringLiteral("_Frozen"));
    frozen_->setModel(main->model());
    // Set after setModel, which gives the view a selection model of its own. Both are taken once,
    // so the grid needs its model before this constructor runs.
    frozen_->setSelectionModel(main->selectionModel());
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The two connections do not loop: setValue emits valueChanged only when the value differs.
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, main->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(main->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    main->viewport()->installEventFilter(this);
}

void FrozenColumns::place() {
    QTableView* main = main_;
    const int count = main->model() ? main->model()->columnCount() : 0;
    int width = 0;
    for (int c = 0; c < count; ++c) {
        frozen_->setColumnHidden(c, c >= columns_);
        if (c < columns_) {
            frozen_->setColumnWidth(c, main->columnWidth(c));
            width += main->columnWidth(c);
        }
    }
    frozen_->setFont(main->font());
    frozen_->verticalHeader()->setMinimumSectionSize(main->verticalHeader()->minimumSectionSize());
    frozen_->verticalHeader()->setDefaultSectionSize(main->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setFixedHeight(main->horizontalHeader()->height());
    // Starts right of the row header and inside the frame; the height covers the column header
    // plus the visible rows.
    frozen_->setGeometry(main->verticalHeader()->width() + main->frameWidth(), main->frameWidth(),
                         width, main->viewport()->height() + main->horizontalHeader()->height());
    frozen_->setVisible(count > 0);
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_->viewport()) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace vimbo::ui
