/*
 * Deletes a customer's slips up to a chosen day after checking the administrator password, and
 * shows a progress window while it runs. The customer is settled once, in the constructor, and the
 * date and password are read when the delete button is pressed. RzBitBtn1Click then goes through
 * password, deletion, list reload and closing message, and each kind of failure ends in its own
 * message. The deletion itself is done by deleteSlipsThrough; this dialog supplies its inputs and
 * reports its outcome.
 */
#include "sales/windows/panmaedelform.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/slips/invoicecleanup.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "sales/bulkdelete.h"
#include "signin/datareset.h"
#include "signin/users/users.h"

namespace vimbo::sales {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Gives -1 when there is no data module, no Go_Query1, or no open row in it, so the dialog can
// still be built without a current customer.
int currentCustomer() {
    if (!DM1) return -1;
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    if (!go || !go->isOpen() || go->isEmpty()) return -1;
    return go->integer(QStringLiteral("GOGAEKCOUNT"));
}

}  // namespace

// A key of 0 or more is taken as given; a negative one is resolved from the current row now.
// Moving to another customer while the dialog is open therefore does not change whose slips are
// deleted.
TPanMae_Del_Form::TPanMae_Del_Form(QWidget* parent, int customerKey)
    : QDialog(parent), customerKey_(customerKey >= 0 ? customerKey : currentCustomer()) {
    setObjectName(QStringLiteral("TPanMae_Del_Form"));
    setWindowTitle(QStringLiteral("전표 기간 일괄삭제"));
    auto* top = new QVBoxLayout(this);
    RzLabel1 = addLabel(this, "RzLabel1", QStringLiteral("전표 기간 일괄삭제"));
    QFont heading = RzLabel1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    RzLabel1->setFont(heading);
    top->addWidget(RzLabel1);

    auto* about = new QGroupBox(QStringLiteral("[ 기능설명 ]"), this);
    about->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* lines = new QVBoxLayout(about);
    lines->addWidget(addLabel(
        about, "Label1",
        QStringLiteral("- 선택한 업체(거래처)의 전표(매입매출)를 처음거래일부터 기간설정")));
    lines->addWidget(addLabel(
        about, "Label2", QStringLiteral("일까지 삭제합니다.(전표삭제후, 다시 자료복원 안됍니다)")));
    lines->addWidget(
        addLabel(about, "Label3",
                 QStringLiteral("[참고] 전표삭제후, 자동으로 \"이월미수금\" 전표가 생성됍니다.")));
    lines->addWidget(
        addLabel(about, "Label4", QStringLiteral("(업체의 미수금은 변동은 없습니다.)")));
    top->addWidget(about);

    auto* period = new QHBoxLayout;
    period->addWidget(addLabel(this, "Label5", QStringLiteral("기간 :  처음 거래일 ~")));
    DateEdit1 = new ui::DateBox(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit1->setCalendarPopup(true);
    const QDate working = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    // The session's working date is the proposed end of the period; a text that is not a
    // yyyy-MM-dd date falls back to today.
    DateEdit1->setDate(working.isValid() ? working : QDate::currentDate());
    period->addWidget(DateEdit1);
    period->addStretch();
    top->addLayout(period);

    auto* pass = new QHBoxLayout;
    pass->addWidget(addLabel(this, "Label6", QStringLiteral("관리자 비밀번호 :")));
    ePass = new QLineEdit(this);
    ePass->setObjectName(QStringLiteral("ePass"));
    ePass->setEchoMode(QLineEdit::Password);
    pass->addWidget(ePass);
    top->addLayout(pass);

    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(QStringLiteral("전표 일괄삭제 적용"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn5 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn5->setObjectName(QStringLiteral("RzBitBtn5"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn5}) {
        // In a QDialog, Enter presses an auto-default button. Turned off, Enter in the password
        // box cannot start the deletion.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_Del_Form::RzBitBtn1Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPanMae_Del_Form::RzBitBtn5Click);
    ui::Form_Theme_Set(this);
}

void TPanMae_Del_Form::RzBitBtn1Click() {
    using Kind = signin::ResetRefusal::Kind;
    // Declared outside the try block so that the handlers can take the progress window down before
    // they show their message.
    std::unique_ptr<TMain_Temp_Bar_2_Form> wait;
    try {
        db::Connection& conn = *DM1->pFIBDatabase1;
        const signin::users::SignedInUser me = signin::users::signedInUser(*DM1);
        // Without a valid sign-in the check is given user 0 and decides on that; the password goes
        // in as typed.
        const signin::ResetRefusal refusal =
            signin::checkAdministratorPassword(conn, me.valid ? me.idCount : 0, ePass->text());
        if (refusal.refused()) {
            ui::showMessage(refusal.text, refusal.caption);
            // Lacking the right ends the dialog, as another try cannot help. A wrong password
            // keeps it open with the cursor back in the field, and other refusals just leave it
            // open.
            if (refusal.kind == Kind::NoRight) close();
            if (refusal.kind == Kind::WrongPassword) ePass->setFocus();
            return;
        }
        // The lambda is the progress callback. It builds the window on its first call, so a run
        // that reports no progress shows none, and the maximum of that first call sets the scale.
        const BulkDeleteResult r =
            deleteSlipsThrough(conn, customerKey_, DateEdit1->date(), [&](int value, int maximum) {
                if (!wait) {
                    wait = std::make_unique<TMain_Temp_Bar_2_Form>(this);
                    wait->Label6->setText(QStringLiteral("전표목록 기간 일괄삭제"));
                    wait->start(maximum);
                }
                // A rerun after another PC's change starts the meter again.
                wait->RzMeter1->setValue(value);
                wait->keepPainting();
            });
        wait.reset();
        // Finding nothing to delete leaves the dialog open, so another day can be chosen.
        if (r.nothing) {
            ui::showMessage(QStringLiteral("[전표 자료없음] 삭제할 전표자료가 없습니다..."),
                            QStringLiteral("자료없음"));
            return;
        }
        // Deleted and committed: a failing reload is reported as itself.
        try {
            // Has a try block of its own because an exception reaching the outer handler would be
            // announced as a failed deletion with nothing removed, although the slips are already
            // gone.
            customers::hub::reloadAllSlips(*DM1, customers::hub::oldestFirst());
        } catch (...) {
            ui::showCurrentError();
        }
        ui::showMessage(QStringLiteral("[전표 일괄삭제 완료] 기간내의 전표를 일괄 삭제했습니다..."),
                        QStringLiteral("자료삭제완료"));
        close();
    } catch (const slips::CleanUpRefused& e) {
        // Refused whole before anything went: the message names the invoice.
        wait.reset();
        // This handler stands before the catch-all, which would otherwise take the refusal and
        // show it as a plain failure instead of a warning.
        ui::showError(e, windowTitle(), ui::Icon::Warning);
    } catch (...) {
        wait.reset();
        // The exception is still being handled here, so current_exception yields it and its text
        // is worked into the message.
        ui::showCurrentErrorAs(QStringLiteral("[ 삭제 실패 ] 아무것도 지워지지 않았습니다.\r\r%1")
                                   .arg(ui::errorMessage(std::current_exception())),
                               windowTitle(), ui::Icon::Error);
    }
}

// F12 closes the dialog when no modifier is held; other keys go to QDialog, which keeps its usual
// handling such as Escape.
void TPanMae_Del_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RzBitBtn5Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::sales
