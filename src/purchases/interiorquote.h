#pragma once
// The interior quotation's own reads and writes, apart from its window.
//
//   TGeun_IN_Form_2::SB_dbgdDblClick   -> productInUse
//   TGeun_IN_Hang_Form::FormCloseQuery -> saveInteriorDeposit
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/fbconnection.h"
#include "core/db/sinceread.h"

namespace vimbo::purchases {

// Stock and sale price of the product in use ("사용") of exactly this name
// and size; nothing when there is none.
struct ProductFigures {
    double stock = 0;
    double salePrice = 0;
};
std::optional<ProductFigures> productInUse(db::Connection& conn, const QString& name,
                                           const QString& spec);

// The deposit dialog's figures the clerk types, of the slip header. With
// the balance (IBGUM_PAY1) they serve the quotation's print only: nothing is
// collected, booked or owed by them.
struct DepositFigures {
    double deposit = 0;   // NMONEY
    double discount = 0;  // DCPAY
    QString date;         // NABPUM_DATE, the date field's text ("" when empty)
};
struct InteriorDeposit : DepositFigures {
    // The three as the dialog showed them: only an item the clerk changed is
    // written, so another PC's change of one left alone stands. Without
    // them all three are written.
    std::optional<DepositFigures> shown;
    // The three columns as the dialog read them: another PC's change since of
    // one the save writes refuses it (a db::ChangedSinceReadError, nothing
    // written), waited or not.
    db::ColumnsAsRead asRead;
};
// The columns the clerk types in the dialog, for InteriorDeposit::asRead.
const QStringList& depositColumns();
// The balance the dialog shows: total - (deposit + discount).
double depositBalance(double total, double deposit, double discount);
// One stamped update of the changed items. A changed deposit or discount
// writes the balance too, computed from the slip as stored under its lock
// (its total, and the other figure where the clerk left it), never from the
// dialog's copy. False when another PC deleted the slip.
bool saveInteriorDeposit(db::Connection& conn, db::Transaction& tr, int headerKey,
                         const InteriorDeposit& d);
bool saveInteriorDeposit(db::Connection& conn, int headerKey, const InteriorDeposit& d);

}  // namespace vimbo::purchases
