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
    // A figure past the range is not taken, as a digit too many.
    QString plain = input;
    plain.remove(QLatin1Char(','));
    const std::optional<double> value = parseTypedNumber(plain);
    return !value || inRange(*value, measure_) ? Acceptable : Invalid;
}

void takeFiguresOnly(std::initializer_list<QLineEdit*> edits, Measure measure) {
    for (QLineEdit* e : edits)
        if (e) e->setValidator(new TypedFigure(e, measure));
}

QWidget* FigureDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new TypedFigure(edit, measure_));
    return edit;
}

}  // namespace vimbo::ui
