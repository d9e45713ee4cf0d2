#pragma once
// The customer pickers: TGoGaek_Dong_Form, which finds customers whose name
// (or code, telephone, ...) contains a typed fragment and leaves the choice as
// the current row of Go_Query1, and TGoGaek_Dong_2_Form, a chooser over rows
// the caller loaded into Go_Temp_Query2.
#include <QList>

#include "core/ui/pickdialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers {

class TGoGaek_Dong_Form : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Dong_Form(QWidget* parent = nullptr);
    ~TGoGaek_Dong_Form() override;

    // The search: Go_Query1 holds the matches ordered by name, on the first.
    // Returns their number; none gives the no-data message.
    int RzBitBtn4Click();

    QLineEdit* Go_RzEdit1;
    QCheckBox* JibGae_RzCheckBox1;  // hidden: the search also recomputes the hub's totals
    QList<QCheckBox*> columnBoxes;  // RzCheckBox1..8, hidden
    QTableView* grid;
    QPushButton* RzBitBtn4;  // search
    QPushButton* RzBitBtn5;  // close

  protected:
    void keyPressEvent(QKeyEvent* event) override;  // F7: the search field
    void showEvent(QShowEvent* event) override;

  private:
    db::Dataset* go_;
};

class TGoGaek_Dong_2_Form : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Dong_2_Form(QWidget* parent = nullptr);
    ~TGoGaek_Dong_2_Form() override;

    void RzBitBtn1Click();  // "확인[F9]": caption "선택", close
    void RzBitBtn2Click();  // "취소[F12]": close, caption unchanged
    // The caller's test after the window closed.
    bool chosen() const;

    QTableView* grid;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
};

// The similar-name picker's contract as every caller runs it: search with the
// first 18 bytes of text; with several matches show the picker. Returns false
// when nothing matched; otherwise the choice is the current row of Go_Query1.
bool pickCustomerBySimilarName(QWidget* parent, const QString& text, bool recomputeTotals = false);

// Shows the chooser over Go_Temp_Query2 (already loaded with more than one
// row); true when the user confirmed a row.
bool chooseFromTempCustomers(QWidget* parent);

// The pickers' grid columns (fields and titles), with or without the code.
void pickerGridColumns(bool withCode, QStringList& fields, QStringList& titles);

}  // namespace vimbo::customers
