#include "tests/scan3d/page/PageFixture.h"

namespace zuno::scan3d::testing {
namespace {

// A setup the instrument cannot measure as written is refused when the method is updated,
// before anything is written, and the user reads which entry and value were refused.
struct RefusalCase {
    const char* name;
    const char* scanParam;
    std::vector<RegionRow> regions;
    double high, low, step, speed;
    const char* message;  // nullptr: the setup is valid; "": refused without a named entry
};

class RefusalTest : public PageTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, UpdateMethodRefusesWhatTheInstrumentCannotMeasure) {
    const RefusalCase& c = GetParam();
    HostMethodPtr method = WrittenMethod();
    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant(c.scanParam)));
    SetWavelengths(c.high, c.low, c.step);
    E("QVEWLSpeed").SetValue(Variant(c.speed));
    SetRegions(c.regions);

    const int32_t code = m_->UpdateMethod(method);
    const std::string shown = host_->Services().env->LastError();
    if (!c.message) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(shown, "");
        return;
    }
    EXPECT_EQ(code, InvalidEntry());
    EXPECT_EQ(shown, c.message);
    // The method keeps the default method it held.
    EXPECT_EQ(method->GetParam("WLStep", Variant()).AsDouble(), 10);
    EXPECT_EQ(Dim(*method, 1).size(), 11u);
    EXPECT_EQ(method->GetParam("ScanParam", Variant()).AsText(), "Time");
}

INSTANTIATE_TEST_SUITE_P(
    Setups, RefusalTest,
    ::testing::Values(
        // Scan.Start, Scan.End and Scan.Interval carry one decimal, Scan.Speed none.
        RefusalCase{"WavelengthStepOfAQuarter",
                    "Time",
                    {{0, 120, 10}},
                    501,
                    500,
                    0.25,
                    480,
                    "Step 0.25: the instrument takes one decimal"},
        RefusalCase{"HighWithTwoDecimals",
                    "Time",
                    {{0, 120, 10}},
                    500.25,
                    400.25,
                    10,
                    480,
                    "High 500.25: the instrument takes one decimal"},
        RefusalCase{
            "WavelengthsWithOneDecimal", "Time", {{0, 120, 10}}, 500.5, 400.5, 0.5, 480, nullptr},
        RefusalCase{
            "SpeedOfTheInstrumentsList", "Time", {{0, 120, 10}}, 500, 400, 10, 7.5, nullptr},
        RefusalCase{"SpeedOutsideTheList", "Time", {{0, 120, 10}}, 500, 400, 10, 7.25, ""},
        // Temperatures go out as set points with one decimal; times are never sent.
        RefusalCase{"TemperatureStepOfAQuarter",
                    "Temp",
                    {{20, 21, 0.25}},
                    500,
                    400,
                    10,
                    480,
                    "Region 1 Step 0.25: the instrument takes one decimal"},
        RefusalCase{"TemperatureStartWithTwoDecimals",
                    "Temp",
                    {{20.05, 30.05, 1}},
                    500,
                    400,
                    10,
                    480,
                    "Region 1 Start 20.05: the instrument takes one decimal"},
        RefusalCase{
            "TemperaturesWithOneDecimal", "Temp", {{20, 20.4, 0.1}}, 500, 400, 10, 480, nullptr},
        RefusalCase{"TimeStepOfAQuarter", "Time", {{0, 1, 0.25}}, 500, 400, 10, 480, nullptr},
        // A count rounded up would take the last point beyond End.
        RefusalCase{"SampleHeatedBeyondEnd",
                    "Temp",
                    {{20, 90, 40}},
                    500,
                    400,
                    10,
                    480,
                    "Region 1 Step 40: the last point lies beyond End 90"},
        RefusalCase{"TimesGoingBack",
                    "Time",
                    {{0, 100, 60}, {100, 200, 50}},
                    500,
                    400,
                    10,
                    480,
                    "Region 1 Step 60: the last point lies beyond End 100"},
        RefusalCase{"RoundedDownInsideEnd",
                    "Time",
                    {{0, 100, 30}, {100, 200, 50}},
                    500,
                    400,
                    10,
                    480,
                    nullptr},
        // The instrument scans down from High, the grid is anchored at Low.
        RefusalCase{"StepNotDividingTheRange",
                    "Time",
                    {{0, 120, 10}},
                    500,
                    400,
                    3,
                    480,
                    "Step 3: does not divide High - Low 100"},
        // A grid from Low upwards to a High below it.
        RefusalCase{"LowEqualToHigh",
                    "Time",
                    {{0, 120, 10}},
                    500,
                    500,
                    10,
                    480,
                    "Low 500 is not below High 500"},
        RefusalCase{"LowAboveHigh",
                    "Time",
                    {{0, 120, 10}},
                    400,
                    500,
                    10,
                    480,
                    "Low 500 is not below High 400"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0 + 3 x 0.3 is not exactly 0.9: touching regions still share their point.
TEST_F(PageTest, TouchingRegionsShareTheirPointDespiteRounding) {
    SetRegions({{0, 0.9, 0.3}, {0.9, 1.5, 0.3}});
    HostMethodPtr method = WrittenMethod();
    const std::vector<double> points = Dim(*method, 2);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_DOUBLE_EQ(points[3], 0.9);
    EXPECT_DOUBLE_EQ(points[4], 1.2);
}

TEST_F(PageTest, ARegionRoundedDownKeepsItsPointsAsWritten) {
    SetRegions({{0, 100, 30}, {100, 200, 50}});
    HostMethodPtr method = WrittenMethod();
    EXPECT_EQ(Dim(*method, 2), (std::vector<double>{0, 30, 60, 90, 100, 150, 200}));
}

// Copy Method writes what saving would refuse; a region without points must not vanish from
// the grid as if it had never been there.
TEST_F(PageTest, WritingARegionWithoutPointsFails) {
    SetRegions({{0, 120, 10}, {120, 220, 0}});
    HostMethodPtr method = NewMethod();
    EXPECT_EQ(m_->WriteSetup(*method), 380);
    EXPECT_EQ(method->DimLength(2), 0);
}

}  // namespace
}  // namespace zuno::scan3d::testing
