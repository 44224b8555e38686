// A run that the instrument, the host or the method makes fail: it ends with a code, keeps what
// was stored and never waits longer than a stop or an abort allows.

#include <cstdint>
#include <functional>
#include <string>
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
    return workbench::Missing::kNumber;
}

TEST_F(RunFailures, AFaultAtThe3rdPointEndsTheSampleWithACodeAndKeepsPoints1And2) {
    struct Case {
        const char* name;
        Fault fault;
        std::function<int32_t()> code;
    };
    auto answerCode = [this](const char* id, const char* text) {
        return [this, id, text] {
            auto& messages = *services().messages;
            return messages.MessageCode(messages.AnswerMessage(id, text));
        };
    };
    auto fixed = [](int32_t n) { return [n] { return n; }; };
    const Case cases[] = {
        {"garbage temperature", Fault::Garbage("Get TempCurr", "ERR;ERR"),
         fixed(ErrorNumbers::kTypeMismatch)},
        {"empty temperature", Fault::Garbage("Get TempCurr", ""),
         fixed(ErrorNumbers::kTypeMismatch)},
        {"garbage reading", Fault::Garbage("Get Intensity", "OK,0.5"),
         fixed(ErrorNumbers::kTypeMismatch)},
        {"refused set point", Fault::FailWith("Set TempSet", "E199:Peltier fault").Prefix(),
         answerCode("E199", "Peltier fault")},
        {"failed temperature read", Fault::FailWith("Get TempCurr", "E198:Sensor lost"),
         answerCode("E198", "Sensor lost")},
        {"failed reading", Fault::FailWith("Get Intensity", "E197:Lamp off"),
         answerCode("E197", "Lamp off")},
        {"server call failing", Fault::Raise("RunCommand", 4242, "Connection lost"), fixed(4242)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BringSampleTo(24.0);
        auto method = MakeMethod({.temps = {25, 26, 27, 28}, .equil = 10});
        auto data = MakeData(*method);
        onStored_ = [&](int32_t stored) {
            if (stored == 2) instrument().Faults().Add(c.fault);
        };

        const int32_t code = MeasureOne(*method, data);
        EXPECT_EQ(code, c.code());
        EXPECT_NE(StoredAt(*data, 1), Missing());
        EXPECT_NE(StoredAt(*data, 2), Missing());
        EXPECT_EQ(StoredAt(*data, 3), Missing());
        EXPECT_EQ(context_->ResultTable().Cell(2, 2).AsDouble(), StoredAt(*data, 2));
        EXPECT_FALSE(data->Measured(1, 1));
        EXPECT_TRUE(context_->newDataPoints.empty()) << "no final notification";
    }
}

TEST_F(RunFailures, ATemperatureNeverReachedWaitsUntilTheStopOrAbort) {
    struct Case {
        const char* name;
        bool abort;
    };
    for (const Case c : {Case{"host stop", false}, Case{"user abort", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BringSampleTo(24.0);
        auto method = MakeMethod({.temps = {25, 26, 27}});
        auto data = MakeData(*method);
        const int64_t at = clock().Now() + 100 * 3600;  // an hour from now
        onStored_ = [&](int32_t stored) {
            if (stored != 1) return;
            // A controller stuck at 99 °C: the second point's wait can only be ended.
            instrument().Faults().Add(Fault::Garbage("Get TempCurr", "99.0;99.0"));
            clock().Schedule(at, [&] {
                if (c.abort)
                    services().app->RequestAbort();
                else
                    services().env->RequestStop();
            });
        };

        EXPECT_EQ(MeasureOne(*method, data), c.abort ? AbortCode() : StopCode());
        EXPECT_NE(StoredAt(*data, 1), Missing());
        EXPECT_EQ(StoredAt(*data, 2), Missing());
        EXPECT_LE(clock().Now() - at, 50) << "noticed within one poll";
    }
}

TEST_F(RunFailures, AStopWhileTheReadingStaysBusyEndsTheSampleWithACode) {
    BringSampleTo(24.0);
    auto method = MakeMethod({.temps = {25, 26, 27}});
    auto data = MakeData(*method);
    onStored_ = [&](int32_t stored) {
        if (stored != 1) return;
        instrument().Faults().Add(Fault::StayBusy("Get Intensity"));
        clock().Schedule(clock().Now() + 100 * 600, [&] { services().env->RequestStop(); });
    };

    EXPECT_NE(MeasureOne(*method, data), 0);
    EXPECT_NE(StoredAt(*data, 1), Missing());
    EXPECT_EQ(StoredAt(*data, 2), Missing());
}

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

TEST_F(RunFailures, ImpossibleSettingsEndTheSampleBeforeTheInstrumentIsTouched) {
    struct Case {
        const char* name;
        std::vector<double> temps;
        const char* tolerance;
        bool withData;
        int32_t code;
    };
    const Case cases[] = {
        {"no programme", {}, "0.5", true, ErrorNumbers::kInvalidPropertyValue},
        {"negative tolerance", {25.0}, "-0.5", true, ErrorNumbers::kInvalidPropertyValue},
        {"no acquisition data", {25.0}, "0.5", false, ErrorNumbers::kObjectNotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        host_->InstrumentInfo()->SetConfigValue("TempAcc", c.tolerance);
        auto method = MakeMethod({.temps = c.temps});
        auto data = MakeData(*method);
        ASSERT_EQ(run_->InitMeasurement(*method, c.withData ? data : nullptr), 0);
        instrument().ClearCommandLog();
        EXPECT_EQ(run_->MeasureSample(*method, 1, 1, Sample("Buffer")), c.code);
        EXPECT_TRUE(instrument().CommandLog().empty());
        EXPECT_EQ(context_->ResultTable().ColCount(), 1);
    }
}

}  // namespace
}  // namespace zuno::tempscan::testing
