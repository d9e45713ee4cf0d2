#pragma once
// TJaePum_Excel_Load_Form "엑셀자료 불러오기": a workbook's first sheet shown
// and appended to JAEPUM, one new product per row, all or nothing.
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

namespace vimbo::products {

class TJaePum_Excel_Load_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Excel_Load_Form(QWidget* parent = nullptr);
    ~TJaePum_Excel_Load_Form() override;

    QPushButton *RzBitBtn5, *RzBitBtn1, *RzBitBtn2;  // 엑셀불러오기, 제품자료 추가저장, 닫기
    QTableView* DBGridEh1;
    QLabel* RzPanel_Count;
    QProgressBar* RzProgressBar1;

    // Workbooks larger than this are refused before they are read.
    static constexpr qint64 kLargestFile = 64ll * 1024 * 1024;

    void RzBitBtn5Click();  // choose a file and read it
    bool loadWorkbook(const QString& path);
    void RzBitBtn1Click();  // 제품자료 추가저장

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ui::SheetModel* model_;
    ui::FrozenColumns* frozen_;  // the first five columns, kept in view
    std::unique_ptr<excel::Sheet> sheet_;
};

}  // namespace vimbo::products
