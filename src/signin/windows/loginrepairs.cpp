#include "signin/windows/loginrepairs.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>

#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/messagebox.h"
#include "core/upgrade/schemaupgrade.h"

namespace vimbo::signin {

namespace {

// Shows the upgrade's wait windows and meters while it runs on this thread.
class UpgradeProgress {
  public:
    UpgradeProgress() = default;
    UpgradeProgress(const UpgradeProgress&) = delete;
    UpgradeProgress& operator=(const UpgradeProgress&) = delete;
    ~UpgradeProgress() {
        // Left open by a run that stopped early (a lock wait, others attached).
        if (dialog_) QApplication::restoreOverrideCursor();
    }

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
                if (dialog_) {
                    // The update of a copy says with each step how far it is.
                    if (!e.text.isEmpty()) dialog_->setLabelText(e.text);
                    dialog_->setValue(e.value);
                }
                break;
            case K::WaitClose:
            case K::BarClose:
                if (dialog_) QApplication::restoreOverrideCursor();
                dialog_.reset();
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

// Other PCs are attached while the schema must change: true to try again,
// false to end the program.
bool askToTryAgain(const QStringList& others) {
    // Esc or the title bar's close ends, as "종료" does.
    ui::MessageBox box(ui::Icon::Warning, upgrade::kOthersAttachedCaption,
                       upgrade::othersAttachedMessage(others), QDialogButtonBox::NoButton,
                       QApplication::activeWindow());
    box.setObjectName(QStringLiteral("OthersAttachedBox"));
    QPushButton* again = box.addButton(QStringLiteral("다시 시도"), QDialogButtonBox::AcceptRole);
    box.addButton(QStringLiteral("종료"), QDialogButtonBox::RejectRole);
    box.setDefaultButton(again);
    box.exec();
    return box.clickedButton() == again;
}

// The box leaves the database while it waits for its user: PCs that all
// reached it hold nothing, so the first to answer "다시 시도" finds no other
// PC and goes on. True when attached again to try again; false to end (a
// failed attach has been shown).
bool waitForOthersAway(TDM1& dm, const QStringList& others) {
    dm.leaveBusiness();
    if (!askToTryAgain(others)) return false;
    try {
        dm.returnToBusiness();
        return true;
    } catch (const std::exception& e) {
        ui::showCurrentErrorAs(QStringLiteral("[ 자료서버 접속 실패 ]\r자료서버에 다시 접속하지 "
                                              "못했습니다.\r\r%1\r\r프로그램을 종료합니다. 잠시후 "
                                              "다시 실행하시기 바랍니다.")
                                   .arg(ui::userText(e)),
                               ui::Icon::Error);
        return false;
    }
}

// After a wait away from the database: what the sign-in had read is read
// again, in the schema the other PC may have changed meanwhile. False when it
// failed (shown).
bool rereadAfterWait(TDM1& dm) {
    try {
        dm.rereadBusinessDatasets();
        return true;
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
        return false;
    }
}

}  // namespace

RepairOutcome runSettingsRowRepair(TDM1& dm) {
    bool waited = false;
    for (;;) {
        QStringList others;
        upgrade::UpgradeResult r;
        {
            UpgradeProgress progress;
            r = upgrade::runSignInRepairStepA(*dm.pFIBDatabase1, progress.callback(), &others);
        }
        switch (r) {
            case upgrade::UpgradeResult::Continue:
                if (waited && !rereadAfterWait(dm)) return RepairOutcome::EndProgram;
                return RepairOutcome::Continue;
            case upgrade::UpgradeResult::StayInLogin:
                return RepairOutcome::StayInLogin;
            case upgrade::UpgradeResult::OthersAttached:
                waited = true;
                if (waitForOthersAway(dm, others)) continue;
                return RepairOutcome::EndProgram;
            case upgrade::UpgradeResult::EndProgram:
                return RepairOutcome::EndProgram;
        }
    }
}

RepairOutcome runLoginRepairs(TDM1& dm, TMain_Form& main) {
    upgrade::SignInUpgradeReport report;
    upgrade::UpgradeResult r;
    bool waited = false;
    for (;;) {
        report = {};
        {
            UpgradeProgress progress;
            r = upgrade::runSignInUpgrade(*dm.pFIBDatabase1, progress.callback(), &report);
        }
        if (r != upgrade::UpgradeResult::OthersAttached) break;
        waited = true;
        if (!waitForOthersAway(dm, report.othersAttached)) {
            r = upgrade::UpgradeResult::EndProgram;
            break;
        }
    }
    if (r == upgrade::UpgradeResult::Continue && waited && !rereadAfterWait(dm))
        r = upgrade::UpgradeResult::EndProgram;
    if (!report.companyCaption.isEmpty())
        main.setCompanyName(report.companyCaption, report.companyCaptionLeftAligned);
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
        case upgrade::WideningResult::NotNeeded:
            return;
        case upgrade::WideningResult::Done:
            main.setWindowTitle(QStringLiteral("종료"));
            session().workingDate = QStringLiteral("서버날짜");
            ui::showMessage(upgrade::wideningDoneMessage(), QStringLiteral("완료"),
                            ui::Icon::Information);
            main.close();
            return;
        case upgrade::WideningResult::Failed:
            main.close();
            return;
    }
}

}  // namespace vimbo::signin
