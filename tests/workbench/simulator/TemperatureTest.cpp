/*
 * Checks the temperature model: a block that ramps at a constant rate to its set point and a
 * sample that follows it with a lag. The tests set "TempSet", advance the clock, and compare
 * either the rounded readings of "TempCurr", which carry some noise, or the exact values taken
 * directly from the instrument. Starting at an ambient 25 °C makes the expected temperatures
 * simple sums of rate and time.
 */
#include <cmath>
#include <regex>

#include "tests/workbench/simulator/SimulatorFixture.h"

namespace zuno::workbench::testing {
namespace {

SimulatorSettings At25() {
    SimulatorSettings s;
    s.ambient = 25;
    return s;
}

class Temperature : public SimulatorFixture {
  protected:
    Temperature() : SimulatorFixture(At25()) {}

    // Sample and block temperature as "TempCurr" reports them.
    std::pair<double, double> TempCurr() {
        // The text has the form "25.0;25.0", sample first. A part that is not a number becomes
        // NaN, so comparisons with it fail.
        std::string text = Run("Get TempCurr").answer;
        size_t semi = text.find(';');
        return {NumberText::Whole(text.substr(0, semi)).value_or(NAN),
                NumberText::Whole(text.substr(semi + 1)).value_or(NAN)};
    }

    // Seconds until the sample reading is within `band` of `target`, polling every 0.5 s.
    double SecondsToReach(double target, double band) {
        int64_t start = clock.Now();
        // The result is exact to the 0.5 s step. If the target is never reached the loop gives up
        // after 5000 s, which the caller's upper limit then catches.
        for (int i = 0; i < 10000; ++i) {
            if (std::fabs(TempCurr().first - target) <= band) break;
            clock.Advance(50);
        }
        return static_cast<double>(clock.Now() - start) / 100.0;
    }
};

TEST_F(Temperature, TempCurrIsSampleAndBlockWithOneDecimal) {
    std::string text = Run("Get TempCurr").answer;
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(-?\d+\.\d;-?\d+\.\d)"))) << text;
    EXPECT_EQ(text, "25.0;25.0");
}

TEST_F(Temperature, BlockRampsAtTheConfiguredRateAndTheSampleLags) {
    Setup({"Set TempSet =35"});
    clock.Advance(3000);  // 30 s at 10 °C/min: half way
    auto [sample, block] = TempCurr();
    EXPECT_NEAR(block, 30.0, 0.1);
    // A 10 s lag behind a 1/6 °C/s ramp trails by about 1.7 °C.
    EXPECT_NEAR(sample, 30.0 - 10.0 / 6.0, 0.2);
    clock.Advance(3000);
    EXPECT_NEAR(TempCurr().second, 35.0, 0.05);
    EXPECT_DOUBLE_EQ(instrument.BlockTemperature(), 35.0);
    // The block has just arrived while the sample still trails by about 1.7 °C, at some 33.3.
    EXPECT_LT(instrument.SampleTemperature(), 34.0);
}

TEST_F(Temperature, SampleReachesTheSetPointInTheRampTimePlusTheLag) {
    Setup({"Set TempSet =35"});
    double seconds = SecondsToReach(35.0, 0.1);
    // 60 s of ramp; the 1.7 °C lag decays to 0.1 °C in about 10 s * ln(17).
    EXPECT_GT(seconds, 80.0);
    EXPECT_LT(seconds, 100.0);
    clock.Advance(12000);
    EXPECT_NEAR(instrument.SampleTemperature(), 35.0, 1e-4);
    EXPECT_NEAR(TempCurr().first, 35.0, 0.05);  // the noise is small
}

TEST_F(Temperature, RateIsASetting) {
    SimulatorSettings slow = instrument.Settings();
    // At 5 °C/min the way from 25 down to 15 takes two minutes, so one minute leads to 20.
    slow.tempRate = 5;
    instrument.SetSettings(slow);
    Setup({"Set TempSet =15"});
    clock.Advance(6000);
    EXPECT_NEAR(instrument.BlockTemperature(), 20.0, 1e-9);
    clock.Advance(6000);
    EXPECT_NEAR(instrument.BlockTemperature(), 15.0, 1e-9);

    // The block would never arrive at a rate of zero, so the settings are refused as a whole.
    slow.tempRate = 0;
    EXPECT_THROW(instrument.SetSettings(slow), RuntimeError);
}

TEST_F(Temperature, ModelDoesNotDependOnHowOftenItIsAsked) {
    SimulatedInstrument twin(clock, At25());
    SimulatedServer twinClient(twin);
    std::string answer;
    ASSERT_EQ(twinClient.RunCommand("Set TempSet =60", answer), "");
    Setup({"Set TempSet =60"});
    // 7000 ticks are 70 s, well within the 210 s that the ramp to 60 °C takes, so errors adding up
    // over many small steps would show against the twin, which is asked once.
    for (int i = 0; i < 1000; ++i) {
        clock.Advance(7);
        instrument.SampleTemperature();
    }
    EXPECT_NEAR(twin.SampleTemperature(), instrument.SampleTemperature(), 1e-9);
    twinClient.RunCommand("Get TempCurr", answer);
    EXPECT_EQ(Run("Get TempCurr").answer, answer);  // the noise repeats too
}

TEST_F(Temperature, NewSetPointDuringARampTurnsTheBlock) {
    Setup({"Set TempSet =45"});
    clock.Advance(3000);  // block at 30
    Setup({"Set TempSet =20"});
    clock.Advance(3000);  // 5 °C back down
    EXPECT_NEAR(instrument.BlockTemperature(), 25.0, 1e-9);
    // Another minute could cover 10 °C, but the block has to stop at the set point after 5.
    clock.Advance(6000);
    EXPECT_NEAR(instrument.BlockTemperature(), 20.0, 1e-9);
}

}  // namespace
}  // namespace zuno::workbench::testing
