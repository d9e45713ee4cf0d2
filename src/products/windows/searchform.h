#pragma once
// TJaePum_Search_Form "제품[상품] 다중조건 검색": several criteria joined by AND
// loaded into the product window's list (Jae_Q1).
#include <QDialog>

#include "products/productsearch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vimbo::products {

class TJaePum_Search_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Search_Form(QWidget* parent = nullptr);

    QComboBox *cb_BuLu, *cb_MaeIb;
    QLineEdit *ed_Code1, *ed_Code2, *ed_Name, *ed_GuGaek, *ed_Color, *ed_BoGuan, *ed_Memo;
    QCheckBox *ck_JaeGo, *ck_BuJok, *ck_Stop;
    QPushButton *bt_Search, *bt_Clear, *RzBitBtn2;

    search::Criteria criteria() const;
    void bt_SearchClick();  // 조건검색
    void bt_ClearClick();   // 조건지움

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QList<QWidget*> fields_;
};

}  // namespace vimbo::products
