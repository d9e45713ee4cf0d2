#pragma once
// The data reset without its window: who may run it, and the four resets,
// each one transaction of set-based statements, so a failure anywhere leaves
// the data as it was.
//
//   TData_Cho_Form.RzBitBtn1Click -> checkResetRights, then resetData
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/error.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::signin {

enum class ResetItem {
    None = 0,
    Everything = 1,    // "1. 전체 모든 자료 초기화 (모든자료삭제)"
    Transactions = 2,  // "2. 거래내역 기간내 자료삭제 (제품 재고에 반영안됨)"
    CashBook = 3,      // "3. 금전부분 기간내 자료삭제 (수금,지급은 제외)"
    Products = 4,      // "4. 제품(상품)만 모든자료 자료삭제"
};

// The refusals before a reset, in the order they are checked.
struct ResetRefusal {
    enum class Kind {
        None,           // may run
        NothingChosen,  // stays open
        NoRight,        // the dialog closes
        EmptyPassword,  // stays open
        WrongPassword,  // stays open, focus to the password
    };
    Kind kind = Kind::None;
    QString text;
    QString caption;
    bool refused() const { return kind != Kind::None; }
};

// The signed-in user idCount (0 when unknown) and the typed password: only
// the administrator (key 1) with the own password, or anybody with the
// maintenance code while that setting is on.
ResetRefusal checkResetRights(db::Connection& conn, ResetItem item, int idCount,
                              const QString& typed);
// The same checks without the item: the right, then the password (the bulk
// deletion of a customer's slips asks them too).
ResetRefusal checkAdministratorPassword(db::Connection& conn, int idCount, const QString& typed);

// The reset of everything runs alone: refused, nothing deleted, while another
// PC is signed in; the message names them. A PC that signs in while it runs
// waits for it (core/upgrade/schemaupgrade.h, AloneOnDatabase).
class OthersSignedIn : public Error {
  public:
    explicit OthersSignedIn(const QStringList& others);
    QStringList others;
};

struct ResetResult {
    int carriedSlips = 0;    // carried-forward slips written (item 2)
    int deletedHeaders = 0;  // slip headers deleted
    int deletedLines = 0;    // slip lines deleted
    int deletedCustomers = 0;
    int deletedProducts = 0;
};

// Runs one reset in one transaction. cutOff is the last day the transactions
// and cash-book resets take; keepReceivables carries each customer's
// receivable at cutOff into a "<<이월 미수금>>" slip dated cutOff (item 2).
// Throws the database error after rolling everything back; item 1 throws
// OthersSignedIn before anything while another PC is attached.
ResetResult resetData(db::Connection& conn, ResetItem item, const QDate& cutOff,
                      bool keepReceivables);

}  // namespace vimbo::signin
