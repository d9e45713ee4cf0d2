#pragma once
// The windows that work on many products at once: the maintenance tools
// (TJaePum_GuGaek_Space_Form), the bulk delete (TJaePum_Delete_Form) and the
// bulk date change (TJaePum_Edit_Form) of marked products.
#include <QDate>
#include <QDialog>
#include <functional>

#include "products/productpicks.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::products {

// Registers the maintenance, bulk, price-change, search and import windows.
void registerBulkProductWindows();

// The working date of the main window ("YYYY-MM-DD"), the server's before a sign-in.
QDate productWorkingDate();

class TJaePum_GuGaek_Space_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_GuGaek_Space_Form(QWidget* parent = nullptr);

    QTabWidget* RzPageControl1;
    QPushButton *bt_Space, *bt_LineSync, *bt_BuLu, *bt_TopGb, *bt_Date, *RzBitBtn2;
    QDateEdit *Sync_DateEdit, *Price_DateEdit;
    QProgressBar* RzMeter1;

    void bt_SpaceClick();     // 규격 공백을 점(.) 적용
    void bt_LineSyncClick();  // 품명규격,거래내역과일치작업
    void bt_BuLuClick();      // 제품분류순서에 맞게 제품자료 재정렬
    void bt_TopGbClick();     // 상품(구분별)-->새부자료정리
    void bt_DateClick();      // 일괄 제품(상품) 단가조정기준일 적용

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Runs one tool under the progress window; false when it failed (shown).
    bool runTool(const QString& text, const std::function<void()>& work);
};

// The layout the bulk delete and bulk date windows share: search, in-use
// filter, select all / none and the product grid whose first column "선택"
// shows the stored mark.
class BulkProductListForm : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* JaePum_RzEdit1;
    QPushButton *JaePum_SearchButton, *bt_All, *bt_None, *RzBitBtn2;
    QComboBox* JP_GuBun_ComboBox;
    QTableView* JP_DB_1;
    db::Dataset* list() const { return q_; }

    void searchClick();         // 제품검색
    void listByStatus();        // 구분 changed
    void markListed(bool on);   // 전체선택 / 선택취소
    void toggleCurrentMark();   // a click on the check box
    QList<int> listedKeys() const;

  protected:
    BulkProductListForm(const QString& formName, const QString& title, QWidget* parent);
    ~BulkProductListForm() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void openList(const ProductQuery& q);
    // Reopens the last list on the product with key, else on the last row.
    void reopenOn(int key);
    QWidget* commands_;  // the window's own commands go here
    QWidget* lastBar_;

  private:
    db::Dataset* q_;
    ProductQuery last_;
};

class TJaePum_Delete_Form : public BulkProductListForm {
    Q_OBJECT
  public:
    explicit TJaePum_Delete_Form(QWidget* parent = nullptr);
    QPushButton* bt_Delete;
    void bt_DeleteClick();  // 선택 일괄삭제
};

class TJaePum_Edit_Form : public BulkProductListForm {
    Q_OBJECT
  public:
    explicit TJaePum_Edit_Form(QWidget* parent = nullptr);
    QRadioButton *rb_JaePumDate, *rb_Date2;  // 조정기준일, 인상예정일
    QDateEdit* Edit_DateEdit;
    QLabel* lb_Set;
    QPushButton* bt_Apply;
    void bt_ApplyClick();  // 자료 일괄수정 적용

  private:
    void tint();
};

}  // namespace vimbo::products
