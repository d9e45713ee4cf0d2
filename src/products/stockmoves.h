#pragma once
// Warehouse moves: a list of products and quantities leaves one warehouse on a
// sale slip of the stock-keeping customer and arrives in another on its
// purchase slip. Both slips and every stock change commit together or not at
// all.
//
//   TJaePum_Move_Form::RzBitBtn5Click -> processMove
//   TJaePum_Move_Form::checkRow -> findMoveProduct
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::products {

// The product a move row names: in use (not "중지"), name and size compared
// whole and without regard to letter case.
struct MoveProduct {
    int key = 0;
    QString name, spec, unit, partNo, code;
    double stock = 0;  // HEUNJAEGO
};
std::optional<MoveProduct> findMoveProduct(db::Connection& conn, db::Transaction* tr,
                                           const QString& name, const QString& spec);

// One row of the move list as the user entered it.
struct MoveRow {
    QString name, spec, unit;
    double quantity = 0;
};

struct MoveResult {
    int outSlip = 0, inSlip = 0;
    std::vector<int> products;  // the keys moved, in list order, each once
};

// Writes the out slip (source warehouse, "매출" lines) and then the in slip
// (destination, "매입" lines) and moves each found product's stock between
// the two warehouse columns (1..10), in one transaction run again from the
// start when another PC holds a product. The lines copy the found product's
// name, size, unit, part number and code; a product gone meanwhile gets key
// -1, "미등록제품" and no stock. currentRow names the slips: its product
// name, with " 외 n건" for the other rows.
MoveResult processMove(db::Connection& conn, TDM1& dm, const std::vector<MoveRow>& rows,
                       int fromWarehouse, int toWarehouse, const QDate& slipDate,
                       int currentRow);

// The slip name of a move: one row its name, else "<name> 외 <n-1>건".
QString moveSlipName(const QString& currentName, int rows);

}  // namespace vimbo::products
