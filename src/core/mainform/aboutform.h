#pragma once
// The program's information box (main menu "개발사 - 프로그램 제품정보 -"):
// what the program is, the maker's notice, the version and where to get help.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vimbo {

class TAbort_Form : public QDialog {
    Q_OBJECT
  public:
    // version: the text of the version label L_Ver.
    explicit TAbort_Form(const QString& version, QWidget* parent = nullptr);

    QLabel* RzLabel1;  // the program
    QLabel* RzLabel2;  // the maker's notice
    QLabel* L_Ver;
    QLabel* RzLabel3;  // support telephone
    QLabel* RzLabel4;  // home page
    QPushButton* RzBitBtn1;  // 닫기[F12]

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vimbo
