/*
 * Reads four amounts from the current slip row and puts them on the receipt or payment side,
 * disabling the other.
 */
#include "core/payment/paymentsplit.h"

#include "core/db/dataset.h"

namespace vimbo::payment {

PaymentSplit splitPayment(const db::Dataset& top) {
    PaymentSplit s;
    // A new row still being entered counts, even while the dataset is otherwise empty.
    if (!top.isOpen() || (top.isEmpty() && !top.editing())) return s;
    const std::array<double, 4> amounts{
        top.number(QStringLiteral("NMONEY")), top.number(QStringLiteral("NCACHE")),
        top.number(QStringLiteral("BANGK")), top.number(QStringLiteral("DCPAY"))};
    s.sale = top.integer(QStringLiteral("JUNPU_GUBUN")) == 5;
    if (s.sale) {
        s.receipt = amounts;
        s.paymentEnabled = false;
    } else {
        s.payment = amounts;
        s.receiptEnabled = false;
    }
    return s;
}

}  // namespace vimbo::payment
