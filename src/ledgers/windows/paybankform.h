#pragma once
// TPay_Bank_Form "거래 통장관리": the accounts over the shared Pay_Bank_Query1,
// and TPay_Bank_IN_Form, the small dialog for one account whose caption is its
// mode ("관련통장 등록", "관련통장 수정", "주거래통장 순위").
#include <QDialog>
#include <functional>

#include "ledgers/accounts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::ledgers {

inline const QString kAddMode = QStringLiteral("관련통장 등록");
inline const QString kChangeMode = QStringLiteral("관련통장 수정");
inline const QString kRankMode = QStringLiteral("주거래통장 순위");

class TPay_Bank_IN_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPay_Bank_IN_Form(QWidget* parent = nullptr);

    int accountKey = 0;  // the account changed or ranked
    // The name and number as the dialog showed them: a change writes only
    // what the clerk changed of them.
    accounts::AccountAsShown shown;
    QLineEdit *RzEdit1, *RzEdit2;
    QLabel* RzLabel3;  // 주거래은행 순위
    QSpinBox* RzSpinEdit1;
    QPushButton *RzBitBtn5, *RzBitBtn3;

    // Shows the rank controls (ranking mode) or the two texts.
    void setRankMode(bool on);

  public slots:
    void RzBitBtn5Click();  // 저장하기
    void RzBitBtn3Click() { close(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TPay_Bank_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPay_Bank_Form(QWidget* parent = nullptr);
    ~TPay_Bank_Form() override;

    ui::TkccxGrid* DBGridEh1;
    QLabel *RzLabel1, *RzLabel2;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn4, *RzBitBtn77, *RzBitBtn5, *RzBitBtn7,
        *RzBitBtn6, *RzBitBtn3;

  public slots:
    void RzBitBtn1Click();   // 등록[F2]
    void RzBitBtn2Click();   // 수정[F3]
    void RzBitBtn4Click();   // 삭제[F4]
    void RzBitBtn55Click();  // F5: store a pending edit
    void RzBitBtn77Click();  // 주거래통장
    void RzBitBtn5Click();   // 위로 이동
    void RzBitBtn7Click();   // 아래 이동
    void RzBitBtn6Click();   // 통장재정리
    void RzBitBtn3Click() { close(); }
    void FormCloseQuery();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    template <class F>
    void guard(F&& action);
    void reload(int key);
    int currentKey() const;
    void runDialog(const QString& mode);
    db::Dataset* ds_;
    bool closing_ = false;
};

// The account window ("통장관리") over the list as stored now, shown modally
// from another window of the money book; nothing when it is not registered.
void openAccountWindow(QWidget* parent);

}  // namespace vimbo::ledgers
