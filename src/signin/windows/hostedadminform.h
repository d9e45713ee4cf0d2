#pragma once
// The hosted administrator window: the company's registration in the
// directory and the company's user list, the one the hosted sign-in checks.
#include <QDialog>

#include "signin/hosteddirectory.h"

namespace Ui {
class TPass_ToTal_Form;
}

namespace vimbo {
class TDM1;
}

namespace vimbo::signin::users {

class UsersModel;

class TPass_ToTal_Form : public QDialog {
    Q_OBJECT
  public:
    TPass_ToTal_Form(TDM1& dm, QWidget* parent = nullptr);
    ~TPass_ToTal_Form() override;

    // Whether creation read the registration; otherwise the user has been
    // told why and the window is not to be shown.
    bool loaded() const { return loaded_; }

    void RzBitBtn1Click();  // save
    void RzBitBtn6Click();  // close

    Ui::TPass_ToTal_Form* ui;
    UsersModel* model;

  protected:
    // Every way of closing ends here: save, then the same-name check.
    void done(int result) override;

  private:
    enum class Saved { Yes, Refused, Unreachable };
    bool load();
    Saved save();
    directory::Registration typed() const;
    void limitBytes();

    TDM1& dm_;
    QString companyId_;
    directory::Registration shown_;
    bool loaded_ = false;
};

// Registers the opener of TPass_ToTal_Form: the company's administrator
// (key 1) only. The opener returns a modal dialog, not yet shown, that the
// caller frees; or nullptr after telling the user why it did not open.
void registerHostedAdminWindow();

}  // namespace vimbo::signin::users
