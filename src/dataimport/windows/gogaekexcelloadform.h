#pragma once
// TGoGaek_Excel_Load_Form: reads a workbook of partners, shows its first
// sheet and adds every row as a new partner.
#include "core/ui/excelloaddialog.h"

namespace vimbo::dataimport {

class TGoGaek_Excel_Load_Form : public ui::ExcelLoadDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Excel_Load_Form(QWidget* parent = nullptr);

  protected:
    void importSheet(const excel::Sheet& sheet, const Progress& progress) override;
    bool showRefusal(const std::exception& error) override;
    void imported() override;
};

void registerDataImportWindows();

}  // namespace vimbo::dataimport
