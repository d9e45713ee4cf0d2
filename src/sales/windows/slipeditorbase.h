#pragma once
// What the slip editors do alike: the sales editor (TPanMae_IN_Form), the
// purchase editor (TMaeIB_IN_Form) and the quotation editors. Each builds its
// own form, hands its controls over in SlipEditorWidgets and calls
// initEditor(). Where the editors differ, a virtual or a field of
// SlipEditorTraits says how. The class is one window; its parts stand in
// files by concern, each saving through its engine routine:
//   slipeditorbase.cpp    creation, the customer panel, captions, keys
//   slipeditorheader.cpp  the header, its VAT mode and totals, the payment
//   slipeditorlines.cpp   the input row, the line save and line commands
//   slipeditorrow.cpp     the line brought into the row for a change
//   slipeditorclose.cpp   the close
//   slipeditorpanel.cpp   the product panel and attachments
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/money/saletotals.h"
#include "core/productsave.h"
#include "core/ui/captions.h"
#include "core/ui/settingshandover.h"
#include "customers/hub/newslipcontract.h"
#include "products/productpicks.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class FieldBinder;
class DropDownComboBox;
}  // namespace vimbo::ui
namespace vimbo::ui {
class DateBox;
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::ui {
class TkccxGrid;
}
class QLineEdit;
class QLabel;
class QPushButton;
class QGroupBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QGridLayout;
class QHBoxLayout;
class QBoxLayout;

namespace vimbo::sales {

// The controls of an editor's form the shared code works on. Optional ones
// are nullptr where a form has none.
struct SlipEditorWidgets {
    // Header.
    ui::DateBox* RzDBDateTimeEdit1 = nullptr;  // chosen from its calendar only
    ui::DropDownComboBox* RzDBComboBox1 = nullptr;
    QLabel* Top_BuLu_1 = nullptr;
    QLineEdit* RzDBEdit3 = nullptr;         // slip memo
    QLineEdit* RzDBEdit4 = nullptr;         // slip number
    ui::RadioGroup* RzComboBox1 = nullptr;  // VAT mode
    QLabel* lb_1 = nullptr;
    QLabel* JP_Date = nullptr;
    QWidget* pn_ILForm = nullptr;
    QWidget* RzPanel6 = nullptr;
    // Customer panel: the memo, the labels coloured by the customer and the
    // read-only labels with their GOGAEK columns.
    QGroupBox* RzGroupBox2 = nullptr;
    QGridLayout* glc = nullptr;
    QPlainTextEdit* RzDBMemo3 = nullptr;
    QLabel* k_G1_GOGAEKNAME = nullptr;
    QLabel* Go_Gita1 = nullptr;
    std::vector<std::pair<QLabel*, QString>> customerLabels;
    // Input row.
    QWidget* RzPanel11 = nullptr;
    QComboBox* SaeBu_GuBun_RzComboBox1 = nullptr;
    QLineEdit* RzEdit2 = nullptr;
    QLineEdit* RzEdit3 = nullptr;
    QLineEdit* CurrencyEdit3 = nullptr;
    QLineEdit* eDanWi = nullptr;
    QLineEdit* CurrencyEdit2 = nullptr;
    QLineEdit* CurrencyEdit4 = nullptr;
    QLineEdit* eJaJaeNO = nullptr;
    QLineEdit* eBigo = nullptr;
    QLineEdit* eBigo_Name = nullptr;
    QLineEdit* JR_ne = nullptr;  // the weight: sales only
    QLabel* Label17 = nullptr;   // size caption
    QWidget* Label19 = nullptr;  // price caption (the sales editor's is a button)
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QPushButton* bt_Insert = nullptr;
    QPushButton* bt_Up = nullptr;
    QPushButton* bt_Down = nullptr;
    QPushButton* bt_JaePum = nullptr;
    // Buttons.
    QPushButton* newSlipButton = nullptr;  // "새전표[F6]"
    QPushButton* closeButton = nullptr;    // the title bar's close
    QPushButton* RzBitBtn7 = nullptr;      // "이전전표"
    QPushButton* RzBitBtn11 = nullptr;     // category master
    QPushButton* RzBitBtn16 = nullptr;     // "환경설정"
    QPushButton* RzBitBtn21 = nullptr;
    QPushButton* RzBitBtn22 = nullptr;
    QPushButton* A_RzBitBtn11 = nullptr;
    QPushButton* Caption_List_Button1 = nullptr;
    QPushButton* bt_HDP = nullptr;
    // Layout places for the product panel and its buttons.
    QWidget* RzPanel1 = nullptr;
    QHBoxLayout* hl1 = nullptr;
    QBoxLayout* hlm = nullptr;
    // Grids.
    ui::TkccxGrid* SB_dbgd = nullptr;
    ui::TkccxGrid* JP_DB_1 = nullptr;
    // The slip's title typed by the user (the interior quotation's).
    QLineEdit* titleEdit = nullptr;
    // Free-text header fields: entering one puts the header into edit, the
    // Up and Down keys walk them.
    QList<QLineEdit*> headerEdits;
};

// A row field that is an edit, or a list taking free text (its edit).
inline QLineEdit* rowEdit(QLineEdit* e) { return e; }
inline QLineEdit* rowEdit(QComboBox* c) { return c->lineEdit(); }

// The controls every editor's form names alike, from its generated form class.
template <class Form>
void setSharedEditorWidgets(SlipEditorWidgets& w, Form* ui) {
    w.RzDBDateTimeEdit1 = ui->RzDBDateTimeEdit1;
    w.RzComboBox1 = ui->RzComboBox1;
    w.lb_1 = ui->lb_1;
    w.JP_Date = ui->JP_Date;
    w.RzPanel6 = ui->RzPanel6;
    w.RzGroupBox2 = ui->RzGroupBox2;
    w.glc = ui->glc;
    w.RzDBMemo3 = ui->RzDBMemo3;
    w.k_G1_GOGAEKNAME = ui->k_G1_GOGAEKNAME;
    w.Go_Gita1 = ui->Go_Gita1;
    w.RzPanel11 = ui->RzPanel11;
    w.RzEdit2 = ui->RzEdit2;
    w.RzEdit3 = ui->RzEdit3;
    w.CurrencyEdit3 = ui->CurrencyEdit3;
    w.eDanWi = ui->eDanWi;
    w.CurrencyEdit2 = ui->CurrencyEdit2;
    w.CurrencyEdit4 = ui->CurrencyEdit4;
    w.eJaJaeNO = rowEdit(ui->eJaJaeNO);
    w.eBigo = ui->eBigo;
    w.eBigo_Name = rowEdit(ui->eBigo_Name);
    w.Label17 = ui->Label17;
    w.Label19 = ui->Label19;
    w.RzBitBtn1 = ui->RzBitBtn1;
    w.RzBitBtn2 = ui->RzBitBtn2;
    w.RzBitBtn3 = ui->RzBitBtn3;
    w.RzBitBtn5 = ui->RzBitBtn5;
    w.bt_Insert = ui->bt_Insert;
    w.bt_Up = ui->bt_Up;
    w.bt_Down = ui->bt_Down;
    w.bt_JaePum = ui->bt_JaePum;
    w.RzBitBtn16 = ui->RzBitBtn16;
    w.RzBitBtn21 = ui->RzBitBtn21;
    w.RzBitBtn22 = ui->RzBitBtn22;
    w.A_RzBitBtn11 = ui->A_RzBitBtn11;
    w.Caption_List_Button1 = ui->Caption_List_Button1;
    w.bt_HDP = ui->bt_HDP;
    w.RzPanel1 = ui->RzPanel1;
    w.hl1 = ui->hl1;
    w.hlm = ui->hlm;
    w.SB_dbgd = ui->SB_dbgd;
    w.JP_DB_1 = ui->JP_DB_1;
}

// The sales and purchase forms' controls; the editor then sets its own
// (newSlipButton, closeButton, JR_ne).
template <class Form>
SlipEditorWidgets commonEditorWidgets(Form* ui) {
    SlipEditorWidgets w;
    setSharedEditorWidgets(w, ui);
    w.RzDBComboBox1 = ui->RzDBComboBox1;
    w.Top_BuLu_1 = ui->Top_BuLu_1;
    w.RzDBEdit3 = ui->RzDBEdit3;
    w.RzDBEdit4 = ui->RzDBEdit4;
    w.pn_ILForm = ui->pn_ILForm;
    w.customerLabels = {{ui->RzDBLabel19, QStringLiteral("GOGAEKNAME")},
                        {ui->Go_GOGUBUN_S, QStringLiteral("GOGUBUN_S")},
                        {ui->Go_DAMDANGNAME_S, QStringLiteral("DAMDANGNAME_S")},
                        {ui->Go_SAUP_GOGAEKNAME, QStringLiteral("SAUP_GOGAEKNAME")},
                        {ui->Go_Tel1, QStringLiteral("TEL1")},
                        {ui->Go_Gita1, QStringLiteral("GITA1")},
                        {ui->Go_TEL2_NO, QStringLiteral("TEL2_NO")},
                        {ui->Go_HandPhon, QStringLiteral("HANDPHON")},
                        {ui->Go_FAX, QStringLiteral("FAX")},
                        {ui->Go_GOGAEKDATE, QStringLiteral("GOGAEKDATE")},
                        {ui->Go_GO_JIYEG_S, QStringLiteral("GO_JIYEG_S")}};
    w.SaeBu_GuBun_RzComboBox1 = ui->SaeBu_GuBun_RzComboBox1;
    w.RzBitBtn7 = ui->RzBitBtn7;
    w.RzBitBtn11 = ui->RzBitBtn11;
    return w;
}

struct SlipEditorTraits {
    QString formName;        // the INI sections of captions and grid layouts
    QString variantSection;  // [판매전표] / [구매전표] of the program's INI
    QString storageCaption;  // the storage-location dialog's caption
    QString copyTitle;       // "이전전표": the copy dialog's caption
    QString copyKind;        // and its l_INOUT
    QStringList kinds;       // the line kinds, first the default
    // P_JUL_MOVE2 "3": Enter in the quantity computes the amount first.
    bool computeOnQuantityEnter = false;
    // A typed amount makes the unit price amount / quantity.
    bool amountSetsPrice = false;
    SlipFamily family = SlipFamily::Sale;  // the line save's rules
    // Typing in the row's texts stops at their limits in cp949 bytes (else in
    // characters); text a lookup puts there is not cut.
    bool typingLimitsInBytes = false;
    // The closing day itself may be chosen as the slip date.
    bool closingDayOpen = false;
    // The settings window's tax-free choice turns the open slip tax-free.
    bool vatFromSettings = true;
    // Line saves first run the customer window's edit-conflict check.
    bool conflictCheck = true;
    // The slip date is limited by the closing date at all.
    bool closingDateApplies = true;
    // The copy dialog's banner; empty keeps the dialog's own.
    QString copyBanner{};
    // The copy dialog lists every earlier slip (from 1900-01-01), not only
    // this year's.
    bool copyFromStart = false;
};

class SlipEditorBase : public QDialog, public PresetTarget<customers::newslip::EditorPreset> {
    Q_OBJECT
  public:
    ~SlipEditorBase() override;

    // The customer window's preset of a new slip's pass or an existing slip.
    void takePreset(const customers::newslip::EditorPreset& preset) override;

    static const QString kEdited;         // lb_1 once something changed: "수정..."
    static const QString kInsertCaption;  // bt_Insert: "삽입저장"
    static const QString kInserting;      // bt_Insert while the append-save inserts
    static const QString kNoLinesTitle;   // "자료입력요망"
    static const QString kLineHistory;    // the line history of a product

    virtual void FormShow();
    virtual void FormCloseQuery() = 0;
    // Keys without Shift, Ctrl or Alt; true when the key was used.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) = 0;

    // Input row.
    virtual void RzBitBtn1Click() = 0;  // append-save
    // Clear the row: its fields (clearRow) and the price caption.
    void RzBitBtn5Click();
    virtual void RzBitBtn8Click() = 0;  // product search
    // The current line into the row (the grid's double-click).
    virtual void SB_dbgdDblClick() = 0;
    void RzBitBtn21Click();        // slip totals
    void RzBitBtn22Click();        // lines reopened, last line current
    void enterIn(QWidget* field);  // Enter in a field of the input row
    void RzEdit2F3();              // F3 in the product name

    // Header.
    void RzDBDateTimeEdit1Exit();
    void RzDBComboBox1DropDown();
    void RzBitBtn11Click();    // slip-category master
    void RzComboBox1Click();   // VAT mode chosen
    void A_RzBitBtn11Click();  // the running balance and the slip relocated
    void RzBitBtn16Click();    // 환경설정
    void RzBitBtn7Click();     // 이전전표
    void bt_HDPClick();
    // F6: asks the customer window for the next slip, when the slip has lines.
    void newSlipClick();
    // The calendar's "오늘": the working date.
    void todayClick();

    // Customer panel and captions.
    void RzDBMemo3Change();
    void Caption_List_Button1Click();
    void k_G1_GOGAEKNAMEDblClick(QLabel* label);

    // Line commands.
    void bt_JaePumClick();  // the product's line history
    void bt_UpClick();
    void bt_DownClick();
    void bt_InsertClick();
    // One of the eight picture buttons, by its object name.
    void openAttachment(const QString& button);

    // The installation variant's product panel.
    void bt_E_1Click();  // show the panel
    void bt_E_2Click();  // hide it
    void bt_JP_BOGUANWICHIClick();

    // The form's shared controls, for the windows that fill the input row.
    const SlipEditorWidgets& editorWidgets() const { return w_; }

    // The first date the calendar offers (invalid: no limit).
    QDate earliestDate() const { return earliest_; }
    // The wide layout with the product panel is in use.
    bool variantLayout() const { return variant_; }

    // Built in code: pn_JP and its parts, the picture buttons.
    QGroupBox* pn_JP = nullptr;
    QPushButton *bt_E_1 = nullptr, *bt_E_2 = nullptr, *bt_JP_BOGUANWICHI = nullptr,
                *RzBitBtn15 = nullptr;
    QList<QPushButton*> pictureButtons;
    QPushButton* todayButton = nullptr;  // in the date's calendar

  public:
    void done(int result) override;
    void reject() override;

  signals:
    // Each append-save asked for, by the user's Enter walk or a driver.
    void appendSaveRequested();

  protected:
    SlipEditorBase(QWidget* parent, SlipEditorTraits traits);
    // After the derived form's setupUi: wires the shared controls.
    void initEditor(const SlipEditorWidgets& widgets);
    // FormCreate's shared steps: look and layouts, colours, the invoice
    // button of a branch, e_TOP, captions, categories, the amount and the
    // stock-keeping customer; finishCreate sizes the window for its layout.
    void createCommon(QPushButton* invoiceButton);
    void finishCreate();
    // Height on a small screen: the line grid keeps six lines under its
    // titles and takes what is left; the product panel gives up height first.
    void linesBeforeProducts();
    // The stock check of the current product: its stock against its lines.
    void recheckStock();
    // The payment of the slip in the collection and payment window.
    struct PaymentTexts {
        QString noLines;  // the slip has no lines
        QString caption;  // the window's caption
        // A locked slip also shows the view-only notice in the window.
        bool viewOnlyLabels = false;
        // The customer's balance brought up to date after the window closes,
        // and the slip's balance columns read again.
        bool settleBalance = false;
    };
    void paymentClick(const PaymentTexts& texts);
    // All lines fetched and the line grid exported as it shows them.
    void exportLines();

    // The family's totals: through the main window's hidden button when it
    // exists (RzBitBtn21Click runs the routine itself otherwise).
    virtual void mainFormTotals() = 0;
    // After the settings window: the family's own settings read back.
    virtual void afterSettings(const ui::SettingsOutcome& outcome) { Q_UNUSED(outcome); }
    // The controls of this editor a preset reaches (newslip::editorControls of its form).
    virtual customers::newslip::EditorControls presetControls() const { return {}; }
    virtual std::optional<ui::SettingsPreset> settingsPreset() const { return std::nullopt; }
    // The items of this editor's form, beyond those every editor's form
    // captions alike, and the label each is captioned by: refusals name them so.
    virtual std::vector<ui::CaptionedColumn> ownCaptions() const { return {}; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Runs one user action; errors are shown in Korean and the window stays.
    template <class F>
    void guard(F&& action);
    static void showError(const std::exception& e);
    void cancelHeaderEdit();
    // A save refused because another PC changed what it writes
    // (db::ChangedSinceReadError): the header and customer show the values
    // now stored before anything can be pressed again. False for other errors.
    bool showStoredValues(const std::exception& e);
    // A save that gave up waiting for another PC: said so, the typing kept
    // (the window stays for a second press). False for other errors.
    static bool keepTyping(const std::exception& e);
    // An error of the close, shown: whatever refused the close, the editor
    // stays with the typing (another PC's change shown as stored); only a
    // lost connection lets it go.
    void closeFailed(const std::exception& e);
    // Esc after a refused close, answered yes: the edits dropped, a new
    // slip's bare header taken back.
    void backOut();
    // After a VAT mode change of slip key that did not go through: the box
    // on the mode the slip holds as committed (as read when it cannot be
    // read); returns it as the box names it.
    QString showStoredVatMode(int key, const QString& modeAsRead);

    int slipKey() const;
    bool hasLines() const;
    // The line save of the input row; true when it committed.
    bool saveLine(LineAction action);
    // What a family adds to a save before it runs (the quotation's title).
    virtual void completeSave(LineSave& save) const { Q_UNUSED(save); }
    LineInput inputRow() const;
    // No product found: the message, or the offer to register one. False
    // when the user declined.
    bool noProductFound(bool beep);
    // The quantity picker over the typed name: one hit fills the row, marked
    // rows are filled (unit price from priceColumn, then priceRow) and, two or
    // more, saved as lines. The last product's key, 0 when none.
    int pickProductsWithQuantities(const char* priceColumn);
    virtual void priceRow(const ProductValues& row) = 0;
    // Further fields of the row from a picked product.
    virtual void pickedRow(const ProductValues& row) { Q_UNUSED(row); }
    // After a line save or delete: the product figures the row shows, where
    // clearing the row keeps them.
    virtual void showProductFigures() {}
    // A single search: the query opened on Jae_Q1; no row: the no-hit
    // handling, a product registered there becoming the current one; several:
    // the list to pick from. Chosen leaves Jae_Q1 on the product.
    enum class ProductSearch { Chosen, NoneFound, Stopped };
    ProductSearch chooseProduct(const products::ProductQuery& query, bool beep);
    // The customer window's edit-conflict check; false when the slip or line is gone.
    bool slipStillThere();
    // A typed header stored before an action reads the slip, after another
    // PC's save of it is read (the check above); false when the action stops.
    bool postTypedHeader();
    void reopenProduct(int productKey);
    // The customer window's list reloaded and the slip made current again;
    // false when it is gone.
    bool relocateSlip(int key);
    void rereadHeader();
    // The lines read again, the last one current.
    void reopenLines();
    // The tax invoice's VAT switch done: the slip turns "세별도" and shows its
    // new totals; false (after saying so) when the slip is gone.
    bool switchVatMode();
    // The VAT mode written with the slip's totals and its customer's
    // receivable, the editor showing them; false (after saying so) when the
    // slip is gone.
    bool applyVatMode(const QString& mode);
    void loadCategories();
    void showCustomer();
    void fitCustomerPanel();
    void showProductPanel();
    void liveChange(QLineEdit* edit);
    void focusFormat(QLineEdit* edit, bool in);
    void moveLine(bool up);
    // False when the close was refused and the editor stays open.
    bool closeCheckOnce();
    // The row's own fields emptied while settingRow_ holds.
    virtual void clearRow() = 0;
    // The search button: the main window's clock, then the quantity picker
    // under P_GITA_12 "2", else the single search; an error is shown and the
    // row stays usable.
    void searchClick(const std::function<void()>& quantities, const std::function<void()>& single);
    // The row's price and amount after a lookup: no price while the price
    // field is locked, then the family's rule (offeredPrice).
    void putPrice(double price, double quantity);
    virtual double offeredPrice(double price) const { return price; }
    // The quantity typed, 1 (and shown) when none.
    double quantityOrOne();
    // Excel: the header posted; without lines the message, else the line
    // grid exported.
    void exportLinesClick();
    // The sale and purchase lines' double-click: the current line's kind,
    // texts and figures into the row, its product current in Jae_Q1; then
    // figures() shows that product's.
    void lineIntoRow(const std::function<void()>& figures);
    // The line just brought into the row, as the row shows it and as the
    // window read it: its change writes only what the clerk changed since.
    void rememberRowLine();
    // The current line as its change compares it: as brought into the row,
    // or as the grid shows it when the row was not filled from it.
    LineAsRead currentLineAsRead() const;
    // A change refused over another PC's change of the line: the row shows
    // the line as stored but for the other items the clerk changed, kept as
    // typed. False when the line is gone.
    bool showStoredLine(const db::ChangedSinceReadError& refusal, int lineKey);
    // The row shows a line's amount in whole won.
    virtual bool wholeAmountShown() const { return true; }
    QWidget* rowBox(LineItem item) const;
    // A line of this slip as a box names it, from its columns as read.
    QString shownLine(const db::ColumnsAsRead& line) const;
    // After a line's change was refused or found gone: the header's figures
    // (totals, receivable) as stored, its typed edits kept.
    void showStoredFigures();
    struct RowLine {
        int key = 0;
        LineAsRead asRead;
    };
    std::optional<RowLine> rowLine_;

    // The close's shared steps. beginClose: the main window's mark, the
    // parts list closed, the editor flag cleared. dropEdits: unposted header
    // and customer edits cancelled. untouchedSlip: true for an existing slip
    // nobody changed (it stays as it was), else the slip is marked edited.
    // commitClose: the close run, the datasets re-read, then the slip list
    // reloaded (slip deleted or gone) or the slip made current in it; sayGone
    // first tells the user of a vanished slip.
    void beginClose();
    void dropEdits();
    bool untouchedSlip();
    SlipCloseResult commitClose(const SlipClose& close);
    // The close of the sales and purchase editors: make builds it (the edits
    // taken) after the edit-conflict check, which may reload the slip. A slip
    // another PC deleted still closes, so that the customer's items are saved
    // and the clerk is told what was not; so does one whose current line
    // another PC deleted, saving the slip's and the customer's items.
    void checkedClose(const std::function<SlipClose()>& make);
    // A new slip closed with nothing added and no customer item changed:
    // its header is taken back by key alone, without the customer's row, so
    // that the close never waits for another PC. False: the usual close runs.
    bool takeBackEmptySlip(int key, const QStringList& customerFields);
    // The slip as the editor shows it: its number, or its date without one.
    QString shownSlipName() const;
    // A slip another PC deleted before the close could save it: what of the
    // editor was not saved, and what the close did with the customer's items.
    static void tellSlipGone(const QString& slip, const SlipClose& close,
                             const SlipCloseResult& result);
    // Of the given fields, those edited since the header and the customer
    // were read (unposted edits only), with the values as read: the close
    // writes nothing else, and after a wait nothing another PC changed.
    void takeEdits(SlipClose& close, const QStringList& headerFields,
                   const QStringList& customerFields) const;
    // Working date of the main window (the session's without one).
    static QString workingDate();
    static bool isAdministrator();

    // The dates and customers the slip had since this editor took it (as it
    // was loaded, and whenever the header was posted or reread): the close
    // walks the balances from the earliest of them.
    void noteSlipPlace();
    int placedSlip_ = 0;
    // The row's kind as the user chose it (the first kind until then): a
    // line's save puts it back.
    QString userKind_;
    std::vector<QDateTime> datesHad_;
    std::vector<int> customersHad_;

    SlipEditorWidgets w_;
    SlipEditorTraits traits_;
    db::Dataset* top_ = nullptr;
    db::Dataset* lines_ = nullptr;
    db::Dataset* go_ = nullptr;
    ui::FieldBinder* topBinder_ = nullptr;
    ui::FieldBinder* goBinder_ = nullptr;
    QLineEdit* focused_ = nullptr;
    bool settingRow_ = false;
    bool checked_ = false;
    // The close was refused over another PC's change: the editor stays.
    bool keepOpen_ = false;
    // A close was refused: Esc now backs out instead of saving.
    bool refusedClose_ = false;
    QString flagBeforeClose_;
    bool variant_ = false;
    QDate earliest_;

  private:
    // The program's INI key under traits_.variantSection: the product panel hidden on this PC.
    static const QString kPanelHiddenKey;
    // While the editor lives, refusals name its items by its captions.
    std::unique_ptr<WindowCaptions> captions_;
    void buildProductPanel();
    void buildCalendar();
};

template <class F>
void SlipEditorBase::guard(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        // Given up after the wait: nothing was written and the typing stays.
        if (keepTyping(e)) return;
        // Refused over another PC's change: the header shows that PC's values
        // and keeps the other edits.
        if (!showStoredValues(e)) cancelHeaderEdit();
        showError(e);
    }
}

// Numbers of the input row: typed with or without grouping commas.
double numberOf(const QLineEdit* edit);
void setNumber(QLineEdit* edit, double value, bool whole = false);
QString numberText(double v, bool whole);

}  // namespace vimbo::sales
