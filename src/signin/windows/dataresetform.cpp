/*
 * Builds the reset dialog by hand and runs the deletion picked in it. The constructor lays out the
 * widgets and then has FormCreate fill in the cut-off date. The start button hands the chosen item
 * and the password to checkResetRights, and resetData is called only when that check does not
 * refuse. A success closes the dialog, and so does a refusal for missing rights; after any other
 * refusal or a failure it stays open, so the user can correct the input and try again.
 */
#include "signin/windows/dataresetform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/db/dberror.h"
#include "core/error.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/slips/invoicecleanup.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "signin/datareset.h"
#include "core/ui/radiogroup.h"
#include "signin/users/users.h"

namespace vimbo::signin {

TData_Cho_Form::TData_Cho_Form(QWidget* parent, const QString& workingDate) : QDialog(parent) {
    setObjectName(QStringLiteral("TData_Cho_Form"));
    setWindowTitle(QStringLiteral("자료 초기화 - 주의! 원하시는 작업만 하세요."));
    auto* top = new QVBoxLayout(this);
    // Labels start as children of the dialog; a layout that belongs to RzRadioGroup1 takes those
    // added to it over as children of the group box, so one helper serves both places.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    top->addWidget(label("Label1", QStringLiteral("※ [주의] 자료(Data)를 완전삭제하므로 주의하시기바랍니다.")));
    top->addWidget(label("Label2", QStringLiteral(" 설명 : 관리자 비밀번호를 입력하셔야만, 초기화 기능을 사용할수있습니다.")));

    RzRadioGroup1 = new ui::RadioGroup(this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzRadioGroup1->setTitle(QStringLiteral("[자료 초기화]"));
    auto* group = new QVBoxLayout(RzRadioGroup1);
    const char* const items[] = {"1. 전체 모든 자료 초기화 (모든자료삭제)",
                                 "2. 거래내역 기간내 자료삭제 (제품 재고에 반영안됨)",
                                 "3. 금전부분 기간내 자료삭제 (수금,지급은 제외)",
                                 "4. 제품(상품)만 모든자료 자료삭제"};
    // The order of the buttons matters: RzBitBtn1Click turns the chosen index into a ResetItem by
    // adding 1, so a new or moved entry must match that enumeration.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(items[i]), RzRadioGroup1);
        r->setObjectName(QStringLiteral("RzRadioGroup1_%1").arg(i));
        group->addWidget(r);
    }
    // Only the end of the period can be picked; it always starts at the first transaction, so
    // resetData takes a single date.
    auto* period = new QHBoxLayout;
    period->addWidget(label("Label3", QStringLiteral("기간 : 거래일 처음부터")));
    RzDateTimeEdit1 = new ui::DateBox(RzRadioGroup1);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setCalendarPopup(true);
    period->addWidget(RzDateTimeEdit1);
    period->addWidget(label("Label4", QStringLiteral("~")));
    period->addWidget(label("Label5", QStringLiteral("까지")));
    group->addLayout(period);
    group->addWidget(label("Label6", QStringLiteral("(거래내역 자료삭제시, 전표\"수금지불- 이월미수금\"이 생성됍니다.)")));
    RzCheckBox1 = new QCheckBox(QStringLiteral("거래처의 총 미수금을 그대로 유지함."), RzRadioGroup1);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    // Starts ticked, so the customers' receivables are kept unless the user clears the box.
    RzCheckBox1->setChecked(true);
    group->addWidget(RzCheckBox1);
    top->addWidget(RzRadioGroup1);

    auto* pass = new QHBoxLayout;
    pass->addWidget(label("Label7", QStringLiteral("관리자 비밀번호")));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setEchoMode(QLineEdit::Password);
    pass->addWidget(RzEdit1);
    top->addLayout(pass);

    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(QStringLiteral("초기화시작"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn5 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn5->setObjectName(QStringLiteral("RzBitBtn5"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn5}) {
        // QDialog makes its push buttons auto-default, and Enter in the password box would then
        // click one of them. Switching that off means Enter alone cannot start a deletion.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TData_Cho_Form::RzBitBtn1Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TData_Cho_Form::RzBitBtn5Click);
    ui::Form_Theme_Set(this);
    // Has to come after the widgets are built, because FormCreate writes straight into
    // RzDateTimeEdit1.
    FormCreate(workingDate);
}

// The date handed in wins, an empty one falls back to the session's working date, and text that
// does not parse gives today. For example "2024-03-05" is taken as it is, while "2024/03/05" does
// not fit the pattern and shows today's date.
void TData_Cho_Form::FormCreate(const QString& workingDate) {
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QString date = workingDate.isEmpty() ? session().workingDate : workingDate;
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setDate(d.isValid() ? d : QDate::currentDate());
}

// Everything runs inside one try block, so a database error while the rights are being checked is
// reported in the same way as one during the deletion itself.
void TData_Cho_Form::RzBitBtn1Click() {
    try {
        db::Connection& conn = *DM1->pFIBDatabase1;
        // The index counts from 0 and ResetItem from 1: the third button has index 2 and gives
        // ResetItem(3), matching the number in its caption.
        const auto item = ResetItem(RzRadioGroup1->itemIndex() + 1);
        const users::SignedInUser me = users::signedInUser(*DM1);
        const ResetRefusal refusal =
            checkResetRights(conn, item, me.valid ? me.idCount : 0, RzEdit1->text());
        if (refusal.refused()) {
            ui::showMessage(refusal.text, refusal.caption);
            // Another attempt cannot help a user without the right, so the dialog closes; a wrong
            // password puts the cursor back in its box for a retry. Other kinds of refusal only
            // show their message.
            if (refusal.kind == ResetRefusal::Kind::NoRight) close();
            if (refusal.kind == ResetRefusal::Kind::WrongPassword) RzEdit1->setFocus();
            return;
        }
        // Override cursors are stacked, so each set needs exactly one restore. The inner try
        // restores it on failure and rethrows, which brings the normal pointer back before the
        // outer handlers open a message box.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            resetData(conn, item, RzDateTimeEdit1->date(), RzCheckBox1->isChecked());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        ui::showMessage(QStringLiteral("[ 완료 ] 초기화 완료 됐습니다."), QStringLiteral("선택완료"));
        close();
    } catch (const slips::CleanUpRefused& e) {
        // Refused whole before anything went: the message names the invoice.
        ui::showError(e, windowTitle(), ui::Icon::Warning);
    } catch (const OthersSignedIn& e) {
        // Refused before anything went: the message names the PCs.
        ui::showError(e, windowTitle(), ui::Icon::Warning);
    } catch (const Error& e) {
        // The text tells the user that nothing was deleted, so resetData has to leave the data as
        // it was whenever it throws. A change there that commits in steps would make this message
        // untrue.
        ui::showCurrentErrorAs(QStringLiteral("[ 초기화 실패 ] 아무것도 지워지지 않았습니다.\r\r%1")
                                   .arg(e.userMessage()),
                               windowTitle(), ui::Icon::Error);
    } catch (const std::exception& e) {
        // Exceptions outside the Error family have no userMessage(), so their wording comes from
        // ui::userText.
        ui::showCurrentErrorAs(QStringLiteral("[ 초기화 실패 ] 아무것도 지워지지 않았습니다.\r\r%1")
                                   .arg(ui::userText(e)),
                               windowTitle(), ui::Icon::Error);
    }
}

// F12 counts only without modifiers; every other key goes on to QDialog, which keeps Escape
// working as a way to close.
void TData_Cho_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        RzBitBtn5Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Hover effect for the two buttons that installed this filter. The event is passed on in every
// case, so the buttons still handle it themselves.
bool TData_Cho_Form::eventFilter(QObject* watched, QEvent* event) {
    auto* b = qobject_cast<QPushButton*>(watched);
    if (b && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool over = event->type() == QEvent::Enter;
        QFont f = b->font();
        f.setBold(over);
        b->setFont(f);
        // The start button turns blue under the pointer and goes back to its unstyled colour after
        // it. The close button's colour is set only when the pointer leaves.
        if (b == RzBitBtn1)
            b->setStyleSheet(over ? QStringLiteral("color: blue;") : QString());
        else if (!over)
            b->setStyleSheet(QStringLiteral("color: white;"));
    }
    return QDialog::eventFilter(watched, event);
}

void registerDataResetWindow() {
    registerWindow(QStringLiteral("TData_Cho_Form"), [](QWidget* parent, const QVariantMap& args) {
        // A missing "workingDate" argument becomes an empty string, which FormCreate replaces with
        // the session's date.
        return new TData_Cho_Form(parent, args.value(QStringLiteral("workingDate")).toString());
    });
}

}  // namespace vimbo::signin
