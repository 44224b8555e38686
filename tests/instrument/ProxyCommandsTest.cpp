/*
 * Drives the proxy's command, lock and pass-through members against a recording server and checks
 * what is sent, how long a wait lasts and which number comes back. A test scripts the reply for an
 * exact command text, runs the proxy, then reads the server's log and the environment's pauses and
 * ticks, a hundred to the second. Command members turn status texts and server failures into
 * codes, with 0 for success, while pass-through members let the exception out. Tests that count
 * calls case by case clear the log or replace the fakes in between, because both keep their state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/instrument/ProxyFixture.h"

namespace zuno {
namespace {

using ::testing::ElementsAre;
using Proxy = scan3d::CZUNOProxy;

class ProxyCommands : public ProxyFixture {};

// An empty status gives 0; any other is cut at its first colon into message ID and text, and the
// registry's code for that message is returned. "NoColonHere" is all ID, with an empty text.
TEST_F(ProxyCommands, StatusTextsBecomeCodes) {
    struct Row {
        const char* status;
        const char* id;  // nullptr: success
        const char* text;
    };
    const Row rows[] = {
        {"", nullptr, ""},
        {"E17:Lamp failed", "E17", "Lamp failed"},
        {"NoColonHere", "NoColonHere", ""},
        {"E3:Range: 190..900", "E3", "Range: 190..900"},  // only the first colon separates
    };
    Proxy proxy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        server_->Script("Get X", {.status = row.status, .answer = "42"});
        std::string answer;
        int32_t code = proxy.ExecCommandSynch("Get X", answer);
        // The answer is handed over whatever the status says.
        EXPECT_EQ(answer, "42");
        if (!row.id) {
            EXPECT_EQ(code, 0);
            continue;
        }
        EXPECT_EQ(code, CodeOf(row.id, row.text));
        EXPECT_NE(code, 0);
        const auto* message = services_.messages->Find("Instrument", row.id);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->latestText, row.text);
    }
}

TEST_F(ProxyCommands, EveryCommandIsNotedBeforeItIsSent) {
    // The observer writes into the server's own log, which puts notes and server calls in one
    // sequence and makes their order testable.
    services_.messages->SetCommandObserver(
        [&](const std::string& c) { server_->Note("Note " + c); });
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ExecCommandSynch("Enable Scan", answer), 0);
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), 0);
    // BusyText is fetched ahead of the asynchronous command, as the polls are compared with it.
    // The unscripted command is finished at its first poll.
    EXPECT_THAT(server_->Log(),
                ElementsAre("Note Enable Scan", "RunCommand Enable Scan", "BusyText",
                            "Note Run Scan", "StartCommand Run Scan", "PollCommand"));
}

// The ID is compared as a whole and without regard to case: "wL" goes asynchronously, "Wlx" and
// "Wl.Speed" do not. Both ways send the same text, such as "Set Wl =500.0", with a blank before
// the equals sign and none after it.
TEST_F(ProxyCommands, OnlyTheWavelengthIsSetAsynchronously) {
    struct Row {
        const char* id;
        bool asynch;
    };
    const Row rows[] = {{"Wl", true},   {"wl", true},        {"WL", true},    {"wL", true},
                        {"Wlx", false}, {"Wl.Speed", false}, {"Slit", false}, {"W", false}};
    Proxy proxy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        server_->ClearLog();
        EXPECT_EQ(proxy.SendProperty(row.id, "500.0"), 0);
        const std::string command = std::string("Set ") + row.id + " =500.0";
        EXPECT_THAT(server_->Commands(), ElementsAre(command));
        EXPECT_EQ(server_->CountOf("StartCommand"), row.asynch ? 1 : 0);
        EXPECT_EQ(server_->CountOf("RunCommand"), row.asynch ? 0 : 1);
    }
}

TEST_F(ProxyCommands, ReadPropertyIsAGetCommand) {
    server_->Script("Get Slit", {.answer = "2.0"});
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ReadProperty("Slit", answer), 0);
    EXPECT_EQ(answer, "2.0");
    // The 3D scan copy reads the intensity synchronously.
    EXPECT_EQ(proxy.ReadProperty("Intensity", answer), 0);
    EXPECT_THAT(server_->Log(), ElementsAre("RunCommand Get Slit", "RunCommand Get Intensity"));
}

// Three busy polls are each followed by a pause of 0.1 s, and the fourth poll brings the final
// status. The answer of the finished command replaces "seed" even though that status is an error.
TEST_F(ProxyCommands, AsynchronousCommandPollsEveryTenthOfASecond) {
    server_->Script("Run Scan", {.status = "E4:Scan failed", .answer = "done", .busyPolls = 3});
    Proxy proxy;
    std::string answer = "seed";
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), CodeOf("E4"));
    EXPECT_EQ(answer, "done");
    EXPECT_EQ(env_->Pauses(), (std::vector<double>{0.1, 0.1, 0.1}));
    EXPECT_EQ(server_->CountOf("PollCommand"), 4);
    EXPECT_EQ(server_->CountOf("StopInstrument"), 0);
}

// A non-empty start status means that nothing is running, so both members return its code at once;
// polling would wait on a command that never began.
TEST_F(ProxyCommands, RefusedStartIsNotPolled) {
    server_->Script("Run Scan", {.startStatus = "L1:Locked by another client"});
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), CodeOf("L1"));
    EXPECT_EQ(proxy.StartCommandAsynch("Run Scan"), CodeOf("L1"));
    EXPECT_EQ(server_->CountOf("PollCommand"), 0);
}

TEST_F(ProxyCommands, StopRequestChasesEveryFollowingPollWithStopInstrument) {
    server_->Script("Run Scan", {.status = "S1:Scan stopped", .busyPolls = 1000});
    server_->SetPollsAfterStop(2);
    env_->StopAfterPauses(3);
    env_->OnPause([&](int, double) { server_->Note("Pause"); });
    Proxy proxy;
    std::string answer;
    // Six polls and four stops: from the third pause on, StopInstrument is repeated after each
    // poll. The code returned is the server's final status, not one made up for the stop.
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), CodeOf("S1"));
    EXPECT_THAT(LogFrom("StartCommand"),
                ElementsAre("StartCommand Run Scan",                   //
                            "PollCommand", "Pause",                    //
                            "PollCommand", "Pause",                    //
                            "PollCommand", "Pause", "StopInstrument",  // the stop request arrives
                            "PollCommand", "Pause", "StopInstrument",  //
                            "PollCommand", "Pause", "StopInstrument",  //
                            "PollCommand", "StopInstrument"));         // the last poll too
}

// A server that stays busy and ignores StopInstrument: after the stop, the wait ends at the
// bound with a message that says so, whichever member waits and whatever stopped it.
TEST_F(ProxyCommands, AnInstrumentThatIgnoresStopEndsTheWaitAfterTheBound) {
    // A code of 0 would mean success and let the comparison below pass for a wait that simply
    // ended well.
    const int32_t notResponding = services_.messages->MessageCode(ModMain::InstNoResponse());
    ASSERT_NE(notResponding, 0);
    EXPECT_EQ(services_.messages->MessageText(notResponding),
              "Instrument does not respond to stop");
    struct Case {
        const char* name;
        std::function<int32_t(Proxy&)> wait;
        // Clock ticks added by one pause: 10 for the 0.1 s of the Exec and property waits, 20 for
        // the 0.2 s of WaitCommandAsynch.
        int pauseTicks;
        bool byAbort;
    };
    const Case cases[] = {
        {"ExecCommandAsynch",
         [](Proxy& p) {
             std::string answer;
             return p.ExecCommandAsynch("Run Scan", answer);
         },
         10, false},
        {"the wavelength", [](Proxy& p) { return p.SendProperty("wl", "300.0"); }, 10, false},
        {"GraceStop by the abort",
         [](Proxy& p) {
             std::string answer;
             return p.ExecCommandAsynchGraceStop("Run Scan", answer);
         },
         10, true},
        {"WaitCommandAsynch",
         [](Proxy& p) {
             EXPECT_EQ(p.StartCommandAsynch("Run Scan"), 0);
             return p.WaitCommandAsynch("");
         },
         20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.app->ClearAbort();
        // A new environment starts its pauses and ticks at zero, as the totals below assume.
        // ModMain holds on to the services it has fetched, so releasing them is what makes the new
        // registration take effect.
        auto env = std::make_shared<fakes::CountingHostEnv>(*services_.messages);
        ComponentRuntime::RegisterClass(ProgIds::kHostEnv, [env] { return UnknownPtr(env); });
        ModMain::ReleaseServices();
        if (c.byAbort) {
            env->OnPause([&](int n, double) {
                if (n == 3) services_.app->RequestAbort();
            });
        } else {
            env->StopAfterPauses(3);
        }
        server_->ClearLog();
        server_->Script("Run Scan", {.busyPolls = 1000000});
        server_->Script("Set wl =300.0", {.busyPolls = 1000000});
        server_->SetHonourStop(false);
        Proxy proxy;
        EXPECT_EQ(c.wait(proxy), notResponding);
        // Stopped after the third pause, then 60 s of stopping.
        EXPECT_EQ(env->TickCount(), 3 * c.pauseTicks + Proxy::kDefaultStopTimeout);
        // One StopInstrument goes out after the third pause and one more after each pause within
        // the bound. With 6000 ticks for the 60 s, that is 601 calls at 10 ticks a pause and 301
        // at 20.
        EXPECT_EQ(server_->CountOf("StopInstrument"),
                  1 + Proxy::kDefaultStopTimeout / c.pauseTicks);
    }
}

// The bound runs from the stop, not from the start of the command: 12000 busy polls at 10 ticks
// make 120000 ticks, and the command's own status still comes back.
TEST_F(ProxyCommands, WithoutAStopALongCommandIsWaitedForAndTheBoundIsASetting) {
    // Twenty minutes busy, never stopped: waited for to the end.
    server_->Script("Run Scan", {.status = "E4:Scan failed", .busyPolls = 12000});
    server_->SetHonourStop(false);
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), CodeOf("E4"));
    EXPECT_EQ(env_->TickCount(), 120000);
    EXPECT_EQ(server_->CountOf("StopInstrument"), 0);

    // A shorter bound for this module: half a second after the stop.
    struct Restore {
        // The bound is static and would carry over into later tests; a destructor puts it back
        // even when the test leaves early.
        ~Restore() { Proxy::SetStopTimeout(Proxy::kDefaultStopTimeout); }
    } restore;
    Proxy::SetStopTimeout(50);
    // Pauses are counted from the environment's creation, so the 12000 already made are added to
    // get a stop two pauses from now.
    env_->StopAfterPauses(env_->Pauses().size() + 2);
    server_->Script("Run Scan", {.busyPolls = 1000000});
    const int32_t before = env_->TickCount();
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer),
              services_.messages->MessageCode(ModMain::InstNoResponse()));
    EXPECT_EQ(env_->TickCount() - before, 20 + 50);
}

// With four busy polls the plain variant ignores the abort and polls five times. GraceStop sends
// StopInstrument after the second pause, finds the command finished at its third poll and sends it
// once more. Both return 0, since the scripted status is empty and an abort adds no code of its
// own.
TEST_F(ProxyCommands, UserAbortStopsOnlyTheGraceStopVariant) {
    for (bool grace : {false, true}) {
        SCOPED_TRACE(grace ? "GraceStop" : "plain");
        // The abort requested in the plain round would otherwise still be pending and stop the
        // GraceStop round at its first pause.
        services_.app->ClearAbort();
        server_->ClearLog();
        server_->Script("Run Scan", {.busyPolls = 4});
        int pauses = 0;
        env_->OnPause([&](int, double) {
            if (++pauses == 2) services_.app->RequestAbort();
        });
        Proxy proxy;
        std::string answer;
        int32_t code = grace ? proxy.ExecCommandAsynchGraceStop("Run Scan", answer)
                             : proxy.ExecCommandAsynch("Run Scan", answer);
        EXPECT_EQ(code, 0);
        // Stopped after the second pause: the server then ends at the next poll.
        EXPECT_EQ(server_->CountOf("PollCommand"), grace ? 3 : 5);
        EXPECT_EQ(server_->CountOf("StopInstrument"), grace ? 2 : 0);
    }
}

// StartCommandAsynch returns without polling, and WaitCommandAsynch then polls the running
// command. It accepts a literal, so the polled answer "lost" cannot reach the caller; the code is
// the sole result.
TEST_F(ProxyCommands, WaitCommandPollsTheRunningCommandEveryFifthOfASecond) {
    server_->Script("Run Scan", {.status = "E4:Scan failed", .answer = "lost", .busyPolls = 2});
    Proxy proxy;
    ASSERT_EQ(proxy.StartCommandAsynch("Run Scan"), 0);
    EXPECT_EQ(server_->CountOf("PollCommand"), 0);
    EXPECT_EQ(proxy.WaitCommandAsynch("seed"), CodeOf("E4"));
    EXPECT_EQ(env_->Pauses(), (std::vector<double>{0.2, 0.2}));
}

TEST_F(ProxyCommands, EmptyBusyTextNeverCountsAsBusy) {
    // The empty status is success, so it cannot also mean "still running".
    server_->SetBusyText("");
    server_->Script("Run Scan", {.busyPolls = 5});
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), 0);
    EXPECT_EQ(server_->CountOf("PollCommand"), 1);
    EXPECT_TRUE(env_->Pauses().empty());
}

// These members catch the server's RuntimeError and return its number in place of a message code,
// so one return value covers both kinds of failure.
TEST_F(ProxyCommands, FailedServerCallsBecomeTheirNumbers) {
    Proxy proxy;
    std::string answer;
    server_->RaiseOn("RunCommand", 440);
    EXPECT_EQ(proxy.ExecCommandSynch("Enable Scan", answer), 440);
    EXPECT_EQ(proxy.SendProperty("Slit", "2"), 440);
    EXPECT_EQ(proxy.ReadProperty("Slit", answer), 440);
    server_->RaiseOn("PollCommand", 462);
    EXPECT_EQ(proxy.ExecCommandAsynch("Run Scan", answer), 462);
    EXPECT_EQ(proxy.WaitCommandAsynch(""), 462);
    server_->RaiseOn("StartCommand", 463);
    EXPECT_EQ(proxy.StartCommandAsynch("Run Scan"), 463);
}

TEST_F(ProxyCommands, EndOfDataCodeHasNoEmptyShortcut) {
    Proxy proxy;
    EXPECT_EQ(proxy.ErrCodeEOD(), CodeOf("EOD", "End of data"));
    // The text is not kept from the first call: the changed one gives a new code, and without a
    // colon it is all ID.
    server_->SetEndOfDataText("EndOfData");
    EXPECT_EQ(proxy.ErrCodeEOD(), CodeOf("EndOfData"));
}

TEST_F(ProxyCommands, LockAnswerIsReturnedNotRaised) {
    Proxy proxy;
    EXPECT_EQ(proxy.SetLock(true), 0);
    EXPECT_TRUE(proxy.Locked());
    server_->SetLockAnswer("L1:Locked by another client");
    // A refusal arrives as text in the server's answer and becomes a code like a command status.
    // Locked asks the server, as LockState in the log shows.
    EXPECT_EQ(proxy.SetLock(true), CodeOf("L1"));
    EXPECT_THAT(LogFrom("LockInstrument"),
                ElementsAre("LockInstrument 1", "LockState", "LockInstrument 1"));
}

// Here the RuntimeError has to reach the caller with its number intact, even from ErrCodeEOD and
// SetLock, which otherwise return codes.
TEST_F(ProxyCommands, PassThroughMembersLetFailuresThrough) {
    struct Row {
        const char* op;
        std::function<void(Proxy&)> call;
    };
    const Row rows[] = {
        {"EndOfDataText", [](Proxy& p) { p.ErrCodeEOD(); }},
        {"ResetInstrument", [](Proxy& p) { p.Reset(); }},
        {"ReadStatus",
         [](Proxy& p) {
             int32_t s;
             double i, t;
             p.GetStatus(s, i, t);
         }},
        {"LockInstrument", [](Proxy& p) { p.SetLock(true); }},
        {"LockState", [](Proxy& p) { p.Locked(); }},
        {"StopInstrument", [](Proxy& p) { p.EmergencyStop(); }},
        {"SimulationActive", [](Proxy& p) { p.IsInSimulation(); }},
        {"SimulationActive", [](Proxy& p) { p.SetSimVal(1, 0.5); }},
        {"SimulationActive",
         [](Proxy& p) { p.SetSimConc(1, *New<PropertyList>(ProgIds::kPropertyList)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        // Each row gets its own server, so a failure set for one cannot disturb the next. It is
        // registered before the proxy is created, because the constructor fetches the server.
        auto server = std::make_shared<fakes::RecordingServer>();
        ComponentRuntime::RegisterClass(ProgIds::kServer, [server] { return UnknownPtr(server); });
        Proxy proxy;
        server->RaiseOn(row.op, 440);
        try {
            row.call(proxy);
            ADD_FAILURE() << "nothing raised";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), 440);
        }
        server->RaiseOn("LockInstrument", 440);  // the destructor swallows it
    }
}

TEST_F(ProxyCommands, StatusIsPassedStraightThrough) {
    server_->SetStatuses({7});
    Proxy proxy;
    int32_t status = 0;
    // The starting values differ from the expected ones, so the checks prove that both outputs
    // were written.
    double intensity = -1, temperature = -1;
    proxy.GetStatus(status, intensity, temperature);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(intensity, 0.0);
    EXPECT_EQ(temperature, 25.0);
    proxy.Reset();
    proxy.EmergencyStop();
    EXPECT_THAT(LogFrom("ReadStatus"),
                ElementsAre("ReadStatus", "ResetInstrument", "StopInstrument"));
}

}  // namespace
}  // namespace zuno
