#pragma once
// The receivables shown for customers whose walk could not be written yet.
// A walk that a screen needs never waits: when the customer's row or one of
// its slips is held, the walk is computed from what is committed and not
// written (its marks stay for whoever holds the customer next), and what it
// gives is kept here, per connection, with the customer's due marks as they
// stood when it was computed (DueStamp). It holds until a walk of that
// customer is written (by this PC: at its commit) or finds nothing due, and
// only while those marks stay as they were: any commit of the customer's
// slips, by whatever writer, marks them (the database's triggers) and the
// walk is computed again before it is shown. A list that finds many
// customers due keeps the walks of those it does not write the same way
// (walkShownBalances), each computed once while its marks stand.
//
// The kept totals stand in the attachment's table of shown receivables
// (schema::kShownTotalsTable), which the lists that filter or order by the
// receivable read (shownTotalSql). Every select in a read-only transaction
// on that connection shows the kept figures in place of the stored ones
// (db::Connection::onReadResult): a customer's TOTALMISUPAY wherever its key
// (GOGAEKCOUNT) comes with it, a slip's TOPGITAN3, T28N1 and TOP_N_PALLET
// wherever its key (PANMAE_TOP_COUNT) does. Readers that read undecoded
// rows, or a total without its key, ask shownTotal.
#include <QHash>
#include <QString>
#include <QVariant>
#include <map>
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

// A customer's due marks as committed: of its slips due (TOP_WALK_DUE) and
// of the places its slips left (TOP_WALK_LEFT), how many and the newest
// record version. Any commit that marks, changes or clears one changes it.
using DueStamp = QVariantList;
// The stamp of each customer with something due (customers of no row left
// out), read from the two marks' index ranges in one statement.
std::map<int, DueStamp> dueStamps(db::Connection& conn);
// The stamp of one customer; empty when nothing is due.
DueStamp dueStamp(db::Connection& conn, int customerKey);

// A held customer's walk: its total and the slips whose stored figures it
// changes, and the customer's due marks it was computed from. Once they
// change (the holder's save, any writer's commit of its slips), the walk is
// looked at again before it is shown.
struct ShownCustomer {
    double total = 0;
    QHash<int, ShownSlip> slips;
    DueStamp stamp;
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
// already (its stamp is taken all the same).
bool keepShown(db::Connection& conn, int customerKey, const ShownCustomer& shown);
// Whether the customer's walk is kept, computed from marks standing as stamp:
// nothing it was computed from changed since.
bool keptAsOf(db::Connection& conn, int customerKey, const DueStamp& stamp);
// Its stored figures are the walk's again (written, or nothing due).
void forgetShown(db::Connection& conn, int customerKey);
// Every kept customer but these (the customers due now) is forgotten.
void forgetShownBut(db::Connection& conn, const std::vector<int>& due);

// The customers whose walk is kept, in key order.
std::vector<int> shownCustomers(db::Connection& conn);

// A kept customer whose due marks are no longer the kept ones: nothing due,
// its stored figures are the walk's and the kept walk goes; otherwise the
// walk is computed again from what is committed now. Defined with the walks
// (balance.cpp); it reads, writes nothing and tells nobody.
void reviewShown(db::Connection& conn, int customerKey);

// The kept walks were just looked at, each against its marks (a list's walk
// of what is due, right before the list reads): the next read of the
// connection shows them without looking at them again.
void reviewedForNextRead(db::Connection& conn);

// Writes what changed among the kept totals into the attachment's table of
// shown receivables, in one read-only transaction of its own: rows of that
// table are the attachment's alone, so nothing waits and no other PC sees
// them. The walks run it after they changed what is kept.
void flushShown(db::Connection& conn);

// The receivable a statement shows for the customer whose key is keyColumn
// and whose stored figure is storedColumn: the kept walk's where there is
// one, else the stored figure. A statement filtering or ordering by it has
// the engine do so at any number of kept customers. On a database made
// before the table of shown receivables, the stored figure.
QString shownTotalSql(db::Connection& conn, const QString& keyColumn, const QString& storedColumn);

// The receivable to show for the customer: the kept walk's, else stored.
double shownTotal(db::Connection& conn, int customerKey, double stored);
// The running balance to show after the slip (T28N1): the kept walk's, else
// stored.
QVariant shownBalanceAfter(db::Connection& conn, int slipKey, const QVariant& stored);

}  // namespace vimbo::money
