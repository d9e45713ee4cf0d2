/*
 * Copies the data file of one of two older programs into the current database while bars, a wait
 * window and a note line show the progress. The start button picks a program from the list, and
 * both choices end in run. That locks the inputs, calls importOlderProgram synchronously and
 * unlocks them whatever the outcome. A failure leaves the window open for another try, while
 * success hands over to finishDatabaseImport.
 */
#include "dataimport/windows/gudataloadform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"

namespace vimbo::dataimport {

TGu_Data_Load_Form::TGu_Data_Load_Form(QWidget* parent)
    : DatabaseImportDialog(parent, QStringLiteral("TGu_Data_Load_Form"),
                           QStringLiteral("자료불러오기")) {
    auto* top = new QVBoxLayout(this);

    auto* title = importLabel(this, "Label1", QStringLiteral("(구) Parvel 자료불러오기"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Item indexes are cast straight to OlderProgram, so the list must keep the enum's order. The
    // call also creates RzBitBtn6, which the button loop below needs.
    addHeaderRows(
        top, title, {QStringLiteral("BraskParvel"), QStringLiteral("ParvelUlm")},
        [](int item) { return olderProgramFileName(OlderProgram(item)); },
        QStringLiteral("※ [주의] 먼저 모든자료를 초기화한 다음 (구)Parvel자료를 불러오"));

    std::vector<QProgressBar*> bars;
    RzGroupBox1 = progressGroup(
        this,
        {{"P_Bar_1", "제품자료"}, {"P_Bar_2", "고객자료"}, {"P_Bar_3", "목록자료"},
         {"P_Bar_4", "세부자료"}},
        bars);
    P_Bar_1 = bars[0];
    P_Bar_2 = bars[1];
    P_Bar_3 = bars[2];
    P_Bar_4 = bars[3];
    top->addWidget(RzGroupBox1);

    Label6 = importLabel(this, "Label6", kOlderNoteText);
    top->addWidget(Label6);
    RzBitBtn1 = new QPushButton(QStringLiteral("자료불러오기"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    top->addWidget(RzBitBtn1);

    for (QPushButton* b : {RzBitBtn1, RzBitBtn6}) {
        // An autoDefault button in a dialog can be pressed by Enter, so without this Enter in the
        // file field could start the import.
        b->setAutoDefault(false);
        ui::installHoverEmphasis(b, b == RzBitBtn1);
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &TGu_Data_Load_Form::RzBitBtn1Click);
    // The height is taken last, when the layout holds all its rows.
    setFixedSize(520, sizeHint().height());
}

// Bars count from 1: n = 3 gives bars[2], which is P_Bar_3, while 0 or 5 gives nullptr, which
// paintBar skips.
QProgressBar* TGu_Data_Load_Form::bar(int n) const {
    QProgressBar* const bars[] = {P_Bar_1, P_Bar_2, P_Bar_3, P_Bar_4};
    return n >= 1 && n <= 4 ? bars[n - 1] : nullptr;
}

void TGu_Data_Load_Form::RzBitBtn1Click() {
    // An index of -1, no item chosen, counts as the first program.
    if (cb_JP->currentIndex() <= 0)
        Button2Click();
    else
        Button3Click();
}

void TGu_Data_Load_Form::Button2Click() { run(OlderProgram::BraskParvel); }

void TGu_Data_Load_Form::Button3Click() { run(OlderProgram::ParvelUlm); }

void TGu_Data_Load_Form::run(OlderProgram program) {
    const QString path = ed_File->text().trimmed();
    ImportWait wait;
    ImportCallbacks cb;
    // Capturing locals by reference works because the import calls back only before it returns.
    cb.bar = [&](int n, int value, int maximum) { paintBar(bar(n), value, maximum); };
    cb.wait = wait.follow(this);
    cb.step = [this](const QString& step) {
        Label6->setText(step == kOlderClosingStep ? kOlderClosingText : kOlderNoteText);
        Label6->repaint();
    };
    const std::initializer_list<QWidget*> inputs{RzBitBtn1, RzBitBtn6, cb_JP, bt_File};
    for (QWidget* w : inputs) w->setEnabled(false);
    // Every outcome calls this exactly once, matching the single setOverrideCursor, and before any
    // message box, so that no box appears under the wait cursor or beside the wait window.
    auto restore = [&] {
        QApplication::restoreOverrideCursor();
        wait.close();
        Label6->setText(kOlderNoteText);
        for (QWidget* w : inputs) w->setEnabled(true);
    };
    ImportReport report;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        report = importOlderProgram(*DM1, source_, program, path, cb);
    } catch (const ImportMessage& m) {
        restore();
        showImportMessage(m);
        return;
    } catch (...) {
        restore();
        ui::showCurrentError();
        return;
    }
    restore();
    finishDatabaseImport(this, report);
}

void registerOlderProgramWindow() {
    registerWindow(QStringLiteral("TGu_Data_Load_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGu_Data_Load_Form(parent);
                   });
}

}  // namespace vimbo::dataimport
