#pragma once
// The login window with its four mode pages, and the two small dialogs that
// set the server address and the hosted company ID.
#include <QDialog>
#include <QVariantMap>

#include "signin/login.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace Ui {
class TMainTop_Pass_Form;
}

namespace vimbo {
class TMain_Form;
}

namespace vimbo::signin {

class TMainTop_Pass_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMainTop_Pass_Form(TMain_Form* mainForm);
    ~TMainTop_Pass_Form() override;

    static const QString kCaption;      // "사용자 로그인"
    static const QString kDoneCaption;  // "사용자 로그인."

    // What the main window hands over before showing the window: ownAddress,
    // mode ("단일", "네트웍", "인터넷", "서버"), networkAddress, networkUserId,
    // internetAddress, internetUserId, hostedUserId, hostedCompanyId, savedLogin.
    void prepare(const QVariantMap& args);

    Mode mode() const { return mode_; }
    bool succeeded() const { return windowTitle() == kDoneCaption; }

    // Handlers.
    void bt_LoginClick();
    void RzBitBtn2Click();  // network server address
    void RzBitBtn3Click();  // internet server address
    void RzBitBtn1Click();  // hosted company ID
    void check_PassClick();
    void N4Click();  // download the program again
    void FormCloseQuery();
    // The Num Lock hint over the password field.
    void RzEdit1MouseEnter();
    void RzEdit1MouseLeave();
    static const QString kNumLockHint;  // "NumLock OFF 상태입니다."

    Ui::TMainTop_Pass_Form* ui;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyOutcome(const LoginOutcome& outcome);
    void openPage(const QString& page);

    TMain_Form* main_;
    Mode mode_ = Mode::Single;
    QString savedToken_;
    QTimer* blink_;
    QPoint dragOffset_;
    bool busy_ = false;
};

// Server-address dialog of the network and internet pages.
class TMainTop_Pass_IP_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMainTop_Pass_IP_Form(TMainTop_Pass_Form* login);
    QLabel* RzPanel7;
    QLineEdit* RzEdit5;  // the server address
    QLineEdit* RzEdit6;  // this PC's address
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn4;
    QPushButton* RzBitBtn6;
    void RzBitBtn4Click();  // copies the address back and closes

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void keepAddress();  // into the login window's field this dialog was opened for
    TMainTop_Pass_Form* login_;
};

// Company-ID dialog of the hosted page.
class TMainTop_Pass_SV_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMainTop_Pass_SV_Form(TMainTop_Pass_Form* login);
    QLineEdit* eEdit_ID;
    QPushButton* RzBitBtn4;
    QPushButton* RzBitBtn6;
    void RzBitBtn4Click();  // copies the ID back and closes

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TMainTop_Pass_Form* login_;
};

// Registers the login window's opener, keyed by its form name.
void registerSigninWindows();
// Gives the main window the platform's services and the self-update.
void installMainFormServices();

}  // namespace vimbo::signin
