#pragma once
// The money book's classification tree: direction > category > subject >
// memo preset (PAY_SUIBJICHUL > PAY_T_GRUB > PAY_GRUB > PAY_HANGMUK). Rows
// with keys 0 to 2 are built in. Deleting a level takes its children along,
// in one transaction; money rows keep the names they carry.
//
//   TPay_BuLu_Form::closeDialogRows     -> removeUnnamed
//   TPay_IN_Form (its lists)            -> categoryNames, subjectNames, memoNames, subjectCodes
//   TPay_IN_Form, subject chosen        -> subjectCode
//   TPay_IN_Form::RzComboBox1Enter      -> subjectByCode
//   TPay_IN_Form::applyPreset           -> presetAmount
//   TPay_Search_Form::fillLists         -> searchCategoryNames, searchSubjectNames, searchMemoNames
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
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

// The entry window's lists, each in key order. Without a parent: every row
// (the built-in ones too); with one: its children but the built-in ones.
// direction 1 is income, 2 expense; a category or subject by its name.
QStringList categoryNames(db::Connection& conn);
QStringList categoryNames(db::Connection& conn, int direction);
QStringList subjectNames(db::Connection& conn);
QStringList subjectNames(db::Connection& conn, const QString& category);
QStringList memoNames(db::Connection& conn);
QStringList memoNames(db::Connection& conn, const QString& subject);
// Every subject code there is, in code order.
QStringList subjectCodes(db::Connection& conn);

// The code of the subject of that name (not a built-in one).
std::optional<QString> subjectCode(db::Connection& conn, const QString& subject);

// Where a subject code sits in the tree: the names a money row carries.
struct SubjectPath {
    QVariant direction, category, subject, code;
};
std::optional<SubjectPath> subjectByCode(db::Connection& conn, const QString& code);

// The amount stored with the memo preset of that name.
std::optional<double> presetAmount(db::Connection& conn, const QString& memo);

// The search window's lists, in stored order: every category; the subjects
// of the named category (the first of that name), or every subject when no
// category has it; the same for memo presets under a subject. Built-in rows
// are left out of the last two.
QStringList searchCategoryNames(db::Connection& conn);
QStringList searchSubjectNames(db::Connection& conn, const QString& category);
QStringList searchMemoNames(db::Connection& conn, const QString& subject);

}  // namespace vimbo::ledgers::paytree
