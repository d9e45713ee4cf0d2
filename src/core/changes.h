#pragma once
// What the engine changed, told after the commit. Business code emits; the data
// module and the windows that show the data connect and reload. The engine
// itself never reopens a window's dataset.
#include <QObject>
#include <functional>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo {

class ChangeNotifier : public QObject {
    Q_OBJECT
  signals:
    // A customer row changed (its running receivable, say); -1: any customer.
    void customerChanged(int customerKey);
    // Slips of a customer changed; -1: slips of any customer.
    void slipsChanged(int customerKey);
    // A product row changed (its stock, say); -1: any product.
    void productChanged(int productKey);
    // The settings rows and code tables of the database behind conn changed
    // (a repair at sign-in rewrote them).
    void settingsChanged(vimbo::db::Connection* conn);
};

// The program's one notifier (lives on the UI thread).
ChangeNotifier& changes();

// Runs tell once tr has committed; nothing when it rolls back. Business
// routines of the (conn, tr, …) form announce their changes through this, so
// the caller's commit is what windows hear about.
void afterCommit(db::Transaction& tr, std::function<void()> tell);

// The same for the three row changes, told once per commit: many writes of one
// transaction to one key (an import's thousands of lines, say) tell once, and
// a change of every row (-1) covers the single keys. Customers are told
// before slips, slips before products.
enum class Change { Customer = 0, Slips = 1, Product = 2 };
void announceAfterCommit(db::Transaction& tr, Change what, int key);

}  // namespace vimbo
