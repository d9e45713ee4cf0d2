#pragma once
// One day of money and trade: each account's balance brought forward, the
// day's income and expense and the closing balance, the day's money rows,
// and the day's sale, purchase and tax-invoice slips with their totals.
// Nothing is stored; every figure is summed from the slip headers (the trade
// slips' running balances walked first).
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::ledgers::daily {

inline const QString kCashAccount = QStringLiteral("*금고(현금)");

struct AccountDay {
    QString name;    // BANK_NAME_S1 of the slips
    QString number;  // BANK_NAME_S2
    double before = 0, in = 0, out = 0;
    double difference() const { return in - out; }
    double closing() const { return before + difference(); }
};

struct Totals {
    double before = 0, in = 0, out = 0, difference = 0, closing = 0;
};

// Every account named on a slip (name and number both given), in name and
// number order, with its figures for the day; accounts whose five figures
// all round to 0 are left out, except the cash account.
std::vector<AccountDay> accounts(db::Connection& conn, const QDate& day);
Totals totals(const std::vector<AccountDay>& accounts);

// The day's income and expense rows with an amount: of one account, or of all
// accounts (ordered for printing) when name is null.
db::QueryResult moneyRows(db::Connection& conn, const QDate& day, const QString& name = {},
                          const QString& number = {});

// The kind texts the trade page lists, and which of them count as tax invoices.
const QStringList& tradeKinds();
bool salesInvoiceKind(const QString& kind);
bool purchaseInvoiceKind(const QString& kind);

struct TradeTotals {
    int count = 0;
    double sales = 0, purchases = 0, salesInvoices = 0, purchaseInvoices = 0;
};

// The day's trade slips and their totals; the slips' running balances as
// shown (computed where they lag).
db::QueryResult tradeSlips(db::Connection& conn, const QDate& day);
TradeTotals tradeTotals(const db::QueryResult& slips);

// " #,0" and one blank, as the page totals show.
QString totalText(double value);

}  // namespace vimbo::ledgers::daily
