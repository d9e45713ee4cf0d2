#include "reports/windows/figures.h"

#include <QFrame>
#include <QGridLayout>

#include "core/dataset.h"
#include "core/ui/kccxgrid.h"

namespace vimbo::reports {

ui::TkccxGrid* totalsGrid(QWidget* parent, const QString& name, db::Dataset* dataset,
                          const QStringList& columns) {
    QStringList fields, titles;
    for (const QString& c : columns) {
        const int eq = int(c.indexOf(QLatin1Char('=')));
        fields << c.left(eq);
        titles << c.mid(eq + 1);
    }
    auto* g = new ui::TkccxGrid(parent);
    g->setObjectName(name);
    g->setColumns(fields, titles);
    g->setDataSource(dataset);
    return g;
}

QLabel* listTitle(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

FigurePanel figurePanel(QWidget* parent, const QString& name, const std::vector<Figure>& figures,
                        int perRow) {
    FigurePanel out;
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        if (f.valueName.isEmpty()) continue;  // an empty place
        auto* cap = new QLabel(f.caption, panel);
        cap->setObjectName(f.captionName);
        cap->setAlignment(Qt::AlignCenter);
        auto* value = new QLabel(QStringLiteral("0 "), panel);
        value->setObjectName(f.valueName);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        const int row = int(i) / perRow * 2, col = int(i) % perRow;
        g->addWidget(cap, row, col);
        g->addWidget(value, row + 1, col);
        out.values.insert(f.valueName, value);
    }
    out.panel = panel;
    return out;
}

}  // namespace vimbo::reports
