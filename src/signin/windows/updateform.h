#pragma once
// The update window: a progress bar while a new program is downloaded, a
// waiting picture while the restarted copy replaces the program file.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace vimbo::signin {

class TUpDate_fm : public QWidget {
    Q_OBJECT
  public:
    explicit TUpDate_fm(bool restartLook);
    QLabel* L_Titile;
    QProgressBar* ProgressBar;
    QLabel* Image_Timne;
    QLabel* L_Message;
    // Bytes received of the expected size; the window repaints.
    void progress(qint64 received, qint64 total);
};

}  // namespace vimbo::signin
