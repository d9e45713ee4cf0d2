#pragma once
// TPanMae_Hang_Form: collections and payments on the current slip header of
// PanTop_Query1, stand-alone (a collection or payment slip of its own) or as
// the settlement of a sale or purchase; the caption the opener sets is the
// mode. The dialog saves when it closes, also when driven without showing.
#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

#include "customers/hub/newslipcontract.h"
#include "ledgers/collection.h"

namespace Ui {
class TPanMae_Hang_Form;
}

namespace vimbo::db {
class ChangedSinceReadError;
class Dataset;
}  // namespace vimbo::db

namespace vimbo::ledgers {

class TPanMae_Hang_Form : public QDialog, public customers::newslip::CollectionTarget {
    Q_OBJECT
  public:
    explicit TPanMae_Hang_Form(QWidget* parent = nullptr);
    ~TPanMae_Hang_Form() override;

    void takePreset(const customers::newslip::CollectionPreset& preset) override;
    customers::newslip::CollectionAccount startAccount() const override;

    Ui::TPanMae_Hang_Form* ui() const { return ui_.get(); }
    // The amounts as the eight fields hold them.
    collection::Amounts amounts() const;

  public slots:
    // Quick-fill: the slip total into one field, 0 into the other seven.
    void RzBitBtn8Click();   // 현금수금
    void RzBitBtn6Click();   // 카드수금
    void RzBitBtn9Click();   // 통장/어음 (collection)
    void RzBitBtn10Click();  // D.C 해줌
    void RzBitBtn11Click();  // 현금지급
    void RzBitBtn12Click();  // 카드지급
    void RzBitBtn13Click();  // 통장/어음 (payment)
    void RzBitBtn14Click();  // D.C 받음
    void RzDBComboBox1Change();
    void Button1Click();  // 판매구매_저장 (settlement)
    void Button2Click();  // 수금지불_저장 (stand-alone)
    void FormCloseQuery();
    void RzBitBtn4Click();  // 입금증인쇄
    void RzBitBtn5Click();  // 영수증인쇄

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  public:
    void done(int result) override;

  private:
    void fillAccounts(const QString& keep);
    void loadHeader();
    void sideChanged(bool collection);
    void quickFill(int field);
    void openAccounts();
    collection::CloseInput input(bool closing) const;
    bool unchangedSinceOpening(const collection::CloseInput& in) const;
    // Esc: backs out when nothing was entered since the dialog showed, else
    // asks whether to save as F12 does.
    void escape();
    bool enteredSinceShown() const;
    // After a refused input: the focus on the item the box named.
    void focusRefused(const std::exception& e);
    // Saves by mode without deleting or clearing; false when nothing may be saved.
    bool save();
    void afterWrite(const collection::CloseResult& r, int key);
    // The header's columns as the dialog read them, again after its own save.
    void noteRead();
    // A save refused over another PC's change: its values in the boxes.
    void showStoredValues(const db::ChangedSinceReadError& refusal);
    void print(collection::PrintKind kind);
    int headerKey() const;

    std::unique_ptr<Ui::TPanMae_Hang_Form> ui_;
    db::Dataset* top_;
    db::Dataset* go_;
    bool loaded_ = false;
    bool closed_ = false;
    bool filling_ = false;
    QDate loadedDate_, loadedSettle_;
    QString loadedMemo_;
    collection::Columns asRead_;
    // The close was refused over another PC's change: the dialog stays.
    bool keepOpen_ = false;
    // What the dialog showed first, as its opener filled it.
    bool shown_ = false;
    collection::Amounts shownAmounts_;
    // The slip's amounts as read (asRead_), on the side the dialog shows them.
    std::optional<collection::Amounts> amountsAsRead() const;
    QString shownAccount_;
};

}  // namespace vimbo::ledgers
