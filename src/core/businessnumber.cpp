/*
 * Parses typed numbers into a kind and bare digits, and builds printing, searching and comparing
 * on those digits, so that both written forms of a number behave alike. The constructor does all
 * the parsing; the other methods read its result. The free functions make a short-lived
 * BusinessNumber from their text.
 */
#include "core/businessnumber.h"

#include "core/error.h"

namespace vimbo {

namespace {

// QChar::isDigit would also accept full-width and other scripts' digits.
bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Whether text is digits in groups of the given sizes joined by single
// hyphens, or the same digits with no hyphen at all; the digits alone.
QString digitsOf(const QString& text, std::initializer_list<int> groups) {
    int total = 0;
    for (int g : groups) total += g;
    if (text.size() == total) {
        for (QChar c : text)
            if (!asciiDigit(c)) return {};
        return text;
    }
    // Groups 3, 2 and 5 need 10 digits and 2 hyphens, 12 characters. This length check also keeps
    // every at() below within the text.
    if (text.size() != total + int(groups.size()) - 1) return {};
    QString digits;
    int at = 0;
    for (int g : groups) {
        // Each group but the first must follow a hyphen: for 3, 2 and 5 at indexes 3 and 6.
        if (at > 0) {
            if (text.at(at) != u'-') return {};
            ++at;
        }
        for (int i = 0; i < g; ++i, ++at) {
            if (!asciiDigit(text.at(at))) return {};
            digits += text.at(at);
        }
    }
    return digits;
}

}  // namespace

// Blanks are trimmed for parsing only; stored_ keeps them. The two kinds cannot be confused, as
// one has 10 or 12 characters and the other 13 or 14.
BusinessNumber::BusinessNumber(const QString& text) : stored_(text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        kind_ = Kind::Empty;
    } else if (QString d = digitsOf(t, {3, 2, 5}); !d.isEmpty()) {
        kind_ = Kind::Business;
        digits_ = d;
    } else if (QString r = digitsOf(t, {6, 7}); !r.isEmpty()) {
        kind_ = Kind::Resident;
        digits_ = r;
    } else {
        kind_ = Kind::Malformed;
    }
}

QString BusinessNumber::printed() const {
    switch (kind_) {
        case Kind::Business:
            return digits_.left(3) + u'-' + digits_.mid(3, 2) + u'-' + digits_.mid(5);
        case Kind::Resident:
            return digits_.left(6) + u'-' + digits_.mid(6);
        case Kind::Empty:
        case Kind::Malformed:
            break;
    }
    return stored_;
}

QString BusinessNumber::typeCode() const {
    if (isBusiness()) return QStringLiteral("01");
    if (isResident()) return QStringLiteral("02");
    return {};
}

QStringList BusinessNumber::storedForms() const {
    if (!isWellFormed()) return {};
    // The hyphenated form comes first, and businessNumberCondition binds the values in this order.
    return {printed(), digits_};
}

bool isBusinessNumberColumn(const QString& column) {
    return column.compare(QLatin1String("SAUPNO"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("GG_SG_M_SAUPNO"), Qt::CaseInsensitive) == 0;
}

QString businessNumberCondition(const QString& column, const QString& text, QVariantList& params) {
    const QStringList forms = BusinessNumber(text).storedForms();
    // Empty or malformed text is searched for as it stands. Each branch appends exactly as many
    // values as it writes question marks, so the caller must place the condition where its next
    // parameters belong.
    if (forms.isEmpty()) {
        params << text.trimmed();
        return QStringLiteral("(%1 = ?)").arg(column);
    }
    QStringList terms;
    for (const QString& f : forms) {
        params << f;
        terms << QStringLiteral("%1 = ?").arg(column);
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

bool sameBusinessNumber(const QString& a, const QString& b) {
    const BusinessNumber x(a), y(b);
    // A business and a resident number never match here, having 10 and 13 digits. If either text
    // is not well formed, the trimmed texts decide.
    if (x.isWellFormed() && y.isWellFormed()) return x.digits() == y.digits();
    return a.trimmed() == b.trimmed();
}

QString businessNumberRefusal(const QString& text) {
    return QStringLiteral(
               "사업자번호는 000-00-00000 또는 숫자 10자리(주민등록번호는 "
               "000000-0000000 또는 숫자 13자리)로 입력하시기 바랍니다. (%1)")
        .arg(text);
}

void requireBusinessNumber(const QString& text, const QString& field) {
    // Empty or blank text passes, so a field that must be filled needs its own check.
    if (!BusinessNumber(text).isMalformed()) return;
    throw Error("business number malformed",
                QStringLiteral("[ 입력값 오류 ] '%1': ").arg(field) + businessNumberRefusal(text),
                field);
}

}  // namespace vimbo
