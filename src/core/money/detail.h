#pragma once
// Helpers shared by the money routines (not for other callers).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cmath>
#include <utility>
#include <vector>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/slips/slips.h"
#include "core/stamps.h"

namespace vimbo::money::detail {

inline bool isEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

// A column read as a number the way the old datasets read it: empty is 0.
inline double num(const QVariant& v) { return isEmpty(v) ? 0.0 : v.toDouble(); }

// A column read as a whole number: the nearest integer, halves to even.
inline double whole(const QVariant& v) { return wholeNumber(num(v)); }

// A column read as text: empty is "".
inline QString text(const QVariant& v) { return isEmpty(v) ? QString() : v.toString(); }

// The date of a DATE column value, a QDate or a "YYYY-MM-DD" text; invalid when empty.
QDate dateOf(const QVariant& v);

// The working date of the session, or the server's date before a sign-in.
QDate workingDate(db::Connection& conn);

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// Sets a column's value, replacing an earlier value of the same column.
void setColumn(ColumnValues& cols, const QString& column, const QVariant& value);

// The audit stamp columns of a stamped post.
void appendStamp(ColumnValues& cols, const AuditStamp& stamp);

// The slip header's before-post copies of the supply value and VAT into the
// sale-side or purchase-side columns, through whole numbers (halves to even).
void appendSideCopies(ColumnValues& cols, const QString& junpuGubunS, double supply, double vat);

// "UPDATE <table> SET c1 = ?, ... WHERE <key> = ?" with the values bound.
int updateRow(db::Connection& conn, db::Transaction& tr, const QString& table,
              const QString& keyColumn, const QVariant& key, const ColumnValues& cols);

// SQL for a column read as a whole number with halves to even (the copy rule
// of the stamped posts), for set-based updates; col is a fixed column name.
QString halfEvenSql(const QString& col);


}  // namespace vimbo::money::detail
