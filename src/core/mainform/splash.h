#pragma once
// The splash window shown while the program starts, until the login shows.
#include <QWidget>

namespace vimbo {

class TMain_Splash_Form : public QWidget {
    Q_OBJECT
  public:
    explicit TMain_Splash_Form(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vimbo
