/*
 * Pins down the numeric conversions at their edges: rounding of halves, range limits and the
 * choice between error 6 for overflow and 11 for a zero divisor. The tests for rounding and
 * whole-number division walk tables in which a row holds either a result or an error number, and a
 * trace names the row that failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/Conversions.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using testing::ErrorOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of a rounding table; an empty raises means that the conversion must succeed.
struct RoundCase {
    double value;
    int32_t expected;  // ignored when raises
    std::optional<int32_t> raises;
};

// The range is checked after rounding. 2147483647.4 rounds down and fits, while 2147483647.5 lies
// between an odd and an even number, goes to the even 2147483648 and overflows.
TEST(ConversionsTest, ToLongRoundsHalvesToEvenAndRaisesOverflow) {
    const RoundCase cases[] = {
        {2.5, 2, {}},
        {3.5, 4, {}},
        {-2.5, -2, {}},
        {0.5, 0, {}},
        {1.5, 2, {}},
        {-0.5, 0, {}},
        {-1.5, -2, {}},
        {2.4999999, 2, {}},
        {2.5000001, 3, {}},
        {-7.6, -8, {}},
        {2147483647.4, 2147483647, {}},
        {-2147483648.5, std::numeric_limits<int32_t>::min(), {}},  // even neighbour in range
        {2147483647.5, 0, 6},                                      // rounds to 2147483648
        {-2147483649.0, 0, 6},
        {1e10, 0, 6},
        {kNaN, 0, 6},
        {kInf, 0, 6},
        {-kInf, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ToLong(" << c.value << ")");
        if (c.raises) {
            EXPECT_EQ(ErrorOf([&] { ToLong(c.value); }), c.raises);
        } else {
            EXPECT_EQ(ToLong(c.value), c.expected);
        }
    }
}

// Same rule with narrower limits: 32767.5 goes to the even 32768 and overflows, but -32768.5 goes
// to the even -32768 and fits.
TEST(ConversionsTest, ToIntegerUsesTheSixteenBitRange) {
    const RoundCase cases[] = {
        {32766.5, 32766, {}}, {32767.4, 32767, {}}, {-32768.5, -32768, {}}, {4.5, 4, {}},
        {32767.5, 0, 6},      {-32769.0, 0, 6},     {1e10, 0, 6},           {kNaN, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ToInteger(" << c.value << ")");
        if (c.raises) {
            EXPECT_EQ(ErrorOf([&] { ToInteger(c.value); }), c.raises);
        } else {
            EXPECT_EQ(ToInteger(c.value), c.expected);
        }
    }
}

// The divisor is tested first, so 0/0 raises 11 and not 6, and -0.0 counts as zero. 1e308 / 1e-308
// would be 1e616, beyond what a double holds, hence 6.
TEST(ConversionsTest, DivideChecksDivisorAndResult) {
    EXPECT_EQ(Divide(7, 2), 3.5);
    EXPECT_EQ(Divide(-1, 4), -0.25);
    EXPECT_EQ(ErrorOf([] { Divide(1, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { Divide(0, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { Divide(1, -0.0); }), 11);
    EXPECT_EQ(ErrorOf([] { Divide(1e308, 1e-308); }), 6);
    EXPECT_EQ(ErrorOf([] { Divide(kNaN, 1); }), 6);
}

TEST(ConversionsTest, IntDivideRoundsOperandsThenTruncates) {
    struct Case {
        double n, d;
        int32_t expected;
        std::optional<int32_t> raises;
    };
    const Case cases[] = {
        {7, 2, 3, {}},
        {-7, 2, -3, {}},
        {7, -2, -3, {}},
        {7.5, 2, 4, {}},    // 8 \ 2
        {2.5, 1.5, 1, {}},  // 2 \ 2
        {7, 0.4, 0, 11},
        {7, 0, 0, 11},
        {kNaN, 1, 0, 6},
        {1e10, 3, 0, 6},
        {-2147483648.0, -1, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " \\ " << c.d);
        if (c.raises) {
            EXPECT_EQ(ErrorOf([&] { IntDivide(c.n, c.d); }), c.raises);
        } else {
            EXPECT_EQ(IntDivide(c.n, c.d), c.expected);
        }
    }
}

}  // namespace
}  // namespace zuno
