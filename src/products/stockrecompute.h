#pragma once
// "현재고 재계산": one product's stock set to what its slip lines add up to,
// with the questions and messages the user answers. The product window's
// pop-up item and the sales editor's stock check call it by product key.
//
//   TMain_JaePum_Form::N2Click -> recomputeProductStock
//   TJaePum_Move_Form::RzBitBtn5Click -> recomputeProductStock
namespace vimbo::db {
class Connection;
}

namespace vimbo::products {

enum class RecomputeResult {
    Gone,      // the product no longer exists
    Agreed,    // stock and lines agree (warehouses may have been corrected)
    Applied,   // the user let the lines' total replace the stock
    Declined,  // the user kept the stock
};

// announceAgreement: show "현재고 수량 일치" when the total agrees (the
// window's title reads "제품[상품]관리"); batch callers pass false. The
// product without lines always gets its message or question.
RecomputeResult recomputeProductStock(db::Connection& conn, int productKey,
                                      bool announceAgreement);

}  // namespace vimbo::products
