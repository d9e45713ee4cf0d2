#pragma once
// Rules of the sales slip editor that need no window: where Enter in the input
// row goes, the live amount, the VAT kinds, the earliest slip date and the
// slip-category rules.
#include <QDate>
#include <QString>

#include "core/db/fbconnection.h"
#include "sales/slipfamily.h"

namespace vimbo::sales {

// The VAT kinds by the editor's radio index 0..3; an empty or unknown text
// counts as "면세".
QString vatKindText(int index);
int vatKindIndex(const QString& text);

// The stock-keeping customer: key 0 or "<<재고관리>>". Its slips take
// quantities only.
bool isStockKeepingCustomer(int customerKey, const QString& name);

// Where Enter goes from a field of the input row. quantityChoice is
// P_JUL_MOVE2 as stored ("1".."4").
enum class EnterStep { NextField, UnitPrice, MaterialNo, Remark, Save, ComputeThenUnitPrice,
                       ProductThenSave };
EnterStep quantityEnter(const QString& quantityChoice, int customerKey, bool priceEnabled);
EnterStep priceEnter(const QString& quantityChoice, int customerKey);
EnterStep materialNoEnter(const QString& quantityChoice);

// The input row's line kind for a stored line loaded back into it
// (double-click on the lines). Sales: "매출" for a sale and for a processing
// slip's "가공", which goes out like a sale (read as a return, saving the line
// again would turn its stock around), else "반입". Purchases: "매입" for a
// purchase line of quantity 0 or more, else "반출". A line stored without a
// kind is its family's sale or purchase, or its return for a negative quantity.
//
//   TPanMae_IN_Form::SB_dbgdDblClick -> rowKindOfLine
//   TMaeIB_IN_Form::SB_dbgdDblClick  -> rowKindOfLine (family Purchase)
QString rowKindOfLine(SlipFamily family, const QString& storedKind, double quantity);

// The live amount while a field of the row has the focus.
struct RowValues {
    double quantity = 0;
    double price = 0;
    double amount = 0;
};
enum class LiveField { None, Quantity, Price, Amount };
// lineAmountChoice is P_PAN_HAP as stored. Returns the row after the change.
RowValues liveAmount(LiveField focused, const RowValues& row, bool priceEnabled,
                     const QString& lineAmountChoice);

// The first date a slip may take: the day after the closing date (invalid
// when there is no closing date).
QDate earliestSlipDate(const QDate& closingDate);

// Lines of a slip in the database.
int slipLineCount(db::Connection& conn, int headerKey);
// Whether the slip's header is stored (another PC may have deleted it).
bool slipStored(db::Connection& conn, int headerKey);

// Slip categories: the basic category 1 stays.
constexpr int kBasicCategory = 1;
inline bool categoryRemovable(int key) { return key != kBasicCategory; }

}  // namespace vimbo::sales
