#pragma once
// "Contains" searches: the typed text between two % wildcards. The engine
// describes a LIKE parameter with its column's width, so the wildcards would
// make a value of the full width too long; the parameter is cast to the
// column's width plus the two wildcards instead.
#include <QString>

namespace vimbo {

// "CAST(? AS VARCHAR(n + 2))" for a column of n bytes (":name" for a dataset).
QString containsParam(int columnBytes);
QString containsParam(int columnBytes, const QString& name);

// "%text%", the text trimmed and cut by cp949 bytes to the column's width.
QString containsPattern(const QString& text, int columnBytes);

}  // namespace vimbo
