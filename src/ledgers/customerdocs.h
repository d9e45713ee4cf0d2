#pragma once
// Two documents of one customer: the period's slips for a workbook, and the
// demand letter for payment of the customer's debt (a slip of kind 100 that
// lists with the customer's other slips).
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/fbconnection.h"

namespace vimbo::ledgers::customerdocs {

// The export's columns in order, and their titles.
const QStringList& exportColumns();
const QStringList& exportTitles();

// The customer's slip headers from..to (every kind, unfinished slips too),
// by date and key, with exportColumns(); the running balances walked first.
db::QueryResult exportRows(db::Connection& conn, int customerKey, const QDate& from,
                           const QDate& to);

// "내용증명 No." + the year's last two digits + the customer's next serial in
// that year (its letters dated in the year + 1), four digits at least.
QString letterNumber(db::Connection& conn, int customerKey, const QDate& workingDate);

// The day the documents are dated by: the session's working date, before a
// sign-in the server's date.
QDate documentDay(db::Connection& conn);
// The customer's receivable as stored (TOTALMISUPAY; 0 when empty or gone),
// after what is due of it was walked.
double storedReceivable(db::Connection& conn, int customerKey);

// The letter date as the letter prints it: "2025년 03월 05일".
QString letterDate(const QDate& date);

inline constexpr int kLetterTextLimit = 30;
inline const QString kLetterTitle = QStringLiteral("물품 대금 상환건");
inline const QString kLetterTemplate = QStringLiteral("Top_S_Name_1.fr3");

}  // namespace vimbo::ledgers::customerdocs
