#pragma once
// The invoice windows' generated forms, for driving their widgets by name,
// and the main window they open from.
#include <QString>
#include <memory>

#include "core/configkeys.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"
#include "sales/sale_fixture.h"
#include "taxinvoice/windows/panmaeoutsaegumjjform.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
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

// A standalone electronic invoice of the current customer (Go_Query1), shown;
// the caller frees it.
inline std::unique_ptr<taxinvoice::TPanMae_Out_SaeGum_JJ_Form> shownElectronicInvoice(
    QWidget* parent = nullptr) {
    std::unique_ptr<taxinvoice::TPanMae_Out_SaeGum_JJ_Form> f(
        qobject_cast<taxinvoice::TPanMae_Out_SaeGum_JJ_Form*>(
            openWindow(customers::newslip::kElectronicSalesInvoice, parent)));
    if (!f) return f;
    f->setWindowTitle(taxinvoice::TPanMae_Out_SaeGum_JJ_Form::kStandaloneCaption);
    f->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return f;
}

// "일괄집계" on an invoice form, its dialog applied ("세금계산서 적용") at once.
template <class Form>
void consolidateOn(Form& f) {
    EachModal apply([](QWidget* m) {
        if (auto* d = qobject_cast<taxinvoice::TSaeGum_GibGae_Form*>(m)) d->suiButton7->click();
        if (m->isVisible()) m->close();
    });
    f.ui->RzBitBtn5->click();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace vimbo::test
