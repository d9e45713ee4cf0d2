#pragma once
// Stock posting of slip lines: every saved, changed or deleted sale or
// purchase line moves the quantity of its product in the slip's warehouse and
// the product's derived columns follow (total, shortage, boxes, value, the
// purchase price and, on a purchase, the sale prices and the dates).
//
// Which main-window handler calls which routine (through stockhandlers.h,
// which reads the data module's positioned datasets):
//   TMain_Form::Button4Click          -> postSaleLine          (sale line takes stock out)
//   TMain_Form::Button5_2Click        -> takeBackSaleLine      (gives a sale line's stock back)
//   TMain_Form::Button5_1Click        -> postPurchaseLine      (purchase line brings stock in)
//   TMain_Form::Button5_ReBackClick   -> takeBackPurchaseLine  (takes a purchase line out again)
//
// Several PCs post at once: each routine locks the product row, computes from
// the values it holds under the lock and writes them in the same transaction,
// running again from the start when another PC got there first.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vimbo::db {
class Connection;
class Transaction;
}

namespace vimbo::stock {

// One slip line as the stock routines need it.
struct StockLine {
    int productKey = 0;    // JAEPUMCOUNT
    QVariant warehouse;    // the header's JAEPUM_SAEBU_CHANGGO_INT; empty means 1
    double quantity = 0;   // SURANG, signed (a return line is negative)
    double unitPrice = 0;  // DANGA
    double amount = 0;     // PANMAEPAY
    QDateTime slipDate;    // the header's PANMAEDATE
    // Purchase routines only.
    int customerKey = 0;   // the slip's customer
    QString customerName;  // its GOGAEKNAME
    int lineKey = 0;       // PANMAE_COUNT of the line: the purchase layer it opens or closes
    QString lineKind;      // SAEBU_GIBUN_NAME of the line ("매입", "반출")
};

// The warehouse number a header value stands for (an empty value is 1).
int warehouseNumber(const QVariant& headerValue);

// The stock-keeping pseudo-customer (key 0 or "<<재고관리>>") is no supplier:
// its purchases leave the purchase price and the sale prices alone.
bool isRealSupplier(int customerKey, const QString& customerName);

// Each routine comes in two forms: (conn, tr, line) works inside the caller's
// transaction and neither commits nor retries; (conn, line) runs it in a
// transaction of its own under db::runInTransaction.

// Each returns false when the product row does not exist (nothing is written).
bool postSaleLine(db::Connection& conn, const StockLine& line);
bool postSaleLine(db::Connection& conn, db::Transaction& tr, const StockLine& line);
bool takeBackSaleLine(db::Connection& conn, const StockLine& line);
bool takeBackSaleLine(db::Connection& conn, db::Transaction& tr, const StockLine& line);

struct PurchasePosting {
    bool posted = false;
    // The line's first-in-first-out open quantity (SB_SUN_INOUT_N): the
    // purchased quantity not yet taken by sales for a "매입" line with a
    // positive quantity, else 0. Also written to the line when it is stored.
    double openLayer = 0;
};
PurchasePosting postPurchaseLine(db::Connection& conn, const StockLine& line);
PurchasePosting postPurchaseLine(db::Connection& conn, db::Transaction& tr,
                                 const StockLine& line);
// Also closes the line's purchase layer (its open quantity becomes 0).
bool takeBackPurchaseLine(db::Connection& conn, const StockLine& line);
bool takeBackPurchaseLine(db::Connection& conn, db::Transaction& tr, const StockLine& line);

// A plain movement: one warehouse (1..10) of the product changes by the signed
// quantity under the product lock, the derived columns, save rules and stamps
// follow as above; no price, date or first-in-first-out layer. In the
// caller's transaction. False when the product does not exist.
bool moveStock(db::Connection& conn, db::Transaction& tr, int productKey, int warehouse,
               double quantity);

}  // namespace vimbo::stock
