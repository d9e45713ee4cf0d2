#pragma once
// The customer code tables (categories GO_GUBUN, salespersons JIKWON, regions
// GO_JIYEG_GUBUN) as the data module's shared datasets hold them: append,
// delete with the basic row kept, renumbering and moving, and the bulk change
// of the customers' salesperson. Refusals reach the user through ui::showMessage.
//
//   TGoGaek_Form_2::fillList -> categoryTable, codeNames, regionTable, salespersonTable
#include <QString>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::customers {

struct CodeTable {
    const char* dataset;  // DM1 dataset name
    const char* key;
    const char* name;
    const char* order;  // the order column, "" when the key orders the table
    // The refusal of a move in a list of fewer than two rows (nullptr: the
    // customer tables' text), and whether refusals carry their titles
    // "자료이동불가" and "삭제불가".
    const char* moveRefusal = nullptr;
    bool titledRefusals = false;
};
const CodeTable& categoryTable();     // Go_GuBun_Query1
const CodeTable& salespersonTable();  // JikWon_Query1
const CodeTable& regionTable();       // GO_JIYEG_GUBUN_Query1

// The dataset of a table, opened when closed.
db::Dataset& codeDataset(const CodeTable& table);

// Names in the table's order (reopened first), for the edit window's lists.
QStringList codeNames(const CodeTable& table);

// A new row: at the end with the next order value, or (no order column) in
// front of the current row. The row stays in insert state.
void appendCodeRow(db::Dataset& ds, const CodeTable& table);

// Deletes the current row unless it is the basic row (key 1); then numbers the
// rows 1..n again. Returns false when refused.
bool deleteCodeRow(db::Dataset& ds, const CodeTable& table);

// Gives the n-th row the order value n wherever it differs.
void renumberCodeRows(db::Dataset& ds, const CodeTable& table);

// The main menu's opening rule: when the first row's order value is empty,
// number every row 1..n in the current order. Returns whether it did.
bool renumberWhenFirstEmpty(db::Dataset& ds, const CodeTable& table);

// Swap the order value with the previous / next row. False when refused.
bool moveCodeRowUp(db::Dataset& ds, const CodeTable& table);
bool moveCodeRowDown(db::Dataset& ds, const CodeTable& table);

// Moves every customer of oldName to the salesperson of the current row of
// JikWon_Query1, after the question. customers (Go_Query1) is left open on the
// changed customers.
enum class BulkChangeResult { Stopped, Changed, ChangedCloseWindow };
BulkChangeResult bulkChangeSalesperson(db::Dataset& salespersons, db::Dataset& customers,
                                       const QString& oldName);

}  // namespace vimbo::customers
