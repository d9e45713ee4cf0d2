#pragma once
#include <QMainWindow>

namespace vimbo {

// The main window. For now a frame over the open database.
class TMain_Form : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_Form(QWidget* parent = nullptr);
};

}  // namespace vimbo
