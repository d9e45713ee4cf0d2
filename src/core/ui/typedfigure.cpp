#include "core/ui/typedfigure.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace vimbo::ui {

QValidator::State TypedFigure::validate(QString& input, int&) const {
    // A Korean input method in full-width mode gives U+FF10..U+FF19 and their
    // signs; the same length keeps the cursor where it was.
    for (QChar& c : input) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0C)
            c = QLatin1Char(',');
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0D)
            c = QLatin1Char('-');
    }
    static const QRegularExpression form(QStringLiteral("^-?[0-9,]*(\\.[0-9]{0,2})?$"));
    if (!form.match(input).hasMatch()) return Invalid;
    QString whole = input.section(QLatin1Char('.'), 0, 0);
    whole.remove(QLatin1Char(','));
    whole.remove(QLatin1Char('-'));
    return whole.size() <= 15 ? Acceptable : Invalid;
}

void takeFiguresOnly(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* e : edits)
        if (e) e->setValidator(new TypedFigure(e));
}

}  // namespace vimbo::ui
