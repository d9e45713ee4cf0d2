#pragma once
// Product and price choice for a sales line: the product searches of the
// editor's two choosers, the proposed unit price for the slip's customer, and
// the unit-price dialog's arithmetic.
//
//   TPanMae_IN_Form::RzBitBtn8Click      -> productSearch, proposePrice
//   TPanMae_IN_Form::bt_JP_DongClick     -> quantityProductSearch
//   TPanMae_IN_Form::bt_Ejun_DangaClick  -> proposePrice (quantity chooser)
//   TPanMae_IN_DanGa_Form                -> gradeColumn, gradeResult
//   TMaeIB_IN_Form::RzBitBtn8Click       -> productSearch, purchaseChooserPrice
//   TMaeIB_IN_Form::bt_Ejun_DangaClick   -> proposePrice (family Purchase)
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/db/fbconnection.h"
#include "core/productsave.h"
#include "products/productpicks.h"
#include "sales/slipfamily.h"

namespace vimbo::sales {

// The standard chooser's select: products in use whose name or code holds
// the text, at most 300. Without a text the sales editor lists the products
// in use ("사용"), the purchase editor every product not stopped.
products::ProductQuery productSearch(const QString& text, bool emptyListsAllNotStopped = false);
// The quantity chooser's select: also matches the size column (GUGAEK); the chooser adds its row limit.
products::ProductQuery quantityProductSearch(const QString& text);

// Jae_Q1 re-positioned after a choice, by the input row's texts; empty
// texts select by the current line's copies (or nothing when the slip has no
// lines: lineKey 0).
struct RowTexts {
    QString name, spec, unit, materialNo;
};
products::ProductQuery productOfRow(const RowTexts& row, const QString& gugaekChoice);

// The unit-price dialog's product: by name and, when given, size.
products::ProductQuery productForPriceDialog(const QString& name, const QString& spec);

struct PriceContext {
    int customerKey = 0;
    QString level;          // the customer's DANGACHACK_NAME
    double discount = 0;    // DAMDANGHAISA, percent
    QString gugaekChoice;   // P_GuGaek5
    QString initialChoice;  // CON_S_3
    bool quantityPath = false;  // the quantity chooser's lookup
    // A purchase prices from the purchase price and earlier purchase lines.
    SlipFamily family = SlipFamily::Sale;
};

struct PriceProposal {
    // Empty when the level names no price: the price field keeps its value.
    std::optional<double> price;
    // Set when the previous price was looked up.
    bool lookedUp = false;
    QString sizeCaption;         // Label17
    bool initialPrice = false;   // Label19 "초기매출단가" in blue
};

inline const QString kSpecCaption = QStringLiteral("규   격");
inline const QString kPriceCaption = QStringLiteral("단가[F8]");
inline const QString kInitialPriceCaption = QStringLiteral("초기매출단가");
inline const QString kInitialPurchasePriceCaption = QStringLiteral("초기매입단가");

// The price the customer's level gives for a chosen product (its JAEPUM row).
PriceProposal proposePrice(db::Connection& conn, const ProductValues& product,
                           const PriceContext& ctx);

// The purchase editor's standard chooser: "매입 단가" or "매출 단가" give the
// purchase price as it is; "이전 단가" the supplier's latest purchase line of
// the product (its date in the size caption), else the purchase price when
// fallbackChoice (P_NEW_9) is neither empty nor "1", else 0, as an initial
// price. Any other level, an empty one too, proposes nothing.
PriceProposal purchaseChooserPrice(db::Connection& conn, const ProductValues& product,
                                   int customerKey, const QString& level,
                                   const QString& fallbackChoice);

// The customer's latest line of a product by its key, of one line kind
// (SAE_GUBUN: 5 sales, 6 purchases), latest by date and key.
struct LastLine {
    QDate date;
    double price = 0;  // DANGA
};
std::optional<LastLine> lastLinePrice(db::Connection& conn, int customerKey, int productKey,
                                      int lineKind);
// The customer's latest line of a product's texts: its name, and as
// gugaekChoice (P_GuGaek5) says, "1" its size, "3" each of size, unit and
// colour it has; soldOnly keeps to lines of kind "매출".
std::optional<LastLine> lastLineByTexts(db::Connection& conn, int customerKey,
                                        const ProductValues& product, const QString& gugaekChoice,
                                        int lineKind, bool soldOnly = false);

// P − D × P / 100, truncated towards zero; P when D is 0.
double discountedPrice(double price, double discountPercent);

// The unit-price dialog: the product column of a grade position (empty for 5
// and beyond), and the result of a rate (empty when nothing is recomputed).
std::optional<QString> gradeColumn(int position);
std::optional<double> gradeResult(double gradePrice, double ratePercent);

}  // namespace vimbo::sales
