#pragma once
// The update's passes over a table run together, for the update of a copy
// (Runner::batchOnACopy): a row the engine writes twice in one transaction
// costs it a page write for each, so the passes a table waits for become one
// statement that writes each row once, with what they would have written one
// after the other.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "core/upgrade/upgraderunner.h"

namespace vimbo::upgrade::detail {

// An UPDATE of one table that reads no other table: each row's new values
// come from the row itself.
struct Pass {
    QString table;           // upper case
    QString alias;           // as written; empty when none
    QStringList items;       // "COLUMN = expression", as written
    QString where;           // its condition; empty: every row
    db::Params params;       // the items', then the condition's
    QSet<QString> targets;   // the columns it sets (upper case)
    QSet<QString> reads;     // every name its expressions and condition use (upper case)
    bool plainNames = true;  // no name qualified by a table or alias
    Data source;
};
// None when d is no such statement (a select gate, another table read, ...).
std::optional<Pass> takeApart(const Data& d);

// a and b give what they gave run in either order.
bool independent(const Pass& a, const Pass& b);

// What a statement that is no pass does to the tables it names.
struct Touch {
    QStringList tables;        // upper case
    QSet<QString> names;       // every name it uses (upper case)
    bool readsOnly = false;    // a select
    QString written;           // the one table it writes (upper case); empty: none known
    bool allColumns = false;   // it adds or removes rows of it, or sets columns not known
    QSet<QString> updates;     // otherwise the columns it sets
    bool anyTable = false;     // it may write any table it names (a block, a routine)
    bool everyColumn = false;  // it reads every column ("SELECT *")
};
Touch touchOf(const QString& sql);
// Whether pass p must run before a statement that touches t: t reads or
// writes what p writes, or writes what p reads, or writes p's table otherwise
// than by setting columns.
bool mustPrecede(const Pass& p, const Touch& t);

// A statement that runs passes; sources are the statements it stands for.
struct PassStatement {
    QString sql;
    db::Params params;
    std::vector<Data> sources;
};

// The passes of one table, in their order, as few statements as give what
// they give one after the other. A pass is taken in where its names are all
// plain and every column it sets has a type in types (upper-case name ->
// the type a value is cast to as the column stores it: castType); one that
// is not runs alone, in its place. A row the passes' conditions all leave
// is not written.
std::vector<PassStatement> foldPasses(const std::vector<Pass>& passes,
                                      const std::map<QString, QString>& types);

// The type a column stores its values as, for a CAST; empty for a type the
// passes leave alone.
QString castType(const ColumnShape& c);

// "ALTER TABLE name body": the name and the body.
const QRegularExpression& alterTablePattern();
// Clauses of an ALTER TABLE body: "ADD X ...", "ALTER COLUMN X TYPE ...".
QStringList clausesOf(const QString& body);

// The names a statement uses (upper case), outside its quoted texts; not a
// qualifier before a dot.
QSet<QString> namesIn(const QString& sql);
// The tables a statement names after FROM, JOIN, UPDATE or INTO (upper case).
QStringList tablesNamed(const QString& sql);
// A look at the system tables only (the checks of what the schema holds).
bool readsOnlySystemTables(const QString& sql);
// A statement that makes a table or adds or changes columns.
bool makesColumns(const QString& sql);
// An index or a key: the engine builds it from the data as it stands.
bool buildsIndex(const QString& sql);
// A statement that makes a new index or key (no drop or change of one).
struct NewIndex {
    QString name;     // of the index (a key's own where it names one); upper case
    QString table;    // upper case
    QString columns;  // what follows the table: "(A, B)" or "COMPUTED BY (...)"
    bool plain = false;  // CREATE [ASC|DESC] INDEX: no key, not unique
};
std::optional<NewIndex> newIndex(const QString& sql);
// The table a trigger is made for (upper case); empty for any other statement.
QString triggerTable(const QString& sql);
// A routine or an exception: made, it changes no data and fires on none.
bool makesRoutine(const QString& sql);
// sql limited to keys from the lower bound (none for the first range) up to
// the upper one (none for the last); their parameters go after sql's own.
QString withinKeys(const QString& sql, const QString& key, bool lower, bool upper);

}  // namespace vimbo::upgrade::detail
