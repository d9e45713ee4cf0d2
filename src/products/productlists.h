#pragma once
// The product code lists: categories (JAEPUM_BULU), second groupings
// (JAEPUM_BULU_2) and main suppliers (JAEPUM_MAEIB), ordered lists kept in
// the data module's shared datasets with the customer code tables' routines,
// and the ten warehouses (JAE_CHANG_NAME), whose names alone change.
//
//   TJaePum_BuLu_2_Form::TJaePum_BuLu_2_Form -> groupingList
//   TJaePum_BuLu_Form::TJaePum_BuLu_Form -> categoryList
//   TJaePum_GuIbChu_Form::TJaePum_GuIbChu_Form -> supplierList
//   TJaePum_In_ChangGo_Form::done -> reopenWarehouses
//   TJaePum_In_ChangGo_Form::keyPressEvent -> categoryList, groupingList, reopenList,
//                                             reopenWarehouses, supplierList
#include "customers/codetables.h"

namespace vimbo::db {
class Dataset;
}

namespace vimbo::products {

const customers::CodeTable& categoryList();  // Jae_BuLu_Query1
const customers::CodeTable& groupingList();  // Jae_BuLu_Query2
const customers::CodeTable& supplierList();  // Jae_JUIbChu_Query1

// Reopens the list's dataset on the menu's select, all rows fetched, and
// returns it.
db::Dataset& reopenList(const customers::CodeTable& list);
// Jae_Jaego_Name_Query1 on every warehouse row, in no particular order.
db::Dataset& reopenWarehouses();

// "저장[F5]" of a list row being edited or inserted: a name is posted; an
// empty name removes the row (an inserted one is dropped, a stored one
// deleted), except the basic row (key 1), which stays as it is.
enum class ListSave { NotEditing, Posted, Removed, KeptBasicRow };
ListSave saveListRow(db::Dataset& ds, const customers::CodeTable& list);

}  // namespace vimbo::products
