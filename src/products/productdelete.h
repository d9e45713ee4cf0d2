#pragma once
// Deleting a product: who may, whether slip lines still name it, and the
// delete. The checks run again under the product's row lock in the delete's
// own transaction, so a line another PC saves meanwhile either commits first
// (and the delete refuses) or waits and then finds the product gone.
//
//   TMain_JaePum_Form::RzBitBtn47Click -> deleteRefusal (before the question),
//                                         deleteProduct
#include <QString>

#include "core/db/fbconnection.h"

namespace vimbo::products {

struct ProductDelete {
    enum class Outcome { Deleted, Gone, NoRights, NamedOnLines };
    Outcome outcome = Outcome::Deleted;
    QString message, title;  // the refusal's; empty for Deleted and Gone
};

inline const QString kNamedOnLinesTitle = QStringLiteral("자료삭제 불가");
inline const QString kNamedOnLinesMessage = QStringLiteral(
    "[ 자료삭제불가 ] 판매구매전표에 입력한 자료입니다.\r\r전표자료를 삭제후, 제품(상품)을 "
    "삭제할수 있습니다...");

// The refusal a delete of the product would meet now, read without writing;
// Deleted when none. administrator: the signed-in user is one.
ProductDelete deleteRefusal(db::Connection& conn, int productKey, bool administrator);
// Checks and deletes in one transaction; tells the product lists after the
// commit. Lines name a product by name and size: they are looked for only
// where product changes follow the slips (P_SURANG_GUBUN 2); otherwise the
// lines keep their copies.
ProductDelete deleteProduct(db::Connection& conn, int productKey, bool administrator);
ProductDelete deleteProduct(db::Connection& conn, db::Transaction& tr, int productKey,
                            bool administrator);

}  // namespace vimbo::products
