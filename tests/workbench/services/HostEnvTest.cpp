/*
 * Runs the host environment and host application against a virtual clock and a message registry,
 * so a pause moves simulated ticks of 1/100 s instead of sleeping. The fixture's tests share one
 * wiring: a pause or wait advances the clock, due callbacks run on the way, and the environment
 * then shows the new tick count or stop state. Stop and abort reasons are message references, and
 * they become readable by going through the registry twice, reference to code and code to text.
 * The descriptor and result tests check which properties carry over from one object to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/ProgIds.h"
#include "platform/Error.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostAppImpl.h"
#include "workbench/services/HostEnvImpl.h"
#include "workbench/services/MessageRegistryImpl.h"

namespace zuno::workbench {
namespace {

class HostEnvTest : public ::testing::Test {
  protected:
    VirtualClock clock;
    MessageRegistryImpl messages;
    // Members are built in declaration order, so clock and messages must stay above env, which
    // takes both in its initializer.
    HostEnvImpl env{clock, messages};
};

// The counter is the start tick plus elapsed hundredths, cut to 32 bits and read as signed.
// 0x7FFFFFF0 is INT32_MAX - 15, and 20 more ticks give 0x80000004, which reads as INT32_MIN + 4.
TEST_F(HostEnvTest, TickCountWrapsLikeA32BitCounter) {
    env.SetStartTick(0x7FFFFFF0u);
    EXPECT_EQ(env.TickCount(), INT32_MAX - 15);
    env.Pause(0.2);
    EXPECT_EQ(clock.Now(), 20);
    EXPECT_EQ(env.TickCount(), INT32_MIN + 4);  // past 2^31 the counter reads negative

    // The clock already stands at 20 here, yet the count reads exactly -10, so the start tick
    // applies from the moment it is set and not from clock zero.
    env.SetStartTick(0xFFFFFFF6u);
    EXPECT_EQ(env.TickCount(), -10);
    env.Pause(0.15);
    EXPECT_EQ(env.TickCount(), 5);  // and past 2^32 it starts from 0 again
}

// The wait must come from the wrapped signed difference, not from comparing the two values. From
// 0x7FFFFFF0 to INT32_MIN + 4 the difference is 20 ticks, although the target is the smaller
// number. From 5 to 0xFFFFFFF0, read as -16, it is -21, so the target counts as passed.
TEST_F(HostEnvTest, WaitUntilATargetPastTheWrapAdvancesTheDifference) {
    struct {
        uint32_t start;
        int32_t target;
        int64_t advance;
    } cases[] = {
        {0xFFFFFFF6u, 5, 15},              // -10 to 5 across 2^32
        {0x7FFFFFF0u, INT32_MIN + 4, 20},  // across 2^31
        {1000u, 1500, 500},
        {1000u, 1000, 0},                            // now: no wait
        {1000u, 900, 0},                             // passed: no wait
        {5u, static_cast<int32_t>(0xFFFFFFF0u), 0},  // just before the wrap, so passed
    };
    for (const auto& c : cases) {
        env.SetStartTick(c.start);
        int64_t before = clock.Now();
        env.WaitUntil(c.target);
        EXPECT_EQ(clock.Now() - before, c.advance) << c.start << " to " << c.target;
        // A passed target leaves the counter at its start value, so it equals the target only
        // after a real wait or when both were equal.
        if (c.advance > 0) {
            EXPECT_EQ(env.TickCount(), c.target);
        }
    }
}

// The two half cases agree with rounding to even: 1.5 ticks become 2 and 0.5 becomes 0. A negative
// pause must not move the clock back.
TEST_F(HostEnvTest, PauseAdvancesWholeHundredths) {
    struct {
        double seconds;
        int64_t ticks;
    } cases[] = {{1.0, 100}, {0.015, 2}, {0.005, 0}, {0, 0}, {-3, 0}, {3600, 360000}};
    for (const auto& c : cases) {
        int64_t before = clock.Now();
        env.Pause(c.seconds);
        EXPECT_EQ(clock.Now() - before, c.ticks) << c.seconds;
    }
}

TEST_F(HostEnvTest, StopRequestScheduledInVirtualTime) {
    EXPECT_FALSE(env.StopRequested());
    EXPECT_EQ(env.StopReason(), 0);
    // The request is due at tick 150. The first pause ends at 100, before it, and the second runs
    // to 200 and passes it, so the stop shows up only after the second.
    clock.Schedule(150, [&] { env.RequestStop(); });
    env.Pause(1);
    EXPECT_FALSE(env.StopRequested());
    env.Pause(1);
    ASSERT_TRUE(env.StopRequested());
    EXPECT_EQ(env.StopReason(), env.DefaultStopReason());
    EXPECT_EQ(messages.MessageText(messages.MessageCode(env.StopReason())), "Stopped by user");
    env.ResetStopRequest();
    EXPECT_FALSE(env.StopRequested());
    EXPECT_EQ(env.StopReason(), 0);

    // A caller can give its own reason, which is then returned unchanged instead of the default
    // one.
    MessageRef own = messages.RegisterMessage("Test", "Door", "Door opened", 0);
    env.RequestStop(own);
    EXPECT_EQ(env.StopReason(), own);
}

TEST_F(HostEnvTest, StatusAndErrorsReachObservers) {
    std::vector<std::string> seen;
    int id = env.AddStatusObserver([&](const std::string& t) { seen.push_back("status " + t); });
    env.AddErrorObserver([&](const std::string& t) { seen.push_back("error " + t); });
    env.ShowStatus("Measure sample: S1");
    env.ShowError("Lamp off");
    // Removing the status observer before the empty status keeps that call out of the list, while
    // Status() still takes the new value. The error observer has its own registration and is not
    // touched by this id.
    env.RemoveObserver(id);
    env.ShowStatus("");
    EXPECT_EQ(seen, (std::vector<std::string>{"status Measure sample: S1", "error Lamp off"}));
    EXPECT_EQ(env.Status(), "");
    EXPECT_EQ(env.LastError(), "Lamp off");
}

TEST_F(HostEnvTest, NewFieldAndCurveDescriptors) {
    RegisterHostObjectClasses();
    FieldDescPtr field =
        env.NewField("A", ValueType::Number, "Abs", "AU", 1, "0.0000", "", "", -1, 0, 0);
    EXPECT_EQ(field->ID(), "A");
    EXPECT_EQ(field->Name(), "Abs");
    EXPECT_EQ(field->Unit(), "AU");
    EXPECT_EQ(field->Format(), "0.0000");
    EXPECT_EQ(field->Type(), ValueType::Number);

    // The curve descriptor is built from the field's value type object alone, and ID, unit and
    // format must still come through. A null value type raises an error instead of giving an empty
    // descriptor.
    FieldDescPtr curve = env.NewCurveDesc(field->ValueTypeObject(), nullptr);
    EXPECT_NE(curve, field);  // a new descriptor, not the definition's own
    EXPECT_EQ(curve->ID(), "A");
    EXPECT_EQ(curve->Unit(), "AU");
    EXPECT_EQ(curve->Format(), "0.0000");
    EXPECT_EQ(TrapErrors([&] { env.NewCurveDesc(nullptr, nullptr); }), ErrorNumbers::kObjectNotSet);
}

// Uses its own registry instead of the fixture, as the application needs no clock. Clearing an
// abort must reset both the flag and the reason, otherwise a later run would still find the old
// reason.
TEST(HostApp, AbortKeysAndOnlineResults) {
    MessageRegistryImpl messages;
    HostAppImpl app(messages);
    EXPECT_FALSE(app.Aborted());
    app.RequestAbort();
    ASSERT_TRUE(app.Aborted());
    EXPECT_EQ(messages.MessageText(messages.MessageCode(app.AbortReason())), "Aborted by user");
    app.ClearAbort();
    EXPECT_FALSE(app.Aborted());
    EXPECT_EQ(app.AbortReason(), 0);

    EXPECT_EQ(app.SampleNameKey(), "SampleName");
    EXPECT_EQ(app.ConcentrationKey(), "Concentration");
    EXPECT_EQ(app.InstNameKey(), "InstName");
    EXPECT_EQ(app.InstIDKey(), "InstID");
    EXPECT_EQ(app.InstTypeKey(), "InstType");
    EXPECT_EQ(app.LastValidatedKey(), "LastValidated");

    auto axes = app.NewResultAxes("", "Acq", "Any", "Wl;A");
    auto online = app.NewOnlineResult("Online Result", axes, nullptr, "");
    EXPECT_EQ(online->Axes()->AxesText(), "Wl;A");
    EXPECT_EQ(online->Axes()->SourceKind(), "Acq");
    EXPECT_EQ(online->Name(), "Online Result");
}

}  // namespace
}  // namespace zuno::workbench
