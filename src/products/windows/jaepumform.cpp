/*
 * Edits one product row of the shared Jae_Q1 data set in a modal dialog. An opener at the end of
 * the file first puts the data set on the wanted row, then builds the form, whose constructor
 * binds the fields to that row. Saving goes through saveRow, which can also rewrite the product's
 * copies on slip lines in the same transaction. Closing goes through done, which runs closeQuery
 * unless a save has just set closing_. The text of Label10 doubles as a mode mark: with kEditTitle
 * in it, saveRow may touch the slip lines.
 */
#include "products/windows/jaepumform.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/productsave.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/formkit.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "products/productpicks.h"
#include "ui_jaepumform.h"

namespace vimbo::products {

// More than a heading: saveRow compares Label10 with this text to tell an opened product from a
// new one, so both uses must keep the same constant.
const QString TJaePum_Form::kEditTitle = QStringLiteral("제품[상품]관리 자료수정");
const QString TJaePum_Form::kSlipCaption = QStringLiteral("제품관리 - 자료부분 전표");

namespace {

const QString kForm = QStringLiteral("JaePum_Form");
const QString kTitle = QStringLiteral("제품[상품]관리");
const QString kNumberFormat = QStringLiteral(",0.##;-,0.##");
const QString kTotalsWindow = QStringLiteral("Main_JibGae_JaePum_New_Form");

QString f(const char* name) { return QString::fromLatin1(name); }

void say(const QString& text, const QString& caption, ui::Icon icon = ui::Icon::Information) {
    ui::showMessage(text, caption, icon);
}

void sayError(const std::exception& e) {
    // Overloads are chosen by static type, so the cast is needed to reach the one that takes an
    // Error.
    if (const auto* err = dynamic_cast<const Error*>(&e))
        ui::showError(*err, QStringLiteral("저장오류"), ui::Icon::Error);
    else
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
}

// A double-click on a label, and the caret to the end of a combo's text when
// it loses the focus.
class FormEvents : public QObject {
  public:
    FormEvents(QObject* parent, std::function<void(QWidget*)> labelClick)
        : QObject(parent), labelClick_(std::move(labelClick)) {}
    // A label's double-click is consumed here, while a combo's loss of focus is passed on, so the
    // combo still does its own work.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick && qobject_cast<QLabel*>(watched)) {
            labelClick_(static_cast<QWidget*>(watched));
            return true;
        }
        // lineEdit() is null for a combo that is not editable. Passing false to end() moves the
        // caret without selecting text.
        if (e->type() == QEvent::FocusOut)
            if (auto* c = qobject_cast<QComboBox*>(watched))
                if (c->lineEdit()) c->lineEdit()->end(false);
        return false;
    }

  private:
    std::function<void(QWidget*)> labelClick_;
};

// The columns copy mode carries over to the next product.
const char* const kCopied[] = {"JP_TOP_GB_S",  "JAEPUMNAME",  "JAEGUBUNK1_S", "GUGAEK",
                               "JAEPUMCODE",   "COLOR",       "DANWI",        "BOGUANWICHI",
                               "JAEPUMDATE",   "JAEGUBUNK2_S", "BOXDANWI",    "MAECHULDANGA",
                               "SOBIJAGA",     "PANMAEPAY1",  "PANMAEPAY2",   "PANMAEPAY3",
                               "MAEIBDANGA"};

// Runs in step with kPercents and with percentEdits in RzBitBtn4Click: index 1 is SOBIJAGA,
// SOBIJAGA_PRO and RzDBEdit26. A change of order must be made in all three.
const char* const kPrices[] = {"MAECHULDANGA", "SOBIJAGA", "PANMAEPAY1", "PANMAEPAY2",
                               "PANMAEPAY3"};
const char* const kPercents[] = {"MAECHULDANGA_PRO", "SOBIJAGA_PRO", "PANMAEPAY1_PRO",
                                 "PANMAEPAY2_PRO", "PANMAEPAY3_PRO"};

}  // namespace

// The data set belongs to DM1 and outlives the form. The row to edit, inserted or current, must be
// in place before this runs, because the fields are filled from it at the end.
TJaePum_Form::TJaePum_Form(QWidget* parent) : QDialog(parent), ui(new Ui::JaePum_Form) {
    ui->setupUi(this);
    setObjectName(kForm);
    setProperty(ui::kCloseSavesProperty, true);
    jae_ = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae_->isOpen()) jae_->open();

    // Buttons in a QDialog are auto-default, so Enter in a field would press one of them; here
    // Enter has to move between fields.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    binder_ = new ui::FieldBinder(jae_, this);
    binder_->bindText(ui->RzDBEdit1, f("JAEPUMNAME"), 0);
    ui->RzDBEdit1->setMaxLength(38);
    binder_->bindText(ui->RzDBEdit2, f("GUGAEK"));
    ui->RzDBEdit2->setMaxLength(38);
    binder_->bindText(ui->RzDBEdit3, f("JAEPUMCODE"));
    binder_->bindText(ui->RzDBEdit4, f("COLOR"));
    ui->RzDBEdit4->setMaxLength(30);
    binder_->bindText(ui->RzDBEdit5, f("DANWI"));
    ui->RzDBEdit5->setMaxLength(30);
    binder_->bindText(ui->RzDBEdit6, f("BOGUANWICHI"));
    binder_->bindCombo(ui->RzDBComboBox1, f("JAEGUBUNK1_S"));
    binder_->bindCombo(ui->RzDBComboBox2, f("JAEGUBUNK2_S"));
    // Pairs each numeric edit with its column, so that one loop binds them all with the same
    // format.
    const struct {
        QLineEdit* edit;
        const char* field;
    } numbers[] = {
        {ui->RzDBEdit11, "HEUNJAEGO"},       {ui->RzDBEdit12, "ANJUNGJAEGO"},
        {ui->RzDBEdit13, "BUJOKJAEGO"},      {ui->RzDBEdit14, "MAEIBDANGA"},
        {ui->RzDBEdit15, "MAECHULDANGA"},    {ui->RzDBEdit16, "SOBIJAGA"},
        {ui->RzDBEdit17, "PANMAEPAY1"},      {ui->RzDBEdit18, "PANMAEPAY2"},
        {ui->RzDBEdit19, "PANMAEPAY3"},      {ui->RzDBEdit25, "MAECHULDANGA_PRO"},
        {ui->RzDBEdit26, "SOBIJAGA_PRO"},    {ui->RzDBEdit27, "PANMAEPAY1_PRO"},
        {ui->RzDBEdit28, "PANMAEPAY2_PRO"},  {ui->RzDBEdit29, "PANMAEPAY3_PRO"},
        {ui->RzDBEdit30, "BOXDANWI"},        {ui->RzDBEdit31, "BOXJAEGO"},
        {ui->RzDBEdit32, "JAEGOJASAN"},      {ui->RzDBEdit33, "SIL_HEUNJAEGO"},
        {ui->RzDBEdit34, "CHANGGO_01"},      {ui->RzDBEdit35, "GICHO_JAEGO"},
    };
    // Markups take the range of percentages, prices and stock theirs: the
    // binder reads each from its column.
    for (const auto& n : numbers) binder_->bindNumber(n.edit, f(n.field), kNumberFormat);
    binder_->bindDate(ui->RzDBDateTimeEdit1, f("JAEPUMDATE"));
    binder_->bindDate(ui->RzDBDateTimeEdit2, f("JAE_IBGO_DATE"));
    binder_->bindDate(ui->RzDBDateTimeEdit3, f("JAE_CHULGO_DATE"));
    binder_->bindMemo(ui->RzDBMemo1, f("MEMO"));
    binder_->bindCheck(ui->RzDBCheckBox1, f("JAE_STOP"), QStringLiteral("중지"),
                       QStringLiteral("사용"));

    // Recomputing sets fields itself and so comes back here; recompute stops that with its own
    // flag. The form as context ends the connection when the form goes, as the data set lives on.
    connect(jae_, &db::Dataset::fieldChanged, this, [this](const QString& field) {
        recompute(field);
    });

    connect(ui->RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, [this] { RzBitBtn3Click(); });
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    connect(ui->RzDBComboBox1, &ui::DropDownComboBox::dropDown, this,
            [this] { RzDBComboBox1DropDown(); });
    connect(ui->RzDBComboBox2, &ui::DropDownComboBox::dropDown, this,
            [this] { RzDBComboBox2DropDown(); });
    // The list is read again once N56Click returns, so names it has stored in JAEPUM_BULU by then
    // can be picked at once.
    connect(ui->bt_BuLu, &QToolButton::clicked, this, [this] {
        if (Main_Form) Main_Form->N56Click();
        RzDBComboBox1DropDown();
        ui->RzDBComboBox1->setFocus();
    });
    connect(ui->bt_MaeIb, &QToolButton::clicked, this, [this] {
        if (Main_Form) Main_Form->N57Click();
        RzDBComboBox2DropDown();
        ui->RzDBComboBox2->setFocus();
    });

    // Up and Down move through the fields; Enter too, past the three checks.
    const QList<QWidget*> order = {
        ui->RzDBEdit1,  ui->RzDBEdit2,  ui->RzDBEdit3,  ui->RzDBComboBox1, ui->RzDBEdit4,
        ui->RzDBEdit5,  ui->RzDBEdit6,  ui->RzDBComboBox2, ui->RzDBEdit11, ui->RzDBEdit12,
        ui->RzDBEdit14, ui->RzDBEdit15, ui->RzDBEdit25, ui->RzDBEdit16, ui->RzDBEdit26,
        ui->RzDBEdit17, ui->RzDBEdit27, ui->RzDBEdit18, ui->RzDBEdit28, ui->RzDBEdit19,
        ui->RzDBEdit29, ui->RzDBDateTimeEdit1};
    ui::installFieldNavigation(order);
    // These three fields get handlers of their own, since where Enter leads from them depends on a
    // check.
    ui::onEnter(ui->RzDBEdit1, [this] { nameEnter(); }, true);
    ui::onEnter(ui->RzDBEdit2, [this] { sizeEnter(); }, true);
    ui::onEnter(ui->RzDBEdit3, [this] { codeEnter(); }, true);

    ui::installHoverEmphasis(ui->RzBitBtn1, true);
    ui::installHoverEmphasis(ui->RzBitBtn2, true);
    ui::installHoverEmphasis(ui->RzBitBtn3, false);

    ui::applyUserCaptions(this);
    // Must follow applyUserCaptions: with more than one warehouse this text wins over a stored
    // caption. labelDoubleClicked repeats the pair in the same order.
    if (!settings::singleWarehouse()) ui->Label11->setText(QStringLiteral("전체재고"));
    auto* events = new FormEvents(this, [this](QWidget* l) { labelDoubleClicked(l); });
    // Only names beginning with "Label" take part, so l_PM, l_GG and l_BL stay out. Label10 is
    // left out as well, because its text steers saveRow and must not become a user's caption.
    for (QLabel* l : findChildren<QLabel*>()) {
        const QString n = l->objectName();
        if (n.startsWith(QStringLiteral("Label")) && n != QStringLiteral("Label10") &&
            !n.startsWith(QStringLiteral("Label_P")))
            l->installEventFilter(events);
    }
    // Installed for the loss of focus, which puts the caret at the end of the text.
    ui->RzDBComboBox1->installEventFilter(events);
    ui->RzDBComboBox2->installEventFilter(events);

    // The per-product totals stay disabled until their window exists.
    ui::offerIfRegistered(ui->RzBitBtn5, {kTotalsWindow});

    // The lists come first and refresh last, so the fields end up showing the row and not what
    // filling the lists left in them.
    fillList(0);
    fillList(1);
    binder_->refresh();
    resize(560, 720);
}

// Frees only the struct of pointers; the widgets are children of the dialog and go with it.
TJaePum_Form::~TJaePum_Form() { delete ui; }

void TJaePum_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->RzDBEdit1->setFocus();
    ui->RzDBEdit1->end(false);
}

// A row being inserted counts even when the data set is otherwise empty, hence the test of
// editing() before isEmpty(). Spaces count as empty, and one filled field is enough: a product
// with nothing but a code "123" may be saved.
bool TJaePum_Form::identityEmpty() const {
    if (!jae_->isOpen() || (!jae_->editing() && jae_->isEmpty())) return true;
    return jae_->text(f("JAEPUMNAME")).trimmed().isEmpty() &&
           jae_->text(f("GUGAEK")).trimmed().isEmpty() &&
           jae_->text(f("JAEPUMCODE")).trimmed().isEmpty();
}

// ---------------------------------------------------------------------------
// Enter checks

void TJaePum_Form::nameEnter() {
    // Tests the text on screen, so it does not matter whether the data set has taken it yet.
    if (ui->RzDBEdit1->text().trimmed().isEmpty()) {
        say(QStringLiteral("[자료입력] 제품(상품)명을 꼭 입력하셔야합니다.."),
            QStringLiteral("자료입력"));
        ui->RzDBEdit1->setFocus();
        return;
    }
    ui->RzDBEdit2->setFocus();
}

void TJaePum_Form::sizeEnter() {
    try {
        // The row being edited finds itself when its name and size are stored.
        if (nameSpecExists(*DM1->pFIBDatabase1, ui->RzDBEdit1->text(), ui->RzDBEdit2->text())) {
            say(QStringLiteral("[중복자료체크] 기존에 등록된 품명/규격인 같은자료가 있습니다."),
                QStringLiteral("중복자료"));
            // Back to the name and not the size, because the pair is what exists already and
            // either half may need changing.
            ui->RzDBEdit1->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        sayError(e);
        // After a failed query the focus stays put, as nothing is known about duplicates.
        return;
    }
    ui->RzDBEdit3->setFocus();
}

void TJaePum_Form::codeEnter() {
    const QString code = ui->RzDBEdit3->text();
    // An empty code is not looked up: it is allowed, and the focus simply moves on.
    if (!code.isEmpty()) {
        try {
            if (codeExists(*DM1->pFIBDatabase1, code)) {
                say(QStringLiteral(
                        "[중복자료체크] 기존에 등록된 제품코드명인 같은 자료가 있습니다."),
                    QStringLiteral("중복자료"));
                ui->RzDBEdit3->setFocus();
                return;
            }
        } catch (const std::exception& e) {
            sayError(e);
            return;
        }
    }
    ui->RzDBComboBox1->setFocus();
}

// ---------------------------------------------------------------------------
// Lists and labels

void TJaePum_Form::fillList(int which) {
    // 0 stands for the category combo and its table; any other value means the supplier combo.
    QComboBox* combo = which == 0 ? ui->RzDBComboBox1 : ui->RzDBComboBox2;
    const QString sql = which == 0
                            ? QStringLiteral("SELECT BULU_NAME FROM JAEPUM_BULU ORDER BY BULU_NO")
                            : QStringLiteral("SELECT MAEIBCHU_NAME FROM JAEPUM_MAEIB ORDER BY J_MJ_NO");
    // Names are collected before the combo is touched, so a failed query leaves the old list in
    // place.
    QStringList names;
    try {
        for (const db::Row& r : DM1->pFIBDatabase1->select(sql).rows) names << r[0].toString();
    } catch (const std::exception& e) {
        sayError(e);
        return;
    }
    // Clearing and refilling an editable combo changes its text, so the text is kept and put back,
    // even when it is not in the list. Signals are blocked meanwhile, so no listener takes the
    // refill for a choice by the user.
    const QString keep = combo->currentText();
    QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    combo->setEditText(keep);
}

// Both lists are read from the database again on opening, so entries added elsewhere appear
// without reopening the form.
void TJaePum_Form::RzDBComboBox1DropDown() { fillList(0); }
void TJaePum_Form::RzDBComboBox2DropDown() { fillList(1); }

void TJaePum_Form::labelDoubleClicked(QWidget* label) {
    const QString n = label->objectName();
    // These captions are refused before the editor opens. Label11 could not keep one anyway with
    // several warehouses, since its text is then set in code.
    if (n == QStringLiteral("Label11") || n == QStringLiteral("Label12") ||
        n == QStringLiteral("Label13")) {
        say(QStringLiteral("[ 변경불가 ] 재고부분은 캡션을 변경할수 없습니다..."),
            QStringLiteral("캡션변경불가"));
        return;
    }
    if (Main_Form) Main_Form->Caption_Button1Click(label);
    // The editor stores the caption; the label shows what it stored.
    ui::applyUserCaptions(this);
    if (!settings::singleWarehouse()) ui->Label11->setText(QStringLiteral("전체재고"));
}

// ---------------------------------------------------------------------------
// On-screen values

void TJaePum_Form::recompute(const QString& field) {
    static const QStringList inputs = {f("HEUNJAEGO"),     f("ANJUNGJAEGO"), f("MAEIBDANGA"),
                                       f("BOXDANWI"),      f("SIL_HEUNJAEGO"), f("CHANGGO_01"),
                                       f("GICHO_JAEGO")};
    // Fields that are not inputs are ignored, and so are changes while the row is not in edit.
    // recomputing_ keeps the three setValue calls below from starting another round.
    if (recomputing_ || !jae_->editing() || !inputs.contains(field.toUpper())) return;
    recomputing_ = true;
    const double stock = jae_->number(f("HEUNJAEGO"));
    const double safety = jae_->number(f("ANJUNGJAEGO"));
    const double perBox = jae_->number(f("BOXDANWI"));
    // With stock 12, safety 20, 5 per box and a purchase price of 100, shortage becomes 8, stock
    // value 1200 and box stock 2.4. Stock of 25 would give -5, which is stored as 0.
    const double shortage = safety - stock;
    jae_->setValue(f("BUJOKJAEGO"), shortage >= 0 ? shortage : 0.0);
    jae_->setValue(f("JAEGOJASAN"), jae_->number(f("MAEIBDANGA")) * stock);
    // Tests perBox to avoid dividing by zero; zero or negative stock counts as no boxes.
    jae_->setValue(f("BOXJAEGO"), stock > 0 && perBox > 0 ? stock / perBox : 0.0);
    recomputing_ = false;
}

void TJaePum_Form::RzBitBtn4Click() {
    try {
        if (!jae_->isOpen() || (!jae_->editing() && jae_->isEmpty())) return;
        PriceInputs in;
        in.purchase = jae_->number(f("MAEIBDANGA"));
        // Passed separately so that a blank purchase price can be told from one of 0.
        in.purchaseEmpty = ui->RzDBEdit14->text().trimmed().isEmpty();
        QLineEdit* const percentEdits[] = {ui->RzDBEdit25, ui->RzDBEdit26, ui->RzDBEdit27,
                                           ui->RzDBEdit28, ui->RzDBEdit29};
        for (int i = 0; i < 5; ++i) {
            in.prices[i] = jae_->number(f(kPrices[i]));
            // A percentage is handed over when its field holds text, so a typed 0 counts, or when
            // its value is above 0. Otherwise the entry in percents is left untouched.
            if (!percentEdits[i]->text().trimmed().isEmpty() || jae_->number(f(kPercents[i])) > 0)
                in.percents[i] = jae_->number(f(kPercents[i]));
        }
        setRoundingFromSettings(in);
        const auto prices = applyPercentages(in);
        // Without a result the method leaves before edit(), so the row does not enter edit and
        // closing will not ask to save for nothing.
        if (!prices) return;
        if (!jae_->editing()) jae_->edit();
        for (int i = 0; i < 5; ++i) jae_->setValue(f(kPrices[i]), (*prices)[size_t(i)]);
    } catch (const std::exception& e) {
        sayError(e);
    }
}

void TJaePum_Form::RzBitBtn5Click() {
    if (!windowRegistered(kTotalsWindow) || !Main_Form) return;
    Main_Form->MenuItem9Click();
}

// ---------------------------------------------------------------------------
// Saving and closing

bool TJaePum_Form::saveRow() {
    // A row not in edit counts as saved, so callers carry on. On false they look at rowGone_: set,
    // the form closes; clear, it stays open with the input.
    if (!jae_->editing()) return true;
    db::Connection& conn = *DM1->pFIBDatabase1;
    const QString name = jae_->text(f("JAEPUMNAME"));
    const QString spec = jae_->text(f("GUGAEK"));
    // All four must hold: the setting is 2, the row existed before, the form was opened for
    // editing, and name or size differs from what l_PM and l_GG noted at opening. Changing only a
    // price therefore takes the plain post, and so does a new product.
    const bool follow = settings::productChangeFollowsSlipsChoice() == 2 &&
                        jae_->state() == db::Dataset::State::Edit &&
                        ui->Label10->text() == kEditTitle &&
                        (name != ui->l_PM->text() || spec != ui->l_GG->text());
    try {
        if (!follow) {
            jae_->post();
        } else {
            // The lines' copies and the product change together: a save that
            // fails leaves the lines matching the stored product.
            const int key = jae_->integer(f("JAEPUMCOUNT"));
            // Declared outside the if so that the window lasts through the transaction; leaving
            // the scope removes it, also when an exception is thrown.
            std::unique_ptr<TMain_Temp_Bar_2_Form> meter;
            // With no lines there is no progress window, but the transaction below runs all the
            // same.
            const int lines = countProductLines(conn, key);
            if (lines > 0) {
                meter = std::make_unique<TMain_Temp_Bar_2_Form>(this);
                meter->Label6->setText(QStringLiteral("전표상품 자동변경"));
                meter->start(lines);
                meter->show();
                meter->keepPainting();
            }
            // The row stays in edit until its post, the run's last write,
            // which refuses what another PC changed of the window's edits.
            try {
                db::runInTransaction(conn, [&](db::Transaction& tr) {
                    // Makes post() write through the same transaction as the line copies. tr
                    // exists only inside the lambda, so the pointer is cleared on success and on
                    // failure; otherwise the data set would keep a dangling one.
                    jae_->setTransaction(&tr);
                    try {
                        rewriteLineCopies(conn, tr, key, name, spec,
                                          ui->RzDBComboBox1->currentText());
                        jae_->post();
                    } catch (...) {
                        jae_->setTransaction(nullptr);
                        // Passed on so that runInTransaction learns of the failure and does not
                        // take the run for a success.
                        throw;
                    }
                    jae_->setTransaction(nullptr);
                });
            } catch (...) {
                // A row posted before the commit failed shows what is stored again.
                if (!jae_->editing()) jae_->refreshRow();
                throw;
            }
            if (meter) meter->RzMeter1->setValue(lines);
        }
        if (jae_->rowCount() < 2) jae_->reopen();
        return true;
    } catch (const std::exception& e) {
        // The form stays with what was typed, whatever refused the save, but
        // for a product another PC deleted (or a lost connection): nothing is
        // left to save, so the form goes after its box.
        if (!ui::keepsWindowAfterFailedSave(e)) {
            rowGone_ = true;
            // Ends the edit, so the reject() that follows finds nothing unsaved in closeQuery and
            // the form can close.
            if (jae_->editing()) jae_->cancel();
        }
        return false;
    }
}

void TJaePum_Form::RzBitBtn2Click() {
    if (identityEmpty()) {
        say(QStringLiteral("[ 저장불가 ] 품명 및 규격이 공백인 상태에서는 저장이 안됩니다..."),
            QStringLiteral("저장불가"));
        return;
    }
    if (!saveRow()) {
        if (rowGone_) reject();
        return;
    }
    // Tells done() to skip closeQuery, as the row is already saved and there is nothing to ask.
    closing_ = true;
    accept();
}

void TJaePum_Form::RzBitBtn1Click() {
    // Saves and goes on to the next product in the same form. When nothing is in edit the check is
    // passed over, and saveRow returns true at once.
    if (jae_->editing() && identityEmpty()) {
        say(QStringLiteral("[ 저장불가 ] 품명 및 규격이 공백인 상태에서는 저장이 안됩니다..."),
            QStringLiteral("저장불가"));
        return;
    }
    if (!saveRow()) {
        if (rowGone_) reject();
        return;
    }
    // With kEditTitle gone, saveRow treats what follows as new input and leaves slip lines alone.
    // It happens after the save, which still needs the old text.
    ui->Label10->setText(kTitle);
    try {
        if (!ui->cb_Copy->isChecked() || jae_->isEmpty()) {
            jae_->insert();
        } else {
            // The saved row keeps its stored stock; the save rules already
            // derived its shortage, value and box stock.
            vimbo::ProductValues copied;
            // Values are collected before insert(), which moves the data set off the row they come
            // from. Columns the current query does not have are skipped.
            for (const char* c : kCopied)
                if (jae_->hasField(f(c))) copied.insert(f(c), jae_->value(f(c)));
            // Also read before insert(). An index of -1 means the text is not a list entry; then
            // the copied field values alone set the combo.
            const int category = ui->RzDBComboBox1->currentIndex();
            const int supplier = ui->RzDBComboBox2->currentIndex();
            jae_->insert();
            for (auto it = copied.begin(); it != copied.end(); ++it)
                jae_->setValue(it.key(), it.value());
            if (category >= 0) ui->RzDBComboBox1->setCurrentIndex(category);
            if (supplier >= 0) ui->RzDBComboBox2->setCurrentIndex(supplier);
            binder_->refresh();
        }
    } catch (const std::exception& e) {
        sayError(e);
        return;
    }
    ui->RzDBEdit1->setFocus();
}

// Leads through done() to closeQuery, so unsaved input is still asked about.
void TJaePum_Form::RzBitBtn3Click() { reject(); }

bool TJaePum_Form::closeQuery() {
    // Taking the focus away makes a line edit finish its editing and emit editingFinished before
    // the row's state is examined.
    ui->RzBitBtn3->setFocus();
    if (!jae_->editing()) return true;
    // Emptying name, size and code means giving the product up: a new row is dropped without a
    // question, and a stored one is deleted if nothing uses it.
    if (identityEmpty()) {
        if (jae_->state() == db::Dataset::State::Insert) {
            jae_->cancel();
            return true;
        }
        // The key is read before cancel() ends the edit. Cancelling comes before the delete, so a
        // refused delete leaves the row as it was stored.
        const int key = jae_->oldValue(f("JAEPUMCOUNT")).toInt();
        jae_->cancel();
        try {
            if (!deleteUnusedProduct(*DM1->pFIBDatabase1, key)) {
                say(QStringLiteral("[ 삭제불가 ] 거래내역에 본 제품(상품)자료를 사용하고 있으므로 "
                                   "삭제할수 없습니다.."),
                    QStringLiteral("삭제불가"));
            } else {
                // Reads the list again so that the deleted product leaves it.
                jae_->reopen();
            }
        } catch (const std::exception& e) {
            sayError(e);
        }
        // The form closes whether the delete succeeded, was refused or failed; the edit is already
        // cancelled.
        return true;
    }
    if (ui::askToSave())
        return saveRow() || rowGone_;  // a refused save keeps the form open with the edit
    // The answer was no: the input is dropped and the form may close.
    jae_->cancel();
    return true;
}

// accept(), reject() and Escape all end here, and in Qt the title bar's close button does too
// through reject(). Returning without the base call keeps the dialog open. The typed dates are
// tested first, so closeQuery does not run while one is not taken.
void TJaePum_Form::done(int result) {
    if (!closing_ && (!ui::typedDatesTaken(this) || !closeQuery())) return;
    QDialog::done(result);
}

void TJaePum_Form::keyPressEvent(QKeyEvent* event) {
    // Only bare function keys are taken; combinations with Shift, Ctrl or Alt go to QDialog.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_F5:
            RzBitBtn2Click();
            return;
        case Qt::Key_F6:
            RzBitBtn1Click();
            return;
        case Qt::Key_F12:
            RzBitBtn3Click();
            return;
        default:
            // Keeps the keys QDialog handles itself, such as Escape, which rejects the dialog.
            QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Openers

namespace {
// Takes over the form and blocks until it closes. The form is destroyed on return, so callers must
// use only the data set afterwards.
void showForm(std::unique_ptr<TJaePum_Form> form) {
    ui::prepareWindow(form.get());
    form->exec();
}

// The row as stored once its form closed: another PC's change the form met
// shows in the list, and a product another PC deleted leaves it.
void showStoredRow(db::Dataset& jae, const QVariant& key) {
    // Leaves when the data set no longer stands on the product that was opened, for instance after
    // the user went on to new products in the form.
    if (!jae.isOpen() || jae.isEmpty() || jae.editing() ||
        !db::sameStoredValue(jae.value(f("JAEPUMCOUNT")), key))
        return;
    // Asks only whether the row still exists. If not, it is dropped from the list; if so, its
    // values are read again.
    if (jae.connection()
            ->select(QStringLiteral("SELECT 1 FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key})
            .rows.empty())
        jae.forgetCurrentRow();
    else
        jae.refreshRow();
}
}  // namespace

void registerNewProduct(QWidget* parent) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae->isOpen()) jae->open();
    // Inserted before the form is built, so the constructor fills the fields from the new row.
    jae->insert();
    showForm(std::make_unique<TJaePum_Form>(parent));
}

void changeCurrentProduct(QWidget* parent) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    if (!jae->isOpen() || jae->isEmpty()) return;
    // Kept as a value because the data set may stand on another row when the form closes;
    // showStoredRow compares against it.
    const QVariant key = jae->value(f("JAEPUMCOUNT"));
    auto form = std::make_unique<TJaePum_Form>(parent);
    // l_PM and l_GG hold the name and size from before editing. saveRow compares them with the new
    // ones to decide whether slip lines must follow, so they are set before the form is shown.
    form->ui->l_PM->setText(jae->text(f("JAEPUMNAME")));
    form->ui->l_GG->setText(jae->text(f("GUGAEK")));
    form->ui->l_BL->setText(jae->text(f("JAEGUBUNK1_S")));
    form->ui->Label10->setText(TJaePum_Form::kEditTitle);
    showForm(std::move(form));
    showStoredRow(*jae, key);
}

void registerProductFromSlip(QWidget* parent, const QString& typedName) {
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    ProductQuery q;
    // Narrows the shared data set to one fixed key, so the product table is not loaded just to add
    // a row. Whatever Jae_Q1 listed before is replaced.
    q.where = QStringLiteral("JAEPUMCOUNT = -1234");
    q.orderBy = QStringLiteral("JAEPUMNAME,GUGAEK,JAEGUBUNK1");
    openProductQuery(*DM1->pFIBDatabase1, *jae, q);
    jae->insert();
    // Set before the form is built, so the name typed on the slip is already in its field. Label10
    // is not given kEditTitle, so saving leaves slip lines alone.
    jae->setValue(f("JAEPUMNAME"), typedName);
    auto form = std::make_unique<TJaePum_Form>(parent);
    form->setWindowTitle(TJaePum_Form::kSlipCaption);
    showForm(std::move(form));
}

}  // namespace vimbo::products
