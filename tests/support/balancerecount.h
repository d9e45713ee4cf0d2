#pragma once
// The running balances a recount from a customer's slips gives, against what
// the slips and the customer hold (the standard walk): each sale, purchase,
// collection and payment moves the balance by its MISUPAY and shows it
// truncated to won before and after it, every slip the walk reads adds its
// pallets, and the customer's total is the last balance truncated. Pallet
// slips are read where the installation keeps pallet counts.
#include <gtest/gtest.h>

#include <cmath>

#include "core/db/fbconnection.h"

namespace vimbo::test {

inline void expectRecount(db::Connection& c, int customer, bool pallets,
                          db::Transaction* tr = nullptr) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT PANMAE_TOP_COUNT, JUNPU_GUBUN, MISUPAY, TOPGITAN3, T28N1, "
                       "TOP_WALK_BAL, TOP_N_3, TOP_N_PALLET FROM PANMAETOP WHERE GOGAEKCOUNT = "
                       "? AND JUNPU_GUBUN_S IN ('판 매', '구 매', '수 금', '지 불'%1) ORDER BY "
                       "PANMAEDATE, PANMAE_TOP_COUNT")
            .arg(pallets ? QStringLiteral(", '출고파렛', '입고파렛', '입출파렛'") : QString()),
        {customer}, tr);
    long double b = 0;
    double p = 0;
    for (const db::Row& row : r.rows) {
        SCOPED_TRACE(testing::Message() << "slip " << row[0].toInt());
        p += std::nearbyint(row[6].toDouble());
        EXPECT_EQ(row[7].toDouble(), p);
        const int kind = row[1].toInt();
        if (kind >= 3 && kind <= 6) {
            EXPECT_EQ(row[3].toDouble(), std::trunc(double(b)));
            b = static_cast<long double>(double(b)) + row[2].toDouble();
            EXPECT_EQ(row[4].toDouble(), std::trunc(double(b)));
        }
        EXPECT_EQ(row[5].toDouble(), double(b));
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                       {customer}, tr)
                  .toDouble(),
              std::trunc(double(b)));
}

}  // namespace vimbo::test
