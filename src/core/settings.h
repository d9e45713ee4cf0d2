#pragma once
// The settings rows LAN_CON1, CON_2 and SYSUSER behind one accessor. The raw
// accessors give a column's stored text ("" when NULL); typed options are
// built on them. A settings dataset closed by a close-all is reopened.
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

namespace vimbo::settings {

QString lanCon1(const QString& column);  // LAN_CON1 (CONFIG1_Query1)
QString con2(const QString& column);     // CON_2 (CON_2_Q)
QString sysUser(const QString& column);  // SYSUSER (SYSUSER_Query1)
QVariant lanCon1Value(const QString& column);
QVariant con2Value(const QString& column);
QVariant sysUserValue(const QString& column);

// Writes one column and posts at once; a second connection reads the new value.
void setLanCon1(const QString& column, const QVariant& value);
void setCon2(const QString& column, const QVariant& value);
void setSysUser(const QString& column, const QVariant& value);

// Rereads the three rows (another PC may have changed them).
void reload();

// ---------------------------------------------------------------------------
// Typed options. Option texts are compared without the blanks that fixed-width
// columns of older databases pad them with.

// An option's text, trailing blanks removed.
QString option(const QString& column);

// A numbered choice "1".."count" as the settings window shows it: the stored
// number, or windowDefault when the text is empty, not a number or out of range.
int choice(const QString& column, int count, int windowDefault);
// Stores a numbered choice as its number ("1".."n").
void setChoice(const QString& column, int number);

// [A] P_GOGAEK_SAE_GUBUN, choice 1..4 (default 1), and the VAT mode it gives
// a new customer: "1" "면세", "2" "세별도", "3" "세포함", "4" "영세", else empty.
int newCustomerVatChoice();
QString newCustomerVatMode();
// [B] P_GURAE_MISU8, choice 1..2 (default 2); a new customer's statements print
// the receivable only when it is "1".
int newCustomerReceivableChoice();
bool newCustomerPrintsReceivable();
// P_SANGPUM_DANWI: unit of a new product.
QString newProductUnit();
// P_NEW_1..P_NEW_5: markup percentages of sale, retail, A, B and C price. The
// stored whole number; an empty or non-numeric value gives what the settings
// window shows for it (110, 150, 120, 130, 140).
int markupPercent(int n);
void setMarkupPercent(int n, int percent);
// P_JAEPUM_PAY: rounding unit of computed prices as stored (0 when empty).
int priceRoundingUnit();
// The unit the settings window shows: 10, 100, 1000, 10000 or 100000, else 100.
int priceRoundingUnitChoice();
void setPriceRoundingUnit(int unit);
// P_JAEPUM_GUBUN: "올림" up, "없음" none, anything else rounds down (as the
// price posting reads it); the settings window shows "올림" for an empty value.
enum class PriceRounding { Up, Down, None };
PriceRounding priceRounding();
QString priceRoundingText(PriceRounding r);  // "올림", "내림", "없음"
// P_SUN_CHECK: profit of a line sold at price 0; 1 minus the purchase cost, 2 zero.
int zeroPriceProfitChoice();
// CON_S_3: price proposed without a previous price; 1 sales price, 2 zero.
int noPreviousPriceChoice();
// P_EJUN_DANGA1: slip lists 1 newest first, 2 oldest first.
int slipListOrderChoice();
bool slipListsOldestFirst();  // stored "2"
// P_JUL_MOVE2: where Enter in a line's quantity goes, 1..4 (default 1).
int quantityEnterChoice();
// P_JUN_JAEGO3: safety-stock warning while writing a slip (1 yes, 2 no).
int stockWarningChoice();
bool stockWarning();
// P_MAEIB_DANGA4: purchase price kept as 1 last price, 2 manual, 3 moving average.
int purchasePriceChoice();
// P_GUGAEK5: product identity on a line: 1 name+GUGAEK, 2 name,
// 3 name+GUGAEK+COLOR+DANWI.
int productIdentityChoice();

// P_GURAE_FORM6, stored as "True", "False", "PRT_1" or "PRT_2"; the built-in
// statement's preview stores "1" (form paper) or "2" (plain paper).
enum class StatementPaper {
    OldForm,   // "True" or "1": old preprinted form
    Plain,     // "False", "2", empty or anything else: plain paper, old layout
    NewForm,   // "PRT_1": new preprinted form
    NewPlain,  // "PRT_2": plain paper, new layout
};
StatementPaper statementPaper();
bool statementOnFormPaper();  // OldForm or NewForm
bool statementNewLayout();    // NewForm or NewPlain
// The settings window's item 1..4 (an empty value shows item 1, "True").
int statementPaperChoice();
QString statementPaperText(StatementPaper p);  // "True", "False", "PRT_1", "PRT_2"
void setStatementPaper(StatementPaper p);
// The paper choice of the tax-invoice dialogs: form or plain paper in the
// layout family stored now ("PRT_1"/"PRT_2" for the new layout, else
// "True"/"False"), so a statement keeps its layout.
void setStatementFormPaper(bool form);

// P_GURAE_PRINT9: order of the customer list, 1..4 (default 1).
int customerListOrderChoice();
// P_SAUPJA_GUBUN12: 1 tax invoices, 2 tax-free invoices only, 3 per-slip tax.
int invoiceKindChoice();
// P_NEW_6: warehouses, 1 single, 2 several (default 1). The product save copies
// the total into warehouse 1 only when it is stored "1".
int warehouseChoice();
bool singleWarehouse();
// P_NEW_7: product middle grouping, 1 used, 2 not (default 2); nothing reads it.
int middleGroupingChoice();
// P_NEW_8: slip categories offered in the editors, 1 yes, 2 no (default 2).
int slipCategoryChoice();
bool slipCategoriesOffered();
// P_NEW_9, P_GITA_NAME1, P_SURANG_GUBUN: empty or "1" is item 1, any other text item 2.
int firstPurchasePriceChoice();
int quotationAddressChoice();
int productChangeFollowsSlipsChoice();
// P_PAN_HAP: a line's amount 1 fixed, 2 may be typed over (default 1).
int lineAmountChoice();
bool lineAmountEditable();
// P_JUNPU_JP_AUTO: unregistered products on a slip 1 left alone, 2 registered.
int autoRegisterChoice();
bool autoRegisterProducts();
// P_GITA_11..P_GITA_15 check boxes. P_GITA_11 is ticked only by "1"; P_GITA_12,
// P_GITA_14 and P_GITA_15 are ticked by any text but "1".
bool askBeforeNewProduct();             // P_GITA_11
bool quantityInProductSearch();         // P_GITA_12
bool slipListBulkDelete();              // P_GITA_14
bool headOfficeInvoices();              // P_GITA_15
void setGitaCheck(int n, bool ticked);  // writes the ticked/unticked text of P_GITA_n
// P_GITA_13: rounding of the VAT-added slip total.
enum class TotalRounding { Nearest = 1, Down = 2, Up = 3 };
TotalRounding totalRounding();
// GG_JP_SEARCH_N (integer): search as you type.
bool searchAsYouType();
// GRID_CON_N1 (integer): 1 compact grids.
bool compactGrids();
// CON_MAGAM_DATE: the closing date; invalid when none is set.
QDate closingDate();
void setClosingDate(const QDate& date);
// VER_N: schema step reached.
int schemaVersion();
// P_PRINT_DATE10: "1" fills the issue date of printed tax invoices.
bool printIssueDate();

// CON_2.
// CON_2_SUN_INOUT_N: profit by first-in-first-out purchase layers.
bool fifoProfit();
// CON_2_SUN_INOUT_DATE: first date of the purchase layers (text "YYYY-MM-DD").
QDate fifoStartDate();
// CON_S_3_B: quotation price without a previous price; 0 item 1, any other value item 2.
int quotationNoPreviousPriceChoice();
// TOP_COLOR_01..TOP_COLOR_20: text colour of slip rows; an empty or unreadable
// value gives the colour a fresh installation has.
QColor slipListColour(int n);
void setSlipListColour(int n, const QColor& colour);

// SYSUSER.
// JJ_YESNO: the electronic tax invoice is used.
bool electronicInvoiceUsed();
// A company text column, trailing blanks removed. JJ_PASS is read here like
// any other column and is never logged.
QString company(const QString& column);

// Colours as stored: a name ("clBlack", "clRed", ...) or "$00BBGGRR".
QColor colourFromText(const QString& text, const QColor& fallback = QColor());
QString colourToText(const QColor& colour);

// Per-PC settings in the INI files of the program folder.
namespace pc {
int startScreen();  // VOSK_CONFIG.INI [프로그램정보] 프로그램시작화면, 0..6
void setStartScreen(int index);
bool customerDetails();  // [프로그램정보] 고객상세정보 (default 1)
void setCustomerDetails(bool on);
bool slipEditorCustomerList();  // [프로그램정보] 전표작성정보 (default 0)
void setSlipEditorCustomerList(bool on);
// [프로그램정보] 제품상세정보: "1" the product window's detail panel closed,
// "0" opened (default "1").
bool productDetailsClosed();
void setProductDetailsClosed(bool closed);
QString sealImagePath();  // [프로그램정보] 귀사직인경로
void setSealImagePath(const QString& path);
// [고객업체검색어정보]: customer columns the search looks in.
struct CustomerSearchColumns {
    bool name = true;    // 고객업체
    bool code = true;    // 업체코드
    bool tel = true;     // 대표전화
    bool mobile = true;  // 휴대전화
    bool remark = true;  // 참고사항
    bool owner = true;   // 대표자명
    bool fax = true;     // 팩스번호
    bool memo = false;   // 업체메모1
};
CustomerSearchColumns customerSearchColumns();
void setCustomerSearchColumns(const CustomerSearchColumns& c);
bool duplicateSearchMatches();  // [업체] 검색중복 = "허용"
void setDuplicateSearchMatches(bool allowed);
bool directStatementPrint();  // [GuRae] MiRi = "직접"
void setDirectStatementPrint(bool direct);
QString profitRecalcDate();  // [환경_순이익] 일자 (written by the profit recalculation)
void setProfitRecalcDate(const QString& date);
bool hangulSearchMode();  // VOSK_CON.ini [Hanguel] Mode = "한글" (default "한글")
void setHangulSearchMode(bool hangul);
}  // namespace pc

}  // namespace vimbo::settings
