#pragma once
// The unit price the quotation-family editor proposes for a chosen product:
// the two single searches (sale side for every title but the purchase order,
// purchase side for it) and the multi-product picker's line-wise price.
//
//   TGeun_IN_Form::RzBitBtn7Click     -> searchPrice(Sale)
//   TGeun_IN_Form::RzBitBtn11Click    -> searchPrice(Purchase)
//   TGeun_IN_Form::bt_Ejun_DangaClick -> pickerPrice
//   TGeun_IN_Form::bt_GrubClick       -> nameGroupSearch
//   TGeun_IN_Form::RzBitBtn14Click    -> specSearch, pickerPrice
//   TGeun_IN_Form::RzEdit3Change      -> specFactorAmount
//   TGeun_IN_Form_2::RzBitBtn7Click   -> interiorSearch, interiorPrice
#include <QString>
#include <optional>

#include "products/productpicks.h"

#include "core/db/fbconnection.h"
#include "core/productsave.h"

namespace vimbo::purchases {

enum class PriceSide { Sale, Purchase };

struct QuotationPriceContext {
    int customerKey = 0;
    QString level;          // the customer's DANGACHACK_NAME
    double discount = 0;    // DAMDANGHAISA, percent
    PriceSide side = PriceSide::Sale;
    bool zeroWithoutPrevious = false;  // CON_S_3_B not 0
    QString gugaekChoice;   // P_GuGaek5 (the picker's lookup by texts)
};

struct QuotationPrice {
    std::optional<double> price;  // empty: the unit price keeps its value
    std::optional<QString> sizeCaption;     // Label17, when it changes
    std::optional<QString> priceCaption;    // Label19, when it changes
    bool priceCaptionBlue = false;          // an initial price: Label19 in blue
    bool priceCaptionRed = false;           // the interior editor's initial price
};

inline const QString kInitialSaleCaption = QStringLiteral("초기매출단가");
inline const QString kInitialPurchaseCaption = QStringLiteral("초기매입단가");

// A single search's price. Sale side: a column level less the discount;
// "이전 단가" or no level: the customer's latest sale of the product by key,
// on or after the product's price-adjustment date (else the sale price), or
// without one "초기매출단가" and the sale price (0 with zeroWithoutPrevious).
// Purchase side: "매입 단가" the purchase price undiscounted; exactly
// "이전 단가" the latest purchase by key whatever its date, or "초기매입단가"
// and 0; any other level keeps the price.
QuotationPrice searchPrice(db::Connection& conn, const ProductValues& product,
                           const QuotationPriceContext& ctx);

// The multi-product picker's price: the level price on either side; "이전
// 단가" or no level: the latest line of the product's texts (P_GuGaek5) of
// the side, with the adjustment date rule on both sides.
QuotationPrice pickerPrice(db::Connection& conn, const ProductValues& product,
                           const QuotationPriceContext& ctx);

// The interior editor's search: products not stopped whose name or code
// holds the text (every one not stopped without a text), all rows.
products::ProductQuery interiorSearch(const QString& text);
// Its price: a column level less the discount; "이전 단가" the customer's
// latest sale line of the product whatever its date, without one
// "초기매출단가" (red) and the sale price; any other level, none too, keeps
// the price.
QuotationPrice interiorPrice(db::Connection& conn, const ProductValues& product,
                             const QuotationPriceContext& ctx);

// The two-step lookup of an installation variant: the distinct names holding
// the text (any state), at most 300; then the products of exactly that name
// whose size holds the typed size folded to upper case (the stored size as
// it is), at most 300.
products::ProductQuery nameGroupSearch(const QString& text);
products::ProductQuery specSearch(const QString& name, const QString& spec);

// The size-factor variant: the size without blanks; the amount
// Round_By_Unit(1, 1, size × quantity × price) when it is a number, else none.
QString specFactorText(const QString& spec);
std::optional<double> specFactorAmount(const QString& spec, double quantity, double price);

}  // namespace vimbo::purchases
