/*
 * Builds a modal box from an icon, a read-only text view and a row of buttons, and sizes it to its
 * text each time it is about to appear. The converted text in text_ serves the view, the measuring
 * and the clipboard alike. Sizing waits for setVisible because buttons may be added after
 * construction and count towards the size. A click stores the button before closing the dialog, so
 * the caller can ask for the answer once the box is gone.
 */
#include "core/ui/messagebox.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <cmath>

#include "core/ui/screenfit.h"
#include "core/ui/windowshell.h"

namespace vimbo::ui {

namespace {

QStyle::StandardPixmap iconPixmap(Icon icon) {
    switch (icon) {
        case Icon::Error:
            return QStyle::SP_MessageBoxCritical;
        case Icon::Warning:
            return QStyle::SP_MessageBoxWarning;
        case Icon::Question:
            return QStyle::SP_MessageBoxQuestion;
        case Icon::Information:
        // None needs no picture of its own: the constructor hides the label and does not ask for
        // one.
        case Icon::None:
            break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// A line no longer than this many syllables reads at a glance.
constexpr int kReadableSyllables = 46;

}  // namespace

MessageBox::MessageBox(Icon icon, const QString& title, const QString& text,
                       QDialogButtonBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent), icon_(icon), text_(displayText(text)) {
    setObjectName(QStringLiteral("MessageBox"));
    setWindowTitle(title);
    setModal(true);

    auto* grid = new QGridLayout(this);
    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName(QStringLiteral("MessageBoxIcon"));
    if (icon != Icon::None) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel_->setPixmap(style()->standardIcon(iconPixmap(icon), nullptr, this).pixmap(size));
    } else {
        // fitToText asks whether the label is hidden and then reserves neither width nor height
        // for it.
        iconLabel_->hide();
    }
    grid->addWidget(iconLabel_, 0, 0, Qt::AlignTop);

    view_ = new QTextEdit(this);
    view_->setObjectName(QStringLiteral("MessageBoxText"));
    view_->setReadOnly(true);
    view_->setFrameShape(QFrame::NoFrame);
    // The buttons keep the keys: Enter presses the default one.
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The layout must not stretch the view, as fitToText gives it an exact size.
    view_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette p = view_->palette();
    // Base and Text take the window's colours, so the read-only field blends into the box.
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    p.setColor(QPalette::Text, p.color(QPalette::WindowText));
    view_->setPalette(p);
    view_->document()->setDocumentMargin(0);
    view_->setPlainText(text_);
    grid->addWidget(view_, 0, 1);

    buttons_ = new QDialogButtonBox(buttons, Qt::Horizontal, this);
    buttons_->setObjectName(QStringLiteral("MessageBoxButtons"));
    buttons_->setCenterButtons(true);
    grid->addWidget(buttons_, 1, 0, 1, 2);
    // Any button closes the box, including those from addButton. The result code knows only
    // accepted (Ok, Yes and others of those roles) or rejected; answer() and clickedButton() tell
    // which button it was.
    connect(buttons_, &QDialogButtonBox::clicked, this, [this](QAbstractButton* b) {
        clicked_ = b;
        const QDialogButtonBox::ButtonRole role = buttons_->buttonRole(b);
        done(role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole
                 ? QDialog::Accepted
                 : QDialog::Rejected);
    });
}

// Such a button has no standard value, so answer() gives NoButton for it and the caller must
// compare clickedButton().
QPushButton* MessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role) {
    return buttons_->addButton(text, role);
}

void MessageBox::setDefaultButton(QDialogButtonBox::StandardButton which) {
    // A standard button the box does not have comes back as null, and the other overload ignores
    // it.
    setDefaultButton(buttons_->button(which));
}

void MessageBox::setDefaultButton(QPushButton* button) {
    if (!button) return;
    default_ = button;
    button->setDefault(true);
}

QDialogButtonBox::StandardButton MessageBox::answer() const {
    return clicked_ ? buttons_->standardButton(clicked_) : QDialogButtonBox::NoButton;
}

QDialogButtonBox::StandardButtons MessageBox::standardButtons() const {
    return buttons_->standardButtons();
}

// With Yes and No and nothing set this gives Yes; with Retry and Cancel, whichever the button box
// lists first; without buttons, null.
QPushButton* MessageBox::defaultButton() const {
    if (default_) return default_;
    for (const QDialogButtonBox::StandardButton b : {QDialogButtonBox::Ok, QDialogButtonBox::Yes})
        if (QPushButton* found = buttons_->button(b)) return found;
    const QList<QAbstractButton*> all = buttons_->buttons();
    return all.isEmpty() ? nullptr : qobject_cast<QPushButton*>(all.first());
}

void MessageBox::setVisible(bool visible) {
    // Runs only when a hidden box is shown, so a box used again forgets its last answer and is
    // measured afresh before it appears.
    if (visible && !isVisible()) {
        clicked_ = nullptr;
        fitToText();
        if (QPushButton* b = defaultButton()) {
            b->setDefault(true);
            b->setFocus();
        }
    }
    QDialog::setVisible(visible);
}

// Fixes the width first, since the wrapped height depends on it, then the height, and last the box
// around both.
void MessageBox::fitToText() {
    auto* grid = static_cast<QGridLayout*>(layout());
    const QSize room = screenRoom(this);
    const QMargins m = grid->contentsMargins();
    // A negative spacing means the style gives no single value; 6 stands in for it.
    const int across = grid->horizontalSpacing() < 0 ? 6 : grid->horizontalSpacing();
    const int down = grid->verticalSpacing() < 0 ? 6 : grid->verticalSpacing();
    const int iconWidth = iconLabel_->isHidden() ? 0 : iconLabel_->sizeHint().width() + across;
    const int bar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);

    // As wide as the longest line, up to a readable width and never beyond
    // the screen, a bar's width kept free for a text that scrolls. Measured
    // on a document of its own: the view's follows the view's own width.
    const QFontMetrics metrics(view_->font());
    int natural = 1;
    // The extra pixel keeps a line that just fits from wrapping.
    for (const QString& line : text_.split(QLatin1Char('\n')))
        natural = qMax(natural, metrics.horizontalAdvance(line) + 1);
    // In a room 1000 wide, with margins of 9 each, 38 for the icon and a bar of 16, this leaves
    // 928.
    const int widest = qMax(1, room.width() - m.left() - m.right() - iconWidth - bar);
    const int readable =
        qMax(400, metrics.horizontalAdvance(QStringLiteral("가")) * kReadableSyllables);
    // With widest 928 and a syllable of 12 pixels, readable is 552: a natural width of 90 becomes
    // 120, 300 stays and 2000 becomes 552. The inner qMin keeps the lower bound from passing the
    // upper one on a very narrow screen.
    const int width = qBound(qMin(120, widest), natural, qMin(widest, readable));
    QTextDocument measure;
    measure.setDefaultFont(view_->font());
    measure.setDocumentMargin(view_->document()->documentMargin());
    // The same wrap mode as the view's, or the measured line count could differ from the shown
    // one.
    measure.setDefaultTextOption(view_->document()->defaultTextOption());
    measure.setPlainText(text_);
    measure.setTextWidth(width);
    const int textHeight = int(std::ceil(measure.size().height())) + 1;

    // The buttons always show: the text gets what they leave of the screen.
    const int beside = m.top() + m.bottom() + down + buttons_->sizeHint().height();
    // Two lines stay readable even where the room is smaller. With 700 of height and 60 beside the
    // text, up to 640 shows without scrolling.
    const int tallest = qMax(view_->fontMetrics().lineSpacing() * 2, room.height() - beside);
    const bool scrolls = textHeight > tallest;
    const int iconHeight = iconLabel_->isHidden() ? 0 : iconLabel_->sizeHint().height();
    // The bar's width is added only when the text scrolls, so the text keeps the width it was
    // measured at. A shorter text is given the icon's height: 20 beside an icon of 32 becomes 32.
    view_->setFixedSize(width + (scrolls ? bar : 0),
                        scrolls ? tallest : qMax(textHeight, qMin(iconHeight, tallest)));
    view_->verticalScrollBar()->setValue(0);

    // The view's size has just changed, so the layout is renewed before its size hint is read.
    grid->activate();
    QSize size = grid->totalSizeHint();
    // Widens a box with a short text so its title fits, within the room.
    size.setWidth(qMax(size.width(), qMin(titleBarWidth(this), room.width())));
    setFixedSize(size.boundedTo(room));
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    // Copies all of text_, even when only part is selected with the mouse.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text_);
        return;
    }
    // The text has no focus of its own: the page keys scroll it.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        view_->verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                                      ? QAbstractSlider::SliderPageStepSub
                                                      : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    // Other keys, Enter and Esc among them, keep the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::ui
