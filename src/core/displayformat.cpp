/*
 * Turns numbers and dates into display text by a picture string. formatValue picks the path by the
 * type of the variant: dates go to formatDateTime, numbers to formatFloat, and the rest become
 * plain text. formatFloat chooses one of the picture's sections by sign, and applySection fills it
 * with the digit strings that roundDecimal makes. The work is done on decimal digits as text, so
 * the rounding follows what a user would read and not the binary value. No state is kept between
 * calls.
 */
#include "core/displayformat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vimbo::fmt {

const char* const kDefaultDateTimeFormat = "yyyy'년' M'월' d'일' dddd";

namespace {

// Rounds |value| to `decimals` places, half away from zero on its 15-digit form,
// and returns the integer and fraction digit strings.
void roundDecimal(double value, int decimals, QString& intPart, QString& fracPart) {
    // With this format buf[0] is the first digit, buf[2] to buf[15] the other fourteen, buf[16]
    // the e and buf[17] the sign of the exponent. 1.005 is stored a little below itself, but its
    // fifteen digits read 100500000000000, so two decimals give 1.01.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QString digits;
    digits += QChar(buf[0]);
    for (int i = 2; i < 16; ++i) digits += QChar(buf[i]);
    int exp = std::atoi(buf + 17);
    // Position of the decimal point within digits: after (exp + 1) digits.
    int point = exp + 1;
    // A value under 0.1 needs the zeros after its point written out: 0.00123 has exponent -3 and
    // point -2, so two zeros go in front and the point moves to 0.
    if (point < 0) {
        digits = QString(-point, '0') + digits;
        point = 0;
    }
    // The digit just after the last kept one decides the rounding, so it must exist even for a
    // large value or many decimals.
    if (digits.size() < point + decimals + 1) digits += QString(point + decimals + 1 - digits.size(), '0');
    int keep = point + decimals;
    bool up = digits[keep].unicode() >= '5';
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran through every kept digit. 999.5 with no decimals turns 999 into 000, then
        // gets a 1 in front and one more integer place: 1000. With 0.5 nothing is kept at all, and
        // the same step gives 1.
        if (i < 0) {
            digits.prepend('1');
            ++point;
        }
    }
    intPart = digits.left(point);
    fracPart = digits.mid(point);
    while (intPart.size() > 1 && intPart[0] == '0') intPart.remove(0, 1);
    // A zero integer part is handed back empty, so the picture decides whether a 0 shows: "#,##0"
    // pads it back, "#,###" leaves it blank.
    if (intPart == "0") intPart.clear();
}

// Expects absValue without a sign; the sign comes in through negative. Placeholders inside quotes
// are literal text and do not open the number part.
QString applySection(double absValue, const QString& pic, bool negative) {
    // Split the picture into prefix literal, number part, suffix literal.
    int first = -1, last = -1;
    bool inQuote = false;
    QChar q;
    for (int i = 0; i < pic.size(); ++i) {
        QChar c = pic[i];
        if (inQuote) {
            if (c == q) inQuote = false;
            continue;
        }
        if (c == '\'' || c == '"') {
            inQuote = true;
            q = c;
            continue;
        }
        if (c == '0' || c == '#' || c == ',' || c == '.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    auto literal = [](const QString& s) {
        QString out;
        bool inQ = false;
        QChar qq;
        for (QChar c : s) {
            if (inQ) {
                if (c == qq)
                    inQ = false;
                else
                    out += c;
            } else if (c == '\'' || c == '"') {
                inQ = true;
                qq = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section without placeholders shows only its text, whatever the value.
    if (first < 0) return (negative ? QStringLiteral("-") : QString()) + literal(pic);
    QString prefix = literal(pic.left(first));
    QString suffix = literal(pic.mid(last + 1));
    QString num = pic.mid(first, last - first + 1);
    int dot = num.indexOf('.');
    QString intPic = dot >= 0 ? num.left(dot) : num;
    QString fracPic = dot >= 0 ? num.mid(dot + 1) : QString();
    bool thousands = intPic.contains(',');
    intPic.remove(',');
    int minInt = int(intPic.count('0'));
    int maxFrac = int(fracPic.count('0') + fracPic.count('#'));
    int minFrac = 0;
    // Only the zeros directly after the point force decimals. "0.0#" keeps at least one and at
    // most two, so 2 shows as 2.0 and 2.345 as 2.35.
    for (QChar c : fracPic) {
        if (c == '0')
            ++minFrac;
        else
            break;
    }
    QString ip, fp;
    roundDecimal(absValue, maxFrac, ip, fp);
    while (fp.size() > minFrac && fp.endsWith('0')) fp.chop(1);
    if (ip.size() < minInt) ip = QString(minInt - ip.size(), '0') + ip;
    // One comma anywhere in the integer picture turns grouping on; its position does not matter.
    // Padding comes first, so padded zeros are grouped too.
    if (thousands && ip.size() > 3) {
        QString g;
        int n = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip[i]);
            if (++n % 3 == 0 && i > 0) g.prepend(',');
        }
        ip = g;
    }
    QString body = ip;
    if (!fp.isEmpty()) body += '.' + fp;
    // A negative value that rounds to nothing loses its sign: -0.4 by "#,##0" shows 0, not -0.
    bool allZero = true;
    for (QChar c : ip + fp)
        if (c != '0' && c != ',') allZero = false;
    QString sign = (negative && !allZero) ? QStringLiteral("-") : QString();
    return prefix + sign + body + suffix;
}

// Quotes stay in the pieces because applySection reads them again. The list has at least one
// entry, even for an empty picture, so formatFloat may take sec[0] unchecked.
QStringList splitSections(const QString& picture) {
    QStringList out;
    QString cur;
    bool inQ = false;
    QChar q;
    for (QChar c : picture) {
        if (inQ) {
            if (c == q) inQ = false;
        } else if (c == '\'' || c == '"') {
            inQ = true;
            q = c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

}  // namespace

QString formatFloat(double value, const QString& picture) {
    // These have no digits for roundDecimal to read.
    if (std::isnan(value) || std::isinf(value)) return QString::number(value);
    QStringList sec = splitSections(picture);
    // An empty or absent section falls back to the first one. The negative section gets no
    // automatic minus, so it has to write its own sign.
    if (value == 0 && sec.size() >= 3 && !sec[2].isEmpty()) return applySection(0, sec[2], false);
    if (value < 0 && sec.size() >= 2 && !sec[1].isEmpty()) return applySection(-value, sec[1], false);
    return applySection(std::fabs(value), sec[0], value < 0);
}

QString formatDateTime(const QDateTime& value, const QString& picture) {
    static const char* const kDays[] = {"일요일", "월요일", "화요일", "수요일",
                                        "목요일", "금요일", "토요일"};
    static const char* const kShortDays[] = {"일", "월", "화", "수", "목", "금", "토"};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells minutes from months. In "yyyy-mm-dd hh:mm" the first mm follows a dash and is the
    // month, the second follows hh and a colon and is the minute.
    bool lastWasHour = false;
    int i = 0;
    const int n = int(picture.size());
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && picture[k].toLower() == c) ++k;
        return k - i;
    };
    while (i < n) {
        QChar c = picture[i];
        QChar lc = c.toLower();
        // A quoted literal skips the flag update at the end of the loop, so mm after hh and a
        // quoted word is still minutes. An unclosed quote takes the rest of the picture.
        if (c == '\'' || c == '"') {
            int j = int(picture.indexOf(c, i + 1));
            if (j < 0) j = n;
            out += picture.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int len = run(lc);
        if (lc == 'y') {
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, '0')
                            : QString::number(d.year()).rightJustified(4, '0');
        } else if (lc == 'm') {
            if (lastWasHour) {
                out += len >= 2 ? QString::number(t.minute()).rightJustified(2, '0')
                                : QString::number(t.minute());
            } else {
                out += len >= 2 ? QString::number(d.month()).rightJustified(2, '0')
                                : QString::number(d.month());
            }
        } else if (lc == 'd') {
            int dow = d.dayOfWeek() % 7;  // Qt: Monday 1 .. Sunday 7
            if (len >= 4)
                out += QString::fromUtf8(kDays[dow]);
            else if (len == 3)
                out += QString::fromUtf8(kShortDays[dow]);
            else
                out += len == 2 ? QString::number(d.day()).rightJustified(2, '0')
                                : QString::number(d.day());
        } else if (lc == 'h') {
            out += len >= 2 ? QString::number(t.hour()).rightJustified(2, '0') : QString::number(t.hour());
        } else if (lc == 'n') {
            out += len >= 2 ? QString::number(t.minute()).rightJustified(2, '0')
                            : QString::number(t.minute());
        } else if (lc == 's') {
            out += len >= 2 ? QString::number(t.second()).rightJustified(2, '0')
                            : QString::number(t.second());
        } else {
            out += c;
            // Other characters are copied one at a time, in their own case.
            len = 1;
        }
        if (lc == 'h')
            lastWasHour = true;
        else if (lc != ':' && lc != ' ' && !(lc == 'm' && lastWasHour))
            lastWasHour = false;
        i += len;
    }
    return out;
}

QString formatValue(const QVariant& value, const QString& picture) {
    if (!value.isValid() || value.isNull()) return QString();
    const int t = value.metaType().id();
    if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
        // A plain date is given midnight so that both types share one formatter.
        QDateTime dt = t == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        return formatDateTime(dt, picture.isEmpty() ? QString::fromUtf8(kDefaultDateTimeFormat) : picture);
    }
    if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ||
        t == QMetaType::Float) {
        if (picture.isEmpty()) {
            // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
            if (t == QMetaType::Double || t == QMetaType::Float) return QString::number(value.toDouble(), 'g', 15);
            return value.toString();
        }
        return formatFloat(value.toDouble(), picture);
    }
    return value.toString();
}

}  // namespace vimbo::fmt
