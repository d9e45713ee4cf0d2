#pragma once
// TPanMae_IN_Form: the sales slip editor. The customer window creates it,
// makes the header current in PanTop_Query1 (its lines in SaeBu_Query1, the
// customer in Go_Query1), presets it and runs it modally; the window never
// inserts or fetches the header itself. Lines are typed into one input row,
// which other windows may also fill and save while the editor exists.
#include <QDate>
#include <QDialog>

#include "sales/linesave.h"
#include "sales/pricechoice.h"

namespace Ui {
class PanMae_IN_Form;
}
namespace vimbo::db {
class Dataset;
}
namespace vimbo::customers {
class FieldBinder;
}
class QLineEdit;
class QLabel;
class QPushButton;
class QGroupBox;

namespace vimbo::sales {

class TPanMae_IN_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_IN_Form(QWidget* parent = nullptr);
    ~TPanMae_IN_Form() override;

    static const QString kCaption;     // "판매전표 작성"
    static const QString kFormName;    // sections of the INI files
    static const QString kEdited;      // lb_1 once something changed: "수정..."
    static const QString kInsertCaption;   // bt_Insert: "삽입저장"
    static const QString kInserting;       // bt_Insert while the append-save inserts

    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    // Keys without Shift, Ctrl or Alt; true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click();   // append-save
    void RzBitBtn2Click();   // modify-save
    void RzBitBtn3Click();   // delete the current line
    void RzBitBtn5Click();   // clear the row
    void RzBitBtn21Click();  // slip totals
    void RzBitBtn22Click();  // lines reopened, last line current
    void RzBitBtn8Click();   // product search
    void Label19Click();     // unit-price dialog

    void RzBitBtn4Click();   // 새전표[F6]
    void RzBitBtn6Click();   // 닫기[F12]
    void RzBitBtn9Click();   // print
    void bt_GuRaePRKClick();  // the built-in statement
    // The slip got its electronic tax invoice: the input row, the lines, the
    // VAT mode, the memo and "환경설정", "이전전표", "새전표[F6]" are locked.
    void lockForIssuedInvoice();
    void bt_New_GiBunClick();  // half-page statement data of the slip
    void YoungSu2FormClick();  // receipt-only data of the slip
    void cbPrint_MiriClick();  // direct print on or off for this PC
    void RzBitBtn12Click();  // 수금 결제[F5]
    void RzBitBtn16Click();  // 환경설정
    void RzBitBtn11Click();  // slip-category master
    void A_RzBitBtn11Click();  // recompute the receivable and relocate the slip
    void RzComboBox1Click();   // VAT kind chosen
    void RzRadioGroup1Click(); // print kind chosen
    void bt_HDPClick();
    // Line commands.
    void bt_UpClick();
    void bt_DownClick();
    void bt_InsertClick();
    void SB_dbgdDblClick();
    void bt_JaePumClick();   // the product's line history
    // Tax invoice, its release, slip copy and the lines to Excel.
    void RzBitBtn10Click();
    void RzBitBtn13Click();
    void RzBitBtn7Click();
    void bt_ExcelClick();
    // The installation variant's product panel and attachments.
    void bt_E_1Click();  // show the panel
    void bt_E_2Click();  // hide it
    void bt_JP_BOGUANWICHIClick();
    void RzBitBtn15Click();  // 재고확인
    // One of the eight picture buttons, by its object name.
    void openAttachment(const QString& button);

    // Built in code: pn_JP and its parts, the picture buttons.
    QGroupBox* pn_JP = nullptr;
    QPushButton *bt_E_1 = nullptr, *bt_E_2 = nullptr, *bt_JP_BOGUANWICHI = nullptr,
                *RzBitBtn15 = nullptr;
    QList<QPushButton*> pictureButtons;
    // Shown where INSTALL_BUILTIN_STATEMENT is "1".
    QPushButton* bt_GuRaePRK = nullptr;
    static const QString kVariantSection;  // [판매전표] of the program's INI
    void RzDBDateTimeEdit1Exit();
    void RzDBComboBox1DropDown();
    void RzDBMemo3Change();
    void Caption_List_Button1Click();
    void k_G1_GOGAEKNAMEDblClick(QLabel* label);
    // Enter in a field of the input row.
    void enterIn(QWidget* field);
    // F3 in the product name.
    void RzEdit2F3();

    // The first date the calendar offers (invalid: no limit).
    QDate earliestDate() const { return earliest_; }

    Ui::PanMae_IN_Form* ui;

  signals:
    // Each append-save asked for, by the user's Enter walk or a driver.
    void appendSaveRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public:
    void done(int result) override;

  private:
    // The line save of the input row; true when it committed.
    bool saveLine(LineAction action);
    LineInput inputRow() const;
    // The customer window's edit-conflict check; false when the slip or line is gone.
    bool slipStillThere();
    void reopenProduct(int productKey);
    // Product and price choice.
    void bt_JP_DongClick();
    void bt_Ejun_DangaClick(const ProductValues& row);
    PriceContext priceContext(bool quantityPath) const;
    void showPrice(const PriceProposal& p);
    void fillSpec(const ProductValues& product);
    void fillFromProduct(const ProductValues& product);
    // False when the user declined to register a product.
    bool noProductFound(bool beep);
    void repositionProduct();
    void closeCheckOnce();
    bool hasLines() const;
    void moveLine(bool up);
    // The invoice and copy buttons follow their windows' registration.
    void offerRegisteredWindows();
    void buildProductPanel();
    void showProductPanel();
    bool variant_ = false;
    QString invoiceWindow() const;
    int slipKey() const;
    void recomputeBalance();
    // The customer window's list reloaded and the slip made current again;
    // false when it is gone.
    bool relocateSlip(int key);
    void rereadHeader();
    void loadCategories();
    void showCustomer();
    void liveChange(QLineEdit* edit);
    void focusFormat(QLineEdit* edit, bool in);
    // Runs one user action; errors are shown in Korean and the window stays.
    template <class F>
    void guard(F&& action);

    db::Dataset* top_;
    db::Dataset* lines_;
    db::Dataset* go_;
    customers::FieldBinder* topBinder_;
    customers::FieldBinder* goBinder_;
    QLineEdit* focused_ = nullptr;
    bool settingRow_ = false;
    bool checked_ = false;
    QDate earliest_;
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TPanMae_IN_Form* saleEditor();

// Numbers of the input row: typed with or without grouping commas.
double numberOf(const QLineEdit* edit);
void setNumber(QLineEdit* edit, double value, bool whole = false);

}  // namespace vimbo::sales
