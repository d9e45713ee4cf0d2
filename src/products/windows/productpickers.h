#pragma once
// The product pickers. Each is a modal dialog the caller creates, fills,
// shows and frees; the result is the dialog's caption ("선택", "선택...")
// and its rows. The helpers below run each caller contract once.
//   TJaePum_DongName_Form    one row of the shared Jae_Q1
//   TJaePum_DongName_2_Form  several rows marked in a cached copy (GU_JAEPUMCOUNT)
//   TJaePum_DongName_3_Form  one row of its own query
//   TJP_DongName_22a_FM      rows with quantities (TEMP_CHEK_NUMERIC)
#include <QList>

#include "core/productsave.h"
#include "core/ui/pickdialog.h"
#include "products/productpicks.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::products {

class TJaePum_DongName_Form : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TJaePum_DongName_Form(QWidget* parent = nullptr);
    ~TJaePum_DongName_Form() override;
    void RzBitBtn1Click();  // "확인[F9]"
    bool chosen() const;

    QTableView* DBGridEh1;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
};

class TJaePum_DongName_2_Form : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TJaePum_DongName_2_Form(QWidget* parent = nullptr);
    ~TJaePum_DongName_2_Form() override;

    // Rebuilds and opens JP_Dong_Q; kept for the resync's reopen.
    void openQuery(const ProductQuery& q);
    db::Dataset* JP_Dong_Q() const { return q_; }

    void RzBitBtn1Click();  // "확인[F9]"
    void toggleMark();      // double-click on a row
    void markAll(bool on);  // "전체선택" / "선택취소"
    void RzBitBtn3Click();  // "품목코드 동기화"
    bool chosen() const;
    double stock() const;   // JP_JaeGo
    double safety() const;  // JP_JaeGo_anjun

    QTableView* DBGridEh1;
    QLineEdit* JP_JaeGo;
    QLineEdit* JP_JaeGo_anjun;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    QPushButton* RzBitBtn3;  // hidden unless the caller shows it
    QPushButton* bt_All;
    QPushButton* bt_None;

  private:
    db::Dataset* q_;
    ProductQuery query_;
};

class TJaePum_DongName_3_Form : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TJaePum_DongName_3_Form(QWidget* parent = nullptr);
    ~TJaePum_DongName_3_Form() override;
    void openQuery(const ProductQuery& q);
    db::Dataset* JP_Dong_Q() const { return q_; }
    void RzBitBtn1Click();
    bool chosen() const;

    QTableView* DBGridEh1;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;

  private:
    db::Dataset* q_;
};

class TJP_DongName_22a_FM : public ui::PickDialog {
    Q_OBJECT
  public:
    explicit TJP_DongName_22a_FM(QWidget* parent = nullptr);
    ~TJP_DongName_22a_FM() override;

    // Opens JP_Dong_Q with "Rows ne_N" when ne_N is above 0.
    void openQuery(ProductQuery q);
    db::Dataset* JP_Dong_Q() const { return q_; }

    void bt_ApplyClick();  // "전표적용[F9]"
    void markAll(bool on);
    // A digit typed in the list or the mark grid.
    void typeDigit(int digit, bool inMarkGrid);
    void markIfEmpty();  // a click in the mark grid, a double-click in the list
    void enterPressed();
    bool chosen() const;
    QString filterCount() const;  // L_JP_Filter_CNT

    QTableView* DBGridEh1;  // the list
    QTableView* DBGridEh2;  // the mark grid
    QSpinBox* ne_N;
    QLabel* L_JP_Filter_CNT;
    QPushButton* bt_Apply;
    QPushButton* bt_All;
    QPushButton* bt_None;
    QPushButton* bt_Close;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void savePending();
    db::Dataset* q_;
    bool typing_ = false;  // digits append while a typed mark is pending
};

// ---------------------------------------------------------------------------
// The caller contracts.

enum class PickOutcome { NoRows, Single, Chosen, Cancelled };

// First picker: opens Jae_Q1 on the query and, when it has rows, lets the
// user choose; Chosen leaves the choice as Jae_Q1's current row.
PickOutcome pickFromProductList(QWidget* parent, const ProductQuery& q);

// Second picker. One row is taken unshown and marked; with several the
// picker shows. rows are the marked rows in the picker's order.
struct ProductChoice {
    PickOutcome outcome = PickOutcome::NoRows;
    bool several = false;  // caption "선택..."
    double stock = 0;      // JP_JaeGo
    double safety = 0;     // JP_JaeGo_anjun
    QList<ProductValues> rows;
};
ProductChoice pickProducts(QWidget* parent, const ProductQuery& q, bool offerResync = false);

// Third picker: the row chosen, none when cancelled or nothing matched.
std::optional<ProductValues> pickProductFromSearch(QWidget* parent, const ProductQuery& q);

// Fourth picker. One row is taken unshown with quantity 1; the chosen rows
// carry their quantity in TEMP_CHEK_NUMERIC.
struct QuantityChoice {
    PickOutcome outcome = PickOutcome::NoRows;
    QString filterCount;  // "1" or "2"
    QList<ProductValues> rows;
};
QuantityChoice pickProductsWithQuantities(QWidget* parent, const ProductQuery& q);

// The row values of a dataset's row.
ProductValues rowValues(const db::Dataset& ds, int row);

}  // namespace vimbo::products
