#pragma once
// The receivables shown for customers another PC holds. A walk that a screen
// needs never waits: when the customer's row or one of its slips is held, the
// walk is computed from what is committed and not written (its marks stay
// for whoever holds the customer next), and what it gives is kept here, per
// connection, until a walk of that customer is written (by this PC: at its
// commit) or finds nothing due, and looked at again as soon as anyone commits
// the customer's row (the hold is over). A list that finds many customers
// due keeps the walks of those beyond the few it writes the same way
// (walkShownBalances). Every select in a read-only transaction on that
// connection then shows those figures in place of the stored ones
// (db::Connection::onReadResult):
// a customer's TOTALMISUPAY wherever its key (GOGAEKCOUNT) comes with it, a
// slip's TOPGITAN3, T28N1 and TOP_N_PALLET wherever its key
// (PANMAE_TOP_COUNT) does. Readers that read undecoded rows, or a total
// without its key, ask shownTotal.
#include <QHash>
#include <QVariant>
#include <vector>

namespace vimbo::db {
class Connection;
}

namespace vimbo::money {

// What the walk gives a slip, as it would write it.
struct ShownSlip {
    QVariant before;   // TOPGITAN3
    QVariant after;    // T28N1
    QVariant pallets;  // TOP_N_PALLET
};

// A held customer's walk: its total and the slips whose stored figures it
// changes, and the customer row's committed version it was computed under.
// Once another version is committed (the holder's save, or any other), the
// hold is over: the walk is looked at again before it is shown.
struct ShownCustomer {
    double total = 0;
    QHash<int, ShownSlip> slips;
    QVariant version;  // GOGAEK's RDB$RECORD_VERSION
    // The figures alone.
    bool operator==(const ShownCustomer& o) const;
};

// While one lives, this thread's reads show what is stored: the walk that
// computes a held customer's figures reads through it.
class StoredReads {
  public:
    StoredReads();
    ~StoredReads();
    StoredReads(const StoredReads&) = delete;
    StoredReads& operator=(const StoredReads&) = delete;
    static bool active();
};

// Keeps a held customer's walk; false when the same figures were kept
// already (its version is taken all the same).
bool keepShown(db::Connection& conn, int customerKey, const ShownCustomer& shown);
// Its stored figures are the walk's again (written, or nothing due).
void forgetShown(db::Connection& conn, int customerKey);
// Every kept customer but these (the customers due now) is forgotten.
void forgetShownBut(db::Connection& conn, const std::vector<int>& due);

// The customers whose walk is kept, in key order.
std::vector<int> shownCustomers(db::Connection& conn);

// A kept customer whose row's committed version is no longer the kept one:
// nothing due, its stored figures are the walk's and the kept walk goes;
// otherwise the walk is computed again from what is committed now. Defined
// with the walks (balance.cpp); it reads, writes nothing and tells nobody.
void reviewShown(db::Connection& conn, int customerKey);

// The receivable to show for the customer: the kept walk's, else stored.
double shownTotal(db::Connection& conn, int customerKey, double stored);
// The running balance to show after the slip (T28N1): the kept walk's, else
// stored.
QVariant shownBalanceAfter(db::Connection& conn, int slipKey, const QVariant& stored);

}  // namespace vimbo::money
