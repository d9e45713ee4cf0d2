#pragma once
// What the windows of the database imports share: the source list that
// tells when it closes, the file field with its dialog, the bars, the wait
// window, the boxes of a refused or failed run and the end of a completed one.
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "dataimport/dbimport.h"

class QBoxLayout;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vimbo {
class TMain_Temp_Form;
}

namespace vimbo::dataimport {

// A list that tells when its popup closes (cb_JPCloseUp).
class CloseUpComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
    std::function<void()> onCloseUp;
    void hidePopup() override;
};

// The source file: a field and its "찾기" button, whose dialog proposes the
// file name proposedName() gives at the time.
struct SourceFileField {
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
};
SourceFileField addSourceFileField(QWidget* parent, QBoxLayout* layout,
                                   std::function<QString()> proposedName);

// The window of a database import: the source connection it owns (closed
// with the window), F12 without Shift, Ctrl or Alt closes it, and the rows
// it opens with.
class DatabaseImportDialog : public QDialog {
    Q_OBJECT
  public:
    DatabaseImportDialog(QWidget* parent, const QString& objectName, const QString& title);
    ~DatabaseImportDialog() override;

    void cb_JPCloseUp();    // no item chosen: item 0
    void RzBitBtn6Click();  // 닫기[F12]

    CloseUpComboBox* cb_JP = nullptr;
    QLineEdit* ed_File = nullptr;
    QPushButton* bt_File = nullptr;
    QPushButton* RzBitBtn6 = nullptr;
    QLabel *RzLabel1 = nullptr, *RzLabel2 = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown
    void closeEvent(QCloseEvent* event) override;   // FormCloseQuery

    // The title, the source list of items with "닫기[F12]", the file field
    // proposing proposedName(item) and the warning's two lines.
    void addHeaderRows(QBoxLayout* top, QLabel* title, const QStringList& items,
                       const std::function<QString(int)>& proposedName, const QString& warning1);

    db::Connection source_;
};

// A bar set to value of maximum and painted, input held back.
void paintBar(QProgressBar* bar, int value, int maximum);

// A label; name may be nullptr for one nobody looks up.
QLabel* importLabel(QWidget* parent, const char* name, const QString& text);

// The group "[자료 불러오기 상황]" (RzGroupBox1) of a grid with a captioned
// bar per step ({object name, caption}) in rows 0..; the bars come back in
// order.
QGroupBox* progressGroup(QWidget* parent,
                         const std::vector<std::pair<const char*, const char*>>& steps,
                         std::vector<QProgressBar*>& bars);

// The wait window "기초작업 자료 읽어오는중..." of a run.
class ImportWait {
  public:
    ImportWait();
    ~ImportWait();
    void show(QWidget* over, const QString& text);
    void close();
    // The run's wait callback: a text shows the window over over, none closes it.
    std::function<void(const QString&)> follow(QWidget* over);

  private:
    std::unique_ptr<TMain_Temp_Form> form_;
};

// The box of an ImportMessage, as its caption and icon say.
void showImportMessage(const ImportMessage& m);

// The end of a completed database import (the source is closed already):
// the completion message with the report, then the window closes, the
// program's date pane reads "서버날짜" and the main window closes without
// the exit window and its backup copy.
void finishDatabaseImport(QDialog* window, const ImportReport& report);

}  // namespace vimbo::dataimport
