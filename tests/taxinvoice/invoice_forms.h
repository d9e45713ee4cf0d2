#pragma once
// The invoice windows' generated forms, for driving their widgets by name,
// and the main window they open from.
#include <QString>
#include <memory>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "ui_mainsaegumform.h"
#include "ui_mainsaegumjjform.h"
#include "ui_mainsaegumprintform.h"
#include "ui_mainsaegumprintjjform.h"
#include "ui_panmaeoutsaegumjjform.h"
#include "ui_saegummiforma.h"
#include "ui_saegumsearchform.h"

namespace vimbo::test {

// The main window signed in as the administrator with every right, on the
// given working day, its start-up step run without a start screen.
inline std::unique_ptr<TMain_Form> signedInMainWindow(
    const QString& day = QStringLiteral("2024-05-20")) {
    auto mf = std::make_unique<TMain_Form>();
    mf->setWorkingDate(day);
    mf->setUserName(QStringLiteral("관리자"));
    mf->setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf->setRight(n, QStringLiteral("Yes"));
    mf->finishSignIn();
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    mf->Form_StartForm_Timer1Timer();
    return mf;
}

}  // namespace vimbo::test
