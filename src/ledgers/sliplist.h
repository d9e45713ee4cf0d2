#pragma once
// The slips of every customer over a period, filtered by kind and memo, for
// the all-slips list; and the template its batch statement print uses.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/fbconnection.h"
#include "core/settings.h"

namespace vimbo::ledgers::sliplist {

// The kind filter's entries; 0 "전체보기" lists every kind.
const QStringList& kindFilters();

// The grid's fields in order (the mark "선택" first) and their titles.
const QStringList& gridColumns();
const QStringList& gridTitles();

inline const QString kMarkColumn = QStringLiteral("GU_JAEPUMPANMAETOPCOUNT");

// Headers dated from..to, money-book rows (kinds 1 and 2) and unfinished
// slips left out, ordered by date, customer name and key. The grid's
// columns, then PANMAE_TOP_COUNT and GOGAEKCOUNT.
db::QueryResult search(db::Connection& conn, const QDate& from, const QDate& to, int kindFilter,
                       const QString& memo);

// A mark "1" selects; blank, "0" or anything else does not.
bool marked(const QVariant& mark);
// A double-click's toggle: a mark other than blank or "0" becomes "0", else "1".
QString toggled(const QVariant& mark);

// The batch print's template by the statement paper setting, without ".fr3".
QString statementTemplate(settings::StatementPaper paper);

// The printed mark of one slip, by key.
void markPrinted(db::Connection& conn, int slipKey);

}  // namespace vimbo::ledgers::sliplist
