/*
 * Asks whether the program should end and, unless cancelled, backs up a database kept on this PC
 * first. The decision travels in window titles: a cancel sets this dialog's title to "취소", which
 * makes FormCloseQuery() return at once, while an accepted end sets the main window's title to
 * "종료", which TMain_Form::FormCloseQuery() tests after exec(). Buttons, Escape and the close box
 * all meet in closeEvent(), where done_ lets the query run once.
 */
#include "core/mainform/endform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

#include "core/backup/exitbackup.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/theme.h"

namespace vimbo {

TEnd_Form::TEnd_Form(TMain_Form* main) : QDialog(main), ui(new Ui::TEnd_Form), main_(main) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("End_Form"));
    blink_ = new QTimer(this);
    // Each tick flips both labels, so a full on and off takes 600 ms. The timer runs only while a
    // backup does.
    blink_->setInterval(300);
    connect(blink_, &QTimer::timeout, this, [this] {
        ui->RzLabel1->setVisible(!ui->RzLabel1->isVisible());
        ui->RzLabel2->setVisible(!ui->RzLabel2->isVisible());
    });
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, &TEnd_Form::RzBitBtn6Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TEnd_Form::RzBitBtn1Click);
    connect(ui->RzBitBtn5, &QPushButton::clicked, this, &TEnd_Form::RzBitBtn5Click);
    connect(ui->RzDriveCB, &QComboBox::currentIndexChanged, this, &TEnd_Form::RzDriveCBChange);
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &TEnd_Form::RzBitBtn5Click);
    for (QPushButton* b : {ui->RzBitBtn6, ui->RzBitBtn1, ui->RzBitBtn5})
        b->installEventFilter(this);
    FormCreate();
}

TEnd_Form::~TEnd_Form() { delete ui; }

void TEnd_Form::FormCreate() {
    ui::Form_Theme_Set(this);
    // Only code switches the pages: TabSheet1 asks the question and TabSheet3 shows while the
    // backup runs.
    ui->RzPageControl1->tabBar()->hide();
    ui->RzPageControl1->setCurrentWidget(ui->TabSheet1);

    volumes_ = backup::backupVolumes(ProgramFolder::path());
    {
        // Filling the list would call RzDriveCBChange() for half-set states; it is called once,
        // after the block ends.
        const QSignalBlocker block(ui->RzDriveCB);
        ui->RzDriveCB->clear();
        ui->RzDriveCB->addItems(volumes_);
        // A stored index that is not a number or out of range takes the program's own volume.
        bool ok = false;
        // With two volumes the valid indexes are 0 and 1, so a stored "2" selects 0.
        const int stored = main_->Config_Ini()
                               .readString(configkeys::kSection, QStringLiteral("백업_드라이브"))
                               .trimmed()
                               .toInt(&ok);
        ui->RzDriveCB->setCurrentIndex(ok && stored >= 0 && stored < volumes_.size() ? stored : 0);
    }
    QCoreApplication::processEvents();
    RzDriveCBChange();
}

QString TEnd_Form::backupFolder() const {
    const int i = ui->RzDriveCB->currentIndex();
    // With nothing selected the first volume is used. value(0) gives an empty string for an empty
    // list, where volumes_[0] would be out of range.
    return backup::backupFolder(i >= 0 && i < volumes_.size() ? volumes_[i] : volumes_.value(0),
                                ProgramFolder::path());
}

QString TEnd_Form::backupFile() const {
    // Folder and name are joined without a separator, so the folder must end in one.
    return backupFolder() + backup::backupFileName(main_->workingDate());
}

void TEnd_Form::RzDriveCBChange() { ui->backup_label->setText(backupFile()); }

// Closes with the title unchanged, which is what counts as a yes.
void TEnd_Form::RzBitBtn6Click() { close(); }

void TEnd_Form::RzBitBtn1Click() {
    // The title must be set before close(), because closeEvent() reads it during that call.
    setWindowTitle(QStringLiteral("취소"));
    close();
}

void TEnd_Form::RzBitBtn5Click() {
    setWindowTitle(QStringLiteral("취소"));
    close();
}

// Escape cancels like "취   소": a key pressed to leave a window must not end
// the program. Only the close box confirms.
void TEnd_Form::reject() {
    if (!done_) RzBitBtn1Click();  // not once the backup runs
}

void TEnd_Form::closeEvent(QCloseEvent* event) {
    if (!done_) {
        // Set before the query, because the backup processes events: a second close in that time
        // must not start another one. The same flag keeps Escape from cancelling a running backup.
        done_ = true;
        FormCloseQuery();
    }
    event->accept();
    // Ends exec() with the same result for yes and no; the caller judges by the main window's
    // title.
    QDialog::done(QDialog::Accepted);
}

bool TEnd_Form::eventFilter(QObject* watched, QEvent* event) {
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, Qt::blue);
            b->setPalette(p);
        } else if (event->type() == QEvent::Leave) {
            QFont f = b->font();
            f.setBold(false);
            b->setFont(f);
            // An empty palette makes the button inherit its colours from its parent again.
            b->setPalette(QPalette());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEnd_Form::FormCloseQuery() {
    if (windowTitle() == QStringLiteral("취소")) return;
    const QString database = DM1 ? DM1->pFIBDatabase1->databaseName() : QString();
    if (DM1) {
        DM1->pFIBDatabase1->detach();
        DM1->VOsk_Server_DB1->detach();
    }
    // Set before the backup is tried, so a backup that fails is reported but does not keep the
    // program open.
    main_->setWindowTitle(QStringLiteral("종료"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A database on another computer is not backed up from here; the program just ends.
    if (!backup::databaseOnThisPc(database)) {
        main_->S_Timer->stop();
        QApplication::restoreOverrideCursor();
        return;
    }
    try {
        runBackup();
    } catch (const std::exception& e) {
        ui::showCurrentErrorAs(QStringLiteral("[백업 실패] 자료 백업을 하지 못했습니다.\r\r%1")
                                   .arg(ui::userText(e)),
                               ui::Icon::Information);
    }
    // Needed for the case where runBackup() threw before it could stop the timer itself.
    blink_->stop();
    QApplication::restoreOverrideCursor();
}

void TEnd_Form::runBackup() {
    // The chosen volume is stored so that FormCreate() selects it next time. No selection (-1) is
    // stored as 0.
    main_->Config_Ini().writeString(configkeys::kSection, QStringLiteral("백업_드라이브"),
                                    QString::number(qMax(0, ui->RzDriveCB->currentIndex())));
    QString target = backupFile();
    const QString folder = backupFolder();
    if (!QFileInfo(folder).isDir()) {
        if (QDir().mkpath(folder)) {
            ui::showMessage(
                QStringLiteral(
                    "[안내] 백업폴더가 없어 새롭게 폴더를 만들었습니다....\r\r백업경로:") +
                folder);
        } else {
            ui::showMessage(QStringLiteral(
                "[백업폴더 에러] 드라이브가 없어, 백업폴더를 생성하지 못했습니다...\r\r컴퓨터 "
                "하드디스크를 다시 점검하시기 바랍니다."));
            // When the chosen folder cannot be made, the backup goes to "Backup/" under the
            // program's own folder, with the same file name.
            const QString own = ProgramFolder::path() + QStringLiteral("Backup/");
            QDir().mkpath(own);
            target = own + backup::backupFileName(main_->workingDate());
        }
    }

    ui->TabSheet1->setEnabled(false);
    ui->RzPageControl1->setCurrentWidget(ui->TabSheet3);
    // The backup below processes events, so the buttons are disabled to keep clicks from acting on
    // the window meanwhile.
    ui->RzBitBtn6->setEnabled(false);
    ui->RzBitBtn1->setEnabled(false);
    blink_->start();
    repaint();

    const QString database = DM1 ? DM1->pFIBDatabase1->databaseName() : QString();
    // The callback handles waiting events for up to 40 ms at a time, which keeps the labels
    // blinking and the window drawn.
    const backup::Outcome outcome =
        backup::backupDatabase(database, TDM1::databasePassword(), target,
                               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 40); });
    blink_->stop();
    // The blinking may have stopped with the labels hidden, so they are shown again.
    ui->RzLabel1->setVisible(true);
    ui->RzLabel2->setVisible(true);
    if (outcome.ok) {
        ui->backup_label->setText(outcome.path);
    } else {
        ui->backup_label->setText(QString());
        ui::showMessage(QStringLiteral("[백업 실패] 자료 백업을 하지 못했습니다.\r\r%1\r\r%2")
                            .arg(outcome.path, outcome.error),
                        ui::Icon::Error);
    }
}

}  // namespace vimbo
