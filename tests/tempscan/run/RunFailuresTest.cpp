// A run that the instrument, the host or the method makes fail: it ends with a code, keeps what
// was stored and never waits longer than a stop or an abort allows.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ErrorNumbers.h"
#include "tests/tempscan/run/RunFixture.h"
#include "workbench/simulator/FaultPlan.h"

namespace zuno::tempscan::testing {
namespace {

using workbench::Fault;

using RunFailures = RunFixture;

double StoredAt(const workbench::AcqDataImpl& data, int32_t point) {
    for (const auto& r : data.Results()) {
        if (r.type == 1 && r.sampleNo == 1) return r.At(point, 1);
    }
    return zuno::Missing::kNumber;
}

// A fault from the 3rd point on: the code is a fixed number or that of the instrument's answer.
struct PointFaultCase {
    // A row prints as its name in test names and failures.
    friend void PrintTo(const PointFaultCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Fault fault;
    int32_t code;                    // when the answer is not the instrument's own message
    const char* answerId = nullptr;  // the instrument's message ID and text
    const char* answerText = nullptr;
};

class PointFault : public RunFixture, public ::testing::WithParamInterface<PointFaultCase> {};

TEST_P(PointFault, EndsTheSampleWithACodeAndKeepsPoints1And2) {
    const PointFaultCase& c = GetParam();
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25, 26, 27, 28}, .equil = 10});
    auto data = MakeData(*method);
    onStored_ = [&](int32_t stored) {
        if (stored == 2) instrument().Faults().Add(c.fault);
    };

    const int32_t code = MeasureOne(*method, data);
    MessageRegistry& messages = *services().messages;
    EXPECT_EQ(code, c.answerId
                        ? messages.MessageCode(messages.AnswerMessage(c.answerId, c.answerText))
                        : c.code);
    EXPECT_NE(StoredAt(*data, 1), Missing());
    EXPECT_NE(StoredAt(*data, 2), Missing());
    EXPECT_EQ(StoredAt(*data, 3), Missing());
    EXPECT_EQ(context_->ResultTable().Cell(2, 2).AsDouble(), StoredAt(*data, 2));
    EXPECT_FALSE(data->Measured(1, 1));
    EXPECT_TRUE(context_->newDataPoints.empty()) << "no final notification";
}

INSTANTIATE_TEST_SUITE_P(
    Instrument, PointFault,
    ::testing::Values(
        PointFaultCase{"GarbageTemperature", Fault::Garbage("Get TempCurr", "ERR;ERR"),
                       ErrorNumbers::kTypeMismatch},
        PointFaultCase{"EmptyTemperature", Fault::Garbage("Get TempCurr", ""),
                       ErrorNumbers::kTypeMismatch},
        PointFaultCase{"RefusedSetPoint",
                       Fault::FailWith("Set TempSet", "E199:Peltier fault").Prefix(), 0, "E199",
                       "Peltier fault"},
        PointFaultCase{"FailedTemperatureRead", Fault::FailWith("Get TempCurr", "E198:Sensor lost"),
                       0, "E198", "Sensor lost"},
        PointFaultCase{"FailedReading", Fault::FailWith("Get Intensity", "E197:Lamp off"), 0,
                       "E197", "Lamp off"},
        PointFaultCase{"ServerCallFailing", Fault::Raise("RunCommand", 4242, "Connection lost"),
                       4242}),
    [](const auto& info) { return std::string(info.param.name); });

// A controller stuck at 99 °C from the second point on: its wait can only be ended.
class NeverReached : public RunFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(NeverReached, WaitsUntilTheStopOrAbort) {
    const bool abort = GetParam();
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25, 26, 27}});
    auto data = MakeData(*method);
    const int64_t at = clock().Now() + 100 * 3600;  // an hour from now
    onStored_ = [&](int32_t stored) {
        if (stored != 1) return;
        instrument().Faults().Add(Fault::Garbage("Get TempCurr", "99.0;99.0"));
        clock().Schedule(at, [&] {
            if (abort)
                services().app->RequestAbort();
            else
                services().env->RequestStop();
        });
    };

    EXPECT_EQ(MeasureOne(*method, data), abort ? AbortCode() : StopCode());
    EXPECT_NE(StoredAt(*data, 1), Missing());
    EXPECT_EQ(StoredAt(*data, 2), Missing());
    EXPECT_LE(clock().Now() - at, 50) << "noticed within one poll";
}

INSTANTIATE_TEST_SUITE_P(Host, NeverReached, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UserAbort" : "HostStop");
});

// A reading that never completes is stopped by the host or the user; the sample ends with the
// code the host expects of a stop or an abort, not with the instrument's "stopped".
class InterruptedReading : public RunFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(InterruptedReading, EndsTheSampleWithTheStopsOrAbortsCode) {
    const bool abort = GetParam();
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25, 26, 27}});
    auto data = MakeData(*method);
    onStored_ = [&](int32_t stored) {
        if (stored != 1) return;
        instrument().Faults().Add(Fault::StayBusy("Get Intensity"));
        clock().Schedule(clock().Now() + 100 * 600, [&] {
            if (abort)
                services().app->RequestAbort();
            else
                services().env->RequestStop();
        });
    };

    EXPECT_EQ(MeasureOne(*method, data), abort ? AbortCode() : StopCode());
    EXPECT_NE(StoredAt(*data, 1), Missing());
    EXPECT_EQ(StoredAt(*data, 2), Missing());
}

INSTANTIATE_TEST_SUITE_P(Host, InterruptedReading, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UserAbort" : "HostStop");
});

// Garbled temperatures while waiting for a set point or deciding the approach: one is skipped
// and the wait polls again, only ten in a row end the sample.
struct GarbledCase {
    friend void PrintTo(const GarbledCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> garbled;  // from which "Get TempCurr", how many
    int32_t code;
    int32_t stored;
};

class GarbledTemperature : public RunFixture, public ::testing::WithParamInterface<GarbledCase> {};

TEST_P(GarbledTemperature, OnlyARunOfTenEndsTheWait) {
    const GarbledCase& c = GetParam();
    BringSampleTo(24.0);  // below the band: the first "Get TempCurr" is the approach's
    for (const auto& [from, times] : c.garbled)
        instrument().Faults().Add(
            Fault::Garbage("Get TempCurr", "ERR;ERR").From(from).Times(times));
    auto method = MakeMethod({.temps = {25, 26}});
    auto data = MakeData(*method);

    EXPECT_EQ(MeasureOne(*method, data), c.code);
    EXPECT_EQ(context_->storedPoints, c.stored);
    for (const std::string& s : StatusesStartingWith("Waiting for temperature"))
        EXPECT_EQ(s.find("ERR"), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Wait, GarbledTemperature,
    ::testing::Values(GarbledCase{"OnePoll", {{2, 1}}, 0, 2},
                      GarbledCase{"NineInARow", {{2, 9}}, 0, 2},
                      GarbledCase{"TwoRunsOfNine", {{2, 9}, {12, 9}}, 0, 2},
                      GarbledCase{"TenInARow", {{2, 10}}, ErrorNumbers::kTypeMismatch, 0},
                      GarbledCase{"AtTheApproach", {{1, 1}}, 0, 2},
                      GarbledCase{"TenAtTheApproach", {{1, 10}}, ErrorNumbers::kTypeMismatch, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A reading that holds no number is no measurement: its point keeps no value, the status line
// says so, and the sample goes on; only ten in a row end it.
struct ReadingCase {
    friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int32_t from;   // the first garbled "Get Intensity"
    int32_t times;  // how many in a row; -1 for every one from there on
    int32_t points;
    int32_t code;
    int32_t stored;
    std::vector<int32_t> missing;  // the points stored without a value
};

class UnreadableReading : public RunFixture, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(UnreadableReading, LeavesItsPointWithoutAValue) {
    const ReadingCase& c = GetParam();
    BringSampleTo(24.0);
    Fault fault = Fault::Garbage("Get Intensity", "OK,0.5").From(c.from);
    if (c.times > 0) fault.Times(c.times);
    instrument().Faults().Add(fault);
    std::vector<double> temps;
    for (int32_t i = 0; i < c.points; ++i) temps.push_back(25 + i);
    auto method = MakeMethod({.temps = temps});
    auto data = MakeData(*method);

    EXPECT_EQ(MeasureOne(*method, data), c.code);
    EXPECT_EQ(data->Measured(1, 1), c.code == 0);
    EXPECT_EQ(context_->storedPoints, c.stored);
    for (int32_t p = 1; p <= c.stored; ++p) {
        const bool unread = std::find(c.missing.begin(), c.missing.end(), p) != c.missing.end();
        EXPECT_EQ(StoredAt(*data, p) == Missing(), unread) << "point " << p;
        EXPECT_EQ(context_->ResultTable().Cell(2, p).AsDouble() == Missing(), unread)
            << "row " << p;
    }
    EXPECT_EQ(StatusesStartingWith("The instrument's reading is no number: \"OK,0.5\"").size(),
              c.missing.size());
}

INSTANTIATE_TEST_SUITE_P(
    Instrument, UnreadableReading,
    ::testing::Values(
        ReadingCase{"One", 2, 1, 3, 0, 3, {2}},
        ReadingCase{"NineInARow", 1, 9, 10, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // The tenth unreadable one, at point 11, ends the sample unstored.
        ReadingCase{
            "TenInARow", 2, -1, 12, ErrorNumbers::kTypeMismatch, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// A locked instrument refuses every other client, so an unlock that fails is tried again; the
// park set point still goes out first, once.
TEST_F(RunFailures, ExitUnlocksEvenWhenTheFirstUnlockFails) {
    auto method = MakeMethod({.temps = {25, 26}, .park = 21.0});
    const Fault faults[] = {Fault::FailWith("LockInstrument", "E150:Lamp failure").Once(),
                            Fault::Garbage("LockInstrument", "%%garbage").Once(),
                            Fault::Raise("LockInstrument", 462, "The server is gone").Once()};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.text);
        instrument().Faults().Clear();
        instrument().ClearCommandLog();
        ASSERT_EQ(run_->InitMeasurement(*method, MakeData(*method)), 0);
        instrument().Faults().Add(fault);
        EXPECT_EQ(run_->ExitMeasurement(*method), 0);
        EXPECT_EQ(instrument().LockOwner(), 0);
        EXPECT_EQ(Sent("Set TempSet ="), (std::vector<std::string>{"21.0"}));
    }
}

TEST_F(RunFailures, AStopStillSetFromEarlierEndsTheFirstWaitAtOnce) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25, 26}});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    services().env->RequestStop();
    EXPECT_EQ(run_->MeasureSample(*method, 1, 1, Sample("Buffer")), StopCode());
    EXPECT_EQ(Sent("Get TempCurr").size(), 2u);  // the approach's and one poll
    EXPECT_EQ(StoredAt(*data, 1), Missing());
}

struct SettingsCase {
    friend void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<double> temps;
    const char* tolerance;
    bool withData;
    int32_t code;
};

class ImpossibleSettings : public RunFixture, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ImpossibleSettings, EndTheSampleBeforeTheInstrumentIsTouched) {
    const SettingsCase& c = GetParam();
    host_->InstrumentInfo()->SetConfigValue("TempAcc", c.tolerance);
    auto method = MakeMethod({.temps = c.temps});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, c.withData ? data : nullptr), 0);
    instrument().ClearCommandLog();
    EXPECT_EQ(run_->MeasureSample(*method, 1, 1, Sample("Buffer")), c.code);
    EXPECT_TRUE(instrument().CommandLog().empty());
    EXPECT_EQ(context_->ResultTable().ColCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Method, ImpossibleSettings,
    ::testing::Values(
        SettingsCase{"NoProgramme", {}, "0.5", true, ErrorNumbers::kInvalidPropertyValue},
        SettingsCase{
            "NegativeTolerance", {25.0}, "-0.5", true, ErrorNumbers::kInvalidPropertyValue},
        SettingsCase{"NoAcquisitionData", {25.0}, "0.5", false, ErrorNumbers::kObjectNotSet}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::tempscan::testing
