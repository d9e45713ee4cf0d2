#pragma once
// What the product window asks of the database: its list and quick-search
// statements, the footer figures and the delete check.
#include <QString>

#include "products/productpicks.h"

namespace vimbo::db {
class Connection;
class Dataset;
}  // namespace vimbo::db

namespace vimbo::products::browse {

// The in-use filter "구분": items 등록제품, 중지제품, 전체제품.
enum class InUse { Registered = 0, Stopped = 1, All = 2 };
// The sort order "정렬순서": items 이름순 정렬, 입력순 정렬.
enum class Order { ByName = 0, ByEntry = 1 };

// "Select * From JaePum" with the filter and the order.
ProductQuery listQuery(InUse inUse, Order order);
// The quick search: name, size, part number and code contain the text
// (upper-cased in SQL on both sides); at most 25 rows when typeAhead.
ProductQuery searchQuery(InUse inUse, Order order, const QString& text, bool typeAhead);

struct Footer {
    int count = 0;
    double stock = 0;  // Σ HEUNJAEGO
    double value = 0;  // Σ JAEGOJASAN
};
// One aggregate statement with the list's filter.
Footer footerByAggregate(db::Connection& conn, InUse inUse);
// Sums over the rows the dataset holds.
Footer footerOfRows(const db::Dataset& ds);
QString countText(int count);     // " #,0" + " 건"
QString numberText(double sum);   // " #,0" + " "

}  // namespace vimbo::products::browse
