// The main window's menu tree, toolbar openers, sub-screens and the shared
// routines other windows reach through the main window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/builtinsettings.h"
#include "core/mainform/mainform.h"
#include "core/slips/unfinishedslips.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/openingreceivable.h"
#include "core/money/purchasetotals.h"
#include "core/money/saletotals.h"
#include "core/payment/paymentsplit.h"
#include "core/payment/printmemory.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/stock/stockhandlers.h"
#include "core/ui/availability.h"
#include "core/ui/gridlayout.h"
#include "core/ui/subscreen.h"
#include "core/ui/windowshell.h"
#include "core/ui/mainhandovers.h"
#include "core/ui/windowregistry.h"
#include "ui_mainform.h"

namespace vimbo {

// JP_TimeTimer reads this after it has opened the slip screen and hands it over as a
// ui::SlipNumberSearch, so the number must be set before that timer fires.
QString Find_Slip_No;

const QString TMain_Form::kNotAvailable = ui::notAvailableText();

namespace {

using Handler = void (TMain_Form::*)();

// forms: registry names the item needs ("-": nothing in this build does it;
// empty: always there).
struct MenuDef {
    // Object name of the target menu. It must be one of the names buildMenus puts into its hash,
    // because the looked-up pointer is used without a null test.
    const char* menu;
    // Looked up with actionNamed for the menu bar's menus, so an action that already exists is
    // reused. Rows of the popup get a fresh action with this name instead.
    const char* name;
    // A null caption is what marks a separator in buildMenus. A row may therefore have a name and
    // still be a separator, as N87 and N35 do.
    const char* caption;
    // Use an empty string for no shortcut. Null is allowed only in separator rows, since
    // buildMenus reads the first character of every other row's key.
    const char* key;
    // Number passed to allowed() at the moment the item is triggered, not while the menu is built.
    int right;
    // Null makes no connection from the table. MenuItem14 is such a row and gets its connection to
    // close() after the loop.
    Handler handler;
    const char* forms;
    // Hides an action only when buildMenus creates it; an action found by name keeps its own
    // visibility. The flag also decides how the shortcut is attached.
    bool hidden;
};

const char* const kNotBuilt = "-";

// In menu order; "|" separates forms that must all be registered; a null name
// is a separator.
const MenuDef kMenu[] = {
    {"N2", "N34", "자사 환경설정 [기초정보]", "", 0, &TMain_Form::N34Click, "TConfig_Form", false},
    {"N2", "N86", "비밀번호 변경 [암호변경]", "Ctrl+B", 0, &TMain_Form::N86Click, "TPass_Form",
     false},
    {"N2", "N5", "서버 관리자정보/권한설정", "", 0, &TMain_Form::N5Click, "TPass_ToTal_Form", true},
    {"N2", "N67", "관리자정보 및 권한 설정", "", 0, &TMain_Form::N67Click, "TPass_ToTal_2_Form",
     false},
    {"N2", "N65", "개발회사 홈페이지", "", 0, nullptr, "", false},
    {"N2", "AS11", "개발사 원격A/S 접속 1", "", 0, nullptr, "", false},
    {"N2", "AS21", "개발사 원격A/S 접속 2", "", 0, &TMain_Form::startRemoteSupport, "", false},
    {"N2", nullptr, nullptr, nullptr, 0, nullptr, nullptr, false},
    {"N2", "MenuItem14", "끝내기", "Ctrl+F12", 0, nullptr, "", false},
    {"N2", "N44", "소화면 닫기", "F12", 0, &TMain_Form::SubForm_Close_Button1Click, "", true},

    {"N11", "N30", "거래처(업체) 작성등록 [관리]", "F2", 1, &TMain_Form::N30Click,
     "Main_GoGaek_Form", false},
    {"N11", "N4", "거래처(업체) 전표작성 [관리] ", "F3", 1, &TMain_Form::N4Click,
     "Main_GoGaek_Form", false},
    {"N11", "N18", "거래처(업체) 기초항목 [분류]", "", 1, &TMain_Form::N18Click, "TGoGuBun_Form",
     false},
    {"N11", "N54", "거래처(업체) 기초항목 [지역]", "", 1, &TMain_Form::N54Click,
     "TGO_JIYEG_GUBUN_Form", false},
    {"N11", "N53", "거래처(업체) 영업담당 [관리]", "", 1, &TMain_Form::N53Click, "TJikWon_Form",
     false},
    {"N11", "DDDMM1", "거래처(업체) DM발송 (리스트,봉투,스티커)", "", 1, &TMain_Form::DDDMM1Click,
     "TGoGaek_DM_Form", false},
    {"N11", "N70", "전표 수금/지불자료 재정리", "", 1, &TMain_Form::N70Click, "Main_GoGaek_Form",
     false},
    {"N11", "N37", "거래처(업체) 자료 전체 일괄수정 정리", "", 1, &TMain_Form::N37Click,
     "TGoGaek_ADD_JR_Form", false},

    {"N13", "N21", "상품(품품) 작성등록 [관리]", "", 4, &TMain_Form::N21Click, "Main_JaePum_Form",
     false},
    {"N13", "N72", "제품(상품) 기초항목 [상품구분]", "", 4, &TMain_Form::N72Click,
     "TJaePum_BuLu_2_Form", false},
    {"N13", "N56", "제품(상품) 기초항목 [품목분류]", "", 4, &TMain_Form::N56Click,
     "TJaePum_BuLu_Form", false},
    {"N13", "N57", "제품(상품) 기초항목 [주구입처]", "", 4, &TMain_Form::N57Click,
     "TJaePum_GuIbChu_Form", false},
    {"N13", "N39", "제품(상품)명 자료(Data) 재정리", "", 4, &TMain_Form::N39Click,
     "TJaePum_GuGaek_Space_Form", false},
    {"N13", "N73", "제품(상품) 단가조정일자 일괄수정", "", 4, &TMain_Form::N73Click,
     "TJaePum_Edit_Form", false},
    {"N13", "N_JP_Delete", "제품(상품) 자료선택부분 일괄삭제", "", 4, &TMain_Form::N_JP_DeleteClick,
     "TJaePum_Delete_Form", false},

    {"N31", "N32", "[일일] 날짜별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem3Click, "Main_JibGae_Date_New_Form", false},
    {"N31", "N63", "[업체] 업체별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem5Click, "Main_JibGae_GoGaek_New_Form", false},
    {"N31", "N15", "[판매] 분류별 판매 및 구매 거래내역 조회/인쇄", "", 6, &TMain_Form::N8Click,
     "Main_JibGae_GuBun_New_Form", false},
    {"N31", "N1", "[담당] 영업별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem6Click, "Main_JibGae_DamDang_New_Form", false},
    {"N31", "N29", "[견적] 견적별 영업 기간내  견적내역 조회/인쇄", "", 6, &TMain_Form::N299Click,
     "Main_JibGae_GeunJuk_New_Form", false},
    {"N31", "N9", "[지역] 지역별 판매 및 구매 거래내역 조회/인쇄", "", 6, &TMain_Form::N14Click,
     "Main_JibGae_GO_JIYEG_New_Form", false},
    {"N31", "N26", "[창고] 창고별 판매 및 구매 거래내역 조회/인쇄", "", 6, &TMain_Form::N3Click,
     "Main_JibGae_ChangGo_New_Form", false},
    {"N31", "N42", "[제품] 제품별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem9Click, "Main_JibGae_JaePum_New_Form", false},

    {"Main_GiJae_PopupMenu_1", "MenuItem3", "[일일] 날짜별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem3Click, "Main_JibGae_Date_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "MenuItem5", "[업체] 업체별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem5Click, "Main_JibGae_GoGaek_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "N8", "[판매] 분류별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::N8Click, "Main_JibGae_GuBun_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "MenuItem6", "[담당] 영업별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem6Click, "Main_JibGae_DamDang_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "N299", "[견적] 견적별 영업 기간내  견적내역 조회/인쇄", "", 6,
     &TMain_Form::N299Click, "Main_JibGae_GeunJuk_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "N14", "[지역] 지역별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::N14Click, "Main_JibGae_GO_JIYEG_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "N3", "[창고] 창고별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::N3Click, "Main_JibGae_ChangGo_New_Form", false},
    {"Main_GiJae_PopupMenu_1", "MenuItem9", "[제품] 제품별 판매 및 구매 거래내역 조회/인쇄", "", 6,
     &TMain_Form::MenuItem9Click, "Main_JibGae_JaePum_New_Form", false},

    {"N16", "N62", "세금계산 조회집계 [관리]", "", 3, &TMain_Form::N62Click,
     "Main_SaeGum_Form|Main_SaeGum_JJ_Form", false},
    {"N16", "N24", "세금계산 조건검색 [검색]", "", 3, &TMain_Form::N24Click,
     "Main_SaeGum_Form|Main_SaeGum_JJ_Form", false},
    {"N16", "N27", "세금계산 일괄발행 [출력]", "", 3, &TMain_Form::N27Click,
     "Main_SaeGum_Print_Form|Main_SaeGum_Print_JJ_Form", false},
    {"N16", "EDI1", "효성EDI 전자세금계산 엑셀자료 검사", "", 3, &TMain_Form::EDI1Click,
     "TSaeGum_EDI_Form", false},

    {"N23", "N61", "수입지출 작성등록 [관리]", "F4", 5, &TMain_Form::N61Click, "Main_Pay_Form",
     false},
    {"N23", "N59", "계정관리 기초항목 [분류]", "", 5, &TMain_Form::N59Click,
     "Main_Pay_Form|TPay_BuLu_Form", false},
    {"N23", "N28", "통장계정 기초항목 [계정]", "", 5, &TMain_Form::N28Click,
     "Main_Pay_Form|TPay_Bank_Form", false},

    {"N81", "N36", "그리드(제목줄)부분 기본설정으로 복구하기", "", 0, &TMain_Form::N36Click, "",
     false},
    {"N81", "UpDate1", "프로그램 다시 다운받기 (UpDate)", "", 0, &TMain_Form::UpDate1Click, "", false},
    {"N81", "N87", nullptr, nullptr, 0, nullptr, nullptr, false},
    {"N81", "N96", "자료 초기화 및 부분삭제", "", 0, &TMain_Form::N96Click, "TData_Cho_Form",
     false},
    {"N81", "N35", nullptr, nullptr, 0, nullptr, nullptr, false},
    {"N81", "Pro1", "(구)BraskParvel 자료Data 불러오기", "", 0, &TMain_Form::Pro1Click,
     "TGu_Data_Load_Form", false},
    {"N81", "PlusData1", "(구)VimboPlus 자료Data 불러오기", "", 0, &TMain_Form::PlusData1Click,
     "TGu_Data_Load_Form3", false},
    {"N81", "N64", "개발사 - 프로그램 제품정보 -", "", 0, &TMain_Form::N64Click, "TAbort_Form",
     false},
};

// Buttons carry no right number, and their clicks go to the handler without passing allowed(). A
// refused right reaches them through rightBlocked_ in refreshAvailability, which disables the
// button by its object name.
struct ButtonDef {
    const char* name;
    Handler handler;
    const char* forms;
};
// The forms must match what the handler can open. RzBitBtn31 lists two because the company row
// picks between them at click time. RzBitBtn20 only opens the popup, so it depends on one totals
// form while the popup items are each checked for their own.
const ButtonDef kButtons[] = {
    {"RzBitBtn19", &TMain_Form::RzBitBtn19Click, "Main_GoGaek_Form"},
    {"A_RzBitBtn23", &TMain_Form::A_RzBitBtn23Click, "Main_GoGaek_Form"},
    {"RzBitBtn7", &TMain_Form::RzBitBtn7Click, "Main_JaePum_Form"},
    {"RzBitBtn31", &TMain_Form::RzBitBtn31Click, "Main_SaeGum_Form|Main_SaeGum_JJ_Form"},
    {"RzBitBtn20", &TMain_Form::RzBitBtn20Click, "Main_JibGae_Date_New_Form"},
    {"RzBitBtn6", &TMain_Form::RzBitBtn6Click, "Main_Pay_Form"},
    {"RzBitBtn8", &TMain_Form::RzBitBtn8Click, "Main_ILIL1_Form"},
    {"bt_JPSS", &TMain_Form::bt_JPSSClick, "Main_JaePum_SS_Form"},
};

// Null and empty text both give an empty list, which formsThere accepts.
// "Main_Pay_Form|TPay_Bank_Form" gives two names, and both must then be registered.
QStringList formsOf(const char* forms) {
    return forms && *forms ? QString::fromLatin1(forms).split(QLatin1Char('|')) : QStringList();
}

// One unregistered name is enough to refuse the item. With an empty list the loop never runs and
// the answer is true, which is how items without a form stay available.
bool formsThere(const QStringList& forms) {
    for (const QString& f : forms)
        if (f == QLatin1String(kNotBuilt) || !windowRegistered(f)) return false;
    return true;
}

// Gives null while the data module does not exist, so callers test the pointer before using it.
db::Dataset* shared(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

// True only with a current record to read from. Record numbers count from 0 here, so 0 is a valid
// position and a negative number means no row. Null is accepted and gives false.
bool onRow(const db::Dataset* d) { return d && d->isOpen() && !d->isEmpty() && d->recNo() >= 0; }

const QString kAdminOnlyImport = QStringLiteral("[관리자권한] 관리자만 자료를 복구할수 있습니다..");
const QString kAdminOnlyData =
    QStringLiteral("[ 자료접근 권한없음 ] 관리자만 자료접근이 가능합니다...");

}  // namespace

// ---- menus --------------------------------------------------------------------

void TMain_Form::buildMenus() {
    // Maps object names to menus so that the table can refer to them by text. Call buildMenus once
    // per window: it connects the buttons and appends to availability_ without clearing earlier
    // entries, so a second run would make one click call its handler twice.
    QHash<QString, QMenu*> menus;
    for (QMenu* m : {ui->N2, ui->N11, ui->N13, ui->N31, ui->N16, ui->N23, ui->N81}) {
        menus.insert(m->objectName(), m);
        // QMenu::clear deletes the actions the menu itself owns and merely detaches the others.
        // Those others can still be found by name and are put back below in table order.
        m->clear();
        m->setToolTipsVisible(true);
        // The check runs again whenever a menu opens, so the items reflect the forms registered at
        // that moment and not those known at start-up.
        connect(m, &QMenu::aboutToShow, this, &TMain_Form::refreshAvailability);
    }
    // This menu has no counterpart in the ui file, so it is created here. It must be in the hash
    // before the table is walked, because eight rows name it as their menu.
    Main_GiJae_PopupMenu_1 = new QMenu(this);
    Main_GiJae_PopupMenu_1->setObjectName(QStringLiteral("Main_GiJae_PopupMenu_1"));
    Main_GiJae_PopupMenu_1->setToolTipsVisible(true);
    connect(Main_GiJae_PopupMenu_1, &QMenu::aboutToShow, this, &TMain_Form::refreshAvailability);
    menus.insert(Main_GiJae_PopupMenu_1->objectName(), Main_GiJae_PopupMenu_1);

    for (const MenuDef& d : kMenu) {
        QMenu* menu = menus.value(QString::fromLatin1(d.menu));
        // Separators are dealt with before anything else is read, since their key and forms are
        // null. A named one reuses its action when that exists, so other code can still address
        // it; otherwise a plain separator is added.
        if (!d.caption) {  // separator
            QAction* sep = d.name ? actionNamed(QString::fromLatin1(d.name)) : nullptr;
            if (sep)
                menu->addAction(sep);
            else
                menu->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(d.name);
        // The popup repeats the totals items under their own names.
        QAction* a = menu == Main_GiJae_PopupMenu_1 ? nullptr : actionNamed(name);
        // Reached for popup rows and for names without an existing action. The window owns the new
        // action, so clearing a menu later does not delete it.
        if (!a) {
            a = new QAction(this);
            a->setObjectName(name);
            if (d.hidden) a->setVisible(false);
        }
        a->setText(QString::fromUtf8(d.caption));
        if (*d.key) {
            a->setShortcut(QKeySequence(QString::fromLatin1(d.key)));
            // Keys work while the item or its group is hidden; the handler
            // checks the right.
            if (d.hidden) {
                // Qt does not fire the shortcut of an invisible action. A separate QShortcut on
                // the window triggers the action instead, so F12 for N44 runs through the same
                // right check and handler as a click would.
                auto* sc = new QShortcut(a->shortcut(), this);
                connect(sc, &QShortcut::activated, a, &QAction::trigger);
            } else {
                // Adding the action to the window as well as to the menu keeps its shortcut
                // working when the menu itself is not shown in the menu bar.
                addAction(a);
            }
        }
        menu->addAction(a);
        if (d.handler) {
            // Menu clicks and shortcuts both end in this lambda, so the right is tested in one
            // place and at the time of use. Rows with right 0 go through allowed() too.
            const int right = d.right;
            const Handler h = d.handler;
            connect(a, &QAction::triggered, this, [this, right, h] {
                if (!allowed(right)) return;
                (this->*h)();
            });
        }
        // Separators never get here because of the continue above. Every other row is recorded,
        // including those without a form, whose empty list counts as available.
        availability_.append({a, formsOf(d.forms)});
    }
    // The table can hold only TMain_Form members that take nothing and return void. QWidget::close
    // returns bool, so this item is wired by hand, and it runs without a right check.
    connect(ui->MenuItem14, &QAction::triggered, this, &QWidget::close);

    for (const ButtonDef& b : kButtons) {
        QPushButton* button = buttonNamed(QString::fromLatin1(b.name));
        const Handler h = b.handler;
        connect(button, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
        availability_.append({button, formsOf(b.forms)});
        button->installEventFilter(this);
    }
    // These three get only the event filter here: no handler and no entry in availability_. A name
    // that is not found is skipped, unlike in the table loop above.
    for (const char* name : {"RzBitBtn4", "RzBitBtn5", "RzBitBtn11"})
        if (QPushButton* b = buttonNamed(QString::fromLatin1(name))) b->installEventFilter(this);
    // Production is an installation's choice.
    ui->bt_JPSS->setVisible(builtinSetting(QStringLiteral("INSTALL_PRODUCTION")).trimmed() ==
                            QLatin1String("1"));

    // Keys the embedded sub-screen takes (FormKeyDown).
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10}) {
        // The shortcut belongs to the window, so the key also arrives while the focus is inside an
        // embedded sub-screen. The sequence has no modifier, which is why FormKeyDown is given
        // NoModifier; its result is not needed here.
        auto* sc = new QShortcut(QKeySequence(key), this);
        connect(sc, &QShortcut::activated, this, [this, key] { FormKeyDown(key, Qt::NoModifier); });
    }
    // Toolbar buttons have no aboutToShow signal, so without this call they would keep their
    // initial state until some menu is opened.
    refreshAvailability();
}

void TMain_Form::refreshAvailability() {
    for (const Availability& a : std::as_const(availability_)) {
        // Recomputed from the registry on each call instead of being cached, so a form registered
        // later makes its items available at the next refresh.
        const bool there = formsThere(a.forms);
        if (auto* action = qobject_cast<QAction*>(a.item)) {
            ui::offerIf(action, there);
        } else if (auto* button = qobject_cast<QPushButton*>(a.item)) {
            ui::offerIf(button, there);
            // Must follow offerIf. Being registered does not lift a refused right, and disabling
            // the button last makes the refusal win. Actions need no such step because their right
            // is checked when they are triggered.
            if (rightBlocked_.contains(button->objectName())) button->setEnabled(false);
        }
    }
}

// ---- sub-screens --------------------------------------------------------------

void TMain_Form::File_Close_Button1Click() {
    if (!DM1) return;
    // Resets the shared datasets and then leaves the two below open with freshly read rows. Both
    // are closed first if still open, because open() is meant to read them again.
    // SubForm_Close_Button1Click runs this before it removes any window.
    DM1->Close_Shared_Datasets();
    for (const char* name : {"CONFIG1_Query1", "CON_2_Q"}) {
        db::Dataset* d = shared(name);
        if (!d) continue;
        ui::runGuarded([d] {
            if (d->isOpen()) d->close();
            d->open();
        });
    }
}

void TMain_Form::SubForm_Close_Button1Click() {
    // The shared datasets are reset before the windows go, so windows being closed below must cope
    // with datasets that are already closed.
    File_Close_Button1Click();
    // Sub-screens and dialogs this window opened, the last first.
    for (int i = int(openWindows_.size()) - 1; i >= 0; --i) {
        QWidget* w = openWindows_[i];
        if (!w) continue;
        // close() lets the window run its close handling first. Its result is not looked at, so a
        // window that refuses to close is deleted all the same. Code running inside a sub-screen
        // must therefore come through closeSubScreen and not call this method directly.
        w->close();
        delete w;
    }
    openWindows_.clear();
    // Other windows on the screen (wait windows, lists opened by others).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w) && !w->isModal()) w->close();
    // Cleared together once the windows are gone. An empty Sub_Screen_Name tells openTotals that
    // the panel is free, and a null subScreen_ stops FormKeyDown and the menu items from calling
    // into a deleted screen.
    subScreen_ = nullptr;
    Sub_Screen_Name.clear();
    ui->Main_Image1->show();
}

// A wait cursor on the opener button is the sign that its screen is still being opened. A name
// without a button gives false, so it blocks nothing.
bool TMain_Form::guardWaiting(const char* button) const {
    QPushButton* b = buttonNamed(QString::fromLatin1(button));
    return b && b->cursor().shape() == Qt::WaitCursor;
}

// Closing the embedded screen deletes it, and the caller is usually code of that very screen. The
// zero timer postpones the deletion until control is back in the event loop, where Main_Form is
// tested again because it may be gone by then. Other windows are simply closed.
void TMain_Form::closeSubScreen(QWidget* window) {
    if (Main_Form && Main_Form->subScreen() == window) {
        QTimer::singleShot(0, Main_Form, [] {
            if (Main_Form) Main_Form->SubForm_Close_Button1Click();
        });
        return;
    }
    window->close();
}

// Replaces whatever sub-screen is open. The guard and the registry are checked before anything is
// closed, so a refused call leaves the present screen untouched. A null guard skips the busy test.
// Returns the new window, or null when nothing was opened.
QWidget* TMain_Form::openSubScreen(const char* guard, const QString& form,
                                   const QVariantMap& args) {
    bt_TimeClick();
    if (guard && guardWaiting(guard)) return nullptr;
    if (!windowRegistered(form)) return nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SubForm_Close_Button1Click();
    QVariantMap a = args;
    // Inserted after the copy, so the main window's date replaces any workingDate the caller
    // passed.
    a.insert(QStringLiteral("workingDate"), workingDate());
    QWidget* w = nullptr;
    try {
        w = openWindow(form, nullptr, a);
    } catch (...) {
        // The override cursor is a stack, so a failed opening has to pop it before the exception
        // goes on; otherwise the wait cursor would stay over the whole application.
        QApplication::restoreOverrideCursor();
        Sub_Screen_Name.clear();
        throw;
    }
    if (w) {
        // The main window owns its sub-screens and frees them when they close.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // A name set while the window was being built is kept. Otherwise the screen argument wins
        // over the form name: in slip mode the form is Main_GoGaek_Form but the name becomes
        // Main_JunPu_Form, which N70Click and JP_TimeTimer test for.
        if (Sub_Screen_Name.isEmpty())
            Sub_Screen_Name = args.value(QStringLiteral("screen"), form).toString();
        openWindows_.append(w);
        // When embedding is refused, the window stays in openWindows_ and is freed with the rest,
        // but subScreen_ remains null, so no keys or menu commands are sent to it.
        if (ui::embedSubScreen(w, ui->Main_Panel1)) {
            subScreen_ = w;
            ui->Main_Image1->hide();
        }
    } else {
        Sub_Screen_Name.clear();
    }
    QApplication::restoreOverrideCursor();
    return w;
}

// One registered form serves both the customer and the slip screen. The mode argument tells the
// form which one to be, and the screen argument becomes Sub_Screen_Name.
void TMain_Form::openHub(bool slipMode) {
    const QString screen =
        slipMode ? QStringLiteral("Main_JunPu_Form") : QStringLiteral("Main_GoGaek_Form");
    openSubScreen(slipMode ? "RzBitBtn19" : "A_RzBitBtn23", QStringLiteral("Main_GoGaek_Form"),
                  {{QStringLiteral("mode"), screen}, {QStringLiteral("screen"), screen}});
}

// Unlike openSubScreen, this keeps an open sub-screen. With an empty Sub_Screen_Name the totals
// are embedded in the panel. With Main_GoGaek_Form open they appear as a 1280 by 720 modal window
// over it, and Sub_Screen_Name stays Main_GoGaek_Form. Asking for the screen already named does
// nothing.
void TMain_Form::openTotals(const QString& screen) {
    bt_TimeClick();
    if (guardWaiting("RzBitBtn7") || Sub_Screen_Name == screen || !windowRegistered(screen)) return;
    const bool embed = Sub_Screen_Name.isEmpty();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* w = openWindow(screen, nullptr,
                            {{QStringLiteral("workingDate"), workingDate()},
                             {QStringLiteral("embedded"), embed},
                             {QStringLiteral("over"), Sub_Screen_Name}});
    QApplication::restoreOverrideCursor();
    if (!w) return;
    if (embed && ui::embedSubScreen(w, ui->Main_Panel1)) {
        // The same bookkeeping as in openSubScreen: the main window keeps ownership, so
        // SubForm_Close_Button1Click can close and delete the window itself.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        Sub_Screen_Name = screen;
        openWindows_.append(w);
        subScreen_ = w;
        ui->Main_Image1->hide();
        return;
    }
    w->resize(1280, 720);
    ui::execModal(w);
}

// Common path for dialogs, parented to the main window and always given the current working date.
// An invalid size, such as a default QSize, leaves the window at its own size. Nothing happens
// when openWindow returns null.
void TMain_Form::showModal(const QString& form, const QVariantMap& args, const QSize& size) {
    QVariantMap a = args;
    a.insert(QStringLiteral("workingDate"), workingDate());
    QWidget* w = openWindow(form, this, a);
    if (!w) return;
    if (size.isValid()) w->resize(size);
    ui::execModal(w);
}

void TMain_Form::A_RzBitBtn23Click() { openHub(false); }
void TMain_Form::RzBitBtn19Click() { openHub(true); }

void TMain_Form::RzBitBtn7Click() {
    openSubScreen("RzBitBtn7", QStringLiteral("Main_JaePum_Form"), {});
}

void TMain_Form::RzBitBtn6Click() {
    // An account screen that is already open is left as it is. N61Click, N59Click and N28Click go
    // through here, so they do not close and rebuild it.
    if (Sub_Screen_Name == QLatin1String("Main_Pay_Form")) return;
    openSubScreen("RzBitBtn6", QStringLiteral("Main_Pay_Form"), {});
}

void TMain_Form::RzBitBtn8Click() {
    openSubScreen("RzBitBtn8", QStringLiteral("Main_ILIL1_Form"), {});
}

void TMain_Form::bt_JPSSClick() {
    openSubScreen("RzBitBtn7", QStringLiteral("Main_JaePum_SS_Form"), {});
}

// Read from the company row on each call, so a changed setting counts from the next click. Without
// an open dataset or a current row the answer is false, which selects the non-electronic forms.
static bool taxInvoicesElectronic() {
    db::Dataset* company = shared("SYSUSER_Query1");
    return onRow(company) &&
           company->text(QStringLiteral("JJ_YESNO")).trimmed() == QLatin1String("1");
}

// Opens modally and leaves the embedded sub-screen alone. Because Sub_Screen_Name keeps the
// invoice form's name, a totals screen opened afterwards appears as a modal window and not in the
// panel, until SubForm_Close_Button1Click clears the name.
void TMain_Form::RzBitBtn31Click() {
    bt_TimeClick();
    if (guardWaiting("RzBitBtn31")) return;
    const QString screen = taxInvoicesElectronic() ? QStringLiteral("Main_SaeGum_JJ_Form")
                                                   : QStringLiteral("Main_SaeGum_Form");
    if (!windowRegistered(screen)) return;
    // Stays set after the window closes.
    Sub_Screen_Name = screen;
    showModal(screen, {}, QSize(1047, 768));
}

void TMain_Form::N62Click() { RzBitBtn31Click(); }

// Same choice of screen as RzBitBtn31Click, but the search argument is true only for
// Main_SaeGum_Form; the electronic screen receives false.
void TMain_Form::N24Click() {
    bt_TimeClick();
    const bool electronic = taxInvoicesElectronic();
    const QString screen =
        electronic ? QStringLiteral("Main_SaeGum_JJ_Form") : QStringLiteral("Main_SaeGum_Form");
    if (!windowRegistered(screen)) return;
    Sub_Screen_Name = screen;
    showModal(screen, {{QStringLiteral("search"), !electronic}}, QSize(1047, 768));
}

void TMain_Form::N27Click() {
    const QString form = taxInvoicesElectronic() ? QStringLiteral("Main_SaeGum_Print_JJ_Form")
                                                 : QStringLiteral("Main_SaeGum_Print_Form");
    openSubScreen("RzBitBtn7", form, {});
}

void TMain_Form::RzBitBtn20Click() {
    QPushButton* b = ui->RzBitBtn20;
    // The point (0, height) is the button's lower left corner, so the menu drops down beneath it.
    // popup() returns at once, and the chosen item runs its handler later.
    Main_GiJae_PopupMenu_1->popup(b->mapToGlobal(QPoint(0, b->height())));
}

// These eight handlers serve both the N31 menu and the toolbar popup. N15 in the menu and N8 in
// the popup, for example, both arrive in N8Click.
void TMain_Form::MenuItem3Click() { openTotals(QStringLiteral("Main_JibGae_Date_New_Form")); }
void TMain_Form::MenuItem5Click() { openTotals(QStringLiteral("Main_JibGae_GoGaek_New_Form")); }
void TMain_Form::N8Click() { openTotals(QStringLiteral("Main_JibGae_GuBun_New_Form")); }
void TMain_Form::MenuItem6Click() { openTotals(QStringLiteral("Main_JibGae_DamDang_New_Form")); }
void TMain_Form::N299Click() { openTotals(QStringLiteral("Main_JibGae_GeunJuk_New_Form")); }
void TMain_Form::N14Click() { openTotals(QStringLiteral("Main_JibGae_GO_JIYEG_New_Form")); }
void TMain_Form::N3Click() { openTotals(QStringLiteral("Main_JibGae_ChangGo_New_Form")); }
void TMain_Form::MenuItem9Click() { openTotals(QStringLiteral("Main_JibGae_JaePum_New_Form")); }

// ---- menu items ---------------------------------------------------------------

void TMain_Form::N34Click() {
    SubForm_Close_Button1Click();
    // The business number stays as first typed once it is filled.
    showModal(QStringLiteral("TConfig_Form"),
              {{QStringLiteral("businessNumberLocked"),
                !settings::company(QStringLiteral("SAUPNO")).trimmed().isEmpty()}});
}
void TMain_Form::N86Click() { showModal(QStringLiteral("TPass_Form")); }
void TMain_Form::N5Click() { showModal(QStringLiteral("TPass_ToTal_Form")); }
void TMain_Form::N67Click() { showModal(QStringLiteral("TPass_ToTal_2_Form")); }

// Opens the customer screen and then calls its method by name, so that method must be known to the
// meta-object system. The name is tested as well as the pointer, because a refused opening leaves
// the earlier sub-screen in place, and the call must not go to that one.
void TMain_Form::N30Click() {
    A_RzBitBtn23Click();
    if (subScreen_ && Sub_Screen_Name == QLatin1String("Main_GoGaek_Form"))
        QMetaObject::invokeMethod(subScreen_, "RzBitBtn16Click");
}

void TMain_Form::N4Click() { RzBitBtn19Click(); }
void TMain_Form::N18Click() { showModal(QStringLiteral("TGoGuBun_Form")); }
void TMain_Form::N54Click() { showModal(QStringLiteral("TGO_JIYEG_GUBUN_Form")); }
void TMain_Form::N53Click() { showModal(QStringLiteral("TJikWon_Form")); }
void TMain_Form::DDDMM1Click() { showModal(QStringLiteral("TGoGaek_DM_Form")); }

// The collection-data repair of the customer window; the re-tidy tells the
// slip list after its commits.
void TMain_Form::N70Click() {
    RzBitBtn19Click();
    if (!subScreen_ || Sub_Screen_Name != QLatin1String("Main_JunPu_Form")) return;
    // Lets the freshly opened screen handle its pending events before the repair starts in it.
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(subScreen_, "Button10Click");
}

// Like the other bulk items, this closes the sub-screens first, so no embedded screen is left
// holding rows while the dialog changes the data.
void TMain_Form::N37Click() {
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TGoGaek_ADD_JR_Form"));
}

// The product window's own registration: its form fills the new row, and an
// untouched form stores nothing.
void TMain_Form::N21Click() {
    RzBitBtn7Click();
    if (subScreen_ && Sub_Screen_Name == QLatin1String("Main_JaePum_Form"))
        QMetaObject::invokeMethod(subScreen_, "RzBitBtn16Click");
}

void TMain_Form::N72Click() { showModal(QStringLiteral("TJaePum_BuLu_2_Form")); }
void TMain_Form::N56Click() { showModal(QStringLiteral("TJaePum_BuLu_Form")); }
void TMain_Form::N57Click() { showModal(QStringLiteral("TJaePum_GuIbChu_Form")); }

void TMain_Form::N39Click() {
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TJaePum_GuGaek_Space_Form"));
}

void TMain_Form::N73Click() {
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TJaePum_Edit_Form"));
}

void TMain_Form::N_JP_DeleteClick() {
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TJaePum_Delete_Form"));
}

void TMain_Form::EDI1Click() {
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TSaeGum_EDI_Form"));
}

void TMain_Form::N61Click() {
    RzBitBtn6Click();
    if (subScreen_ && Sub_Screen_Name == QLatin1String("Main_Pay_Form"))
        QMetaObject::invokeMethod(subScreen_, "RzBitBtn51Click");
}

// The account screen is opened behind the dialog, and the dialog follows whether or not that
// opening succeeded. The table row lists both forms, so the item is offered only when both are
// registered.
void TMain_Form::N59Click() {
    RzBitBtn6Click();
    RzBitBtn79Click();
}

void TMain_Form::N28Click() {
    RzBitBtn6Click();
    RzBitBtn36Click();
}

void TMain_Form::N36Click() {
    const QString file = ui::gridLayoutFile();
    // Without a stored layout there is nothing to reset, so the open screens stay and no message
    // appears.
    if (!QFileInfo::exists(file)) return;
    // The sub-screens store their layouts while they are destroyed: all of
    // them, the deferred ones too, before the file goes.
    SubForm_Close_Button1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(file);
    ui::showMessage(QStringLiteral("그리드부분, 기본값으로 복구했습니다."));
}

void TMain_Form::N96Click() {
    if (!maintenanceItemsAllowed()) return;
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TData_Cho_Form"));
}

void TMain_Form::Pro1Click() {
    // The menu rows have right 0, so the administrator test is made here. It comes before the
    // sub-screens are closed, so a refused user keeps the present screen.
    if (!administrator()) {
        ui::showMessage(kAdminOnlyImport, QStringLiteral("권한제한"));
        return;
    }
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TGu_Data_Load_Form"));
}

void TMain_Form::PlusData1Click() {
    if (!administrator()) {
        ui::showMessage(kAdminOnlyImport, QStringLiteral("권한제한"));
        return;
    }
    SubForm_Close_Button1Click();
    showModal(QStringLiteral("TGu_Data_Load_Form3"));
}

void TMain_Form::N64Click() {
    // The caption's characters 27 to 40 are part of the address text the sign-in
    // appends, not a version: the label shows the program's own.
    showModal(QStringLiteral("TAbort_Form"),
              {{QStringLiteral("version"), QStringLiteral("버전 : ") + kProgramVersion}});
}

void TMain_Form::RzBitBtn36Click() {
    // The account window works on the list as stored now.
    ui::runGuarded([this] {
        // Sets the full, ordered list again in case another query text was left on the shared
        // dataset, then reopens it. If that throws, the dialog is not shown, because both steps
        // are in the same guarded block.
        if (db::Dataset* banks = shared("Pay_Bank_Query1")) {
            banks->setSelectSql(QStringLiteral("Select * From Pay_Bank\nOrder By BANK_NO,H_COUNT"));
            if (banks->isOpen()) banks->close();
            banks->open();
        }
        showModal(QStringLiteral("TPay_Bank_Form"));
    });
}
void TMain_Form::RzBitBtn79Click() { showModal(QStringLiteral("TPay_BuLu_Form")); }

void TMain_Form::RzBitBtn81Click() {
    if (!administrator()) {
        ui::showMessage(kAdminOnlyData, QStringLiteral("자료접근 권한없음"));
        return;
    }
    showModal(QStringLiteral("TJaePum_In_ChangGo_Form"));
}

void TMain_Form::Top_RzBitBtn1Click() {
    if (!administrator()) {
        ui::showMessage(kAdminOnlyData, QStringLiteral("자료접근 권한없음"));
        return;
    }
    showModal(QStringLiteral("TPanMae_Top_GuBun_Form"));
}

// ---- hover, captions, keys ----------------------------------------------------

namespace {
QColor textColour(QWidget* w) { return ui::liveTextColour(w); }
void setTextColour(QWidget* w, const QColor& c) { ui::setLiveTextColour(w, c); }
// The resting colour for the hover routines. It is taken from the ButtonText role of the active
// palette, so it follows the application's palette.
QColor windowTextColour() {
    return QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}
}  // namespace

// Dark text, meaning the palette's button text or pure black, turns blue; text of another colour
// turns white. Main_Button2Click relies on that blue to know that it must go back to the palette
// colour.
void TMain_Form::Main_Button1Click(QWidget* sender) {
    if (!sender) return;
    const QColor c = textColour(sender);
    const QColor windowText = windowTextColour();
    setTextColour(sender,
                  c == windowText || c == QColor(Qt::black) ? QColor(Qt::blue) : QColor(Qt::white));
}

// Undoes the blue of Main_Button1Click. Other colours do not come back: red text turns white on
// the first call and stays white here, because white is not blue.
void TMain_Form::Main_Button2Click(QWidget* sender) {
    if (!sender) return;
    setTextColour(sender, textColour(sender) == QColor(Qt::blue) ? windowTextColour()
                                                                  : QColor(Qt::white));
}

void TMain_Form::bt_JPSSMouseEnter(QWidget* sender) {
    if (!sender) return;
    setTextColour(sender, Qt::blue);
    QFont f = sender->font();
    f.setBold(true);
    sender->setFont(f);
}

void TMain_Form::bt_JPSSMouseLeave(QWidget* sender) {
    if (!sender) return;
    setTextColour(sender, windowTextColour());
    QFont f = sender->font();
    f.setBold(true);
    sender->setFont(f);
}

// True means that the dialog was run, not that the caption was changed. Callers find the text in
// Caption_Edit_Result.
bool TMain_Form::Caption_Button1Click(QWidget* label) {
    if (!administrator()) {
        ui::showMessage(QStringLiteral("[ 관리자용 ] 관리자만 캡션부분을 수정할수 있습니다."),
                        QStringLiteral("관리자용"));
        return false;
    }
    if (!label || !windowRegistered(QStringLiteral("TCaption_Form"))) return false;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(label))
        text = l->text();
    else
        text = label->property("text").toString();
    // Starts as the present text, so the result still holds the old caption if the dialog writes
    // nothing. For widgets other than QLabel the text property is used, and a widget without one
    // gives an empty string.
    Caption_Edit_Result = text;
    // The label's own window is the one in front: the label was just clicked.
    showModal(QStringLiteral("TCaption_Form"),
              {{QStringLiteral("text"), text},
               {QStringLiteral("labelName"), label->objectName()},
               {QStringLiteral("formName"), label->window()->objectName()}});
    return true;
}

// Returns whether the sub-screen used the key. Combinations with Shift, Ctrl or Alt are refused at
// once. The method is looked up by its exact signature, so a sub-screen that does not declare
// forwardMainKey(int,int) gives false without a failed call.
bool TMain_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    if (!subScreen_) return false;
    bool used = false;
    const int mods = int(modifiers);
    if (subScreen_->metaObject()->indexOfMethod("forwardMainKey(int,int)") >= 0)
        QMetaObject::invokeMethod(subScreen_, "forwardMainKey", Q_RETURN_ARG(bool, used),
                                  Q_ARG(int, key), Q_ARG(int, mods));
    return used;
}

// ---- timers -------------------------------------------------------------------

void TMain_Form::JP_TimeTimer() {
    // Stopped first to make the timer fire once. Opening the screen and processing events below
    // could otherwise let it fire again in the middle of this routine.
    JP_Time->stop();
    RzBitBtn19Click();
    QCoreApplication::processEvents();
    if (!subScreen_ || Sub_Screen_Name != QLatin1String("Main_JunPu_Form")) return;
    handPreset(subScreen_, ui::SlipNumberSearch{Find_Slip_No});
}

// ---- clean-up -----------------------------------------------------------------

void TMain_Form::bt_TopSaeBuClick() {
    if (!DM1 || !DM1->pFIBDatabase1->connected()) return;
    const QDate date = QDate::fromString(workingDate(), QStringLiteral("yyyy-MM-dd"));
    // The date decides which slips are removed, so text that does not parse as a real date in
    // exactly this pattern ends the routine before anything is deleted.
    if (!date.isValid()) return;
    ui::runGuarded([&] { mainform::removeUnfinishedSlips(*DM1->pFIBDatabase1, date); });
}

// ---- shared routines on hidden buttons ----------------------------------------

namespace {

using TotalsFn = money::TotalsResult (*)(db::Connection&, int);

// Shared by sale, purchase and quotation totals, which differ only in the compute function. The
// steps must keep their order: store the header, compute from the database, write the result to
// the header, then reread the lines. A null DM1 is covered because the dataset is then null too.
void runTotals(TotalsFn compute) {
    db::Dataset* top = shared("PanTop_Query1");
    // A header still being entered may not count as a row yet, so an editing dataset is accepted
    // as well. It is posted below before the totals are computed.
    if (!onRow(top) && !(top && top->editing())) return;
    const int key = top->integer(QStringLiteral("PANMAE_TOP_COUNT"));
    ui::runGuarded([&] {
        // The totals derive from the header as stored: what was typed into it
        // is stored first.
        if (top->editing()) top->post();
        const money::TotalsResult r = compute(*DM1->pFIBDatabase1, key);
        money::applyTotals(*top, key, r);
        // The lines are read again from the database, and the cursor ends on the last line, not on
        // the one that was current before.
        if (db::Dataset* lines = shared("SaeBu_Query1")) {
            if (lines->isOpen()) lines->close();
            lines->open();
            lines->last();
        }
    });
}

// Gives -1 when there is no current customer. The callers test for 0 or more, so a key of 0 is
// treated as a real customer.
int currentCustomer() {
    db::Dataset* go = shared("Go_Query1");
    return onRow(go) ? go->integer(QStringLiteral("GOGAEKCOUNT")) : -1;
}

// Runs the work with the database connection and does nothing at all before DM1 exists. Callers
// that ignore the connection still depend on this test, because they dereference DM1 inside the
// work.
template <class Work>
void guarded(Work work) {
    if (!DM1) return;
    ui::runGuarded([&] { work(*DM1->pFIBDatabase1); });
}

}  // namespace

void TMain_Form::RzBitBtn15Click() { runTotals(money::computeSaleTotals); }
void TMain_Form::RzBitBtn23Click() { runTotals(money::computePurchaseTotals); }
void TMain_Form::RzBitBtn24Click() { runTotals(money::computeQuotationTotals); }

void TMain_Form::RzBitBtn21Click() {
    const int key = currentCustomer();
    if (key >= 0) guarded([key](db::Connection& c) { money::recomputeCustomerBalance(c, key); });
}

void TMain_Form::RzBitBtn21_AClick() {
    const int key = currentCustomer();
    if (key >= 0) guarded([key](db::Connection& c) { money::walkCustomerBalance(c, key); });
}

void TMain_Form::RzBitBtn3Click() {
    const int key = currentCustomer();
    if (key >= 0) guarded([key](db::Connection& c) { money::repairCustomerBalance(c, key); });
}

void TMain_Form::RzBitBtn27_1Click() {
    db::Dataset* go = shared("Go_Query1");
    if (!go || !go->isOpen()) return;
    // The keys are collected up front by row index, which does not move the dataset's current
    // record. Only customers loaded in Go_Query1 are recomputed, so a narrowed list narrows the
    // work too.
    std::vector<int> keys;
    keys.reserve(size_t(go->rowCount()));
    const int column = go->fieldIndex(QStringLiteral("GOGAEKCOUNT"));
    for (int row = 0; row < go->rowCount(); ++row) keys.push_back(go->valueAt(row, column).toInt());
    TMain_Temp_Bar_2_Form wait(this);
    wait.setWindowTitle(money::kProgressCaption);
    wait.start(int(keys.size()));
    guarded([&](db::Connection& c) {
        money::recomputeAllCustomerBalances(c, keys, [&wait](int value, int maximum) {
            // The maximum is held at 1 or more because a Qt progress bar with the range 0 to 0
            // shows a busy animation. With no customers, value 0 of 0 becomes 0 of 1. The value is
            // also capped, so it cannot pass the end.
            wait.RzMeter1->setMaximum(qMax(1, maximum));
            wait.RzMeter1->setValue(qMin(value, maximum));
            wait.keepPainting();
        });
    });
    wait.close();
    // The customer window (either mode) ends showing every customer.
    if (subScreen_) handPreset(subScreen_, ui::ListAllCustomers{});
}

void TMain_Form::bt_Chogi_MiSuClick() {
    TMain_Temp_Bar_2_Form wait(this);
    wait.setWindowTitle(money::kProgressCaption);
    wait.Label6->setText(money::kOpeningProgressText);
    // The number of steps is not known yet, so 1 stands in until the first progress call sets the
    // real maximum.
    wait.start(1);
    guarded([&](db::Connection& c) {
        money::convertOpeningReceivables(c, [&wait](int value, int maximum) {
            wait.RzMeter1->setMaximum(qMax(1, maximum));
            wait.RzMeter1->setValue(qMin(value, maximum));
            wait.keepPainting();
        });
    });
}

void TMain_Form::Button6Click() {
    guarded([](db::Connection& c) { money::repairDiscountsAndLineKinds(c); });
}

void TMain_Form::Button7Click() {
    guarded([](db::Connection& c) { money::repairDiscountsAndSideAmounts(c); });
}

void TMain_Form::Button4Click() {
    // The four stock buttons form two pairs: this one posts a sale line and Button5_2Click takes
    // it back, while Button5_1Click and Button5_ReBackClick do the same for purchases. The
    // routines get the whole data module, not a line key, so the right line must be current before
    // the call.
    guarded([](db::Connection&) { stock::postSaleLineOfDataModule(*DM1); });
}
void TMain_Form::Button5_1Click() {
    guarded([](db::Connection&) { stock::postPurchaseLineOfDataModule(*DM1); });
}
void TMain_Form::Button5_2Click() {
    guarded([](db::Connection&) { stock::takeBackSaleLineOfDataModule(*DM1); });
}
void TMain_Form::Button5_ReBackClick() {
    guarded([](db::Connection&) { stock::takeBackPurchaseLineOfDataModule(*DM1); });
}

void TMain_Form::kbmMemTable1_Button1Click() {
    guarded([](db::Connection&) { payment::resetSlipPrintTables(*DM1); });
}
void TMain_Form::SaeGum_Temp_PrintClick() {
    guarded([](db::Connection&) { payment::prepareTaxInvoicePrintTable(*DM1); });
}
void TMain_Form::SaeGum_P_List_Temp_PrintClick() {
    guarded([](db::Connection&) { payment::prepareTaxInvoiceListTable(*DM1); });
}
void TMain_Form::RzBitBtn30Click() {
    guarded([](db::Connection&) { payment::reloadMessageList(*DM1); });
}

void TMain_Form::bt_Sun_IN_OUTClick() {
    db::Dataset* line = shared("SaeBu_Query1");
    // The line is handed over as the dataset's current record, so without one there is nothing to
    // undo and the routine ends.
    if (!onRow(line)) return;
    guarded([line](db::Connection&) { Sun_InOut_Undo(*line); });
}

// The names are joined without a separator, so the folder must end with one. "C:/app/" gives a
// file inside that folder, while "C:/app" would give a file name starting with "appHelpU".
QString TMain_Form::remoteSupportProgram(const QString& programFolder) {
    return programFolder + QStringLiteral("HelpU_원격접속.exe");
}

void TMain_Form::startRemoteSupport() {
    const QString program = remoteSupportProgram(programFolder());
    const auto& open = mainFormServices().openFile;
    // The opener is a replaceable service and may be unset. That case and a failed start show the
    // same message, with the path in native form so the user can check it.
    if (!open || !open(program))
        ui::showStartFailure(QStringLiteral("원격접속 프로그램을 실행할 수 없습니다."),
                             QDir::toNativeSeparators(program));
}

}  // namespace vimbo
