/*
 * Provides the common ground of the simulator tests: a virtual clock, one instrument running on it
 * and one client connected to that instrument. Tests send commands through Run or Setup and
 * advance the clock themselves, so no real time passes and durations can be checked to the tick.
 * StartAndWait does both for a started command, polling and advancing in turn.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/NumberText.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/VirtualClock.h"
#include "workbench/simulator/SimulatedInstrument.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::workbench::testing {

struct Reply {
    std::string status;
    std::string answer;
};

// The ID of a status answer ("E102" of "E102:Unknown property Foo"; "" for success).
inline std::string IdOf(const std::string& status) { return status.substr(0, status.find(':')); }

// An empty text gives no values, while "1;2" gives two and "1;" gives "1" and an empty one.
inline std::vector<std::string> SplitValues(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t semi = text.find(';', start);
        // For the last value semi is npos; the huge length that results is cut by substr to the
        // rest of the text.
        out.push_back(text.substr(start, semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

// One instrument on its own clock with one client; more clients on request.
class SimulatorFixture : public ::testing::Test {
  protected:
    // The comma expression runs Prepare first and then yields the settings, so the component
    // classes are registered before the instrument is constructed.
    explicit SimulatorFixture(const SimulatorSettings& settings = {})
        : instrument(clock, (Prepare(), settings)),
          server(std::make_shared<SimulatedServer>(instrument)) {}

    static void Prepare() {
        ComponentRuntime::ResetInProcessClasses();
        RegisterHostObjectClasses();
    }

    std::shared_ptr<SimulatedServer> NewClient() {
        return std::make_shared<SimulatedServer>(instrument);
    }

    Reply Run(const std::string& command, Server& client) {
        Reply r;
        r.status = client.RunCommand(command, r.answer);
        return r;
    }
    Reply Run(const std::string& command) { return Run(command, *server); }

    // Sends every command and expects each to succeed.
    void Setup(const std::vector<std::string>& commands) {
        // A failed ASSERT leaves Setup but not the calling test, which goes on with the commands
        // sent so far.
        for (const auto& c : commands) ASSERT_EQ(Run(c).status, "") << c;
    }

    // Starts a command and polls it every `stepTicks` until it is no longer busy.
    Reply StartAndWait(const std::string& command, int64_t stepTicks, int* busyPolls = nullptr) {
        Reply r;
        r.status = server->StartCommand(command);
        // A command refused at the start is never polled, and busyPolls keeps the value the caller
        // gave it.
        if (!r.status.empty()) return r;
        int busy = 0;
        std::string busyText = server->BusyText();
        for (int i = 0; i < 100000; ++i) {
            r.status = server->PollCommand(r.answer);
            if (r.status != busyText) break;
            ++busy;
            // Time moves only after a busy answer, so the count times stepTicks is the duration
            // rounded up to whole steps.
            clock.Advance(stepTicks);
        }
        if (busyPolls) *busyPolls = busy;
        return r;
    }

    // The clock counts 100 ticks to the second.
    double Seconds() const { return static_cast<double>(clock.Now()) / 100.0; }

    // The order of these members matters: the instrument is built on the clock and the client on
    // the instrument, and they are destroyed in reverse.
    VirtualClock clock;
    SimulatedInstrument instrument;
    std::shared_ptr<SimulatedServer> server;
};

}  // namespace zuno::workbench::testing
