/*
 * Works out a unit price from a price grade of the current product and a percentage. The grade
 * combo picks a product column, its value is kept in gradePrice_, and recompute combines that with
 * the typed rate into result_, which price() gives the opener after OK. Program writes to the
 * combo and the rate field are wrapped in quiet_, so that their change signals do not recompute
 * halfway. The product dataset Jae_Q1 has to be opened on the wanted product before the dialog is
 * built, as the constructor already reads a price from it.
 */
#include "sales/windows/panmaeindangaform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/ui/captions.h"
#include "core/ui/theme.h"
#include "core/ui/formkit.h"
#include "core/ui/typedfigure.h"
#include "sales/pricechoice.h"

namespace vimbo::sales {

const QString TPanMae_IN_DanGa_Form::kCaption = QStringLiteral("수동단가 적용");

namespace {

const QString kNumberFormat = QStringLiteral(",0.##;-,0.##");

QString shown(double v) { return fmt::formatFloat(v, kNumberFormat); }

double typed(const QLineEdit* e) {
    QString t = e->text();
    t.remove(QLatin1Char(','));
    return t.trimmed().toDouble();
}

db::Dataset* products() { return DM1 ? DM1->dataset(QStringLiteral("Jae_Q1")) : nullptr; }

// A missing dataset, row or column gives 0 instead of an error, so the dialog then works with a
// price of 0.
double productValue(const QString& column) {
    db::Dataset* jae = products();
    if (!jae || !jae->isOpen() || jae->isEmpty() || !jae->hasField(column)) return 0;
    return jae->value(column).toDouble();
}

}  // namespace

TPanMae_IN_DanGa_Form::TPanMae_IN_DanGa_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_IN_DanGa_Form"));
    setWindowTitle(kCaption);
    auto* top = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("수동으로 단가 할인률 적용부분"), this);
    title->setObjectName(QStringLiteral("RzLabel1"));
    RzBitBtn3 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    strip->addWidget(title, 1);
    strip->addWidget(RzBitBtn3);
    top->addLayout(strip);

    auto* grid = new QGridLayout;
    // Puts a caption into the first grid column and records it in labels. That list tells
    // eventFilter which labels react to a double click; the title and the percent sign are not in
    // it.
    auto label = [&](const char* name, const QString& text, int row) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0);
        labels << l;
    };
    label("Label1", QStringLiteral("거래처 가격등급"), 0);
    label("Label2", QStringLiteral("제품(상품) 단가"), 1);
    label("Label3", QStringLiteral("적용 할인률 % "), 2);
    label("Label4", QStringLiteral("적용 산출 금액"), 3);
    RzComboBox2 = new ui::DropDownComboBox(this);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    RzComboBox2->addItems({QStringLiteral("매출단가적용"), QStringLiteral("A_단가 적용"),
                           QStringLiteral("B_단가 적용"), QStringLiteral("C_단가 적용"),
                           QStringLiteral("소매단가적용")});
    Jae_RzNumericEdit1 = new QLineEdit(this);
    Jae_RzNumericEdit1->setObjectName(QStringLiteral("Jae_RzNumericEdit1"));
    Jae_RzNumericEdit1->setReadOnly(true);
    CurrencyEdit3 = new QLineEdit(this);
    CurrencyEdit3->setObjectName(QStringLiteral("CurrencyEdit3"));
    ui::takeFiguresOnly({CurrencyEdit3}, Measure::Percent);
    RzNumericEdit1 = new QLineEdit(this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzNumericEdit1->setReadOnly(true);
    QPalette red = RzNumericEdit1->palette();
    red.setColor(QPalette::Text, QColor(0x80, 0, 0));
    RzNumericEdit1->setPalette(red);
    QFont bold = RzNumericEdit1->font();
    bold.setBold(true);
    RzNumericEdit1->setFont(bold);
    for (QLineEdit* e : {Jae_RzNumericEdit1, CurrencyEdit3, RzNumericEdit1})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(RzComboBox2, 0, 1);
    grid->addWidget(Jae_RzNumericEdit1, 1, 1);
    grid->addWidget(CurrencyEdit3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 2, 2);
    grid->addWidget(RzNumericEdit1, 3, 1);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(QStringLiteral("확인[F9]"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("취소[F12]"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3}) b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    top->addLayout(buttons);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_IN_DanGa_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_IN_DanGa_Form::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_IN_DanGa_Form::RzBitBtn2Click);
    connect(RzComboBox2, &ui::DropDownComboBox::dropDown, this,
            &TPanMae_IN_DanGa_Form::RzComboBox2DropDown);
    connect(RzComboBox2, &QComboBox::currentIndexChanged, this,
            &TPanMae_IN_DanGa_Form::RzComboBox2Change);
    // textChanged also fires for setText from code, hence the test of quiet_.
    connect(CurrencyEdit3, &QLineEdit::textChanged, this, [this] {
        if (!quiet_) recompute();
    });
    // Reaches the children that exist at this moment, so it has to follow the building of the
    // controls. A widget added later would need the filter installed on it separately.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    // The combo's change signal is already connected here, and quiet_ keeps this first selection
    // from running the change handler.
    quiet_ = true;
    RzComboBox2->setCurrentIndex(0);
    quiet_ = false;
    // The opening price comes from the sales-price column, matching the first entry of the combo.
    // The result shows 0 until activation puts in a rate.
    gradePrice_ = productValue(QStringLiteral("MAECHULDANGA"));
    Jae_RzNumericEdit1->setText(shown(gradePrice_));
    RzNumericEdit1->setText(shown(0));
}

TPanMae_IN_DanGa_Form::~TPanMae_IN_DanGa_Form() = default;

// Runs at each activation of the window, and the rate goes back to 100 each time. The recompute is
// called directly because setText sends no signal when the field already reads 100.
void TPanMae_IN_DanGa_Form::FormActivate() {
    quiet_ = true;
    CurrencyEdit3->setText(QStringLiteral("100"));
    quiet_ = false;
    recompute();
}

// Reads the grade names again each time the list is opened, so renamed grades appear without
// reopening the dialog. The selection returns to the first name.
void TPanMae_IN_DanGa_Form::RzComboBox2DropDown() {
    if (!DM1) return;
    QStringList names;
    for (const db::Row& r :
         DM1->pFIBDatabase1->select(QStringLiteral("SELECT DANGA_NAME FROM GO_DANGA")).rows)
        names << r.at(0).toString();
    // Clearing and refilling would fire several index changes; they are held back and followed by
    // one explicit call once the list is complete.
    quiet_ = true;
    RzComboBox2->clear();
    RzComboBox2->addItems(names);
    RzComboBox2->setCurrentIndex(names.isEmpty() ? -1 : 0);
    quiet_ = false;
    RzComboBox2Change();
}

void TPanMae_IN_DanGa_Form::RzComboBox2Change() {
    if (quiet_) return;
    // The position, not the name, chooses the column.
    if (const auto column = gradeColumn(RzComboBox2->currentIndex())) {
        // When the position has no column, this is skipped and the earlier price stays in force
        // for the recompute.
        gradePrice_ = productValue(*column);
        Jae_RzNumericEdit1->setText(shown(gradePrice_));
    }
    recompute();
}

// When gradeResult gives no value, both result_ and the shown figure keep their last state, so
// what OK hands over still matches what is on screen.
void TPanMae_IN_DanGa_Form::recompute() {
    if (const auto r = gradeResult(gradePrice_, typed(CurrencyEdit3))) {
        result_ = *r;
        RzNumericEdit1->setText(shown(result_));
    }
}

double TPanMae_IN_DanGa_Form::price() const { return result_; }

void TPanMae_IN_DanGa_Form::RzBitBtn1Click() { accept(); }

void TPanMae_IN_DanGa_Form::RzBitBtn2Click() { reject(); }

// Catches the activation before passing it on, which is how FormActivate gets called without a
// signal.
bool TPanMae_IN_DanGa_Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(e);
}

// Sees the events of the child widgets before they do. A double click on a field caption opens the
// caption editor of the main form, and the label takes the new text when that reports success.
bool TPanMae_IN_DanGa_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* l = qobject_cast<QLabel*>(watched); l && labels.contains(l)) {
            if (Main_Form && Main_Form->Caption_Button1Click(l))
                l->setText(Main_Form->Caption_Edit_Result);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Combinations with Shift, Ctrl or Alt are left to the focused control, so selecting text
        // with the keyboard still works.
        if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return QDialog::eventFilter(watched, event);
        switch (k->key()) {
            case Qt::Key_Down:
                // Taking the arrow keys here moves the focus through the fields and keeps Down and
                // Up from changing the grade in the combo.
                focusNextChild();
                return true;
            case Qt::Key_Up:
                focusPreviousChild();
                return true;
            case Qt::Key_F9:
                RzBitBtn1Click();
                return true;
            case Qt::Key_F12:
                RzBitBtn2Click();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::sales
