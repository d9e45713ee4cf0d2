#pragma once
// The hand-over between the customer window and the windows that fill a new
// slip. Entry windows of other subsystems build against this header; the
// customer window's new-slip commands (sale F6, purchase F7, quotation F8,
// collection F5, memo F10) keep to it.
//
// The customer window's half, per command:
//  1. It looks the entry window up in the window registry by its form name
//     before it writes anything: an unregistered window means no header, and
//     the command's button and key stay disabled ("준비 중입니다").
//  2. It creates the window once per command through openWindow(form, hub,
//     {kArgNewSlip: true}); the window is its own: never WA_DeleteOnClose.
//  3. Per pass it writes the slip header into PANMAETOP as the current row of
//     DM1's PanTop_Query1 (kind, VAT mode, slip number, previous balance, the
//     name "전표작성중.." but for a memo), loads its empty lines into
//     SaeBu_Query1, hands the window its EditorPreset and runs exec() once.
//  4. At the end it clears Slip_Editor_Flag, deletes the window and sets the
//     chain mark back to idle, also after an exception.
//
// The entry window's half:
//  - It works on the current rows of PanTop_Query1 (the header) and
//    SaeBu_Query1 (the lines); purchase and quotation headers arrive in edit
//    state, the memo header too.
//  - Its new-slip button ("새전표[F6]") asks for the next slip only when the
//    slip has lines: askForNextSlip(), then it closes. Without lines it refuses
//    and the loop ends when it closes.
//  - Closing clears Slip_Editor_Flag, deletes a header that has no lines and
//    recomputes the customer's running balance.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

#include "core/payment/paymentsplit.h"
#include "core/ui/windowregistry.h"

class QWidget;

namespace vimbo::customers::newslip {

// ---- form names in the window registry ----
inline const QString kSaleEditor = QStringLiteral("TPanMae_IN_Form");
inline const QString kPurchaseEditor = QStringLiteral("TMaeIB_IN_Form");
inline const QString kQuotationEditor = QStringLiteral("TGeun_IN_Form");
// The interior quotation editor ("인테리어견적", bt_JaeJu): headers of kind 9 "견적2".
inline const QString kInteriorEditor = QStringLiteral("TGeun_IN_Form_2");
inline const QString kCollectionWindow = QStringLiteral("TPanMae_Hang_Form");
inline const QString kMemoWindow = QStringLiteral("TGoGaek_Memo_Form");
// The date and warehouse dialog shown before a sale or purchase when P_NEW_6 is "2".
inline const QString kDateWarehouseDialog = QStringLiteral("TPanMae_In_Selec_Form");

// Arguments the customer window passes to the openers.
inline const QString kArgNewSlip = QStringLiteral("newSlip");      // true
inline const QString kArgHeaderKey = QStringLiteral("headerKey");  // key of the first header

// ---- sale, purchase and quotation editors: preset before every pass ----
// The VAT group: its property kVatItemProperty takes 0 "면세", 1 "세별도",
// 2 "세포함", 3 "영세"; left as it is when the customer's mode gives none.
inline const QString kVatGroup = QStringLiteral("RzComboBox1");
inline const char* const kVatItemProperty = "itemIndex";
// QLabel: shown with the chosen warehouse ("기본창고_01", "창고_02" … "창고_10")
// after a confirmed date and warehouse dialog, hidden otherwise.
inline const QString kWarehouseLabel = QStringLiteral("JG_RzLabel_1");
// The slip date edit: disabled for the stock-keeping customers.
inline const QString kDateEdit = QStringLiteral("RzDBDateTimeEdit1");
inline const QStringList kEditorPresets = {kVatGroup, kWarehouseLabel, kDateEdit};

// ---- collection and payment window ----
inline const QString kCollectionTitle = QStringLiteral("수금/지급 부분");
// Read before the header is written: the account combo's text becomes
// BANK_NAME_S1 and the text of kAccountNumber BANK_NAME_S2.
inline const QString kAccountCombo = QStringLiteral("RzDBComboBox1");
inline const QString kAccountNumber = QStringLiteral("lb_bank2");
// Disabled before exec(); the window enables them when an amount is entered.
inline const QStringList kPostingButtons = {
    QStringLiteral("RzBitBtn8"),  QStringLiteral("RzBitBtn6"),  QStringLiteral("RzBitBtn9"),
    QStringLiteral("RzBitBtn10"), QStringLiteral("RzBitBtn11"), QStringLiteral("RzBitBtn12"),
    QStringLiteral("RzBitBtn13"), QStringLiteral("RzBitBtn14")};
inline const QStringList kCollectionPresets =
    QStringList{kAccountCombo, kAccountNumber} + kPostingButtons;

// ---- memo window ----
// The title of a new memo; the memo window tells a new memo by it.
inline const QString kNewMemoTitle = QStringLiteral("거래처[업체] 메모관리 추가");

// ---- the date and warehouse dialog ----
// It edits PANMAEDATE and JAEPUM_SAEBU_CHANGGO_INT of the current header and
// confirms by setting its window title to kDialogConfirmed; any other title
// is a cancel (the header is deleted).
inline const QString kDialogConfirmed = QStringLiteral("전표작성.");
inline const QString kDialogCancelled = QStringLiteral("전표작성");

// ---- existing slips: what the customer window's "전표수정" presets ----
// The slip's entry window is created through openWindow(form, hub,
// {kArgSlipKey: key}) on the current rows of PanTop_Query1 and SaeBu_Query1,
// shown with exec() once and freed by the customer window. Before every save
// and on closing, the sales, purchase and collection windows run the
// customer window's edit-conflict check (customers/slipconflict.h) and
// stop without saving when it reports the slip or the line gone.
inline const QString kArgSlipKey = QStringLiteral("slipKey");
// Set on the editors of sales and purchases: "수정" marks an existing slip,
// kOpenedDate holds its date as opened ("YYYY-MM-DD").
inline const QString kEditMarker = QStringLiteral("lb_1");
inline const QString kEditMarkerText = QStringLiteral("수정");
inline const QString kOpenedDate = QStringLiteral("JP_Date");
// The notice panel and its three labels.
inline const QString kNoticePanel = QStringLiteral("pn_ILForm");
inline const QStringList kNoticeLabels = {QStringLiteral("RzLabel11"), QStringLiteral("RzLabel12"),
                                          QStringLiteral("RzLabel13")};
inline const QStringList kViewOnlyTexts = {
    QStringLiteral("[ 세부내역 조회용 전표 ]"), QStringLiteral("본 화면은 조회만 가능합니다."),
    QStringLiteral("(전표수정을 원할시, 관리자로 로그인해주세요.)")};

// Sales editor.
inline const QString kSaleNewSlipButton = QStringLiteral("RzBitBtn4");
inline const QString kSaleCaption = QStringLiteral("판매 [매출]");
inline const QStringList kSaleInvoiceLocked = {
    QStringLiteral("RzPanel11"),   QStringLiteral("RzDBDateTimeEdit1"),
    QStringLiteral("RzComboBox1"), QStringLiteral("RzBitBtn16"),
    QStringLiteral("RzBitBtn7"),   QStringLiteral("RzBitBtn4")};
inline const QStringList kSaleViewOnly = {
    QStringLiteral("RzDBMemo3"),     QStringLiteral("RzPanel11"),     QStringLiteral("RzPanel6"),
    QStringLiteral("RzComboBox1"),   QStringLiteral("RzDBEdit3"),     QStringLiteral("RzDBLabel19"),
    QStringLiteral("RzDBCheckBox1"), QStringLiteral("RzDBCheckBox2"), QStringLiteral("RzGroupBox2"),
    QStringLiteral("bt_Up"),         QStringLiteral("bt_Down"),       QStringLiteral("RzBitBtn16"),
    QStringLiteral("RzBitBtn7"),     QStringLiteral("RzBitBtn12")};
// A processing slip ("가 공") in the sales editor: the print button's caption,
// and no invoice, payment, print kind or the two print boxes. A sale slip
// keeps the editor's own design.
inline const QString kSalePrintButton = QStringLiteral("RzBitBtn9");
inline const QString kProcessingPrintCaption = QStringLiteral("가공 인쇄[F9]");
inline const QStringList kProcessingHidden = {
    QStringLiteral("RzBitBtn10"), QStringLiteral("RzBitBtn12"), QStringLiteral("RzRadioGroup1"),
    QStringLiteral("RzDBCheckBox1"), QStringLiteral("RzDBCheckBox2")};
// Hidden when the slip is view only (sales "발행취소", purchases "부가세").
inline const QString kViewOnlyHidden = QStringLiteral("RzBitBtn13");

// Purchase editor.
inline const QString kPurchaseNewSlipButton = QStringLiteral("RzBitBtn6");
inline const QString kPurchaseCaption = QStringLiteral("구매 [매입]");
inline const QStringList kPurchaseInvoiceLocked = {
    QStringLiteral("RzPanel11"),   QStringLiteral("RzDBDateTimeEdit1"),
    QStringLiteral("RzComboBox1"), QStringLiteral("RzBitBtn16"),
    QStringLiteral("RzBitBtn7"),   QStringLiteral("RzBitBtn10"),
    QStringLiteral("RzBitBtn12")};
inline const QStringList kPurchaseViewOnly = {
    QStringLiteral("RzDBMemo3"),   QStringLiteral("RzPanel11"), QStringLiteral("RzPanel6"),
    QStringLiteral("RzComboBox1"), QStringLiteral("RzDBEdit3"), QStringLiteral("RzDBLabel19"),
    QStringLiteral("RzGroupBox2"), QStringLiteral("bt_Up"),     QStringLiteral("bt_Down"),
    QStringLiteral("RzBitBtn16"),  QStringLiteral("RzBitBtn7"), QStringLiteral("RzBitBtn10")};

// Quotation editor: its title combo takes item 0..6 for kinds 9..15 and 7
// for kind 20000, whose text edit is widened.
inline const QString kQuotationNewSlipButton = QStringLiteral("RzBitBtn10");
inline const QString kQuotationCaption = QStringLiteral("견적/발주/청구/납품/지시 [매입,매출]");
inline const QString kQuotationTitleCombo = QStringLiteral("RzComboBox2");
inline const QString kQuotationWideEdit = QStringLiteral("RzEdit2");
inline constexpr int kQuotationWideWidth = 709;
inline const QStringList kQuotationViewOnly = {
    QStringLiteral("RzDBMemo3"),   QStringLiteral("RzPanel11"),   QStringLiteral("RzPanel6"),
    QStringLiteral("RzComboBox1"), QStringLiteral("RzDBLabel19"), QStringLiteral("RzDBCheckBox2"),
    QStringLiteral("bt_Up"),       QStringLiteral("bt_Down"),     QStringLiteral("RzBitBtn16"),
    QStringLiteral("RzBitBtn7"),   QStringLiteral("RzDBEdit4"),   QStringLiteral("RzDBEdit5"),
    QStringLiteral("RzDBEdit10"),  QStringLiteral("RzDBEdit7"),   QStringLiteral("RzDBEdit11"),
    QStringLiteral("RzDBEdit8"),   QStringLiteral("RzDBEdit9")};
// Interior quotation editor on a stored "견적2" slip: the quotation's view
// only, and its slip copy ("이전전표입력") and deposit ("선결제") besides.
inline const QStringList kInteriorViewOnly =
    kQuotationViewOnly + QStringList{QStringLiteral("RzBitBtn6"), QStringLiteral("RzBitBtn12")};

// Collection and payment window on an existing slip: the account, the date
// edit and the four amounts of the slip's side (collection 1..4, payment 5..8)
// in CurrencyEditN and RzNumericEditN.
inline const QString kCollectionDate = QStringLiteral("RzDateTimeEdit1");
inline const QStringList kCollectionLocked = {
    QStringLiteral("RzGroupBox4"), QStringLiteral("RzGroupBox1"), QStringLiteral("RzBitBtn3")};

// Memo window on an existing memo.
inline const QString kMemoAddButton = QStringLiteral("RzBitBtn1");
inline const QStringList kMemoViewOnly = {
    QStringLiteral("RzDBDateTimeEdit2"), QStringLiteral("RzDBEdit5"),
    QStringLiteral("RzDBCheckBox1"),     QStringLiteral("RzDBMemo2"),
    QStringLiteral("RzBitBtn1"),         QStringLiteral("RzBitBtn2")};

// Tax-invoice windows of slips of kinds 16 to 19. Their fields take text
// (QLineEdit), a date (QDateEdit) or a number (QDoubleSpinBox); their radio
// group RadioGroup1 and kind combo cb take an item like kVatGroup. Handlers
// run by name after the fields are filled.
inline const QString kPaperPurchaseInvoice = QStringLiteral("TMaeIB_SaeGum_Form");
inline const QString kPaperSalesInvoice = QStringLiteral("TSaeGumMiFormA");
inline const QString kElectronicSalesInvoice = QStringLiteral("TPanMae_Out_SaeGum_JJ_Form");
inline const QString kElectronicPurchaseInvoice = QStringLiteral("TMaeIB_IN_SaeGum_JJ_Form");
inline const QString kInvoiceRadioGroup = QStringLiteral("RadioGroup1");
inline const QString kInvoiceKindCombo = QStringLiteral("cb");
inline const QStringList kElectronicSalesDisabled = {
    QStringLiteral("Panel2"), QStringLiteral("RzBitBtn10"), QStringLiteral("RzBitBtn5"),
    QStringLiteral("btSave")};
inline const QString kElectronicResendButton = QStringLiteral("RzBitBtn11");

// Pallet slips (kinds 21 to 23, installations that keep pallet counts): the
// customer window's "pallet입고출고" opens kPalletWindow for a new slip of the
// current customer; an existing slip opens with {kArgSlipKey: key}, the
// heading kPalletHeading set to kPalletEditHeading and kPalletFields filled
// with PANMAEDATE, TOP_N_1, TOP_N_2 and GITANAME1. Without the edit rights
// kPalletViewOnly is disabled and the notice shows kViewOnlyTexts; the window
// then writes nothing. It saves when it closes and reloads the slip list.
inline const QString kPalletWindow = QStringLiteral("TPanMae_Palette_Form");
inline const QString kPalletHeading = QStringLiteral("lb_Heading");
inline const QString kPalletEditHeading = QStringLiteral("파렛트 입고/출고 수정");
inline const QStringList kPalletFields = {QStringLiteral("DateEdit1"), QStringLiteral("CurrencyEdit1"),
                                          QStringLiteral("CurrencyEdit2"), QStringLiteral("Edit1")};
inline const QStringList kPalletViewOnly = {QStringLiteral("RzGroupBox1")};

// ---- windows the customer window's other commands open ----
// Each is created through openWindow(form, hub), shown modally and freed by the
// customer window, also after an exception; nothing is written when it is not
// registered.
inline const QString kBulkDeleteWindow = QStringLiteral("TPanMae_Del_Form");
inline const QString kSlipExcelWindow = QStringLiteral("TPanMae_Excel_Fm");
// The demand letter: new from the slip grid's menu; a "내용증명" slip opens it
// with {kArgSlipKey: key}, its fields DateEdit1, Edit1, Edit2 and
// CurrencyEdit1 filled from the slip and locked with RzBitBtn1, and RzBitBtn2
// reading "인쇄하기" (a reprint writes nothing).
inline const QString kDemandLetterWindow = QStringLiteral("TPanMae_Name_PRT_fm");
inline const QString kCustomerImportWindow = QStringLiteral("TGoGaek_Excel_Load_Form");
// Hand-filled tax invoices (the four invoice windows above), paper (JJ_YESNO
// other than "1") and electronic.
// Presets by object name, then their Button1Click (a QPushButton "Button1" is
// clicked, else the slot Button1Click is invoked):
//  paper sales: DateEdit1 (working date), Button1Click, RzBitBtn1 "인쇄 저장";
//  paper purchase: DateEdit1, Button1Click, RzBitBtn4 "저장 하기";
//  electronic: title "전자세금계산서 매출." (sales), kBuyerFields from the
//  customer (purchase without FlatEdit1_7), sales enable Panel2, RzBitBtn5,
//  RzBitBtn10 and disable RzBitBtn11; DateEdit1, then Button1Click.
inline const QStringList kBuyerFields = {
    QStringLiteral("FlatEdit1"), QStringLiteral("FlatEdit1_7"), QStringLiteral("FlatEdit2"),
    QStringLiteral("FlatEdit3"), QStringLiteral("FlatEdit5"),   QStringLiteral("FlatEdit6"),
    QStringLiteral("FlatEdit4"), QStringLiteral("FlatEdit7"),   QStringLiteral("eGo_Email"),
    QStringLiteral("eGo_Tel"),   QStringLiteral("eGo_DamDang")};
// Batch statements: the period pairs DateEdit1/2, DateEdit3/4,
// RzDateTimeEdit1/2, DateEdit5/6 (first of the month, working date), the VAT
// group kVatGroup as for the editors and the check box RzDBCheckBox1.
inline const QString kBatchStatementWindow = QStringLiteral("TPanMae_GibGae_Form");
inline const QStringList kBatchStatementPresets = {
    QStringLiteral("DateEdit1"),       QStringLiteral("DateEdit2"),       QStringLiteral("DateEdit3"),
    QStringLiteral("DateEdit4"),       QStringLiteral("RzDateTimeEdit1"), QStringLiteral("RzDateTimeEdit2"),
    QStringLiteral("DateEdit5"),       QStringLiteral("DateEdit6"),       kVatGroup,
    QStringLiteral("RzDBCheckBox1")};

// ---- the sales editor's tax invoice ("세금 계산 인쇄", RzBitBtn10) ----
// Paper when JJ_YESNO is not "1", else kElectronicSalesInvoice. The editor
// creates it through openWindow(form, editor, {kArgSlipKey: key}, preset)
// with the slip's sales::InvoicePreset, runs exec() once and frees it; the
// window shows the preset as below (sales/windows/invoicepresetview.h).
// Until the form is registered the button is disabled ("준비 중입니다").
inline const QString kPaperSlipInvoice = QStringLiteral("TPanMae_Out_SaeGum_Form");
inline const QString kPaperSlipInvoiceTitle = QStringLiteral("출력부분");
// Paper: the output kind RzRadioGroup1 (0 "청구", 1 "영수", 2 "****") from
// HAISA_SANGHO_NAME; disabled when the slip is under a consolidated invoice:
inline const QString kPaperSlipInvoiceKind = QStringLiteral("RzRadioGroup1");
// The label that names the covering invoice, shown only under one.
inline const QString kPaperSlipInvoiceCovered = QStringLiteral("lb_Covered");
inline const QStringList kPaperSlipInvoiceLocked = {
    QStringLiteral("RzPanel4"),      QStringLiteral("RzBitBtn1"),     QStringLiteral("RzBitBtn4"),
    QStringLiteral("RadioGroup1_7"), QStringLiteral("RzDBCheckBox2"), QStringLiteral("Print_RzCheckBox1")};
// Electronic: title kElectronicSlipInvoiceTitle; kElectronicSlipInvoiceFixed
// filled from the slip and disabled, RzBitBtn5 hidden; kBuyerFields from the
// customer; eBigo1/eBigo2 the slip's remarks (the company's SYS_GITA_1/2 when
// the first is empty); the kind combo cb (0 tax, 1 tax-free, 2 zero-rated)
// disabled; sent (a serial): RzBitBtn11 enabled, RzBitBtn10 and btSave
// disabled, Panel2 disabled, eSN the serial, RadioGroup1 from
// HAISA_SANGHO_NAME, RzPanel4 the notice; then its Button1Click runs;
// a tax-free or zero-rated kind hides kElectronicSlipInvoiceTaxOnly and
// relabels Label65 and Label73; under a consolidated invoice
// kElectronicSalesDisabled are disabled.
inline const QString kElectronicSlipInvoiceTitle = QStringLiteral("전자세금계산서 전표_매출");
inline const QStringList kElectronicSlipInvoiceFixed = {
    QStringLiteral("DateEdit1"),     QStringLiteral("Edit1"),         QStringLiteral("Edit2"),
    QStringLiteral("CurrencyEdit3"), QStringLiteral("CurrencyEdit4"), QStringLiteral("CurrencyEdit1"),
    QStringLiteral("CurrencyEdit2"), QStringLiteral("RxCalcEdit1")};
inline const QStringList kElectronicSlipInvoiceTaxOnly = {
    QStringLiteral("Label66"),  QStringLiteral("Label54"),  QStringLiteral("Label55"),
    QStringLiteral("Label56"),  QStringLiteral("Label57"),  QStringLiteral("Label58"),
    QStringLiteral("Label59"),  QStringLiteral("Label60"),  QStringLiteral("Label61"),
    QStringLiteral("Label62"),  QStringLiteral("Label74"),  QStringLiteral("Label81"),
    QStringLiteral("Label98"),  QStringLiteral("Label99"),  QStringLiteral("Label100"),
    QStringLiteral("Label101"), QStringLiteral("Label102"), QStringLiteral("Label103"),
    QStringLiteral("Label104"), QStringLiteral("Label105"), QStringLiteral("Label106"),
    QStringLiteral("CurrencyEdit2"), QStringLiteral("Shape55")};

// ---- the purchase editor's invoice flag ("매입 세금 계산", RzBitBtn10) and
// VAT adjustment ("부가세", RzBitBtn13) ----
// Both are created through openWindow(form, editor, args), run with exec()
// once and freed by the editor; they write the slip header by key and
// accept (QDialog::Accepted) only when they wrote it.
// The flag: {kArgSlipKey, kArgElectronic (JJ_YESNO "1"), kArgVatItem (the
// editor's VAT item 0..3), kArgClaimItem (0 "청구", 1 "영수", 2 "****")}.
inline const QString kPurchaseInvoiceFlag = QStringLiteral("TMaeIB_IN_SaeGum_Form");
inline const QString kArgElectronic = QStringLiteral("electronic");
inline const QString kArgVatItem = QStringLiteral("vatItem");
inline const QString kArgClaimItem = QStringLiteral("claimItem");
// The adjustment: {kArgSlipKey, kArgVatAdjustment (the slip's MI_VAT_OC)}.
inline const QString kVatAdjustDialog = QStringLiteral("TPan_VAT");
inline const QString kArgVatAdjustment = QStringLiteral("vatAdjustment");

// ---- the editors' slip copy ("이전전표") ----
// Created through openWindow(form, editor, {}, preset); the dialog takes its
// mode from the preset's title and loads its list when it takes the preset;
// the editor runs exec() once and frees it. It fills the open editor's input
// row and calls its add-line handler.
inline const QString kSlipCopyDialog = QStringLiteral("TGeun_Pan_Form");
inline const QString kSlipCopyTitle = QStringLiteral("판매부분 자료전환");
inline const QString kPurchaseSlipCopyTitle = QStringLiteral("구매부분 자료전환");
inline const QString kQuotationSlipCopyTitle = QStringLiteral("자료부분 자료전환");
inline const QString kInteriorSlipCopyTitle = QStringLiteral("인테리어 견적자료 전환");

struct SlipCopyPreset {
    QString title;   // one of the four titles above: the dialog's mode
    QString kind;    // its label l_INOUT: "매출", "매입" or "견적"
    QString banner;  // its Label10; empty keeps the dialog's own
    // The period; invalid keeps the dialog's (January 1 to the working date).
    QDate from, to;
};

// ---- typed presets ----
// A receiving window's own named controls, for the show routines below.
void enableOwn(QWidget* self, const QStringList& names, bool on);
void showOwn(QWidget* self, const QStringList& names, bool shown);
// Text, date or number into an own edit of whatever kind it is.
void fillOwn(QWidget* self, const QString& name, const QVariant& value);

// Openers hand these to the windows above (PresetTarget<...> in
// core/ui/windowregistry.h); each receiving window shows a preset on its own
// controls through the show...Preset routine of its kind, so stand-ins in
// tests show it alike.

// Sale, purchase, quotation and interior editors: before every pass of a new
// slip and once for an existing slip ("전표수정").
struct EditorPreset {
    int vatItem = -1;                   // kVatGroup; -1 leaves it
    std::optional<QString> warehouse;   // kWarehouseLabel: shown with it, hidden when empty
    bool dateLocked = false;            // kDateEdit disabled (stock-keeping customers)
    bool newSlipButtonHidden = false;   // an existing slip has no "새전표"
    int titleItem = -1;                 // quotations: kQuotationTitleCombo
    bool wideText = false;              // quotations of kind 20000: kQuotationWideEdit widened
    bool processing = false;            // a "가 공" slip in the sales editor
    bool invoiceLocked = false;         // the editor's invoice-locked controls disabled
    QStringList invoiceNotice;          // ... and these labels (invoiceLockNotice) shown
    std::optional<QString> openedDate;  // kEditMarker "수정", kOpenedDate this date
    bool viewOnly = false;              // without the edit rights
};
// The named controls of one editor the preset reaches.
struct EditorControls {
    QString newSlipButton;
    QStringList invoiceLocked;
    QStringList viewOnly;
    bool viewOnlyNotice = true;  // view only also hides kViewOnlyHidden and shows the notice
};
// By the editor's form name (kSaleEditor, kPurchaseEditor, kQuotationEditor, kInteriorEditor).
EditorControls editorControls(const QString& form);
void showEditorPreset(QWidget* editor, const EditorPreset& preset, const EditorControls& controls);

// The collection and payment window: a new slip (the customer window) or an
// existing one (the customer window's "전표수정", the editors' payment).
struct CollectionPreset {
    // The account: shown as stored when the list lacks it (the number then editable).
    std::optional<QString> account;
    std::optional<QString> accountNumber;
    std::optional<QDate> date;             // kCollectionDate
    int firstAmount = 1;                   // collection 1..4, payment 5..8
    // A sale's or purchase's payment: the eight amounts and which side is open.
    std::optional<payment::PaymentSplit> split;
    std::optional<std::array<QVariant, 4>> amounts;  // NMONEY, NCACHE, BANGK, DCPAY
    bool postingButtonsDisabled = false;   // kPostingButtons (a new slip)
    bool locked = false;                   // kCollectionLocked disabled
    bool viewOnly = false;                 // kViewOnlyHidden hidden
    bool viewOnlyNotice = false;           // kNoticePanel shown, its labels kViewOnlyTexts
    bool viewOnlyLabels = false;           // the labels kViewOnlyTexts, the panel left as it is
    // kNoticePanel shown with these labels (invoiceLockNotice): the invoice
    // that holds the slip and its take-back; over the view-only texts.
    QStringList invoiceNotice;
};
// The account the collection window starts with, read before the header is written.
struct CollectionAccount {
    QString name;
    QString number;
};
class CollectionTarget : public PresetTarget<CollectionPreset> {
  public:
    virtual CollectionAccount startAccount() const = 0;
};
void showCollectionPreset(QWidget* window, const CollectionPreset& preset);


// The memo window on an existing memo: no "추가", and locked without the rights.
struct MemoPreset {
    bool existing = false;  // kMemoAddButton hidden
    bool viewOnly = false;  // kMemoViewOnly disabled
};
void showMemoPreset(QWidget* window, const MemoPreset& preset);

// The demand letter opened on a stored letter for a reprint: the fields
// filled and locked with RzBitBtn1, RzBitBtn2 reading "인쇄하기".
struct DemandLetterPreset {
    QVariant date;       // DateEdit1
    QString title;       // Edit1
    QString recipient;   // Edit2
    QVariant amount;     // CurrencyEdit1
};
void showDemandLetterPreset(QWidget* window, const DemandLetterPreset& preset);

// A stored pallet slip: kPalletEditHeading, kPalletFields filled, locked
// and the view-only notice without the rights.
struct PalletPreset {
    QVariant date, out, in;  // PANMAEDATE, TOP_N_1, TOP_N_2
    QString memo;            // GITANAME1
    bool viewOnly = false;
};
void showPalletPreset(QWidget* window, const PalletPreset& preset);

// The four tax-invoice windows (kPaperPurchaseInvoice, kPaperSalesInvoice,
// kElectronicSalesInvoice, kElectronicPurchaseInvoice): a stored invoice
// ("전표수정") or a new hand-filled one.
struct InvoiceWindowPreset {
    QString title;                 // empty keeps the window's
    bool titleAfterCells = false;  // the title is set after its Button1Click
    struct Buyer {
        QString saupno, branchNo, name, ceo, uptae, jongmuk, addr1, addr2, email, tel, contact;
        bool withBranch = false;   // FlatEdit1_7
    };
    std::optional<Buyer> buyer;    // kBuyerFields
    std::optional<QVariant> date;  // DateEdit1
    struct Amounts {
        QString item;              // Edit1
        bool quantities = false;   // Edit2, CurrencyEdit3, CurrencyEdit4
        QString spec;
        QVariant quantity, unitPrice;  // invalid: left as they are
        QVariant total, vat, supply;   // RxCalcEdit1, CurrencyEdit2, CurrencyEdit1
    };
    std::optional<Amounts> amounts;
    std::optional<std::pair<QString, QString>> remarks;  // eBigo1, eBigo2
    QString saveCaption;           // the save button (sales RzBitBtn1, purchase RzBitBtn4)
    bool saveCaptionAfterCells = false;
    enum class VatTitle { Keep, Tax, Exempt } vatTitle = VatTitle::Keep;  // before the cells
    bool openForIssue = false;     // electronic sales: Panel2, RzBitBtn5, RzBitBtn10 on, the resend off
    bool issued = false;           // kElectronicSalesDisabled off, kElectronicResendButton on
    int receiptItem = -1;          // kInvoiceRadioGroup
    int kindItem = -1;             // kInvoiceKindCombo
    QString serial;                // eSN: the serial the invoice was sent under
    QString notice;                // RzPanel4, when not empty
    bool resendBlocked = false;    // kElectronicResendButton off (the send is not settled)
};
// The status line of an electronic invoice whose send is not settled
// ("전송확인 필요", or still under way: sendUnderWay): the e-mail cannot be
// sent again until it is.
QString unsettledInvoiceNotice(const QString& serial, bool underWay);
// The notice of a slip covered by a consolidated invoice: that invoice by
// its date, and its serial or its kind (JUNPU_GUBUN 16 paper, 18 electronic).
QString coveredSlipNotice(const QDate& date, const QString& serial, int kind);
// The status line of a slip's own electronic invoice that was sent: the
// invoice by its date, serial and state ("발행완료", "수동저장"); only the
// e-mail can be sent again.
QString sentInvoiceNotice(const QDate& date, const QString& serial);
// The notice of a slip issued as its own paper invoice (its mark "1").
QString ownPaperInvoiceNotice(const QDate& date);
// What the window runs of its own while it shows the preset.
enum class InvoiceStep { DrawCells, TaxTitle, ExemptTitle };  // Button1Click, RzBitBtn9Click, RzBitBtn8Click
void showInvoiceWindowPreset(QWidget* window, const QString& form, const InvoiceWindowPreset& preset,
                             const std::function<void(InvoiceStep)>& run);

// Batch statements (kBatchStatementWindow): the four periods, the VAT group
// and the unpaid check box.
struct BatchStatementPreset {
    QDate from, to;
    int vatItem = -1;
    bool unpaid = false;  // RzDBCheckBox1 checked
};
void showBatchStatementPreset(QWidget* window, const BatchStatementPreset& preset);

// The online-order import opened from the customer window: its Label_A.
struct OnlineImportPreset {
    QString heading;
};

// The line history of a product (TPanMae_SaeBuList_2_Form) opened from an
// editor on its current line: name and size; with both it searches at once
// (its RzBitBtn96Click, this month).
struct LineHistoryPreset {
    QString name;
    QString spec;
};

// ---- coordination ----
// Slip_Chain_Mark, the caption of the customer window's RzBitBtn22_1.
inline const QString kChainIdle = QStringLiteral("다시보기");
inline const QString kChainRunning = QStringLiteral("다시보기.");
// Slip_Editor_Flag while a sale, purchase or quotation editor is showing.
inline const QString kEditorShowing = QStringLiteral("전표");

// The chain mark as it reads now (kChainIdle when no customer window exists).
QString slipChainMark();
// The entry window's new-slip button: the loop writes another header after
// the window closes.
void askForNextSlip();

}  // namespace vimbo::customers::newslip
