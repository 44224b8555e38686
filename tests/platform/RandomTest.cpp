/*
 * Checks that a given seed fixes the sequence, whose first values are expected as fractions of
 * 16777216, or 2 to the 24th.
 */
#include <gtest/gtest.h>

#include "platform/Random.h"

namespace zuno {
namespace {

TEST(RandomTest, RndIsTheClassicGenerator) {
    Random::Randomize(327680);
    EXPECT_FLOAT_EQ(Random::Rnd(), 11837123 / 16777216.0f);
    EXPECT_FLOAT_EQ(Random::Rnd(), 8949370 / 16777216.0f);
    EXPECT_FLOAT_EQ(Random::Rnd(), 9722709 / 16777216.0f);
    Random::Randomize(42);
    const float first = Random::Rnd();
    // Seeding again with the same number restarts the sequence.
    Random::Randomize(42);
    EXPECT_EQ(Random::Rnd(), first);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Rnd();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace zuno
