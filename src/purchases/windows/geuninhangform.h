#pragma once
// TGeun_IN_Hang_Form: the deposit, cash discount, balance and installation
// date of the open interior quotation (PanTop_Query1). The figures serve the
// printed quotation only. Every close stores them; there is no cancel.
#include <QDialog>

#include "core/db/sinceread.h"
#include "purchases/interiorquote.h"

class QLabel;
class QLineEdit;

namespace vimbo::purchases {

class TGeun_IN_Hang_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGeun_IN_Hang_Form(QWidget* parent = nullptr);
    ~TGeun_IN_Hang_Form() override;

    static const QString kCaption;  // "인테리어 견적계약금"

    void CurrencyEdit1Change();  // deposit or discount changed: the balance
    void RzBitBtn1Click();       // 닫기[F12]
    void FormCloseQuery();       // every close: the four columns stored

    QLineEdit* total = nullptr;            // "견적합계", shown only
    QLineEdit* CurrencyEdit1 = nullptr;    // 계 약 금
    QLineEdit* CurrencyEdit_DC = nullptr;  // 현금DC
    QLineEdit* n_Hap = nullptr;            // 잔액금액 (disabled)
    QLineEdit* DateEdit1 = nullptr;        // 시공날짜, "YYYY-MM-DD" or empty

    void done(int result) override;
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // False when the close was refused and the dialog stays open.
    bool closeCheckOnce();
    double total_ = 0;
    int headerKey_ = 0;
    QString storedDate_;
    db::ColumnsAsRead asRead_;
    DepositFigures shown_;  // the three as the dialog showed them
    bool checked_ = false;
    bool keepOpen_ = false;
    // A close was refused: Esc now backs out instead of saving.
    bool refusedClose_ = false;
};

}  // namespace vimbo::purchases
