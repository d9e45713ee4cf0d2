#pragma once
// TGoGaek_Memo_Form: a customer's memo (a slip header of kind 7 without
// lines) edited in place as the current row of the data module's
// PanTop_Query1: date, reminder flag, title and text. TGoGaek_Memo_Dong_Form:
// the pick list of several matching memos over PanTop_JunPu_Query1.
#include <QDialog>
#include <memory>

#include "core/db/dataset.h"
#include "customers/hub/newslipcontract.h"

namespace Ui {
class GoGaek_Memo_Form;
}

namespace vimbo::ui {
class FieldBinder;
class TkccxGrid;
}

class QPushButton;

namespace vimbo::customers {

class TGoGaek_Memo_Form : public QDialog, public PresetTarget<newslip::MemoPreset> {
    Q_OBJECT
  public:
    void takePreset(const newslip::MemoPreset& preset) override;
    explicit TGoGaek_Memo_Form(QWidget* parent = nullptr);
    ~TGoGaek_Memo_Form() override;

    static const QString kCaption;          // "거래처[업체] 메모관리"
    static const QString kNoTitle;          // "메모제목 없음"
    static const QString kSettingsSection;  // [GoGaek_Memo_Form] of VOSK_CONFIG.INI

    void FormCreate();
    // Keys without Shift, Ctrl or Alt: F12 close, F6 "저장후 추가" while shown,
    // F5 "저장후 닫기". True when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void RzBitBtn5Click();  // 닫기[F12]
    void RzBitBtn2Click();  // 저장후 닫기
    void RzBitBtn1Click();  // 저장후 추가: not shown, without effect
    // Saves the memo; false when refused (no title).
    bool Save_Button1Click();
    // What closing keeps; the window closes whatever it finds.
    void FormCloseQuery();
    void Caption_List_Button1Click();
    void k_G1_PANMAEDATEDblClick(QWidget* label);

    Ui::GoGaek_Memo_Form* ui;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public:
    void done(int result) override;

  private:
    bool isNewMemo() const;
    // False when the close was refused and the window stays open.
    bool closeCheckOnce();
    void recomputeBalance();

    db::Dataset* top_;
    ui::FieldBinder* binder_;
    bool checked_ = false;
    // The close's save was refused over another PC's change: the window stays.
    bool keepOpen_ = false;
    // The items as this window captions them, for its refusals.
    std::unique_ptr<db::Dataset::Captions> captions_;
};

class TGoGaek_Memo_Dong_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Memo_Dong_Form(QWidget* parent = nullptr);
    ~TGoGaek_Memo_Dong_Form() override;
    ui::TkccxGrid* DBGridEh1;
    QPushButton* RzBitBtn1;  // 확인[F9]

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vimbo::customers
