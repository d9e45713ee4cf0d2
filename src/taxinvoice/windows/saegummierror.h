#pragma once
// TSaeGumMi_Error "전자세금계산서 전송결과": the states of refused electronic
// invoices as the service gives them. A plain viewer: the caller fills
// MemoLog, shows it modally and frees it.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace vimbo::taxinvoice {

class TSaeGumMi_Error : public QDialog {
    Q_OBJECT
  public:
    explicit TSaeGumMi_Error(QWidget* parent = nullptr);

    QPlainTextEdit* MemoLog;
    QPushButton* RzBitBtn2;  // 닫기(F12)

    // Empties the memo and appends the report's lines.
    void showReport(const QStringList& lines);

  public slots:
    void RzBitBtn2Click();
};

}  // namespace vimbo::taxinvoice
