#pragma once
// The two read-only slip line lists.
//   TPanMae_SaeBuList_Form   "전체 세부자료 보기": every line of a period; a
//                            double-click moves the customer window to the slip.
//   TPanMae_SaeBuList_2_Form "전표 세부 거래내역": one product's lines.
// Their rows are read with the list's own dataset; nothing is written.
#include <QDialog>

#include "customers/hub/newslipcontract.h"
#include "ledgers/linelists.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::ledgers {

// What both windows share: period, kind and customer filters, the grid, Excel
// and the administrator's rule.
class SaeBuListBase : public QDialog {
    Q_OBJECT
  public:
    ~SaeBuListBase() override;

    QLabel* RzLabel1;  // heading
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox *cb_GB, *cb_Jun_Dan;
    QLineEdit* RzEdit2;
    QPushButton *RzBitBtn1, *RzBitBtn2;  // 전월, 당월
    QPushButton *RzBitBtn50, *RzBitBtn3, *RzBitBtn4;  // 확인, 엑셀전환, 닫기[F12]
    ui::TkccxGrid* DBGridEh1;
    db::Dataset* SaeBu_List_Q;

    static const QString kSalesOnlyHeading;

  public slots:
    void RzBitBtn50Click();  // 확인
    void RzBitBtn1Click();   // 전월
    void RzBitBtn3Click();   // 엑셀전환

  protected:
    SaeBuListBase(LineList list, const QString& formName, const QString& caption,
                  const QString& heading, const QString& allKinds, int scope, QWidget* parent);
    // What each window searches by, added to the second row by each window.
    virtual void fillFilter(LineListFilter& f) = 0;
    QHBoxLayout* searchRow_ = nullptr;
    void finishCreation();
    void keyPressEvent(QKeyEvent* event) override;
    QDate workingDate() const;
    bool administrator_;

  private:
    void search();
    LineList list_;
};

class TPanMae_SaeBuList_Form : public SaeBuListBase {
    Q_OBJECT
  public:
    explicit TPanMae_SaeBuList_Form(QWidget* parent = nullptr);
    QComboBox* cb_Jae_Bigo;
    // Double-click: the customer window moves to the line's slip.
    void DBGridEh1DblClick();

  protected:
    void addSearchFields(QHBoxLayout* row);
    void fillFilter(LineListFilter& f) override;
};

class TPanMae_SaeBuList_2_Form : public SaeBuListBase,
                                 public PresetTarget<customers::newslip::LineHistoryPreset> {
    Q_OBJECT
  public:
    explicit TPanMae_SaeBuList_2_Form(QWidget* parent = nullptr);
    ~TPanMae_SaeBuList_2_Form() override;
    // An editor's current line: name and size; with both the search runs.
    void takePreset(const customers::newslip::LineHistoryPreset& preset) override;
    QLineEdit* RzEdit3;
    QCheckBox* cb_JP;
    QPushButton *RzBitBtn96, *RzBitBtn5;  // 당월, the product's find button

  public slots:
    void RzBitBtn96Click();  // this month, then the search
    void RzBitBtn5Click();   // pick a product for the name and size

  protected:
    void addSearchFields(QHBoxLayout* row);
    void fillFilter(LineListFilter& f) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void registerLineListWindows();

}  // namespace vimbo::ledgers
