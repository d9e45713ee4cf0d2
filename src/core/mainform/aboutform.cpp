/*
 * Builds an information dialog wholly in its constructor: labels made of fixed text, the version
 * passed in and two built-in settings, stacked above a close button. It keeps no state beyond its
 * widgets. The button and a plain F12 both end in accept().
 */
#include "core/mainform/aboutform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/builtinsettings.h"

namespace vimbo {

namespace {
// The parent owns the label. Word wrap lets the long notices break at the window's width instead
// of stretching it.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}
}  // namespace

TAbort_Form::TAbort_Form(const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Abort_Form"));
    setWindowTitle(QStringLiteral("프로그램 제품정보"));
    auto* box = new QVBoxLayout(this);
    RzLabel1 = label(this, "RzLabel1",
                     QStringLiteral("Vimbo 22\n판매·구매·재고·미수금·세금계산서 관리 프로그램"));
    // The heading scales the label's own font rather than naming a size, so it follows the user's
    // setting: 10 points become 13.
    QFont big = RzLabel1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    RzLabel1->setFont(big);
    RzLabel2 = label(this, "RzLabel2",
                     QStringLiteral("이 프로그램은 저작권법의 보호를 받습니다.\n"
                                    "허락 없이 프로그램의 전부 또는 일부를 복제하거나 "
                                    "배포할 수 없습니다."));
    L_Ver = label(this, "L_Ver", version);
    RzLabel3 = label(this, "RzLabel3",
                     QStringLiteral("고객지원 : %1")
                         .arg(builtinSetting(QStringLiteral("MAKER_SUPPORT_PHONE"))));
    RzLabel4 = label(this, "RzLabel4",
                     QStringLiteral("홈페이지 : %1")
                         .arg(builtinSetting(QStringLiteral("MAKER_HOME_PAGE"))));
    // The address can be copied into a browser.
    RzLabel4->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    RzBitBtn1 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // Buttons in a dialog are auto-default. Without this the only button would become the default
    // one and Enter would press it.
    RzBitBtn1->setAutoDefault(false);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    box->addWidget(RzLabel1);
    box->addWidget(RzLabel2);
    box->addWidget(line);
    box->addWidget(L_Ver);
    box->addWidget(RzLabel3);
    box->addWidget(RzLabel4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    box->addLayout(buttons);
    setMinimumWidth(420);
}

void TAbort_Form::keyPressEvent(QKeyEvent* event) {
    // F12 together with Shift, Ctrl or Alt does not close the window; it goes on to QDialog like
    // other keys, which is also where Escape is handled.
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vimbo
