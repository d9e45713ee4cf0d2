/*
 * Edits one customer memo directly in the current row of a shared dataset, and lists found memos
 * for choosing one. A field binder ties the controls to that row, so saving means posting the
 * dataset's open edit. The save button, the keys and the window's own close all lead to
 * closeCheckOnce, which lets FormCloseQuery settle the edit by keeping, cancelling or removing the
 * row. Three things steer that: the dataset's editing state, the window title, which tells a new
 * memo from an existing one, and the flags checked_ and keepOpen_. The pick list hands back no
 * value; its result is the row its dataset stands on.
 */
#include "customers/windows/memoform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "ui_memoform.h"

namespace vimbo::customers {

const QString TGoGaek_Memo_Form::kCaption = QStringLiteral("거래처[업체] 메모관리");
const QString TGoGaek_Memo_Form::kNoTitle = QStringLiteral("메모제목 없음");
// Serves both as the window's object name and as the INI section of its size, so changing it loses
// the size users have stored.
const QString TGoGaek_Memo_Form::kSettingsSection = QStringLiteral("GoGaek_Memo_Form");

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

// The file name is appended without a separator, so the folder path has to end with one.
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

// Only Shift, Ctrl and Alt count. Other modifier bits, such as the one Qt sets for keypad keys,
// leave a key plain.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

TGoGaek_Memo_Form::TGoGaek_Memo_Form(QWidget* parent)
    : QDialog(parent), ui(new Ui::GoGaek_Memo_Form) {
    ui->setupUi(this);
    setObjectName(kSettingsSection);
    setProperty(ui::kCloseSavesProperty, true);
    setWindowTitle(kCaption);
    // The dataset comes from the data module and is shared, so an edit left open here would
    // outlive the window. That is why FormCloseQuery posts, cancels or keeps the window open.
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    binder_ = new ui::FieldBinder(top_, this);
    binder_->bindDate(ui->RzDBDateTimeEdit2, QStringLiteral("PANMAEDATE"));
    binder_->bindCheck(ui->RzDBCheckBox1, QStringLiteral("TOP_MAESAEGE_CHECK"),
                       QStringLiteral("True"), QStringLiteral("False"));
    binder_->bindText(ui->RzDBEdit5, QStringLiteral("PANMAENAME"));
    binder_->bindMemo(ui->RzDBMemo2, QStringLiteral("SUB_MEMO"));
    ui->RzBitBtn1->hide();

    connect(ui->RzBitBtn5, &QPushButton::clicked, this, &TGoGaek_Memo_Form::RzBitBtn5Click);
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TGoGaek_Memo_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TGoGaek_Memo_Form::RzBitBtn1Click);
    ui::installHoverEmphasis(ui->RzBitBtn5, false);
    ui::installHoverEmphasis(ui->RzBitBtn2, true);
    ui::installHoverEmphasis(ui->RzBitBtn1, true);
    for (QLabel* l : {ui->k_G1_PANMAEDATE, ui->k_G1_PANMAENAME, ui->k_G1_SUB_MEMO})
        l->installEventFilter(this);
    // The window's keys come first, wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Runs last because it reads the label texts that setupUi created and needs top_ to be set.
    FormCreate();
}

TGoGaek_Memo_Form::~TGoGaek_Memo_Form() { delete ui; }

void TGoGaek_Memo_Form::FormCreate() {
    const IniFile ini = configIni();
    // The key names "Width" and "height" must stay the same as those FormCloseQuery writes. 778 by
    // 668 applies until a size has been stored.
    resize(ini.readInteger(kSettingsSection, QStringLiteral("Width"), 778),
           ini.readInteger(kSettingsSection, QStringLiteral("height"), 668));
    Caption_List_Button1Click();
}

void TGoGaek_Memo_Form::Caption_List_Button1Click() {
    ui::applyUserCaptions(this);
    // The old captions go before the new ones are built. With the assignment alone, the new object
    // would be constructed first and the old one's destructor would run after it, on the same
    // dataset.
    captions_.reset();
    captions_ = std::make_unique<db::Dataset::Captions>(
        *top_, QHash<QString, QString>{
                   {QStringLiteral("PANMAEDATE"), ui->k_G1_PANMAEDATE->text().simplified()},
                   {QStringLiteral("PANMAENAME"), ui->k_G1_PANMAENAME->text().simplified()},
                   {QStringLiteral("SUB_MEMO"), ui->k_G1_SUB_MEMO->text().simplified()},
                   {QStringLiteral("TOP_MAESAEGE_CHECK"), ui->RzDBCheckBox1->text().simplified()}});
}

void TGoGaek_Memo_Form::k_G1_PANMAEDATEDblClick(QWidget* label) {
    // The main window's caption editor refuses users who are not administrators.
    if (!Main_Form) return;
    Main_Form->Caption_Button1Click(label);
    // Built again after the editor returns, so that the dataset's captions follow the label text
    // the user may just have changed.
    Caption_List_Button1Click();
}

// The window title is the state here, not mere decoration: code that retitles the window also
// decides whether closing removes the row or only cancels the edit.
bool TGoGaek_Memo_Form::isNewMemo() const { return windowTitle() == newslip::kNewMemoTitle; }

// ---- keys ---------------------------------------------------------------------------

bool TGoGaek_Memo_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!plainKey(modifiers)) return false;
    switch (key) {
        case Qt::Key_F12:
            RzBitBtn5Click();
            return true;
        case Qt::Key_F6:
            // While the button is hidden, F6 counts as not handled and travels on to the focused
            // widget.
            if (!ui->RzBitBtn1->isVisible()) return false;
            RzBitBtn1Click();
            return true;
        case Qt::Key_F5:
            RzBitBtn2Click();
            return true;
        default:
            return false;
    }
}

void TGoGaek_Memo_Form::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key(), event->modifiers())) return;
    QDialog::keyPressEvent(event);
}

bool TGoGaek_Memo_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLabel* l : {ui->k_G1_PANMAEDATE, ui->k_G1_PANMAENAME, ui->k_G1_SUB_MEMO})
            if (watched == l) {
                k_G1_PANMAEDATEDblClick(l);
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only F1 to F12 are taken ahead of the focused widget; letters, Enter and Esc reach it as
        // usual. A function key used here is swallowed, so keyPressEvent does not run the same
        // command a second time.
        if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12 &&
            FormKeyDown(k->key(), k->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- buttons ------------------------------------------------------------------------

void TGoGaek_Memo_Form::RzBitBtn5Click() { close(); }

void TGoGaek_Memo_Form::RzBitBtn2Click() {
    try {
        Save_Button1Click();
    } catch (const std::exception& e) {
        // The memo stays with what was typed, as at the close; a memo another
        // PC deleted has nothing left to save, and the window goes.
        if (ui::keepsWindowAfterFailedSave(e)) return;
        // Ends the open edit before closing; otherwise FormCloseQuery would find the dataset still
        // editing and ask about saving what has just failed.
        if (top_->editing()) top_->cancel();
    }
    // After a successful post the dataset is no longer editing, so the closing check asks nothing
    // and only refreshes the customer and the slip.
    close();
}

void TGoGaek_Memo_Form::RzBitBtn1Click() {}

bool TGoGaek_Memo_Form::Save_Button1Click() {
    // Checks the control's text, not the dataset's value. A title of blanks alone is not empty and
    // passes.
    if (ui->RzDBEdit5->text().isEmpty()) {
        ui::showMessage(QStringLiteral("[ 저장불가 ] 메모제목이 없을경우 저장할수 없습니다."),
                        QStringLiteral("자료저장 불가"));
        return false;
    }
    // Throws when the write is refused, so both callers wrap this method in a try block.
    if (top_->editing()) top_->post();
    // A list of one memo is read again so that it shows the stored values.
    if (top_->rowCount() < 2) top_->reopen();
    return true;
}

// ---- closing ------------------------------------------------------------------------

void TGoGaek_Memo_Form::showEvent(QShowEvent* event) {
    // A window that is hidden and shown again must run its closing check anew.
    checked_ = false;
    QDialog::showEvent(event);
}

void TGoGaek_Memo_Form::closeEvent(QCloseEvent* event) {
    if (!closeCheckOnce()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TGoGaek_Memo_Form::done(int result) {
    // Esc, accept() and reject() arrive here without a close event, so the check has to stand here
    // as well as in closeEvent.
    if (!closeCheckOnce()) return;
    QDialog::done(result);
}

// Lets the closing work run once per close. QDialog::closeEvent calls reject(), which calls
// done(), so one click on the window's close box comes here twice; the second time checked_ is
// already true and the user is not asked again.
bool TGoGaek_Memo_Form::closeCheckOnce() {
    if (checked_) return true;
    // Comes before checked_ is set, so after a refused date the next attempt to close checks
    // again.
    if (!ui::typedDatesTaken(this)) return false;
    // Set before FormCloseQuery because that may show a question, and a further close request
    // meanwhile must not start the check a second time.
    checked_ = true;
    FormCloseQuery();
    // Reads keepOpen_ and clears it in one step. If it was set, checked_ is taken back too, so the
    // next close runs the whole check again.
    if (!std::exchange(keepOpen_, false)) return true;
    checked_ = false;
    return false;
}

void TGoGaek_Memo_Form::recomputeBalance() { hub::rereadCurrentCustomer(*DM1); }

void TGoGaek_Memo_Form::FormCloseQuery() {
    IniFile ini = configIni();
    // The size is stored before the early returns below, so it is kept whatever becomes of the
    // memo.
    ini.writeInteger(kSettingsSection, QStringLiteral("height"), height());
    ini.writeInteger(kSettingsSection, QStringLiteral("Width"), width());
    if (!top_->isOpen()) return;
    try {
        if (!top_->editing()) {
            // Saved, or an existing memo left unchanged.
            if (top_->isEmpty()) return;
            recomputeBalance();
            // The newest slips, every slip only when the memo is not among them.
            hub::locateSlip(*DM1, top_->integer(kKey));
            return;
        }
        const bool noTitle = ui->RzDBEdit5->text().isEmpty();
        if (noTitle && isNewMemo()) {
            // The command stored the row when it opened the window.
            top_->cancel();
            top_->remove();
            return;
        }
        // Only an existing memo gets here without a title, as a new one was removed above. The
        // substitute is part of the open edit, so answering no drops it together with the rest.
        if (noTitle) top_->setValue(QStringLiteral("PANMAENAME"), kNoTitle);
        if (ui::askToSave()) {
            if (!Save_Button1Click()) return;
            // The key is read before the customer is read again and then handed to locateSlip, so
            // the search does not depend on where top_ stands afterwards.
            const int key = top_->integer(kKey);
            recomputeBalance();
            hub::locateSlip(*DM1, key);
        } else {
            // The edit is cancelled first, then the row itself is deleted if the memo is new: its
            // row was stored before the user typed anything, and cancelling alone would leave it
            // behind.
            top_->cancel();
            if (isNewMemo()) top_->remove();
        }
    } catch (const std::exception& e) {
        // Whatever refused it, nothing was written: the memo stays with what
        // was typed (another PC's values shown, the dataset took them), but
        // over a lost connection.
        if (ui::keepsWindowAfterFailedSave(e)) {
            // Tells closeCheckOnce to refuse this close. The edit stays open, so the user can
            // correct it or try again.
            keepOpen_ = true;
            return;
        }
        if (top_->editing()) top_->cancel();
    }
}

// ---- pick list ----------------------------------------------------------------------

TGoGaek_Memo_Dong_Form::TGoGaek_Memo_Dong_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GoGaek_Memo_Dong_Form"));
    setWindowTitle(QStringLiteral("메모내용 검색"));
    resize(720, 420);
    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("☞ 원하는 자료에다 더블클릭하세요."), this);
    note->setObjectName(QStringLiteral("RzLabel1"));
    box->addWidget(note);
    db::Dataset* found = DM1->dataset(QStringLiteral("PanTop_JunPu_Query1"));
    found->setDisplayFormat(QStringLiteral("PANMAEDATE"), QStringLiteral("yy-mm-dd"));
    DBGridEh1 = new ui::TkccxGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({QStringLiteral("PANMAEDATE"), QStringLiteral("GOGAEKNAME"),
                           QStringLiteral("PANMAENAME"), QStringLiteral("SUB_MEMO")},
                          {QStringLiteral("일자"), QStringLiteral("거래처명"),
                           QStringLiteral("메모제목"), QStringLiteral("메모내역")});
    DBGridEh1->setDataSource(found);
    box->addWidget(DBGridEh1, 1);
    RzBitBtn1 = new QPushButton(QStringLiteral("확인[F9]"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press this
    // one; here Enter is handled by the filter on the grid's view.
    RzBitBtn1->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(RzBitBtn1);
    box->addLayout(row);
    // Whichever way it closes, the caller takes the current row.
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBGridEh1, &ui::TkccxGrid::doubleClicked, this, &QDialog::accept);
    // The filter sits on the inner table view, since that is what receives the keys while the list
    // has the focus.
    DBGridEh1->view()->installEventFilter(this);
    // Comes after setColumns, because a stored layout needs columns to be applied to.
    ui::Grid_Layout_Load(this);
}

// The destructor's body runs before Qt deletes the child widgets, so the grid still exists while
// its layout is saved.
TGoGaek_Memo_Dong_Form::~TGoGaek_Memo_Dong_Form() { ui::Grid_Layout_Save(this); }

bool TGoGaek_Memo_Dong_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGoGaek_Memo_Dong_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event->modifiers())) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGoGaek_Memo_Form::takePreset(const newslip::MemoPreset& preset) {
    newslip::showMemoPreset(this, preset);
}

}  // namespace vimbo::customers
