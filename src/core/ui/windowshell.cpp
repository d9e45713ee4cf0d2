#include "core/ui/windowshell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QVector>
#include <clocale>
#include <memory>

#include "core/messages.h"
#include "core/ui/messagebox.h"
#include "core/ui/screenfit.h"
#include "core/ui/theme.h"

namespace vimbo::ui {

namespace {

class HoverFilter : public QObject {
  public:
    HoverFilter(QAbstractButton* b, bool blue) : QObject(b), button_(b), blue_(blue) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != button_) return false;
        if (e->type() == QEvent::Enter) set(true);
        if (endsHover(e)) set(false);
        return false;
    }

  private:
    void set(bool on) {
        QFont f = button_->font();
        f.setBold(on);
        button_->setFont(f);
        if (blue_)
            setLiveTextColour(button_, on ? QColor(Qt::blue)
                                          : button_->window()->palette().color(
                                                QPalette::Active, QPalette::WindowText));
    }
    QAbstractButton* button_;
    bool blue_;
};

// When the window on top closes, the window below becomes the active one
// again. A window manager usually does it; without one (or with one that
// leaves it to the program) nothing is active afterwards and the next key,
// Esc among them, reaches no window. The window below is the modal window
// still open, else the one that was active when the closed one showed,
// else its parent's window.
class ActivationReturn : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::WindowDeactivate) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        switch (w->windowType()) {
            case Qt::Popup:
            case Qt::ToolTip:
            case Qt::SplashScreen:
            case Qt::Desktop:
                return false;
            default:
                break;
        }
        below_.removeIf([](const Below& b) { return !b.window; });
        if (type == QEvent::Show) {
            QWidget* active = QApplication::activeWindow();
            if (active != w) below_.append(Below{w, active});
            return false;
        }
        // Deactivated because it closes, not because the user went elsewhere.
        if (!w->isHidden()) return false;
        QPointer<QWidget> before;
        for (qsizetype i = 0; i < below_.size(); ++i)
            if (below_[i].window == w) before = below_.takeAt(i).before;
        QPointer<QWidget> parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        // After the platform has done with the closed window's activation.
        QMetaObject::invokeMethod(
            this,
            [before, parent] {
                if (QApplication::activeWindow()) return;  // the window manager chose
                QWidget* next = QApplication::activeModalWidget();
                if (!next || !next->isVisible())
                    next = before && before->isVisible() ? before : parent;
                if (next && next->isVisible()) next->activateWindow();
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    struct Below {
        QPointer<QWidget> window, before;
    };
    QVector<Below> below_;
};

// A window narrower than its title bar's text gets it cut by the window
// manager ("비밀번호 변경... imbo_22"): on showing, and when its title changes,
// the window widens to the title, the name Qt adds to it and the bar's icon
// and buttons, as far as the screen allows.
class TitleRoom : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        // A window not yet shown keeps the size its showing gives it.
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show || (e->type() == QEvent::WindowTitleChange && w->isVisible()))
            widen(w);
        return false;
    }

  private:
    static void widen(QWidget* w) {
        if (!w->isWindow() || w->isMaximized() || w->isFullScreen() ||
            w->windowFlags().testFlag(Qt::FramelessWindowHint))
            return;
        const int need = qMin(titleBarWidth(w), screenRoom(w).width());
        if (w->width() < need && w->maximumWidth() >= need) w->resize(need, w->height());
    }
};

const QString kTitleRoom = QStringLiteral("TitleRoom");

// A whole title and a whole frame on the screen, from the first showing on.
void keepFrameOnScreen(QWidget* window) {
    if (!window->findChild<QObject*>(kTitleRoom, Qt::FindDirectChildrenOnly)) {
        auto* room = new TitleRoom(window);
        room->setObjectName(kTitleRoom);
        window->installEventFilter(room);
    }
    fitToScreenWhenShown(window);
}

// Windows the program makes without prepareWindow (a small prompt made on
// the spot, the dialog execModal puts a plain window in, Qt's own dialogs)
// get the same from their first showing: the filters installed here still
// see the showing that brought them.
class FramesOnScreen : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return false;
        if (!w->findChild<QObject*>(kTitleRoom, Qt::FindDirectChildrenOnly)) keepFrameOnScreen(w);
        return false;
    }
};

template <class Filter>
void installOnApplication(const QString& name) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new Filter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

void installActivationReturn() {
    installOnApplication<ActivationReturn>(QStringLiteral("ActivationReturn"));
    installOnApplication<FramesOnScreen>(QStringLiteral("FramesOnScreen"));
}

}  // namespace

void installHoverEmphasis(QAbstractButton* button, bool blue) {
    if (button) button->installEventFilter(new HoverFilter(button, blue));
}

void setLiveTextColour(QWidget* w, const QColor& colour) {
    if (!w) return;
    QPalette p = w->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, colour);
        p.setColor(g, QPalette::WindowText, colour);
    }
    w->setPalette(p);
}

QColor liveTextColour(const QWidget* w) {
    return w ? w->palette().color(QPalette::Active, QPalette::ButtonText) : QColor();
}

bool endsHover(const QEvent* event) {
    return event && (event->type() == QEvent::Leave || event->type() == QEvent::WindowBlocked);
}

int execModal(QWidget* window) {
    if (!window) return QDialog::Rejected;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<QWidget> guard(window);
    int result = QDialog::Rejected;
    if (auto* d = qobject_cast<QDialog*>(window)) {
        result = d->exec();
    } else {
        // A plain window shown in a dialog of its size; the dialog takes it over.
        QDialog box(QApplication::activeWindow());
        box.setWindowTitle(window->windowTitle());
        auto* l = new QVBoxLayout(&box);
        l->setContentsMargins(0, 0, 0, 0);
        box.resize(window->size());
        window->setParent(&box, Qt::Widget);
        l->addWidget(window);
        window->show();
        result = box.exec();
    }
    delete guard.data();
    return result;
}

int titleBarWidth(const QWidget* window) {
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.endsWith(program))
        title += (title.isEmpty() ? QString() : QStringLiteral(" — ")) + program;
    // Window managers draw the title in bold, between an icon and three buttons
    // about as wide as the bar is high.
    QFont bold = window->font();
    bold.setBold(true);
    const int bar = frameAllowance(window).top();
    return QFontMetrics(bold).horizontalAdvance(title) + 5 * bar;
}

void prepareWindow(QWidget* window) {
    if (!window) return;
    installActivationReturn();
    keepFrameOnScreen(window);
    Form_Theme_Set(window);
}

MessageBox* makeQuestionBox(const QString& text, const QString& title, int icon, QWidget* parent) {
    auto* box = new MessageBox(Icon(icon), title.isEmpty() ? kQuestionTitle : title, text,
                               QDialogButtonBox::Yes | QDialogButtonBox::No, parent);
    box->setDefaultButton(QDialogButtonBox::Yes);
    return box;
}

void installMessageBoxes() {
    installActivationReturn();
    setMessageHandler({[](const QString& text, Icon icon) {
                           MessageBox box(icon, QStringLiteral("확인"), text);
                           box.exec();
                       },
                       {}});
    setQuestionHandler([](const QString& text, const QString& title, Icon icon) {
        std::unique_ptr<MessageBox> box(
            makeQuestionBox(text, title, int(icon), QApplication::activeWindow()));
        return box->exec() == QDialog::Accepted;
    });
    setCaptionedMessageHandler([](const QString& text, const QString& caption, Icon icon) {
        MessageBox box(icon, caption.isEmpty() ? QStringLiteral("Vimbo_22") : caption, text);
        box.exec();
    });
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    installActivationReturn();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = errorMessage(std::current_exception());
        qWarning("uncaught in an event handler: %s", qUtf8Printable(displayText(text)));
        if (toldAlready(std::current_exception())) return false;
        // Shown once the event in hand is done, not from inside its dispatch.
        QMetaObject::invokeMethod(
            this, [text] { showMessage(text, Icon::Error); }, Qt::QueuedConnection);
    }
    return false;
}

void useKoreanDates() {
    // The C library takes the user's conventions first: should the Korean one
    // not be installed, the application's own setlocale then fails and leaves
    // them as they are. Qt reads the variable itself.
    std::setlocale(LC_ALL, "");
    if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_TIME", "ko_KR.UTF-8");
}

bool installQtKorean() {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    static QPointer<QTranslator> translator;  // freed with the application
    if (translator) return true;
    auto t = std::make_unique<QTranslator>();
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& folder : folders) {
        if (t->load(QStringLiteral("qtbase_ko"), folder)) {
            t->setParent(app);
            translator = t.release();
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    return false;
}

}  // namespace vimbo::ui
