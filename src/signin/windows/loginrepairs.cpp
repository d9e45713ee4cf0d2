#include "signin/windows/loginrepairs.h"

#include <QApplication>
#include <QProgressDialog>
#include <memory>

#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/upgrade/schemaupgrade.h"

namespace vimbo::signin {

namespace {

// Shows the upgrade's wait windows and meters while it runs on this thread.
class UpgradeProgress {
public:
    upgrade::Progress callback() {
        return [this](const upgrade::ProgressEvent& e) { handle(e); };
    }

private:
    void handle(const upgrade::ProgressEvent& e) {
        using K = upgrade::ProgressEvent::Kind;
        switch (e.kind) {
            case K::WaitShow:
            case K::LockWait:
                ensure(QStringLiteral("잠시만..."), e.text, 0);
                break;
            case K::BarShow:
                ensure(QStringLiteral("처리중..."), e.text, e.maximum);
                break;
            case K::BarStep:
                if (dialog_) dialog_->setValue(e.value);
                break;
            case K::WaitClose:
            case K::BarClose:
                dialog_.reset();
                QApplication::restoreOverrideCursor();
                break;
        }
        QApplication::processEvents();
    }

    void ensure(const QString& title, const QString& text, int maximum) {
        if (!dialog_) {
            dialog_ = std::make_unique<QProgressDialog>();
            dialog_->setCancelButton(nullptr);
            dialog_->setMinimumDuration(0);
            dialog_->setWindowModality(Qt::ApplicationModal);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        dialog_->setWindowTitle(title);
        dialog_->setLabelText(text);
        dialog_->setRange(0, maximum);
        dialog_->show();
    }

    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

RepairOutcome runSettingsRowRepair(TDM1& dm) {
    UpgradeProgress progress;
    switch (upgrade::runSignInRepairStepA(*dm.pFIBDatabase1, progress.callback())) {
        case upgrade::UpgradeResult::Continue: return RepairOutcome::Continue;
        case upgrade::UpgradeResult::StayInLogin: return RepairOutcome::StayInLogin;
        case upgrade::UpgradeResult::EndProgram: break;
    }
    return RepairOutcome::EndProgram;
}

RepairOutcome runLoginRepairs(TDM1& dm, TMain_Form& main) {
    UpgradeProgress progress;
    upgrade::SignInUpgradeReport report;
    upgrade::UpgradeResult r = upgrade::runSignInUpgrade(*dm.pFIBDatabase1, progress.callback(), &report);
    if (!report.companyCaption.isEmpty()) main.setCompanyName(report.companyCaption, report.companyCaptionLeftAligned);
    main.setSealImagePath(report.sealImagePath);
    if (r == upgrade::UpgradeResult::EndProgram) {
        if (main.S_Timer) main.S_Timer->stop();
        session().workingDate = QStringLiteral("서버날짜");
        return RepairOutcome::EndProgram;
    }
    return RepairOutcome::Continue;
}

void runTextColumnWidening(TDM1& dm, TMain_Form& main) {
    UpgradeProgress progress;
    switch (upgrade::widenTextColumns(*dm.pFIBDatabase1, progress.callback())) {
        case upgrade::WideningResult::NotNeeded: return;
        case upgrade::WideningResult::Done:
            main.setWindowTitle(QStringLiteral("종료"));
            session().workingDate = QStringLiteral("서버날짜");
            ui::showMessage(upgrade::wideningDoneMessage(), QStringLiteral("완료"), ui::Icon::Information);
            main.close();
            return;
        case upgrade::WideningResult::Failed: main.close(); return;
    }
}

}  // namespace vimbo::signin
