#pragma once
// The business side of the settings window's tools: the profit of every slip
// since a date, the product prices from the markup percentages, and the
// business number the e-tax-invoice agent takes.
//
//   TConfig_Form.bt_SunClick -> recalculateProfit
//   TConfig_Form.bt_JPClick  -> recalculatePrices
#include <QDate>
#include <QString>
#include <functional>

#include "core/settings.h"

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
}

namespace vimbo::signin {

// value is the number of customers done, maximum the number of customers.
using ToolProgress = std::function<void(int value, int maximum)>;

struct ProfitResult {
    int customers = 0;  // customers walked
    int slips = 0;      // slip headers written
    int lines = 0;      // slip lines written
};

// The profit columns of every sale and return line and of every slip header
// (kinds above 2, unfinished slips left out) dated on or after from, customer
// by customer, each customer in one transaction. zeroPriceRule is the choice
// of "[1] 판매시 단가 0원일 경우, 순이익기준": 1 the purchase cost counts as a
// loss, 2 the profit is 0. With first-in-first-out costing on, a line's old
// links are given back before its cost is taken again. The changed rows are
// stamped as a change by the signed-in user.
ProfitResult recalculateProfit(db::Connection& conn, const QDate& from, int zeroPriceRule,
                               const ToolProgress& progress = {});

// The five markup percentages (sale, retail, A, B, C), the rounding unit
// (10 … 100000) and direction as the settings window shows them.
struct PriceRule {
    int percent[5] = {0, 0, 0, 0, 0};
    int unit = 100;
    settings::PriceRounding rounding = settings::PriceRounding::Up;
};

// Every product in use ("사용") with a purchase price gets its five prices
// from the percentages; each percentage of 0 also sets its _PRO column to 0.
// Posts through the product dataset's save rules, all in one transaction.
// Returns the number of products written.
int recalculatePrices(TDM1& dm, const PriceRule& rule);

}  // namespace vimbo::signin
