#pragma once
// The downloader's one window: invisible, it does its work while created and
// ends the program as soon as it is shown.
#include <QList>
#include <QString>
#include <QWidget>

namespace vimbo::downloader {

// One program the downloader looks after: started when its marker file is in
// the folder, fetched first when missing.
struct MarkerEntry {
    QString marker;
    QString program;
    QString urlPath;
};
const QList<MarkerEntry>& markerTable();

// The name of an entry of folder matching name without regard to case; empty
// when there is none.
QString findCaseInsensitive(const QString& folder, const QString& name);

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(const QString& ownFolder, QWidget* parent = nullptr);
    void FormCreate();
    void FormActivate();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString folder_;
    bool activated_ = false;
};

}  // namespace vimbo::downloader
