#pragma once
// TPanMae_Top_GuBun_Form: the slip categories (PANMAETOP_GUBUN2) over the
// shared PanTop_BuLu_Query1. Slips keep a text copy of their category, so a
// rename or a delete here leaves stored slips as they are.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui
namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::sales {

class TPanMae_Top_GuBun_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_Top_GuBun_Form(QWidget* parent = nullptr);

    void RzBitBtn1Click();  // 등록[F2]
    void RzBitBtn2Click();  // 수정[F3]
    void RzBitBtn3Click();  // 삭제[F4]
    void RzBitBtn4Click();  // 저장[F5]
    void RzBitBtn5Click();  // 닫기[F12]
    void FormCloseQuery();

    QLabel* RzLabel1;  // heading
    QLabel* RzLabel2;  // 전표구분명
    ui::TkccxGrid* DBGrid1;
    QLineEdit* RzDBEdit1;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void done(int result) override;

  private:
    template <class F>
    void guard(F&& action);
    db::Dataset* ds_;
    ui::FieldBinder* binder_;
    bool checked_ = false;
};

}  // namespace vimbo::sales
