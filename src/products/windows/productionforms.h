#pragma once
// Production: the daily view TMain_JaePum_SS_Form "제품생산관리" (a sub-screen
// of the main window) and the entry TMain_JaePum_SS_IN_Form "제품 생산 입력"
// (modal), each over an in-memory product list.
#include <QDialog>
#include <QWidget>
#include <vector>

#include "products/production.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::products {

// The list's fields in their order; the view shows them all.
QStringList productionFields();

class TMain_JaePum_SS_Form : public QWidget {
    Q_OBJECT
  public:
    explicit TMain_JaePum_SS_Form(QWidget* parent = nullptr);
    ~TMain_JaePum_SS_Form() override;

    void RzBitBtn1Click();  // 확인
    void RzBitBtn2Click();  // 전일
    void RzBitBtn3Click();  // 당일
    void RzBitBtn4Click();  // 생산입력
    void RzBitBtn5Click();  // 엑셀전환
    void RzBitBtn6Click();  // 닫기[F12]

    db::Dataset* list() const { return mt_; }
    QWidget* SUB_RzPanel1;
    QDateEdit* Date_Edit;
    QComboBox* BuLu_Combo;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5, *RzBitBtn6;
    ui::TkccxGrid* SS_Grid;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    db::Dataset* mt_;
};

class TMain_JaePum_SS_IN_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMain_JaePum_SS_IN_Form(QWidget* parent = nullptr);

    void RzBitBtn1Click();  // 확인
    void RzBitBtn2Click();  // 일괄저장

    QDateEdit* Date_Edit;  // 작성
    QComboBox* BuLu_Combo;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;
    QTableWidget* SS_Grid;  // only "생산수량" takes typing
    static constexpr int kQuantityColumn = 6;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::vector<ProductionRow> rows_;
    bool loaded_ = false;
};

}  // namespace vimbo::products
