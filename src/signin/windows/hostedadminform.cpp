/*
 * Shows and saves two things in one window: the company's registration, kept in the directory
 * database, and the user list in a grid. Creation ends with load(), which fills the boxes and
 * remembers their content in shown_; save() compares the boxes with it and writes the registration
 * only when they differ, then posts the pending user row. The save button and every close go
 * through save(), and its result decides whether the window stays open. An unreachable directory
 * lets the window close without saving.
 */
#include "signin/windows/hostedadminform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/gridlayout.h"
#include "core/ui/windowregistry.h"
#include "signin/users/users.h"
#include "signin/windows/usersforms.h"
#include "ui_passtotal.h"

namespace vimbo::signin::users {

namespace {

const QString kNoCompany = QStringLiteral("[회사상호 없음] 입력하신 회사설정ID가 없습니다.. ");
const QString kSameName = QStringLiteral(
    "[사용자명 동명불가] 사용자명이 중복으로 있습니다...중복있을시 자료입력자를 구분할수 "
    "없습니다.");
const QString kNoTradeName = QStringLiteral("[회사상호명 입력요망] 회사상호명을 입력하십시오.");

// The pointer form of dynamic_cast yields null for any exception that is not a DbError, so those
// count as ordinary errors rather than a lost connection.
bool lostLink(const std::exception& e) {
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    return d && d->kind() == db::ErrorKind::LostConnection;
}

}  // namespace

TPass_ToTal_Form::TPass_ToTal_Form(TDM1& dm, QWidget* parent)
    : QDialog(parent), ui(new Ui::TPass_ToTal_Form), dm_(dm) {
    ui->setupUi(this);
    model = setUpUsersGrid(ui->DBGridEh1, dm_);
    ui::Grid_Layout_Load(this);
    limitBytes();
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TPass_ToTal_Form::RzBitBtn1Click);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, &TPass_ToTal_Form::RzBitBtn6Click);
    bindSaveCloseKeys(
        this, [this] { RzBitBtn1Click(); }, [this] { RzBitBtn6Click(); });

    // Runs last because it fills the boxes and opens the list behind the grid set up above. A
    // constructor cannot return a failure, so the result is kept for the opener to ask through
    // loaded().
    loaded_ = load();
}

TPass_ToTal_Form::~TPass_ToTal_Form() {
    // The layout has to be saved here, while the grid still exists: the dialog's child widgets are
    // destroyed after this body, by the base class. Deleting ui frees only the structure of
    // pointers to them.
    ui::Grid_Layout_Save(this);
    delete ui;
}

// The registration columns hold so many cp949 bytes: typing stops there.
void TPass_ToTal_Form::limitBytes() {
    // A character limit would not do, since a Hangul syllable takes two cp949 bytes: six of them
    // are 6 characters but 12 bytes, too many for a column of 10.
    const std::pair<QLineEdit*, int> edits[] = {
        {ui->DBEdit2, directory::kTradeNameBytes},
        {ui->DBEdit3, directory::kAdminNameBytes},
        {ui->DBEdit4, directory::kBusinessNoBytes},
        {ui->DBEdit5, directory::kEmergencyTelBytes},
    };
    for (const auto& [edit, bytes] : edits) {
        // Plain copies for the lambda to capture by value, because the table of edits is gone once
        // this method returns while the connections live on.
        const int limit = bytes;
        QLineEdit* e = edit;
        // textEdited reports only the user's edits, not setText, so the correction below does not
        // call itself again and values filled in by load() are not cut.
        connect(e, &QLineEdit::textEdited, this, [e, limit](const QString& text) {
            if (codec::byteLength(text) <= limit) return;
            const int pos = e->cursorPosition();
            const QString cut = codec::cutToBytes(text, limit);
            e->setText(cut);
            // setText moves the cursor to the end, so the old position is put back, limited to the
            // shorter text: position 6 in a text cut to 5 characters becomes 5.
            e->setCursorPosition(std::min(pos, int(cut.size())));
        });
    }
}

bool TPass_ToTal_Form::load() {
    companyId_ = session().companyId.trimmed();
    db::Connection& dir = *dm_.VOsk_Server_DB1;
    // Outside the hosted mode there is no company to look up.
    if (companyId_.isEmpty() || !directory::reach(dir)) {
        ui::showMessage(directory::kUnreachable);
        return false;
    }
    try {
        // Must precede the read, which relies on the registration fields being there.
        directory::ensureSchema(dir);
        std::optional<directory::Registration> reg = directory::readRegistration(dir, companyId_);
        if (!reg) {
            ui::showMessage(kNoCompany);
            return false;
        }
        const directory::Administrator admin = directory::administrator(*dm_.pFIBDatabase1);
        // A company registered before these fields existed starts from what is known.
        if (reg->tradeName.isEmpty()) reg->tradeName = companyId_;
        if (reg->adminName.isEmpty()) reg->adminName = admin.name;
        // Taken after the defaults are filled in, so a default alone does not count as a change.
        // With no stored trade name and the id "ABC", the box shows "ABC" and closing writes
        // nothing; once another field is edited, "ABC" is saved with it.
        shown_ = *reg;
        ui->DBEdit1->setText(admin.id);
        ui->DBEdit2->setText(shown_.tradeName);
        ui->DBEdit3->setText(shown_.adminName);
        ui->DBEdit4->setText(shown_.businessNo);
        ui->DBEdit5->setText(shown_.emergencyTel);
        openUserList(dm_);
    } catch (const std::exception& e) {
        ui::showCurrentErrorAs(lostLink(e) ? directory::kUnreachable : ui::userText(e),
                               ui::Icon::Information);
        return false;
    }
    return true;
}

directory::Registration TPass_ToTal_Form::typed() const {
    // The values are matched to the registration by position, so their order here must follow the
    // one declared there; as all four are text, the compiler would not notice a swap.
    return {ui->DBEdit2->text().trimmed(), ui->DBEdit3->text().trimmed(),
            ui->DBEdit4->text().trimmed(), ui->DBEdit5->text().trimmed()};
}

TPass_ToTal_Form::Saved TPass_ToTal_Form::save() {
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    // A cell still being typed in reaches the dataset only through this call, so it comes before
    // any check of list.editing().
    commitGridEditor(ui->DBGridEh1);
    // Nothing is written unless the directory answers.
    if (!directory::reach(*dm_.VOsk_Server_DB1)) {
        if (list.editing()) list.cancel();
        ui::showMessage(directory::kUnreachable);
        return Saved::Unreachable;
    }
    try {
        const directory::Registration reg = typed();
        if (!(reg == shown_)) {
            // Returns before the list is posted, so a pending user row stays in edit until the
            // trade name has been corrected and saved.
            if (reg.tradeName.isEmpty()) {
                ui::showMessage(kNoTradeName, QStringLiteral("회사상호명 입력요망"));
                ui->DBEdit2->setFocus();
                return Saved::Refused;
            }
            if (!directory::saveRegistration(*dm_.VOsk_Server_DB1, *dm_.pFIBDatabase1, companyId_,
                                             reg)) {
                ui::showMessage(kNoCompany);
                return Saved::Refused;
            }
            // Moved forward as soon as the directory has accepted the values, so a later save does
            // not write them again even if posting the user row below fails.
            shown_ = reg;
            // The signed-in administrator's name and the company shown follow.
            if (!reg.adminName.isEmpty()) {
                if (Main_Form)
                    Main_Form->setUserName(reg.adminName);
                else
                    session().userName = reg.adminName;
            }
            if (Main_Form) Main_Form->setHostedCompanyName(reg.tradeName);
            db::Dataset* me = dm_.dataset(QStringLiteral("ID_Pass_Query1"));
            if (me && me->isOpen() && !me->isEmpty() && !me->editing()) me->refreshRow();
        }
        if (list.editing()) list.post();
    } catch (const std::exception& e) {
        // Drops the user row that could not be stored, while the registration boxes keep what was
        // typed.
        if (list.editing()) list.cancel();
        if (lostLink(e)) {
            ui::showMessage(directory::kUnreachable);
            return Saved::Unreachable;
        }
        ui::showError(e, QStringLiteral("저장실패"), ui::Icon::Warning);
        return Saved::Refused;
    }
    return Saved::Yes;
}

void TPass_ToTal_Form::RzBitBtn1Click() {
    // Calls the base class on purpose: this class's done() would save again and repeat the message
    // about the unreachable directory. After a successful or refused save the window stays open.
    if (save() == Saved::Unreachable) QDialog::done(QDialog::Rejected);
}

// close() reaches done() through QDialog's reject(); when done() returns without calling the base
// class, the window stays visible and the close is ignored.
void TPass_ToTal_Form::RzBitBtn6Click() { close(); }

void TPass_ToTal_Form::done(int result) {
    switch (save()) {
        case Saved::Unreachable:
            // Closes although nothing was saved, since otherwise the user could not leave the
            // window while the directory is down.
            QDialog::done(result);
            return;
        case Saved::Refused:
            return;
        case Saved::Yes:
            break;
    }
    // Two neighbours with one name cannot be told apart in the stamps.
    db::Dataset& list = *dm_.dataset(QStringLiteral("ID_Pass_Query2"));
    QStringList names;
    // A closed list or a missing column gives -1 and leaves the names empty, so there is nothing
    // to compare.
    const int name = list.isOpen() ? list.fieldIndex(QStringLiteral("ID_NAME")) : -1;
    if (name >= 0)
        for (int row = 0; row < list.rowCount(); ++row) names << list.valueAt(row, name).toString();
    // Each row adds exactly one name, so the position found is also the grid row to select. Only
    // adjacent rows are compared, which makes the check depend on the order of the list.
    const int same = directory::firstEqualNeighbour(names);
    if (same >= 0) {
        ui::showMessage(kSameName, QStringLiteral("사용자 동명불가"), ui::Icon::None);
        ui->DBGridEh1->setCurrentIndex(model->index(same, 1));
        return;
    }
    QDialog::done(result);
}

void registerHostedAdminWindow() {
    registerWindow(QStringLiteral("TPass_ToTal_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       if (!administratorMayOpen()) return nullptr;
                       auto* w = new TPass_ToTal_Form(*DM1, parent);
                       if (w->loaded()) return w;
                       // load() has already told the user the reason, so the window is discarded
                       // without another message.
                       delete w;
                       return nullptr;
                   });
}

}  // namespace vimbo::signin::users
