/*
 * Offers bulk changes over the customer table, one kind of change to a tab. The price, VAT and
 * address buttons hand a kind, a value and their success texts to run, which applies the change to
 * the shared Go_Query1 dataset and closes the window only when it went through. An error or an
 * empty customer table leaves the window open. The column-widening button takes another path: it
 * closes the window first and then calls a function the customer hub may hold.
 */
#include "customers/windows/bulkeditform.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/dberror.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "customers/bulkedit.h"
#include "customers/customerhub.h"
#include "customers/customerrecord.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"

namespace vimbo::customers {

namespace {

using ui::hoverButton;

QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// One tab: an optional labelled combo, the buttons and the notes.
QWidget* tab(QTabWidget* pages, const char* name, const QString& title, QComboBox* combo,
             const QString& comboLabel, const QList<QPushButton*>& buttons,
             const QStringList& notes) {
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(page);
    // Combo and buttons arrive as children of the dialog. Joining the page's layout makes them
    // children of the page, so they show and hide with its tab. A null combo leaves out the whole
    // labelled row.
    if (combo) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(comboLabel, page));
        h->addWidget(combo, 1);
        v->addLayout(h);
    }
    for (QPushButton* b : buttons) v->addWidget(b);
    for (const QString& n : notes) v->addWidget(note(page, n));
    v->addStretch();
    pages->addTab(page, title);
    return page;
}

}  // namespace

TGoGaek_ADD_JR_Form::TGoGaek_ADD_JR_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GoGaek_ADD_JR_Form"));
    const QString caption = QStringLiteral("거래처(업체) 자료 전체 일괄수정 정리");
    setWindowTitle(caption);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("RzPanel1"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QHBoxLayout(header);
    auto* heading = new QLabel(caption, header);
    heading->setObjectName(QStringLiteral("RzLabel_Top_1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    RzBitBtn5 = hoverButton(header, "RzBitBtn5", QStringLiteral("닫기[F12]"));
    hl->addWidget(heading);
    hl->addStretch();
    hl->addWidget(RzBitBtn5);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->addItems(priceLevels());
    RzComboBox1->setCurrentIndex(0);
    RzComboBox2 = new QComboBox(this);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    RzComboBox2->addItems(vatModes());
    // Chosen by text, so the default does not depend on the order of vatModes(). If the list lacks
    // this text, the combo keeps the item it already had.
    RzComboBox2->setCurrentText(QStringLiteral("세포함"));
    RzBitBtn1 = hoverButton(this, "RzBitBtn1", QStringLiteral("거래처 가격등급 일괄저장"));
    bt_PS = hoverButton(this, "bt_PS", QStringLiteral("사업장주소==>업체주소 복사"));
    RzBitBtn2 = hoverButton(this, "RzBitBtn2", QStringLiteral("업체주소==>사업장주소 복사"));
    RzBitBtn3 = hoverButton(this, "RzBitBtn3", QStringLiteral("자료의 저장공간을 길게조정"));
    RzBitBtn4 = hoverButton(this, "RzBitBtn4", QStringLiteral("거래처 부과세 일괄저장"));
    const QStringList warning = {
        QStringLiteral("전체 거래처의 가격등급을 일괄로 수정합니다."),
        QStringLiteral("(주의 - 등급적용을 하시후에는 다시 원상태가 불가합니다.)")};
    // The tabs are built after the combos and buttons, because tab() only arranges widgets that
    // already exist.
    tab(RzPageControl1, "TabSheet1", QStringLiteral("가격등급"), RzComboBox1,
        QStringLiteral("단가적용"), {RzBitBtn1}, warning);
    tab(RzPageControl1, "TabSheet2", QStringLiteral("주소부분"), nullptr, QString(),
        {bt_PS, RzBitBtn2},
        {QStringLiteral("거래처의 사업장주소 자료를 업체주소부분에 복사하는 기능입니다."),
         QStringLiteral("(단, 업체주소부분에 자료가 있을시에는 적용이 안됍니다.)")});
    tab(RzPageControl1, "TabSheet3", QStringLiteral("거래처명 길이조정"), nullptr, QString(),
        {RzBitBtn3},
        {QStringLiteral("전체 거래처명 및 기타항목명 길이를 조정하여 크게 설정합니다."),
         QStringLiteral("(알림 - 거래처상호명/ 상품명 등등 길게 입력할수 있게 조정함.")});
    tab(RzPageControl1, "TabSheet4", QStringLiteral("부가세수정"), RzComboBox2,
        QStringLiteral("부가세"), {RzBitBtn4}, warning);
    // The window opens on the last tab: with four tabs the index is 3, the VAT page.
    RzPageControl1->setCurrentIndex(RzPageControl1->count() - 1);

    auto* v = new QVBoxLayout(this);
    v->addWidget(header);
    v->addWidget(RzPageControl1, 1);

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] { RzBitBtn3Click(); });
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { RzBitBtn4Click(); });
    connect(RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    connect(bt_PS, &QPushButton::clicked, this, [this] { bt_PSClick(); });
    resize(460, 300);
}

// Shared path of the four data changes. DM1 must exist, and kind must be the number of a BulkEdit
// value, because it is cast back without a check. The texts done and caption are used only on
// success.
void TGoGaek_ADD_JR_Form::run(int kind, const QString& value, const QString& done,
                              const QString& caption) {
    int changed = 0;
    try {
        changed = runBulkEdit(*DM1->dataset(QStringLiteral("Go_Query1")), BulkEdit(kind), value);
    } catch (const db::DbError& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
        return;
    }
    // Only a negative result means there are no customers. A result of 0, where no record needed
    // the change, still counts as success, shows the done text and closes the window.
    if (changed < 0) {
        ui::showMessage(QStringLiteral("[업체자료없음] 거래처의 자료가 없습니다..."),
                        QStringLiteral("자료없음"));
        return;
    }
    ui::showMessage(done, caption);
    accept();
}

// The value passed on is the combo's displayed text, not its index, so the texts of priceLevels()
// are what the bulk edit receives.
void TGoGaek_ADD_JR_Form::RzBitBtn1Click() {
    run(int(BulkEdit::PriceLevel), RzComboBox1->currentText(),
        QStringLiteral("[업체자료 일괄수정완료] 거래처의 가격등급 자료를 일괄 수정완료했습니다.."),
        QStringLiteral("저장완료"));
}

void TGoGaek_ADD_JR_Form::RzBitBtn4Click() {
    run(int(BulkEdit::VatMode), RzComboBox2->currentText(),
        QStringLiteral("[업체자료 일괄수정완료] 거래처의 부가세 자료를 일괄 수정완료했습니다.."),
        QStringLiteral("저장완료"));
}

// The address copies take no value from the window; the kind alone decides the direction. This one
// and RzBitBtn2Click are opposites, so swapping their kinds would copy the wrong way.
void TGoGaek_ADD_JR_Form::bt_PSClick() {
    run(int(BulkEdit::BusinessToMailing), QString(),
        QStringLiteral("[업체 주소록 복사 완료] 거래처의 사업장 주소자료를 업체주소부분에 복사가 "
                       "완료했습니다..."),
        QStringLiteral("처리완료"));
}

void TGoGaek_ADD_JR_Form::RzBitBtn2Click() {
    run(int(BulkEdit::MailingToBusiness), QString(),
        QStringLiteral(
            "[업체 주소록 복사 완료] 업체의 주소자료를 사업장주소부분에 복사가 완료했습니다..."),
        QStringLiteral("처리완료"));
}

void TGoGaek_ADD_JR_Form::RzBitBtn3Click() {
    // Closes the window before the widening starts, so it does not stay open over the schema work.
    // Nothing after this line uses a member of the dialog.
    accept();
    // The widening belongs to the run-time schema upgrade; the main window hands it over.
    if (customerHub().widenTextColumns)
        customerHub().widenTextColumns();
    else
        ui::showMessage(QStringLiteral("[준비중] 저장공간 조정 기능은 아직 사용할 수 없습니다."),
                        QStringLiteral("준비중"));
}

void TGoGaek_ADD_JR_Form::RzBitBtn5Click() { reject(); }

void TGoGaek_ADD_JR_Form::keyPressEvent(QKeyEvent* event) {
    // Only F12 without Shift, Ctrl or Alt closes here. Other keys go on to QDialog, which handles
    // Esc as a reject.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        RzBitBtn5Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo::customers
