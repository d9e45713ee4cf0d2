#pragma once
// Saving an entry editor's input row as a line of the open slip: append,
// insert, modify and delete, for sales and purchases (LineSave::family). Each
// save is one transaction: the line, a product registered from it, the stock
// posting and its take-back, the first-in-first-out links or layer and the
// slip totals commit together or not at all.
//
//   TPanMae_IN_Form::RzBitBtn1Click  -> checkLineInput, saveSaleLine(Append)
//   TPanMae_IN_Form::RzBitBtn2Click  -> checkLineInput, saveSaleLine(Modify)
//   TPanMae_IN_Form::RzBitBtn3Click  -> saveSaleLine(Delete)
//   TMaeIB_IN_Form::RzBitBtn1Click   -> checkLineInput(Purchase), saveSaleLine(Append, Purchase)
//   TMaeIB_IN_Form::RzBitBtn2Click   -> checkLineInput(Purchase), saveSaleLine(Modify, Purchase)
//   TMaeIB_IN_Form::RzBitBtn3Click   -> saveSaleLine(Delete, Purchase)
//   TGeun_IN_Form::RzBitBtn1Click    -> checkQuotationLine, saveSaleLine(Append, Quotation)
//   TGeun_IN_Form::RzBitBtn2Click    -> checkQuotationLine, saveSaleLine(Modify, Quotation)
//   TGeun_IN_Form::RzBitBtn3Click    -> saveSaleLine(Delete, Quotation)
//   TGeun_IN_Form_2::RzBitBtn1Click  -> checkInteriorLine, saveSaleLine(Append, Interior)
//   TGeun_IN_Form_2::RzBitBtn2Click  -> checkInteriorLine, saveSaleLine(Modify, Interior)
//   TGeun_IN_Form_2::RzBitBtn3Click  -> saveSaleLine(Delete, Interior)
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/db/sinceread.h"
#include "core/money/saletotals.h"
#include "sales/slipfamily.h"

namespace vimbo::stock {
class LinkKeys;
}

namespace vimbo::sales {

inline const QString kSaleKind = QStringLiteral("매출");
inline const QString kReturnKind = QStringLiteral("반입");
inline const QString kPurchaseKind = QStringLiteral("매입");
inline const QString kPurchaseReturnKind = QStringLiteral("반출");

// The input row as typed; empty numbers are 0.
struct LineInput {
    QString name;        // RzEdit2
    QString spec;        // RzEdit3
    QString unit;        // eDanWi
    QString materialNo;  // eJaJaeNO ("자재번호")
    QString remark;      // eBigo
    QString roomName;    // eBigo_Name
    double quantity = 0;
    double price = 0;
    double amount = 0;
    double weight = 0;  // JR_ne
    bool priceEnabled = true;
    // "매출", "반입" or empty (counts as "매출"); purchases "매입", "반출" or
    // empty (counts as "매입").
    QString kind;
};

// What the editor does before any database work.
struct LineCheck {
    enum class Refusal { None, NegativePrice, EmptyName, NoTitle };
    Refusal refusal = Refusal::None;
    QString message, title;  // the refusal's, or the kind switch's
    bool kindSwitched = false;
    LineInput line;  // as it is to be saved (the save gives an empty size its ".")
};
// amountChoice is P_PAN_HAP: for sales anything but "2" makes the amount
// quantity × price; a purchase keeps the amount as the row shows it.
// Text without a cp949 form, numbers that are not finite and amounts or
// quantities beyond their range (core/numbers.h), the computed amount
// included, throw an Error naming the editor's field; the quotation and
// interior checks refuse the same.
LineCheck checkLineInput(const LineInput& in, const QString& amountChoice,
                         SlipFamily family = SlipFamily::Sale);
void checkLineFields(const LineInput& in);

// The quotation family's check: a disabled price gives price and amount 0; a
// line without a name is refused unless the slip is an official letter
// (slipKindText "공문서"). The amount stays as the row shows it.
LineCheck checkQuotationLine(const LineInput& in, const QString& slipKindText);

// The interior quotation's check: no line before the slip has a title of its
// own (empty or "전표작성중.." is none); a line needs a name or a size, and
// one with a size only is named "."; figures are stored as typed.
LineCheck checkInteriorLine(const LineInput& in, const QString& slipTitle);

// The credit-limit warning of a customer, empty when none is due.
QString creditLimitWarning(double receivable, double limit, double amount);

enum class LineAction { Append, Insert, Modify, Delete };

// The items of the input row, each kept in one column of the line.
enum class LineItem {
    Name,
    Spec,
    Unit,
    MaterialNo,
    Remark,
    RoomName,
    Quantity,
    Price,
    Amount,
    Weight,  // sales only
    Kind,    // sales and purchases
};

// A line as it was brought into the row for a change: the row as the line
// filled it, and the line's columns as the window read them
// (lineColumnsAsRead). The change writes only the items the row now holds
// otherwise than it showed them, each only while the line still holds it as
// read in every column that stores it; where it changes a figure (quantity,
// price, amount or kind), every figure must still be as read, since the
// stored amount and signs derive from them all, and then every column of
// every figure is written from what the row shows. The rest of the line stays
// as stored: its kind, and an empty size, where the clerk left them alone. A
// change of texts alone writes no figure and moves no stock; where a text the
// product is matched on now names another product, the line moves over to it
// as stored. The stock's give-back and take read the one quantity stored
// under the line's lock.
struct LineAsRead {
    LineInput shown;
    db::ColumnsAsRead stored;
};

// A stored column of a line by its name (upper case).
using LineColumn = std::function<QVariant(const QString& column)>;
// The columns a change compares, with the line's number and name.
db::ColumnsAsRead lineColumnsAsRead(SlipFamily family, const LineColumn& column);
// A stored line as the row shows it when the line is brought into it.
LineInput lineAsRow(SlipFamily family, const LineColumn& column);
// The items of the family's row that differ between two rows. A sale's
// amount follows its quantity and price (P_PAN_HAP other than "2") and is
// no item of its own then.
std::vector<LineItem> changedLineItems(SlipFamily family, const LineInput& row,
                                       const LineInput& shown);
// The item a line column keeps, if any (a sale's or purchase's quantity and
// amount are kept in several).
std::optional<LineItem> lineItemOfColumn(SlipFamily family, const QString& column);
// The items a change's refusal names, in the row's order, from its columns.
std::vector<LineItem> refusedLineItems(SlipFamily family, const db::ColumnsAsRead& refused);
// The items the row shows as stored after that refusal: those named and,
// where one of them is a figure (quantity, price, amount, kind), every
// figure, so that the row never shows an amount of parts stored apart.
std::vector<LineItem> lineItemsShownStored(SlipFamily family, const db::ColumnsAsRead& refused);
// The figures that refusal names, each as the row shows it from the column
// it names (the row's own column first, else the first twin: a writer that
// set SURANG alone is shown by its SURANG). The row shows these, and a
// change then writes every column of a figure the clerk left alone from it.
std::vector<std::pair<LineItem, double>> refusedFigures(SlipFamily family,
                                                        const db::ColumnsAsRead& refused);

struct LineSave {
    SlipFamily family = SlipFamily::Sale;
    LineAction action = LineAction::Append;
    int headerKey = 0;
    // Modify and Delete: the line; Insert: the current line (0: the slip has none).
    int lineKey = 0;
    LineInput line;  // checked by checkLineInput (not read by Delete)
    // Modify: the line as it was brought into the row. Without it the row
    // is written whole over the line as stored.
    std::optional<LineAsRead> asRead;
    // Quotation: the chosen title item, -1 when none (the line takes the
    // header's own kind).
    int titleItem = 0;
};

struct LineSaveResult {
    enum class Status { Saved, SlipGone, LineGone };
    Status status = Status::Saved;
    int lineKey = 0;      // the line written or deleted
    int productKey = -1;  // the line's product; -1 when none matched or was registered
    int oldProductKey = -1;  // a changed or deleted line's product before the save
    bool registered = false;
    // Whether the line's product and stock were written: not where a change
    // of its texts alone names the product it stored.
    bool productPosted = true;
    money::TotalsResult totals;
};

// The keys appending these lines one by one will draw: a line key each, the
// cost links each sale line takes now, and a product key for each line whose
// product is registered from it; for a KeyReserve before the first save (a
// line that takes more draws the rest itself).
std::vector<std::pair<QString, int>> appendedLineKeys(db::Connection& conn, SlipFamily family,
                                                      const std::vector<LineInput>& lines);

// Runs the save in one transaction of its own, again from the start when
// another PC holds a row it needs. The added line's key comes from the
// counter beforehand; a save that fails leaves a gap and nothing else.
// SlipGone and LineGone write nothing. A Modify with asRead that meets an
// item it compares (LineAsRead) changed by another PC since is refused with a
// db::ChangedSinceReadError about the line (table PANMAE) naming the slip, the
// line and the item by its caption, nothing written, alike in every family;
// what it computes (amount, profit, stock, totals) it computes from the line
// as stored under its lock with the clerk's items applied. A quotation
// line's kind follows the stored header's title on a change. Reads
// P_GuGaek5, P_SUN_CHECK and P_JUNPU_JP_AUTO (and, through the purchase
// posting, P_MaeIB_DanGa4). After the commit, changes().productChanged
// tells the lists that show the line's products. A purchase line posts with
// stock::postPurchaseLine and keeps its open layer; one registered from the
// row starts at zero stock and moves by the line's signed quantity into the
// slip's warehouse, no price or layer. A quotation-family line writes the
// line, a product registered from it (sale price only, no stock) and the
// quotation totals. An interior line is a quotation line (kind 9 "견적")
// matched on its name and a typed size only, never registering a product:
// unmatched it carries -1 and "미등록제품".
LineSaveResult saveSaleLine(db::Connection& conn, const LineSave& save);
// The same inside the caller's transaction, which it neither commits nor
// runs again. newLineKey is the key of the line an Append or Insert adds,
// taken by the caller; a product registered from the line draws its own, and
// the cost links theirs from linkKeys (one by one when none or too few).
LineSaveResult saveSaleLine(db::Connection& conn, db::Transaction& tr, const LineSave& save,
                            int newLineKey, stock::LinkKeys* linkKeys = nullptr);

// The product a line's texts identify (0 when none), as the save matches it:
// products marked "중지" never match. gugaekChoice is P_GuGaek5. A quotation
// line with an empty size is matched without its size (and then an empty
// material number asks nothing of the product's).
int matchLineProduct(db::Connection& conn, db::Transaction* tr, const LineInput& line,
                     const QString& gugaekChoice, SlipFamily family = SlipFamily::Sale);

}  // namespace vimbo::sales
