/*
 * Builds both sides of a LIKE search; containsParam and containsPattern must get the same
 * columnBytes, or the value may outgrow the cast.
 */
#include "core/searchtext.h"

#include "core/db/codec.h"

namespace vimbo {

QString containsParam(int columnBytes) {
    // Column width 30 gives VARCHAR(32).
    return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(columnBytes + 2);
}

QString containsParam(int columnBytes, const QString& name) {
    return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(name).arg(columnBytes + 2);
}

QString containsPattern(const QString& text, int columnBytes) {
    return QLatin1Char('%') + codec::cutToBytes(text.trimmed(), columnBytes) + QLatin1Char('%');
}

}  // namespace vimbo
