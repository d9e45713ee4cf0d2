/*
 * Edits the caption of one label and stores it in the user's caption file, with the window as
 * section and the label as key. The registered factory fills the edit field and two hidden labels
 * that carry section and key; the save reads them back, writes the file, hands the text to the
 * main window and accepts. F12 and both close buttons reject and leave the file alone. The event
 * filter adds saving by Enter and the hover look of the buttons.
 */
#include "core/mainform/captionform.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/captions.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"

namespace vimbo {

namespace {

// Looks at Shift, Ctrl and Alt only; the keypad modifier does not count.
bool plainKey(const QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void emphasise(QPushButton* b, bool on) {
    QFont f = b->font();
    f.setBold(on);
    b->setFont(f);
    QPalette p = b->palette();
    // The normal colour is read from the window's palette and not fixed, so the button returns to
    // the text colour of the current theme.
    p.setColor(QPalette::ButtonText,
               on ? QColor(Qt::blue) : b->window()->palette().color(QPalette::WindowText));
    b->setPalette(p);
}

}  // namespace

TCaption_Form::TCaption_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Caption_Form"));
    setWindowTitle(QStringLiteral("Caption_수정"));
    auto* v = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    header->addStretch();
    header->addWidget(RzBitBtn6);
    v->addLayout(header);

    // These two labels are never shown. They carry the section and the key from the factory to the
    // save.
    Form_RzLabel1 = new QLabel(this);
    Form_RzLabel1->setObjectName(QStringLiteral("Form_RzLabel1"));
    Form_RzLabel1->hide();
    Label_Captin_RzLabel1 = new QLabel(this);
    Label_Captin_RzLabel1->setObjectName(QStringLiteral("Label_Captin_RzLabel1"));
    Label_Captin_RzLabel1->hide();

    auto* row = new QHBoxLayout;
    RzLabel1 = new QLabel(QStringLiteral("Caption명"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    Caption_RzEdit1 = new QLineEdit(this);
    Caption_RzEdit1->setObjectName(QStringLiteral("Caption_RzEdit1"));
    row->addWidget(RzLabel1);
    row->addWidget(Caption_RzEdit1, 1);
    v->addLayout(row);

    auto* buttons = new QHBoxLayout;
    Save_Append_RzBitBtn1 = new QPushButton(QStringLiteral("저장/확인"), this);
    Save_Append_RzBitBtn1->setObjectName(QStringLiteral("Save_Append_RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("취소/닫기"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    buttons->addStretch();
    buttons->addWidget(Save_Append_RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    v->addLayout(buttons);
    for (QPushButton* b : {RzBitBtn6, Save_Append_RzBitBtn1, RzBitBtn2}) {
        // With auto-default left on, Enter in the field could also press a button; eventFilter()
        // handles that key itself.
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    Caption_RzEdit1->installEventFilter(this);

    connect(Save_Append_RzBitBtn1, &QPushButton::clicked, this,
            &TCaption_Form::Save_Append_RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 120);
}

void TCaption_Form::Save_Append_RzBitBtn1Click() {
    const QString text = Caption_RzEdit1->text();
    // Labels of the customer window shown inside the main window belong to
    // that window in both of its modes.
    QString section = Form_RzLabel1->text();
    // A label of the main window belongs to the sub-screen while one is open. With "Main_Form" and
    // the sub-screen "Main_JunPu_Form" the section becomes "Main_GoGaek_Form"; with no sub-screen
    // it stays "Main_Form".
    if (section == QLatin1String("Main_Form") && !Sub_Screen_Name.isEmpty())
        section = Sub_Screen_Name == QLatin1String("Main_JunPu_Form")
                      ? QStringLiteral("Main_GoGaek_Form")
                      : Sub_Screen_Name;
    try {
        // The IniFile is made for this one write, so it starts from what the file holds now and
        // keeps captions stored since the dialog opened. If it throws, the dialog stays open with
        // the text still in the field.
        IniFile(ui::userCaptionFile()).writeString(section, Label_Captin_RzLabel1->text(), text);
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("저장불가"), ui::Icon::Warning);
        return;
    }
    // Set only after the write succeeded, so a cancelled or failed edit hands nothing to the main
    // window.
    if (Main_Form) Main_Form->Caption_Edit_Result = text;
    accept();
}

void TCaption_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event)) {
        reject();
        return;
    }
    // Escape, Enter outside the field: nothing but what the buttons do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Escape arrives here and QDialog turns it into reject().
    QDialog::keyPressEvent(event);
}

bool TCaption_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Caption_RzEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The filter sees Enter before the field does, and returning true ends the event here, so
        // keyPressEvent() does not get it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Save_Append_RzBitBtn1Click();
            return true;
        }
    }
    const bool enter = event->type() == QEvent::Enter, leave = ui::endsHover(event);
    if (enter || leave) {
        // The header button uses the main window's hover handlers. A Leave event restores it at
        // once; another event that ends the hover does so only while its text is blue, which
        // leaves a button that is not highlighted alone.
        if (watched == RzBitBtn6 && Main_Form) {
            if (enter)
                Main_Form->Main_Button1Click(RzBitBtn6);
            else if (event->type() == QEvent::Leave ||
                     ui::liveTextColour(RzBitBtn6) == QColor(Qt::blue))
                Main_Form->Main_Button2Click(RzBitBtn6);
        } else if (watched == Save_Append_RzBitBtn1 || watched == RzBitBtn2) {
            emphasise(static_cast<QPushButton*>(watched), enter);
        }
    }
    // Hover events are passed on even when handled above, so the buttons still do their own
    // drawing for them.
    return QDialog::eventFilter(watched, event);
}

void registerCaptionWindow() {
    registerWindow(
        QStringLiteral("TCaption_Form"), [](QWidget* parent, const QVariantMap& args) -> QWidget* {
            auto* f = new TCaption_Form(parent);
            // An argument that was not given reads as an empty string.
            f->Caption_RzEdit1->setText(args.value(QStringLiteral("text")).toString());
            f->Label_Captin_RzLabel1->setText(args.value(QStringLiteral("labelName")).toString());
            f->Form_RzLabel1->setText(args.value(QStringLiteral("formName")).toString());
            return f;
        });
}

}  // namespace vimbo
