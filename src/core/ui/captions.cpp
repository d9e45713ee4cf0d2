/*
 * Reads the captions widgets show, and lets stored or newly edited ones replace label texts.
 * windowCaptions ties table columns to captionText, applyUserCaptions fills labels from the INI
 * file, and enableCaptionEditing hangs a filter on a label that passes double-clicks to Main_Form.
 */
#include "core/ui/captions.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/subscreen.h"

namespace vimbo::ui {

namespace {

// The label is also the parent, so the filter is deleted with it and label_ needs no guard.
class CaptionEditFilter : public QObject {
  public:
    explicit CaptionEditFilter(QLabel* label) : QObject(label), label_(label) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != label_ || e->type() != QEvent::MouseButtonDblClick) return false;
        if (Main_Form && Main_Form->Caption_Button1Click(label_))
            label_->setText(Main_Form->Caption_Edit_Result);
        // The double-click is used up even when there is no Main_Form or nothing was edited.
        return true;
    }

  private:
    QLabel* label_;
};

}  // namespace

QString captionText(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    // Trimming again after each star also clears spaced ones: "* * 단가" becomes "단가".
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('*'))) text = text.mid(1).trimmed();
    return text;
}

std::unique_ptr<WindowCaptions> windowCaptions(QWidget* window,
                                               const std::vector<CaptionedColumn>& columns) {
    std::vector<WindowCaptions::Item> items;
    for (const CaptionedColumn& c : columns) {
        QWidget* w = window ? window->findChild<QWidget*>(QString::fromLatin1(c.widget)) : nullptr;
        if (!w) continue;
        // The guarded pointer lets the result outlive the widget: once that is gone, the caption
        // reads as empty.
        items.push_back({QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                         [w = QPointer<QWidget>(w)] { return w ? captionText(w) : QString(); }});
    }
    return std::make_unique<WindowCaptions>(std::move(items));
}

// No separator is added, so the folder path must end with one.
QString userCaptionFile() { return ProgramFolder::path() + QStringLiteral("VOSK_User.INI"); }

void applyUserCaptions(QWidget* window) {
    if (!window) return;
    const IniFile ini(userCaptionFile());
    const QString section = window->objectName();
    if (!ini.sectionExists(section)) return;
    // A panel moved into the main window is no longer found below its own window, so it is
    // searched as a second root, under the same section.
    for (QWidget* root : {window, movedPanel(window)}) {
        if (!root) continue;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (!l->objectName().isEmpty())
                l->setText(ini.readString(section, l->objectName(), l->text()));
    }
}

void enableCaptionEditing(QLabel* label) {
    if (label) label->installEventFilter(new CaptionEditFilter(label));
}

}  // namespace vimbo::ui
