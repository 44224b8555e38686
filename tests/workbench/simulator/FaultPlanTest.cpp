/*
 * Checks how injected faults change what a client of the simulated instrument sees. A test adds
 * one or more faults to the instrument's plan, then makes server calls through the fixture's
 * client and compares statuses, answers, exceptions and counters. A fault's target is either the
 * name of a server operation or the text of a command, and modifiers such as Once, Times, From and
 * Prefix narrow which matching calls it hits. The plan lives in the instrument, so faults and
 * counters stay in force between calls until they are spent or cleared.
 */
#include "host/DataBuffer.h"
#include "host/FieldList.h"
#include "host/ProgIds.h"
#include "tests/workbench/simulator/SimulatorFixture.h"

namespace zuno::workbench::testing {
namespace {

class Faults : public SimulatorFixture {
  protected:
    // Leaves a scan from 600 down to 200 nm running from the current tick. Run Scan comes last
    // because it is refused until a scan has been enabled. The interval keeps its default.
    void ScanRunning() {
        Setup({"Set Scan.Start =600", "Set Scan.End =200", "Set Scan.Speed =240", "Enable Scan",
               "Run Scan"});
    }
};

TEST_F(Faults, FailOnceAnswersTheStatusThenRecovers) {
    ScanRunning();
    instrument.Faults().Add(Fault::FailWith("Get Scan.Intensity", "E150:Lamp failure").Once());
    // 100 ticks are one second; 240 nm/min is 4 nm/s, so the start point and four more are ready,
    // which gives the five values expected below.
    clock.Advance(100);
    EXPECT_EQ(Run("Get Scan.Intensity").status, "E150:Lamp failure");
    // The failed read took nothing away: the next one has every value so far.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 5u);
    // Applied takes the fault's index in the order of adding and counts the hits, so the second,
    // normal read leaves it at 1.
    EXPECT_EQ(instrument.Faults().Applied(0), 1);
}

TEST_F(Faults, CountsSelectWhichCallsFail) {
    struct Case {
        const char* name;
        Fault fault;
        // Call i + 1 is compared with element i. From(3).Times(2) therefore fails elements 2 and
        // 3, the 3rd and 4th calls. The last case writes its target in lower case and still has to
        // match.
        std::vector<bool> fails;  // per call 1..6
    };
    const Case cases[] = {
        {"once", Fault::FailWith("Get Wl", "E150:x").Once(), {1, 0, 0, 0, 0, 0}},
        {"twice", Fault::FailWith("Get Wl", "E150:x").Times(2), {1, 1, 0, 0, 0, 0}},
        {"from the 3rd", Fault::FailWith("Get Wl", "E150:x").From(3), {0, 0, 1, 1, 1, 1}},
        {"3rd and 4th", Fault::FailWith("Get Wl", "E150:x").From(3).Times(2), {0, 0, 1, 1, 0, 0}},
        {"always", Fault::FailWith("get wl", "E150:x"), {1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one instrument, so the previous case's fault has to go first; an
        // unlimited one would otherwise fail calls in the cases after it.
        instrument.Faults().Clear();
        instrument.Faults().Add(c.fault);
        for (size_t i = 0; i < c.fails.size(); ++i) {
            EXPECT_EQ(Run("Get Wl").status.empty(), !c.fails[i]) << "call " << i + 1;
        }
    }
}

TEST_F(Faults, PrefixTargetsEveryMatchingCommand) {
    instrument.Faults().Add(Fault::FailWith("Set Scan.", "E150:Lamp failure").Prefix());
    EXPECT_EQ(IdOf(Run("Set Scan.Start =600").status), "E150");
    EXPECT_EQ(IdOf(Run("Set Scan.Speed =240").status), "E150");
    EXPECT_EQ(Run("Set Wl =300").status, "");
    // 500 is the value from before the failed Set, not the 600 it asked for.
    EXPECT_EQ(Run("Get Scan.Start").answer, "500");  // a failed command has no effect
}

TEST_F(Faults, GarbageReplacesTheAnswer) {
    instrument.Faults().Add(Fault::Garbage("Get TempCurr", "%%garbage").Once());
    // This fault has no count, so it answers the direct call and the started one below alike. The
    // status stays empty, so a caller can notice the bad value only by looking at the answer.
    instrument.Faults().Add(Fault::Garbage("Get Intensity", "0.12"));  // truncated number
    Reply r = Run("Get TempCurr");
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(r.answer, "%%garbage");
    EXPECT_EQ(Run("Get Intensity").answer, "0.12");
    EXPECT_EQ(StartAndWait("Get Intensity", 10).answer, "0.12");
}

// Raise makes the call throw instead of returning a status. It works on an operation name and on a
// command text, and the number and text given here arrive unchanged in the RuntimeError.
TEST_F(Faults, RaiseFailsTheServerCallItself) {
    instrument.Faults().Add(Fault::Raise("ReadSetupDesc", 462, "The remote server is gone"));
    instrument.Faults().Add(Fault::Raise("Get Wl", 462, "gone").Once());
    auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
    try {
        server->ReadSetupDesc(*buffer);
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking the error.
        ADD_FAILURE() << "nothing raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 462);
        EXPECT_EQ(e.Text(), "The remote server is gone");
    }
    // The raised call must not leave a partly written buffer behind.
    EXPECT_EQ(buffer->Count(), 0);
    EXPECT_THROW(Run("Get Wl"), RuntimeError);
    EXPECT_EQ(Run("Get Wl").answer, "500");
}

// The same kind of fault shows in two ways: ReadInstInfo has no status to return, so it throws,
// while LockInstrument returns the text. In the second case the lock must not be taken either.
TEST_F(Faults, FailOnAnOperationWithoutStatusRaises) {
    instrument.Faults().Add(Fault::FailWith("ReadInstInfo", "E150:Lamp failure"));
    instrument.Faults().Add(Fault::FailWith("LockInstrument", "E150:Lamp failure"));
    auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
    EXPECT_THROW(server->ReadInstInfo(*buffer), RuntimeError);
    EXPECT_EQ(server->LockInstrument(true), "E150:Lamp failure");
    EXPECT_FALSE(server->LockState());
}

TEST_F(Faults, StayBusyUntilStop) {
    instrument.Faults().Add(Fault::StayBusy("Set Wl").Prefix());
    ASSERT_EQ(server->StartCommand("Set Wl =510"), "");
    std::string answer;
    // 600 polls with 10 ticks between them cover 60 s, so the command is shown to hang rather than
    // to be slow.
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(server->PollCommand(answer), server->BusyText());
        clock.Advance(10);
    }
    server->StopInstrument();
    // The stop ends the held command with E108, and one poll collects that result. The next poll
    // finds nothing pending and answers with an empty status.
    EXPECT_EQ(IdOf(server->PollCommand(answer)), "E108");
    EXPECT_EQ(server->PollCommand(answer), "");
}

TEST_F(Faults, StayBusyUntilATime) {
    instrument.Faults().Add(Fault::StayBusy("Set Wl", 500).Prefix());
    int busy = 0;
    // The first poll comes at tick 0 and the clock moves 10 ticks after each busy one. The poll at
    // tick 490 is still busy and the one at 500 completes, so the clock stands at exactly 500 and
    // the move has taken effect.
    Reply r = StartAndWait("Set Wl =510", 10, &busy);
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(clock.Now(), 500);
    EXPECT_EQ(Run("Get Wl").answer, "510");
}

TEST_F(Faults, StayBusyOnPollHoldsTheStartedCommand) {
    // Once limits how often the fault is applied, not how long its effect lasts: the single hit
    // marks the started command as held, and later polls stay busy without another hit.
    instrument.Faults().Add(Fault::StayBusy("PollCommand").Once());
    ASSERT_EQ(server->StartCommand("Get Wl"), "");
    std::string answer;
    // Ten seconds pass before the first poll, so the Busy answers come from the fault and not from
    // the time the command takes.
    clock.Advance(1000);
    EXPECT_EQ(server->PollCommand(answer), "Busy");
    EXPECT_EQ(server->PollCommand(answer), "Busy");  // held until stopped
    server->StopInstrument();
    EXPECT_EQ(IdOf(server->PollCommand(answer)), "E108");
}

TEST_F(Faults, StayBusyOnRunCommandRefusesIt) {
    // RunCommand has no later poll to wait for, so the fault answers Busy straight away and the
    // command is not carried out: the wavelength stays at 500.
    instrument.Faults().Add(Fault::StayBusy("Set Wl").Prefix().Once());
    EXPECT_EQ(Run("Set Wl =300").status, "Busy");
    EXPECT_EQ(Run("Get Wl").answer, "500");
}

TEST_F(Faults, StartedCommandThatFailsAnswersWhenItCompletes) {
    instrument.Faults().Add(Fault::FailWith("Set Wl =600", "E150:Lamp failure"));
    int busy = 0;
    Reply r = StartAndWait("Set Wl =600", 10, &busy);
    EXPECT_EQ(r.status, "E150:Lamp failure");
    // The failure does not shorten the command. Polls at ticks 0 to 130 are busy, which makes 14,
    // and the one at 140 brings the error. The wavelength is still 500 afterwards.
    EXPECT_EQ(busy, 14);
    EXPECT_EQ(Run("Get Wl").answer, "500");
}

// These operations return plain text, so both a Garbage and a FailWith fault simply replace the
// returned string.
TEST_F(Faults, OperationFaultsOnTextResults) {
    instrument.Faults().Add(Fault::Garbage("BusyText", "").Once());
    instrument.Faults().Add(Fault::FailWith("EndOfDataText", "no colon"));
    EXPECT_EQ(server->BusyText(), "");
    EXPECT_EQ(server->BusyText(), "Busy");
    EXPECT_EQ(server->EndOfDataText(), "no colon");
}

TEST_F(Faults, GarbageBufferDoesNotLoad) {
    instrument.Faults().Add(Fault::Garbage("ReadSetupDesc", "%%garbage"));
    auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
    // This call itself succeeds; the damage shows only when the field list tries to parse the
    // buffer.
    server->ReadSetupDesc(*buffer);
    auto list = New<FieldList>(ProgIds::kFieldList);
    buffer->Rewind();
    EXPECT_THROW(list->LoadFrom(*buffer, 0), RuntimeError);
}

TEST_F(Faults, CallCounterPerOperation) {
    std::string answer;
    server->BusyText();
    server->BusyText();
    // Counted under RunCommand, the operation it goes through, and not under the command text.
    Run("Get Wl");
    server->PollCommand(answer);
    EXPECT_EQ(instrument.CallCount("BusyText"), 2);
    EXPECT_EQ(instrument.CallCount("RunCommand"), 1);
    EXPECT_EQ(instrument.CallCount("PollCommand"), 1);
    EXPECT_EQ(instrument.CallCount("ReadStatus"), 0);
}

TEST_F(Faults, AnyCallFaultHitsTheKthServerCallWhateverItIs) {
    std::vector<std::string> seen;
    // The observer holds a reference to `seen`, so the vector must live for as long as calls are
    // made, including the last one below.
    instrument.SetCallObserver([&](int64_t call, const std::string& operation,
                                   const std::string& command) {
        seen.push_back(std::to_string(call) + " " + operation + " " + command);
    });
    // A fault on the "Get Wl" text as well: the call's own fault goes first and both count it.
    instrument.Faults().Add(Fault::FailWith("", "E150:Lamp failure").AnyCall().From(3).Once());
    instrument.Faults().Add(Fault::Garbage("Get Wl", "%%garbage"));
    EXPECT_EQ(server->BusyText(), "Busy");
    EXPECT_EQ(Run("Get Wl").answer, "%%garbage");
    EXPECT_EQ(Run("Get Wl").status, "E150:Lamp failure");
    EXPECT_EQ(Run("Get Wl").answer, "%%garbage");
    EXPECT_EQ(server->StartCommand("Get Intensity"), "");
    EXPECT_EQ(instrument.Faults().Applied(0), 1);
    // Calls 2, 3 and 4 carry the "Get Wl" text. Call 3 is answered by the other fault, yet it
    // counts here too, hence 3 and not 2.
    EXPECT_EQ(instrument.Faults().Applied(1), 3);
    EXPECT_EQ(instrument.TotalCalls(), 5);
    // BusyText has no command, so its entry ends in the separating space. Reading the counters
    // adds no calls.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 BusyText ", "2 RunCommand Get Wl",
                                              "3 RunCommand Get Wl", "4 RunCommand Get Wl",
                                              "5 StartCommand Get Intensity"}));

    // A failed server call counts as well.
    instrument.Faults().Clear();
    instrument.Faults().Add(Fault::Raise("", 462, "gone").AnyCall().From(1).Once());
    int32_t status = 0;
    double intensity = 0, temperature = 0;
    EXPECT_THROW(server->ReadStatus(status, intensity, temperature), RuntimeError);
    // Clearing the plan does not restart the call total: it goes from 5 to 6.
    EXPECT_EQ(instrument.TotalCalls(), 6);
}

}  // namespace
}  // namespace zuno::workbench::testing
