// The temperature programme on the simulated instrument in virtual time: approach, tolerance
// wait, equilibration, readings, result columns, intermediate notifications and the run's frame.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tempscan/run/RunFixture.h"
#include "workbench/simulator/FaultPlan.h"

namespace zuno::tempscan::testing {
namespace {

using workbench::AcqDataImpl;
using workbench::Fault;

double Stored(const AcqDataImpl& data, ResType type, int32_t sample, int32_t point) {
    for (const auto& r : data.Results()) {
        if (r.type == type && r.sampleNo == sample) return r.At(point, 1);
    }
    return workbench::Missing::kNumber;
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
    const char* name;
    bool up;
    std::vector<double> temps;
    double current;
    std::vector<std::string> setpoints;
};

TEST_F(TempProgramme, TheFirstPointIsReachedFromTheSideOppositeTheScanDirection) {
    const ApproachCase cases[] = {
        {"below the band", true, {25, 26}, 24.0, {"25.0", "26.0"}},
        {"at its lower edge", true, {25, 26}, 24.5, {"24.0", "25.0", "26.0"}},
        {"above the band", false, {50, 49}, 60.0, {"50.0", "49.0"}},
        {"inside it, decreasing", false, {50, 49}, 50.5, {"51.0", "50.0", "49.0"}},
    };
    for (const ApproachCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BringSampleTo(c.current);
        instrument().ClearCommandLog();
        auto method = MakeMethod({.temps = c.temps, .up = c.up});
        auto data = MakeData(*method);
        std::vector<double> atReading;
        onStored_ = [&](int32_t) { atReading.push_back(instrument().SampleTemperature()); };

        ASSERT_EQ(MeasureOne(*method, data), 0);
        EXPECT_EQ(Sent("Set TempSet ="), c.setpoints);
        ASSERT_EQ(atReading.size(), c.temps.size());
        for (size_t i = 0; i < c.temps.size(); ++i)
            EXPECT_NEAR(atReading[i], c.temps[i], 0.55) << "point " << i + 1;
    }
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
    EXPECT_EQ(Sent("Set TempSet ="), std::vector<std::string>{"36.0"});
}

TEST_F(TempProgramme, AReadingIsTheAnswersLeadingNumberInTheSamplesOwnColumn) {
    BringSampleTo(24.0);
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
    EXPECT_EQ(table.Cell(1, 2).AsDouble(), 26.0);
    EXPECT_EQ(table.Cell(2, 1).AsDouble(), 0.4312);
    EXPECT_TRUE(data->Measured(1, 1));
    EXPECT_EQ(StatusesStartingWith("Measure sample:").back(), "Measure sample: Buffer @ 26 °C");
}

// ---- Equilibration ------------------------------------------------------------------------------

TEST_F(TempProgramme, EquilibrationCountsDownInHalfSecondPolls) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25.0}, .equil = 60});
    auto data = MakeData(*method);
    std::vector<int64_t> at;
    services().env->AddStatusObserver([&](const std::string& text) {
        if (text.rfind("Waiting for equilibration:", 0) == 0) at.push_back(clock().Now());
    });

    ASSERT_EQ(MeasureOne(*method, data), 0);
    const auto countdown = StatusesStartingWith("Waiting for equilibration:");
    ASSERT_EQ(countdown.size(), 120u);
    EXPECT_EQ(countdown.front(), "Waiting for equilibration: 60");
    EXPECT_EQ(countdown[1], "Waiting for equilibration: 59");
    EXPECT_EQ(countdown.back(), "Waiting for equilibration: 00");
    EXPECT_EQ(at.back() - at.front(), 5950);
    // The reading comes a full minute after the countdown began.
    ASSERT_EQ(storeTicks_.size(), 1u);
    EXPECT_GE(storeTicks_[0] - at.front(), 6000);
}

TEST_F(TempProgramme, NoEquilibrationTimeMeansNoCountdown) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25.0, 26.0}});
    auto data = MakeData(*method);
    ASSERT_EQ(MeasureOne(*method, data), 0);
    EXPECT_TRUE(StatusesStartingWith("Waiting for equilibration").empty());
}

TEST_F(TempProgramme, AnAbortDuringThe5thEquilibrationKeepsPoints1To4AndExitStillParks) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = Range(25, 32, 1), .equil = 60, .park = 37.5});
    auto data = MakeData(*method);
    services().env->AddStatusObserver([&](const std::string& text) {
        if (text.rfind("Waiting for equilibration:", 0) == 0 && context_->storedPoints == 4)
            services().app->RequestAbort();
    });

    EXPECT_EQ(MeasureOne(*method, data), AbortCode());
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NE(Stored(*data, 1, 1, i), Missing()) << i;
    for (int32_t i = 5; i <= 8; ++i) EXPECT_EQ(Stored(*data, 1, 1, i), Missing()) << i;
    EXPECT_FALSE(data->Measured(1, 1));
    EXPECT_EQ(Sent("Get Intensity").size(), 4u);
    EXPECT_TRUE(context_->newDataPoints.empty() || context_->newDataPoints.back() < 5);

    EXPECT_EQ(run_->ExitMeasurement(*method), 0);
    EXPECT_EQ(Sent("Set TempSet =").back(), "37.5");
    EXPECT_EQ(instrument().LockOwner(), 0);
}

// ---- Intermediate notifications -----------------------------------------------------------------

// The counter starts plainly, just before its sign changes and just before it wraps to 0.
class NewDataAvailTiming : public RunFixture, public ::testing::WithParamInterface<uint32_t> {};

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
        if (record.command == "Set TempSet =25.0") origin = record.tick;
    }
    ASSERT_GE(origin, 0);
    ASSERT_GT(storeTicks_.back() - origin, 30 * 60 * 100) << "the programme lasts 30 minutes";

    std::vector<int32_t> expected;
    for (int64_t mark = origin + 30000; mark <= storeTicks_.back(); mark += 30000) {
        int32_t point = 1;
        while (storeTicks_[point - 1] < mark) ++point;
        expected.push_back(point);
    }
    expected.push_back(26);
    EXPECT_EQ(context_->newDataPoints, expected);
}

INSTANTIATE_TEST_SUITE_P(Counter, NewDataAvailTiming,
                         ::testing::Values(0u, 0x7FFFFFFFu - 15000u, 0xFFFFFFFFu - 15000u));

TEST_F(TempProgramme, EquilibrationAcrossTheCounterWrapLastsItsTime) {
    for (uint32_t start : {0x7FFFFFFFu - 30000u, 0xFFFFFFFFu - 30000u}) {
        SCOPED_TRACE(start);
        TearDown();
        SetUp();
        BringSampleTo(24.0);
        services().env->SetStartTick(start);
        auto method = MakeMethod({.temps = {25.0}, .equil = 600});
        auto data = MakeData(*method);
        std::vector<int64_t> at;
        services().env->AddStatusObserver([&](const std::string& text) {
            if (text.rfind("Waiting for equilibration:", 0) == 0) at.push_back(clock().Now());
        });

        ASSERT_EQ(MeasureOne(*method, data), 0);
        const auto countdown = StatusesStartingWith("Waiting for equilibration:");
        ASSERT_EQ(countdown.size(), 1200u);
        EXPECT_EQ(countdown.front(), "Waiting for equilibration: 600");
        EXPECT_EQ(countdown.back(), "Waiting for equilibration: 00");
        EXPECT_EQ(at.back() - at.front(), 59950);
    }
}

// ---- Several samples ----------------------------------------------------------------------------

TEST_F(TempProgramme, EverySampleGetsItsOwnColumnAndCurveWithTheKeptResultsName) {
    BringSampleTo(24.0);
    context_->keepResults = true;
    const std::vector<double> temps{25.0, 26.0, 27.0};
    context_->FillTempColumn(temps);
    auto method = MakeMethod({.temps = temps});
    auto data = MakeData(*method, "Run7");
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    struct Entry {
        ResType type;
        int32_t no;
        const char* name;
    };
    const Entry samples[] = {{1, 1, "Buffer"}, {1, 2, "Salt"}, {3, 1, "Std"}, {2, 3, "Other"}};
    for (const Entry& s : samples) {
        data->AddResult(s.type, s.no, s.name);
        ASSERT_EQ(run_->MeasureSample(*method, s.type, s.no, Sample(s.name)), 0) << s.name;
    }

    QVSpread& table = context_->ResultTable();
    QVGraph& graph = context_->ResultGraph();
    ASSERT_EQ(table.ColCount(), 5);
    ASSERT_EQ(graph.CurveCount(), 4);
    const char* ids[] = {"AR1", "AR2", "AS1", "AR3"};
    for (int32_t k = 0; k < 4; ++k) {
        const Entry& s = samples[k];
        const std::string kept = std::string("Run7.") + s.name;
        EXPECT_EQ(table.ColDesc(k + 2)->ID(), ids[k]);
        EXPECT_EQ(table.ColDesc(k + 2)->Name(), "A(" + kept + ")");
        EXPECT_EQ(table.ColDesc(k + 2)->Format(), "0.00000");
        EXPECT_EQ(graph.CurveName(k + 1), kept);
        for (int32_t row = 1; row <= 3; ++row) {
            const double value = Stored(*data, s.type, s.no, row);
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
    instrument().ClearCommandLog();
    auto method = MakeMethod({.temps = {25.0}});
    auto data = MakeData(*method);
    EXPECT_NE(run_->InitMeasurement(*method, data), 0);
    EXPECT_EQ(context_->CurrentAcqData(), nullptr);
    EXPECT_TRUE(instrument().CommandLog().empty());
}

TEST_F(TempProgramme, ExitMeasurementParksAtTheMethodsTemperatureAndAlwaysUnlocks) {
    struct Case {
        const char* name;
        std::optional<double> park;
        bool setpointFails;
        const char* sent;
    };
    const Case cases[] = {
        {"default", std::nullopt, false, "23.0"},
        {"a fraction of a degree", 37.5, false, "37.5"},
        {"a refused set point", 40.0, true, "40.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto method = MakeMethod({.temps = {25.0}, .park = c.park});
        auto data = MakeData(*method);
        ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
        if (c.setpointFails)
            instrument().Faults().Add(
                Fault::FailWith("Set TempSet", "E199:Peltier fault").Prefix());
        EXPECT_EQ(run_->ExitMeasurement(*method), 0);
        EXPECT_EQ(Sent("Set TempSet ="), std::vector<std::string>{c.sent});
        EXPECT_EQ(instrument().LockOwner(), 0);
    }
}

}  // namespace
}  // namespace zuno::tempscan::testing
