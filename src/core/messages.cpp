#include "core/messages.h"

#include <QtGlobal>
#include <cstdio>

#include "core/error.h"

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

QString errorMessage(const std::exception_ptr& error) {
    static const QString general = QStringLiteral(
        "[ 처리 오류 ]\r\r작업을 마치지 못했습니다. 저장되지 않은 내용은 반영되지 않았습니다.");
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.userMessage().isEmpty()
                   ? general + QStringLiteral("\r\r") + QString::fromUtf8(e.what())
                   : e.userMessage();
    } catch (const std::bad_alloc&) {
        return general + QStringLiteral("\r\r메모리가 부족합니다.");
    } catch (const std::exception& e) {
        return general + QStringLiteral("\r\r") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return general;
}

QString userText(const std::exception& e) {
    if (const auto* v = dynamic_cast<const Error*>(&e); v && !v->userMessage().isEmpty())
        return v->userMessage();
    return QString::fromUtf8(e.what());
}

bool toldElsewhere(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.toldElsewhere();
    } catch (...) {
    }
    return false;
}

void showCurrentError() {
    const std::exception_ptr error = std::current_exception();
    const QString text = errorMessage(error);
    qWarning("%s", qUtf8Printable(displayText(text)));
    if (toldElsewhere(error)) return;
    try {
        showMessage(text, Icon::Error);
    } catch (...) {
        // A message that cannot be shown must not end the program either.
    }
}

void showStartFailure(const QString& sentence, const QString& target) {
    showMessage(QStringLiteral("[ 실행 실패 ]\r%1\r%2").arg(sentence, target), Icon::Warning);
}

bool runGuarded(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (...) {
        showCurrentError();
    }
    return false;
}

}  // namespace vimbo::ui
