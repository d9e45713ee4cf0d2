#pragma once
// Tools that change many products (and their slip lines) at once: the clean-up
// tools of the maintenance window, the selection marks, the bulk delete and
// bulk date of marked products, and the price change of a category. Each tool
// is one transaction of set-based statements, run again from the start when
// another PC holds a row; a failure leaves nothing changed.
//
//   TJaePum_DanGa_Form::TJaePum_DanGa_Form -> priceItems
//   TJaePum_DanGa_Form::bt_ApplyClick -> setCategoryPrice
//   TJaePum_Delete_Form::bt_DeleteClick -> deleteMarked
//   TJaePum_Edit_Form::TJaePum_Edit_Form -> clearAllMarks
//   TJaePum_Edit_Form::bt_ApplyClick -> redateMarked
//   TJaePum_GuGaek_Space_Form::bt_BuLuClick -> reorderByCategories
//   TJaePum_GuGaek_Space_Form::bt_DateClick -> setMarks, setPriceDateOfAll
//   TJaePum_GuGaek_Space_Form::bt_LineSyncClick -> resyncLinesFrom
//   TJaePum_GuGaek_Space_Form::bt_SpaceClick -> fillBlankSpecs
//   TJaePum_GuGaek_Space_Form::bt_TopGbClick -> copyGroupingToLines
#include <QDate>
#include <QList>
#include <QString>

namespace vimbo::db {
class Connection;
}

namespace vimbo::products::bulk {

// "규격 공백을 점(.) 적용": products with an empty size get "." (and an empty
// mark 0) under the save rules; lines with an empty size get "."; each line
// takes the category of the product of its name and size (the later one in
// category, name, size, part-number order when several share them); the
// stock-keeping slips lose their profit.
struct BlankSpecResult {
    int products = 0;  // products that had an empty size
    int lines = 0;     // lines that had an empty size
    int categoryLines = 0;
    int stockSlips = 0;
};
BlankSpecResult fillBlankSpecs(db::Connection& conn);

// "품명규격,거래내역과일치작업": lines of every product dated on or after from
// take the product's name and size, and its code and part number where
// theirs are empty. Returns the number of lines written; -1 when there are no
// products at all.
int resyncLinesFrom(db::Connection& conn, const QDate& from);

// "제품분류순서에 맞게 제품자료 재정렬": the categories renumbered 1, 2, 3 … in
// their order, then every product's category number from its category name
// (10000 when none bears it). Returns the number of products; 0 means there
// were none (the categories are renumbered all the same).
int reorderByCategories(db::Connection& conn);

// "상품(구분별)-->새부자료정리": lines of products with a second grouping take it.
int copyGroupingToLines(db::Connection& conn);

// "일괄 제품(상품) 단가조정기준일 적용": every product's price date. Returns the
// number of products.
int setPriceDateOfAll(db::Connection& conn, const QDate& date);

// Selection marks GU_JAEPUMCOUNT ("1" marked, "0" not) of the given products,
// shared by every PC. A mark is no edit of the product: no stamp is written.
void setMarks(db::Connection& conn, const QList<int>& productKeys, bool marked);
// Clears every mark in the table.
void clearAllMarks(db::Connection& conn);
// The stored marks of the given products (keys that are marked).
QList<int> markedAmong(db::Connection& conn, const QList<int>& productKeys);

// Deletes those of the given products whose stored mark is 1; their slip
// lines stay. Returns the number deleted.
int deleteMarked(db::Connection& conn, const QList<int>& productKeys);

// The date columns of the bulk date window.
enum class DateColumn { PriceBase /* 조정기준일 JAEPUMDATE */, Planned /* 인상예정일 JP_JAEPUM_DATE_2 */ };
// Those of the given products whose stored mark is 1 get the date and lose
// the mark. Returns the number changed.
int redateMarked(db::Connection& conn, const QList<int>& productKeys, DateColumn column,
                 const QDate& date);

// The price items of the bulk price change ("매입 단가" …) and their columns;
// an unknown item (nothing chosen) is the purchase price.
QString priceColumnOf(const QString& item);
const QStringList& priceItems();
// Sets the price column of every product whose category name equals the
// category (Latin letters in either case) to amount, as entered. Returns the
// number of products.
int setCategoryPrice(db::Connection& conn, const QString& category, const QString& item,
                     double amount);

}  // namespace vimbo::products::bulk
