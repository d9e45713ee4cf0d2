#pragma once
// The payment split of a slip for the collection and payment dialog: a sale fills
// the receipt side and locks the payment side, anything else the other way round.
#include <array>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::payment {

struct PaymentSplit {
    bool sale = false;                // JUNPU_GUBUN 5
    std::array<double, 4> receipt{};  // CurrencyEdit1..4: cash, card, bank or bill, discount
    std::array<double, 4> payment{};  // CurrencyEdit5..8
    bool receiptEnabled = true;       // the receipt amounts and buttons
    bool paymentEnabled = true;       // the payment amounts and buttons
};

// From the current row of a slip header dataset (PanTop_Query1); all zero when it
// is closed or empty.
PaymentSplit splitPayment(const db::Dataset& slipHeader);

}  // namespace vimbo::payment
