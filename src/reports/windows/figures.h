#pragma once
// Pieces the totals windows' tabs share: a grid over a dataset with its
// columns and titles, a title over a list, and a panel of captioned figures.
#include <QHash>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <utility>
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

// A grid's columns as (field, title); a two-level title "upper|lower" shows
// as two lines.
using Columns = std::vector<std::pair<const char*, const char*>>;
void setColumns(ui::TkccxGrid* grid, const Columns& columns);

// The nine sums of a period's product lines (quantities and amounts sold,
// returned in, bought and returned out, then the profit), titled "…(합)";
// those columns after the given ones; their report aliases "FIELD=title";
// their display formats.
const Columns& quantitySumColumns();
Columns withQuantitySums(Columns head);
QStringList quantitySumAliases();
const QHash<QString, QString>& quantitySumFormats();

// Display formats by field from {format, fields} groups.
QHash<QString, QString> formatsOf(
    std::initializer_list<std::pair<const char*, QStringList>> groups);

// Report aliases the members share: a slip's thirteen line fields (from
// "SAEBU_GIBUN_NAME=구분"), the thirteen sums of a group row, and the slips of
// a group (the salesperson and region windows).
const QStringList& lineReportAliases();
const QStringList& groupSumReportAliases();
const QStringList& groupSlipReportAliases();

// A group row's sums after its key: "DC액" or "판매DC" for DCPAY_1, and the
// profit less DC (SIL_SUN) last where the window shows it.
QStringList groupSumColumns(bool dcTitle, bool silSun);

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
