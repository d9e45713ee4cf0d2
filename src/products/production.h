#pragma once
// Production: the day's figures per product from the slip lines, and the
// produced quantities booked as one purchase slip of the stock-keeping
// customer that changes no stock column (the recompute brings them in).
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
}

namespace vimbo::products {

inline const QString kAllCategories = QStringLiteral("전체 보기");

// One product of the production lists, in list order.
struct ProductionRow {
    int key = 0;
    QString category;      // JP_BULU: only on the first product of its category
    QString fullCategory;  // the product's own JAEGUBUNK1_S
    QString code, name, spec, colour, unit;
    double price = 0;  // MAECHULDANGA as a whole number
    double carried = 0, in = 0, out = 0, current = 0;
    QString registered, edited;  // JAEPUMDATE as "yyyy-MM-dd"
    double produced = 0;  // the entry's quantity
};

// Products in use, of one category (or all), ordered as the lists show them.
std::vector<ProductionRow> productionProducts(db::Connection& conn, const QString& category);
// Fills the day's figures of each row in one grouped statement: carried over
// (in − out before the day), in ("매입" + "반입") and out ("매출" + "반출") on
// the day, and the stock after it. Counts the kinds' quantity columns, so
// returns and adjustment lines go the way their stock goes.
void fillProductionDay(db::Connection& conn, const QDate& day, std::vector<ProductionRow>& rows);

// The categories of the drop-down: "전체 보기" then the code table's names.
QStringList productionCategories(db::Connection& conn);

enum class ProductionSave { Saved, NoData, Negative };
struct ProductionResult {
    ProductionSave status = ProductionSave::NoData;
    int slip = 0;
    int lines = 0;
};
// "일괄저장": refuses a negative quantity anywhere and a list without a
// quantity above 0; else one header and a "매입" line per quantity above 0,
// in one transaction.
ProductionResult saveProduction(db::Connection& conn, TDM1& dm, const QDate& date,
                                const std::vector<ProductionRow>& rows);

}  // namespace vimbo::products
