/*
 * Places controls from left to right and starts a new row when the next one would not fit. One
 * routine, arrange, answers both of Qt's questions: heightForWidth runs it dry to learn the
 * height, and setGeometry runs it again to place the items, so the two agree. The layout owns the
 * items in items_, and trailingFrom_ marks the index from which they go to the right edge, -1
 * meaning none.
 */
#include "core/ui/flowlayout.h"

#include <QWidget>
#include <algorithm>

namespace vimbo::ui {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// The items are deleted here because the base destructor can no longer reach this takeAt; the
// widgets belong to their parent widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addTrailingWidget(QWidget* w) {
    // Only the first call sets the mark, so whatever is added later, even by plain addWidget, is
    // trailing too.
    if (trailingFrom_ < 0) trailingFrom_ = int(items_.size());
    addWidget(w);
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int FlowLayout::count() const { return int(items_.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    // Taking an item before the mark shifts the mark: with trailingFrom_ at 3, taking index 1
    // leaves 2.
    if (trailingFrom_ > index) --trailingFrom_;
    return items_.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest control: the rest wraps.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        width += s.width();
        height = std::max(height, s.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Three controls of 50, 60 and 70 with spacing 6 ask for 180 + 12 = 192 plus margins; with
    // none shown, max keeps the gaps at 0.
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Lays the items out row by row within rect (when apply) and returns the
// height they take. The trailing items sit at the right end of the last row.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
        int trailingAt = -1;  // index in items where the right-aligned part starts
    };
    QList<Row> rows(1);
    for (int i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        // The hint is cut to the area's width, but the item's minimum wins over that. The placing
        // loop below repeats this formula and must match it, or items would overlap or leave the
        // row.
        const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX))
                            .expandedTo(item->minimumSize());
        Row* row = &rows.last();
        // With width 200 and gap 6, items of 90, 90 and 50 wrap: 90 + 6 + 90 = 186 fits, 186 + 6 +
        // 50 = 242 does not. A row's first item is taken however wide it is.
        if (!row->items.isEmpty() && row->width + gap + s.width() > area.width()) {
            rows.append(Row{});
            row = &rows.last();
        }
        // Each row that holds trailing items gets its own start, so trailing items that wrap are
        // right-aligned as well.
        if (i >= trailingFrom_ && trailingFrom_ >= 0 && row->trailingAt < 0)
            row->trailingAt = int(row->items.size());
        row->width += (row->items.isEmpty() ? 0 : gap) + s.width();
        row->height = std::max(row->height, s.height());
        row->items.append(item);
    }
    int y = area.top();
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (row.items.isEmpty()) continue;
        if (apply) {
            int x = area.left();
            // The trailing part goes to the right edge of its row.
            const int push = row.trailingAt >= 0 ? std::max(0, area.width() - row.width) : 0;
            for (int i = 0; i < row.items.size(); ++i) {
                QLayoutItem* item = row.items[i];
                if (i == row.trailingAt) x += push;
                const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX))
                                    .expandedTo(item->minimumSize());
                item->setGeometry(QRect(QPoint(x, y + (row.height - s.height()) / 2), s));
                x += s.width() + gap;
            }
        }
        y += row.height + (r + 1 < rows.size() ? gap : 0);
    }
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

}  // namespace vimbo::ui
