/*
 * Edits one customer in place on the shared Go_Query1: bound fields write straight into the
 * current row, which the caller has already put into insert or edit state. Every way of closing
 * passes through done() and closeQuery(), which save, ask or cancel; Close_PostClick() does the
 * actual post and records in refused_ and rowGone_ how a failure is to be handled. A second
 * dataset lists the branches linked to a head office. Linking and unlinking also write to other
 * customers' rows, so the shared dataset is reopened at the close once linkChanged_ is set.
 */
#include "customers/windows/gogaekform2.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include "core/businessnumber.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/codetables.h"
#include "customers/customerhub.h"
#include "customers/customerrecord.h"
#include "customers/hub/newslipcontract.h"
#include "ui_gogaekform2.h"

namespace vimbo::customers {

namespace {

const QString kForm = QStringLiteral("GoGaek_Form_2");
const QString kKeptCaption = QStringLiteral("본사-지사 연결");

void say(const QString& text, const QString& caption, ui::Icon icon = ui::Icon::Information) {
    ui::showMessage(text, caption, icon);
}

// Spaces alone count as blank.
bool isBlank(const db::Dataset& ds, const char* field) {
    return ds.text(QString::fromLatin1(field)).trimmed().isEmpty();
}

// Treats null, an invalid value and a blank text alike, but a number 0 is a value and not empty.
bool emptyValue(const QVariant& v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Whether a row being changed differs from the row as read: a field the
// window wrote back unchanged (a text as it was, a number of the same value)
// is no change.
bool rowChanged(const db::Dataset& ds) {
    // The comparison goes from loose to strict per field. Null against "" is no change, and
    // neither is "Kim " against "Kim" or the text "10.0" against the number 10. Null against 0 is
    // a change, because only one side is empty.
    for (const QString& field : ds.fieldNames()) {
        const QVariant now = ds.value(field), was = ds.oldValue(field);
        if (emptyValue(now) || emptyValue(was)) {
            if (emptyValue(now) != emptyValue(was)) return true;
            continue;
        }
        if (now == was || now.toString().trimmed() == was.toString().trimmed()) continue;
        bool a = false, b = false;
        // Numbers are compared only when both sides convert; otherwise a text that differs counts
        // as changed.
        const double x = now.toDouble(&a), y = was.toDouble(&b);
        if (a && b && x == y) continue;
        return true;
    }
    return false;
}

// Each entry carries its colour value as item data, which selectColour searches for and
// pickedColour reads back.
void fillColourPicker(QComboBox* box) {
    for (const NamedColour& c : colourNames()) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor::fromRgb(c.rgb));
        box->addItem(QIcon(swatch), QString::fromUtf8(c.korean), c.rgb);
    }
}

void selectColour(QComboBox* box, const QString& text) {
    // A row without a stored colour is shown as black.
    const unsigned rgb = colourFromText(text.isEmpty() ? QStringLiteral("clBlack") : text);
    int at = box->findData(rgb);
    if (at < 0) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor::fromRgb(rgb));
        // A colour of its own: its swatch, and its value as the screen writes it.
        box->addItem(QIcon(swatch), QStringLiteral("사용자 색 ") + QColor::fromRgb(rgb).name(), rgb);
        // A colour that is not in the list has just been appended, so its index is the last one.
        // The entry stays in the box for as long as the window lives.
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

QString pickedColour(const QComboBox* box) { return colourToText(box->currentData().toUInt()); }

// Changes only the text role of the widget's own palette, so its background and the other widgets
// stay as they are.
void setTextColour(QWidget* w, const QString& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, QColor::fromRgb(colourFromText(text)));
    w->setPalette(p);
}

}  // namespace

TGoGaek_Form_2::TGoGaek_Form_2(QWidget* parent) : QDialog(parent), ui(new Ui::GoGaek_Form_2) {
    ui->setupUi(this);
    setObjectName(kForm);
    setProperty(ui::kCloseSavesProperty, true);
    // Shared with the customer list and owned by DM1; this window uses it but must not delete it.
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));
    if (!go_->isOpen()) go_->open();
    // A dataset of its own over the same table, so listing branches does not move the cursor of
    // the customer being edited. As a child of the window it is destroyed with it.
    subGo_ = new db::Dataset(DM1->pFIBDatabase1, QStringLiteral("sub_Go_Q"), this);
    subGo_->setTable(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));

    // Qt lets Enter press a dialog's default button. Here Enter moves between the fields, so no
    // button may claim it.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    binder_ = new ui::FieldBinder(go_, this);
    binder_->bindText(ui->RzDBEdit1, QStringLiteral("GOGAEKNAME"), 38);
    binder_->bindText(ui->RzDBEdit2, QStringLiteral("SAUP_GOGAEKNAME"));
    binder_->bindCombo(ui->RzDBComboBox1, QStringLiteral("GOGUBUN_S"));
    binder_->bindCombo(ui->RzDBComboBox3, QStringLiteral("DAMDANGNAME_S"));
    binder_->bindText(ui->RzDBEdit3, QStringLiteral("TEL1"));
    binder_->bindText(ui->RzDBEdit4, QStringLiteral("TEL2_NO"));
    binder_->bindText(ui->RzDBEdit5, QStringLiteral("HANDPHON"));
    binder_->bindText(ui->RzDBEdit6, QStringLiteral("FAX"));
    binder_->bindCombo(ui->RzDBComboBox5, QStringLiteral("GO_JIYEG_S"));
    binder_->bindText(ui->RzDBEdit9, QStringLiteral("GITA1"));
    binder_->bindText(ui->RzDBEdit12, QStringLiteral("PC_POST"));
    binder_->bindText(ui->RzDBEdit10, QStringLiteral("PC_ADDR1"));
    binder_->bindText(ui->RzDBEdit11, QStringLiteral("PC_ADDR2"));
    binder_->bindText(ui->RzDBEdit13, QStringLiteral("SAUPNO"));
    binder_->bindText(ui->RzDBEdit14, QStringLiteral("SAUPNAME"));
    binder_->bindText(ui->RzDBEdit15, QStringLiteral("UPTAE"));
    // The field takes at most four characters.
    ui->RzDBEdit16->setMaxLength(4);
    binder_->bindText(ui->RzDBEdit16, QStringLiteral("SAEGUM_BU_NO"));
    binder_->bindText(ui->RzDBEdit17, QStringLiteral("JONGMUK"));
    binder_->bindText(ui->RzDBEdit19, QStringLiteral("POST"));
    binder_->bindText(ui->RzDBEdit18, QStringLiteral("ADDR1"));
    binder_->bindText(ui->RzDBEdit20, QStringLiteral("ADDR2"));
    binder_->bindText(ui->RzDBEdit21, QStringLiteral("GO_JUMIN_NO"));
    binder_->bindText(ui->RzDBEdit22, QStringLiteral("NAME1"));
    binder_->bindCombo(ui->RzDBComboBox6, QStringLiteral("PAN_SELECT_NAME"));
    binder_->bindText(ui->RzDBEdit23, QStringLiteral("NAME2"));
    binder_->bindText(ui->RzDBEdit24, QStringLiteral("E_MAIL_2"));
    binder_->bindText(ui->RzDBEdit25, QStringLiteral("DONG"));
    binder_->bindCombo(ui->RzDBComboBox2, QStringLiteral("DANGACHACK_NAME"));
    binder_->bindNumber(ui->RzDBEdit26, QStringLiteral("DAMDANGHAISA"), QStringLiteral("#,###"));
    binder_->bindNumber(ui->RzDBEdit27, QStringLiteral("TOTAL_YEISIN_PAY"),
                        QStringLiteral("#,###"));
    binder_->bindDate(ui->RzDBDateTimeEdit1, QStringLiteral("GOGAEKDATE"));
    binder_->bindChoice({ui->rb_Vat_1, ui->rb_Vat_2, ui->rb_Vat_3, ui->rb_Vat_4}, vatModes(),
                        QStringLiteral("JAMGO_1"));
    binder_->bindMemo(ui->RzDBMemo1, QStringLiteral("MEMOTOP"));
    binder_->bindCheck(ui->dbCB_Adm, QStringLiteral("GG_SHARE_N"), 0, 1);

    // The address search fields: a search button inside the field.
    ui->RzEdit1->setPlaceholderText(QStringLiteral("동/읍/면 입력검색"));
    ui->RzEdit2->setPlaceholderText(QStringLiteral("동/읍/면 입력검색"));
    QAction* find1 = ui->RzEdit1->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(find1, &QAction::triggered, this, [this] { RzEdit1ButtonClick(); });
    QAction* find2 = ui->RzEdit2->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(find2, &QAction::triggered, this, [this] { RzEdit2ButtonClick(); });

    for (QComboBox* c : {ui->RzColorEdit1, ui->RzColorEdit2, ui->RzColorEdit3}) {
        // Filled before the signal is connected: the first entry moves the index from -1 to 0 and
        // would otherwise count as a colour picked by the user.
        fillColourPicker(c);
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!loadingColours_) RzColorEdit1Change();
        });
    }

    connect(ui->Save_Append_RzBitBtn1, &QPushButton::clicked, this,
            [this] { Save_Append_RzBitBtn1Click(); });
    connect(ui->Save_Close_RzBitBtn1, &QPushButton::clicked, this,
            [this] { Save_Close_RzBitBtn1Click(); });
    connect(ui->Cancel_RzBitBtn1, &QPushButton::clicked, this, [this] { Cancel_RzBitBtn1Click(); });
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(ui->bt_ADD, &QPushButton::clicked, this, [this] { bt_ADDClick(); });
    connect(ui->bt_Del, &QPushButton::clicked, this, [this] { bt_DelClick(); });
    // The three code lists are filled each time they open, so codes changed in the meantime appear
    // without reopening this window.
    connect(ui->RzDBComboBox1, &ui::DropDownComboBox::dropDown, this,
            [this] { RzDBComboBox1DropDown(); });
    connect(ui->RzDBComboBox3, &ui::DropDownComboBox::dropDown, this,
            [this] { RzDBComboBox3DropDown(); });
    connect(ui->RzDBComboBox5, &ui::DropDownComboBox::dropDown, this,
            [this] { RzDBComboBox5DropDown(); });
    connect(ui->bt_GuBun, &QToolButton::clicked, this,
            [this] { openCodeWindow("TGoGuBun_Form", "RzDBComboBox1"); });
    connect(ui->bt_JikWon, &QToolButton::clicked, this,
            [this] { openCodeWindow("TJikWon_Form", "RzDBComboBox3"); });
    connect(ui->bt_JiYeg, &QToolButton::clicked, this,
            [this] { openCodeWindow("TGO_JIYEG_GUBUN_Form", "RzDBComboBox5"); });

    // Enter and the arrows move through the fields; four fields check first.
    const QList<QWidget*> order = {
        ui->RzDBEdit1,        ui->RzDBEdit2,     ui->RzDBComboBox1, ui->RzDBComboBox3,
        ui->RzDBEdit3,        ui->RzDBEdit4,     ui->RzDBEdit5,     ui->RzDBEdit6,
        ui->RzDBComboBox5,    ui->RzDBEdit9,     ui->RzEdit1,       ui->RzDBEdit12,
        ui->RzDBEdit10,       ui->RzDBEdit11,    ui->RzDBEdit13,    ui->RzDBEdit14,
        ui->RzDBEdit15,       ui->RzDBEdit16,    ui->RzDBEdit17,    ui->RzEdit2,
        ui->RzDBEdit19,       ui->RzDBEdit18,    ui->RzDBEdit20,    ui->RzDBEdit21,
        ui->RzDBEdit22,       ui->RzDBComboBox6, ui->RzDBEdit23,    ui->RzDBEdit24,
        ui->RzDBEdit25,       ui->RzDBComboBox2, ui->RzDBEdit26,    ui->RzDBEdit27,
        ui->RzDBDateTimeEdit1};
    ui::installFieldNavigation(order);
    // The handlers of these checked fields set the focus themselves and need not follow the order
    // above: after the name it goes to the category, past the code field.
    ui::onEnter(ui->RzDBEdit1, [this] { RzBitBtn8Click(); }, true);
    ui::onEnter(ui->RzDBEdit2, [this] { RzBitBtn10Click(); }, true);
    ui::onEnter(ui->RzDBEdit3, [this] { RzBitBtn11Click(); }, true);
    ui::onEnter(ui->RzDBEdit13, [this] { RzBitBtn12Click(); }, true);
    ui::onEnter(ui->RzEdit1, [this] { RzEdit1ButtonClick(); }, true);
    ui::onEnter(ui->RzEdit2, [this] { RzEdit2ButtonClick(); }, true);
    ui::onEnter(ui->GG_SUJ_No, [this] { bt_ADDClick(); }, true);

    ui::installHoverEmphasis(ui->RzBitBtn5, false);
    ui::installHoverEmphasis(ui->Save_Append_RzBitBtn1, true);
    ui::installHoverEmphasis(ui->Save_Close_RzBitBtn1, true);
    // "저장후 판매전표 작성하기" waits for the sales editor.
    if (!windowRegistered(newslip::kSaleEditor)) ui::offerIf(ui->Save_Close_RzBitBtn1, false);

    ui::applyUserCaptions(this);
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("k_"))) ui::enableCaptionEditing(l);

    // Fields and titles are two parallel lists; a new column needs an entry at the same position
    // in both.
    ui::bindGrid(
        ui->sub_Go_dbgd, subGo_,
        {QStringLiteral("GOGAEKNAME"), QStringLiteral("SAUPNO"), QStringLiteral("GG_SG_M_SAUPNO")},
        {QStringLiteral("지사-거래처명"), QStringLiteral("지사/사업자No"),
         QStringLiteral("본사/사업자No")});

    // Opening: the administrator-only box, the head-office group hidden; two
    // columns, so that the whole form and its buttons fit a 1024x768 screen.
    ui->dbCB_Adm->setVisible(session().administrator);
    // Starts hidden because the row's kind is judged only when the window is first shown;
    // setUpBranchGroup() reveals it if needed.
    ui->gb_GG_SG->setVisible(false);
    resize(1000, sizeHint().height());
}

// Only the generated form object needs deleting; the binder and the branch dataset are children
// that Qt destroys.
TGoGaek_Form_2::~TGoGaek_Form_2() { delete ui; }

void TGoGaek_Form_2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends show events again, for example after the window was minimised, and the set-up must
    // not resize it or move the focus a second time.
    if (shownOnce_) return;
    shownOnce_ = true;
    setUpBranchGroup();
    // On a new row typing starts at the name, the field that the save buttons insist on.
    if (go_->state() == db::Dataset::State::Insert) ui->RzDBEdit1->setFocus();
}

void TGoGaek_Form_2::setUpBranchGroup() {
    // Judged on the row being edited, which the caller sets up before showing.
    const bool perHeadOffice =
        settings::lanCon1(QStringLiteral("P_GITA_15")) == QStringLiteral("2");
    // The link kind is 0 for a customer that stands alone, 1 for a head office and 2 for a branch,
    // as the link and unlink handlers and the branch query use it. Without any row it is taken as
    // 0.
    const int link =
        go_->editing() || !go_->isEmpty() ? go_->integer(QStringLiteral("GG_SG_GG_N")) : 0;
    if (perHeadOffice && (link == 0 || link == 1)) {
        ui->gb_GG_SG->setVisible(true);
        // Measured after the group became visible, so its height is included. The hint is cut to
        // the screen and the window never shrinks: a hint of 900 on a screen with 728 free gives
        // 728, but a window already 760 high stays at 760.
        int height = sizeHint().height();
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            height = std::min(height, s->availableGeometry().height());
        resize(width(), std::max(this->height(), height));
    }
    // A branch cannot take branches of its own, so the number field and the group are disabled.
    if (perHeadOffice && link == 2) {
        ui->GG_SUJ_No->setText(QStringLiteral("자사사업장 등록불자"));
        ui->GG_SUJ_No->setEnabled(false);
        ui->gb_GG_SG->setEnabled(false);
    }
    // isVisible() is true only when the window itself is shown as well, which is why this method
    // is called from showEvent() and not from the constructor.
    if (ui->gb_GG_SG->isVisible()) reopenBranches();
}

void TGoGaek_Form_2::reopenBranches() {
    // Lists the rows of kind 2 that point to the current customer. The key is passed as a
    // parameter, so the query must be run again when the links change.
    DM1->Open_Select(subGo_, QStringLiteral("GOGAEK"), QStringLiteral("*"),
                     QStringLiteral("(GG_SG_GG_N = 2) and (GG_SG_M_GOGAEKCOUNT = :HEAD_KEY)"),
                     QString(), QStringLiteral("GOGAEKCOUNT,GOGAEKNAME"), 0,
                     {{QStringLiteral("HEAD_KEY"), go_->value(QStringLiteral("GOGAEKCOUNT"))}});
}

// ---------------------------------------------------------------------------
// Saving and closing

bool TGoGaek_Form_2::Close_PostClick() {
    // With no open edit there is nothing to save, and that counts as success.
    if (!go_->editing()) return true;
    try {
        // The search copy is rebuilt just before the post, so it matches the memo and the business
        // name being saved. A table without this column is saved without it.
        if (go_->hasField(QStringLiteral("MEMOTOP2")))
            go_->setValue(QStringLiteral("MEMOTOP2"),
                          memoSearchCopy(go_->text(QStringLiteral("MEMOTOP")),
                                         go_->text(QStringLiteral("SAUPNAME"))));
        go_->post();
        return true;
    } catch (const std::exception& e) {
        // The form stays with what was typed, whatever refused the save, but
        // for a row another PC deleted (or a lost connection): nothing is
        // left to save, so the form goes after its box.
        if (ui::keepsWindowAfterFailedSave(e)) {
            // Remembers the refusal, so that closing a new row later asks the user instead of
            // trying the same save silently again.
            refused_ = true;
            return false;
        }
        // Both failures return false; callers tell them apart by this flag and close the window
        // when it is set. Cancelling the edit leaves closeQuery() nothing to save.
        rowGone_ = true;
        if (go_->editing()) go_->cancel();
    }
    return false;
}

void TGoGaek_Form_2::Save_Append_RzBitBtn1Click() {
    if (isBlank(*go_, "GOGAEKNAME")) {
        say(QStringLiteral("[거래처명입력] 거래처(업체)명을 꼭 입력하셔야합니다.."),
            QStringLiteral("자료입력"));
        ui->RzDBEdit1->setFocus();
        return;
    }
    if (!Close_PostClick()) {
        // The row no longer exists, so staying open would serve no purpose; after an ordinary
        // refusal the window stays with the typed data.
        if (rowGone_) reject();
        return;
    }
    try {
        // The window stays open on a fresh row, so several customers can be entered one after
        // another.
        go_->insert();
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("자료입력"), ui::Icon::Error);
        return;
    }
    // Qt sends no focus event to a widget that already has the focus, so the focus leaves the name
    // field and returns to make sure it is entered afresh.
    ui->RzDBEdit3->setFocus();
    ui->RzDBEdit1->setFocus();
}

void TGoGaek_Form_2::Save_Close_RzBitBtn1Click() {
    if (isBlank(*go_, "GOGAEKNAME")) {
        say(QStringLiteral("[거래처명입력] 거래처(업체)명을 꼭 입력하셔야합니다.."),
            QStringLiteral("자료입력"));
        ui->RzDBEdit1->setFocus();
        return;
    }
    if (!Close_PostClick()) {
        if (rowGone_) reject();
        return;
    }
    // Set only after the row was saved; the caller reads it once the window has closed and then
    // starts the sale slip.
    saleRequested_ = true;
    accept();
}

void TGoGaek_Form_2::Cancel_RzBitBtn1Click() {
    // Cancelling first leaves no open edit, so closeQuery() neither saves nor asks.
    go_->cancel();
    reject();
}

// Unlike Cancel, this leaves the edit open, so closeQuery() decides whether to save, ask or drop
// it.
void TGoGaek_Form_2::RzBitBtn5Click() { reject(); }

void TGoGaek_Form_2::done(int result) {
    // Returning without calling the base class keeps the window open. The dates are checked first,
    // so a date that is not accepted stops the close before the row is saved or cancelled.
    if (!ui::typedDatesTaken(this) || !closeQuery()) return;
    QDialog::done(result);
}

bool TGoGaek_Form_2::closeQuery() {
    if (go_->editing()) {
        // Name, code, both telephones, mobile and fax identify a customer. If all six are blank
        // the row is dropped without a question, even when other fields such as an address are
        // filled.
        const bool nothing = isBlank(*go_, "GOGAEKNAME") && isBlank(*go_, "SAUP_GOGAEKNAME") &&
                             isBlank(*go_, "TEL1") && isBlank(*go_, "HANDPHON") &&
                             isBlank(*go_, "TEL2_NO") && isBlank(*go_, "FAX");
        if (nothing) {
            go_->cancel();
        } else if (go_->state() == db::Dataset::State::Insert && !refused_) {
            // A new row is saved without asking. If that fails the window stays open, unless the
            // row is gone and there is nothing left to keep.
            if (!Close_PostClick() && !rowGone_) return false;
        } else if (go_->state() == db::Dataset::State::Edit && !rowChanged(*go_)) {
            go_->cancel();  // opened for a change and left as it was: nothing to ask
        } else if (ui::askToSave()) {
            // A new row asks once a save of it was refused, as a change always does.
            if (!Close_PostClick() && !rowGone_) return false;
        } else {
            go_->cancel();
        }
    } else {
        go_->cancel();
    }
    if (linkChanged_) {
        // Linked rows were changed behind the dataset's back.
        setEnabled(false);
        // Reopening loses the position, so the key is taken first and looked up afterwards; an
        // empty dataset gives an invalid key and no lookup. The caller relies on finding the same
        // customer current.
        const QVariant key =
            go_->isEmpty() ? QVariant() : go_->value(QStringLiteral("GOGAEKCOUNT"));
        go_->open();
        if (key.isValid()) go_->locate(QStringLiteral("GOGAEKCOUNT"), key);
        setEnabled(true);
    }
    return true;
}

void TGoGaek_Form_2::keyPressEvent(QKeyEvent* event) {
    // Only bare function keys are commands here; combinations with Shift, Ctrl or Alt keep the
    // dialog's normal handling.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_F5:
            // The caller disables the button to keep sales out of customer mode;
            // the key honours that.
            if (ui->Save_Close_RzBitBtn1->isEnabled()) Save_Close_RzBitBtn1Click();
            return;
        case Qt::Key_F6:
            // The change command hides this button, so F6 then does nothing. Hidden is tested, not
            // visible, because it reflects the button's own setting.
            if (!ui->Save_Append_RzBitBtn1->isHidden()) Save_Append_RzBitBtn1Click();
            return;
        case Qt::Key_F9:
            Cancel_RzBitBtn1Click();
            return;
        case Qt::Key_F12:
            RzBitBtn5Click();
            return;
        case Qt::Key_Escape:
            RzBitBtn5Click();  // as F12 and "닫기"
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Duplicate checks

void TGoGaek_Form_2::duplicateCheck(int which) {
    // The append button is shown only for a new customer, so it tells new from change. When
    // changing, Enter just moves on, as the row would find itself as a duplicate.
    const bool warn = !ui->Save_Append_RzBitBtn1->isHidden();
    struct Check {
        QLineEdit* edit;
        DuplicateField field;
        const char* message;
        QWidget* next;
    };
    // The position is the check's number: RzBitBtn8Click passes 0, RzBitBtn10Click 1,
    // RzBitBtn11Click 2 and RzBitBtn12Click 3. Reordering the rows means changing those calls.
    const Check checks[] = {
        {ui->RzDBEdit1, DuplicateField::Name,
         "[중복자료체크] 기존에 등록된 거래처/업체명이 같은자료가 있습니다.", ui->RzDBComboBox1},
        {ui->RzDBEdit2, DuplicateField::Code,
         "[중복자료체크] 기존에 등록된 업체코드명인 같은 자료가 있습니다.", ui->RzDBComboBox3},
        {ui->RzDBEdit3, DuplicateField::Tel1,
         "[중복자료체크] 기존에 등록된 전화번호인 같은 자료가 있습니다.", ui->RzDBEdit4},
        {ui->RzDBEdit13, DuplicateField::BusinessNo,
         "[중복자료체크] 기존에 등록된 사업자No인 같은 자료가 있습니다.", ui->RzDBEdit14},
    };
    const Check& c = checks[which];
    const QString value = c.edit->text();
    // Only the name must be filled in; the other three fields may be left blank and are then not
    // looked up.
    if (warn && which == 0 && value.trimmed().isEmpty()) {
        say(QStringLiteral("[자료입력] 거래처(업체)명을 꼭 입력하셔야합니다.."),
            QStringLiteral("자료입력"));
        c.edit->setFocus();
        return;
    }
    // A duplicate only gives a message and holds the focus. The save does not repeat this check,
    // so an existing name or number can still be stored.
    if (warn && !value.isEmpty() && duplicateExists(*DM1->pFIBDatabase1, c.field, value)) {
        say(QString::fromUtf8(c.message), QStringLiteral("중복자료"));
        c.edit->setFocus();
        return;
    }
    c.next->setFocus();
}

void TGoGaek_Form_2::RzBitBtn8Click() { duplicateCheck(0); }
void TGoGaek_Form_2::RzBitBtn10Click() { duplicateCheck(1); }
void TGoGaek_Form_2::RzBitBtn11Click() { duplicateCheck(2); }
void TGoGaek_Form_2::RzBitBtn12Click() { duplicateCheck(3); }

// ---------------------------------------------------------------------------
// Lists, code windows, colours, homepage

void TGoGaek_Form_2::fillList(const char* comboName, int table) {
    // Found by its object name and used without a test, so the names passed in must match the
    // form.
    auto* combo = findChild<QComboBox*>(QString::fromLatin1(comboName));
    // 0 is categories, 1 salespersons, and every other number falls to regions.
    const CodeTable& t = table == 0   ? categoryTable()
                         : table == 1 ? salespersonTable()
                                      : regionTable();
    // Clearing the list would also clear the text, which may be a value that is not among the
    // codes; it is kept and put back.
    const QString keep = combo->currentText();
    // While the list is rebuilt its signals are held back, so listeners do not take the momentary
    // blank for input. The blocker releases them at the end of the method.
    QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(codeNames(t));
    combo->setEditText(keep);
}

void TGoGaek_Form_2::RzDBComboBox1DropDown() { fillList("RzDBComboBox1", 0); }
void TGoGaek_Form_2::RzDBComboBox3DropDown() { fillList("RzDBComboBox3", 1); }
void TGoGaek_Form_2::RzDBComboBox5DropDown() { fillList("RzDBComboBox5", 2); }

void TGoGaek_Form_2::openCodeWindow(const char* formName, const char* listName) {
    ui::execModal(openWindow(QString::fromLatin1(formName), this));
    // The focus returns to the list the codes belong to, and opening it reads the codes again.
    if (auto* combo = findChild<QComboBox*>(QString::fromLatin1(listName))) combo->setFocus();
}

void TGoGaek_Form_2::loadColours() {
    // Without this flag, setting the first picker would run the change handler, which writes all
    // three colours and would overwrite the row's other two with what their pickers still show.
    loadingColours_ = true;
    selectColour(ui->RzColorEdit1, go_->text(QStringLiteral("GG_NAME_COLOR")));
    selectColour(ui->RzColorEdit2, go_->text(QStringLiteral("GG_GITA_COLOR")));
    selectColour(ui->RzColorEdit3, go_->text(QStringLiteral("GG_MEMO_COLOR")));
    loadingColours_ = false;
    // The handler was held back, so the fields are painted here.
    applyFieldColours();
}

// The first picker colours the name, the second the remark in GITA1, the third the memo.
void TGoGaek_Form_2::applyFieldColours() {
    setTextColour(ui->RzDBEdit1, pickedColour(ui->RzColorEdit1));
    setTextColour(ui->RzDBEdit9, pickedColour(ui->RzColorEdit2));
    setTextColour(ui->RzDBMemo1, pickedColour(ui->RzColorEdit3));
}

void TGoGaek_Form_2::RzColorEdit1Change() {
    // One handler serves all three pickers. Picking a colour can itself start an edit, but on an
    // empty dataset there is no row to change.
    if (!go_->editing()) {
        if (go_->isEmpty()) return;
        go_->edit();
    }
    go_->setValue(QStringLiteral("GG_NAME_COLOR"), pickedColour(ui->RzColorEdit1));
    go_->setValue(QStringLiteral("GG_GITA_COLOR"), pickedColour(ui->RzColorEdit2));
    go_->setValue(QStringLiteral("GG_MEMO_COLOR"), pickedColour(ui->RzColorEdit3));
    applyFieldColours();
    // The hub hears of the new colours at once, before the row is saved; the callback is optional.
    if (customerHub().memoColoursChanged) customerHub().memoColoursChanged();
}

void TGoGaek_Form_2::RzBitBtn2Click() {
    const QString site = go_->text(QStringLiteral("DONG")).trimmed();
    if (site.isEmpty()) return;
    // Qt completes what was typed, for example by adding a missing scheme, so a bare host name can
    // be opened too.
    const QString url = QUrl::fromUserInput(site).toString();
    const auto& open = mainFormServices().openUrl;
    // A missing opener and one that reports failure end in the same message, which also receives
    // the URL.
    if (!open || !open(url))
        ui::showStartFailure(QStringLiteral("인터넷 브라우저로 홈페이지를 열 수 없습니다."), url);
}

// ---------------------------------------------------------------------------
// Addresses

void TGoGaek_Form_2::addressLookup(bool mailing) {
    // Both address blocks share this method; the flag picks the search field, the target fields
    // and the field that gets the focus.
    QLineEdit* search = mailing ? ui->RzEdit1 : ui->RzEdit2;
    const QString text = search->text().trimmed();
    if (text.isEmpty()) {
        say(QStringLiteral("찾고자 하는 도로명주소나 읍/동/면을 입력하십시요."),
            QStringLiteral("자료입력요망"));
        return;
    }
    // The lookup is supplied by the hub and may be absent; the user is then told to type the
    // address.
    if (!customerHub().addressLookup) {
        say(QStringLiteral(
                "[주소검색] 주소 검색 기능은 아직 사용할 수 없습니다.\r주소를 직접 입력하십시오."),
            QStringLiteral("주소검색"));
        return;
    }
    const AddressChoice choice = customerHub().addressLookup(this, text);
    const auto assignments =
        addressAssignments(choice, mailing ? AddressTarget::Mailing : AddressTarget::BusinessPlace);
    // No assignments means no address to take over, so the row is not put into edit state for
    // nothing.
    if (assignments.isEmpty()) return;
    try {
        if (!go_->editing()) go_->edit();
        // The choice was already turned into field and value pairs for the right block, so this
        // loop is the same for both.
        for (const auto& [field, value] : assignments) go_->setValue(field, value);
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("주소검색"), ui::Icon::Warning);
    }
    (mailing ? ui->RzDBEdit11 : ui->RzDBEdit20)->setFocus();
}

void TGoGaek_Form_2::RzEdit1ButtonClick() { addressLookup(true); }
void TGoGaek_Form_2::RzEdit2ButtonClick() { addressLookup(false); }

void TGoGaek_Form_2::RzBitBtn1Click() {
    // Copies the mailing address to the business address only when both of its address lines are
    // blank; otherwise the user must clear them first. The postcode is not tested and is
    // overwritten.
    if (isBlank(*go_, "ADDR1") && isBlank(*go_, "ADDR2")) {
        if (isBlank(*go_, "PC_ADDR1")) {
            say(QStringLiteral("[업체주소 자료없음] 복사할 업체주소 자료가 없습니다..."),
                QStringLiteral("업체주소 없음"));
            return;
        }
        if (!go_->editing()) go_->edit();
        go_->setValue(QStringLiteral("POST"), go_->value(QStringLiteral("PC_POST")));
        go_->setValue(QStringLiteral("ADDR1"), go_->value(QStringLiteral("PC_ADDR1")));
        go_->setValue(QStringLiteral("ADDR2"), go_->value(QStringLiteral("PC_ADDR2")));
        return;
    }
    say(QStringLiteral("[사업장 주소 자료있음] 기존에 사업장주소 자료가 있습니다.\r\r사업장주소 "
                       "내용을 삭제하시고, "
                       "복사하시기 바랍니다."),
        QStringLiteral("사업장 주소있음"));
    ui->RzDBEdit18->setFocus();
}

// ---------------------------------------------------------------------------
// Head office and branches

void TGoGaek_Form_2::bt_ADDClick() {
    // The checks run in a fixed order, #001 to #004, and each puts the focus on the field to
    // correct. Nothing is written until all four have passed.
    const QString typed = ui->GG_SUJ_No->text().trimmed();
    if (isBlank(*go_, "GOGAEKNAME")) {
        ui::showMessage(QStringLiteral("[#001] 본사 거래처명을(를) 먼저 입력해주세요."));
        ui->RzDBEdit1->setFocus();
        return;
    }
    const QString own = go_->text(QStringLiteral("SAUPNO"));
    if (own.trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("[#002] 본사 사업자No을(를) 먼저 입력해주세요."));
        ui->RzDBEdit13->setFocus();
        return;
    }
    // The head office cannot be its own branch, so the typed number is compared with its own
    // before any lookup.
    if (sameBusinessNumber(own, typed)) {
        ui::showMessage(
            QStringLiteral("[#003] 본사와 지사의 사업자번호가 같으면 안됍니다.\r지사 사업자No를 "
                           "정확히 입력하세요"));
        ui->GG_SUJ_No->setFocus();
        return;
    }
    db::Connection& conn = *DM1->pFIBDatabase1;
    const std::optional<int> branch = findPartnerByBusinessNo(conn, typed);
    if (!branch) {
        ui::showMessage(QStringLiteral("[#004] 지사의 사업자No 자료가 없습니다."));
        ui->GG_SUJ_No->setFocus();
        return;
    }
    // Set before the first write, so that the shared dataset is reread at the close even if only
    // part of the work succeeded.
    linkChanged_ = true;
    try {
        const int headKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
        // The row is marked as head office only when its stored number differs. For the first
        // branch the stored number is blank, so kind 1, key and number are written and posted; for
        // the second it already matches and the step is skipped. The post also saves whatever else
        // was typed in the window.
        if (go_->text(QStringLiteral("GG_SG_M_SAUPNO")) != own) {
            if (!go_->editing()) go_->edit();
            go_->setValue(QStringLiteral("GG_SG_GG_N"), 1);
            go_->setValue(QStringLiteral("GG_SG_M_GOGAEKCOUNT"), headKey);
            go_->setValue(QStringLiteral("GG_SG_M_SAUPNO"), own);
            go_->post();
        }
        // A count above 0 means that some head-office links were kept, and the user is told how
        // many.
        if (const int kept = linkBranch(conn, headKey, own, *branch); kept > 0)
            say(keptHeadOfficeMessage(kept), kKeptCaption, ui::Icon::Information);
    } catch (const db::DbError& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
        return;
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
        return;
    }
    reopenBranches();
    if (subGo_->isOpen() && !subGo_->isEmpty()) subGo_->last();
    // Reached only on success; after an error the typed number stays in the field for another try.
    ui->GG_SUJ_No->clear();
}

void TGoGaek_Form_2::bt_DelClick() {
    if (!subGo_->isOpen() || subGo_->isEmpty()) return;
    if (!ui::askYesNo(QStringLiteral("[삭제] 자사-거래처을(를) 삭제하시겠습니까?"),
                      QStringLiteral("삭제확인"))) return;
    // Unlinking writes to the branch's own row, which the shared list may be showing, so a reread
    // is due at the close.
    linkChanged_ = true;
    try {
        if (const int kept =
                unlinkBranch(*DM1->pFIBDatabase1, subGo_->integer(QStringLiteral("GOGAEKCOUNT")));
            kept > 0)
            say(keptHeadOfficeMessage(kept), kKeptCaption, ui::Icon::Information);
        reopenBranches();
        if (!subGo_->isOpen()) return;
        // While other branches remain, the customer stays a head office and its row is left alone.
        if (!subGo_->isEmpty()) {
            subGo_->last();
            return;
        }
        // No branch left: the head office stands alone again.
        if (!go_->editing()) go_->edit();
        // Undoes what bt_ADDClick() wrote: kind 0, the link pointing to the row itself and a blank
        // number. Because the number is blank again, linking a branch later finds a difference and
        // marks the row as head office anew.
        go_->setValue(QStringLiteral("GG_SG_GG_N"), 0);
        go_->setValue(QStringLiteral("GG_SG_M_GOGAEKCOUNT"),
                      go_->value(QStringLiteral("GOGAEKCOUNT")));
        go_->setValue(QStringLiteral("GG_SG_M_SAUPNO"), QString());
        go_->post();
    } catch (const db::DbError& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
    }
}

}  // namespace vimbo::customers
