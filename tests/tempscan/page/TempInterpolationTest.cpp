// The programme's points and the bracket and interpolation behind re-gridding.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/Error.h"
#include "tempscan/TempInterpolation.h"
#include "tempscan/TempProgramme.h"

namespace zuno::tempscan {
namespace {

using TempInterpolation::Bracket;

// Checks the arithmetic that turns Start, End, Step and direction into temperatures and carries
// values from one set of temperatures to another. The programme tests pin the rounding of the
// count, the order of the points and the error numbers for inputs that give no usable count. The
// search tests then fix which pair of neighbours holds a temperature, with the simple search
// serving as the reference for the fast one. The last test builds on those brackets to get values.
// Points and brackets are numbered from 1.
std::vector<double> Points(const TempProgramme& p) {
    std::vector<double> out;
    const int32_t n = p.Count();
    for (int32_t i = 1; i <= n; ++i) out.push_back(p.Point(i, n));
    return out;
}

// A half interval rounds to the even neighbour, so the last point can miss End on either side: 20
// to 30 by 4 is 2.5 intervals and stops at 28, while 20 to 31 by 2 is 5.5 intervals and runs on to
// 32. Decreasing turns the same points round, so it starts at 28 and not at End.
TEST(TempProgramme, PointsFollowRoundedCountAndDirection) {
    struct Case {
        const char* name;
        TempProgramme programme;
        std::vector<double> points;
    } cases[] = {
        {"2.5 intervals round to 2", {20, 30, 4, true}, {20, 24, 28}},
        {"5.5 intervals round to 6", {20, 31, 2, true}, {20, 22, 24, 26, 28, 30, 32}},
        {"decreasing reverses", {20, 30, 4, false}, {28, 24, 20}},
        {"one point", {37.5, 37.5, 1, true}, {37.5}},
        {"negative step downwards", {30, 20, -5, true}, {30, 25, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(Points(c.programme), c.points) << c.name;

    const std::vector<double> up = Points({25, 50, 1, true});
    ASSERT_EQ(up.size(), 26u);
    EXPECT_EQ(up.front(), 25);
    EXPECT_EQ(up.back(), 50);
    EXPECT_EQ(Points({25, 50, 1, false}), std::vector<double>(up.rbegin(), up.rend()));
}

TEST(TempProgramme, PointsAreComputedNotAccumulated) {
    // 0.1 added 30 times drifts off 23.0; start + 29 x step does not.
    const TempProgramme p(20, 23, 0.1, true);
    // 3 / 0.1 gives 30 intervals and so 31 points. The next check compares exactly, so a sum built
    // up step by step would not pass.
    EXPECT_EQ(p.Count(), 31);
    EXPECT_EQ(p.Point(31), 20 + 30 * 0.1);
}

// The error number depends on which check comes first. Step 0 gives 11 even where Start equals
// End, and 1e12 / 1e-3 = 1e15 intervals gives 6 rather than the 380 of a count that is merely too
// large.
TEST(TempProgramme, ProgrammesWithoutSensiblePointsAreRefused) {
    struct Case {
        const char* name;
        TempProgramme programme;
        int32_t number;
    } cases[] = {
        {"step 0", {25, 50, 0, true}, 11},
        {"step 0 on one temperature", {25, 25, 0, true}, 11},
        {"step away from End", {25, 50, -1, true}, 380},
        {"too many points", {0, 100000, 1, true}, 380},
        {"count beyond 32 bits", {0, 1e12, 1e-3, true}, 6},
        {"not a number", {std::nan(""), 50, 1, true}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrapErrors([&] { (void)c.programme.Count(); }), c.number) << c.name;
    }
    // The limit itself is allowed: 0 to 99999 by 1 is 100000 points, while 0 to 100000 in the
    // table above is one more and is refused.
    EXPECT_EQ(TempProgramme(0, 99999, 1, true).Count(), TempProgramme::kMaxPoints);
}

// Two equal numbers mean the target lies on that point, k and k+1 that it lies between them, and
// -1 twice that no place was found. A pair holds its first temperature but not its second, so 26
// in 25, 26, 27 gives {2, 2} and not {1, 2}. The last temperature therefore needs a check of its
// own, which also answers for a single value and for equal neighbours.
TEST(FindBracket, FollowsTheFirstMatchingPair) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<double> xs;
        double x;
        Bracket expected;
    } cases[] = {
        {"between rising", {25, 26, 27}, 25.5, {1, 2}},
        {"on a rising point", {25, 26, 27}, 26, {2, 2}},
        {"on the last point", {25, 26, 27}, 27, {3, 3}},
        {"below", {25, 26, 27}, 24, {-1, -1}},
        {"above", {25, 26, 27}, 28, {-1, -1}},
        {"between falling", {27, 26, 25}, 25.5, {2, 3}},
        {"on a falling point", {27, 26, 25}, 26, {2, 2}},
        {"on the last falling point", {27, 26, 25}, 25, {3, 3}},
        {"first pair wins when the order turns", {20, 30, 20}, 25, {1, 2}},
        {"turning back onto a point", {20, 30, 20}, 30, {2, 2}},
        {"equal neighbours hold nothing", {25, 25}, 25, {2, 2}},
        {"one value", {25}, 25, {1, 1}},
        {"no values", {}, 25, {-1, -1}},
        {"NaN target", {25, 26}, nan, {-1, -1}},
        {"NaN among the temperatures", {25, nan, 27}, 26, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempInterpolation::FindBracket(c.xs, c.x), c.expected) << c.name;
}

// The fast search must give the plain walk's answer on every kind of column.
TEST(FindBracket, FastSearchEqualsThePlainWalk) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20240607);
    std::uniform_real_distribution<double> step(0.0, 2.0);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 400; ++round) {
        const int kind = round % 4;  // rising, falling, rising with repeats, mixed
        std::vector<double> xs;
        double x = 20;
        // Lengths run from 1 to 37. As 37 and 4 share no factor, 148 rounds pair each length with
        // each kind of column, and 400 rounds do so at least twice.
        const int n = 1 + round % 37;
        for (int i = 0; i < n; ++i) {
            xs.push_back(x);
            // Steps are rounded to halves, which binary numbers hold exactly, so quarter-degree
            // targets can fall right on a point. A draw below 0.25 rounds to 0, so repeats can
            // turn up in the other kinds too.
            const double d = kind == 2 && pick(random) < 3 ? 0.0 : std::round(step(random) * 2) / 2;
            x += kind == 1 ? -d : kind == 3 && pick(random) < 4 ? -d : d;
        }
        std::vector<double> targets;
        // The targets start below the first temperature of 20. For falling columns they are
        // mirrored about 20, from 22 down to -5.
        for (double t = 18; t <= 45; t += 0.25) targets.push_back(kind == 1 ? 40 - t : t);
        for (double v : xs) targets.push_back(v);
        const std::vector<Bracket> fast = TempInterpolation::FindBrackets(xs, targets);
        // A fatal check, because the loop below indexes the answers by target.
        ASSERT_EQ(fast.size(), targets.size());
        for (size_t k = 0; k < targets.size(); ++k)
            ASSERT_EQ(fast[k], TempInterpolation::FindBracket(xs, targets[k]))
                << "round " << round << " target " << targets[k];
    }
}

TEST(InterpolateAt, LinearBetweenNeighboursMissingOtherwise) {
    const double missing = -1e300;
    // The repeated 27 gives the pair {3, 4} a width of zero, which the check with a given bracket
    // further down relies on.
    const std::vector<double> xs{25, 26, 27, 27, 28};
    const std::vector<double> ys{10, 20, 30, 40, missing};
    struct Case {
        const char* name;
        double x;
        double y;
    } cases[] = {
        {"on a point", 26, 20},
        {"half-way", 25.5, 15},
        {"quarter-way", 26.25, 22.5},
        {"outside", 24, missing},
        {"next to a missing value", 27.5, missing},
        {"on the missing value", 28, missing},
    };
    // At 26.25 the result is 20 + 0.25 x 10 = 22.5. At 27.5 one neighbour is missing, and the
    // marker must come back unchanged instead of being averaged with 40.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TempInterpolation::InterpolateAt(xs, ys, c.x, missing), c.y) << c.name;
    // Equal temperatures give a slope of 0 rather than a division by zero.
    EXPECT_EQ(TempInterpolation::InterpolateWith({3, 4}, xs, ys, 27, missing), 30);
    // A column shorter than its temperatures gives missing where it has no value.
    EXPECT_EQ(TempInterpolation::InterpolateAt(xs, {10, 20}, 26.5, missing), missing);
}

}  // namespace
}  // namespace zuno::tempscan
