#pragma once
// The exit window: confirms the end of the program and writes the day's
// backup of a database kept on this PC.
#include <QDialog>
#include <QStringList>

#include "ui_endform.h"

class QTimer;

namespace Ui {
class TEnd_Form;
}

namespace vimbo {

class TMain_Form;

class TEnd_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TEnd_Form(TMain_Form* main);
    ~TEnd_Form() override;

    void FormCreate();
    void RzDriveCBChange();
    // Runs when the window closes: the backup and the end, unless cancelled.
    void FormCloseQuery();
    void RzBitBtn6Click();  // "종   료"
    void RzBitBtn1Click();  // "취   소"
    void RzBitBtn5Click();  // "닫기[F12]"

    // The backup folder of the chosen volume; the file written there.
    QString backupFolder() const;
    QString backupFile() const;
    const QStringList& volumes() const { return volumes_; }

    Ui::TEnd_Form* ui;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void runBackup();
    TMain_Form* main_;
    QStringList volumes_;
    QTimer* blink_;
    bool done_ = false;
};

}  // namespace vimbo
