/*
 * Carries messages, questions and caught errors to handlers installed at run time, with stderr as
 * the fallback when none is set. Error helpers turn an exception into text, check whether the user
 * was already told, and pass it on to showMessage. A shared atomic state records a lost
 * connection; while it is set, ordinary messages go to the log and questions answer no.
 * tellConnectionLost alone goes past that block, once for each loss.
 */
#include "core/messages.h"

#include <QtGlobal>
#include <atomic>
#include <cstdio>

#include "core/db/sinceread.h"
#include "core/error.h"

namespace vimbo::ui {

namespace {
// A function-local static is built on first use, so a handler can be set during static
// initialisation of another file. The two accessors below work the same way.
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

// 0: connected; 1: a lost connection found; 2: its box shown.
std::atomic<int> lostState{0};

// Once the connection is lost, a message goes to the log only.
bool heldBack(const QString& text) {
    if (lostState.load() == 0) return false;
    qWarning("not shown after the lost connection: %s", qUtf8Printable(displayText(text)));
    return true;
}
}  // namespace

void noteConnectionLost() {
    int connected = 0;
    // Moves only from 0 to 1, so a further report of the same loss cannot set 2 back and show the
    // box again.
    lostState.compare_exchange_strong(connected, 1);
}

bool connectionLostNoted() { return lostState.load() != 0; }

// Back to 0, messages flow again and a later loss can be told anew.
void forgetConnectionLost() { lostState.store(0); }

void tellConnectionLost(const QString& text) {
    noteConnectionLost();
    int found = 1;
    // The exchange from 1 to 2 succeeds for one caller only, even if several threads find the loss
    // together.
    if (!lostState.compare_exchange_strong(found, 2)) return;  // shown already
    if (handler().show) {
        // Calls the handler directly, because showMessage would hold the text back now that the
        // state is no longer 0.
        handler().show(text, Icon::Error);
        return;
    }
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

void setMessageHandler(MessageHandler h) { handler() = std::move(h); }

void setQuestionHandler(TitledQuestion ask) { questionHandler() = std::move(ask); }

void setCaptionedMessageHandler(CaptionedMessageShow show) { captionedHandler() = std::move(show); }

void showMessage(const QString& text, const QString& caption, Icon icon) {
    if (heldBack(text)) return;
    if (captionedHandler()) {
        captionedHandler()(text, caption, icon);
        return;
    }
    // Without a captioned handler the caption is dropped and the text takes the plain route.
    showMessage(text, icon);
}

QString displayText(const QString& text) {
    QString t = text;
    // The pair goes first so that it becomes one line break; replacing the lone \r first would
    // turn "a\r\nb" into two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace('\r', '\n');
    return t;
}

void showMessage(const QString& text, Icon icon) {
    if (heldBack(text)) return;
    if (handler().show) {
        handler().show(text, icon);
        return;
    }
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

// False also means that nobody was asked, either after a lost connection or with no handler set,
// so callers should put the harmless choice on "no". The plain handler gets neither title nor
// icon.
bool askYesNo(const QString& text, const QString& title, Icon icon) {
    if (heldBack(text)) return false;
    if (questionHandler()) return questionHandler()(text, title, icon);
    if (handler().askYesNo) return handler().askYesNo(text);
    std::fprintf(stderr, "%s (no)\n", displayText(text).toUtf8().constData());
    return false;
}

namespace {
const QString& generalError() {
    static const QString general = QStringLiteral(
        "[ 처리 오류 ]\r\r작업을 마치지 못했습니다. 저장되지 않은 내용은 반영되지 않았습니다.");
    return general;
}
}  // namespace

// An Error's own user message stands alone; otherwise the general sentence comes first and the
// technical text after it. A null pointer or an unknown type gives the general sentence only.
QString errorMessage(const std::exception_ptr& error) {
    const QString& general = generalError();
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.userMessage().isEmpty()
                   ? general + QStringLiteral("\r\r") + QString::fromUtf8(e.what())
                   : e.userMessage();
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, the base of bad_alloc, or it
        // would never be reached.
        return general + QStringLiteral("\r\r메모리가 부족합니다.");
    } catch (const std::exception& e) {
        return general + QStringLiteral("\r\r") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return general;
}

// Unlike errorMessage, this falls back to the bare what() without the general sentence.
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

// After a noted connection loss every error counts as told, whatever its type, since the loss has
// its own message.
bool toldAlready(const std::exception& e) {
    if (connectionLostNoted()) return true;
    const auto* own = dynamic_cast<const Error*>(&e);
    return own && own->toldElsewhere();
}

bool toldAlready(const std::exception_ptr& error) {
    return connectionLostNoted() || toldElsewhere(error);
}

namespace {
// The one place a caught error's text is shown or held back.
void showUnlessTold(bool told, const QString& text, const QString* caption, Icon icon) {
    if (told) {
        qWarning("told already: %s", qUtf8Printable(displayText(text)));
        return;
    }
    try {
        // The caption is a pointer so that null can select the overload without one; an empty
        // caption would still take the captioned route.
        if (caption)
            showMessage(text, *caption, icon);
        else
            showMessage(text, icon);
    } catch (...) {
        // A message that cannot be shown must not end the program either.
    }
}
}  // namespace

void showCurrentError() {
    // Call this from within a catch block: elsewhere current_exception() is null and only the
    // general sentence would be shown.
    const std::exception_ptr error = std::current_exception();
    const QString text = errorMessage(error);
    qWarning("%s", qUtf8Printable(displayText(text)));
    showUnlessTold(toldAlready(error), text, nullptr, Icon::Error);
}

void showCurrentError(const QString& caption, Icon icon) {
    const std::exception_ptr error = std::current_exception();
    showUnlessTold(toldAlready(error), errorMessage(error), &caption, icon);
}

// Shows the caller's text in place of the error's own; the exception only decides whether to show
// anything.
void showCurrentErrorAs(const QString& text, Icon icon) {
    showUnlessTold(toldAlready(std::current_exception()), text, nullptr, icon);
}

void showCurrentErrorAs(const QString& text, const QString& caption, Icon icon) {
    showUnlessTold(toldAlready(std::current_exception()), text, &caption, icon);
}

void showError(const std::exception& e, Icon icon) {
    showUnlessTold(toldAlready(e), userText(e), nullptr, icon);
}

void showError(const std::exception& e, const QString& caption, Icon icon) {
    showUnlessTold(toldAlready(e), userText(e), &caption, icon);
}

void showSaveGivenUp(const std::exception& e) {
    showUnlessTold(toldAlready(e), userText(e) + QStringLiteral("\r\r") + kTypingKept, nullptr,
                   Icon::Warning);
}

bool askToSave() { return askYesNo(kSaveQuestion, kSaveTitle, Icon::Warning); }

// Returns true when the window should stay open for another try at saving. An error already told
// gives false and is only logged.
bool keepsWindowAfterFailedSave(const std::exception& e) {
    if (toldAlready(e)) {
        qWarning("told already: %s", e.what());
        return false;
    }
    const auto* own = dynamic_cast<const Error*>(&e);
    if (const auto* gone = dynamic_cast<const db::RowGoneError*>(&e)) {
        // Nothing is left to save again: told, and the window goes.
        showUnlessTold(false, userText(*gone), nullptr, Icon::Warning);
        return false;
    }
    QString text = own && !own->userMessage().isEmpty()
                       ? own->userMessage()
                       : generalError() + QStringLiteral("\r\r") + QString::fromUtf8(e.what());
    // A user message that already holds the kTypingKept sentence does not get it twice.
    if (!text.contains(kTypingKept)) text += QStringLiteral("\r\r") + kTypingKept;
    text += QLatin1Char(' ') + kMendOrBackOut;
    showUnlessTold(false, text, nullptr, Icon::Warning);
    return true;
}

void showStartFailure(const QString& sentence, const QString& target) {
    showMessage(QStringLiteral("[ 실행 실패 ]\r%1\r%2").arg(sentence, target), Icon::Warning);
}

// Lets no exception out: false means the action threw and the error went through showCurrentError,
// which may only have logged it.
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
