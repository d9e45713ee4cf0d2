/*
 * Trims, tests and splits typed text. Only_Digits and Is_Number start from trimControls;
 * Split_Part and acceptsText take the text as it stands, blanks included.
 */
#include "core/ui/texthelpers.h"

#include "core/db/codec.h"
#include "core/messages.h"

namespace vimbo::ui {

namespace {
// Leading and trailing blanks and control characters, as the old trim removed them.
QString trimControls(const QString& text) {
    int b = 0, e = int(text.size());
    while (b < e && text.at(b).unicode() <= ' ') ++b;
    while (e > b && text.at(e - 1).unicode() <= ' ') --e;
    return text.mid(b, e - b);
}
}  // namespace

QString Only_Digits(const QString& text) {
    QString out;
    for (QChar c : trimControls(text))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

bool Is_Number(const QString& text) {
    const QString t = trimControls(text);
    if (t.isEmpty()) return false;
    bool ok = false;
    // QString reads this in the C locale, so "1.5" and "1e5" pass on a Korean system as well.
    t.toDouble(&ok);
    return ok;
}

QString Split_Part(const QString& text, int n, QChar delimiter) {
    if (n < 1) return {};
    // The added delimiter closes the last part too: "a,b" becomes "a,b,", so n = 2 returns "b" at
    // the second comma, and n = 3 runs out and gives the empty text.
    const QString closed = text + delimiter;
    QString part;
    int count = 0;
    for (QChar c : closed) {
        if (c == delimiter) {
            if (++count == n) return part;
            part.clear();
        } else {
            part.append(c);
        }
    }
    return {};
}

bool acceptsText(const QString& text, const QString& field) {
    try {
        codec::toCp949(text, field);
        return true;
    } catch (const codec::EncodingError& e) {
        ui::showError(e, Icon::Warning);
    }
    return false;
}

}  // namespace vimbo::ui
