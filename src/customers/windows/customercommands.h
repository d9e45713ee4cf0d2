#pragma once
// New, change and delete of the current customer of Go_Query1, as the customer
// window's buttons run them (RzBitBtn16Click, RzBitBtn17Click, RzBitBtn47Click).
// The hub restarts its timers and checks its pending search before calling.
class QWidget;

namespace vimbo::customers {

// Shows the edit window on a new row; then the count, slip list and balance.
void newCustomer(QWidget* parent);
// Rights, the edit window on the current row, then the slips' text copies.
// Returns false when refused.
bool changeCustomer(QWidget* parent);
// Rights, the refusal of a customer with slips, the question, the delete.
// Returns whether the customer was deleted.
bool deleteCustomer(QWidget* parent);

}  // namespace vimbo::customers
