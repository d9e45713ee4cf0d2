#pragma once
// The figures the tables store that keep a range, each with its measure and
// the title the windows give it: the one list that the typed number fields,
// the posts and the database imports read, so that a field takes what its
// column's post and import take, and a refusal names the figure as a user
// knows it. Running balances and sums a report adds up are not in it.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/numbers.h"

namespace vimbo {

struct StoredFigure {
    Measure measure;
    QString title;  // "합계금액"
};

// The figure of a table's column ("PANMAETOP", "TOPGITAN2": an amount,
// "공급가액"), case aside; nothing for a column that keeps no range.
std::optional<StoredFigure> storedFigure(const QString& table, const QString& column);
// Every (table, column) the list holds.
QList<QPair<QString, QString>> storedFigureColumns();

// Throws NotFiniteError or OutOfRangeError naming the figure's title when
// value does not fit the column's range, for what is stored by a routine or
// brought from another database. A percentage keeps its range only where it
// is typed: the settings and earlier data hold wider ones, which stay.
void requireStoredFigure(const QString& table, const QString& column, double value);

}  // namespace vimbo
