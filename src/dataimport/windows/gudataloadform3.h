#pragma once
// TGu_Data_Load_Form3 "VimboPLus 자료 불러오기": the import from an earlier
// edition's database file into a database the reset has emptied.
#include "dataimport/earlieredition.h"
#include "dataimport/windows/dbimportkit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vimbo::dataimport {

class TGu_Data_Load_Form3 : public DatabaseImportDialog {
    Q_OBJECT
  public:
    explicit TGu_Data_Load_Form3(QWidget* parent = nullptr);

    void RzBitBtn1Click();  // 자료불러오기
    void BitBtn2Click();    // the standard procedure ("VimboPlus", "Vimbo")
    void BitBtn3Click();    // the JP procedure ("Vimbo_JP")

    QPushButton* RzBitBtn1;
    QLabel *Label6, *RzPanel2, *lb_Step;
    QGroupBox* RzGroupBox1;
    QProgressBar *Bar1, *Bar2, *Bar3, *Bar4, *Bar5, *Bar6;
    QCheckBox *cbJP, *cb_VPLUS;

  private:
    void run(EarlierEditionOptions options);
    QProgressBar* bar(int n) const;
};

void registerEarlierEditionWindow();

}  // namespace vimbo::dataimport
