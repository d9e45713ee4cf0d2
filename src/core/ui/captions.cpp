#include "core/ui/captions.h"

#include <QEvent>
#include <QLabel>

#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "core/ui/subscreen.h"

namespace vimbo::ui {

namespace {

class CaptionEditFilter : public QObject {
  public:
    explicit CaptionEditFilter(QLabel* label) : QObject(label), label_(label) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != label_ || e->type() != QEvent::MouseButtonDblClick) return false;
        if (Main_Form && Main_Form->Caption_Button1Click(label_))
            label_->setText(Main_Form->Caption_Edit_Result);
        return true;
    }

  private:
    QLabel* label_;
};

}  // namespace

QString userCaptionFile() { return ProgramFolder::path() + QStringLiteral("VOSK_User.INI"); }

void applyUserCaptions(QWidget* window) {
    if (!window) return;
    const IniFile ini(userCaptionFile());
    const QString section = window->objectName();
    if (!ini.sectionExists(section)) return;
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
