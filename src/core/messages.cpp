#include "core/messages.h"

#include <cstdio>

namespace vimbo::ui {

namespace {
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}

TitledQuestion& questionHandler() {
    static TitledQuestion h;
    return h;
}

CaptionedMessageShow& captionedHandler() {
    static CaptionedMessageShow h;
    return h;
}
}  // namespace

void setMessageHandler(MessageHandler h) { handler() = std::move(h); }

void setQuestionHandler(TitledQuestion ask) { questionHandler() = std::move(ask); }

void setCaptionedMessageHandler(CaptionedMessageShow show) { captionedHandler() = std::move(show); }

void showMessage(const QString& text, const QString& caption, Icon icon) {
    if (captionedHandler()) {
        captionedHandler()(text, caption, icon);
        return;
    }
    showMessage(text, icon);
}

QString displayText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace('\r', '\n');
    return t;
}

void showMessage(const QString& text, Icon icon) {
    if (handler().show) {
        handler().show(text, icon);
        return;
    }
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

bool askYesNo(const QString& text, const QString& title, Icon icon) {
    if (questionHandler()) return questionHandler()(text, title, icon);
    if (handler().askYesNo) return handler().askYesNo(text);
    std::fprintf(stderr, "%s (no)\n", displayText(text).toUtf8().constData());
    return false;
}

}  // namespace vimbo::ui
