#pragma once
// TPanMae_Palette_Form "파렛트 입고/출고": one pallet slip of the customer
// current in Go_Query1. The heading is the mode: "파렛트 입고/출고 입력" writes
// a new slip, any other heading (the customer window sets "파렛트 입고/출고
// 수정" and fills the fields) edits the slip it was opened on. It saves when
// it closes; disabled fields (a slip the user may only look at) never write.
#include <QDate>
#include <QDialog>
#include <QDoubleSpinBox>
#include <optional>

#include "customers/hub/newslipcontract.h"
#include "sales/pallets.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::sales {

// A pallet count: whole numbers only, shown ",0.##" while not being typed
// in; entering it drops the format and shows a 0 as empty text, leaving it
// turns empty text into 0.
class PalletCountEdit : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit PalletCountEdit(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    // The count as typed so far.
    qint32 count() const;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool typing_ = false;
};

class TPanMae_Palette_Form : public QDialog, public PresetTarget<customers::newslip::PalletPreset> {
    Q_OBJECT
  public:
    void takePreset(const customers::newslip::PalletPreset& preset) override;
    // slipKey: the slip an edit works on (0: the current row of PanTop_Query1).
    explicit TPanMae_Palette_Form(QWidget* parent = nullptr, int slipKey = 0);
    ~TPanMae_Palette_Form() override;

    pallets::Entry entry() const;
    bool editing() const;

    QGroupBox* RzGroupBox1;  // the fields; disabled: view only
    QLabel* lb_Heading;
    QDateEdit* DateEdit1;          // "처리 일자"
    PalletCountEdit* CurrencyEdit1;  // "입고 수량" (TOP_N_1)
    PalletCountEdit* CurrencyEdit2;  // "출고 수량" (TOP_N_2)
    QLineEdit* Edit1;              // "참고 사항" (GITANAME1)
    QLabel *RzDBLabel1, *RzDBLabel2, *RzDBLabel3, *RzDBLabel4, *RzDBLabel5, *RzDBLabel6;
    QWidget* pn_ILForm;  // the view-only notice
    QPushButton* RzBitBtn1;  // "닫기[F12]"

  public slots:
    void FormCloseQuery();

  public:
    void done(int result) override;
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillCustomer();
    // False when the window must stay open (an error; the input is kept).
    bool save();
    void afterWrite(int key);
    void moveFocus(bool forward);
    // The slip as the dialog read it (an edit), again after a refusal.
    std::optional<pallets::AsRead> asRead_;

    int slipKey_ = 0;
    int customerKey_ = -1;
    bool shown_ = false;
    bool closed_ = false;
    // A save was refused: Esc asks before it saves again.
    bool refused_ = false;
};

}  // namespace vimbo::sales
