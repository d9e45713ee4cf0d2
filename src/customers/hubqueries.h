#pragma once
// What the customer window asks of the database: the customer list with its
// filters and orders, the current customer's slip list and the current slip's
// lines, the customer search, counts and totals, and the customers traded in a
// period. Plain values in, shared datasets of the data module out.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "customers/searchtable.h"

namespace vimbo::customers::hub {

// Ordering of [프로그램정보] 고객자료정렬 and of the order combo, items 0..3:
// "GOGAEKCOUNT Desc", "GOGAEKCOUNT", "GoGaekName", "SAUP_GOGAEKNAME"; any
// other item is read as 0.
QString customerOrder(int item);
// Ordering of "전체보기" by P_GuRae_Print9 1..4 (the same four, in the order
// Desc, Asc, name, code); other values order nothing.
QString showAllOrder(int setting);
// The openers' customer list by P_GuRae_Print9: order and row limit (50 for
// 1 and 2, 1500 for 3 and 4, none otherwise).
struct ListShape {
    QString order;
    int rows = 0;
};
ListShape openerCustomerList(int setting);

// The filter kinds of BuLu_RzComboBox1.
enum class FilterKind { Category = 0, Salesperson = 1, Region = 2 };
// "전체자료" followed by the code names of the kind, in the table's order.
QStringList filterValues(db::Connection& conn, FilterKind kind);
inline const QString kAllRows = QStringLiteral("전체자료");

// Reopens the customer list: all customers, or those whose copy of the chosen
// code equals value (value empty or "전체자료": no filter), ordered by item.
void openCustomerList(TDM1& dm, FilterKind kind, const QString& value, int orderItem);
// "전체보기": every customer by P_GuRae_Print9.
void openAllCustomers(TDM1& dm, int setting);
// The openers' list (customer and slip mode).
void openOpenerCustomers(TDM1& dm, int setting);

// The slip list of the current customer of Go_Query1 (PanTop_Query1 follows
// Go_Query1 as its detail). Newest 100 slips cut to whole days: every slip
// dated after the 100th newest slip's date. When all of the newest 100 share
// that date, the slips of that date are shown instead of none. Every open of
// the list (also the master-detail reopen on another customer) reads that
// customer's cut once and passes it to the list as a value.
// The list's statement computes the running figures of a customer whose
// stored figures lag (money::customerSlipsSql): it shows the walk of what is
// committed and writes nothing.
void reloadSlipList(TDM1& dm, bool oldestFirst);
// Every slip of the customer.
void reloadAllSlips(TDM1& dm, bool oldestFirst);
// The slip list the slip-mode opener starts with: newest 300, no cut.
void openOpenerSlips(TDM1& dm, bool oldestFirst);
// The lines of the current slip of PanTop_Query1 (none when it has no slip).
void reloadLines(TDM1& dm);

// The slip list's order setting: newest last when P_EJUN_DANGA1 is "2".
bool oldestFirst();
// The slip list of the current customer reloaded and standing on slip key
// (every slip of the customer when the newest do not hold it). False when the
// slip is not in the list.
bool locateSlip(TDM1& dm, int key);
bool locateSlip(TDM1& dm, int key, bool oldestFirst);
// locateSlip, then the lines of the slip it stands on.
bool showSlipInList(TDM1& dm, int key);
// Go_Query1's current customer read again (nothing without one, or while it
// is edited): its receivable as its statement shows it now, nothing written.
void rereadCurrentCustomer(TDM1& dm);
// After an entry window committed slip key: the customer read again and the
// list standing on the slip.
bool relocateSlip(TDM1& dm, int key);

// Receivable and payable totals of the listed customers, read without moving
// the list. With zeroEmpty, a customer without a total is given 0 and posted.
struct ListTotals {
    int count = 0;
    double receivable = 0;
    double payable = 0;
};
ListTotals listedCustomerTotals(db::Dataset& customers, bool zeroEmpty);
int countAllCustomers(db::Connection& conn);

// The customer search of the search box. Columns besides the name that are
// searched too; the name is always searched, ignoring letter case.
using customers::SearchColumns;
// Reopens customers; typed is the box's text. A text of 49 bytes or more is
// matched whole, a shorter one anywhere in the name. limit25: at most 25 rows.
int searchCustomers(db::Dataset& customers, const QString& typed, const SearchColumns& columns,
                    bool limit25);
// Whether a typed text is long enough to search as it is typed (4 bytes).
bool typeAheadQualifies(const QString& typed);
constexpr int kTypeAheadBytes = 4;
constexpr int kWholeMatchBytes = 49;
constexpr int kSearchBoxBytes = 18;

// Customers with at least one slip dated from..to (both included), of one
// customer category when category is not empty; one statement, nothing
// written. anyTradedCustomer tells first whether there is any.
bool anyTradedCustomer(db::Connection& conn, const QDate& from, const QDate& to,
                       const QString& category);
int openTradedCustomers(db::Dataset& customers, const QDate& from, const QDate& to,
                        const QString& category, int orderItem);

// Count text of the window: " #,0" followed by " 건".
QString countText(int count);
// Total text: " #,0" followed by " ".
QString totalText(double value);

}  // namespace vimbo::customers::hub
