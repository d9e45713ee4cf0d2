/*
 * Provides the windows that maintain a product's categories, groupings and suppliers, and one that
 * renames warehouses. The three lists share ProductListForm and differ only in what their
 * constructors pass; the warehouse window binds its own grid and edit box to a dataset shared
 * through DM1. The create functions at the end read the data anew before building a window. Save
 * errors are shown here and not passed on, and closing ends a pending edit, so the datasets are
 * not left in edit mode.
 */
#include "products/windows/productlistforms.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/formkit.h"
#include "core/ui/namedwidgets.h"
#include "core/ui/windowshell.h"
#include "products/productlists.h"

namespace vimbo::products {

namespace {

// The button handlers catch and report here, because Qt does not support exceptions that leave a
// slot.
void report(const std::exception& e) {
    ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
}

using ui::label;
using ui::commandButton;

// True for the key without Shift, Ctrl or Alt. Other modifiers, such as the keypad flag, do not
// matter.
bool plainKey(QKeyEvent* e, int key) {
    return e->key() == key &&
           !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// ---------------------------------------------------------------------------

ProductListForm::ProductListForm(const customers::CodeTable& list, const QString& formName,
                                 const QString& caption, const QString& nameTitle,
                                 bool keepsGridLayout, QWidget* parent)
    : OrderedCodeTableForm(list, formName, caption, caption, nameTitle, parent, false,
                           keepsGridLayout) {}

ProductListForm::~ProductListForm() = default;

// Gives no result: after a failure the row is still being edited, and done() reads that from
// ds_->editing().
void ProductListForm::RzBitBtn4Click() {
    try {
        saveListRow(*ds_, table_);
    } catch (const std::exception& e) {
        report(e);
    }
}

// Runs for every way of closing. Answering no drops the edit, just as a failed save does.
void ProductListForm::done(int result) {
    if (ds_->editing()) {
        if (ui::askToSave()) RzBitBtn4Click();
        // A refused or failed save is dropped: the window closes either way.
        if (ds_->editing()) ds_->cancel();
    }
    QDialog::done(result);
}

// This class and the next two only choose the list, the object name, the titles and whether the
// grid layout is kept; saving and closing are in ProductListForm.
TJaePum_BuLu_Form::TJaePum_BuLu_Form(QWidget* parent)
    : ProductListForm(categoryList(), QStringLiteral("JaePum_BuLu_Form"),
                      QStringLiteral("제품[상품] 분류"), QStringLiteral("품목분류명"), true, parent) {
}

TJaePum_BuLu_2_Form::TJaePum_BuLu_2_Form(QWidget* parent)
    : ProductListForm(groupingList(), QStringLiteral("JaePum_BuLu_2_Form"),
                      QStringLiteral("제품[상품] 구분부분"), QStringLiteral("상품구분"), true,
                      parent) {}

// Unlike the other two lists, this one passes false for keepsGridLayout.
TJaePum_GuIbChu_Form::TJaePum_GuIbChu_Form(QWidget* parent)
    : ProductListForm(supplierList(), QStringLiteral("JaePum_GuIbChu_Form"),
                      QStringLiteral("제품[상품] 구입처"), QStringLiteral("주구입명"), false,
                      parent) {}

// ---------------------------------------------------------------------------

TJaePum_In_ChangGo_Form::TJaePum_In_ChangGo_Form(QWidget* parent) : QDialog(parent) {
    const QString form = QStringLiteral("JaePum_In_ChangGo_Form");
    setObjectName(form);
    setWindowTitle(QStringLiteral("재품[상품] 창고구분"));
    // The dataset belongs to DM1 and outlives this window, so it is opened only if still closed,
    // and an edit must not be left pending in it.
    ds_ = DM1->dataset(QStringLiteral("Jae_Jaego_Name_Query1"));
    if (!ds_->isOpen()) ds_->open();
    binder_ = new ui::FieldBinder(ds_, this);

    const customers::HeadingBand band = customers::headingBand(this, windowTitle());
    QFrame* header = band.frame;
    RzBitBtn6 = band.close;

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    ui::bindGrid(grid, ds_,
                        {QStringLiteral("JAE_N_COUNT"), QStringLiteral("JAEGO_JANGSO_NAME")},
                        {QStringLiteral("창고-No"), QStringLiteral("창고명")});
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* fields = new QGridLayout;
    QLabel* numberLabel = label(this, "RzLabel1", QStringLiteral("창고_No"));
    // The number is a label, so it can be seen but not typed over; showNumber below keeps it in
    // step with the current row.
    RzDBText1 = label(this, "RzDBText1", QString());
    RzDBEdit1 = new QLineEdit(this);
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    QLabel* nameLabel = label(this, "RzLabel2", QStringLiteral("창 고 명"));
    fields->addWidget(numberLabel, 0, 0);
    fields->addWidget(RzDBText1, 0, 1);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(RzDBEdit1, 1, 1);
    binder_->bindText(RzDBEdit1, QStringLiteral("JAEGO_JANGSO_NAME"));
    for (QLabel* l : {numberLabel, nameLabel}) ui::enableCaptionEditing(l);
    // A row being inserted into an empty table counts as current too, hence the test of editing().
    // A closed dataset is not read, and the label is then blank.
    auto showNumber = [this] {
        RzDBText1->setText(ds_->isOpen() && (!ds_->isEmpty() || ds_->editing())
                               ? ds_->text(QStringLiteral("JAE_N_COUNT"))
                               : QString());
    };
    // Passing this as the context ends the connection with the window, while the dataset lives on.
    connect(ds_, &db::Dataset::currentChanged, this, showNumber);
    // The signal tells only of later changes, so the first row has to be shown by hand.
    showNumber();

    auto* buttons = new QHBoxLayout;
    RzBitBtn2 = commandButton(this, "RzBitBtn2", QStringLiteral("수정[F3]"));
    RzBitBtn4 = commandButton(this, "RzBitBtn4", QStringLiteral("저장[F5]"));
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn4);

    auto* v = new QVBoxLayout(this);
    v->addWidget(header);
    v->addWidget(grid, 1);
    v->addLayout(fields);
    v->addLayout(buttons);

    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
    connect(RzBitBtn6, &QPushButton::clicked, this, [this] { RzBitBtn6Click(); });
    resize(360, 420);
}

// With no row there is nothing to rename, and the press is ignored; this window offers no way to
// add one.
void TJaePum_In_ChangGo_Form::RzBitBtn2Click() {
    try {
        if (ds_->isEmpty() && !ds_->editing()) return;
        ds_->edit();
        RzDBEdit1->setFocus();
    } catch (const std::exception& e) {
        report(e);
    }
}

// Does nothing outside an edit, and lets no standard exception out, so done() can call it
// unconditionally.
void TJaePum_In_ChangGo_Form::RzBitBtn4Click() {
    try {
        if (ds_->editing()) ds_->post();
    } catch (const std::exception& e) {
        report(e);
    }
}

// Goes through done(), so closing saves a pending name without asking, unlike the three lists
// above.
void TJaePum_In_ChangGo_Form::RzBitBtn6Click() { reject(); }

// The order matters: the edit is posted, or cancelled if that failed, before the warehouses are
// read again. A failed reopening is reported, but the window still closes.
void TJaePum_In_ChangGo_Form::done(int result) {
    RzBitBtn4Click();
    if (ds_->editing()) ds_->cancel();  // the save failed and said so
    try {
        // Every window that shows warehouse names sees the new ones.
        reopenWarehouses();
    } catch (const std::exception& e) {
        report(e);
    }
    QDialog::done(result);
}

void TJaePum_In_ChangGo_Form::keyPressEvent(QKeyEvent* event) {
    if (plainKey(event, Qt::Key_F12)) {
        RzBitBtn6Click();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc closes as "닫기[F12]" does
}

// ---------------------------------------------------------------------------

QDialog* createCategoryListWindow(QWidget* parent) {
    // Read before the form is built, so that it binds to fresh rows. An error here goes to the
    // caller, and no window is created; the other create functions work the same way.
    reopenList(categoryList());
    return new TJaePum_BuLu_Form(parent);
}

QDialog* createSupplierListWindow(QWidget* parent) {
    reopenList(supplierList());
    return new TJaePum_GuIbChu_Form(parent);
}

QDialog* createGroupingListWindow(QWidget* parent) {
    reopenList(groupingList());
    return new TJaePum_BuLu_2_Form(parent);
}

QDialog* createWarehouseNameWindow(QWidget* parent) {
    // Comes before the constructor, which by itself would open the dataset only when closed and
    // could show old names.
    reopenWarehouses();
    return new TJaePum_In_ChangGo_Form(parent);
}

}  // namespace vimbo::products
