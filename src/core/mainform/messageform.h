#pragma once
// The list of slips that carry a reminder, on, before or after the working
// date, over the data module's Temp_Message_Query1.
#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;

namespace vimbo {

namespace db {
class DatasetModel;
}

class TMessage_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMessage_Form(QWidget* parent = nullptr);
    ~TMessage_Form() override;

    // 다시보기 and every change of the radio group.
    void RzBitBtn2Click();
    int rowCount() const;

    QTableView* TOP_dbgd;
    QGroupBox* RzRadioGroup1;
    QRadioButton* items[3];  // 현재내역, 이전내역, 이후내역
    QPushButton* RzBitBtn2;
    QPushButton* RzBitBtn6;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Reads the list of the chosen item; true when it is empty.
    bool load();
    void sayEmpty();
    db::DatasetModel* model_ = nullptr;
    bool shown_ = false;
};

// Registers the windows of the main window's own library (the message list,
// the information box).
void registerCoreWindows();

}  // namespace vimbo
