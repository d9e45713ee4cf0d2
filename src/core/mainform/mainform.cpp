/*
 * Runs the main window from start to end: sign-in, the limits that rights put on menus and
 * buttons, the working date, downloads and the shutdown. FormCreate() drives the start in a fixed
 * order up to the modal login; finishSignIn() then applies the rights and a timer opens the first
 * screen. Labels of the window hold who is signed in, and their setters copy this to session(). In
 * closeEvent(), FormCloseQuery() decides and may show the exit window, then FormClose() shuts
 * windows, datasets and connections. closeOnSignal() ends the program without asking.
 */
#include "core/mainform/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "core/builtinsettings.h"
#include "core/configkeys.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/download/startupdownloads.h"
#include "core/inifile.h"
#include "core/mainform/endform.h"
#include "core/messages.h"
#include "core/productsave.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/gridlayout.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "ui_mainform.h"

namespace vimbo {

// Set by the constructor and null when no main window exists, so users outside this class test it
// first.
TMain_Form* Main_Form = nullptr;

const QString TMain_Form::kProgramVersion = QStringLiteral("2412201");
const QString TMain_Form::kOrderVersion = QStringLiteral("410011");
// This text in the date label means that nobody is signed in; signedIn() is just a comparison with
// it.
const QString TMain_Form::kIdleDate = QStringLiteral("서버날짜");
const QString TMain_Form::kAdminClass = QStringLiteral("관리자용");
const QString TMain_Form::kUserClass = QStringLiteral("사용자용");

// One set of hooks for the whole process, made at the first call. The code here tests each hook
// before calling it, so one that is not set is skipped or replaced by a default.
MainFormServices& mainFormServices() {
    static MainFormServices s;
    return s;
}

namespace {

// These buttons show the wait cursor from the constructor until Form_StartForm_Timer1Timer() runs.
const char* const kMainButtons[] = {"A_RzBitBtn23", "RzBitBtn7", "RzBitBtn19", "RzBitBtn6",
                                    "RzBitBtn8"};

// Right → main button disabled and menu group hidden for a user without it.
struct RightGate {
    int right;
    const char* button;
    const char* menu;  // "" when none
};
// Right 9 gates a button but no menu. Rights 2, 7 and 8 have no row, so groupAllowed() grants them
// to a signed-in user once the rights are applied.
const RightGate kRightGates[] = {
    {1, "A_RzBitBtn23", "N11"}, {4, "RzBitBtn7", "N13"}, {3, "RzBitBtn31", "N16"},
    {6, "RzBitBtn20", "N31"},   {5, "RzBitBtn6", "N23"}, {9, "RzBitBtn8", ""},
};

QPixmap bannerPicture() {
    QPixmap pm(480, 220);
    // A new pixmap has undefined contents; the transparent fill also keeps the corners outside the
    // rounded box see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 220);
    g.setColorAt(0, QColor(0x2b, 0x5f, 0xb3));
    g.setColorAt(1, QColor(0x17, 0x3a, 0x73));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect(), 18, 18);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(34);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 30, 480, 90), Qt::AlignCenter, QStringLiteral("Vimbo-22"));
    f.setPointSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 120, 480, 40), Qt::AlignCenter,
               QStringLiteral("도/소매/유통 판매관리 프로그램"));
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(QRect(0, 160, 480, 30), Qt::AlignCenter,
               QStringLiteral("(단일/네트웍/인터넷/서버)"));
    return pm;
}

// Brings a date field to "YYYY-MM-DD" whatever its type. Text is cut to ten characters, so
// "2024-12-01 09:30" gives "2024-12-01".
QString dateText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

}  // namespace

TMain_Form::TMain_Form(QWidget* parent) : QMainWindow(parent), ui(new Ui::TMain_Form) {
    ui->setupUi(this);
    Main_Form = this;
    ui->Main_Image1->setPixmap(bannerPicture());
    // FormResize() centres by the label's size, so the label must be as large as its picture.
    ui->Main_Image1->resize(ui->Main_Image1->pixmap().size());

    // Separators the rights step hides with the maintenance items.
    auto* n87 = new QAction(this);
    n87->setObjectName(QStringLiteral("N87"));
    n87->setSeparator(true);
    auto* n35 = new QAction(this);
    n35->setObjectName(QStringLiteral("N35"));
    n35->setSeparator(true);
    ui->N81->insertAction(ui->N96, n87);
    ui->N81->insertAction(ui->Pro1, n35);

    for (const char* name : kMainButtons)
        if (QPushButton* b = buttonNamed(QString::fromLatin1(name))) b->setCursor(Qt::WaitCursor);

    S_Timer = new QTimer(this);
    S_Timer->setObjectName(QStringLiteral("S_Timer"));
    // Ten seconds between refreshes of the working date. The timer is not started here but at the
    // end of FormCreate(), once somebody is signed in.
    S_Timer->setInterval(10000);
    connect(S_Timer, &QTimer::timeout, this, &TMain_Form::S_TimerTimer);
    Form_Start_Form_Timer1 = new QTimer(this);
    Form_Start_Form_Timer1->setObjectName(QStringLiteral("Form_Start_Form_Timer1"));
    // One millisecond and single shot: the slot runs once from the event loop, not inside the call
    // that starts the timer.
    Form_Start_Form_Timer1->setInterval(1);
    Form_Start_Form_Timer1->setSingleShot(true);
    connect(Form_Start_Form_Timer1, &QTimer::timeout, this,
            &TMain_Form::Form_StartForm_Timer1Timer);
    JP_Time = new QTimer(this);
    JP_Time->setObjectName(QStringLiteral("JP_Time"));
    JP_Time->setInterval(1000);
    JP_Time->setSingleShot(true);
    connect(JP_Time, &QTimer::timeout, this, &TMain_Form::JP_TimeTimer);

    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TMain_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn32, &QPushButton::clicked, this, &TMain_Form::RzBitBtn32Click);
    connect(ui->RzBitBtn11, &QPushButton::clicked, this, &QWidget::close);
    // The maker's pages in the desktop's browser; a browser that does not start is told.
    auto openPage = [](const char* setting) {
        const QString url = builtinSetting(QString::fromLatin1(setting));
        const auto& open = mainFormServices().openUrl;
        // A hook that is not set is reported to the user in the same way as one that returns
        // false.
        if (!open || !open(url))
            ui::showStartFailure(QStringLiteral("인터넷 브라우저로 홈페이지를 열 수 없습니다."),
                                 url);
    };
    auto openHome = [openPage] { openPage("MAKER_HOME_PAGE"); };
    auto openRemote = [openPage] { openPage("MAKER_REMOTE_SUPPORT_PAGE"); };
    connect(ui->N65, &QAction::triggered, this, openHome);
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, openHome);
    connect(ui->AS11, &QAction::triggered, this, openRemote);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, openRemote);
    buildMenus();

    // eventFilter() needs the two labels for their double-click and the panel for its resize.
    ui->lb_Main->installEventFilter(this);
    ui->RzLabel1->installEventFilter(this);
    ui->Main_Panel1->installEventFilter(this);

    // A new main window has nobody signed in.
    session() = Session{};
    // Comes after the session reset, because the setter also writes the idle text into session().
    setWorkingDate(kIdleDate);
}

// ---- closing ------------------------------------------------------------------

void TMain_Form::FormClose() {
    // Both closeEvent() and finishSignalClose() call this, so a second call must do nothing.
    if (closed_) return;
    closed_ = true;
    // An edit still open is given up, never saved half-way.
    if (DM1)
        for (const QString& name : DM1->datasetNames()) {
            db::Dataset* d = DM1->dataset(name);
            // An exception is swallowed per dataset, so one that cannot cancel does not keep the
            // others from being cancelled.
            try {
                if (d && d->editing()) d->cancel();
            } catch (const std::exception&) {
            }
        }
    // The last opened window goes first, as a later one may depend on an earlier one. Entries
    // whose window is already gone are null and are skipped.
    for (int i = int(openWindows_.size()) - 1; i >= 0; --i) {
        QWidget* w = openWindows_[i];
        if (!w) continue;
        w->close();
        delete w;
    }
    openWindows_.clear();
    subScreen_ = nullptr;
    Sub_Screen_Name.clear();
    // Catches visible windows that are not in openWindows_, such as dialogs.
    for (QWidget* w : QApplication::topLevelWidgets())
        // Another main window (tests make several) is not this window's to close.
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w) &&
            !qobject_cast<TMain_Form*>(w))
            w->close();
    // Stopped before the datasets close, so that no later tick opens a query again.
    S_Timer->stop();
    if (DM1) {
        for (const QString& name : DM1->datasetNames())
            if (db::Dataset* d = DM1->dataset(name); d && d->isOpen()) d->close();
        // The connections are detached last, after the datasets that read through them have been
        // closed.
        for (db::Connection* c :
             {DM1->pFIBDatabase1, DM1->pFIBDatabase2, DM1->LOCAL_pFIBDB, DM1->VOsk_Server_DB1})
            if (c) c->detach();
    }
}

void TMain_Form::closeOnSignal() {
    // A second signal while the first is being handled changes nothing.
    if (closingBySignal_) return;
    closingBySignal_ = true;
    requestTermination();
    // Nobody is there to answer: messages go to the log, questions are answered No.
    auto log = [](const QString& text) {
        std::fprintf(stderr, "%s\n", ui::displayText(text).toUtf8().constData());
    };
    // Installed before the dialogs are rejected, because rejecting one may raise a message or a
    // question that would otherwise wait for a click.
    ui::setMessageHandler({[log](const QString& t, ui::Icon) { log(t); },
                           [log](const QString& t) {
                               log(t);
                               return false;
                           }});
    ui::setQuestionHandler([log](const QString& t, const QString&, ui::Icon) {
        log(t);
        return false;
    });
    ui::setCaptionedMessageHandler([log](const QString& t, const QString&, ui::Icon) { log(t); });
    // The modal windows first, the topmost first: each as its cancel would.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this) break;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
        // A window that refuses to close is hidden, so that the next round finds the one below it.
        if (modal->isVisible()) modal->hide();
    }
    // Inside an event loop (a modal window's, or the application's): end them
    // all and let their callers return first. Closing windows here would free
    // objects a caller further up the stack goes on to use.
    if (QThread::currentThread()->loopLevel() > 0) {
        // Only the loops end here. The windows stay until finishSignalClose() is called after the
        // loops have returned.
        QCoreApplication::exit(0);
        return;
    }
    finishSignalClose();
}

void TMain_Form::finishSignalClose() {
    // Does nothing unless a signal asked for the end, or when the window has already been closed.
    if (!closingBySignal_ || closed_) return;
    // When this close reaches closeEvent(), FormClose() has already run and the direct call below
    // returns at once.
    close();
    FormClose();  // also when the window never showed
}

void installLostConnectionEnd(TDM1& dm) {
    // Told once, then the program ends as on a stop signal: every nested loop
    // first, then the windows.
    dm.connectionLostEnd = [](const QString& message) {
        // Without a main window, or with one that is already ending, there is nothing to tell or
        // close; only the event loop is ended.
        if (!Main_Form || Main_Form->closingOnSignal()) {
            QCoreApplication::exit(0);
            return;
        }
        ui::tellConnectionLost(message);
        Main_Form->closeOnSignal();
    };
}

TMain_Form::~TMain_Form() {
    // The sub-screens are this window's; the last opened goes first.
    for (int i = int(openWindows_.size()) - 1; i >= 0; --i) delete openWindows_[i].data();
    openWindows_.clear();
    // A main window made later has taken over the pointer and must keep it.
    if (Main_Form == this) Main_Form = nullptr;
    delete ui;
}

// ---- shared state -------------------------------------------------------------

QString TMain_Form::workingDate() const { return ui->RzGlyphStatus1->text(); }

// The label is what workingDate() and signedIn() read, and session() holds a copy for other code.
// Set the date through here so that the two stay equal. Any text other than kIdleDate makes the
// window count as signed in.
void TMain_Form::setWorkingDate(const QString& date) {
    ui->RzGlyphStatus1->setText(date);
    session().workingDate = date;
}

bool TMain_Form::signedIn() const { return workingDate() != kIdleDate; }

// Reads the panel's text, so this follows setAdministrator() at once. The gates in groupAllowed()
// do not: they use the class noted in finishSignIn().
bool TMain_Form::administrator() const { return ui->RzPanel11->text() == kAdminClass; }

void TMain_Form::setAdministrator(bool administrator) {
    ui->RzPanel11->setText(administrator ? kAdminClass : kUserClass);
    session().administrator = administrator;
}

QString TMain_Form::userName() const { return ui->RzPanel16_Name->text(); }

void TMain_Form::setUserName(const QString& name) {
    ui->RzPanel16_Name->setText(name);
    session().userName = name;
}

QString TMain_Form::loginId() const { return ui->NaeBu_ID_Label->text(); }

void TMain_Form::setLoginId(const QString& id) {
    ui->NaeBu_ID_Label->setText(id);
    session().loginId = id;
}

QString TMain_Form::modeCaption() const { return ui->RzGlyphStatus_JaePum->text(); }

void TMain_Form::setModeCaption(const QString& caption) {
    ui->RzGlyphStatus_JaePum->setText(caption);
    session().mode = caption;
}

void TMain_Form::showDueBacklog(int customers) {
    // For 12 customers the label reads " 미수금 정리중: 12곳 "; for 0 or less it is emptied and hidden.
    ui->dueBacklogLabel->setText(customers > 0
                                     ? QStringLiteral(" 미수금 정리중: %1곳 ")
                                           .arg(fmt::formatFloat(customers, QStringLiteral("#,0")))
                                     : QString());
    ui->dueBacklogLabel->setVisible(customers > 0);
}

QString TMain_Form::dueBacklogText() const {
    // isHidden() looks at the label's own state. isVisible() would also be false while the main
    // window itself is not on screen.
    return ui->dueBacklogLabel->isHidden() ? QString() : ui->dueBacklogLabel->text().trimmed();
}

QLabel* TMain_Form::rightLabel(int n) const {
    // Rights are numbered 1 to 9, with labels "Label_CON_1" to "Label_CON_9". Any other number
    // gives null, so right(10) returns an empty string and setRight(10, ...) stores nothing.
    return n >= 1 && n <= 9 ? labelNamed(QStringLiteral("Label_CON_%1").arg(n)) : nullptr;
}

QString TMain_Form::right(int n) const {
    QLabel* l = rightLabel(n);
    return l ? l->text() : QString();
}

void TMain_Form::setRight(int n, const QString& value) {
    if (QLabel* l = rightLabel(n)) {
        l->setText(value);
        session().rights[n] = value;
    }
}

// Filled by RzBitBtn2Click(), which must have run before this is used.
QString TMain_Form::programFolder() const { return ui->Main_FilePath_Label1->text(); }

void TMain_Form::setProgramFolderVisible(bool visible) {
    ui->Main_FilePath_Label1->setVisible(visible);
}

QString TMain_Form::hostedCompanyName() const { return ui->SV_SangHo->text(); }

void TMain_Form::setHostedCompanyName(const QString& name) { ui->SV_SangHo->setText(name); }

QString TMain_Form::sealImagePath() const { return ui->Main_Dojang_FilePath_Label1->text(); }

void TMain_Form::setSealImagePath(const QString& path) {
    ui->Main_Dojang_FilePath_Label1->setText(path);
}

void TMain_Form::setCompanyName(const QString& name, bool leftAligned) {
    // Only the horizontal part changes; the vertical centring has to be given again because
    // setAlignment() replaces both.
    const Qt::Alignment align = (leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    for (QLabel* l : {ui->Label28, ui->Label29}) {
        l->setText(name);
        l->setAlignment(align);
        l->setToolTip(name);  // the whole name where a narrow screen cuts it
    }
}

void TMain_Form::setDeveloperMark(const QString& mark) { ui->L_adm->setText(mark); }

QString TMain_Form::developerMark() const { return ui->L_adm->text(); }

bool TMain_Form::printTimeOnStatements() const { return ui->cb_PRT_TIME->isChecked(); }
void TMain_Form::setPrintTimeOnStatements(bool on) { ui->cb_PRT_TIME->setChecked(on); }
void TMain_Form::setSlipEditorMark(const QString& mark) { ui->e_TOP->setText(mark); }
bool TMain_Form::administratorMenusShown() const {
    const QAction* n5 = actionNamed(QStringLiteral("N5"));
    const QAction* n67 = actionNamed(QStringLiteral("N67"));
    return (n5 && n5->isVisible()) || (n67 && n67->isVisible());
}
void TMain_Form::hideBanner() { ui->Main_Image1->hide(); }

void TMain_Form::setUsersMenuVisible(bool visible) { ui->N67->setVisible(visible); }

void TMain_Form::setResetMenuVisible(bool visible) { ui->N96->setVisible(visible); }

bool TMain_Form::groupAllowed(int right) const {
    // Before sign-in, and until finishSignIn() has run, everything is refused.
    if (!signedIn() || !rightsApplied_) return false;
    // An administrator at that step passes without a look at the single rights.
    if (adminAtRightsStep_) return true;
    for (const RightGate& g : kRightGates)
        if (g.right == right) return session().right(right);
    return true;  // rights that gate nothing in the main window
}

bool TMain_Form::maintenanceItemsAllowed() const {
    // Uses the class as it stood in finishSignIn(), so becoming an administrator later in
    // FormCreate() does not open these items.
    return signedIn() && rightsApplied_ && adminAtRightsStep_;
}

IniFile& TMain_Form::Config_Ini() {
    // Made at first use and kept, so all callers share one copy in memory. Later changes to the
    // file by other programs are not seen without a reload().
    if (!configIni_)
        configIni_ =
            std::make_unique<IniFile>(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    return *configIni_;
}

IniFile& TMain_Form::System_Ini() {
    if (!systemIni_) {
        // The hook may place this file elsewhere; without it the file lies in the program folder.
        const auto& path = mainFormServices().systemIniPath;
        systemIni_ = std::make_unique<IniFile>(
            path ? path() : ProgramFolder::path() + QStringLiteral("System.ini"));
    }
    return *systemIni_;
}

// Searches all levels of children and returns null for an unknown name, so callers must test the
// result.
QLabel* TMain_Form::labelNamed(const QString& name) const { return findChild<QLabel*>(name); }

QPushButton* TMain_Form::buttonNamed(const QString& name) const {
    return findChild<QPushButton*>(name);
}

QAction* TMain_Form::actionNamed(const QString& name) const { return findChild<QAction*>(name); }

// ---- start-up -----------------------------------------------------------------

void TMain_Form::FormCreate(const QStringList& arguments) {
    const MainFormServices& services = mainFormServices();
    if (DM1 && DM1->pFIBDatabase1->connected())
        ui::showMessage(QStringLiteral("DM1.pFIBDatabase1.Connected = True 닫기요청"));

    // Dates are written "YYYY-MM-DD" and times "HH:MM:SS" by every formatter of
    // the program; there is no process-wide format to set.

    const QString programPath = QCoreApplication::applicationFilePath();
    if (services.firewallRemove) services.firewallRemove(QStringLiteral("Vimbo_22"), programPath);
    if (services.firewallAdd) services.firewallAdd(QStringLiteral("Vimbo_22"), programPath);

    pickColorScheme();
    ui::prepareWindow(this);

    // A newer copy started by the update ends this start here, without a login.
    if (services.selfUpdateCheck &&
        services.selfUpdateCheck(kProgramVersion, QStringLiteral("/Down/V_22/")).endNow)
        requestTermination();
    QCoreApplication::processEvents();
    // requestTermination() does not leave this function. The steps that fetch files or open the
    // login test terminating_ themselves, and the end comes after finishSignIn().
    if (!terminating_) bt_SV_DownClick();

    // Without the hook the version counts as 6.2, which passes. The small margin keeps rounding
    // from refusing 6.2 itself, while 6.3 is refused.
    const double version = services.windowsVersion ? services.windowsVersion() : 6.2;
    if (version > 6.2 + 1e-9) {
        ui::showMessage(
            QStringLiteral(
                "[프로그램 실행불가]\r 본 프로그램은 윈도우10까지만 지원하는 프로그램입니다...") +
                QStringLiteral("\r\r Vimbo  %1\r 고객지원 : %2")
                    .arg(builtinSetting(QStringLiteral("MAKER_HOME_PAGE")),
                         builtinSetting(QStringLiteral("MAKER_SUPPORT_PHONE"))),
            QStringLiteral("프로그램 실행불가"));
        requestTermination();
    }

    // The login starts with the main connection closed.
    if (DM1) DM1->pFIBDatabase1->detach();
    ui->Main_Panel1->show();

    // Must come before RzBitBtn32Click(), which builds the names of its settings from the folder
    // shown in this label.
    RzBitBtn2Click();
    Sub_Screen_Name.clear();

    Config_Ini();
    System_Ini();

    // The arguments after the program's own (--home DIR is the program folder).
    QStringList args = arguments.mid(1);
    const int home = args.indexOf(QStringLiteral("--home"));
    // Removes the option and its value: "--home DIR 재시작" leaves "재시작". When the option stands last
    // without a value, qMin limits the removal to that one entry.
    if (home >= 0) args.remove(home, qMin(2, int(args.size()) - home));
    // Only the first remaining argument is looked at.
    restartMode_ = !args.isEmpty() && args.first() == QStringLiteral("재시작");
    placeWindow();

    if (!terminating_) RzBitBtn32Click();

    // Also runs after a login that failed or was skipped. groupAllowed() still refuses everything
    // then, because it tests signedIn() too.
    finishSignIn();

    if (!signedIn() || terminating_) {
        // No exit window appears here, as FormCloseQuery() lets both cases through.
        close();
        return;
    }

    const QString& section = configkeys::kSection;
    // The stored version changes only after a successful sign-in, so an abandoned start leaves the
    // old one in the file.
    if (kProgramVersion != Last_Upgrade_Version) {
        Config_Ini().writeString(section, QStringLiteral("업그레이드버전"), kProgramVersion);
        Last_Upgrade_Version = kProgramVersion;
    }
    if (kOrderVersion != Last_Order_Upgrade_Version) {
        Config_Ini().writeString(section, QStringLiteral("주문형_업그레이드버전"), kOrderVersion);
        Last_Order_Upgrade_Version = kOrderVersion;
    }

    // Its slot opens the start screen, so it is started only after the rights are in place and the
    // buttons enabled or disabled.
    Form_Start_Form_Timer1->start();

    db::Dataset* company = DM1 ? DM1->dataset(QStringLiteral("SYSUSER_Query1")) : nullptr;
    if (company && company->isOpen()) {
        if (services.startupDataRepair) services.startupDataRepair();
        applyScheduledPriceDates();
        ui->N72->setVisible(false);
    }

    db::Dataset* user = DM1 ? DM1->dataset(QStringLiteral("ID_Pass_Query1")) : nullptr;
    // This sets the class after the rights step. administrator() is true from here on, while menus
    // and buttons stay as finishSignIn() left them.
    if (user && user->isOpen() && !user->isEmpty() &&
        user->text(QStringLiteral("ID_MEM")).trimmed() == QStringLiteral("Yes"))
        setAdministrator(true);
    // Any text switches this on, even "0"; only an empty or missing value means off.
    Customer_Search_Duplicates =
        !Config_Ini().readString(QStringLiteral("업체"), QStringLiteral("검색중복")).isEmpty();

    S_Timer->start();
    ui::Grid_Layout_Load(this);
}

void TMain_Form::pickColorScheme() {
    const QString folder = ProgramFolder::path();
    Color_Scheme = 0;
    // The highest number wins: with the files 1 and 3 present the scheme is 3. With none it stays
    // 0.
    for (int n = 1; n <= 3; ++n)
        if (QFileInfo::exists(folder + QStringLiteral("VOSK_Color_%1.ini").arg(n)))
            Color_Scheme = n;
    // Installations in these Windows folders took a scheme by their folder.
    const struct {
        const char* folder;
        int scheme;
    } byFolder[] = {{"C:\\Morvane\\Vimbo_22_2\\", 1},     {"C:\\Morvane\\Vimbo_22_3\\", 2},
                    {"C:\\Morvane\\Vimbo_22_4\\", 3},     {"C:\\Morvane\\Vimbo_22_서버2\\", 1},
                    {"C:\\Morvane\\Vimbo_22_서버3\\", 2}, {"C:\\Morvane\\Vimbo_22_서버4\\", 3}};
    // A match here overrides the files found above. The comparison is exact, including letter case
    // and the closing backslash.
    for (const auto& f : byFolder)
        if (folder == QString::fromUtf8(f.folder)) Color_Scheme = f.scheme;
}

void TMain_Form::placeWindow() {
    if (restartMode_) {
        // The layout's size constraint and the minimum size would hold the window larger, so both
        // are lifted before it shrinks to 10 by 10.
        centralWidget()->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        setMinimumSize(1, 1);
        resize(10, 10);
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect work = screen->availableGeometry();
    // Too small a screen is filled whatever the settings say. On 1366 by 768 with a free height of
    // 728 the second test holds, as 728 is below 868; on 1920 by 1080 with 1040 free neither does
    // and the stored placement counts.
    if (screen->geometry().width() < 1366 || work.y() + work.height() < 868) {
        // The free area first, for a desktop that does not maximise (or not
        // yet): the frame the window manager draws around it lies inside too.
        setGeometry(work.marginsRemoved(ui::frameAllowance(this)));
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const QString& section = configkeys::kSection;
    // savePlacement() writes this word when the window closes maximised and clears it otherwise.
    if (Config_Ini().readString(section, QStringLiteral("메인화면_설정")) ==
        QStringLiteral("wsMaximized")) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    resize(Config_Ini().readInteger(section, QStringLiteral("메인화면_가로"), 1366),
           Config_Ini().readInteger(section, QStringLiteral("메인화면_세로"), 868));
}

void TMain_Form::RzBitBtn2Click() { ui->Main_FilePath_Label1->setText(ProgramFolder::path()); }

void TMain_Form::RzBitBtn32Click() {
    const QString folder = programFolder();
    const QString& section = configkeys::kSection;
    IniFile& config = Config_Ini();

    const QString ownAddress = mainFormServices().ownAddress ? mainFormServices().ownAddress()
                                                             : QStringLiteral("127.0.0.1");
    // Adds to the current title, so this method is meant to run once per window.
    setWindowTitle(windowTitle() + QStringLiteral("           내 컴퓨터 주소(MyIP) : ") +
                   ownAddress);

    Last_Upgrade_Version =
        config.readString(section, QStringLiteral("업그레이드버전"), QStringLiteral("0"));
    Last_Order_Upgrade_Version =
        config.readString(section, QStringLiteral("주문형_업그레이드버전"), QStringLiteral("0"));
    if (splash_) splash_->hide();

    // Three modes are accepted as stored; anything else, a missing entry included, becomes "단일".
    QString mode = config.readString(section, QStringLiteral("제품정보"), QStringLiteral("단일"));
    if (mode != QStringLiteral("네트웍") && mode != QStringLiteral("인터넷") &&
        mode != QStringLiteral("서버"))
        mode = QStringLiteral("단일");

    QVariantMap args;
    args[QStringLiteral("ownAddress")] = ownAddress;
    args[QStringLiteral("mode")] = mode;
    args[QStringLiteral("networkAddress")] =
        config.readString(section, configkeys::networkAddress(folder));
    args[QStringLiteral("networkUserId")] =
        config.readString(section, configkeys::networkUserId(folder));
    args[QStringLiteral("internetAddress")] =
        config.readString(section, configkeys::internetAddress(folder));
    args[QStringLiteral("internetUserId")] =
        config.readString(section, configkeys::internetUserId(folder));
    args[QStringLiteral("hostedUserId")] =
        config.readString(section, configkeys::hostedUserId(folder));
    args[QStringLiteral("hostedCompanyId")] =
        config.readString(section, configkeys::hostedCompanyId(folder));
    // The saved login comes from System_Ini(), unlike the other arguments, which come from
    // Config_Ini().
    args[QStringLiteral("savedLogin")] =
        System_Ini().readString(configkeys::kLoginSection, configkeys::savedLoginKey(folder));

    // Blocks until the login window closes. The result is not passed back; FormCreate() learns it
    // from signedIn().
    ui::execModal(openWindow(QStringLiteral("TMainTop_Pass_Form"), this, args));
}

void TMain_Form::finishSignIn() {
    if (!administrator()) applyRights();
    // The class is noted once here, and groupAllowed() and maintenanceItemsAllowed() go by this
    // note from now on.
    adminAtRightsStep_ = administrator();
    // Set after applyRights(), since it is this flag that lets groupAllowed() grant anything.
    rightsApplied_ = true;
    refreshAvailability();
}

void TMain_Form::applyRights() {
    for (const RightGate& g : kRightGates) {
        // Only the exact text "Yes" grants a right; an empty label counts as refused.
        if (right(g.right) == QStringLiteral("Yes")) continue;
        // Remembers which buttons a missing right disabled, apart from their enabled state.
        rightBlocked_.insert(QString::fromLatin1(g.button));
        if (QPushButton* b = buttonNamed(QString::fromLatin1(g.button))) b->setEnabled(false);
        // Tests the first character, so the empty menu name of right 9 skips the search.
        if (*g.menu)
            if (auto* menu = findChild<QMenu*>(QString::fromLatin1(g.menu)))
                menu->menuAction()->setVisible(false);
    }
    // Hidden for everyone who is not an administrator, whatever single rights they hold.
    for (const char* name : {"N87", "N35", "N96", "Pro1", "PlusData1"})
        if (QAction* a = actionNamed(QString::fromLatin1(name))) a->setVisible(false);
}

void TMain_Form::applyScheduledPriceDates() {
    // The idle text is not a date, so without a sign-in this ends here.
    const QDate today = QDate::fromString(workingDate(), QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid()) return;
    try {
        // The qualifier is needed: inside the class the bare name finds this method, which takes
        // no arguments. DM1 must not be null; FormCreate() calls this only after finding an open
        // dataset in it.
        vimbo::applyScheduledPriceDates(*DM1->pFIBDatabase1, today);
    } catch (const db::DbError& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

// ---- timers -------------------------------------------------------------------

void TMain_Form::S_TimerTimer() {
    // Stopped while the query runs, so that ticks cannot overlap. It starts again after a success
    // or a reported database error, and stays off when there is no dataset or the connection is
    // lost.
    S_Timer->stop();
    db::Dataset* q = DM1 ? DM1->dataset(QStringLiteral("Temp_Query1")) : nullptr;
    if (!q) return;
    try {
        q->close();
        q->clearParams();
        q->setSelectSql(QStringLiteral("SELECT CAST('NOW' AS DATE) TO_DATE FROM SYSUSER"));
        q->open();
        q->first();
        // SYSUSER serves only to give the query a row, and the first one is used. If the table is
        // empty the old date stays.
        if (!q->isEmpty()) setWorkingDate(dateText(q->value(QStringLiteral("TO_DATE"))));
    } catch (const db::LostConnectionError&) {
        return;  // the data module ends the program
    } catch (const db::DbError& e) {
        refreshTimerError(e.message());
        return;
    }
    // A success arms the message again, so the next failure is shown once more.
    timerErrorShown_ = false;
    S_Timer->start();
}

// A failed refresh tries again in ten seconds; the message shows once until a
// refresh succeeds, not at every tick.
void TMain_Form::refreshTimerError(const QString& message) {
    S_Timer->start();
    if (timerErrorShown_) return;
    timerErrorShown_ = true;
    ui::showMessage(message, ui::Icon::Error);
}

void TMain_Form::bt_TimeClick() {
    // Stop and start give a full interval from now, putting the next refresh ten seconds away.
    S_Timer->stop();
    S_Timer->start();
}

QString TMain_Form::startScreenButton(const QString& stored) {
    bool ok = false;
    // "4" gives RzBitBtn7, and "0" and "3" both give RzBitBtn19. "2", a number outside 0 to 6 or
    // text that is not a number gives an empty name, which opens nothing.
    const int position = stored.trimmed().toInt(&ok);
    if (!ok) return {};
    // The settings window's list positions; 2 is "시작화면 없음".
    static const char* const kByPosition[] = {
        "RzBitBtn19", "A_RzBitBtn23", "", "RzBitBtn19", "RzBitBtn7", "RzBitBtn6", "RzBitBtn8"};
    if (position < 0 || position > 6) return {};
    return QString::fromLatin1(kByPosition[position]);
}

void TMain_Form::Form_StartForm_Timer1Timer() {
    for (const char* name : kMainButtons)
        if (QPushButton* b = buttonNamed(QString::fromLatin1(name)))
            b->setCursor(Qt::PointingHandCursor);
    Form_Start_Form_Timer1->stop();
    // Without a stored choice the default "0" opens RzBitBtn19. A button that a missing right has
    // disabled is not clicked, so the start screen cannot get round the rights.
    const QString button = startScreenButton(Config_Ini().readString(
        configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("0")));
    if (QPushButton* b = button.isEmpty() ? nullptr : buttonNamed(button))
        if (b->isEnabled()) b->click();
    for (const char* name : kMainButtons)
        if (QPushButton* b = buttonNamed(QString::fromLatin1(name)))
            b->setCursor(Qt::PointingHandCursor);
}

// The files the program folder needs beside the program; a missing one is
// fetched, failures stay silent and are tried at the next start.
void TMain_Form::bt_SV_DownClick() {
    download::DownloadRun run;
    const startup::Servers servers = startup::Servers::fromSettings();
    // The callback hands on the same run, so the fax installers are fetched as part of this
    // download and not as one of their own.
    startup::runStartupDownloads(ProgramFolder::path(), servers, run,
                                 [&] { bt_SMS_DownClick(startup::standardInstallers(), &run); });
}

// The fax program: when it is missing, the installers of the install folders
// present are fetched; only when one passed the checks the user is told, the
// program ends and the installers are opened.
void TMain_Form::bt_SMS_DownClick(const QList<startup::InstallerRow>& installers,
                                  download::DownloadRun* run) {
    // Used when the caller passes no run.
    download::DownloadRun own;
    const QStringList fetched = startup::fetchFaxInstallers(
        ProgramFolder::path(), startup::Servers::fromSettings().installer, installers,
        run ? *run : own);
    // Nothing was fetched, so the program goes on without a message.
    if (fetched.isEmpty()) return;
    ui::showMessage(
        QStringLiteral("기존 Parvel 프로그램를 종료하시고 프로그램을 재설치해주시기 바랍니다."));
    requestTermination();
    for (const QString& installer : fetched)
        if (auto& open = mainFormServices().openFile) open(installer);
}

// The program downloaded again: the update copy replaces this program and
// starts it, and this one ends without the exit window. When no copy could be
// started the program stays as it was, after saying why.
void TMain_Form::UpDate1Click() {
    // The sub-screens go first and then the shared datasets, so that no window still shows a
    // dataset that is being closed.
    SubForm_Close_Button1Click();
    if (DM1) DM1->Close_Shared_Datasets();
    QCoreApplication::processEvents();
    const QString temp = ProgramFolder::sub(QStringLiteral("Temp"));
    // Removes what an earlier download left, so that it cannot be mixed up with the new one.
    QFile::remove(temp + QStringLiteral("Vimbo_22"));
    QFile::remove(temp + QStringLiteral("Vimbo_22.zip"));
    QCoreApplication::processEvents();
    UpdateOutcome outcome;
    // This reason stands only when no update hook is set; otherwise the whole outcome is replaced
    // below.
    outcome.reason = QStringLiteral("업데이트 기능이 설치되어 있지 않습니다.");
    // Passes "0" where the start passes kProgramVersion, because the same version is to be fetched
    // again too.
    if (auto& check = mainFormServices().selfUpdateCheck)
        outcome = check(QStringLiteral("0"), QStringLiteral("/Down/V_22/"));
    if (outcome.endNow) {
        // Must be set before close(), since FormCloseQuery() reads it to leave out the exit
        // window.
        skipExitWindow_ = true;
        close();
        QCoreApplication::quit();
        return;
    }
    // The settings rows open again, as after closing the sub-screens.
    File_Close_Button1Click();
    ui::showMessage(
        QStringLiteral("[ 다운로드 실패 ]\r프로그램을 다시 받지 못했습니다.\r\r"
                       "주소: %1\r사유: %2")
            .arg(outcome.tried.isEmpty() ? QStringLiteral("-") : outcome.tried, outcome.reason),
        QStringLiteral("다운로드 실패"), ui::Icon::Warning);
}

// ---- closing ------------------------------------------------------------------

void TMain_Form::savePlacement() {
    const QString& section = configkeys::kSection;
    IniFile& ini = Config_Ini();
    // The stored width and height are left alone here, so the last normal size survives a
    // maximised close.
    if (isMaximized()) {
        ini.writeString(section, QStringLiteral("메인화면_설정"), QStringLiteral("wsMaximized"));
        return;
    }
    // Clearing the word makes placeWindow() go on to the stored size.
    ini.writeString(section, QStringLiteral("메인화면_설정"), QString());
    // Below 768 the old program stored 728, not 768.
    const int h = height() < 768 ? 728 : height();
    // A window of 900 by 700 is stored as 1024 by 728, and one of 1200 by 800 as it is.
    const int w = qMax(width(), 1024);
    ini.writeString(section, QStringLiteral("메인화면_세로"), QString::number(h));
    ini.writeString(section, QStringLiteral("메인화면_가로"), QString::number(w));
}

bool TMain_Form::FormCloseQuery() {
    // Returns before the placement is saved, so the 10 by 10 size of a restart does not overwrite
    // the user's.
    if (restartMode_) return true;
    try {
        // Saved before the question, so the placement is kept even when the user then stays in the
        // program.
        savePlacement();
    } catch (const std::exception&) {
        // A placement that cannot be written does not keep the program open.
    }
    // A signal, an update or a requested end has already been decided, so nobody is asked.
    if (closingBySignal_ || skipExitWindow_ || terminating_) return true;
    if (!signedIn()) return true;
    if (modeCaption() == QStringLiteral("서버 제품")) return true;
    SubForm_Close_Button1Click();
    {
        // The inner block destroys the exit window before the title is tested and the program
        // ends.
        TEnd_Form end(this);
        end.exec();
    }
    // TEnd_Form sets this title when the end is confirmed. After a cancel it is unchanged, and
    // false keeps the main window open.
    if (windowTitle() != QStringLiteral("종료")) return false;
    if (DM1) {
        DM1->pFIBDatabase1->detach();
        DM1->VOsk_Server_DB1->detach();
    }
    S_Timer->stop();
    QCoreApplication::quit();
    return true;
}

void TMain_Form::closeForSignal() { closeOnSignal(); }

// The one close path: a user's close and a stop signal both end here.
void TMain_Form::closeEvent(QCloseEvent* event) {
    // Nothing is torn down until the query agrees, so an ignored close leaves datasets and
    // connections open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// ---- window -------------------------------------------------------------------

void TMain_Form::FormResize() {
    QWidget* panel = ui->Main_Panel1;
    QLabel* image = ui->Main_Image1;
    // Half of the free space goes to each side: a panel 1000 wide with a picture 480 wide puts it
    // at 260.
    image->move((panel->width() - image->width()) / 2, (panel->height() - image->height()) / 2);
}

void TMain_Form::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMain_Form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormResize();
}

bool TMain_Form::eventFilter(QObject* watched, QEvent* event) {
    // The panel can change its size without the window doing so, and resizeEvent() would not
    // notice that.
    if (watched == ui->Main_Panel1 && event->type() == QEvent::Resize) FormResize();
    // Limits the hover look to buttons that lie directly in RzPanel1.
    if (auto* b = qobject_cast<QPushButton*>(watched); b && b->parentWidget() == ui->RzPanel1) {
        if (event->type() == QEvent::Enter) bt_JPSSMouseEnter(b);
        if (ui::endsHover(event)) bt_JPSSMouseLeave(b);
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == ui->lb_Main || watched == ui->RzLabel1))
        setWindowTitle(windowTitle() + ' ' + kProgramVersion);
    // The filter consumes nothing, so the watched widgets still handle each event themselves.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace vimbo
