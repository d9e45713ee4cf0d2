#pragma once
// The receivables a statement shows: a customer's TOTALMISUPAY and a slip's
// running figures (TOPGITAN3, T28N1, TOP_N_PALLET). Where nothing of the
// customer is due for a walk (no slip marked in TOP_WALK_DUE, no place in
// TOP_WALK_LEFT), the stored figures are the walk's and are shown as they
// are; otherwise the statement that shows them computes them itself from the
// customer's committed slips, by the walk's rule: the figure shown is right
// in every snapshot, whatever wrote the slips, and a list costs the slips of
// the due customers it shows. The walk that writes (balance.cpp) takes the
// same rule from here (WalkRule); the program's writer brings the stored
// figures up to it off the clerk's path (duewriter.h).
//
// The due look-up comes before any stored figure is read in each of these
// expressions: a walk that commits in between leaves stored figures that are
// its own, never ones the marks no longer name.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/db/fbconnection.h"
#include "core/money/balance.h"

namespace vimbo::money {

// The rule of a kind of walk: which slips it reads and how it stores what it
// gives.
struct WalkRule {
    BalanceWalk walk = BalanceWalk::Standard;
    // The kind texts (JUNPU_GUBUN_S) of the slips the walk reads; empty: every
    // slip (the hosted walk).
    QStringList kindTexts;
    // Balances truncated to won (the standard walk) or as they stand.
    bool truncated = true;
};
// The rule of a walk with this session's settings (pallet keeping).
WalkRule walkRule(BalanceWalk walk);
// The rule of the walk this session runs (detail::sessionBalanceWalk).
WalkRule sessionWalkRule();
// Whether a slip of this kind number carries the balance (3 to 6).
inline bool carriesBalance(int kind) { return kind >= 3 && kind <= 6; }

// True where the customer whose key is the expression customerKey has
// something due for a walk: two index look-ups.
QString dueSql(const QString& customerKey);

// The receivable shown for the customer whose key is customerKey: computed
// from its slips where something is due, else the stored TOTALMISUPAY, read
// after the look-up.
QString receivableSql(const QString& customerKey);
QString receivableSql(const QString& customerKey, const WalkRule& rule);

// Every column of GOGAEK as the connection's database has them, qualified by
// qualifier, with the receivable shown in place of TOTALMISUPAY: what a
// "SELECT *" of customers selects to show them.
QString customerColumnsSql(db::Connection& conn, const QString& qualifier);
// "Select <every column, the receivable shown> From GoGaek": the customer
// lists' statement in place of "Select * From GoGaek".
QString shownCustomersSelect(db::Connection& conn);

// A slip's running figures shown, for the slip row qualified by qualifier:
// the walk's where its customer has something due and the walk reads the
// slip, else the stored column. Each is the customer's slips summed up to
// the row: for statements over many customers' slips, or a few rows.
enum class SlipFigure { Before, After, Pallets };
QString slipFigureSql(const QString& qualifier, SlipFigure figure);
QString slipFigureSql(const QString& qualifier, SlipFigure figure, const WalkRule& rule);
// Every column of PANMAETOP, qualified by qualifier, with the three figures
// shown by slipFigureSql.
QString slipColumnsSql(db::Connection& conn, const QString& qualifier);
// One column of the slip row qualified by qualifier as shown: a running
// figure by slipFigureSql, any other as it stands.
QString slipColumnSql(const QString& qualifier, const QString& column);
// A select list of slip columns ("PT.PANMAEDATE, PT.T28N1, ..." or
// unqualified) with each running figure in it as shown (slipColumnSql, under
// its own name); the slip table is qualified by qualifier in the statement.
QString shownSlipColumns(const QString& columns, const QString& qualifier);

// One customer's slips with their figures shown, the customer's walk summed
// once in order over its slips (a window) where something is due: for a
// customer's own slip list. The customer is the parameter expression
// customer (":GoGaekCount" or "?", given once per use in the order below);
// the slips listed are those from fromDate on (a parameter expression too,
// strictly after it unless fromInclusive), or every slip when fromDate is
// empty. The statement is "Select <columns> From <from> Where <the list's
// own conditions, on the slip columns>", the slip table qualified by
// qualifier.
struct CustomerSlipsSql {
    QString columns;
    QString from;
    // The parameter expressions the FROM names, in order (for positional
    // "?" binding: the customer three times, then fromDate twice).
    QStringList parameters;
    // One column of the slip as shown: a running figure computed, any other
    // qualified.
    QString column(const QString& name) const;
    QString qualifier;
    QStringList figures;  // TOPGITAN3, T28N1, TOP_N_PALLET as shown
};
CustomerSlipsSql customerSlipsSql(db::Connection& conn, const QString& qualifier,
                                  const QString& customer, const QString& fromDate = {},
                                  bool fromInclusive = false);

// The receivable shown for one customer (receivableSql), read in tr or the
// connection's read-only transaction; 0 when the customer is gone.
double shownReceivable(db::Connection& conn, int customerKey, db::Transaction* tr = nullptr);
// One slip's figure shown (slipFigureSql); empty when the slip is gone.
QVariant shownSlipFigure(db::Connection& conn, int slipKey, SlipFigure figure,
                         db::Transaction* tr = nullptr);

}  // namespace vimbo::money
