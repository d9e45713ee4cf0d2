#pragma once
// The main window signed in as the administrator on a working day, with its
// buttons past the start screen, for the totals windows' tests.
#include <QDate>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/session.h"

namespace vimbo::test {

inline void signInForTotals(TMain_Form& mf, const QDate& day) {
    mf.setWorkingDate(day.toString(QStringLiteral("yyyy-MM-dd")));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setAdministrator(true);
    session().administrator = true;
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.finishSignIn();
    mf.refreshAvailability();
    // No start screen; the main buttons leave their wait cursor.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf.Form_StartForm_Timer1Timer();
}

}  // namespace vimbo::test
