#pragma once
// TJaePum_Excel_Load_Form "엑셀자료 불러오기": a workbook's first sheet shown
// and appended to JAEPUM, one new product per row, all or nothing.
#include "core/ui/excelloaddialog.h"

namespace vimbo::products {

class TJaePum_Excel_Load_Form : public ui::ExcelLoadDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Excel_Load_Form(QWidget* parent = nullptr);

  protected:
    void importSheet(const excel::Sheet& sheet, const Progress& progress) override;
    bool showRefusal(const std::exception& error) override;
    void imported() override;
};

}  // namespace vimbo::products
