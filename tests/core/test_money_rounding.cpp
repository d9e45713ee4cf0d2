// Rounding by a unit and amounts in Korean words: every mode and sign, the
// 64-bit range, and the errors that replace undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/money/rounding.h"

using namespace vimbo;

TEST(MoneyRounding, RoundByUnit) {
    struct Case {
        std::int64_t mode, unit;
        double value;
        std::int64_t expected;
    };
    const Case cases[] = {
        // Half away from zero, unit 1 (no division).
        {2, 1, 2.5, 3},
        {2, 1, -2.5, -3},
        {2, 1, 2.4999, 2},
        {2, 1, 0.49999999999999994, 0},  // + 0.5 in double would give 1
        {2, 1, 0, 0},
        // Half away from zero, other units.
        {2, 10, 15, 20},
        {2, 10, -15, -20},
        {2, 10, -14, -10},
        {2, 10, 14.999, 10},
        {2, 100, 250, 300},
        {2, 1000, 1499.9, 1000},
        // Up: the ceiling, so a negative quotient moves toward zero.
        {1, 10, 11, 20},
        {1, 10, -14, -10},
        {1, 10, -15, -10},
        {1, 100, 100, 100},
        {1, 100, 100.01, 200},
        {1, 1, -1.4, -1},
        {1, 10, 0, 0},
        // Up beyond 2^31 units: the quotient stays 64-bit.
        {1, 1, 3000000000.5, 3000000001},
        {1, 10, 99999999999.0, 100000000000},
        {1, 1, -3000000000.5, -3000000000},
        // Toward zero.
        {3, 100, 199, 100},
        {3, 100, -199, -100},
        {3, 1, 100.6, 100},
        {3, 1, -0.9, 0},
        {3, 1, 5000000000.7, 5000000000},
        // A negative unit still gives a multiple of it.
        {3, -10, 25, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round_By_Unit(c.mode, c.unit, c.value), c.expected)
            << "mode " << c.mode << " unit " << c.unit << " value " << c.value;
}

TEST(MoneyRounding, RoundByUnitRefusesWhatHasNoAnswer) {
    struct Case {
        std::int64_t mode, unit;
        double value;
    };
    const Case cases[] = {
        {2, 0, 10},
        {1, 0, 0},
        {3, 0, -5},  // unit 0
        {0, 1, 10},
        {4, 10, 10},
        {-1, 1, 1},  // unknown mode
        {3, 1, 1e19},
        {2, 1, -1e19},
        {1, 1, 9.3e18},                                           // quotient beyond 64 bits
        {3, 1000000, 1e13 * 1000000.0},                           // product overflows
        {2, 4611686018427387904LL, 2.0 * 4611686018427387904.0},  // 2 * 2^62 = 2^63
        {2, 1, std::numeric_limits<double>::quiet_NaN()},
        {3, 1, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Round_By_Unit(c.mode, c.unit, c.value), MoneyError)
            << "mode " << c.mode << " unit " << c.unit << " value " << c.value;
    // The largest representable results still come back.
    EXPECT_EQ(Round_By_Unit(3, 1, 9.2e18), 9200000000000000000LL);
    EXPECT_EQ(Round_By_Unit(3, 2, 9.2e18), 9200000000000000000LL);
}

TEST(MoneyRounding, HalfEvenToWholeWon) {
    const std::pair<double, double> cases[] = {{1000.5, 1000}, {1001.5, 1002}, {-2.5, -2},
                                               {-3.5, -4},     {0.4, 0},       {12345.6, 12346},
                                               {1e17 + 0.0, 1e17}};
    for (const auto& [in, out] : cases) EXPECT_EQ(roundHalfEven(in), out) << in;
    EXPECT_THROW(roundHalfEven(std::nan("")), MoneyError);
}

TEST(MoneyRounding, AmountInWords) {
    struct Case {
        int style;
        long double value;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, ""},
        {1, 0.9L, ""},
        {1, 0.00000123L, ""},
        {1, 12345, "일만이천삼백사십오"},
        {1, 10, "일십"},
        {1, 100, "일백"},
        {1, 1000, "일천"},
        {1, 10000, "일만"},
        {1, 110000, "일십일만"},
        {1, 100000000, "일억"},
        {1, 100000001, "일억일"},
        {1, 20000000, "이천만"},
        {1, -1500.7L, "일천오백"},
        {1, 10005, "일만오"},
        {1, 1000000000000L, "일조"},
        {1, 1200030004005L, "일조이천억삼천만사천오"},
        {1, 999999999999999L, "구백구십구조구천구백구십구억구천구백구십구만구천구백구십구"},
        // Fifteen significant digits: the fraction rounds into the integer part.
        {1, 99999.99999999999L, "일십만"},
        {1, 12345.6789L, "일만이천삼백사십오"},
        // From 10^15 the exact integer part.
        {1, 1000000000000000L, "일천조"},
        {1, 9999000000000001L, "구천구백구십구조일"},
        {2, 12345, "壹萬貳千參百四拾五"},
        {2, 100000001, "壹億壹"},
        {2, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pay_To_Hangul(c.style, c.value), QString::fromUtf8(c.expected))
            << "style " << c.style << " value " << double(c.value);
}

TEST(MoneyRounding, AmountInWordsRefusesWhatHasNoWords) {
    EXPECT_THROW(Pay_To_Hangul(0, 100), MoneyError);
    EXPECT_THROW(Pay_To_Hangul(3, 100), MoneyError);
    EXPECT_THROW(Pay_To_Hangul(1, 1e16L), MoneyError);  // beyond 9999조
    EXPECT_THROW(Pay_To_Hangul(1, std::numeric_limits<long double>::infinity()), MoneyError);
}
