#pragma once
// Display formats of the datasets and prints: "#,##0", "#,##0.##", "#,###",
// "yyyy-mm-dd", "yyyy/mm/dd", "yyyy'년' M'월' d'일' dddd".
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vimbo::fmt {

// Number by a picture of 0 # , . and literal text, up to three sections
// "positive;negative;zero". Halves round away from zero on the 15-digit decimal
// form of the value, as the old program's formatting did.
QString formatFloat(double value, const QString& picture);

// Date and time by yyyy yy mm m dd d dddd ddd hh h nn n ss s and quoted literals.
// mm after h/hh means minutes.
QString formatDateTime(const QDateTime& value, const QString& picture);

// Default text of a value for a grid: numbers as is, date-times by the default format.
QString formatValue(const QVariant& value, const QString& picture);

extern const char* const kDefaultDateTimeFormat;  // "yyyy'년' M'월' d'일' dddd"

}  // namespace vimbo::fmt
