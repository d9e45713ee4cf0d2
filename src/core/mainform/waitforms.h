#pragma once
// The small wait windows long work shows: a text, a search bar or a meter.
// Each paints its text as soon as it is shown so the user sees it before the
// caller's loop starts, and step() keeps the window painting inside a loop.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vimbo {

class TMain_Temp_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMain_Temp_Form(QWidget* parent = nullptr);
    QLabel* RzLabel1;
    // Lets pending paints run (not user input).
    void keepPainting();

  protected:
    void showEvent(QShowEvent* event) override;
};

class TMain_Temp_Bar_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMain_Temp_Bar_Form(QWidget* parent = nullptr);
    QLabel* Label6;
    QProgressBar* RzProgressBar1;
    void step(int by = 1);
    void keepPainting();

  protected:
    void showEvent(QShowEvent* event) override;
};

class TMain_Temp_Bar_2_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TMain_Temp_Bar_2_Form(QWidget* parent = nullptr);
    QLabel* Label6;
    QProgressBar* RzMeter1;
    // The usual use: maximum = items, value 1, show; step() after each item.
    void start(int maximum);
    void step(int by = 1);
    void keepPainting();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vimbo
