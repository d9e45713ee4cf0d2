#pragma once
// The caption editor: renames one label of one window in VOSK_User.INI.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo {

class TCaption_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TCaption_Form(QWidget* parent = nullptr);

    // "저장/확인" and Enter in the field: stores the caption and closes.
    void Save_Append_RzBitBtn1Click();

    QLabel* Form_RzLabel1;          // section: the window's name (hidden)
    QLabel* Label_Captin_RzLabel1;  // key: the label's name (hidden)
    QLabel* RzLabel1;               // "Caption명"
    QLineEdit* Caption_RzEdit1;
    QPushButton* Save_Append_RzBitBtn1;
    QPushButton* RzBitBtn2;  // "취소/닫기"
    QPushButton* RzBitBtn6;  // "닫기[F12]" of the header

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Registers TCaption_Form by name; its arguments: "text", "labelName", "formName".
void registerCaptionWindow();

}  // namespace vimbo
