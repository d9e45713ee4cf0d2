#pragma once
// Window tests over every window the program registers: the main window
// signed in as the administrator, each window opened over it as its opener
// would.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/mainform/mainform.h"
#include "core/ui/windowregistry.h"
#include "support/widgetdrive.h"

namespace vimbo::test {

inline void signInAdministrator(TMain_Form& mf, const QString& workingDate) {
    mf.setWorkingDate(workingDate);
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
}

// Opens every registered window over the main window, non-modal, shows it
// and hands over the shown ones; frees each after.
inline void forEachShownWindow(TMain_Form& mf,
                               const std::function<void(const QString&, QPointer<QWidget>&)>& f) {
    for (const QString& name : registeredWindows()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> w = openWindow(name, &mf, {});
        if (!w) continue;
        w->setWindowModality(Qt::NonModal);
        w->show();
        settle();
        if (w && w->isVisible()) f(name, w);
        delete w.data();
        settle();
    }
}

}  // namespace vimbo::test
