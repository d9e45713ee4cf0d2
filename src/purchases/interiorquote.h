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

// The deposit dialog's four columns of the slip header. They serve the
// quotation's print only: nothing is collected, booked or owed by them.
struct DepositFigures {
    double deposit = 0;   // NMONEY
    double discount = 0;  // DCPAY
    double balance = 0;   // IBGUM_PAY1, as the dialog shows it
    QString date;         // NABPUM_DATE, the date field's text ("" when empty)
};
struct InteriorDeposit : DepositFigures {
    // The four as the dialog showed them: only a figure the clerk changed is
    // written, so another PC's change of one left alone stands. Without
    // them all four are written.
    std::optional<DepositFigures> shown;
    // The four columns as the dialog read them: another PC's change since of
    // one the save writes refuses it (a db::ChangedSinceReadError, nothing
    // written), waited or not.
    db::ColumnsAsRead asRead;
};
// The columns the dialog writes, for InteriorDeposit::asRead.
const QStringList& depositColumns();
// The balance the dialog shows: total - (deposit + discount).
double depositBalance(double total, double deposit, double discount);
// One stamped update of the changed columns; false when another PC deleted
// the slip.
bool saveInteriorDeposit(db::Connection& conn, db::Transaction& tr, int headerKey,
                         const InteriorDeposit& d);
bool saveInteriorDeposit(db::Connection& conn, int headerKey, const InteriorDeposit& d);

}  // namespace vimbo::purchases
