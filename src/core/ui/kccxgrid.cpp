/*
 * Puts a dataset on screen through a chain of a dataset model, an in-memory sorting proxy and a
 * table view, which setDataSource builds and takes down as a whole. A row therefore has two
 * numbers, its place in the dataset and its place in the view, and datasetRow and viewRow
 * translate between them. The current row travels both ways, through followDataset and
 * viewRowChanged, and each stops once the other side already agrees. Sorting, hiding rows and the
 * paint hooks change what the view shows, while the dataset keeps its own order and values.
 */
#include "core/ui/kccxgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/slips/slips.h"

namespace vimbo::ui {

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kIndicatorWidth = 12;

// Works on the style option while a cell is painted, so the hooks change the text, colour and font
// on screen and leave the model's values, which LocalSort compares, as they are.
class CellDelegate : public QStyledItemDelegate {
  public:
    explicit CellDelegate(TkccxGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!grid_->getCellParams && !grid_->getCellText) return;
        // The index belongs to the sorted proxy, but the hooks expect the dataset's row number.
        const int row = grid_->datasetRow(index.row());
        if (row < 0) return;
        if (grid_->getCellText) grid_->getCellText(row, grid_->fieldAt(index.column()), option->text);
        if (!grid_->getCellParams) return;
        // The hook receives the present colour and font by reference, so one that touches neither
        // leaves the cell looking as before.
        QColor colour = option->palette.color(QPalette::Text);
        QFont font = option->font;
        grid_->getCellParams(row, grid_->fieldAt(index.column()), colour, font);
        option->palette.setColor(QPalette::Text, colour);
        option->font = font;
    }

  private:
    TkccxGrid* grid_;
};

// Values compare by their own kind (numbers as numbers, texts as texts).
class LocalSort : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The indicator column shows the current row by its highlight, no numbers.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Vertical && role == Qt::DisplayRole) return {};
        return QSortFilterProxyModel::headerData(section, o, role);
    }

  protected:
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override {
        const QVariant a = l.data(Qt::EditRole), b = r.data(Qt::EditRole);
        // A null sorts below every value, so empty cells come first ascending and last descending.
        if (a.isNull() != b.isNull()) return a.isNull();
        // Equal values and values that cannot be ordered both give 0 and go on to the tie-break.
        const int c = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                      : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                             : 0;
        if (c != 0) return c < 0;
        // Ties go by dataset row: equal values in rows 2 and 5 show as 2, 5 ascending and, as the
        // comparison is turned round, 5, 2 descending.
        return l.row() < r.row();
    }
};

}  // namespace

// Draws the footer texts under their columns, reading the view's header at each paint. It stands
// outside the unnamed namespace because the header file's friend declaration names this class, and
// it needs that to reach view_ and footerTexts_.
class FooterBar : public QWidget {
  public:
    explicit FooterBar(TkccxGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("footer"));
        setFixedHeight(fontMetrics().height() + 6);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QTableView* v = grid_->view_;
        QHeaderView* h = v->horizontalHeader();
        // Section positions count from the title row's own left edge, which lies right of the
        // view's frame and the indicator column; with a frame of 1 and an indicator of 12 the
        // offset is 13.
        const int offset =
            v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
        for (int c = 0; c < grid_->footerTexts_.size(); ++c) {
            if (grid_->footerTexts_[c].isEmpty() || h->isSectionHidden(c)) continue;
            // Two pixels stay free on either side: a section at 40, 80 wide, with offset 13 gives
            // a cell at 55, 76 wide. The position already includes sideways scrolling.
            const QRect cell(offset + h->sectionViewportPosition(c) + 2, 0, h->sectionSize(c) - 4,
                             height());
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, grid_->footerTexts_[c]);
        }
    }

  private:
    TkccxGrid* grid_;
};

TkccxGrid::TkccxGrid(QWidget* parent) : QFrame(parent), view_(new QTableView(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(view_, 1);
    footer_ = new FooterBar(this);
    box->addWidget(footer_);
    // Giving the frame the focus gives it to the table, where the key filter listens.
    setFocusProxy(view_);
    // Presets: indicator shown, no filtering, no grouping, footer shown, no
    // editing, inserting or deleting, title height 22.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->setVisible(true);
    view_->verticalHeader()->setFixedWidth(kIndicatorWidth);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setMinimumHeight(kHeaderHeight);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &TkccxGrid::showChooser);
    // A click on a title is only passed on as a signal; the rows are sorted when someone calls
    // sortLocally.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TkccxGrid::titleClicked);
    connect(view_, &QTableView::doubleClicked, this, [this] { emit doubleClicked(); });
    connect(view_, &QTableView::clicked, this, [this] { emit clicked(); });
    // The view does not own its delegate; the grid, as its parent, deletes it.
    view_->setItemDelegate(new CellDelegate(this));
    view_->installEventFilter(this);
    // The footer is a separate widget, so a column resize or sideways scroll must ask it to
    // repaint or its texts would stand under the wrong columns.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_,
            qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
}

TkccxGrid::~TkccxGrid() = default;

// Adds up both frames, titles, rows, scroll bar and footer: with frames of 0 and 1, titles 22,
// five rows of 20, a bar of 16 and a footer of 20 it gives 2 + 22 + 100 + 16 + 20 = 160. It asks
// isHidden, not isVisible, so it also works before the window is shown.
int TkccxGrid::heightForRows(int rows) const {
    const QHeaderView* titles = view_->horizontalHeader();
    const int titleHeight = titles->isHidden()
                                ? 0
                                : std::clamp(titles->sizeHint().height(), titles->minimumHeight(),
                                             titles->maximumHeight());
    const int bar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    return 2 * frameWidth() + 2 * view_->frameWidth() + titleHeight +
           rows * view_->verticalHeader()->defaultSectionSize() + bar +
           (footer_->isHidden() ? 0 : footer_->height());
}

// Wraps the text hook present at the time of the call, so that hook must be set first; assigning
// getCellText afterwards drops the ticks. The two mark columns are answered here alone, and other
// fields go on to the earlier hook.
void tickPrintMarks(TkccxGrid* grid) {
    if (!grid) return;
    auto before = grid->getCellText;
    grid->getCellText = [grid, before](int row, const QString& field, QString& text) {
        const bool statement = field == QLatin1String("T32LOGI");
        if (!statement && field != QLatin1String("SAEGUM_PRINT")) {
            if (before) before(row, field, text);
            return;
        }
        // The source is looked up for each cell, so the ticks keep working after setDataSource
        // binds another dataset.
        const db::Dataset* ds = grid->DataSource();
        const int c = ds ? ds->fieldIndex(field) : -1;
        // A missing source or field leaves an invalid value here.
        const QVariant mark = c >= 0 ? ds->valueAt(row, c) : QVariant();
        const bool set = statement ? statementPrinted(mark)
                                   : mark.toString().trimmed() == QLatin1String("1");
        text = set ? QStringLiteral("√") : QString();
    };
}

bool TkccxGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key events arrive accepted. Clearing that first lets the test below tell whether a
        // receiver of keyPressed took the key, in which case the view does not get it.
        key->ignore();
        emit keyPressed(key);
        if (key->isAccepted()) return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TkccxGrid::setColumns(const QStringList& fields, const QStringList& titles) {
    fields_ = fields;
    titles_ = titles;
    // An empty list gives up the grid's own columns; the dataset's fields are then taken at its
    // next rowsReset or when a source is bound.
    ownColumns_ = !fields.isEmpty();
    if (model_) model_->setColumns(fields_, titles_);
}

void TkccxGrid::setDataSource(db::Dataset* dataset) {
    if (dataset == ds_) return;
    for (auto& c : dsConn_) disconnect(c);
    disconnect(selConn_);
    // The view lets go of the proxy before it is deleted, and the proxy goes before the model it
    // reads.
    view_->setModel(nullptr);
    delete proxy_;
    delete model_;
    proxy_ = nullptr;
    model_ = nullptr;
    ds_ = dataset;
    if (!ds_) return;
    if (!ownColumns_) takeFieldsWhenOpen();
    model_ = new db::DatasetModel(ds_, this);
    model_->setColumns(fields_, titles_);
    proxy_ = new LocalSort(this);
    proxy_->setSourceModel(model_);
    // A changed value leaves its row in place until rowsReset or sortLocally sorts again.
    proxy_->setDynamicSortFilter(false);
    view_->setModel(proxy_);
    // setModel gives the view a new selection model, so this connection must follow it and be made
    // anew for each source.
    selConn_ =
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& cur) { viewRowChanged(cur.isValid() ? cur.row() : -1); });
    dsConn_[0] = connect(ds_, &db::Dataset::currentChanged, this, &TkccxGrid::followDataset);
    dsConn_[1] = connect(ds_, &db::Dataset::rowsReset, this, [this] {
        if (!ownColumns_ && fields_.isEmpty()) {
            takeFieldsWhenOpen();
            model_->setColumns(fields_, titles_);
        }
        // Sorting comes before hideRows, which decides row by row in the order then shown.
        if (proxy_->sortColumn() >= 0) proxy_->sort(proxy_->sortColumn(), proxy_->sortOrder());
        hideRows();
        footer_->update();
    });
    dsConn_[2] = connect(ds_, &db::Dataset::rowInserted, this, &TkccxGrid::hideRows);
    dsConn_[3] = connect(ds_, &db::Dataset::rowUpdated, this, &TkccxGrid::hideRows);
    dsConn_[4] = connect(ds_, &db::Dataset::rowRemoved, this, &TkccxGrid::hideRows);
    // The connections above report later changes only, so the rows and current row the dataset
    // already has are taken over here.
    hideRows();
    followDataset();
}

void TkccxGrid::setRowShown(std::function<bool(int datasetRow)> shown) {
    rowShown_ = std::move(shown);
    hideRows();
}

void TkccxGrid::hideRows() {
    // Without a rule a pass is still needed while rows are hidden from an earlier one, to show
    // them again.
    if (!proxy_ || (!rowShown_ && view_->verticalHeader()->hiddenSectionCount() == 0)) return;
    const int rows = proxy_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const int row = datasetRow(r);
        const bool hide = rowShown_ && row >= 0 && !rowShown_(row);
        if (view_->isRowHidden(r) != hide) view_->setRowHidden(r, hide);
    }
}

void TkccxGrid::takeFieldsWhenOpen() {
    // Columns come from the fields once the dataset has them, and then stay.
    if (ds_ && !ds_->columns().empty()) fields_ = ds_->fieldNames();
}

QString TkccxGrid::fieldAt(int column) const {
    return model_ ? model_->fieldAt(column) : QString();
}

// Matches without regard to case and returns the first match, or -1 when there is no model or no
// such field.
int TkccxGrid::columnOf(const QString& field) const {
    if (!model_) return -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->fieldAt(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// Gives -1 without a source and for rows outside the view. With three rows in reversed order, view
// row 2 is dataset row 0, and viewRow(0) gives 2.
int TkccxGrid::datasetRow(int row) const {
    if (!proxy_ || row < 0) return -1;
    return proxy_->mapToSource(proxy_->index(row, 0)).row();
}

int TkccxGrid::viewRow(int row) const {
    if (!proxy_ || row < 0 || row >= model_->rowCount()) return -1;
    return proxy_->mapFromSource(model_->index(row, 0)).row();
}

int TkccxGrid::currentViewRow() const {
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void TkccxGrid::followDataset() {
    if (!ds_ || !ds_->isOpen() || ds_->isEmpty() || ds_->recNo() < 0) return;
    const int row = viewRow(ds_->recNo());
    if (row < 0) return;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == row) return;
    // Keeps the user's column, so only the row moves.
    const QModelIndex target = view_->model()->index(row, cur.isValid() ? cur.column() : 0);
    // This fires viewRowChanged, which maps the row back, finds it equal to recNo() and stops, so
    // the two do not chase each other.
    view_->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(target);
}

void TkccxGrid::viewRowChanged(int viewRow) {
    // A view that loses its current row, as when its model is reset, reports -1 and leaves the
    // dataset where it is.
    if (viewRow < 0 || !ds_ || !ds_->isOpen()) return;
    const int row = datasetRow(viewRow);
    if (row >= 0 && row != ds_->recNo()) ds_->moveTo(row);
}

void TkccxGrid::sortLocally(int column, Qt::SortOrder order) {
    if (!proxy_) return;
    QHeaderView* h = view_->horizontalHeader();
    if (column < 0) {
        // Sorting by column -1 puts the proxy back into the source's order.
        proxy_->sort(-1);
        h->setSortIndicatorShown(false);
    } else {
        proxy_->sort(column, order);
        h->setSortIndicatorShown(true);
        h->setSortIndicator(column, order);
    }
    hideRows();
    // Sorting leaves recNo() alone, so the view is brought to wherever that row now stands.
    followDataset();
}

int TkccxGrid::sortColumn() const { return proxy_ ? proxy_->sortColumn() : -1; }

void TkccxGrid::setFooterText(int column, const QString& text) {
    while (footerTexts_.size() <= column) footerTexts_ << QString();
    // The list has been padded with empty texts up to this column; setting column 3 first makes
    // four entries, and the painter skips the empty ones.
    footerTexts_[column] = text;
    footer_->update();
}

void TkccxGrid::showChooser(const QPoint& pos) {
    if (!view_->model()) return;
    QMenu menu(this);
    const int n = std::min(view_->model()->columnCount(), kChooserEntries);
    for (int c = 0; c < n; ++c) {
        QAction* a = menu.addAction(view_->model()->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        // Set before the connection below, so filling the menu does not itself show or hide
        // columns.
        a->setChecked(!view_->isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) { view_->setColumnHidden(c, !on); });
    }
    menu.exec(view_->horizontalHeader()->mapToGlobal(pos));
}

}  // namespace vimbo::ui
