/*
 * Checks the point arithmetic without a page or host: how many wavelengths a range gives, whether
 * a step fits it, and which scan points a region list yields. Count and fit are tested side by
 * side because a range that doesn't fit still gets a rounded count. ScanPoints joins the regions
 * in order, drops a point shared by two neighbours and refuses lists too long to hold.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Error.h"
#include "scan3d/Scan3DPoints.h"

namespace zuno::scan3d {
namespace {

using Scan3DPoints::Region;

// Keeps the values only; region and equilibration are checked in the last test.
std::vector<double> Values(const std::vector<Region>& regions) {
    std::vector<double> values;
    for (const auto& p : Scan3DPoints::ScanPoints(regions)) values.push_back(p.value);
    return values;
}

TEST(Scan3DPoints, WavelengthCountRoundsHalvesToEven) {
    struct Case {
        double low, high, step;
        int32_t count;
        bool fits;
    };
    for (const Case& c : {Case{400, 500, 10, 11, true}, Case{400, 500, 1, 101, true},
                          Case{400, 500, 3, 34, false},  // 33.3: up to 499 nm
                          Case{400, 425, 10, 3, false},  // exactly 2.5 goes to 2
                          Case{400, 435, 10, 5, false},  // 3.5 goes to 4
                          Case{190, 1100, 0.1, 9101, true}, Case{500, 400, 10, 11, true}}) {
        EXPECT_EQ(Scan3DPoints::WavelengthCount(c.low, c.high, c.step), c.count)
            << c.low << "-" << c.high << "/" << c.step;
        EXPECT_EQ(Scan3DPoints::StepFitsRange(c.low, c.high, c.step), c.fits)
            << c.low << "-" << c.high << "/" << c.step;
    }
    // Points count from 1, so number 34 lies 33 steps above 400.
    EXPECT_DOUBLE_EQ(Scan3DPoints::WavelengthAt(400, 3, 34), 499);
}

TEST(Scan3DPoints, AbsurdStepsAreRefusedNotAllocated) {
    EXPECT_FALSE(Scan3DPoints::StepFitsRange(400, 500, 0));
    EXPECT_FALSE(Scan3DPoints::StepFitsRange(400, 500, -10));
    EXPECT_FALSE(Scan3DPoints::StepFitsRange(400, 500, 1e-9));
    EXPECT_EQ(TrapErrors([] { (void)Scan3DPoints::WavelengthCount(400, 500, 0); }), 11);
    // 100 / 1e-9 is 1e11 steps, more than a 32-bit count can hold; this error differs from the one
    // for step 0.
    EXPECT_EQ(TrapErrors([] { (void)Scan3DPoints::WavelengthCount(400, 500, 1e-9); }), 6);
    // A billion points would still fit a 32-bit count, so the refusal comes from a lower limit.
    EXPECT_EQ(TrapErrors([] { (void)Scan3DPoints::ScanPoints({{0, 1e9, 1}}); }), 6);
}

TEST(Scan3DPoints, TouchingRegionsShareTheirCommonPointOnce) {
    EXPECT_EQ(Values({{0, 120, 10}, {120, 300, 30}}),
              (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 150, 180,
                                   210, 240, 270, 300}));
    // The first region ends at 90, so 100 stays.
    EXPECT_EQ(Values({{0, 100, 30}, {100, 200, 50}}),
              (std::vector<double>{0, 30, 60, 90, 100, 150, 200}));
    // 7 points and 4 points share 60, leaving 10; below, nothing is shared and 7 + 6 stay 13.
    EXPECT_EQ(Values({{0, 60, 10}, {60, 120, 20}}).size(), 10u);
    EXPECT_EQ(Values({{0, 60, 10}, {70, 120, 10}}).size(), 13u);
    // Regions that cannot give points give none instead of dividing by zero.
    Region unusable;
    unusable.usable = false;
    EXPECT_EQ(Values({{0, 10, 0}, {0, 10, -5}, unusable}).size(), 0u);
}

TEST(Scan3DPoints, PointsCarryTheirRegionAndEquilibration) {
    auto points = Scan3DPoints::ScanPoints({{20, 30, 10, 60}, {30, 50, 10, 120}});
    ASSERT_EQ(points.size(), 4u);
    // The shared point 30 belongs to the first region and keeps its equilibration of 60, so the
    // second region starts at 40.
    EXPECT_EQ(points[1].region, 1);
    EXPECT_EQ(points[1].equilibration, 60);
    EXPECT_EQ(points[2].value, 40);
    EXPECT_EQ(points[2].region, 2);
    EXPECT_EQ(points[3].equilibration, 120);
}

}  // namespace
}  // namespace zuno::scan3d
