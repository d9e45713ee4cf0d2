#pragma once
// The database schema as data: one place that creates a fresh database and that
// later work extends with its own tables' columns.
#include <QStringList>
#include <string>
#include <vector>

namespace vimbo::schema {

// Column type as written in DDL, dialect 1. Text is always
// "VARCHAR(n) CHARACTER SET NONE" (n bytes of cp949); money and quantities
// "DOUBLE PRECISION"; keys "INTEGER"; dates "DATE" (a timestamp in dialect 1).
struct Column {
    const char* name;
    const char* type;
};

struct Table {
    const char* name;
    const char* primaryKey;  // column name, or "" when the table has none
    std::vector<Column> columns;
};

// Tables grouped by the subsystem that owns them. The same table may appear in
// several lists (for example a base list and the columns a later step adds):
// allTables() merges them by name, keeping the first column order and the wider
// VARCHAR where a column is declared twice.
const std::vector<Table>& coreTables();      // subsystems 1-3: slips, customers, settings, users, counters
const std::vector<Table>& businessTables();  // subsystems 4-10: products, code tables, money book, invoices

std::vector<Table> allTables();

// Counter rows of MAX_TABLE_DB a fresh database needs, with their start values.
struct Counter {
    const char* name;
    int start;
};
const std::vector<Counter>& counters();

}  // namespace vimbo::schema

namespace vimbo::schema {

// The newest schema version; a fresh database starts there so no upgrade step runs.
constexpr int kNewestVersion = 241102;

struct Index {
    const char* name;
    const char* table;
    const char* columns;  // the indexed columns, or the columns the expression reads
    const char* computedBy = nullptr;  // an expression index's expression
    bool descending = false;
};
const std::vector<Index>& indexes();

// The CREATE INDEX statement of one index.
std::string createIndexSql(const Index& index);

// The indexes statements name in their plans (PLAN ... INDEX or ORDER). The
// engine refuses such a statement outright when one is missing or inactive
// (a restore that could not build an index leaves it inactive), so the
// sign-in makes sure of each. Each is one of indexes() or a table's primary
// key, PK_<table>.
const std::vector<const char*>& plannedIndexes();

// "VARCHAR(n) ..." → n; 0 for other types.
int varcharWidth(const char* type);

// The customer columns the customer searches test; GOGAEK_SEARCH holds them
// after its key, kept by the triggers below on every write of GOGAEK.
const std::vector<const char*>& searchedCustomerColumns();

struct Trigger {
    const char* name;
    std::string sql;  // CREATE OR ALTER TRIGGER ...
};
const std::vector<Trigger>& triggers();
// What a walk of the running balance writes into TOP_WALK_DUE with the
// columns it writes: PANMAETOP_WALK_DUE then empties the mark instead of
// setting it, as it does for any other write of the balance columns.
inline constexpr int kWalkedMark = -1;
// Brings GOGAEK_SEARCH to what GOGAEK holds (two statements: the delete of
// rows without their customer, the merge that writes only rows that differ).
std::vector<std::string> refillCustomerSearchSql();
// What the refill's transaction holds (db::reserving): the
// customers and their search rows, so another PC's customer save waits for
// the refill instead of making a row the copy then meets.
QStringList customerSearchRebuildTables();

}  // namespace vimbo::schema
