#pragma once
// The cash and bank book: which slip headers are money rows, the list of a
// period, its balance brought forward and totals, the prints' row sets, the
// multi-condition search, the transfer between two accounts and the delete of
// a row. Balances are never stored; they are summed from the rows each time.
//
//   TMain_Pay_Form::RzBitBtn53Click -> entryDeleteRefusal (before the question),
//                                      deleteEntry
#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace vimbo::db {
class Connection;
class Dataset;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::ledgers::moneybook {

inline const QString kIncome = QStringLiteral("수 입");
inline const QString kExpense = QStringLiteral("지 출");

// The data choice of the money book: every row, the cash book's own rows
// (no customer), or the customer slips carrying a collection or payment.
enum class Choice { All = 0, OwnRows = 1, CustomerRows = 2 };

struct Filter {
    QDate from, to;
    Choice choice = Choice::All;
    QString account;  // empty: every account
};

// A select with its named parameters, for a dataset or a plain query.
struct Query {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};
// Puts the query into the dataset and opens it afresh.
void openQuery(db::Dataset& ds, const Query& q);

Query listQuery(const Filter& f);
// Income minus expense of the rows before the first day, under the same
// data choice and account.
double broughtForward(db::Connection& conn, const Filter& f);

struct Totals {
    int count = 0;
    double income = 0, expense = 0;
    double customerIncome = 0, customerExpense = 0;
    double ownIncome = 0, ownExpense = 0;
};
// Sums the rows the dataset holds; rows with a customer name count as the
// customers', the others as the cash book's own.
Totals totalsOfRows(const db::Dataset& ds);

// " 1,234 ": the panels' amount format with its blanks.
QString amountText(double value);
QString countText(int count);  // "3 건"

struct BalanceCaptions {
    QString forward, cumulative;
};
BalanceCaptions balanceCaptions(Choice choice, bool accountChosen);

// Prints: the template and rows of a print tag (201-204, 301, 302); empty
// when the tag is unknown.
QString printTemplate(int tag);
QString printCaption(int tag);
Query printQuery(int tag, const Filter& f);
const std::vector<int>& printTags();

// ---- multi-condition search ------------------------------------------------

struct Conditions {
    QDate from, to;  // from invalid: no date condition; to invalid: no upper end
    QString category, subject, memo, account, payType;
    bool withCustomers = true;
};
// At least one of start date, category, subject, account and memo.
bool hasCondition(const Conditions& c);
Query searchQuery(const Conditions& c);
// Before the start date (0 without one); only the customer box narrows it.
double searchBroughtForward(db::Connection& conn, const Conditions& c);

// ---- transfer --------------------------------------------------------------

struct Account {
    QString name, number;
};
struct TransferKeys {
    int expense = 0, income = 0;
};
// The expense row on the sending account and the income row on the receiving
// one, both classified "통장이체", written together: either both are stored
// or neither.
TransferKeys transfer(db::Connection& conn, const QDate& date, double amount, const Account& from,
                      const Account& to);
void transfer(db::Connection& conn, db::Transaction& tr, const QDate& date, double amount,
              const Account& from, const Account& to, const TransferKeys& keys);

// ---- delete ----------------------------------------------------------------

struct EntryDelete {
    enum class Outcome { Deleted, Gone, NoRights, InItsSlip };
    Outcome outcome = Outcome::Deleted;
    QString message, title;  // the refusal's
    int customerKey = 0;     // InItsSlip: the customer whose slip it is
};
inline const QString kInItsSlipTitle = QStringLiteral("자료삭제불가");
inline const QString kInItsSlipMessage = QStringLiteral(
    "[ 자료삭제불가 ] 거래처[업체] 수금/지불 관련 자료는 전표작성화면에서 수정/삭제할수 "
    "있습니다..");

// The refusal a delete of the row would meet now, read without writing.
// A row carrying a customer name changes only in its slip; anyone but an
// administrator deletes only what they saved today.
EntryDelete entryDeleteRefusal(db::Connection& conn, int key, bool administrator);
// Checks again under the row's lock and deletes, in one transaction.
EntryDelete deleteEntry(db::Connection& conn, int key, bool administrator);
EntryDelete deleteEntry(db::Connection& conn, db::Transaction& tr, int key, bool administrator);

}  // namespace vimbo::ledgers::moneybook
