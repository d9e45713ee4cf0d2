#pragma once
// The "엑셀자료 불러오기" dialogs of the customer and product imports: a
// workbook's first sheet shown, then handed to the import with a progress bar.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/excel/excelreader.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vimbo::ui {

class FrozenColumns;
class SheetModel;

struct ExcelLoadTexts {
    QString objectName;
    QString title;       // the bold heading
    QString note;        // beside 엑셀불러오기
    QStringList notes;   // under the progress bar
    QString saveButton;  // RzBitBtn1
    QString fileFilter;
};

class ExcelLoadDialog : public QDialog {
    Q_OBJECT
  public:
    ExcelLoadDialog(QWidget* parent, const ExcelLoadTexts& texts);
    ~ExcelLoadDialog() override;

    QPushButton *RzBitBtn5, *RzBitBtn1, *RzBitBtn2;  // 엑셀불러오기, save, 닫기
    QTableView* DBGridEh1;
    QLabel* RzPanel_Count;
    QProgressBar* RzProgressBar1;

    // Workbooks larger than this are refused before they are read.
    static constexpr qint64 kLargestFile = excel::Limits{}.fileBytes;

    void RzBitBtn5Click();  // choose a file and read it
    // Reads the workbook into the preview; false after the read-error message.
    bool loadWorkbook(const QString& path);
    void RzBitBtn1Click();  // the import of the loaded rows

  protected:
    using Progress = std::function<void(int done, int total)>;
    // Writes the sheet's rows; throws to refuse, writing nothing.
    virtual void importSheet(const excel::Sheet& sheet, const Progress& progress) = 0;
    // Shows an import's refusal; false leaves the error to the window's edge.
    virtual bool showRefusal(const std::exception& error) = 0;
    // After a completed import, before the dialog closes.
    virtual void imported() {}

    QTableView* frozenView() const;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    SheetModel* model_;
    FrozenColumns* frozen_;  // the first five columns, kept in view
    std::unique_ptr<excel::Sheet> sheet_;
    QString fileFilter_;
};

}  // namespace vimbo::ui
