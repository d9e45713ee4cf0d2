#pragma once
// One customer's sale and collection slips (or purchase and payment slips)
// with a running balance that starts from zero after the customer's closing
// point: what has accumulated since the business last settled with the
// customer. The rows are for display only; nothing here writes but the
// closing point itself.
#include <QDate>
#include <QString>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::ledgers::balancelist {

enum class Side { Sales, Purchases };

struct Walk {
    QDate from;        // the period's start, moved to the closing point's date
    int startKey = 0;  // the closing point's key; only later slips are listed
    std::vector<db::ColumnInfo> columns;  // every column of PANMAETOP
    std::vector<db::Row> rows;            // with the display columns filled in
    double amount = 0, paid = 0, discount = 0;  // footer sums
    qint64 balance = 0;  // the last row's running balance, whole won
};

// The sales walk from the closing point (when the customer has one) or from;
// the purchase walk over the period as given.
Walk walk(db::Connection& conn, int customerKey, Side side, const QDate& from, const QDate& to);

// Whether the customer has any slip (the list refuses to open without).
bool hasSlips(db::Connection& conn, int customerKey);

// The slip becomes the closing point: every header that held the mark loses
// it, in one transaction by key and without audit stamps.
void setClosingPoint(db::Connection& conn, int headerKey);

// A footer value: " #,0" and one blank.
QString footerText(double value);

}  // namespace vimbo::ledgers::balancelist
