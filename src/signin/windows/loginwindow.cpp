/*
 * Runs the sign-in dialog, its two small helper dialogs, and the hooks that let the main window
 * reach both the sign-in and the platform. prepare() fills the window from the main window's
 * values. A login press gathers the current page's fields into a LoginRequest, hands it to
 * signIn(), and passes the result to applyOutcome(). On success that copies the user's data to the
 * main window, runs the repairs and accepts the dialog. The window caption doubles as state: while
 * it is still kCaption, closing the window ends the program, so it changes just before accept().
 */
#include "signin/windows/loginwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/builtinsettings.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "platform/platform.h"
#include "signin/builtin.h"
#include "signin/windows/loginrepairs.h"
#include "signin/password.h"
#include "signin/windows/selfupdate.h"
#include "ui_mainpass.h"

namespace vimbo::signin {

// The two captions differ by one trailing period, and the code compares them: FormCloseQuery()
// takes kCaption as "not signed in", succeeded() takes kDoneCaption as signed in. A change to
// either text must keep them different.
const QString TMainTop_Pass_Form::kCaption = QStringLiteral("사용자 로그인");
const QString TMainTop_Pass_Form::kDoneCaption = QStringLiteral("사용자 로그인.");

namespace {

const QString kSaveCaption = QStringLiteral("암호저장");

// True when Shift, Ctrl and Alt are all up. Other modifier flags, such as the keypad's, are masked
// out and do not matter.
bool plainKey(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

// The keys of the small dialogs the sign-in window opens: F5 saves, F12 and Esc close.
template <class Dialog>
bool saveOrCloseKey(Dialog& dialog, const QKeyEvent* e) {
    // False means the key was not used, and the caller then passes it to QDialog. Esc is taken
    // here so that it goes through close() and the dialog's closeEvent(), which the address dialog
    // relies on to keep its text.
    if (!plainKey(e)) return false;
    if (e->key() == Qt::Key_F5) {
        dialog.RzBitBtn4Click();
        return true;
    }
    if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Escape) {
        dialog.close();
        return true;
    }
    return false;
}

// The menu appends page names such as "often.htm" directly to this value, so the setting has to
// end with a slash.
QString homePage() { return builtinSetting(QStringLiteral("MAKER_HOME_PAGE")); }

void openPageOrSay(const QString& url) {
    if (!platform::openUrl(url))
        ui::showMessage(
            QStringLiteral("[ 웹페이지 열기 실패 ]\r웹브라우저로 페이지를 열 수 없습니다.\r%1")
                .arg(url));
}

}  // namespace

// mainForm may be null: the opener passes the result of a qobject_cast. The constructor and most
// handlers therefore test main_, and bt_LoginClick() does nothing without it.
TMainTop_Pass_Form::TMainTop_Pass_Form(TMain_Form* mainForm)
    : QDialog(mainForm), ui(new Ui::TMainTop_Pass_Form), main_(mainForm) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainTop_Pass_Form"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // At least 560 by 400, larger if the layout asks for more. The size has to be fixed before the
    // move below, because centring uses rect().
    setFixedSize(sizeHint().expandedTo(QSize(560, 400)));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // FormCreate.
    ui->RzMenuButton1->setStyleSheet(QStringLiteral("background-color: #f4f0f0;"));
    ui->RzBitBtn6->setStyleSheet(QStringLiteral("background-color: #e3ffda;"));
    if (main_) {
        // The version part of the main window's caption ("Ver24.1220.1").
        const QString caption = main_->windowTitle();
        // Takes 14 characters from "Ver" on: "Ver24.1220.1" is 12 long, so up to two characters
        // after it are shown as well. Without "Ver", indexOf gives -1 and the text is taken from
        // position 11; a caption shorter than that leaves the label empty.
        const int at = caption.indexOf(QStringLiteral("Ver"));
        ui->Up_Ver->setText(caption.mid(at >= 0 ? at : 11, 14));
        main_->hideBanner();
    }
    ui->lb_Maker->setText(QStringLiteral("개발사 : Vimbo    고객지원 : %1")
                              .arg(builtinSetting(QStringLiteral("MAKER_SUPPORT_PHONE"))));
    ui->lb_Maker->setCursor(Qt::PointingHandCursor);
    // eventFilter() turns mouse releases on the first two widgets into opening the home page, and
    // the pointer entering or leaving the password field into the Num Lock hint.
    ui->lb_Maker->installEventFilter(this);
    ui->RzPanel_Bottom->installEventFilter(this);
    ui->RzEdit1->installEventFilter(this);
    for (QPushButton* b : findChildren<QPushButton*>()) ui::installHoverEmphasis(b, true);
    ui::installHoverEmphasis(ui->RzMenuButton1, true);

    const QString adminId = defaultAdminId();
    const QString adminPassword = defaultAdminPassword();
    ui->Label_Init_1->setText(QStringLiteral("[처음 비밀번호] %1").arg(adminPassword));
    const QString initial =
        QStringLiteral("[처음 관리자] ID : %1   비밀번호 : %2").arg(adminId, adminPassword);
    ui->Label_Init_2->setText(initial);
    ui->Label_Init_3->setText(initial);

    // The "lit" property is unset at first and reads as false, so the first tick, after 600 ms,
    // turns the label yellow and the next one white again. A full blink takes 1.2 seconds.
    // FormCloseQuery() stops the timer.
    blink_ = new QTimer(this);
    blink_->setInterval(600);
    connect(blink_, &QTimer::timeout, this, [this] {
        const bool lit = !ui->lb_2010->property("lit").toBool();
        ui->lb_2010->setProperty("lit", lit);
        ui->lb_2010->setStyleSheet(lit ? QStringLiteral("color: #ffd24a;")
                                       : QStringLiteral("color: white;"));
    });
    blink_->start();

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu_Top"));
    // Each action is connected with this window as context, so the connection goes away with the
    // window and the slots that capture this cannot outlive it.
    auto add = [&](const char* name, const QString& text, auto&& slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("MenuItem3", QStringLiteral("개발사 홈페이지"), [] { openPageOrSay(homePage()); });
    add("MenuItem4", QStringLiteral("자주하는질문"),
        [] { openPageOrSay(homePage() + QStringLiteral("often.htm")); });
    add("N1", QStringLiteral("질문 과 답변"),
        [] { openPageOrSay(homePage() + QStringLiteral("qna.htm")); });
    add("N4", QStringLiteral("프로그램 다시 다운받기"), [this] { N4Click(); });
    add("N8", QStringLiteral("개발사 원격A/S 접속 1"),
        [] { openPageOrSay(builtinSetting(QStringLiteral("MAKER_REMOTE_SUPPORT_PAGE"))); });
    add("AS21", QStringLiteral("개발사 원격A/S 접속 2"), [this] {
        const QString program =
            TMain_Form::remoteSupportProgram(main_ ? main_->programFolder() : QString());
        if (!platform::openFile(program))
            ui::showMessage(
                QStringLiteral("[ 실행 실패 ]\r원격접속 프로그램을 실행할 수 없습니다.\r%1")
                    .arg(program));
    });
    ui->RzMenuButton1->setMenu(menu);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this,
            [] { openPageOrSay(builtinSetting(QStringLiteral("MAKER_REMOTE_SUPPORT_PAGE"))); });

    connect(ui->bt_Login, &QPushButton::clicked, this, &TMainTop_Pass_Form::bt_LoginClick);
    // Enter in the password field signs in, while Enter in the address fields or the hosted user
    // ID moves on to the password.
    connect(ui->RzEdit1, &QLineEdit::returnPressed, this, &TMainTop_Pass_Form::bt_LoginClick);
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit5, ui->RzEdit1_ID})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui->RzEdit1->setFocus(); });
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TMainTop_Pass_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TMainTop_Pass_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TMainTop_Pass_Form::RzBitBtn1Click);
    connect(ui->check_Pass, &QCheckBox::clicked, this, &TMainTop_Pass_Form::check_PassClick);
}

// The ui object holds plain pointers to the widgets. The widgets themselves are children of the
// window and are deleted by Qt.
TMainTop_Pass_Form::~TMainTop_Pass_Form() { delete ui; }

// Call it once, before the window is shown. It removes the pages of the other modes from the tab
// control and does not put them back, so a second call with another mode would have no page to
// show.
void TMainTop_Pass_Form::prepare(const QVariantMap& args) {
    const QString own = args.value(QStringLiteral("ownAddress")).toString();
    ui->RzEdit3->setText(own);
    ui->RzEdit6->setText(own);
    ui->My_IP_1->setText(own);
    ui->My_IP_Main->setText(own);

    const QString word = args.value(QStringLiteral("mode")).toString();
    mode_ = modeFromWord(word);
    // Shows the word for the mode that was chosen, not the raw argument, so the label agrees with
    // what bt_LoginClick() will use.
    ui->lb_JP->setText(modeWord(mode_));
    QWidget* keep = nullptr;
    switch (mode_) {
        case Mode::Single:
            keep = ui->TabSheet1;
            break;
        case Mode::Network:
            keep = ui->TabSheet2;
            break;
        case Mode::Internet:
            keep = ui->TabSheet3;
            break;
        case Mode::Hosted:
            keep = ui->TabSheet4;
            break;
    }
    // Counts down because removeTab() shifts the indexes of the tabs after it. The removed pages
    // are not deleted, so their fields can still be written below and by the dialogs.
    for (int i = ui->RzPageControl1->count() - 1; i >= 0; --i)
        if (ui->RzPageControl1->widget(i) != keep) ui->RzPageControl1->removeTab(i);

    ui->RzEdit2->setText(args.value(QStringLiteral("networkAddress")).toString());
    ui->RzEdit7->setText(args.value(QStringLiteral("networkUserId")).toString());
    // With no stored server address, this PC's own address is offered. It comes from RzEdit3,
    // which must already be filled above. The internet page does the same with RzEdit6.
    if (ui->RzEdit2->text().isEmpty()) ui->RzEdit2->setText(ui->RzEdit3->text());
    ui->RzEdit5->setText(args.value(QStringLiteral("internetAddress")).toString());
    ui->RzEdit8->setText(args.value(QStringLiteral("internetUserId")).toString());
    if (ui->RzEdit5->text().isEmpty()) ui->RzEdit5->setText(ui->RzEdit6->text());
    ui->RzEdit1_ID->setText(args.value(QStringLiteral("hostedUserId")).toString());
    ui->eSever_ID->setText(args.value(QStringLiteral("hostedCompanyId")).toString());

    // A saved login fills the password field with its token.
    savedToken_ = args.value(QStringLiteral("savedLogin")).toString();
    ui->check_Pass->setChecked(!savedToken_.isEmpty());
    ui->RzEdit1->setText(savedToken_);
    // check_PassClick() compares the box's text with this constant and ignores clicks when they
    // differ.
    ui->check_Pass->setText(kSaveCaption);
    ui->RzEdit1->setFocus();
}

// ---- login --------------------------------------------------------------------

void TMainTop_Pass_Form::bt_LoginClick() {
    // busy_ drops a second press that arrives while signIn() is still running.
    if (busy_ || !DM1 || !main_) return;
    const QString password = ui->RzEdit1->text();
    // A maintenance code marks the main window and shows the mark, but does not end the handler:
    // the same text then goes on as the password of an ordinary sign-in.
    if (isMaintenanceCode(password)) {
        main_->setDeveloperMark(QStringLiteral("개발자용"));
        ui::showMessage(QStringLiteral("개발회사 : ") + main_->developerMark());
    }
    if (password.isEmpty()) {
        ui::showMessage(QStringLiteral("[비밀번호 입력요망] 비밀번호를 입력하십시요."),
                        QStringLiteral("비밀번호 입력"));
        return;
    }
    ui->bt_Login->setFocus();

    LoginRequest request;
    request.mode = mode_;
    request.password = password;
    request.savedToken = savedToken_;
    // Each mode fills in just what its own page holds; the other members of the request keep their
    // defaults. Single mode sends no user ID or address, and hosted mode sends a company ID in
    // place of addresses.
    switch (mode_) {
        case Mode::Single:
            break;
        case Mode::Network:
            request.userId = ui->RzEdit7->text();
            request.serverAddress = ui->RzEdit2->text();
            request.ownAddress = ui->RzEdit3->text();
            break;
        case Mode::Internet:
            request.userId = ui->RzEdit8->text();
            request.serverAddress = ui->RzEdit5->text();
            request.ownAddress = ui->RzEdit6->text();
            break;
        case Mode::Hosted:
            request.userId = ui->RzEdit1_ID->text();
            request.companyId = ui->eSever_ID->text();
            break;
    }

    // The cursor is restored before applyOutcome(), so its message boxes and dialogs do not appear
    // under the wait cursor.
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginOutcome outcome = signIn(*DM1, main_->Config_Ini(), main_->programFolder(), request);
    QApplication::restoreOverrideCursor();
    busy_ = false;
    applyOutcome(outcome);
}

// Anything but SignedIn leaves the window open for another try, except EndProgram, which closes
// it. After SignedIn the order matters: the main window gets its data, the settings row is
// repaired, the saved login is updated, the remaining repairs run, and then the dialog is
// accepted.
void TMainTop_Pass_Form::applyOutcome(const LoginOutcome& out) {
    if (out.result != LoginOutcome::Result::SignedIn) {
        main_->setWorkingDate(TMain_Form::kIdleDate);
        if (!out.message.isEmpty()) ui::showMessage(out.message, out.caption, out.icon);
        if (out.result == LoginOutcome::Result::EndProgram) {
            // The caption is still kCaption here, so closing also requests the program's end
            // through FormCloseQuery().
            close();
            return;
        }
        // The message has been answered by now, and each dialog runs until it is closed. The focus
        // is set last so that the user returns to the password field.
        if (out.openAddressDialog) RzBitBtn2Click();
        if (out.openCompanyDialog) RzBitBtn1Click();
        if (out.focusPassword) ui->RzEdit1->setFocus();
        return;
    }

    main_->setModeCaption(out.modeCaption);
    main_->setAdministrator(out.administrator);
    main_->setLoginId(out.loginId);
    main_->setUserName(out.userName);
    // Rights are numbered from 1 to 9; index 0 is not read.
    for (int n = 1; n <= 9; ++n) main_->setRight(n, out.rights[n]);
    // The two menus are only switched on here. A false flag leaves the menu as it was and does not
    // hide it.
    if (out.showUsersMenu) main_->setUsersMenuVisible(true);
    if (out.showResetMenu) main_->setResetMenuVisible(true);
    if (mode_ == Mode::Hosted) {
        main_->setHostedCompanyName(out.hostedCompanyName);
        session().companyId = out.hostedCompanyId;
        main_->setProgramFolderVisible(false);
    }
    main_->setWorkingDate(out.workingDate);

    // Paints the window at once, since the repair below runs on this thread and could hold back a
    // normal paint.
    repaint();
    switch (runSettingsRowRepair(*DM1)) {
        case RepairOutcome::Continue:
            break;
        case RepairOutcome::StayInLogin:
            // The login window waits for its user again, attached to nothing.
            DM1->leaveBusiness();
            return;
        case RepairOutcome::EndProgram:
            // Resets the date that was set above before the repair. close() then ends the program,
            // as the caption has not changed yet.
            main_->setWorkingDate(TMain_Form::kIdleDate);
            close();
            return;
    }
    // Save password: a token for this user on this PC, never the password.
    QString saved;
    // A failure to update the saved login does not undo the sign-in; it only costs the user the
    // stored token.
    try {
        saved = updateSavedLogin(*DM1, out, ui->check_Pass->isChecked());
    } catch (const std::exception&) {
        saved = QStringLiteral("");  // nothing kept: the next start asks for the password
    }
    // Null and empty differ here. A null string leaves the stored value untouched, while an empty
    // one overwrites it and so clears the saved login. The key is built from the program folder.
    if (!saved.isNull())
        main_->System_Ini().writeString(configkeys::kLoginSection,
                                        configkeys::savedLoginKey(main_->programFolder()), saved);

    // The update and the repairs while this window is still up: the main
    // window never opens on an unfinished update.
    RepairOutcome repaired = RepairOutcome::EndProgram;
    // repaired starts as EndProgram, so an exception is shown and then ends the program in the
    // same way as a repair that asks for it.
    try {
        repaired = runLoginRepairs(*DM1, *main_);
    } catch (const std::exception&) {
        ui::showCurrentError();
    }
    if (repaired == RepairOutcome::EndProgram) {
        main_->setWorkingDate(TMain_Form::kIdleDate);
        // The close() below reaches FormCloseQuery() with the caption still kCaption, so the timer
        // is stopped and the termination requested a second time. Both calls must bear being
        // repeated.
        main_->S_Timer->stop();
        main_->requestTermination();
        close();
        return;
    }
    // The caption must change before accept(): from here on succeeded() is true, and a close event
    // no longer counts as leaving without a login.
    setWindowTitle(kDoneCaption);
    accept();
}

// ---- dialogs and small handlers -----------------------------------------------

void TMainTop_Pass_Form::RzBitBtn2Click() {
    // Nothing is read back after exec(). The dialog writes the address into this window itself
    // when it closes, and picks the field by the heading text set here.
    TMainTop_Pass_IP_Form dialog(this);
    vimbo::ui::prepareWindow(&dialog);
    dialog.RzPanel7->setText(QStringLiteral("내부 [IP] 주소"));
    if (ui->RzEdit2->text().isEmpty()) ui->RzEdit2->setText(ui->RzEdit3->text());
    dialog.RzEdit5->setText(ui->RzEdit2->text());
    dialog.RzEdit6->setText(ui->RzEdit3->text());
    dialog.exec();
}

void TMainTop_Pass_Form::RzBitBtn3Click() {
    TMainTop_Pass_IP_Form dialog(this);
    vimbo::ui::prepareWindow(&dialog);
    // This text must match the one in TMainTop_Pass_IP_Form::keepAddress() exactly, or the
    // internet address would land in the network page's RzEdit2.
    dialog.RzPanel7->setText(QStringLiteral("외부 [IP] 주소"));
    dialog.RzEdit5->setText(ui->RzEdit5->text());
    dialog.RzEdit6->setText(ui->RzEdit6->text());
    dialog.exec();
}

void TMainTop_Pass_Form::RzBitBtn1Click() {
    TMainTop_Pass_SV_Form dialog(this);
    vimbo::ui::prepareWindow(&dialog);
    // The dialog copies the ID back when it is saved; closing it any other way leaves eSever_ID as
    // it was.
    dialog.eEdit_ID->setText(ui->eSever_ID->text());
    dialog.exec();
}

void TMainTop_Pass_Form::check_PassClick() {
    if (ui->check_Pass->text() != kSaveCaption) return;
    if (ui->RzEdit1->text().isEmpty()) {
        ui->RzEdit1->setFocus();
        return;
    }
    // The clicked signal comes after the box has changed, so isChecked() is already the new state.
    if (ui->check_Pass->isChecked()) {
        // The token is kept at the next successful sign-in.
        ui::showMessage(
            QStringLiteral(
                "[비밀번호 저장완료]\r\r 프로그램의 비밀번호는 암호화하여 저장했습니다....\r\r "
                "[안내] "
                "컴퓨터교체및 Windows 재설치시 비밀번호를 다시 입력\r          하셔야 합니다.\r   "
                "       비밀번호는 꼭 기억해주시기 바라면, 잃어버렸을시 별도 \r          의 비용이 "
                "발생할수 있습니다.."),
            QStringLiteral("비밀번호 저장완료"));
    } else if (main_) {
        // Clearing the box erases the stored token at once, without waiting for a sign-in, and
        // savedToken_ is emptied so that the next request does not carry it.
        main_->System_Ini().writeString(configkeys::kLoginSection,
                                        configkeys::savedLoginKey(main_->programFolder()),
                                        QStringLiteral(""));
        savedToken_.clear();
    }
}

void TMainTop_Pass_Form::N4Click() {
    // A started copy replaces the program: this one ends without a login.
    if (Check_And_Update(QStringLiteral("0"), QStringLiteral("/Down/V_22/")).endNow) {
        // When endNow is false, this is skipped and the login window stays open.
        if (main_) main_->requestTermination();
        close();
    }
}

// Called from closeEvent(). Despite its name it returns no answer and cannot stop the window from
// closing.
void TMainTop_Pass_Form::FormCloseQuery() {
    blink_->stop();
    if (windowTitle() == kCaption && main_) {
        // No sign-in: the program ends.
        main_->S_Timer->stop();
        main_->requestTermination();
    }
}

void TMainTop_Pass_Form::keyPressEvent(QKeyEvent* event) {
    // Esc is caught before QDialog would reject the dialog, so that leaving by key goes through
    // closeEvent() and ends the program just like the title bar's button.
    if (plainKey(event) && (event->key() == Qt::Key_F12 || event->key() == Qt::Key_Escape)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMainTop_Pass_Form::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    QDialog::closeEvent(event);
}

void TMainTop_Pass_Form::mousePressEvent(QMouseEvent* event) {
    // Lets the window be dragged by its surface. The offset is measured from the frame's corner,
    // because move() also places the frame. Pressing at (500, 300) with the frame at (400, 250)
    // stores (100, 50); moving the pointer to (520, 310) then puts the frame at (420, 260).
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TMainTop_Pass_Form::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

const QString TMainTop_Pass_Form::kNumLockHint = QStringLiteral("NumLock OFF 상태입니다.");

void TMainTop_Pass_Form::RzEdit1MouseEnter() {
    // A platform that cannot tell the state shows nothing.
    const std::optional<bool> on = platform::numLockOn();
    // An unknown state and Num Lock on are treated alike: any earlier hint is removed. The state
    // is read again each time the pointer enters.
    if (!on || *on) {
        ui->RzEdit1->setToolTip(QString());
        return;
    }
    // The tooltip property alone would wait for the usual hover delay; showText() brings the hint
    // up at once, just below the field.
    ui->RzEdit1->setToolTip(kNumLockHint);
    QToolTip::showText(ui->RzEdit1->mapToGlobal(QPoint(0, ui->RzEdit1->height())), kNumLockHint,
                       ui->RzEdit1);
}

void TMainTop_Pass_Form::RzEdit1MouseLeave() {
    ui->RzEdit1->setToolTip(QString());
    QToolTip::hideText();
}

bool TMainTop_Pass_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == ui->lb_Maker || watched == ui->RzPanel_Bottom))
        openPageOrSay(homePage());
    if (watched == ui->RzEdit1) {
        if (event->type() == QEvent::Enter) RzEdit1MouseEnter();
        if (event->type() == QEvent::Leave) RzEdit1MouseLeave();
    }
    // The events handled above are not consumed; they go on to the base class and the widget.
    return QDialog::eventFilter(watched, event);
}

// ---- server-address dialog ----------------------------------------------------

TMainTop_Pass_IP_Form::TMainTop_Pass_IP_Form(TMainTop_Pass_Form* login)
    : QDialog(login), login_(login) {
    setObjectName(QStringLiteral("MainTop_Pass_IP_Form"));
    setWindowTitle(QStringLiteral("네트웍/인터넷 서버설정"));
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("서버 IP 설정"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("자료(Data)가 있는 컴퓨터의 IP고유번호를 입력\n하십시요."), this),
        1, 0, 1, 3);
    // Left empty here. The opener must set the heading before exec(), since keepAddress() reads it
    // to choose the target field.
    RzPanel7 = new QLabel(this);
    RzPanel7->setObjectName(QStringLiteral("RzPanel7"));
    RzPanel7->setFrameShape(QFrame::Panel);
    RzEdit5 = new QLineEdit(this);
    RzEdit5->setObjectName(QStringLiteral("RzEdit5"));
    grid->addWidget(RzPanel7, 2, 0);
    grid->addWidget(RzEdit5, 2, 1, 1, 2);
    auto* own = new QLabel(QStringLiteral("내 컴퓨터 주소"), this);
    own->setFrameShape(QFrame::Panel);
    RzEdit6 = new QLineEdit(this);
    RzEdit6->setObjectName(QStringLiteral("RzEdit6"));
    // This PC's address is for display; the button beside it copies it into the server field.
    RzEdit6->setEnabled(false);
    RzBitBtn1 = new QPushButton(QStringLiteral("내 주소 입력"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    grid->addWidget(own, 3, 0);
    grid->addWidget(RzEdit6, 3, 1);
    grid->addWidget(RzBitBtn1, 3, 2);
    RzBitBtn4 = new QPushButton(QStringLiteral("저장[F5]"), this);
    RzBitBtn4->setObjectName(QStringLiteral("RzBitBtn4"));
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    // Push buttons in a QDialog are auto-default, so Enter in the address field would press one of
    // them, and could replace what was typed with this PC's address.
    for (QPushButton* b : {RzBitBtn1, RzBitBtn4, RzBitBtn6}) b->setAutoDefault(false);
    grid->addWidget(RzBitBtn4, 4, 1);
    grid->addWidget(RzBitBtn6, 4, 2);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzEdit5->setText(RzEdit6->text()); });
    connect(RzBitBtn4, &QPushButton::clicked, this, &TMainTop_Pass_IP_Form::RzBitBtn4Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QWidget::close);
}

void TMainTop_Pass_IP_Form::keepAddress() {
    // Any heading other than the external one, even an empty one, sends the address to the network
    // page.
    if (RzPanel7->text() != QStringLiteral("외부 [IP] 주소"))
        login_->ui->RzEdit2->setText(RzEdit5->text());
    else
        login_->ui->RzEdit5->setText(RzEdit5->text());
}

void TMainTop_Pass_IP_Form::RzBitBtn4Click() {
    // close() leads to closeEvent(), which copies the same text again. The dialog therefore has no
    // cancel: the close button and Esc keep an edited address too.
    keepAddress();
    close();
}

void TMainTop_Pass_IP_Form::keyPressEvent(QKeyEvent* event) {
    if (!saveOrCloseKey(*this, event)) QDialog::keyPressEvent(event);
}

void TMainTop_Pass_IP_Form::closeEvent(QCloseEvent* event) {
    // Every way of closing keeps the address.
    keepAddress();
    QDialog::closeEvent(event);
}

// ---- company-ID dialog --------------------------------------------------------

TMainTop_Pass_SV_Form::TMainTop_Pass_SV_Form(TMainTop_Pass_Form* login)
    : QDialog(login), login_(login) {
    setObjectName(QStringLiteral("MainTop_Pass_SV_Form"));
    setWindowTitle(QStringLiteral("서버 회사상호 등록"));
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("회사상호 등록"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("개발사에 등록하신 회사상호를 입력하십시오.\n문의 : %1")
                       .arg(builtinSetting(QStringLiteral("MAKER_SUPPORT_PHONE"))),
                   this),
        1, 0, 1, 3);
    auto* caption = new QLabel(QStringLiteral("회사 상호"), this);
    caption->setFrameShape(QFrame::Panel);
    eEdit_ID = new QLineEdit(this);
    eEdit_ID->setObjectName(QStringLiteral("eEdit_ID"));
    grid->addWidget(caption, 2, 0);
    grid->addWidget(eEdit_ID, 2, 1, 1, 2);
    RzBitBtn4 = new QPushButton(QStringLiteral("저장[F5]"), this);
    RzBitBtn4->setObjectName(QStringLiteral("RzBitBtn4"));
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    // Keeps Enter in the ID field from pressing a button, so saving takes F5 or a click.
    for (QPushButton* b : {RzBitBtn4, RzBitBtn6}) b->setAutoDefault(false);
    grid->addWidget(RzBitBtn4, 3, 1);
    grid->addWidget(RzBitBtn6, 3, 2);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TMainTop_Pass_SV_Form::RzBitBtn4Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QWidget::close);
}

void TMainTop_Pass_SV_Form::RzBitBtn4Click() {
    // The one place where the ID is copied back. Unlike the address dialog, this one has no
    // closeEvent() of its own, so F12, Esc or the title bar discard the edit.
    login_->ui->eSever_ID->setText(eEdit_ID->text());
    close();
}

void TMainTop_Pass_SV_Form::keyPressEvent(QKeyEvent* event) {
    if (!saveOrCloseKey(*this, event)) QDialog::keyPressEvent(event);
}

// ---- wiring -------------------------------------------------------------------

void registerSigninWindows() {
    registerWindow(QStringLiteral("TMainTop_Pass_Form"),
                   [](QWidget* parent, const QVariantMap& args) -> QWidget* {
                       // A parent that is not a TMain_Form gives null, and the window then opens
                       // but cannot sign in. prepare() runs before the form is returned, so the
                       // caller gets it ready to show.
                       auto* form = new TMainTop_Pass_Form(qobject_cast<TMain_Form*>(parent));
                       form->prepare(args);
                       return form;
                   });
}

void installMainFormServices() {
    // s refers to the shared service table, so the assignments take effect for whoever calls
    // through it. They must be made before the main window first uses a service.
    MainFormServices& s = mainFormServices();
    s.firewallRemove = platform::Firewall_Remove_App;
    s.firewallAdd = platform::Firewall_Add_App;
    s.windowsVersion = platform::reportedWindowsVersion;
    s.ownAddress = platform::ownIPv4Address;
    s.systemIniPath = platform::systemIniPath;
    s.openUrl = platform::openUrl;
    s.openFile = platform::openFile;
    s.selfUpdateCheck = [](const QString& version, const QString& path) {
        const UpdateCheck c = Check_And_Update(version, path);
        // Filled by position: the order endNow, tried, reason has to follow the member order of
        // UpdateOutcome.
        return UpdateOutcome{c.endNow, c.tried, c.reason};
    };
}

}  // namespace vimbo::signin
