#pragma once
// A line saved on a sale header as the editor's line save writes it, and no
// close after it (the server or the PC lost first): the line save leaves the
// walk of the customer's receivable to the close.
#include <gtest/gtest.h>

#include "core/money/saletotals.h"
#include "sales/linesave.h"

namespace vimbo::test {

inline void saveLineWithoutClose(db::Connection& c, int headerKey, double price) {
    sales::LineInput in;
    in.name = QStringLiteral("사과");
    in.quantity = 1;
    in.price = price;
    in.amount = price;
    sales::LineSave save;
    save.line = sales::checkLineInput(in, QStringLiteral("1")).line;
    save.headerKey = headerKey;
    ASSERT_EQ(sales::saveSaleLine(c, save).status, sales::LineSaveResult::Status::Saved);
}

}  // namespace vimbo::test
