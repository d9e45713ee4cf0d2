#pragma once
// TGoGaek_ADD_JR_Form: changes the price level, the VAT mode or the addresses
// of every customer at once.
#include <QDialog>

class QComboBox;
class QPushButton;
class QTabWidget;

namespace vimbo::customers {

class TGoGaek_ADD_JR_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_ADD_JR_Form(QWidget* parent = nullptr);

    void RzBitBtn1Click();  // price level of every customer
    void RzBitBtn4Click();  // VAT mode of every customer
    void bt_PSClick();      // business-place address -> empty mailing address
    void RzBitBtn2Click();  // mailing address -> empty business-place address
    void RzBitBtn3Click();  // widen the text columns (the schema upgrade's step)
    void RzBitBtn5Click();  // close

    QTabWidget* RzPageControl1;
    QComboBox* RzComboBox1;  // price levels
    QComboBox* RzComboBox2;  // VAT modes
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5, *bt_PS;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void run(int kind, const QString& value, const QString& done, const QString& caption);
};

}  // namespace vimbo::customers
