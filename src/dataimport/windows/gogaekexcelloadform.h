#pragma once
// TGoGaek_Excel_Load_Form: reads a workbook of partners, shows its first
// sheet and adds every row as a new partner.
#include <QDialog>
#include <memory>

#include "core/excel/excelreader.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vimbo::ui {
class FrozenColumns;
class SheetModel;
}  // namespace vimbo::ui

namespace vimbo::dataimport {

class TGoGaek_Excel_Load_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Excel_Load_Form(QWidget* parent = nullptr);
    ~TGoGaek_Excel_Load_Form() override;

    void RzBitBtn5Click();  // 엑셀불러오기: the file dialog, then loadWorkbook
    void RzBitBtn1Click();  // 업체자료 추가저장
    // Reads the workbook into the preview; false after the read-error message.
    bool loadWorkbook(const QString& path);

    QTableView* DBGridEh1;
    QLabel* RzPanel_Count;  // the count beside "검색수"
    QProgressBar* RzProgressBar1;
    QPushButton *RzBitBtn5, *RzBitBtn1, *RzBitBtn2;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::unique_ptr<excel::Sheet> sheet_;
    ui::SheetModel* model_;
    ui::FrozenColumns* frozen_;  // the first five columns, kept in view
};

void registerDataImportWindows();

}  // namespace vimbo::dataimport
