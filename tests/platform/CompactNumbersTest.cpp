#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/CompactNumbers.h"

namespace zuno {
namespace {

constexpr double kMarker = std::numeric_limits<double>::lowest();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

void ExpectHolds(const CompactNumbers& numbers, const std::vector<double>& expected) {
    ASSERT_EQ(numbers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Bits(numbers[i]), Bits(expected[i])) << "value " << i << ": " << expected[i];
}

// Whatever is stored reads back bit for bit; decimals stay compact, anything else widens.
TEST(CompactNumbersTest, ValuesReadBackBitForBit) {
    struct Case {
        const char* what;
        std::vector<double> values;
        bool compact;
    };
    const double otherNaN = std::bit_cast<double>(Bits(kNaN) | 1u);
    const Case cases[] = {
        {"absorbances to five places", {0.12345, -0.00001, 3.5, 21474.83647, 0}, true},
        {"times in hundredths", {0, 0.01, 86399.99, 1234567.89, kNaN}, true},
        {"the missing marker beside numbers", {kMarker, 1.5, kMarker}, true},
        {"places growing after large counts", {2147.0, 0.5, 0.25, 0.125}, true},
        {"more places than a count holds", {21474.83647, 0.000001}, false},
        {"a third", {1.0, 1.0 / 3.0, 2.0}, false},
        {"negative zero", {1.0, -0.0}, false},
        {"a large number", {1e300, 1.0}, false},
        {"infinity", {1.0, INFINITY}, false},
        {"a NaN of another payload", {1.0, otherNaN}, false},
        {"the largest count's neighbours", {2147483647.0, -2147483647.0, -2147483648.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompactNumbers numbers(c.values.size(), kMarker);
        for (size_t i = 0; i < c.values.size(); ++i) numbers.Set(i, c.values[i]);
        ExpectHolds(numbers, c.values);
        EXPECT_EQ(numbers.Compact(), c.compact);
        CompactNumbers assigned(c.values);
        ExpectHolds(assigned, c.values);
        EXPECT_EQ(assigned.Compact(), c.compact);
        EXPECT_EQ(assigned.Values().size(), c.values.size());
    }
}

TEST(CompactNumbersTest, ResizeEraseAndClearKeepTheRest) {
    CompactNumbers numbers(2, kNaN);
    numbers.Set(1, 0.125);
    numbers.resize(4, kMarker);
    ExpectHolds(numbers, {kNaN, 0.125, kMarker, kMarker});
    numbers.erase(0);
    ExpectHolds(numbers, {0.125, kMarker, kMarker});
    // A fill that is no decimal widens what is held without changing it.
    numbers.resize(4, 1.0 / 7.0);
    EXPECT_FALSE(numbers.Compact());
    ExpectHolds(numbers, {0.125, kMarker, kMarker, 1.0 / 7.0});
    numbers.erase(1);
    ExpectHolds(numbers, {0.125, kMarker, 1.0 / 7.0});
    std::vector<double> read(numbers.begin(), numbers.end());
    EXPECT_EQ(read.size(), 3u);
    numbers.clear();
    EXPECT_TRUE(numbers.empty());
    numbers.resize(1, 0.5);
    EXPECT_TRUE(numbers.Compact());
    ExpectHolds(numbers, {0.5});
}

}  // namespace
}  // namespace zuno
