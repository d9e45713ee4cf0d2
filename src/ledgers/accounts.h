#pragma once
// The business's bank accounts and cash boxes (PAY_BANK). Money rows hold an
// account's name and number text, not its key, so the name is the account's
// identity: names are unique, and a rename rewrites the copies on money rows.
// Every write here runs in one transaction of its own.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/error.h"

namespace vimbo::ledgers::accounts {

// The basic cash box, which can be neither changed nor deleted.
inline constexpr int kCashBoxKey = 1;

struct Account {
    int key = 0;
    QString name;     // PAY_BANK_NAME
    QString number;   // BANK_GITA1
    QVariant bankNo;  // BANK_NO (may be empty)
    QVariant rank;    // H_COUNT
};

// The accounts in list order (BANK_NO, H_COUNT): the one order every list of
// accounts shows.
std::vector<Account> list(db::Connection& conn);
// Their names, in that order.
QStringList names(db::Connection& conn);

// A refusal the user sees with its title; nothing was written.
class Refusal : public Error {
  public:
    Refusal(const QString& text, const QString& title) : Error(text), title_(title) {}
    const QString& title() const { return title_; }

  private:
    QString title_;
};

// Adds an account (key 0) or changes one: both texts required, the name unique
// among the other accounts; a change rewrites the name and number on every
// income, expense, collection and payment row that carried the old pair. The
// account goes to the end of the main-account ranking. Returns its key.
// With shown (the name and number as the window showed them), a change
// writes only the texts the clerk changed, each while still as shown: one
// another PC changed since is refused (db::ChangedSinceReadError naming it,
// carrying the stored value), an account deleted since with db::RowGoneError.
struct AccountAsShown {
    QString name, number;
};
int save(db::Connection& conn, int key, const QString& name, const QString& number,
         const AccountAsShown* shown = nullptr);

// Ranks the account at r: every account ranked r or later moves down by one in
// list order, then the account takes r.
void rank(db::Connection& conn, int key, int r);

// Deletes the account after the checks (cash box, the last account, used by
// slips); a refusal throws Refusal.
void remove(db::Connection& conn, int key);

// Swaps the display numbers of the account and its neighbour in list order;
// false when it is already first (number 1 or less) or last.
bool move(db::Connection& conn, int key, bool up);

// Numbers the accounts 1, 2, 3 ... in list order.
void renumber(db::Connection& conn);

// BANK_GITA1 of the first account of that name, empty when none.
QString numberOf(db::Connection& conn, const QString& name);

// Messages.
inline const QString kSaveTitle = QStringLiteral("저장불가");
inline const QString kDeleteTitle = QStringLiteral("삭제불가");
inline const QString kMoveTitle = QStringLiteral("자료이동불가");
inline const QString kChangeTitle = QStringLiteral("수정불가");

}  // namespace vimbo::ledgers::accounts
