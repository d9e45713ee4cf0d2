#pragma once
// Shared pieces of the sign-in window tests: a headless application, a private
// System.ini, message capture with captions, and driving the login window.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "signin/windows/loginwindow.h"
#include "support/widgetdrive.h"
#include "ui_mainpass.h"

namespace vimbo::test {

inline QApplication& app() {
    QApplication& a = ensureApp("signin-test");
    static const bool wired =
        (signin::installMainFormServices(), signin::registerSigninWindows(), true);
    Q_UNUSED(wired);
    return a;
}

// System.ini lives in the user's configuration folder: a private one per test.
class PrivateConfigHome {
  public:
    PrivateConfigHome() {
        old_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    ~PrivateConfigHome() { qputenv("XDG_CONFIG_HOME", old_); }

  private:
    QTemporaryDir dir_;
    QByteArray old_;
};

struct Shown {
    QString text;
    QString caption;
    ui::Icon icon = ui::Icon::Information;
};

// Records every message with its caption while it lives.
class Messages {
  public:
    Messages() {
        ui::setMessageHandler({[this](const QString& t, ui::Icon icon) {
                                   shown.push_back({t, {}, icon});
                               },
                               [this](const QString& t) {
                                   shown.push_back({t, {}});
                                   return true;
                               }});
        ui::setCaptionedMessageHandler([this](const QString& t, const QString& c, ui::Icon icon) {
            shown.push_back({t, c, icon});
        });
        // A question shows with its title as the caption; the answer is Yes.
        ui::setQuestionHandler([this](const QString& t, const QString& title, ui::Icon icon) {
            shown.push_back({t, title});
            questionIcons.push_back(icon);
            return true;
        });
    }
    ~Messages() {
        ui::setMessageHandler({});
        ui::setCaptionedMessageHandler({});
        ui::setQuestionHandler({});
    }
    bool has(const QString& text) const {
        for (const Shown& s : shown)
            if (s.text == text) return true;
        return false;
    }
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
    QString lastCaption() const { return shown.empty() ? QString() : shown.back().caption; }
    ui::Icon lastIcon() const { return shown.empty() ? ui::Icon::None : shown.back().icon; }
    std::vector<Shown> shown;
    std::vector<ui::Icon> questionIcons;
};

// A login window prepared the way the main window prepares it.
inline std::unique_ptr<signin::TMainTop_Pass_Form> openLogin(TMain_Form& main, QVariantMap args) {
    if (!args.contains("ownAddress")) args["ownAddress"] = "192.168.77.5";
    if (!args.contains("mode")) args["mode"] = "단일";
    auto login = std::make_unique<signin::TMainTop_Pass_Form>(&main);
    login->prepare(args);
    return login;
}

// Types the password and presses the login button.
inline void pressLogin(signin::TMainTop_Pass_Form& login, const QString& password) {
    login.ui->RzEdit1->setText(password);
    login.ui->bt_Login->click();
}

// Runs fn once on the first modal window of type T that shows (polled, since
// start-up lets pending events run before its modal windows open). With a
// context, polling stops when the context goes, so a window that never showed
// leaves no poll behind for the next test.
template <class T, class Fn>
void whenModal(Fn fn, QObject* context = nullptr) {
    auto* poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, fn] {
        if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            fn(w);
        }
    });
    poll->start();
}

}  // namespace vimbo::test
