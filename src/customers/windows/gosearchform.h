#pragma once
// TGo_Search_Form: the multi-criteria customer search; its result is the
// reloaded shared customer dataset Go_Query1.
#include <QDialog>

namespace Ui {
class Go_Search_Form;
}

namespace vimbo::customers {

struct SearchCriteria;

class TGo_Search_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGo_Search_Form(QWidget* parent = nullptr);
    ~TGo_Search_Form() override;

    void RzBitBtn1Click();  // "조건검색"
    void RzBitBtn2Click();  // "조건지움"
    SearchCriteria criteria() const;

    Ui::Go_Search_Form* ui;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fillList(const char* comboName, const char* sql);
};

}  // namespace vimbo::customers
