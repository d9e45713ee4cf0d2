#include "core/messages.h"

#include <cstdio>

namespace vimbo::ui {

namespace {
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}
}  // namespace

void setMessageHandler(MessageHandler h) { handler() = std::move(h); }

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

bool askYesNo(const QString& text) {
    if (handler().askYesNo) return handler().askYesNo(text);
    std::fprintf(stderr, "%s (no)\n", displayText(text).toUtf8().constData());
    return false;
}

}  // namespace vimbo::ui
