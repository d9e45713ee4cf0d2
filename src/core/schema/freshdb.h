#pragma once
// A fresh business database with the full schema and the rows a working
// installation needs.
#include <QString>

namespace vimbo::db {
class Connection;
class Transaction;
}

namespace vimbo {

// Creates the database file at path (dialect 1, page size 8192). It is built
// under a temporary name and renamed when complete, so a crash leaves no
// half-made database behind.
void createFreshDatabase(const QString& path, const QString& password);

// Creates any missing table or index and inserts the default rows that are
// missing. Safe to run again.
void ensureSchema(db::Connection& conn);
void ensureDefaultRows(db::Connection& conn);

// The money book's two directions and, under each, the entry collection and
// payment slips carry ("*외상대 수금", "*외상대 지불") at keys 1 and 2 of every
// level; the four counters at least 2. Inserts only what is missing.
void ensureMoneyBookRows(db::Connection& conn);
// The same in tr, left open.
void ensureMoneyBookRows(db::Connection& conn, db::Transaction& tr);

// The CREATE TABLE statement of a table of the schema.
QString createTableSql(const QString& table);

}  // namespace vimbo
