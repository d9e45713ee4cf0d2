/*
 * Copies the data of one of three earlier editions into the current database, with six bars, a
 * step line and a notice panel for feedback. The start button leads to one of two handlers that
 * turn the list and the check boxes into EarlierEditionOptions, and both pass them to run. That
 * adds the file path, wires the callbacks, locks the inputs and calls importEarlierEdition
 * synchronously. After a failure the bars return to zero and the window stays usable; after
 * success finishDatabaseImport takes over.
 */
#include "dataimport/windows/gudataloadform3.h"

#include <QApplication>
#include <QCheckBox>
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

TGu_Data_Load_Form3::TGu_Data_Load_Form3(QWidget* parent)
    : DatabaseImportDialog(parent, QStringLiteral("TGu_Data_Load_Form3"),
                           QStringLiteral("VimboPLus 자료 불러오기")) {
    // This one has the maximise box as well.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* top = new QVBoxLayout(this);

    // The item index is cast to EarlierEdition here and compared with its values in the click
    // handlers, so items and enum must keep the same order.
    addHeaderRows(
        top, importLabel(this, "Label1", QStringLiteral("제품명")),
        {QStringLiteral("VimboPlus"), QStringLiteral("Vimbo"), QStringLiteral("Vimbo_JP")},
        [](int item) { return earlierEditionFileName(EarlierEdition(item)); },
        QStringLiteral("※ [주의] 먼저 모든자료를 초기화한 다음 (구)Vimbo 자료를 불러오"));

    std::vector<QProgressBar*> bars;
    RzGroupBox1 = progressGroup(this,
                                {{"Bar1", "업체자료"}, {"Bar2", "제품정리"}, {"Bar3", "목록자료"},
                                 {"Bar4", "세부자료"}, {"Bar5", "금전자료"}, {"Bar6", "세금자료"}},
                                bars);
    Bar1 = bars[0];
    Bar2 = bars[1];
    Bar3 = bars[2];
    Bar4 = bars[3];
    Bar5 = bars[4];
    Bar6 = bars[5];
    // The cast holds because progressGroup always lays its box out with a QGridLayout. The six
    // bars fill rows 0 to 5, so the step line takes row 6 across both columns; a seventh bar would
    // need that row.
    auto* grid = static_cast<QGridLayout*>(RzGroupBox1->layout());
    lb_Step = importLabel(RzGroupBox1, "lb_Step", QString());
    grid->addWidget(lb_Step, 6, 0, 1, 2);
    top->addWidget(RzGroupBox1);

    Label6 =
        importLabel(this, "Label6", QStringLiteral("[안내] 제품부분에서는 등록된 제품만 불러옴니다."));
    top->addWidget(Label6);
    cbJP = new QCheckBox(
        QStringLiteral("제품(품명/규격)만 불러오기(재고는0으로처리) - 거래처 제외"), this);
    cbJP->setObjectName(QStringLiteral("cbJP"));
    cb_VPLUS = new QCheckBox(QStringLiteral("Vimbo에 등록된 제품등록(자동등록 제외)"), this);
    cb_VPLUS->setObjectName(QStringLiteral("cb_VPLUS"));
    // Checked from the start, so registeredOnly is true unless the user clears the box.
    cb_VPLUS->setChecked(true);
    top->addWidget(cbJP);
    top->addWidget(cb_VPLUS);

    RzBitBtn1 = new QPushButton(QStringLiteral("자료불러오기"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    top->addWidget(RzBitBtn1);
    RzPanel2 = importLabel(this, "RzPanel2", QString());
    // A plain label framed like a panel; the minimum height keeps its place visible while it has
    // no text.
    RzPanel2->setFrameShape(QFrame::StyledPanel);
    RzPanel2->setMinimumHeight(24);
    top->addWidget(RzPanel2);

    for (QPushButton* b : {RzBitBtn1, RzBitBtn6}) {
        b->setAutoDefault(false);
        ui::installHoverEmphasis(b, b == RzBitBtn1);
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &TGu_Data_Load_Form3::RzBitBtn1Click);
    setFixedSize(560, sizeHint().height());
}

// The number is 1-based: 6 gives Bar6, and anything outside 1 to 6 gives nullptr.
QProgressBar* TGu_Data_Load_Form3::bar(int n) const {
    QProgressBar* const bars[] = {Bar1, Bar2, Bar3, Bar4, Bar5, Bar6};
    return n >= 1 && n <= 6 ? bars[n - 1] : nullptr;
}

void TGu_Data_Load_Form3::RzBitBtn1Click() {
    if (cb_JP->currentIndex() == int(EarlierEdition::VimboJP))
        BitBtn3Click();
    else
        BitBtn2Click();
}

void TGu_Data_Load_Form3::BitBtn2Click() {
    EarlierEditionOptions o;
    // Anything other than Vimbo, an index of -1 included, becomes VimboPlus; VimboJP has already
    // been sent to BitBtn3Click.
    o.edition = cb_JP->currentIndex() == int(EarlierEdition::Vimbo) ? EarlierEdition::Vimbo
                                                                    : EarlierEdition::VimboPlus;
    o.productsOnly = cbJP->isChecked();
    o.registeredOnly = cb_VPLUS->isChecked();
    run(o);
}

// Neither check box is read for this edition: productsOnly and registeredOnly keep the defaults of
// EarlierEditionOptions.
void TGu_Data_Load_Form3::BitBtn3Click() {
    EarlierEditionOptions o;
    o.edition = EarlierEdition::VimboJP;
    run(o);
}

// The options come by value, so the path is filled into a copy of the handler's set.
void TGu_Data_Load_Form3::run(EarlierEditionOptions options) {
    options.path = ed_File->text().trimmed();
    // Clears what an earlier attempt left behind, as does the panel's clear below.
    for (int n = 1; n <= 6; ++n) paintBar(bar(n), 0, 1);
    RzPanel2->clear();
    ImportWait wait;
    ImportCallbacks cb;
    cb.bar = [&](int n, int value, int maximum) {
        // The first progress report takes the wait window away; later ones find none open and go
        // straight to the bar.
        wait.close();
        paintBar(bar(n), value, maximum);
    };
    cb.step = [this](const QString& step) {
        lb_Step->setText(step + QStringLiteral(" 불러오는중..."));
        lb_Step->repaint();
    };
    cb.wait = wait.follow(this);
    cb.notice = [this](const QString& text, const QString& caption) {
        // A notice without a caption goes to the panel, where the next one replaces it; one with a
        // caption gets a message box.
        if (caption.isEmpty())
            RzPanel2->setText(text);
        else
            ui::showMessage(text, caption);
    };
    // The same six widgets are listed again in enable; one added only here would stay disabled
    // after a failed run.
    for (QWidget* w :
         std::initializer_list<QWidget*>{RzBitBtn1, RzBitBtn6, cb_JP, bt_File, cbJP, cb_VPLUS})
        w->setEnabled(false);
    auto enable = [this] {
        for (QWidget* w :
             std::initializer_list<QWidget*>{RzBitBtn1, RzBitBtn6, cb_JP, bt_File, cbJP, cb_VPLUS})
            w->setEnabled(true);
        lb_Step->clear();
    };
    ImportReport report;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        report = importEarlierEdition(*DM1->pFIBDatabase1, source_, options, cb);
    } catch (const ImportMessage& m) {
        // Cursor and wait window are cleared before the message box opens, and the bars go back to
        // 0 of 1 so that the failed run does not look partly done.
        QApplication::restoreOverrideCursor();
        wait.close();
        for (int n = 1; n <= 6; ++n) paintBar(bar(n), 0, 1);
        enable();
        showImportMessage(m);
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        wait.close();
        for (int n = 1; n <= 6; ++n) paintBar(bar(n), 0, 1);
        enable();
        // Called inside the catch block, while the exception it reports is still current.
        ui::showCurrentError();
        return;
    }
    // The bars are left as the run painted them, unlike after a failure.
    QApplication::restoreOverrideCursor();
    wait.close();
    enable();
    finishDatabaseImport(this, report);
}

void registerEarlierEditionWindow() {
    registerWindow(QStringLiteral("TGu_Data_Load_Form3"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGu_Data_Load_Form3(parent);
                   });
}

}  // namespace vimbo::dataimport
