/*
 * Checks the spectra that the simulated sample gives: its kinetics, its melting, the scaling by
 * SimFactor, the baseline and the two ordinates. Each test sets the instrument up by commands,
 * lets virtual time pass where the sample has to change, and compares intensities taken through
 * Read. Absolute values depend on the model, so most checks compare two readings or allow a band.
 */
#include <cmath>

#include "tests/workbench/simulator/SimulatorFixture.h"
#include "workbench/simulator/SampleModel.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench::testing {
namespace {

class Sample : public SimulatorFixture {
  protected:
    // Both commands run synchronously. An answer that is not a number becomes NaN, which fails the
    // comparisons made with it and so cannot pass unnoticed.
    double Read(double wavelength) {
        EXPECT_EQ(Run("Set Wl =" + NumberText::Shortest(wavelength)).status, "");
        Reply r = Run("Get Intensity");
        EXPECT_EQ(r.status, "");
        return NumberText::Whole(r.answer).value_or(NAN);
    }
};

TEST_F(Sample, KineticsConvertsOneBandIntoAnotherThroughAnIsosbesticPoint) {
    Setup({"Set BaseCorr =On", "Set SimFactor =1"});
    double iso0 = Read(SampleModel::kIsosbestic), r0 = Read(350), p0 = Read(420);
    // 6000 ticks are a minute, so this is 30 minutes; after three time constants about 95 % of the
    // first band has converted.
    clock.Advance(30 * 6000);  // three time constants
    double iso1 = Read(SampleModel::kIsosbestic), r1 = Read(350), p1 = Read(420);
    EXPECT_NEAR(iso1, iso0, 0.002);
    EXPECT_LT(r1, r0 - 0.4);
    EXPECT_GT(p1, p0 + 0.4);

    // A new sample (SimFactor) starts the kinetics again.
    Setup({"Set SimFactor =1"});
    EXPECT_NEAR(Read(350), r0, 0.002);
}

TEST_F(Sample, MeltingRaisesThe260nmBandByAboutAThird) {
    Setup({"Set BaseCorr =On", "Set SimFactor =1"});
    double cold = Read(260);
    Setup({"Set TempSet =95"});
    // Twenty minutes leave time for the block to ramp up and the sample to follow before the hot
    // reading.
    clock.Advance(20 * 6000);
    double hot = Read(260);
    EXPECT_GT(hot / cold, 1.2);
    EXPECT_LT(hot / cold, 1.35);
}

TEST_F(Sample, ADuplexOfItsOwnTruthMeltsAtItsTmWhichMovesWithTheConcentration) {
    SimulatorSettings s;
    for (const auto& [name, value] : {std::pair{"melt", "duplex"},
                                      {"melt-tm", "60"},
                                      {"melt-dh", "350"},
                                      {"kinetics-rate", "1000"},
                                      {"temp-noise", "0"}})
        SimulatorSettingText::Apply(s, name, value);
    instrument.SetSettings(s);
    // The fraction melted at a temperature, from the 260 nm band between its plateaus.
    const auto melted = [&](const std::string& factor, double celsius) {
        double band[3];
        int k = 0;
        // 5 and 110 °C give the two plateaus and the middle reading is placed between them: 0
        // means nothing melted, 1 everything. Setting SimFactor in each round starts a new sample,
        // so the three readings are taken at the same sample age.
        for (double t : {5.0, celsius, 110.0}) {
            Setup({"Set BaseCorr =On", "Set SimFactor =" + factor,
                   "Set TempSet =" + NumberText::Shortest(t)});
            clock.Advance(30 * 6000);
            band[k++] = Read(260);
        }
        return (band[1] - band[0]) / (band[2] - band[0]);
    };
    EXPECT_NEAR(melted("1", 60), 0.5, 0.02);
    // A quarter of the strands melts lower: 1/Tm rises by R/ΔH ln 4.
    const double lower = SampleModel::MeltingPoint(s.sample, 0.25);
    // With 60 °C and 350 kJ/mol the shift works out to a melting point of about 56.4 °C.
    EXPECT_NEAR(lower, 1 / (1 / 333.15 + 8.314462618 / 350000 * std::log(4.0)) - 273.15, 1e-9);
    EXPECT_LT(lower, 57);
    // 60 °C now lies some 3.6 °C above the melting point, so clearly more than half has melted.
    EXPECT_GT(melted("0.25", 60), 0.7);
    EXPECT_NEAR(melted("0.25", lower), 0.5, 0.02);
}

TEST_F(Sample, SimFactorScalesTheSpectrum) {
    Setup({"Set BaseCorr =On", "Set SimFactor =0.5"});
    double half = Read(260);
    Setup({"Set SimFactor =1"});
    EXPECT_NEAR(Read(260) / half, 2.0, 0.01);
    Setup({"Set SimFactor =0"});
    EXPECT_NEAR(Read(260), 0.0, 0.002);
}

TEST_F(Sample, BaselineShowsWithoutTheCorrection) {
    // With a factor of 0 the sample absorbs nothing, so what is read is the baseline alone.
    Setup({"Set SimFactor =0", "Set BaseCorr =Off"});
    for (double wl : {200.0, 500.0, 1000.0}) {
        double a = Read(wl);
        EXPECT_GT(a, 0.035) << wl;
        EXPECT_LT(a, 0.11) << wl;
    }
    Setup({"Set BaseCorr =On"});
    EXPECT_NEAR(Read(500), 0.0, 0.002);
}

TEST_F(Sample, TransmissionIsTenToTheMinusAbsorbance) {
    Setup({"Set BaseCorr =On", "Set SimFactor =1", "Set IntTime =10"});
    double a = Read(260);
    Setup({"Set Ordinate =T"});
    // An absorbance of 1 would correspond to 10 %.
    EXPECT_NEAR(Read(260), 100.0 * std::pow(10.0, -a), 0.05);
}

TEST_F(Sample, AbsorbanceStaysInThePhotometricRange) {
    Setup({"Set BaseCorr =Off", "Set SimFactor =10"});
    double a = Read(260);
    // Ten times the sample would absorb more than the range allows; the reading has to stay at or
    // below 5 yet remain high.
    EXPECT_LE(a, 5.0);
    EXPECT_GT(a, 4.0);
    Setup({"Set Ordinate =T"});
    EXPECT_GE(Read(260), 0.0);
}

}  // namespace
}  // namespace zuno::workbench::testing
