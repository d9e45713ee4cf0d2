#pragma once
// The users-and-rights window, its add-user dialog and the password change.
// Passwords are never shown: the list masks them and the administrator sets
// a user's password instead of reading it.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <exception>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Dataset;
}

namespace vimbo::signin::users {

// The user list ID_Pass_Query2 as the grid shows it: text columns, the masked
// password (editing it sets a new one), and "Yes"/"No" rights as check boxes.
class UsersModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    UsersModel(TDM1& dm, QObject* parent = nullptr);
    static const QStringList& fields();
    static constexpr const char* kMask = "********";

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    TDM1& dm_;
    db::Dataset& list_;
};

// Pieces both user windows share.
// F5 and F12 without Shift, Ctrl or Alt, wherever the focus is in the window.
void bindSaveCloseKeys(QDialog* w, std::function<void()> f5, std::function<void()> f12);
// The user list grid over ID_Pass_Query2: the model, the masked password
// column and the list following the grid's current row (leaving a row posts
// its pending edit).
UsersModel* setUpUsersGrid(QTableView* grid, TDM1& dm);
// Commits a cell editor that is open in the grid.
void commitGridEditor(QTableView* grid);
// Whether the signed-in user is the first user (key 1); tells anyone else
// that only the administrator may open the window.
bool administratorMayOpen();

class TPass_ToTal_2_Form : public QDialog {
    Q_OBJECT
  public:
    TPass_ToTal_2_Form(TDM1& dm, QWidget* parent = nullptr);
    ~TPass_ToTal_2_Form() override;

    void RzBitBtn1Click();   // save
    void RzBitBtn6Click();   // close
    void RzBitBtn16Click();  // add a user
    void RzBitBtn17Click();  // edit the current user
    void RzBitBtn47Click();  // delete the current user

    QLineEdit* adminId;
    QLineEdit* adminName;
    QTableView* DBGridEh1;
    UsersModel* model;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TDM1& dm_;
    bool closing_ = false;
};

class TPass_ToTal_2_IN_Form : public QDialog {
    Q_OBJECT
  public:
    TPass_ToTal_2_IN_Form(TDM1& dm, QWidget* parent = nullptr);
    void RzBitBtn5Click();  // add, ready for the next one

    QLineEdit* ID_RzEdit1;
    QLineEdit* ID_RzEdit2;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TDM1& dm_;
};

class TPass_Form : public QDialog {
    Q_OBJECT
  public:
    TPass_Form(TDM1& dm, QWidget* parent = nullptr);
    void RzBitBtn4Click();  // save

    QLineEdit* RzEdit1;  // old password
    QLineEdit* RzEdit2;  // new password
    QLineEdit* RzEdit3;  // confirmation

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TDM1& dm_;
};

// Registers the openers of TPass_ToTal_2_Form, TPass_ToTal_2_IN_Form and
// TPass_Form (each returns a modal dialog, not yet shown, that frees itself
// when closed; or nullptr after telling the user why it may not open), and
// the hosted TPass_ToTal_Form (hostedadminform.h).
void registerUserWindows();

}  // namespace vimbo::signin::users
