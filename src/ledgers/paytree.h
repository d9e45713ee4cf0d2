#pragma once
// The money book's classification tree: direction > category > subject >
// memo preset (PAY_SUIBJICHUL > PAY_T_GRUB > PAY_GRUB > PAY_HANGMUK). Rows
// with keys 0 to 2 are built in. Deleting a level takes its children along,
// in one transaction; money rows keep the names they carry.
//
//   TPay_BuLu_Form::closeDialogRows -> removeUnnamed
#include <utility>
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::ledgers::paytree {

// The built-in rows the windows neither list, change nor delete.
constexpr bool builtIn(int key) { return key >= 0 && key <= 2; }

int memoCount(db::Connection& conn, int subjectKey);
int subjectCount(db::Connection& conn, int categoryKey);

void deleteMemo(db::Connection& conn, db::Transaction& tr, int memoKey);
void deleteSubject(db::Connection& conn, db::Transaction& tr, int subjectKey);
void deleteCategory(db::Connection& conn, db::Transaction& tr, int categoryKey);
void deleteMemo(db::Connection& conn, int memoKey);
void deleteSubject(db::Connection& conn, int subjectKey);
void deleteCategory(db::Connection& conn, int categoryKey);

// Rows the add dialog stored and left without a name go, in one transaction:
// (level, key) with level 2 category, 3 subject, 4 memo. A row named since
// stays. True when any went.
bool removeUnnamed(db::Connection& conn, const std::vector<std::pair<int, int>>& added);

}  // namespace vimbo::ledgers::paytree
