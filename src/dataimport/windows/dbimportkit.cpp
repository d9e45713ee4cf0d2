/*
 * Builds the rows shared by the database import windows and carries a run's feedback to the
 * screen. A derived window calls addHeaderRows and progressGroup from its constructor, then hands
 * ImportWait::follow and paintBar to the import as callbacks, so painting happens inside the
 * import call. A refused run ends in showImportMessage and leaves the window open for another try.
 * A completed one ends in finishDatabaseImport, which accepts the window and closes the main one.
 * The source connection lives in the dialog and is detached at close and again at destruction.
 */
#include "dataimport/windows/dbimportkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"

namespace vimbo::dataimport {

DatabaseImportDialog::DatabaseImportDialog(QWidget* parent, const QString& objectName,
                                           const QString& title)
    : QDialog(parent), source_(QStringLiteral("pFIBDatabase1"), 1) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Covers a window deleted without a close event; after closeEvent this is simply a second detach.
DatabaseImportDialog::~DatabaseImportDialog() { source_.detach(); }

void DatabaseImportDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DatabaseImportDialog::closeEvent(QCloseEvent* event) {
    source_.detach();
    QDialog::closeEvent(event);
}

void DatabaseImportDialog::cb_JPCloseUp() {
    if (cb_JP->currentIndex() < 0) cb_JP->setCurrentIndex(0);
}

void DatabaseImportDialog::RzBitBtn6Click() { close(); }

// Must run in the derived constructor before anything there touches cb_JP, RzBitBtn6 or ed_File:
// they are nullptr until these rows are built.
void DatabaseImportDialog::addHeaderRows(QBoxLayout* top, QLabel* title, const QStringList& items,
                                         const std::function<QString(int)>& proposedName,
                                         const QString& warning1) {
    auto* header = new QHBoxLayout;
    header->addWidget(title);
    cb_JP = new CloseUpComboBox(this);
    cb_JP->setObjectName(QStringLiteral("cb_JP"));
    cb_JP->addItems(items);
    cb_JP->setCurrentIndex(0);
    cb_JP->onCloseUp = [this] { cb_JPCloseUp(); };
    header->addWidget(cb_JP, 1);
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    header->addWidget(RzBitBtn6);
    top->addLayout(header);

    auto* file = new QHBoxLayout;
    // The lambda keeps its own copy of proposedName, as the reference parameter is gone by the
    // time the button is clicked. The list is read at the click, so the proposal follows the
    // current item; an index of -1 counts as item 0.
    const SourceFileField field = addSourceFileField(this, file, [this, proposedName] {
        return proposedName(std::max(0, cb_JP->currentIndex()));
    });
    ed_File = field.edit;
    bt_File = field.browse;
    top->addLayout(file);

    RzLabel1 = new QLabel(warning1, this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel2 = new QLabel(QStringLiteral("기 하시기 바랍니다."), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    for (QLabel* l : {RzLabel1, RzLabel2}) {
        l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
        top->addWidget(l);
    }
    connect(RzBitBtn6, &QPushButton::clicked, this, &DatabaseImportDialog::RzBitBtn6Click);
}

// The callback runs after the base class has hidden the list; an unset one is skipped.
void CloseUpComboBox::hidePopup() {
    QComboBox::hidePopup();
    if (onCloseUp) onCloseUp();
}

SourceFileField addSourceFileField(QWidget* parent, QBoxLayout* layout,
                                   std::function<QString()> proposedName) {
    SourceFileField f;
    auto* label = new QLabel(QStringLiteral("자료파일"), parent);
    f.edit = new QLineEdit(parent);
    f.edit->setObjectName(QStringLiteral("ed_File"));
    f.edit->setPlaceholderText(QStringLiteral("불러올 구 자료파일(*.fdb, *.gdb)을 선택하세요"));
    f.browse = new QPushButton(QStringLiteral("찾기"), parent);
    f.browse->setObjectName(QStringLiteral("bt_File"));
    f.browse->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(f.edit, 1);
    layout->addWidget(f.browse);
    // The handler outlives f, so it captures the field's pointer by value. With parent as the
    // context object, the connection ends when parent is destroyed.
    QLineEdit* edit = f.edit;
    QObject::connect(f.browse, &QPushButton::clicked, parent, [parent, edit, proposedName] {
        // Start where the chosen file lies, proposing the edition's own name.
        const QString now = edit->text().trimmed();
        // With C:/old/a.fdb in the field the dialog starts at C:/old/ plus the proposed name; with
        // an empty field it starts at the proposed name alone.
        const QString folder = now.isEmpty() ? QString() : QFileInfo(now).absolutePath();
        const QString start =
            folder.isEmpty() ? proposedName() : folder + QLatin1Char('/') + proposedName();
        const QString path = QFileDialog::getOpenFileName(
            parent, QStringLiteral("구 자료파일 선택"), start,
            QStringLiteral("자료파일 (*.fdb *.gdb *.FDB *.GDB);;*.* (*)"));
        // A cancelled dialog returns an empty path, and the field then keeps what it had.
        if (!path.isEmpty()) edit->setText(path);
    });
    return f;
}

QLabel* importLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QGroupBox* progressGroup(QWidget* parent,
                         const std::vector<std::pair<const char*, const char*>>& steps,
                         std::vector<QProgressBar*>& bars) {
    auto* box = new QGroupBox(QStringLiteral("[자료 불러오기 상황]"), parent);
    box->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* grid = new QGridLayout(box);
    bars.clear();
    for (int i = 0; i < int(steps.size()); ++i) {
        grid->addWidget(importLabel(box, nullptr, QString::fromUtf8(steps[i].second)), i, 0);
        auto* b = new QProgressBar(box);
        b->setObjectName(QString::fromLatin1(steps[i].first));
        // A range of 0 to 0 would make Qt show a busy indicator; 0 of 1 shows an empty bar.
        b->setRange(0, 1);
        b->setValue(0);
        grid->addWidget(b, i, 1);
        bars.push_back(b);
    }
    return box;
}

// The returned function holds this and over as plain pointers, so both must outlive the import
// that calls it. The windows ensure this by keeping the ImportWait as a local of the function that
// runs the import.
std::function<void(const QString&)> ImportWait::follow(QWidget* over) {
    return [this, over](const QString& text) {
        if (text.isEmpty())
            close();
        else
            show(over, text);
    };
}

// A null bar is ignored, so an unknown bar number does no harm. Value 7 of 5 is painted as 5 of 5,
// and 0 of 0 as 0 of 1.
void paintBar(QProgressBar* bar, int value, int maximum) {
    if (!bar) return;
    // The maximum goes first because setValue ignores a value outside the range: on a fresh bar of
    // 0 to 1, 40 of 100 would be dropped if the value were set before the range.
    bar->setMaximum(std::max(1, maximum));
    bar->setValue(std::min(value, bar->maximum()));
    bar->repaint();
    // Paint events and timers get through while the import is still on the call stack. Keys and
    // clicks stay queued until a later pass of the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Constructor and destructor are defined here because the header only declares TMain_Temp_Form,
// and unique_ptr needs the complete type to delete it.
ImportWait::ImportWait() = default;
ImportWait::~ImportWait() { close(); }

void ImportWait::show(QWidget* over, const QString& text) {
    // A new text on the window shown (a count that goes on) repaints it.
    if (form_ && form_->parentWidget() == over) {
        form_->RzLabel1->setText(text);
        form_->keepPainting();
        return;
    }
    // A window over another parent cannot be reused; it goes first, so that one ImportWait shows
    // at most one window.
    close();
    form_ = std::make_unique<TMain_Temp_Form>(over);
    form_->RzLabel1->setText(text);
    form_->show();
    form_->keepPainting();
}

// May be called repeatedly: the callbacks, the clean-up after a run and the destructor all do so,
// and without a window it returns at once.
void ImportWait::close() {
    if (!form_) return;
    form_->close();
    form_.reset();
}

void showImportMessage(const ImportMessage& m) {
    ui::showMessage(m.userMessage(), m.caption(), m.icon());
}

void finishDatabaseImport(QDialog* window, const ImportReport& report) {
    ui::showMessage(kDoneText + QStringLiteral("\r\r") + report.summary(), kDoneCaption);
    window->accept();
    // Without a main window the work ends here, with the import window accepted.
    if (!Main_Form) return;
    Main_Form->setWorkingDate(TMain_Form::kIdleDate);
    // The main window closes once the modal loop of this window has ended
    // and its opener has freed it.
    QPointer<TMain_Form> main = Main_Form;
    // Naming main as the context drops the call if the main window is destroyed before the timer
    // fires; the QPointer is tested once more inside.
    QTimer::singleShot(0, main, [main] {
        if (main) main->close();
    });
}

}  // namespace vimbo::dataimport
