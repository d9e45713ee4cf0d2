#pragma once
// Product and price choice for a sales line: the product searches of the
// editor's two choosers, the proposed unit price for the slip's customer, and
// the unit-price dialog's arithmetic.
//
//   TPanMae_IN_Form::RzBitBtn8Click      -> productSearch, proposePrice
//   TPanMae_IN_Form::bt_JP_DongClick     -> quantityProductSearch
//   TPanMae_IN_Form::bt_Ejun_DangaClick  -> proposePrice (quantity chooser)
//   TPanMae_IN_DanGa_Form                -> gradeColumn, gradeResult
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/db/fbconnection.h"
#include "core/productsave.h"
#include "products/productpicks.h"

namespace vimbo::sales {

// The standard chooser's select: products in use whose name or code holds
// the text (all products in use when it is empty), at most 300.
products::ProductQuery productSearch(const QString& text);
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
};

struct PriceProposal {
    // Empty when the level names no price: the price field keeps its value.
    std::optional<double> price;
    // Set when the previous price was looked up.
    bool lookedUp = false;
    QString specCaption;         // Label17
    bool initialPrice = false;   // Label19 "초기매출단가" in blue
};

inline const QString kSpecCaption = QStringLiteral("규   격");
inline const QString kPriceCaption = QStringLiteral("단가[F8]");
inline const QString kInitialPriceCaption = QStringLiteral("초기매출단가");

// The price the customer's level gives for a chosen product (its JAEPUM row).
PriceProposal proposePrice(db::Connection& conn, const ProductValues& product,
                           const PriceContext& ctx);

// P − D × P / 100, truncated towards zero; P when D is 0.
double discountedPrice(double price, double discountPercent);

// The unit-price dialog: the product column of a grade position (empty for 5
// and beyond), and the result of a rate (empty when nothing is recomputed).
std::optional<QString> gradeColumn(int position);
std::optional<double> gradeResult(double gradePrice, double ratePercent);

}  // namespace vimbo::sales
