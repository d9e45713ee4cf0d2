#pragma once
// TGu_Data_Load_Form "자료불러오기": the import from the older programs'
// database file into a database the reset has emptied.
#include "dataimport/olderprogram.h"
#include "dataimport/windows/dbimportkit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vimbo::dataimport {

class TGu_Data_Load_Form : public DatabaseImportDialog {
    Q_OBJECT
  public:
    explicit TGu_Data_Load_Form(QWidget* parent = nullptr);

    void RzBitBtn1Click();  // 자료불러오기
    void Button2Click();    // BraskParvel
    void Button3Click();    // ParvelUlm

    QPushButton* RzBitBtn1;
    QLabel* Label6;
    QGroupBox* RzGroupBox1;
    QProgressBar *P_Bar_1, *P_Bar_2, *P_Bar_3, *P_Bar_4;

  private:
    void run(OlderProgram program);
    QProgressBar* bar(int n) const;
};

void registerOlderProgramWindow();

}  // namespace vimbo::dataimport
