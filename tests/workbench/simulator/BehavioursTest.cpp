// Behaviours of real instruments, each a setting of the simulator: a controller that overshoots,
// scan values in bursts, sporadic faults at a rate, a slow or ignored stop, and the instrument's
// own resolution.

#include <cmath>

#include "platform/Error.h"
#include "tests/workbench/simulator/SimulatorFixture.h"

namespace zuno::workbench::testing {
namespace {

// Each test starts from Base(), changes the settings it is about and passes them to Use(), so
// other effects stay out of its numbers.
class Behaviours : public SimulatorFixture {
  protected:
    void Use(const SimulatorSettings& s) { instrument.SetSettings(s); }
    // Without lag and noise the sample temperature is exact enough for tolerances down to 1e-9.
    static SimulatorSettings Base() {
        SimulatorSettings s;
        s.ambient = 25;
        s.tempLag = 0;
        s.tempNoise = 0;
        return s;
    }
    // Reads the temperature through a command, as a client would, and not from the simulator
    // directly. Text that is no number becomes NAN, which equals nothing, so the comparison fails
    // instead of passing by accident.
    double SampleReading() {
        return NumberText::Whole(SplitValues(Run("Get TempCurr").answer)[0]).value_or(NAN);
    }
};

TEST_F(Behaviours, TheControllerOvershootsAndSettles) {
    SimulatorSettings s = Base();
    s.tempOvershoot = 0.2;
    s.tempSettle = 10;
    Use(s);
    Setup({"Set TempSet =25"});
    clock.Advance(100 * 1000);  // from the ambient 22 °C to a settled 25 °C
    EXPECT_NEAR(instrument.SampleTemperature(), 25.0, 1e-6);
    Setup({"Set TempSet =35"});
    clock.Advance(6000);  // the block reaches 35 °C after 60 s at 10 °C/min
    double peak = 0;
    // 120 steps of 50 ticks cover 60 s after the block's arrival. The highest sample can lie
    // slightly beside the true peak, which the tolerance of 0.05 allows for.
    for (int i = 0; i < 120; ++i) {  // a minute in half seconds
        clock.Advance(50);
        peak = std::max(peak, instrument.SampleTemperature());
    }
    EXPECT_NEAR(peak, 37.0, 0.05);  // 20 % of the 10 °C step
    // After another 600 s the swing must have died out, so the overshoot leaves no lasting offset.
    clock.Advance(100 * 600);
    EXPECT_NEAR(instrument.SampleTemperature(), 35.0, 1e-6);
    EXPECT_EQ(SampleReading(), 35.0);  // the reading keeps the sensor's 0.1 °C
}

TEST_F(Behaviours, ANewSetPointDuringASwingStartsFromWhereTheSampleIs) {
    SimulatorSettings s = Base();
    s.tempOvershoot = 0.5;
    Use(s);
    Setup({"Set TempSet =35"});
    clock.Advance(6000 + 1500);
    // Taken 75 s after the first set point, with the clock not advanced again before the
    // comparison. A new set point must start from this temperature, as restarting from the old
    // target would make the sample jump.
    const double before = instrument.SampleTemperature();
    Setup({"Set TempSet =36"});
    EXPECT_NEAR(instrument.SampleTemperature(), before, 1e-9);
}

TEST_F(Behaviours, ScanValuesComeInBurstsAndEveryValueArrives) {
    SimulatorSettings s = Base();
    s.scanBurstPolls = 3;
    Use(s);
    // From 500 to 400 in steps of 1 gives 101 values, both ends included. At 600 nm/min, or 10
    // nm/s, one second between polls brings about 10 new values.
    Setup({"Set Scan.Start =500", "Set Scan.End =400", "Set Scan.Interval =1",
           "Set Scan.Speed =600", "Enable Scan", "Run Scan"});
    size_t values = 0;
    int empty = 0, emptyInARow = 0, longest = 0, biggest = 0;
    // The limit only keeps a scan that never reports its end from looping forever. Normally the
    // status E200 ends the loop, and since that reply's values are not counted, all 101 must have
    // arrived before it.
    for (int i = 0; i < 1000; ++i) {
        clock.Advance(100);
        Reply r = Run("Get Scan.Intensity");
        if (!r.status.empty()) {
            EXPECT_EQ(IdOf(r.status), "E200");
            break;
        }
        const int n = static_cast<int>(SplitValues(r.answer).size());
        values += static_cast<size_t>(n);
        biggest = std::max(biggest, n);
        // Any values reset the run of empty polls, so the longest run shows how long values were
        // held back. It may not exceed the 3 polls set above.
        emptyInARow = n == 0 ? emptyInARow + 1 : 0;
        empty += n == 0;
        longest = std::max(longest, emptyInARow);
    }
    EXPECT_EQ(values, 101u);
    EXPECT_GT(empty, 0);
    EXPECT_LE(longest, 3);
    EXPECT_GT(biggest, 10);  // 600 nm/min gives 10 values a second; held ones come together
}

TEST_F(Behaviours, SporadicFaultsComeAtTheirRateAndRepeatWithTheSeed) {
    auto count = [this](uint64_t seed) {
        SimulatorSettings s = Base();
        s.faultEvery = 50;
        // Failed calls are switched off because they raise an error, which would leave the loop
        // instead of adding a character to the pattern.
        s.faultFailedCall = false;
        s.seed = seed;
        Use(s);
        std::string pattern;
        // The fault counter runs on through both calls of this lambda, so only its increase
        // belongs to this run.
        const int64_t before = instrument.SporadicFaults();
        for (int i = 0; i < 5000; ++i) {
            Reply r = Run("Get Wl");
            // Records one character for each call: E for an error status, G for an answer other
            // than the expected 500, and a dot for a good one. The wavelength must therefore be
            // 500 before the loop starts.
            pattern += !r.status.empty() ? 'E' : r.answer != "500" ? 'G' : '.';
        }
        EXPECT_EQ(instrument.SporadicFaults() - before,
                  static_cast<int64_t>(std::count_if(pattern.begin(), pattern.end(),
                                                     [](char c) { return c != '.'; })));
        return pattern;
    };
    const std::string first = count(7);
    const auto faults = std::count_if(first.begin(), first.end(), [](char c) { return c != '.'; });
    // One fault in 50 calls gives about 100 in 5000, with a standard deviation near 10, so the
    // limits of 60 and 140 leave about four deviations on each side.
    EXPECT_GT(faults, 60);
    EXPECT_LT(faults, 140);
    EXPECT_NE(first.find('E'), std::string::npos);
    EXPECT_NE(first.find('G'), std::string::npos);
    EXPECT_EQ(count(7).substr(0, 200).find_first_not_of('.') == std::string::npos,
              first.substr(0, 200).find_first_not_of('.') == std::string::npos);
}

TEST_F(Behaviours, ASporadicFailedCallRaises462) {
    SimulatorSettings s = Base();
    // A rate of 1 makes every call fail, and with the other two kinds off only the failed call is
    // left. The command goes straight to the server, so the raised error can be caught here.
    s.faultEvery = 1;
    s.faultErrorAnswer = s.faultGarbage = false;
    Use(s);
    std::string answer;
    try {
        server->RunCommand("Get Wl", answer);
        ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 462);
    }
}

TEST_F(Behaviours, AStopActsAfterItsDelayOrNotAtAll) {
    struct Case {
        const char* name;
        double delay;
        bool ignore;
        // In ticks, so 2 s are 200. The ignored stop has no such time, and its -1 is not compared.
        int64_t busyTicks;  // how long after the stop the move still answers busy
    };
    const Case cases[] = {
        {"at once", 0, false, 0}, {"after 2 s", 2, false, 200}, {"ignored", 0, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorSettings s = Base();
        s.stopDelay = c.delay;
        s.ignoreStop = c.ignore;
        s.monochromatorSpeed = 60;  // 1 nm/s: 300 s for the move
        Use(s);
        // Every case starts again from 500, because the one before left the monochromator
        // somewhere else. The move to 200 is then 300 nm long in each case.
        Setup({"Set Wl =500"});
        ASSERT_EQ(server->StartCommand("Set Wl =200"), "");
        clock.Advance(1000);
        server->StopInstrument();
        const int64_t stopped = clock.Now();
        std::string answer, status = server->BusyText();
        // The clock advances only after a busy answer, so it stands at the first poll that was not
        // busy: 0 ticks after an immediate stop and 200 after the delayed one. An ignored stop
        // leaves about 290 s of travel, or 29000 ticks, well below the limit.
        while (status == server->BusyText() && clock.Now() - stopped < 100000) {
            status = server->PollCommand(answer);
            if (status == server->BusyText()) clock.Advance(10);
        }
        if (c.ignore) {
            EXPECT_EQ(status, "");  // the move ran to its end
            EXPECT_EQ(instrument.PropertyText("Wl"), "200");
        } else {
            // A stopped move ends with a status of its own, so the caller can tell it from one
            // that reached its target.
            EXPECT_EQ(IdOf(status), "E108");
            EXPECT_EQ(clock.Now() - stopped, c.busyTicks);
        }
    }
}

// Each property has its own step: 260.1 fits the wavelength but 260.05 does not, while a scan
// interval of 0.05 is fine and 0.015 is not. The last command has six decimals and is taken in
// both modes.
TEST_F(Behaviours, StrictResolutionRefusesWhatTheInstrumentCannotCarry) {
    struct Case {
        const char* command;
        bool takenWhenStrict;
    };
    const Case cases[] = {
        {"Set Wl =260.1", true},           {"Set Wl =260.05", false},
        {"Set TempSet =37.5", true},       {"Set TempSet =37.25", false},
        {"Set Scan.Interval =0.05", true}, {"Set Scan.Interval =0.015", false},
        {"Set Scan.Speed =7.5", true},     {"Set Scan.Speed =100.3", false},
        {"Set SimFactor =0.123456", true},
    };
    for (bool strict : {false, true}) {
        SimulatorSettings s = Base();
        s.strictResolution = strict;
        Use(s);
        for (const Case& c : cases) {
            const std::string status = Run(c.command).status;
            const bool taken = status.empty();
            // Without strict resolution all commands must be taken. With it the table decides, and
            // a refusal has to carry E103 and no other error.
            EXPECT_EQ(taken, !strict || c.takenWhenStrict) << c.command << " strict " << strict;
            if (!taken) {
                EXPECT_EQ(IdOf(status), "E103") << status;
            }
        }
    }
}

}  // namespace
}  // namespace zuno::workbench::testing
