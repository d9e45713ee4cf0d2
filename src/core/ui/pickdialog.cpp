/*
 * Runs a picking dialog by its keys and carries its size and grid layout from one opening to the
 * next. A derived class makes its widgets first and then calls restoreLayout, which also arms the
 * layout save in the destructor. The size is saved earlier, in done, where accepting and
 * cancelling both end.
 */
#include "core/ui/pickdialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "core/ui/formkit.h"
#include "core/ui/gridlayout.h"
#include "core/ui/windowshell.h"

namespace vimbo::ui {

PickDialog::PickDialog(QWidget* parent, const QString& objectName, const QString& sizeSection)
    : QDialog(parent), sizeSection_(sizeSection) {
    setObjectName(objectName);
}

// A dialog destroyed before restoreLayout ran saves nothing, so a grid never set up cannot
// overwrite the kept layout.
PickDialog::~PickDialog() {
    // The children still stand here: ~QObject frees them afterwards.
    if (layoutKept_) Grid_Layout_Save(this);
}

void PickDialog::restoreLayout(int width, int height) {
    resize(width, height);
    if (!sizeSection_.isEmpty()) restoreWindowSize(this, sizeSection_);
    Grid_Layout_Load(this);
    layoutKept_ = true;
}

void PickDialog::keyPressEvent(QKeyEvent* e) {
    // The keypad modifier is not tested: the keypad's Enter carries it and must still count as
    // plain.
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain) {
        switch (e->key()) {
            case Qt::Key_F9:
                if (!confirm_) break;
                confirm_();
                return;
            case Qt::Key_F12:
            case Qt::Key_Escape:
                reject();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Returning keeps Enter from QDialog, which would click the default button.
                if (enterLeftToGrid_) return;
                break;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(e);
}

void PickDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each showing, so a reopened dialog starts in its grid again.
    if (grid_) grid_->setFocus();
}

void PickDialog::done(int result) {
    if (!sizeSection_.isEmpty()) saveWindowSize(this, sizeSection_);
    QDialog::done(result);
}

QTableView* pickerGrid(QWidget* parent, const char* name, int sectionSize) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setDefaultSectionSize(sectionSize);
    return grid;
}

QPushButton* pickerButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    installHoverEmphasis(b, false);
    return b;
}

}  // namespace vimbo::ui
