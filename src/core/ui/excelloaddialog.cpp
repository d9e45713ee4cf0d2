/*
 * Builds a dialog that previews a workbook and hands its rows to an import supplied by a subclass.
 * loadWorkbook reads the file into sheet_, which the dialog owns, while the table model is given a
 * raw pointer to it, so the model is detached before sheet_ changes or dies. The row count also
 * sets the progress bar's range, so a load has to come before RzBitBtn1Click runs importSheet. A
 * refused import leaves the dialog open with the sheet still loaded; a completed one closes it.
 */
#include "core/ui/excelloaddialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messages.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/sheetmodel.h"
#include "core/ui/windowshell.h"

namespace vimbo::ui {

namespace {

const QString kDataError = QStringLiteral("자료에러");

QPushButton* button(QWidget* parent, const char* name, const QString& text, bool blue) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one and start
    // a load or an import.
    b->setAutoDefault(false);
    installHoverEmphasis(b, blue);
    return b;
}

}  // namespace

ExcelLoadDialog::ExcelLoadDialog(QWidget* parent, const ExcelLoadTexts& texts)
    : QDialog(parent), fileFilter_(texts.fileFilter) {
    setObjectName(texts.objectName);
    setWindowTitle(QStringLiteral("엑셀자료 불러오기"));
    resize(1000, 620);
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 3);
    title->setFont(big);
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("닫기[F12]"), false);
    header->addWidget(title, 1);
    header->addWidget(RzBitBtn2);
    top->addLayout(header);

    auto* tools = new QHBoxLayout;
    auto* note = new QLabel(texts.note, this);
    note->setObjectName(QStringLiteral("RzLabel1"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("엑셀불러오기"), true);
    tools->addWidget(note, 1);
    tools->addWidget(RzBitBtn5);
    top->addLayout(tools);
    const SheetPreview preview = addSheetPreview(this, tools, top);
    RzPanel_Count = preview.count;
    DBGridEh1 = preview.grid;
    model_ = preview.model;
    frozen_ = preview.frozen;

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    // A range of 0 to 0 would make Qt show a busy animation, so an idle bar runs from 0 to 1.
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    top->addWidget(RzProgressBar1);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    for (const QString& n : texts.notes) notes->addWidget(new QLabel(n, this));
    RzBitBtn1 = button(this, "RzBitBtn1", texts.saveButton, true);
    bottom->addLayout(notes, 1);
    bottom->addWidget(RzBitBtn1);
    top->addLayout(bottom);

    connect(RzBitBtn5, &QPushButton::clicked, this,
            [this] { runGuarded([this] { RzBitBtn5Click(); }); });
    connect(RzBitBtn1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// sheet_ is freed right after this body, before the QDialog base is torn down, so the model lets
// go of it here.
ExcelLoadDialog::~ExcelLoadDialog() { model_->setSheet(nullptr); }

QTableView* ExcelLoadDialog::frozenView() const { return frozen_->view(); }

void ExcelLoadDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExcelLoadDialog::RzBitBtn5Click() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("엑셀불러오기"), QString(), fileFilter_);
    if (path.isEmpty()) return;
    loadWorkbook(path);
}

bool ExcelLoadDialog::loadWorkbook(const QString& path) {
    // The previous sheet goes first: a failed read leaves no stale preview.
    model_->setSheet(nullptr);
    // Freed only after the model has dropped its pointer; the count and the bar are reset as well,
    // so a failed read shows an empty dialog.
    sheet_.reset();
    RzPanel_Count->setText(QStringLiteral("0 건"));
    RzProgressBar1->setRange(0, 1);
    RzProgressBar1->setValue(0);
    // The reader refuses what it will not hold, naming the file and why.
    sheet_ = readSheetForPreview(path);
    if (!sheet_) return false;
    model_->setSheet(sheet_.get());
    const int rows = model_->rowCount();
    RzPanel_Count->setText(QLocale(QLocale::English).toString(rows) + QStringLiteral(" 건"));
    // 1234 rows read "1,234 건" in the count and give a bar of 0 to 1234; an empty sheet gives 0 to
    // 1 instead of the busy range.
    RzProgressBar1->setRange(0, std::max(1, rows));
    frozen_->place();
    return true;
}

void ExcelLoadDialog::RzBitBtn1Click() {
    if (!sheet_ || model_->rowCount() == 0) {
        showMessage(QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."),
                    QStringLiteral("엑셀불러오기"));
        return;
    }
    RzProgressBar1->setValue(0);
    // Override cursors stack, so each way out below restores exactly once, and does so before a
    // message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // done is measured against the range loadWorkbook set from the row count, so the total
        // passed along is not used.
        importSheet(*sheet_, [this](int done, int) {
            RzProgressBar1->setValue(done);
            // Paint the bar, take no input while the import runs.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        RzProgressBar1->setValue(0);
        // True means the refusal was shown and the user may try again; false sends the exception
        // on to runGuarded.
        if (showRefusal(e)) return;
        throw;  // the window's edge shows it; nothing was written
    } catch (...) {
        QApplication::restoreOverrideCursor();
        RzProgressBar1->setValue(0);
        throw;
    }
    QApplication::restoreOverrideCursor();
    imported();
    showMessage(QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."),
                QStringLiteral("저장완료"));
    accept();
}

}  // namespace vimbo::ui
