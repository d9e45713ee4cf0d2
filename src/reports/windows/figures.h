#pragma once
// Pieces the totals windows' tabs share: a grid over a dataset with its
// columns and titles, a title over a list, and a panel of captioned figures.
#include <QHash>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <vector>

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::reports {

// Texts from UTF-8 literals ("FIELD=title" pairs, list items).
QStringList texts(std::initializer_list<const char*> items);

// Report aliases the members share: a slip's thirteen line fields (from
// "SAEBU_GIBUN_NAME=구분"), the thirteen sums of a group row, and the slips of
// a group (the salesperson and region windows).
const QStringList& lineReportAliases();
const QStringList& groupSumReportAliases();
const QStringList& groupSlipReportAliases();

// "FIELD=title" pairs, in column order.
ui::TkccxGrid* totalsGrid(QWidget* parent, const QString& name, db::Dataset* dataset,
                          const QStringList& columns);
// A bold title over a list.
QLabel* listTitle(QWidget* parent, const QString& name, const QString& text);

// One captioned figure: the caption's and the value's object names.
struct Figure {
    QString captionName, caption, valueName;
};
// Captions over sunken values, perRow to a row (a figure without a value
// name leaves its place empty); the values by object name.
struct FigurePanel {
    QWidget* panel = nullptr;
    QHash<QString, QLabel*> values;
    QLabel* operator[](const QString& name) const { return values.value(name); }
};
FigurePanel figurePanel(QWidget* parent, const QString& name, const std::vector<Figure>& figures,
                        int perRow);

}  // namespace vimbo::reports
