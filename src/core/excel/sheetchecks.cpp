/*
 * Checks values taken from a workbook against what the database columns and number ranges accept,
 * and refuses by throwing ImportCheckError. A caller builds the place prefix with cellPlace, and
 * the checks put it in front of their reason. The widths from textWidths are meant for checkText,
 * which counts CP949 bytes, not characters.
 */
#include "core/excel/sheetchecks.h"

#include <ibase.h>

#include <cmath>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/excel/excelreader.h"
#include "core/db/fbconnection.h"

namespace vimbo::excel {

QString cellPlace(int excelRow, const QString& title) {
    return QStringLiteral("[ 자료확인 ] 엑셀 %1행 '%2': ").arg(excelRow).arg(title);
}

ImportCheckError missingTitlesError(const QStringList& titles) {
    return ImportCheckError(
        QStringLiteral("[ 엑셀제목 확인 ] 엑셀파일에 다음 제목이 없습니다.\r\r") +
        titles.join(QStringLiteral(", ")));
}

QHash<QString, int> textWidths(db::Connection& conn, const QString& table) {
    QHash<QString, int> out;
    for (const db::ColumnInfo& c : conn.describe(QStringLiteral("SELECT * FROM ") + table))
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            out.insert(c.name, c.length);
        else if (c.type == SQL_BLOB)
            out.insert(c.name, 0);
    return out;
}

void checkText(const QString& text, int width, const QString& place) {
    try {
        codec::toCp949(text);
    } catch (const codec::EncodingError&) {
        // Name the first character without a form, a surrogate pair whole.
        QString bad;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair must be tested whole, since half of one never converts and would be
            // reported as a broken character.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            try {
                codec::toCp949(text.mid(i, n));
            } catch (const codec::EncodingError&) {
                bad = text.mid(i, n);
                break;
            }
            i += n - 1;
        }
        throw ImportCheckError(place +
                               QStringLiteral("저장할 수 없는 글자 '%1'이(가) 있습니다.").arg(bad));
    }
    const int bytes = codec::byteLength(text);
    if (width > 0 && bytes > width)
        throw ImportCheckError(
            place + QStringLiteral("%1바이트로, 최대 %2바이트를 넘습니다.").arg(bytes).arg(width));
}

double cellNumber(const Cell& c, const QString& place) {
    // A date counts as its stored serial value, so only text and empty cells reach the parse
    // below.
    if (c.kind == Cell::Kind::Number || c.kind == Cell::Kind::Date) return c.number;
    bool ok = false;
    const double v = c.text.trimmed().toDouble(&ok);
    // An empty cell fails here too, as does "1,234"; "inf" and "nan" parse, so isfinite has to
    // stop them.
    if (!ok || !std::isfinite(v))
        throw ImportCheckError(place + QStringLiteral("숫자가 아닙니다. (%1)").arg(c.text));
    return v;
}

double cellNumber(const Cell& c, Measure measure, const QString& place) {
    const double v = cellNumber(c, place);
    if (!inRange(v, measure)) throw ImportCheckError(place + rangeText(measure));
    return v;
}

void checkBusinessNumber(const QString& text, const QString& place) {
    if (BusinessNumber(text).isMalformed())
        throw ImportCheckError(place + businessNumberRefusal(text.trimmed()));
}

}  // namespace vimbo::excel
