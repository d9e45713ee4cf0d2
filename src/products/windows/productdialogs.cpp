/*
 * Edits one product's storage location in a modal box, and shows a modal warning about short
 * stock. The location box keeps the value it was opened with and hands it to the save, so a change
 * stored meanwhile from another PC is noticed, and the box then takes that value as its new base.
 * Pressing the button and closing the window both end in done(), which asks about unsaved text
 * only while no save has succeeded. Free functions build, run and free both windows.
 */
#include "products/windows/productdialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/ui/windowshell.h"
#include "products/productpicks.h"

namespace vimbo::products {

namespace {
const QString kKey = QStringLiteral("JAEPUMCOUNT");
const QString kLocation = QStringLiteral("BOGUANWICHI");
}  // namespace

// asRead_ keeps the QVariant itself, because the box's text cannot tell a NULL location from an
// empty one.
TJP_BOGUANWICHI_fm::TJP_BOGUANWICHI_fm(int productKey, const QVariant& location,
                                       db::Dataset* products, QWidget* parent)
    : QDialog(parent), key_(productKey), products_(products), asRead_(location) {
    setObjectName(QStringLiteral("JP_BOGUANWICHI_fm"));
    setWindowTitle(QStringLiteral("보관위치"));
    auto* label = new QLabel(QStringLiteral("보관위치"), this);
    label->setObjectName(QStringLiteral("Label1"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setMaxLength(30);
    RzEdit1->setText(location.toString());
    RzBitBtn1 = new QPushButton(QStringLiteral("저장후 닫기"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // A QDialog otherwise makes its buttons auto-default, and Enter in the text would save and
    // close.
    RzBitBtn1->setAutoDefault(false);
    ui::installHoverEmphasis(RzBitBtn1, true);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(RzEdit1, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(RzBitBtn1, 0, Qt::AlignRight);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    resize(360, 110);
}

TJP_BOGUANWICHI_fm::~TJP_BOGUANWICHI_fm() = default;

void TJP_BOGUANWICHI_fm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RzEdit1->setFocus();
    // With the cursor at the end and nothing selected, typing adds to the location instead of
    // replacing it.
    RzEdit1->deselect();
    RzEdit1->setCursorPosition(int(RzEdit1->text().size()));
}

// True only when the location was stored and the list reopened. The Error thrown for a deleted
// product lands in the handler below, so it is shown like a database failure and the window stays
// open.
bool TJP_BOGUANWICHI_fm::save() {
    try {
        if (!saveStorageLocation(*DM1->pFIBDatabase1, key_, RzEdit1->text(), asRead_))
            throw Error(QStringLiteral(
                "[ 자료없음 ] 다른 곳에서 삭제된 제품(상품)입니다. 목록을 다시 불러오시기 바랍니다."));
        // Set before the reopen, because the location is stored by now: if reopen() throws, done()
        // does not ask about it again.
        saved_ = true;
        if (products_ && products_->isOpen()) products_->reopen();
        return true;
    } catch (const db::ChangedSinceReadError& refusal) {
        // Another PC stored another location: the box shows it before any
        // further press, which then writes what the box holds.
        if (const auto stored = refusal.storedValue(QStringLiteral("BOGUANWICHI"))) {
            // With "A-1" read, "B-2" stored elsewhere and "C-3" typed, the box now shows "B-2",
            // and the next save is checked against "B-2".
            asRead_ = *stored;
            RzEdit1->setText(stored->toString());
        }
        if (products_ && products_->isOpen()) products_->takeStoredValues(refusal);
        ui::showError(refusal, QStringLiteral("저장오류"), ui::Icon::Error);
    } catch (const Error& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
    }
    return false;
}

void TJP_BOGUANWICHI_fm::RzBitBtn1Click() {
    // accept() runs done(), which sees saved_ and closes without asking.
    if (save()) accept();
}

// Esc and the title-bar close come through here too. The text is compared with what the database
// holds now; if that read fails, the stored text counts as empty, so only a non-empty box brings
// the question. Returning before QDialog::done() keeps the window open.
void TJP_BOGUANWICHI_fm::done(int result) {
    if (!saved_) {
        QString stored;
        try {
            stored = storedStorageLocation(*DM1->pFIBDatabase1, key_);
        } catch (const std::exception&) {
            stored = QString();
        }
        if (RzEdit1->text() != stored && ui::askToSave() && !save())
            return;  // the save failed: the text stays for another try
    }
    QDialog::done(result);
}

void editStorageLocation(QWidget* parent, db::Dataset* products, const QString& caption) {
    if (!products || !products->isOpen() || products->isEmpty()) return;
    auto editor = std::make_unique<TJP_BOGUANWICHI_fm>(
        products->integer(kKey), products->value(kLocation), products, parent);
    ui::prepareWindow(editor.get());
    if (!caption.isEmpty()) editor->setWindowTitle(caption);
    editor->exec();
}

// ---------------------------------------------------------------------------

TJaePum_Message_Form::TJaePum_Message_Form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("JaePum_Message_Form"));
    setWindowTitle(QStringLiteral("경고메세지"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    Label1 = new QLabel(QStringLiteral("[재고부족 경고] 현재재고가 마이너스(-) 입니다."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: #800000;"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(
        QStringLiteral("(경고메세지를 안보이게 하려면 환경설정에서 조정하시면됩니다.)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    RzBitBtn1 = new QPushButton(QStringLiteral("확   인"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    ui::installHoverEmphasis(RzBitBtn1, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 14);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addSpacing(8);
    v->addWidget(RzBitBtn1, 0, Qt::AlignCenter);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // The window follows its contents, so a longer text put into Label1 by the caller still fits.
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a single, fixed border
}

TJaePum_Message_Form::~TJaePum_Message_Form() = default;

// stockWarningDue() alone decides; when it says no, there is neither beep nor window. The beep
// comes first because exec() blocks until the box is closed.
bool warnOfShortStock(QWidget* parent, double stock, bool beep, const QString& text) {
    if (!stockWarningDue(stock)) return false;
    if (beep) QApplication::beep();
    auto box = std::make_unique<TJaePum_Message_Form>(parent);
    ui::prepareWindow(box.get());
    if (!text.isEmpty()) box->Label1->setText(text);
    box->exec();
    return true;
}

}  // namespace vimbo::products
