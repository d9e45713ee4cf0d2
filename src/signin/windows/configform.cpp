/*
 * Shows the company's details and program options in a tabbed settings window, and writes them
 * back when that window closes. The constructor binds the edits to the company row, then fills the
 * controls from the stored settings. While the window is open, typed company values wait in the
 * shared dataset and most options live in the controls alone, although a few check boxes write
 * their per-PC key at once. Closing runs through done() and FormCloseQuery() to saveOptions(), and
 * a failed save keeps the window open. Buttons start recalculations, seal image changes, address
 * lookup and tax-invoice agent calls. A small password dialog unlocks the closing date through the
 * window's static current() pointer.
 */
#include "signin/windows/configform.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTime>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/money/rounding.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/addresslookup.h"
#include "core/ui/datebox.h"
#include "core/ui/radiogroup.h"
#include "core/ui/theme.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowregistry.h"
#include "platform/agentthread.h"
#include "platform/platform.h"
#include "platform/taxagent.h"
#include "signin/password.h"
#include "signin/settingstools.h"
#include "signin/users/users.h"
#include "ui_configform.h"

namespace vimbo::signin {

// A QPointer turns null by itself when the window is destroyed, so the password dialog can ask for
// the open settings window without holding a dangling pointer.
QPointer<TConfig_Form> TConfig_Form::current_;

namespace {

// applyRestriction() compares the mode caption with this text exactly; in this mode the window is
// not restricted, whoever is signed in.
const QString kSingleMode = QStringLiteral("단일 제품");
const QString kPartner = QStringLiteral("206");

// Numbered choices stored as the item number "1".."n".
struct Choice {
    const char* column;
    // Object name of the radio group in the form. Loading and saving use the found pointer
    // directly, so a name without a matching ui::RadioGroup crashes both.
    const char* group;
    int count;
    // Counted from 1, like the stored number, while the group's item index counts from 0.
    int windowDefault;
    bool oneOrOther;  // empty or "1" is item 1, any other text item 2
};
// Drives both directions: loadOptions() selects item n - 1 and saveOptions() stores index + 1, so
// a stored "3" selects index 2 and goes back as "3". P_NEW_1 to P_NEW_5 are absent because they
// hold markup percents, which are handled apart from the choices.
const Choice kChoices[] = {
    {"P_GOGAEK_SAE_GUBUN", "RadioGroup_A", 4, 1, false},
    {"P_GURAE_MISU8", "RadioGroup_B", 2, 2, false},
    {"P_SUN_CHECK", "RadioGroup_Sun", 2, 1, false},
    {"CON_S_3", "RadioGroup_S3", 2, 1, false},
    {"P_EJUN_DANGA1", "RadioGroup_EJ", 2, 1, false},
    {"P_JUL_MOVE2", "RadioGroup2", 4, 1, false},
    {"P_JUN_JAEGO3", "RadioGroup3", 2, 1, false},
    {"P_MAEIB_DANGA4", "RadioGroup4", 3, 1, false},
    {"P_GUGAEK5", "RadioGroup5", 3, 1, false},
    {"P_GURAE_PRINT9", "RadioGroup_P9", 4, 1, false},
    {"P_SAUPJA_GUBUN12", "RadioGroup12", 3, 1, false},
    {"P_NEW_6", "RadioGroup_New6", 2, 1, false},
    {"P_NEW_7", "RadioGroup_New7", 2, 2, false},
    {"P_NEW_8", "RadioGroup_New8", 2, 2, false},
    {"P_PAN_HAP", "RadioGroup_Pan", 2, 1, false},
    {"P_JUNPU_JP_AUTO", "RadioGroup_JA", 2, 1, false},
    {"P_NEW_9", "RadioGroup9", 2, 1, true},
    {"P_GITA_NAME1", "RadioGroup_GN", 2, 1, true},
    {"P_SURANG_GUBUN", "RadioGroup_SR", 2, 1, true},
};

// Company fields bound to SYSUSER.
struct CompanyField {
    const char* edit;
    const char* column;
    bool restricted;  // disabled in a restricted window
};
// The order matters: bindCompanyFields() appends one edit per row to companyEdits_, and later
// loops pair companyEdits_[i] with kCompanyFields[i]. Filling that list in another order would
// show and restrict the wrong columns.
const CompanyField kCompanyFields[] = {
    {"RzDBEdit1", "USERSANGHO", true},      {"RzDBEdit2", "USERTEL1", true},
    {"RzDBEdit3", "USERTEL2", true},        {"RzDBEdit7", "SAUPNO", true},
    {"RzDBEdit4", "USERNAME", true},        {"RzDBEdit5", "UPTAE", true},
    {"RzDBEdit6", "JUNGMUK", true},         {"RzDBEdit8", "POSTNO", true},
    {"RzDBEdit9", "SAUPJANGADDRE", true},   {"RzDBEdit10", "SAUPJANGADDRE2", true},
    {"RzDBEdit11", "HOME_PAGE", false},     {"RzDBEdit12", "E_MAIL", false},
    {"RzDBEdit13", "SYS_GITA_1", true},     {"RzDBEdit14", "SYS_GITA_2", true},
    {"RzDBEdit15", "SYS_TOP_MEMO", false},  {"RzDBEdit16", "JJ_EMAIL", true},
    {"RzDBEdit17", "JJ_ID", true},          {"RzDBEdit18", "JJ_PASS", true},
    {"RzDBEdit19", "JJ_TEXCODE", true},
};
const QString kPasswordColumn = QStringLiteral("JJ_PASS");

// The position is the index in cb_Pay and the value is what gets stored, so index 2 means 1000.
// Reordering one without the other changes the meaning of the combo.
const int kUnits[] = {10, 100, 1000, 10000, 100000};

// Removes trailing spaces only: "  AB  " becomes "  AB". Leading spaces and other white space
// stay, which matters where the result is compared with text from an edit.
QString trimmedRight(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s;
}

// What a line edit takes beside its text: frame, margins and cursor.
constexpr int kEditChrome = 16;

// The closing-date control shows nothing for its minimum (no date set).
const QDate kNoDate(1900, 1, 1);

void say(const QString& text, const QString& caption, ui::Icon icon = ui::Icon::Information) {
    ui::showMessage(text, caption, icon);
}

// The "colour" property is the real value, read again by the colour picker and by saveOptions().
// The style sheet only displays it, so changing the background alone would not be saved.
void setColourButton(QPushButton* b, const QColor& c) {
    b->setProperty("colour", c);
    b->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

}  // namespace

// Null while no settings window exists; callers have to check.
TConfig_Form* TConfig_Form::current() { return current_.data(); }

// bindCompanyFields() has to run before FormCreate(), because loading and restricting the company
// fields walk the companyEdits_ list that it fills. A failure in FormCreate() is not caught here
// and reaches whoever creates the window.
TConfig_Form::TConfig_Form(QWidget* parent) : QDialog(parent), ui(new Ui::TConfig_Form) {
    ui->setupUi(this);
    setProperty(ui::kCloseSavesProperty, true);
    current_ = this;
    ui::Form_Theme_Set(this);
    // The lower limit doubles as "no value": saveOptions() turns -99999 and an empty edit into 0.
    ui->eP_NEW_1->setValidator(new QIntValidator(-99999, 99999, this));
    for (QLineEdit* e : {ui->eP_NEW_2, ui->eP_NEW_3, ui->eP_NEW_4, ui->eP_NEW_5})
        e->setValidator(new QIntValidator(-99999, 99999, this));
    ui->dt_Magam->setMinimumDate(kNoDate);
    // Qt treats an empty special text as none and would show the minimum date itself, so a single
    // space is used to make the control look blank.
    ui->dt_Magam->setSpecialValueText(QStringLiteral(" "));
    // Hidden as the window was designed: kept, but not offered.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->RadioGroup_New7, ui->RadioGroup_Search, ui->RadioGroup_SunInOut,
             ui->RadioGroup_GG, ui->RadioGroup_JP, ui->RadioGroup_JD, ui->ColourRow14,
             ui->RzBitBtn15, ui->PathRow})
        w->hide();
    // loadOptions() ticks this box and the user can't untick it, so the name column is saved as
    // shown on each close.
    ui->cbS_1->setEnabled(false);
    // Web page and e-mail are shown, not edited here.
    for (QLineEdit* shown : {ui->RzDBEdit11, ui->RzDBEdit12}) ui::showReadOnly(shown);
    ui->RzDBEdit18->setPlaceholderText(QStringLiteral("입력하면 새 비밀번호로 바뀝니다"));

    connect(ui->RzBitBtn1, &QPushButton::clicked, this, [this] { close(); });
    // An action on the window reacts to F12 whichever child has the focus. It calls close(), so
    // the key saves just as the close button does.
    auto* closeKey = new QAction(QStringLiteral("닫기"), this);
    closeKey->setShortcut(Qt::Key_F12);
    addAction(closeKey);
    connect(closeKey, &QAction::triggered, this, [this] { close(); });
    ui->RzBitBtn1->installEventFilter(this);

    // Wraps a member handler so that an exception ends in a message box. Qt does not support
    // exceptions leaving a slot and passing through its event loop, so new button handlers should
    // be connected through this as well.
    auto guard = [this](auto handler) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                ui::showError(e, windowTitle(), ui::Icon::Error);
            }
        };
    };
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn3Click));
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn4Click));
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn6Click));
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn7Click));
    connect(ui->RzBitBtn12, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn12Click));
    connect(ui->RzBitBtn13, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn13Click));
    connect(ui->RzBitBtn14, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn14Click));
    connect(ui->RzBitBtn15, &QPushButton::clicked, this, guard(&TConfig_Form::RzBitBtn15Click));
    connect(ui->bt_Sun, &QPushButton::clicked, this, guard(&TConfig_Form::bt_SunClick));
    connect(ui->bt_JP, &QPushButton::clicked, this, guard(&TConfig_Form::bt_JPClick));
    connect(ui->cbHG, &QCheckBox::clicked, this, guard(&TConfig_Form::cbHGClick));
    connect(ui->cbPrint_Miri, &QCheckBox::clicked, this, guard(&TConfig_Form::cbPrint_MiriClick));
    connect(ui->cbGoGaek, &QCheckBox::clicked, this, guard(&TConfig_Form::cbGoGaekClick));
    connect(ui->ePath_DojangButton, &QPushButton::clicked, this, guard(&TConfig_Form::pickSealPath));
    QAction* search = ui->ePost_Name->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("ePost_NameButton"));
    connect(search, &QAction::triggered, this, guard(&TConfig_Form::ePost_NameButtonClick));
    // The filter catches Enter in the search edit before the dialog can use it for a default
    // button.
    ui->ePost_Name->installEventFilter(this);
    for (int n = 1; n <= 14; ++n) {
        // The number is padded to two digits, so n = 3 finds "Color_03". The same pattern builds
        // the TOP_COLOR_ column names when saving.
        auto* b = findChild<QPushButton*>(QStringLiteral("Color_%1").arg(n, 2, 10, QLatin1Char('0')));
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QColor c = QColorDialog::getColor(b->property("colour").value<QColor>(), this);
            // An invalid colour means the picker was cancelled, so the button keeps its present
            // one.
            if (c.isValid()) setColourButton(b, c);
        });
    }
    bindCompanyFields();
    FormCreate();
}

TConfig_Form::~TConfig_Form() { delete ui; }

// Opens the query on first use and hands out the shared dataset, which this window must not
// delete. The result may be open yet hold no row, so callers test isEmpty() before they edit.
db::Dataset* TConfig_Form::company() const {
    db::Dataset* ds = DM1->dataset(QStringLiteral("SYSUSER_Query1"));
    if (!ds->isOpen()) ds->open();
    return ds;
}

// Typing into a company field puts the row into edit state and writes the
// value, cut to the column's width in cp949 bytes.
void TConfig_Form::bindCompanyFields() {
    for (const CompanyField& f : kCompanyFields) {
        auto* edit = findChild<QLineEdit*>(QString::fromLatin1(f.edit));
        companyEdits_ << edit;
        const QString column = QString::fromLatin1(f.column);
        // textEdited fires for typing but not for setText(). That keeps loadCompanyFields(), and
        // the setText() below, from putting the row into edit state or writing a value twice.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, column](const QString& text) {
            try {
                db::Dataset* ds = company();
                // Without a company row there is nothing to edit, so the typed text stays in the
                // control and is not stored.
                if (ds->isEmpty()) return;
                // The row stays in edit state after this. It is posted when the window closes, or
                // earlier by the seal image buttons.
                if (!ds->editing()) ds->edit();
                const int width = ds->fieldWidth(column);
                // A width of 0 or less means no limit. A Hangul syllable takes two bytes in cp949,
                // so a width of 10 holds ten Latin letters or five syllables.
                const QString value = width > 0 ? codec::cutToBytes(text, width) : text;
                // setText() moves the cursor to the end, so it is called only when something was
                // really cut off; otherwise typing in the middle of the text would jump.
                if (value != text) edit->setText(value);
                ds->setValue(column, value);
            } catch (const std::exception& e) {
                ui::showError(e, windowTitle(), ui::Icon::Error);
            }
        });
    }
    // clicked fires for the user's click and not for setChecked(), so loading the box does not
    // start an edit. The stored values are the texts "1" and "0".
    connect(ui->RzDBCheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        try {
            db::Dataset* ds = company();
            if (ds->isEmpty()) return;
            if (!ds->editing()) ds->edit();
            ds->setValue(QStringLiteral("JJ_YESNO"), on ? QStringLiteral("1") : QStringLiteral("0"));
        } catch (const std::exception& e) {
            ui::showError(e, windowTitle(), ui::Icon::Error);
        }
    });
}

// Shows the row as the dataset holds it, or blanks when there is no row. Because setText() and
// setChecked() do not set off the write handlers, loading leaves the dataset untouched.
void TConfig_Form::loadCompanyFields() {
    db::Dataset* ds = company();
    for (int i = 0; i < companyEdits_.size(); ++i) {
        const QString column = QString::fromLatin1(kCompanyFields[i].column);
        // The service password is never shown: typing replaces it.
        companyEdits_[i]->setText(column == kPasswordColumn || ds->isEmpty()
                                      ? QString()
                                      : trimmedRight(ds->text(column)));
    }
    ui->RzDBCheckBox1->setChecked(!ds->isEmpty() &&
                                  ds->text(QStringLiteral("JJ_YESNO")).trimmed() == QLatin1String("1"));
    showSeal();
}

// Decodes the stored bytes anew on each call, so it has to be called after the image column
// changes. No row, no picture and bytes that Qt can't decode all end in an empty label.
void TConfig_Form::showSeal() {
    db::Dataset* ds = company();
    QImage image;
    if (!ds->isEmpty()) image.loadFromData(ds->value(QStringLiteral("SYS_IMAGE_1")).toByteArray());
    QLabel* l = ui->Image1;
    l->setFixedSize(96, 96);
    if (image.isNull()) {
        l->clear();
        return;
    }
    QPixmap pm = QPixmap::fromImage(image);
    // Stretched when wider than the control, else shown as it is.
    if (pm.width() > l->width()) pm = pm.scaled(l->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    l->setPixmap(pm);
}

// Uses setters that do not raise the clicked signals, so filling the window writes no INI key. The
// restriction is applied before the options are loaded; it hides tabs, but their controls are
// still filled and saved.
void TConfig_Form::FormCreate() {
    loadCompanyFields();
    // 1. The profit method of CON_2.
    ui->RadioGroup_SunInOut->setItemIndex(settings::con2Value(QStringLiteral("CON_2_SUN_INOUT_N")).toInt() == 1 ? 1 : 0);
    ui->eSunInOutDate->setText(trimmedRight(settings::con2(QStringLiteral("CON_2_SUN_INOUT_DATE"))));
    // 2. Duplicates in the customer search, as the main window holds it.
    ui->cbGoGaek->setChecked(Main_Form ? Main_Form->Customer_Search_Duplicates
                                       : settings::pc::duplicateSearchMatches());
    // 3. to 5.
    ui->cbHG->setChecked(settings::pc::hangulSearchMode());
    // Begins at this fixed date on each opening, not at a stored one. The date standing here is
    // what bt_SunClick() recalculates from and what saveOptions() writes out.
    ui->dt_Sun->setDate(QDate(2023, 1, 1));
    ui->cbPrint_Miri->setChecked(settings::pc::directStatementPrint());
    // 6.
    applyRestriction();
    // Only the starting page: the "page" and "focus" arguments in registerConfigWindows() are
    // applied after construction and may change it.
    ui->RzPageControl1->setCurrentIndex(0);
    // 7. to 9.
    loadOptions();
}

// Takes mode and rights from the main window when there is one, else from the session. The window
// is restricted only if three things hold together: the mode is not the single-product one, the
// user is no administrator, and the administrator menus are not shown. One of them failing leaves
// everything enabled.
void TConfig_Form::applyRestriction() {
    const Session& s = session();
    const QString mode = Main_Form ? Main_Form->modeCaption() : s.mode;
    const bool admin = Main_Form ? Main_Form->administrator() : s.administrator;
    bool adminMenus = admin;
    if (Main_Form) adminMenus = Main_Form->administratorMenusShown();
    restricted_ = mode != kSingleMode && !adminMenus && !admin;
    for (int i = 0; i < companyEdits_.size(); ++i)
        if (kCompanyFields[i].restricted) companyEdits_[i]->setEnabled(!restricted_);
    ui->ePost_Name->setEnabled(!restricted_);
    ui->RzDBCheckBox1->setEnabled(!restricted_);
    ui->RzGroupBox4->setEnabled(true);
    // Hiding a tab does not take its controls out of use: loadOptions() fills them and
    // saveOptions() writes them back, so a restricted user's close stores the loaded values again.
    for (QWidget* tab : {ui->TabSheet2, ui->TabSheet3, ui->TabSheet4})
        ui->RzPageControl1->setTabVisible(ui->RzPageControl1->indexOf(tab), !restricted_);
}

// Mirror image of the option steps in saveOptions(). A control that is saved there has to be
// filled here first, or closing the window would replace the stored value with the control's
// initial state.
void TConfig_Form::loadOptions() {
    using namespace settings;
    for (const Choice& c : kChoices) {
        auto* g = findChild<ui::RadioGroup*>(QString::fromLatin1(c.group));
        const QString column = QString::fromLatin1(c.column);
        int n = c.windowDefault;
        if (c.oneOrOther) {
            const QString t = option(column);
            // Old or unexpected text still selects something: "" and "1" give item 1, while "2" or
            // some other word gives item 2.
            n = t.isEmpty() || t == QLatin1String("1") ? 1 : 2;
        } else {
            n = choice(column, c.count, c.windowDefault);
        }
        g->setItemIndex(n - 1);
    }
    ui->eDanwi->setText(option(QStringLiteral("P_SANGPUM_DANWI")));
    QLineEdit* pct[] = {ui->eP_NEW_1, ui->eP_NEW_2, ui->eP_NEW_3, ui->eP_NEW_4, ui->eP_NEW_5};
    for (int n = 1; n <= 5; ++n) pct[n - 1]->setText(QString::number(markupPercent(n)));
    // A unit of 1000 matches kUnits[2] and selects the third entry. A unit outside the table
    // matches nothing and leaves the combo's present selection.
    const int unit = priceRoundingUnitChoice();
    for (int i = 0; i < 5; ++i)
        if (kUnits[i] == unit) ui->cb_Pay->setCurrentIndex(i);
    const QString dir = option(QStringLiteral("P_JAEPUM_GUBUN"));
    // An empty or unknown text falls to index 0. The order 0, 1, 2 must agree with the Up, Down,
    // None tables in saveOptions() and bt_JPClick().
    ui->cb_Gubun->setCurrentIndex(dir == QStringLiteral("내림") ? 1 : dir == QStringLiteral("없음") ? 2 : 0);
    ui->RadioGroup6->setItemIndex(statementPaperChoice() - 1);
    ui->cb_Gita11->setChecked(askBeforeNewProduct());
    ui->cb_Gita12->setChecked(quantityInProductSearch());
    ui->cb_Gita14->setChecked(slipListBulkDelete());
    ui->cb_Gita15->setChecked(headOfficeInvoices());
    // The rounding value counts from 1 and the combo from 0; saving adds the 1 again.
    ui->cb_Gita13->setCurrentIndex(int(totalRounding()) - 1);
    // This reader counts from 1, whereas saveOptions() stores the position itself, 0 or 1, in
    // CON_S_3_B.
    ui->RadioGroup_S3B->setItemIndex(quotationNoPreviousPriceChoice() - 1);
    for (int n = 1; n <= 14; ++n)
        setColourButton(findChild<QPushButton*>(QStringLiteral("Color_%1").arg(n, 2, 10, QLatin1Char('0'))),
                        slipListColour(n));
    // This group is hidden by the constructor but still loaded, since saveOptions() writes its
    // position back. Without this line a close would overwrite the stored setting.
    ui->RadioGroup_Search->setItemIndex(searchAsYouType() ? 1 : 0);
    ui->cb_Grid->setCurrentIndex(compactGrids() ? 1 : 0);
    // 8. The per-PC keys.
    ui->RadioGroup_Start->setItemIndex(pc::startScreen());
    // Hidden as well, like the two groups that follow; they carry the per-PC values unchanged from
    // loading to saving.
    ui->RadioGroup_GG->setItemIndex(pc::customerDetails() ? 1 : 0);
    ui->RadioGroup_JP->setItemIndex(pc::slipEditorCustomerList() ? 1 : 0);
    // The list position is the stored value.
    ui->RadioGroup_JD->setItemIndex(pc::productDetailsClosed() ? 1 : 0);
    ui->ePath_Dojang->setText(pc::sealImagePath());
    const pc::CustomerSearchColumns s = pc::customerSearchColumns();
    ui->cbS_1->setChecked(true);
    ui->cbS_2->setChecked(s.code);
    ui->cbS_3->setChecked(s.tel);
    ui->cbS_4->setChecked(s.mobile);
    ui->cbS_5->setChecked(s.remark);
    ui->cbS_6->setChecked(s.memo);
    ui->cbS_7->setChecked(s.owner);
    ui->cbS_8->setChecked(s.fax);
    // 9. The closing date, locked until the administrator unlocks it.
    const QDate closing = closingDate();
    // No closing date is shown as the control's minimum, which displays as blank and is saved as
    // NULL again.
    ui->dt_Magam->setDate(closing.isValid() ? closing : kNoDate);
    ui->dt_Magam->setEnabled(false);
}

// Called by the password dialog once the check has passed. The control has to be enabled, and its
// tab brought forward, before setFocus(), because Qt gives no focus to a disabled widget. The lock
// returns with the next window, when loadOptions() runs.
void TConfig_Form::unlockClosingDate() {
    ui->dt_Magam->setEnabled(true);
    ui->RzPageControl1->setCurrentWidget(ui->TabSheet4);
    ui->dt_Magam->setFocus();
}

// Returns whether the window may close. On failure the error is shown and false keeps the window
// open with the entries still in its controls.
bool TConfig_Form::FormCloseQuery() {
    try {
        saveOptions();
        return true;
    } catch (const std::exception& e) {
        // Catches edits that saveOptions() left open, such as a failed post of the profit method,
        // which has no handler of its own. SYSUSER_Query1 is not in the list, so typed company
        // values are not thrown away here.
        for (const char* n : {"CONFIG1_Query1", "CON_2_Q"})
            if (db::Dataset* ds = DM1->dataset(QString::fromLatin1(n)); ds && ds->editing()) ds->cancel();
        ui::showError(e, windowTitle(), ui::Icon::Error);
        return false;
    }
}

// Writes in a fixed order: profit method, company row, banner, System.ini, LAN_CON1, CON_2, per-PC
// keys. An exception ends it at that point, so the banner and System.ini may already carry new
// values when LAN_CON1 fails. The next attempt to close runs through the steps again from the top.
void TConfig_Form::saveOptions() {
    using namespace settings;
    db::Dataset& con2 = *DM1->dataset(QStringLiteral("CON_2_Q"));
    db::Dataset& lan = *DM1->dataset(QStringLiteral("CONFIG1_Query1"));
    if (!con2.isOpen()) con2.open();
    if (!lan.isOpen()) lan.open();
    // 1. The profit method only when it changed.
    const int method = ui->RadioGroup_SunInOut->itemIndex() == 1 ? 1 : 0;
    const QString methodDate = ui->eSunInOutDate->text();
    // Both the method and the date text are compared, and the stored date is trimmed first so that
    // padding spaces don't count as a change.
    if (!con2.isEmpty() &&
        (con2.value(QStringLiteral("CON_2_SUN_INOUT_N")).toInt() != method ||
         trimmedRight(con2.text(QStringLiteral("CON_2_SUN_INOUT_DATE"))) != methodDate)) {
        con2.edit();
        con2.setValue(QStringLiteral("CON_2_SUN_INOUT_N"), method);
        con2.setValue(QStringLiteral("CON_2_SUN_INOUT_DATE"), methodDate);
        con2.post();
    }
    // 2. The company row.
    db::Dataset* co = company();
    // Only typing, the check box or the address lookup put this row into edit state; an untouched
    // row is not posted.
    if (co->editing()) co->post();
    // 3. The main window's banner.
    const QString name = trimmedRight(co->isEmpty() ? QString() : co->text(QStringLiteral("USERSANGHO")));
    // An empty name gets a fixed caption in the banner, while System.ini below receives the empty
    // name itself. The second argument tells whether the name is longer than 16 bytes: at two
    // bytes a syllable, eight Hangul syllables make 16 and give false, nine make 18 and give true.
    if (Main_Form)
        Main_Form->setCompanyName(name.isEmpty() ? QStringLiteral("Vimbo_Ulm") : name,
                                  codec::byteLength(name) > 16);
    // 4. System.ini.
    const QString sunDate = ui->dt_Sun->date().toString(QStringLiteral("yyyy-MM-dd"));
    {
        // The surrounding block ends the INI object's life before the database steps that follow.
        IniFile system(platform::systemIniPath());
        system.writeString(QStringLiteral("System_32driver"), QStringLiteral("SangHo"), name);
        system.writeString(QStringLiteral("환경_순이익"), QStringLiteral("일자"), sunDate);
    }
    // 5. LAN_CON1 in one post.
    if (!lan.isEmpty()) {
        lan.edit();
        // An exception in here would leave the shared dataset in edit state, so it is cancelled
        // and passed on to FormCloseQuery(), which shows it.
        try {
            for (const Choice& c : kChoices)
                lan.setValue(QString::fromLatin1(c.column),
                             QString::number(findChild<ui::RadioGroup*>(QString::fromLatin1(c.group))->itemIndex() + 1));
            lan.setValue(QStringLiteral("P_SANGPUM_DANWI"), ui->eDanwi->text());
            QLineEdit* pct[] = {ui->eP_NEW_1, ui->eP_NEW_2, ui->eP_NEW_3, ui->eP_NEW_4, ui->eP_NEW_5};
            for (int n = 1; n <= 5; ++n) {
                QLineEdit* e = pct[n - 1];
                // The edit is changed too, not just the stored value, so that after a failed save
                // the window shows the 0 that was meant to be stored.
                if (e->text().trimmed().isEmpty() || e->text().trimmed() == QLatin1String("-99999"))
                    e->setText(QStringLiteral("0"));
                lan.setValue(QStringLiteral("P_NEW_%1").arg(n), QString::number(e->text().trimmed().toInt()));
            }
            // currentIndex() is -1 when nothing is selected; max() turns that into the first entry
            // instead of reading before the table. The tables below are guarded in the same way.
            lan.setValue(QStringLiteral("P_JAEPUM_PAY"), kUnits[std::max(0, ui->cb_Pay->currentIndex())]);
            static const PriceRounding dirs[] = {PriceRounding::Up, PriceRounding::Down, PriceRounding::None};
            lan.setValue(QStringLiteral("P_JAEPUM_GUBUN"),
                         priceRoundingText(dirs[std::max(0, ui->cb_Gubun->currentIndex())]));
            // The order follows the items of RadioGroup6. loadOptions() selects item n - 1 for
            // choice n, so inserting a paper in the middle shifts the meaning of the later items.
            static const StatementPaper papers[] = {StatementPaper::OldForm, StatementPaper::Plain,
                                                    StatementPaper::NewForm, StatementPaper::NewPlain};
            lan.setValue(QStringLiteral("P_GURAE_FORM6"),
                         statementPaperText(papers[std::max(0, ui->RadioGroup6->itemIndex())]));
            auto tick = [](bool on, const char* ticked, const char* not_) {
                return QString::fromLatin1(on ? ticked : not_);
            };
            // The columns do not share one meaning of the digits: a tick is stored as "1" in
            // P_GITA_11 but as "2" in P_GITA_12, P_GITA_14 and P_GITA_15.
            lan.setValue(QStringLiteral("P_GITA_11"), tick(ui->cb_Gita11->isChecked(), "1", "2"));
            lan.setValue(QStringLiteral("P_GITA_12"), tick(ui->cb_Gita12->isChecked(), "2", "1"));
            lan.setValue(QStringLiteral("P_GITA_14"), tick(ui->cb_Gita14->isChecked(), "2", "1"));
            lan.setValue(QStringLiteral("P_GITA_15"), tick(ui->cb_Gita15->isChecked(), "2", "1"));
            lan.setValue(QStringLiteral("P_GITA_13"), QString::number(std::max(0, ui->cb_Gita13->currentIndex()) + 1));
            lan.setValue(QStringLiteral("GG_JP_SEARCH_N"), ui->RadioGroup_Search->itemIndex() > 0 ? 1 : 0);
            lan.setValue(QStringLiteral("GRID_CON_N1"), ui->cb_Grid->currentIndex() == 1 ? 1 : 0);
            // Written even when the date was never unlocked, in which case the loaded value goes
            // back unchanged. A blank control becomes NULL; a set date is stored with the time
            // 00:00.
            const QDate closing = ui->dt_Magam->date();
            lan.setValue(QStringLiteral("CON_MAGAM_DATE"),
                         closing == kNoDate ? QVariant() : QVariant(QDateTime(closing, QTime(0, 0))));
            lan.post();
        } catch (...) {
            lan.cancel();
            throw;
        }
    }
    // 6. CON_2: the quotation price rule and the slip-list colours.
    if (!con2.isEmpty()) {
        // This is a second edit of the same row; the first one, for the profit method, was already
        // posted or never begun.
        con2.edit();
        try {
            con2.setValue(QStringLiteral("CON_S_3_B"), ui->RadioGroup_S3B->itemIndex() == 1 ? 1 : 0);
            for (int n = 1; n <= 14; ++n) {
                // Button and column are paired by number, so Color_07 goes to TOP_COLOR_07.
                auto* b = findChild<QPushButton*>(QStringLiteral("Color_%1").arg(n, 2, 10, QLatin1Char('0')));
                con2.setValue(QStringLiteral("TOP_COLOR_%1").arg(n, 2, 10, QLatin1Char('0')),
                              colourToText(b->property("colour").value<QColor>()));
            }
            con2.post();
        } catch (...) {
            con2.cancel();
            throw;
        }
    }
    // 7. The per-PC keys.
    pc::setStartScreen(std::max(0, ui->RadioGroup_Start->itemIndex()));
    pc::setCustomerDetails(ui->RadioGroup_GG->itemIndex() == 1);
    pc::setSlipEditorCustomerList(ui->RadioGroup_JP->itemIndex() == 1);
    pc::setProductDetailsClosed(ui->RadioGroup_JD->itemIndex() == 1);
    pc::setSealImagePath(ui->ePath_Dojang->text());
    // The main window holds its own copy of the path, so it is told directly as well as through
    // the stored key.
    if (Main_Form) Main_Form->setSealImagePath(ui->ePath_Dojang->text());
    pc::CustomerSearchColumns s;
    s.name = ui->cbS_1->isChecked();
    s.code = ui->cbS_2->isChecked();
    s.tel = ui->cbS_3->isChecked();
    s.mobile = ui->cbS_4->isChecked();
    s.remark = ui->cbS_5->isChecked();
    s.memo = ui->cbS_6->isChecked();
    s.owner = ui->cbS_7->isChecked();
    s.fax = ui->cbS_8->isChecked();
    pc::setCustomerSearchColumns(s);
    // The same text as in System.ini, taken once at the top so that the two places agree.
    pc::setProfitRecalcDate(sunDate);
}

// Closing a visible window, the Escape key included, ends up here, and it saves whatever the
// result code is; there is no way out that discards changes. saving_ blocks a second call while an
// error message from the first is still open. Returning without QDialog::done() leaves the window
// on screen.
void TConfig_Form::done(int result) {
    if (saving_ || !ui::typedDatesTaken(this)) return;
    saving_ = true;
    const bool saved = FormCloseQuery();
    saving_ = false;
    if (saved) QDialog::done(result);
}

void TConfig_Form::closeEvent(QCloseEvent* event) {
    // A window closed before it was shown saves too.
    if (!isVisible()) {
        // This path does not pass through done(), so the save is called directly and decides
        // whether the close event is accepted.
        if (FormCloseQuery())
            event->accept();
        else
            event->ignore();
        return;
    }
    // For a visible window Qt calls reject(), which leads to done() and its save. If that refuses,
    // the window is still visible and Qt ignores the close event.
    QDialog::closeEvent(event);
}

// Brings a company field forward by its column name; a name outside kCompanyFields does nothing.
// The focus itself waits until the window is visible.
void TConfig_Form::focusCompanyField(const QString& column) {
    for (int i = 0; i < companyEdits_.size(); ++i) {
        if (column != QLatin1String(kCompanyFields[i].column)) continue;
        QLineEdit* field = companyEdits_[i];
        // Climbs from the edit through its parents until one of them is a page of the tab control;
        // indexOf() gives -1 for the widgets in between.
        for (QWidget* page = field; page; page = page->parentWidget()) {
            const int index = ui->RzPageControl1->indexOf(page);
            if (index >= 0) ui->RzPageControl1->setCurrentIndex(index);
        }
        focusOnShow_ = field;
        if (isVisible()) focusPendingField();
        return;
    }
}

void TConfig_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusPendingField();
}

void TConfig_Form::focusPendingField() {
    if (!focusOnShow_) return;
    // The first key typed goes where the refusal said; a field this user may
    // not change (a restricted window) leaves the focus where it was.
    QLineEdit* field = focusOnShow_;
    // Cleared before the enabled check, so a request for a locked field is dropped and doesn't
    // come back at the next show.
    focusOnShow_ = nullptr;
    if (!field->isEnabled()) return;
    raise();
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Receives the arrow keys that the focused control did not use itself and turns them into focus
// moves. The keypad modifier is accepted because keypad arrows carry it; combinations with Shift,
// Ctrl or Alt go on to QDialog.
void TConfig_Form::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Down) {
            focusNextChild();
            return;
        }
        if (event->key() == Qt::Key_Up) {
            focusPreviousChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool TConfig_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RzBitBtn1) {
        QFont f = ui->RzBitBtn1->font();
        if (event->type() == QEvent::Enter) {
            f.setBold(true);
            ui->RzBitBtn1->setFont(f);
        } else if (event->type() == QEvent::Leave) {
            f.setBold(false);
            ui->RzBitBtn1->setFont(f);
            ui->RzBitBtn1->setStyleSheet(QStringLiteral("color: white;"));
        }
    } else if (watched == ui->ePost_Name && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The filter calls the handler directly and not through the guard made in the
            // constructor, so it needs its own catch.
            try {
                ePost_NameButtonClick();
            } catch (const std::exception& e) {
                ui::showError(e, windowTitle(), ui::Icon::Error);
            }
            // Reports the key as handled; otherwise Enter would travel on to the dialog and could
            // press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- immediate INI writes ------------------------------------------------------

void TConfig_Form::cbHGClick() { settings::pc::setHangulSearchMode(ui->cbHG->isChecked()); }

// setChecked() does not raise clicked, so the preset changes the box without writing the per-PC
// key that a user's click would write.
void TConfig_Form::takePreset(const ui::SettingsPreset& preset) {
    ui->cbPrint_Miri->setChecked(preset.directStatementPrint);
}

// The second value is the position counted from 0, not the number counted from 1 that is stored in
// P_SAUPJA_GUBUN12.
ui::SettingsOutcome TConfig_Form::settingsOutcome() const {
    return {ui->cbPrint_Miri->isChecked(), ui->RadioGroup12->itemIndex()};
}

// Stored at the click, not at closing, so the change stands even if the later save fails.
void TConfig_Form::cbPrint_MiriClick() {
    settings::pc::setDirectStatementPrint(ui->cbPrint_Miri->isChecked());
}

void TConfig_Form::cbGoGaekClick() {
    settings::pc::setDuplicateSearchMatches(ui->cbGoGaek->isChecked());
    // The running main window holds its own flag, and FormCreate() prefers that flag over the
    // stored key. Both are set so that they stay in step.
    if (Main_Form) Main_Form->Customer_Search_Duplicates = ui->cbGoGaek->isChecked();
}

// ---- seal image -------------------------------------------------------------

TConfig_Form::OpenFileAsker& TConfig_Form::openFileAsker() {
    // One function object is shared by all windows and returned by reference, so a caller can put
    // another file chooser in its place.
    static OpenFileAsker f = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("그림 열기"), folder,
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };
    return f;
}

QString TConfig_Form::chooseBitmap() {
    // Empty when the dialog was cancelled; a file chosen again under the same
    // name may hold another picture, so it counts as chosen.
    const QString chosen = openFileAsker()(this, lastBitmap_);
    // A cancelled dialog keeps the earlier path, so the next one still opens at the last picture
    // chosen.
    if (!chosen.isEmpty()) lastBitmap_ = chosen;
    return chosen;
}

// Stores the chosen file's bytes unchanged as the company seal; decoding the picture serves only
// to refuse files that Qt can't read as an image.
void TConfig_Form::RzBitBtn3Click() {
    const QString file = chooseBitmap();
    if (file.isEmpty()) return;
    QFile f(file);
    QImage image;
    // load() opens the file by name on its own, so f still stands at the beginning and readAll()
    // below gets the whole file.
    if (!f.open(QIODevice::ReadOnly) || !image.load(file)) {
        say(QStringLiteral("그림 파일을 읽을 수 없습니다.\r%1").arg(file), QStringLiteral("올리기"),
            ui::Icon::Warning);
        return;
    }
    const QByteArray picture = f.readAll();
    db::Dataset* ds = company();
    // Typed company values must be posted first, since rereading the row would lose them. The
    // reopen then brings in the present picture, so the comparison is not made against an outdated
    // one.
    if (ds->editing()) ds->post();
    ds->reopen();
    if (ds->isEmpty()) return;
    // The picture stored is compared by its bytes: the same picture writes nothing.
    if (db::sameStoredValue(ds->value(QStringLiteral("SYS_IMAGE_1")), picture)) {
        showSeal();
        return;
    }
    ds->edit();
    try {
        ds->setValue(QStringLiteral("SYS_IMAGE_1"), picture);
        ds->post();
    } catch (...) {
        // A picture another PC stored meanwhile shows instead of the old one.
        ds->cancel();
        showSeal();
        throw;
    }
    // Reads the row again so that the label shows what was really stored.
    ds->reopen();
    showSeal();
}

// Clears the seal by writing NULL. It returns early when there is no picture, and posts pending
// company edits before the reread for the same reason as the upload does.
void TConfig_Form::RzBitBtn4Click() {
    db::Dataset* ds = company();
    if (ds->isEmpty() || ds->value(QStringLiteral("SYS_IMAGE_1")).toByteArray().isEmpty()) return;
    if (ds->editing()) ds->post();
    ds->reopen();
    ds->edit();
    try {
        ds->setValue(QStringLiteral("SYS_IMAGE_1"), QVariant());
        ds->post();
    } catch (...) {
        ds->cancel();
        showSeal();
        throw;
    }
    showSeal();
}

// Only fills the edit; the path is stored when the window closes.
void TConfig_Form::pickSealPath() {
    const QString file = chooseBitmap();
    if (!file.isEmpty()) ui->ePath_Dojang->setText(file);
}

// ---- e-tax-invoice agent ----------------------------------------------------

// Every agent call runs on the agent's own thread under a wait window. The
// answer comes back by value: the call may outlive this handler.
std::optional<TConfig_Form::AgentReply> TConfig_Form::onAgent(
    const std::function<AgentReply(platform::TaxInvoiceAgent&)>& fn) {
    // Waits no longer than the ceiling. Callers take an empty result to mean that the agent was
    // busy and gave no answer.
    return platform::callAgent<AgentReply>(ui::windowWaiter(this, ui::kAgentWaitText),
                                           QDeadlineTimer(platform::kAgentCeilingMs), fn);
}

bool TConfig_Form::agentUpdate() {
    const QString number = trimmedRight(settings::sysUser(QStringLiteral("SAUPNO")));
    // The number is captured by value because the call may outlive this function. The agent's
    // message is fetched inside the same call, so it is read on the agent's thread straight after
    // the failure it describes.
    const std::optional<AgentReply> r = onAgent([number](platform::TaxInvoiceAgent& agent) {
        if (agent.SmAutoUpdate(kPartner, number)) return AgentReply{true, {}};
        return AgentReply{false, agent.SmGetMessage()};
    });
    if (r && r->ok) return true;
    // "오류 : " leads the agent's own message; the program's carries its title.
    say(r ? QStringLiteral("오류 : ") + r->message : platform::agentBusyMessage(),
        QStringLiteral("전자세금계산서"), ui::Icon::Warning);
    return false;
}

void TConfig_Form::RzBitBtn15Click() { agentUpdate(); }

// The page call goes ahead even when the update failed, since agentUpdate() has shown its own
// message by then. The business number is passed as digits here, while the update gets the stored
// text with trailing spaces removed.
void TConfig_Form::openAgentPage(const QString& page) {
    agentUpdate();
    const QString number = BusinessNumber(settings::sysUser(QStringLiteral("SAUPNO"))).digits();
    onAgent([number, page](platform::TaxInvoiceAgent& agent) {
        return AgentReply{agent.SmEdiSiteOpen(kPartner, number, QString(), QString(), page), {}};
    });
}

void TConfig_Form::RzBitBtn12Click() { openAgentPage(QStringLiteral("MEMB_JOIN")); }

void TConfig_Form::RzBitBtn13Click() { openAgentPage(QStringLiteral("DTI_CERT")); }

void TConfig_Form::RzBitBtn14Click() {
    agentUpdate();
    const QString number = BusinessNumber(settings::sysUser(QStringLiteral("SAUPNO"))).digits();
    // Exceptions from the certificate call are caught here to give them the certificate caption
    // and the agent's own wording; those from the update above go to the general guard.
    try {
        const std::optional<AgentReply> r = onAgent([number](platform::TaxInvoiceAgent& agent) {
            if (agent.SmViewCert(number)) return AgentReply{true, {}};
            return AgentReply{false, agent.SmGetMessage()};
        });
        if (!r)
            say(platform::agentBusyMessage(), QStringLiteral("전자세금계산서"), ui::Icon::Warning);
        else if (!r->ok)
            say(r->message, QStringLiteral("전자세금계산서"), ui::Icon::Warning);
    } catch (const std::exception& e) {
        say(QStringLiteral("[인증서관리] ") + platform::agentFailureText(e),
            QStringLiteral("전자세금계산서"), ui::Icon::Error);
    }
}

void TConfig_Form::RzBitBtn6Click() {
    const QString file = ProgramFolder::path() + QStringLiteral("EDI전자세금_사용설명서.ppt");
    if (!QFileInfo::exists(file)) {
        say(QStringLiteral("사용설명서 파일이 없습니다.\r%1").arg(file), QStringLiteral("사용설명서"),
            ui::Icon::Warning);
        return;
    }
    if (!platform::openFile(file))
        say(QStringLiteral("사용설명서를 열 프로그램이 없습니다.\r%1").arg(file),
            QStringLiteral("사용설명서"), ui::Icon::Warning);
}

// ---- closing date -----------------------------------------------------------

void TConfig_Form::RzBitBtn7Click() {
    // The result of exec() is not needed: on success the dialog unlocks the date itself through
    // TConfig_Form::current().
    TPass_ADM_Fm dialog(this);
    dialog.exec();
}

// ---- recalculations ---------------------------------------------------------

void TConfig_Form::bt_SunClick() {
    // Recalculates from the date and method now on screen, whether or not they have been saved
    // yet.
    QElapsedTimer clock;
    clock.start();
    const int rule = ui->RadioGroup_Sun->itemIndex() == 1 ? 2 : 1;
    {
        TMain_Temp_Bar_2_Form wait(this);
        // The maximum is known only from the first progress report, so the wait window is started
        // and shown then. A run that reports nothing never shows it.
        bool shown = false;
        recalculateProfit(*DM1->pFIBDatabase1, ui->dt_Sun->date(), rule,
                          [&](int value, int maximum) {
                              if (!shown) {
                                  wait.start(std::max(1, maximum));
                                  wait.show();
                                  shown = true;
                              }
                              wait.RzMeter1->setValue(std::max(1, value));
                              wait.keepPainting();
                          });
    }
    // Adds the milliseconds to midnight to get a printable time: 83000 ms prints as 00:01:23.
    const QTime elapsed = QTime(0, 0).addMSecs(int(clock.elapsed()));
    say(QStringLiteral("*----------- 재계산 완료했습니다. -----------*\r") +
            elapsed.toString(QStringLiteral("HH:mm:ss")),
        windowTitle());
    // Closing also saves, so the method and date used for this run are stored now.
    close();
}

void TConfig_Form::bt_JPClick() {
    if (!ui::askYesNo(QStringLiteral("[단가재적용] 제품(상품)한 기존매출단가및 소매단가등등은 "
                                     "모두삭제하고, %로 단가를 재적용하시겠습니까?"),
                      QStringLiteral("단가변경"), ui::Icon::Warning))
        return;
    // Built from the controls, not from the stored options, so percents just typed apply at once.
    // An empty percent converts to 0.
    PriceRule rule;
    QLineEdit* pct[] = {ui->eP_NEW_1, ui->eP_NEW_2, ui->eP_NEW_3, ui->eP_NEW_4, ui->eP_NEW_5};
    for (int i = 0; i < 5; ++i) rule.percent[i] = pct[i]->text().trimmed().toInt();
    rule.unit = kUnits[std::max(0, ui->cb_Pay->currentIndex())];
    static const settings::PriceRounding dirs[] = {settings::PriceRounding::Up,
                                                   settings::PriceRounding::Down,
                                                   settings::PriceRounding::None};
    rule.rounding = dirs[std::max(0, ui->cb_Gubun->currentIndex())];
    // Override cursors stack, so each set needs one restore on both the normal and the failing
    // path. The normal path restores before the message, which would otherwise appear under a wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        recalculatePrices(*DM1, rule);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    say(QStringLiteral("상품 자료정리 완료했습니다."), windowTitle());
}

// ---- own address ------------------------------------------------------------

void TConfig_Form::ePost_NameButtonClick() {
    const QString text = ui->ePost_Name->text().trimmed();
    if (text.isEmpty()) {
        say(QStringLiteral("찾고자 하는 도로명주소나 읍/동/면을 입력하십시요."),
            QStringLiteral("자료입력요망"));
        ui->ePost_Name->setFocus();
        return;
    }
    const ui::AddressLookup found = ui::lookUpAddress(this, text);
    if (!found.available) {
        say(QStringLiteral("[주소검색] 주소 검색 기능은 아직 사용할 수 없습니다.\r주소를 직접 "
                           "입력하십시요."),
            QStringLiteral("주소검색"));
        return;
    }
    QString post, line1;
    bool setSecond = false;
    QString line2;
    // The caption tells which kind of result was picked and so which fields hold it. Only the
    // road-name form can bring a second line; for the others the present second line stays as it
    // is.
    if (found.caption == ui::kAddressRoadName) {
        const ui::AddressLines l = ui::splitRoadAddress(found.kAddrList, 100);
        post = found.kPost;
        line1 = l.first;
        setSecond = l.hasSecond;
        line2 = l.second;
    } else if (found.caption == ui::kAddressOld) {
        post = found.zCode;
        line1 = found.zAddr;
    } else if (found.caption == ui::kAddressParcelRoad) {
        post = found.kPost;
        line1 = found.kAddrJiList;
    } else {
        // Another caption, such as an empty one, leaves the address untouched.
        return;
    }
    db::Dataset* ds = company();
    if (ds->isEmpty()) return;
    if (!ds->editing()) ds->edit();
    // Applies the same byte limit as typing does. setText() doesn't raise textEdited, so the value
    // has to be written to the dataset here as well; it is posted at closing.
    auto put = [&](QLineEdit* edit, const QString& column, const QString& value) {
        const int width = ds->fieldWidth(column);
        const QString v = width > 0 ? codec::cutToBytes(value, width) : value;
        ds->setValue(column, v);
        edit->setText(v);
    };
    put(ui->RzDBEdit8, QStringLiteral("POSTNO"), post);
    put(ui->RzDBEdit9, QStringLiteral("SAUPJANGADDRE"), line1);
    if (setSecond) put(ui->RzDBEdit10, QStringLiteral("SAUPJANGADDRE2"), line2);
    // The cursor goes to the second address line for the user to complete, with nothing selected,
    // so that the first key adds to the text and does not replace it.
    ui->RzDBEdit10->setFocus();
    ui->RzDBEdit10->deselect();
}

// ---- administrator-password dialog ------------------------------------------

TPass_ADM_Fm::TPass_ADM_Fm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPass_ADM_Fm"));
    setWindowTitle(QStringLiteral("비밀번호변경"));
    auto* top = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("비밀번호변경"), this);
    header->setObjectName(QStringLiteral("Label1"));
    top->addWidget(header);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("관리자 비밀번호"), this);
    label->setObjectName(QStringLiteral("Label2"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setEchoMode(QLineEdit::Password);
    row->addWidget(label);
    row->addWidget(RzEdit1);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확인[F5]"), this);
    ok->setObjectName(QStringLiteral("RzBitBtn4"));
    // Buttons in a QDialog are auto-default, so Enter would press one of them. With this off,
    // Enter in the password field runs the check once, through returnPressed.
    ok->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("닫기[F12]"), this);
    close->setObjectName(QStringLiteral("RzBitBtn1"));
    close->setAutoDefault(false);
    RzBitBtn4 = ok;
    RzBitBtn1 = close;
    buttons->addWidget(ok);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TPass_ADM_Fm::RzBitBtn4Click);
    connect(RzEdit1, &QLineEdit::returnPressed, this, &TPass_ADM_Fm::RzBitBtn4Click);
    connect(close, &QPushButton::clicked, this, &TPass_ADM_Fm::RzBitBtn1Click);
    ui::Form_Theme_Set(this);
    RzEdit1->setFocus();
}

// A wrong password keeps the dialog open with the focus back in the field. A failing database
// check shows the error and returns before the unlock, so the date stays locked.
void TPass_ADM_Fm::RzBitBtn4Click() {
    try {
        if (checkUserPassword(*DM1->pFIBDatabase1, 1, RzEdit1->text()) == PasswordCheck::Wrong) {
            ui::showMessage(QStringLiteral("관리자 비밀번호가 다름니다. 다시 입력해주세요."),
                            windowTitle());
            RzEdit1->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        ui::showError(e, windowTitle(), ui::Icon::Error);
        return;
    }
    // The dialog can also be opened by name through the window registry, with no settings window
    // present; then it simply closes.
    if (TConfig_Form* settingsWindow = TConfig_Form::current()) settingsWindow->unlockClosingDate();
    accept();
}

// Handles the keys that the password field passes on, among them the F5 and F12 named on the
// buttons.
void TPass_ADM_Fm::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return;  // the password field runs the check; no default button

            case Qt::Key_F5:
                RzBitBtn4Click();
                return;
            case Qt::Key_F12:
                RzBitBtn1Click();
                return;
            case Qt::Key_Down:
                focusNextChild();
                return;
            case Qt::Key_Up:
                focusPreviousChild();
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(event);
}

// Called after construction, so it overrides the enabled state that applyRestriction() gave the
// field. The unlock button it adds is usable by an administrator only.
void TConfig_Form::lockBusinessNumber() {
    QLineEdit* number = ui->RzDBEdit7;
    number->setEnabled(false);
    // Shown whole in its written form (the stored text stays until it is typed
    // over), with room for the longer resident number.
    number->setText(BusinessNumber(number->text()).printed());
    // Measured in the field's own font from the longest pattern, fourteen characters, plus the
    // space the edit uses around its text.
    number->setMinimumWidth(
        number->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000")) + kEditChrome);
    // A number typed wrong stays correctable, by the administrator only.
    auto* unlock = new QPushButton(QStringLiteral("고치기"), number->parentWidget());
    unlock->setObjectName(QStringLiteral("btBizNoUnlock"));
    unlock->setAutoDefault(false);
    const bool administrator = session().administrator;
    unlock->setEnabled(administrator);
    const QString how = QStringLiteral(
        "사업자No는 처음 저장한 뒤 잠깁니다. 잘못 입력한 번호는 관리자가 옆의 [고치기]를 누르면 "
        "고칠 수 있습니다 (000-00-00000 또는 숫자 10자리).");
    number->setToolTip(how);
    unlock->setToolTip(administrator ? how
                                     : how + QStringLiteral("\n관리자로 로그인하여 고치시기 바랍니다."));
    if (auto* row = qobject_cast<QHBoxLayout*>(number->parentWidget()->layout()))
        row->addWidget(unlock);
    // Once confirmed, the field takes typing like the other company fields and its value is posted
    // at closing. The button then goes dead, as there is nothing left to unlock in this window.
    connect(unlock, &QPushButton::clicked, this, [this, number, unlock] {
        if (!ui::askYesNo(QStringLiteral("[사업자No 고치기] 사업자No를 고치시겠습니까?\r"
                                         "전자세금계산서는 고친 번호로 발행됩니다."),
                          QStringLiteral("사업자No"), ui::Icon::Warning))
            return;
        number->setEnabled(true);
        number->setFocus();
        unlock->setEnabled(false);
    });
}

void registerConfigWindows() {
    registerWindow(QStringLiteral("TConfig_Form"), [](QWidget* parent, const QVariantMap& args) {
        // The arguments are applied in this order for a reason: "focus" may switch to its field's
        // page and so wins over "page". The lock comes earlier still, so a focus request for the
        // locked business number finds the field disabled and leaves the focus alone.
        auto* w = new TConfig_Form(parent);
        if (args.contains(QStringLiteral("page")))
            w->ui->RzPageControl1->setCurrentIndex(args.value(QStringLiteral("page")).toInt());
        // The business number is typed once; afterwards it stays as the first entry left it.
        if (args.value(QStringLiteral("businessNumberLocked")).toBool()) w->lockBusinessNumber();
        if (args.contains(QStringLiteral("focus")))
            w->focusCompanyField(args.value(QStringLiteral("focus")).toString());
        return w;
    });
    registerWindow(QStringLiteral("TPass_ADM_Fm"),
                   [](QWidget* parent, const QVariantMap&) { return new TPass_ADM_Fm(parent); });
}

}  // namespace vimbo::signin
