#pragma once
// How the invoice routines read a fetched column: text without the blanks
// CHAR columns of older databases pad with, a date without its time.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vimbo::taxinvoice {

inline QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

inline QDate dateOf(const QVariant& v) { return v.isNull() ? QDate() : v.toDateTime().date(); }

}  // namespace vimbo::taxinvoice
