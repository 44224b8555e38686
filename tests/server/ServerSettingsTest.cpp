// The instrument server's settings: each NAME=VALUE reaches the simulated instrument, and a
// setting it cannot take is refused naming it.

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/server/ServerSettings.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {
namespace {

TEST(ServerSettings, EachSettingReachesTheInstrument) {
    RegisterHostObjectClasses();
    ServerSettings settings;
    for (const char* text :
         {"temp-rate=2.5", "ambient=30", "simulation=off", "silent=PollCommand",
          "fault=fail|Get Slit|E201:Lamp failure|times=1", "fault=raise|*|91:gone|first=3|times=1"})
        settings.Apply(text);
    // The rate is checked in the settings. The simulation switch and the faults are checked below
    // by how the instrument behaves.
    EXPECT_EQ(settings.simulator.tempRate, 2.5);
    EXPECT_TRUE(settings.Silent("PollCommand"));
    EXPECT_FALSE(settings.Silent("RunCommand"));

    VirtualClock clock;
    SimulatedInstrument instrument(clock);
    settings.ApplyTo(instrument);
    const int32_t client = instrument.Connect();
    // The raise planned with first=3 counts the calls after Connect: this is the first, RunCommand
    // the second, LockState the third. Another call added in between would move it.
    EXPECT_FALSE(instrument.SimulationActive(client));
    std::string answer;
    // A "fail" fault gives its text as the command's result, while a "raise" fault throws its
    // number, here 91.
    EXPECT_EQ(instrument.RunCommand(client, "Get Slit", answer), "E201:Lamp failure");
    try {
        instrument.LockState(client);  // the third call
        ADD_FAILURE() << "the planned raise did not come";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 91);
    }
    EXPECT_EQ(instrument.RunCommand(client, "Get Slit", answer), "") << "that fault was once";
}

TEST(ServerSettings, ASettingThatCannotBeTakenIsRefusedNamingIt) {
    // In turn: an unknown name, no value, not a number, neither on nor off, an unknown kind of
    // fault, a fault without a command, and an unknown fault option.
    for (const char* text : {"no-such=1", "temp-rate", "temp-rate=fast", "simulation=maybe",
                             "fault=explode|Get Slit", "fault=fail", "fault=fail|x|y|often=2"}) {
        SCOPED_TRACE(text);
        ServerSettings settings;
        try {
            settings.Apply(text);
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrorNumbers::kInvalidPropertyValue);
            // The whole setting must be quoted, not just its name.
            EXPECT_NE(e.Text().find(std::string("'") + text + "'"), std::string::npos) << e.Text();
        }
    }
}

}  // namespace
}  // namespace zuno::workbench
