#pragma once
// The base of the pick dialogs (customers, products): a grid to choose from,
// F9 confirms, F12 and Esc cancel, the grid has the focus when shown, and the
// window size and grid layout are kept between openings.
#include <QDialog>
#include <functional>

class QKeyEvent;
class QPushButton;
class QTableView;

namespace vimbo::ui {

class PickDialog : public QDialog {
    Q_OBJECT
  public:
    // sizeSection: the VOSK_CONFIG.INI section of the kept size; empty when
    // the dialog keeps its size itself.
    PickDialog(QWidget* parent, const QString& objectName, const QString& sizeSection);
    ~PickDialog() override;

  protected:
    // What F9 runs; none leaves F9 to the dialog.
    void setConfirm(std::function<void()> confirm) { confirm_ = std::move(confirm); }
    // The grid focused when shown; none leaves the focus alone.
    void setPickGrid(QTableView* grid) { grid_ = grid; }
    // Enter is swallowed: the grid confirms through activated().
    void setEnterLeftToGrid(bool on) { enterLeftToGrid_ = on; }
    // Once the widgets are made: the default size, then the kept size and grid layout.
    void restoreLayout(int width, int height);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    QString sizeSection_;
    std::function<void()> confirm_;
    QTableView* grid_ = nullptr;
    bool enterLeftToGrid_ = false;
    bool layoutKept_ = false;
};

// A picker's read-only grid and its unfocusable buttons (bold on hover).
QTableView* pickerGrid(QWidget* parent, const char* name, int sectionSize);
QPushButton* pickerButton(QWidget* parent, const char* name, const QString& text);

}  // namespace vimbo::ui
