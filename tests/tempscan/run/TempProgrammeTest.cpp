// The temperature programme on the simulated instrument in virtual time: approach, tolerance
// wait, equilibration, readings, result columns, intermediate notifications and the run's frame.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tempscan/run/RunFixture.h"
#include "workbench/simulator/FaultPlan.h"

namespace zuno::tempscan::testing {
namespace {

using workbench::AcqDataImpl;
using workbench::Fault;

// Takes the first result with this type and sample number and reads the point's first value. A
// result that does not exist gives the missing number too, so a comparison with Missing() cannot
// tell an absent result from an unmeasured point.
double Stored(const AcqDataImpl& data, ResType type, int32_t sample, int32_t point) {
    for (const auto& r : data.Results()) {
        if (r.type == type && r.sampleNo == sample) return r.At(point, 1);
    }
    return zuno::Missing::kNumber;
}

std::vector<double> Range(double from, double to, double step) {
    std::vector<double> out;
    const int n = static_cast<int>((to - from) / step + 0.5) + 1;
    for (int i = 0; i < n; ++i) out.push_back(from + i * step);
    return out;
}

using TempProgramme = RunFixture;

// ---- Approach -----------------------------------------------------------------------------------

struct ApproachCase {
    // A row prints as its name in test names and failures.
    friend void PrintTo(const ApproachCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    bool up;
    std::vector<double> temps;
    // Sample temperature before the run; its place relative to the band around temps[0] decides
    // whether a detour is needed.
    double current;
    // Texts of all set points in the order sent, a detour first if there is one.
    std::vector<std::string> setpoints;
};

class Approach : public RunFixture, public ::testing::WithParamInterface<ApproachCase> {};

// A sample already inside the band, or on its edge, is first driven out by twice the tolerance,
// against the scan direction. With a tolerance of 0.5, a rising scan from 25 that finds 24.5 goes
// to 25 - 2 * 0.5 = 24.0 first; one that finds 24.0 goes straight to 25.0.
TEST_P(Approach, TheFirstPointIsReachedFromTheSideOppositeTheScanDirection) {
    const ApproachCase& c = GetParam();
    BringSampleTo(c.current);
    instrument().ClearCommandLog();
    auto method = MakeMethod({.temps = c.temps, .up = c.up});
    auto data = MakeData(*method);
    std::vector<double> atReading;
    // Runs from the store observer MakeData installed, so it notes the sample's real temperature
    // at the moment each point is stored. Setting it after MakeData works because the observer
    // looks onStored_ up at every store.
    onStored_ = [&](int32_t) { atReading.push_back(instrument().SampleTemperature()); };

    ASSERT_EQ(MeasureOne(*method, data), 0);
    EXPECT_EQ(Sent("Set TempSet ="), c.setpoints);
    // The loop below indexes atReading by the programme's points, so a differing count has to end
    // the test here.
    ASSERT_EQ(atReading.size(), c.temps.size());
    for (size_t i = 0; i < c.temps.size(); ++i)
        EXPECT_NEAR(atReading[i], c.temps[i], 0.55) << "point " << i + 1;
}

// The two direct cases start outside the band on the side the scan comes from. The other two start
// on its edge, where the falling scan from 50 needs the detour upwards to 50 + 2 * 0.5 = 51.0.
INSTANTIATE_TEST_SUITE_P(
    Sample, Approach,
    ::testing::Values(
        ApproachCase{"BelowTheBand", true, {25, 26}, 24.0, {"25.0", "26.0"}},
        ApproachCase{"AtItsLowerEdge", true, {25, 26}, 24.5, {"24.0", "25.0", "26.0"}},
        ApproachCase{"AboveTheBand", false, {50, 49}, 60.0, {"50.0", "49.0"}},
        ApproachCase{"InsideItDecreasing", false, {50, 49}, 50.5, {"51.0", "50.0", "49.0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The approach target T + 2A goes out with one decimal: with a tolerance of 0.02 the unrounded
// 50.04 lies outside the band of the 50.0 sent, and the wait never ended.
TEST_F(TempProgramme, TheApproachWaitsForTheSetPointItSent) {
    host_->InstrumentInfo()->SetConfigValue("TempAcc", "0.02");
    BringSampleTo(50.0);
    auto method = MakeMethod({.temps = {50, 49}, .up = false});
    auto data = MakeData(*method);
    const int64_t start = clock().Now();
    // The clock counts 100 ticks a second, so this stop comes after an hour. Should the wait not
    // end by itself, the sample ends with the stop code and the test fails instead of hanging.
    clock().Schedule(start + 100 * 3600, [&] { services().env->RequestStop(); });

    EXPECT_EQ(MeasureOne(*method, data), 0);
    // The first 50.0 is the approach target 50 + 2 * 0.02 = 50.04 after rounding, the second is
    // the set point of point 1.
    EXPECT_EQ(Sent("Set TempSet ="), (std::vector<std::string>{"50.0", "50.0", "49.0"}));
    EXPECT_EQ(context_->storedPoints, 2);
    EXPECT_LT(clock().Now() - start, 100 * 3600);
}

// ---- Answers of the instrument ------------------------------------------------------------------

TEST_F(TempProgramme, TheTemperatureAnswerShowsBothFieldsAndComparesTheFirst) {
    BringSampleTo(30.0);
    // The approach reads the real 30.0; every wait poll after it gets this answer.
    instrument().Faults().Add(Fault::Garbage("Get TempCurr", "36.2;36.0").From(2));
    auto method = MakeMethod({.temps = {36.0}});
    auto data = MakeData(*method);

    ASSERT_EQ(MeasureOne(*method, data), 0);
    // 36.2 is within 0.5 of 36.0: one poll suffices.
    EXPECT_EQ(StatusesStartingWith("Waiting for temperature"),
              std::vector<std::string>{"Waiting for temperature 36.0 current: 36.2 (36.0)"});
    // At 30.0 the sample is below the band of a rising scan, so no detour precedes the 36.0.
    EXPECT_EQ(Sent("Set TempSet ="), std::vector<std::string>{"36.0"});
}

TEST_F(TempProgramme, AReadingIsTheAnswersLeadingNumberInTheSamplesOwnColumn) {
    BringSampleTo(24.0);
    // Without From or Times the answer applies to every reading, so both points must hold the same
    // number.
    instrument().Faults().Add(Fault::Garbage("Get Intensity", "0.4312,OK"));
    auto method = MakeMethod({.temps = {25.0, 26.0}});
    auto data = MakeData(*method);
    // The page's table has no rows yet: it grows with the programme instead of losing points.
    ASSERT_EQ(context_->ResultTable().RowCount(), 0);

    ASSERT_EQ(MeasureOne(*method, data), 0);
    EXPECT_EQ(Stored(*data, 1, 1, 1), 0.4312);
    EXPECT_EQ(Stored(*data, 1, 1, 2), 0.4312);
    QVSpread& table = context_->ResultTable();
    ASSERT_EQ(table.RowCount(), 2);
    // Column 1 holds the programme's temperatures and column 2 the first sample's values; rows are
    // the points, counted from 1.
    EXPECT_EQ(table.Cell(1, 2).AsDouble(), 26.0);
    EXPECT_EQ(table.Cell(2, 1).AsDouble(), 0.4312);
    EXPECT_TRUE(data->Measured(1, 1));
    EXPECT_EQ(StatusesStartingWith("Measure sample:").back(), "Measure sample: Buffer @ 26 °C");
}

// ---- Equilibration ------------------------------------------------------------------------------

// The countdown of the equilibration, also across the counter's sign change and wrap-around.
struct EquilibrationCase {
    friend void PrintTo(const EquilibrationCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Start value of the tick counter; without one the counter is left as the host set it up.
    std::optional<uint32_t> startTick;
    double seconds;
    std::vector<double> temps;
    std::vector<std::string> countdown;  // its first, second and last text; empty for none
    // Number of countdown texts, two for each second: 60 s give 120.
    size_t polls;
};

class Equilibration : public RunFixture, public ::testing::WithParamInterface<EquilibrationCase> {};

TEST_P(Equilibration, CountsDownInHalfSecondPollsAndLastsItsTime) {
    const EquilibrationCase& c = GetParam();
    BringSampleTo(24.0);
    if (c.startTick) services().env->SetStartTick(*c.startTick);
    auto method = MakeMethod({.temps = c.temps, .equil = c.seconds});
    auto data = MakeData(*method);
    std::vector<int64_t> at;
    // This observer works beside the fixture's, which keeps the texts but not their times; the
    // ticks are needed to check the spacing of the polls.
    services().env->AddStatusObserver([&](const std::string& text) {
        if (text.rfind("Waiting for equilibration:", 0) == 0) at.push_back(clock().Now());
    });

    ASSERT_EQ(MeasureOne(*method, data), 0);
    const auto countdown = StatusesStartingWith("Waiting for equilibration");
    ASSERT_EQ(countdown.size(), c.polls);
    ASSERT_EQ(storeTicks_.size(), c.temps.size());
    // With no countdown, the vectors read below are empty and front() or an index would be
    // invalid.
    if (c.polls == 0) return;
    const std::string prefix = "Waiting for equilibration: ";
    EXPECT_EQ(countdown.front(), prefix + c.countdown[0]);
    // The text shows whole seconds left, cut and not rounded: half a second into a minute 59.5
    // remain and it reads 59, and at the last poll 0.5 remain and it reads 00.
    EXPECT_EQ(countdown[1], prefix + c.countdown[1]);
    EXPECT_EQ(countdown.back(), prefix + c.countdown[2]);
    // 120 texts have 119 gaps of 50 ticks, so the last comes 5950 ticks, or 59.5 s, after the
    // first.
    EXPECT_EQ(at.back() - at.front(), static_cast<int64_t>(c.polls - 1) * 50);
    // The reading comes the full time after the countdown began.
    EXPECT_GE(storeTicks_[0] - at.front(), static_cast<int64_t>(c.seconds * 100));
}

// Two start values lie 30000 counts below the sign change and the wrap to 0. Their texts and poll
// counts are those of a plain 600 s countdown, so elapsed time has to be taken as a difference
// that survives both.
INSTANTIATE_TEST_SUITE_P(
    Sample, Equilibration,
    ::testing::Values(
        EquilibrationCase{"NoTimeNoCountdown", std::nullopt, 0, {25.0, 26.0}, {}, 0},
        EquilibrationCase{"OneMinute", std::nullopt, 60, {25.0}, {"60", "59", "00"}, 120},
        EquilibrationCase{
            "AcrossTheSignChange", 0x7FFFFFFFu - 30000u, 600, {25.0}, {"600", "599", "00"}, 1200},
        EquilibrationCase{
            "AcrossTheWrap", 0xFFFFFFFFu - 30000u, 600, {25.0}, {"600", "599", "00"}, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempProgramme, AnAbortDuringThe5thEquilibrationKeepsPoints1To4AndExitStillParks) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = Range(25, 32, 1), .equil = 60, .park = 37.5});
    auto data = MakeData(*method);
    services().env->AddStatusObserver([&](const std::string& text) {
        // With four points stored, a countdown text can belong only to the fifth point.
        if (text.rfind("Waiting for equilibration:", 0) == 0 && context_->storedPoints == 4)
            services().app->RequestAbort();
    });

    EXPECT_EQ(MeasureOne(*method, data), AbortCode());
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NE(Stored(*data, 1, 1, i), Missing()) << i;
    for (int32_t i = 5; i <= 8; ++i) EXPECT_EQ(Stored(*data, 1, 1, i), Missing()) << i;
    EXPECT_FALSE(data->Measured(1, 1));
    // The abort has to take effect before the fifth reading is requested, not merely before its
    // value is stored.
    EXPECT_EQ(Sent("Get Intensity").size(), 4u);
    // Each entry is the number of points stored when the notification came. An intermediate one
    // before the abort is allowed, so the list need not be empty.
    EXPECT_TRUE(context_->newDataPoints.empty() || context_->newDataPoints.back() < 5);

    // MeasureOne leaves the exit to the test. After an abort it must still succeed, send the park
    // temperature as the last set point and release the lock.
    EXPECT_EQ(run_->ExitMeasurement(*method), 0);
    EXPECT_EQ(Sent("Set TempSet =").back(), "37.5");
    EXPECT_EQ(instrument().LockOwner(), 0);
}

// ---- Intermediate notifications -----------------------------------------------------------------

// The counter starts plainly, just before its sign changes and just before it wraps to 0.
class NewDataAvailTiming : public RunFixture, public ::testing::WithParamInterface<uint32_t> {};

// The expected list is worked out from the recorded ticks rather than fixed, so it holds whatever
// time the simulator needs for its ramps.
TEST_P(NewDataAvailTiming, ComesAtTheFirstPointEndingAfterEach300sMarkAndAtTheEnd) {
    BringSampleTo(24.0);
    services().env->SetStartTick(GetParam());
    instrument().ClearCommandLog();
    auto method = MakeMethod({.temps = Range(25, 50, 1), .equil = 60});
    auto data = MakeData(*method);

    ASSERT_EQ(MeasureOne(*method, data), 0);
    ASSERT_EQ(storeTicks_.size(), 26u);
    // The marks count from the end of the approach: when the first set point went out.
    int64_t origin = -1;
    for (const auto& record : instrument().CommandLog()) {
        // The sample starts at 24.0, below the band, so no detour is sent and this command marks
        // the end of the approach. It occurs once, as 25.0 is in the programme once and the run is
        // not exited here.
        if (record.command == "Set TempSet =25.0") origin = record.tick;
    }
    // Still -1 if the command was not found, which would put all the marks in the wrong place.
    ASSERT_GE(origin, 0);
    ASSERT_GT(storeTicks_.back() - origin, 30 * 60 * 100) << "the programme lasts 30 minutes";

    std::vector<int32_t> expected;
    // Marks stay at whole multiples of 30000 ticks from the origin; a notification that comes late
    // does not shift the next one.
    for (int64_t mark = origin + 30000; mark <= storeTicks_.back(); mark += 30000) {
        // Finds the first point stored at or after the mark. The search stays inside storeTicks_
        // because the outer loop ends at marks beyond the last store.
        int32_t point = 1;
        while (storeTicks_[point - 1] < mark) ++point;
        expected.push_back(point);
    }
    // The end of the sample adds its own entry, even if a mark has already given point 26.
    expected.push_back(26);
    EXPECT_EQ(context_->newDataPoints, expected);
}

INSTANTIATE_TEST_SUITE_P(Counter, NewDataAvailTiming,
                         ::testing::Values(0u, 0x7FFFFFFFu - 15000u, 0xFFFFFFFFu - 15000u));

// ---- Several samples ----------------------------------------------------------------------------

TEST_F(TempProgramme, EverySampleGetsItsOwnColumnAndCurveWithTheKeptResultsName) {
    BringSampleTo(24.0);
    context_->keepResults = true;
    const std::vector<double> temps{25.0, 26.0, 27.0};
    // Leaves the table with one column and three rows, so the four samples add columns 2 to 5.
    context_->FillTempColumn(temps);
    auto method = MakeMethod({.temps = temps});
    auto data = MakeData(*method, "Run7");
    // One initialisation serves all four samples; each MeasureSample then adds to the same data,
    // table and graph.
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    struct Entry {
        ResType type;
        int32_t no;
        const char* name;
    };
    const Entry samples[] = {{1, 1, "Buffer"}, {1, 2, "Salt"}, {3, 1, "Std"}, {2, 3, "Other"}};
    for (const Entry& s : samples) {
        // Adds the result under the type and number by which Stored looks it up below.
        data->AddResult(s.type, s.no, s.name);
        ASSERT_EQ(run_->MeasureSample(*method, s.type, s.no, Sample(s.name)), 0) << s.name;
    }

    QVSpread& table = context_->ResultTable();
    QVGraph& graph = context_->ResultGraph();
    ASSERT_EQ(table.ColCount(), 5);
    ASSERT_EQ(graph.CurveCount(), 4);
    // Type 3 gives the prefix AS, types 1 and 2 both give AR; here the sample numbers keep the
    // column IDs distinct.
    const char* ids[] = {"AR1", "AR2", "AS1", "AR3"};
    // Columns are offset by 2, for counting from 1 and for the temperature column, and curves by
    // 1. For k = 2 that is column 4, named A(Run7.Std), and curve 3, named Run7.Std.
    for (int32_t k = 0; k < 4; ++k) {
        const Entry& s = samples[k];
        const std::string kept = std::string("Run7.") + s.name;
        EXPECT_EQ(table.ColDesc(k + 2)->ID(), ids[k]);
        EXPECT_EQ(table.ColDesc(k + 2)->Name(), "A(" + kept + ")");
        EXPECT_EQ(table.ColDesc(k + 2)->Format(), "0.00000");
        EXPECT_EQ(graph.CurveName(k + 1), kept);
        for (int32_t row = 1; row <= 3; ++row) {
            const double value = Stored(*data, s.type, s.no, row);
            // Without this check a value missing from both the data and the table would pass the
            // comparison below.
            EXPECT_NE(value, Missing());
            EXPECT_EQ(table.Cell(k + 2, row).AsDouble(), value) << s.name << " row " << row;
        }
    }
    EXPECT_TRUE(data->Measured(1, 1));
    EXPECT_TRUE(data->Measured(1, 2));
    EXPECT_TRUE(data->Measured(3, 1));
    EXPECT_FALSE(data->Measured(2, 3));             // only result types 1 and 3 are marked
    EXPECT_EQ(context_->newDataPoints.size(), 4u);  // once at the end of each short sample
    EXPECT_EQ(statuses_[0], "Setting up instrument...");
    EXPECT_EQ(StatusesStartingWith("Measure sample:").back(), "Measure sample: Run7.Other @ 27 °C");
}

// ---- The run's frame ----------------------------------------------------------------------------

TEST_F(TempProgramme, InitMeasurementLocksKeepsTheDataAndSendsTheSetup) {
    auto method = MakeMethod({.temps = {25.0}, .wl = 412.5});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    // An owner of 0 means that the instrument is unlocked.
    EXPECT_NE(instrument().LockOwner(), 0);
    EXPECT_EQ(context_->CurrentAcqData(), data);
    EXPECT_EQ(data->InstrumentInfoCount(), 1);
    EXPECT_EQ(instrument().PropertyText("Wl"), "412.5");
    EXPECT_EQ(statuses_.back(), "Setting up instrument...");

    // Without acquisition data the one kept stays.
    ASSERT_EQ(run_->InitMeasurement(*method, nullptr), 0);
    EXPECT_EQ(context_->CurrentAcqData(), data);
}

TEST_F(TempProgramme, AnInstrumentLockedByAnotherClientEndsInitMeasurementWithItsCode) {
    workbench::SimulatedServer other(instrument());
    ASSERT_EQ(other.LockInstrument(true), "");
    // Removes whatever the other client's lock left in the log, so that the empty log below speaks
    // for the run alone.
    instrument().ClearCommandLog();
    auto method = MakeMethod({.temps = {25.0}});
    auto data = MakeData(*method);
    EXPECT_NE(run_->InitMeasurement(*method, data), 0);
    // The context starts without data, so this shows that a refused lock ends the call before the
    // data are taken over.
    EXPECT_EQ(context_->CurrentAcqData(), nullptr);
    EXPECT_TRUE(instrument().CommandLog().empty());
}

struct ExitCase {
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Without a value the method gets no TempPark parameter at all, and the exit falls back to
    // 23.0.
    std::optional<double> park;
    bool setpointFails;
    // The set point the log must show, even when the instrument refuses it.
    const char* sent;
};

class Exit : public RunFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(Exit, ParksAtTheMethodsTemperatureAndAlwaysUnlocks) {
    const ExitCase& c = GetParam();
    auto method = MakeMethod({.temps = {25.0}, .park = c.park});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    // Added after the initialisation, so that the refusal meets the exit's set point.
    if (c.setpointFails)
        instrument().Faults().Add(Fault::FailWith("Set TempSet", "E199:Peltier fault").Prefix());
    // A refused park set point does not become the exit's result: the code stays 0 and the unlock
    // still follows.
    EXPECT_EQ(run_->ExitMeasurement(*method), 0);
    // Comparing the whole list also shows that the park set point goes out once and is not
    // repeated after a refusal.
    EXPECT_EQ(Sent("Set TempSet ="), std::vector<std::string>{c.sent});
    EXPECT_EQ(instrument().LockOwner(), 0);
}

INSTANTIATE_TEST_SUITE_P(Measurement, Exit,
                         ::testing::Values(ExitCase{"Default", std::nullopt, false, "23.0"},
                                           ExitCase{"AFractionOfADegree", 37.5, false, "37.5"},
                                           ExitCase{"ARefusedSetPoint", 40.0, true, "40.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::tempscan::testing
