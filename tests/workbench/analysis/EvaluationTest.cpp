// The evaluations on curves whose truth is known: two-state melts, single exponentials and
// crossing bands, clean, noisy, flat and cut short.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "workbench/analysis/KineticsAnalysis.h"
#include "workbench/analysis/MeltingAnalysis.h"
#include "workbench/analysis/SavitzkyGolay.h"
#include "workbench/analysis/SpectraAnalysis.h"
#include "workbench/services/NumberedText.h"
#include "workbench/services/TextCatalogImpl.h"

namespace zuno::workbench::analysis {
namespace {

using Status = MeltingResult::Status;

std::vector<double> Grid(double from, double to, double step) {
    std::vector<double> x;
    for (int i = 0; from + i * step <= to + 1e-9; ++i) x.push_back(from + i * step);
    return x;
}

struct Melt {
    double tm = 60, enthalpy = 300, lower = 0.5, lowerSlope = 0.0005, upper = 0.65,
           upperSlope = 0.0002, noise = 0.0002;
    unsigned seed = 7;
};

// A two-state melt over 20..95 °C in steps of 1 °C with Gaussian noise.
std::vector<double> Melting(const Melt& m, const std::vector<double>& t) {
    std::mt19937 random(m.seed);
    std::normal_distribution<double> noise(0, m.noise);
    const double ref = 0.5 * (t.front() + t.back());
    std::vector<double> a;
    for (double x : t)
        a.push_back(TwoStateAbsorbance(
                        x, {m.tm, m.enthalpy, m.lower, m.lowerSlope, m.upper, m.upperSlope}, ref) +
                    noise(random));
    return a;
}

TEST(SavitzkyGolay, AnEvenGridGivesWhatAFitAtEveryPointGives) {
    // A quadratic comes back exactly, ends included; noise is smoothed the same on an even grid
    // (weights computed once) as on a grid a hair uneven (a fit at every point).
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<double> even, uneven, quadratic, noisy;
    for (int i = 0; i < 200; ++i) {
        const double x = 20 + i * 0.1;
        even.push_back(x);
        uneven.push_back(x + (i == 100 ? 1e-6 : 0));
        quadratic.push_back(0.5 * x * x - 3 * x + 1);
        noisy.push_back(std::sin(x / 3) + noise(random));
    }
    const Smoothed exact = SavitzkyGolay(even, quadratic, 11);
    for (size_t i = 0; i < even.size(); ++i) {
        EXPECT_NEAR(exact.value[i], quadratic[i], 1e-9 * std::fabs(quadratic[i])) << i;
        EXPECT_NEAR(exact.slope[i], even[i] - 3, 1e-7) << i;
    }
    const Smoothed once = SavitzkyGolay(even, noisy, 11);
    const Smoothed each = SavitzkyGolay(uneven, noisy, 11);
    for (size_t i = 0; i < even.size(); ++i) {
        EXPECT_NEAR(once.value[i], each.value[i], 1e-6) << i;
        EXPECT_NEAR(once.slope[i], each.slope[i], 1e-4) << i;
    }
}

TEST(MeltingAnalysis, GivesBackTheTwoStateParametersWithIntervalsThatHoldThem) {
    struct Case {
        double tm, enthalpy, noise;
    };
    for (const Case c : {Case{60, 300, 0.0002}, Case{45, 200, 0.001}, Case{72.5, 500, 0.0005}}) {
        SCOPED_TRACE(c.tm);
        Melt m;
        m.tm = c.tm;
        m.enthalpy = c.enthalpy;
        m.noise = c.noise;
        const auto t = Grid(20, 95, 1);
        const MeltingResult r = AnalyzeMelting(t, Melting(m, t), false);
        ASSERT_EQ(r.status, Status::Found) << r.reason;
        EXPECT_NEAR(r.tm.value, c.tm, 3 * r.tm.halfWidth);
        EXPECT_NEAR(r.enthalpy.value, c.enthalpy, 3 * r.enthalpy.halfWidth);
        EXPECT_LT(r.tm.halfWidth, 0.5);
        EXPECT_NEAR(r.derivativeTm, c.tm, 1.0);
        EXPECT_NEAR(r.lowerSlope.value, m.lowerSlope, 3 * r.lowerSlope.halfWidth);
        EXPECT_NEAR(r.rms, c.noise, 0.3 * c.noise);
        // The derivative's interval holds the truth, its window spans no more than the
        // transition allows (four widths, R Tm^2 / ΔH each).
        EXPECT_NEAR(r.derivativeTm, c.tm, r.derivativeHalfWidth + 0.05);
        EXPECT_FALSE(r.derivativeDisagrees);
        const double kelvin = c.tm + kKelvinOffset;
        EXPECT_LE(r.window - 1, 4 * kGasConstant * kelvin * kelvin / (c.enthalpy * 1000) + 1);
        EXPECT_GE(r.window, 5);
        // (U - L) / L at Tm
        const double ref = r.referenceTemperature;
        const double lower = m.lower + m.lowerSlope * (c.tm - ref);
        const double upper = m.upper + m.upperSlope * (c.tm - ref);
        EXPECT_NEAR(r.hyperchromicity.value, 100 * (upper - lower) / lower,
                    3 * r.hyperchromicity.halfWidth + 0.05);
    }
}

TEST(MeltingAnalysis, PercentTransmissionAndAFallingProgrammeGiveTheSameResult) {
    const auto t = Grid(20, 95, 0.5);
    Melt m;
    const std::vector<double> a = Melting(m, t);
    const MeltingResult direct = AnalyzeMelting(t, a, false);
    ASSERT_EQ(direct.status, Status::Found) << direct.reason;

    std::vector<double> percent;
    for (double v : a) percent.push_back(100 * std::pow(10.0, -v));
    const MeltingResult fromT = AnalyzeMelting(t, percent, true);
    ASSERT_EQ(fromT.status, Status::Found);
    EXPECT_NEAR(fromT.tm.value, direct.tm.value, 1e-6);
    EXPECT_NEAR(fromT.enthalpy.value, direct.enthalpy.value, 1e-4);

    const std::vector<double> down(t.rbegin(), t.rend()), downA(a.rbegin(), a.rend());
    const MeltingResult falling = AnalyzeMelting(down, downA, false);
    EXPECT_NEAR(falling.tm.value, direct.tm.value, 1e-9);
}

// Curves that must not give a confident number: the answer is "none", "incomplete" or an
// interval wide enough to hold the truth.
TEST(MeltingAnalysis, WithoutAClearTransitionSaysSoOrGivesAWideInterval) {
    const auto t = Grid(20, 95, 1);
    Melt flat;
    flat.upper = flat.lower;
    flat.upperSlope = flat.lowerSlope;
    const MeltingResult none = AnalyzeMelting(t, Melting(flat, t), false);
    EXPECT_EQ(none.status, Status::None);
    EXPECT_TRUE(std::isnan(none.tm.value));
    EXPECT_NE(none.reason.find("no transition"), std::string::npos) << none.reason;

    // Aborted a little past Tm, or before it: the upper baseline is never reached.
    for (double stop : {2.0, -3.0}) {
        SCOPED_TRACE(stop);
        Melt m;
        std::vector<double> aborted = Melting(m, t);
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] > m.tm + stop) aborted[i] = NAN;
        const MeltingResult half = AnalyzeMelting(t, aborted, false);
        EXPECT_TRUE(half.status == Status::Incomplete || half.status == Status::None)
            << StatusText(half.status) << " " << half.tm.value;
    }

    // A transition of 0.15 A under 0.03 A of noise, for several noise draws.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        Melt noisy;
        noisy.noise = 0.03;
        noisy.seed = seed;
        const MeltingResult r = AnalyzeMelting(t, Melting(noisy, t), false);
        SCOPED_TRACE(seed);
        EXPECT_NE(r.status, Status::Found);
        if (r.status != Status::None) {
            EXPECT_NEAR(r.tm.value, noisy.tm, r.tm.halfWidth);
            EXPECT_GT(r.tm.halfWidth, 1.0);
        }
    }

    const MeltingResult few = AnalyzeMelting({20, 21, 22}, {0.5, 0.5, 0.5}, false);
    EXPECT_EQ(few.status, Status::None);
    EXPECT_NE(few.reason.find("too few"), std::string::npos);
    // A transition outside the measured range is not one.
    Melt late;
    late.tm = 120;
    EXPECT_EQ(AnalyzeMelting(t, Melting(late, t), false).status, Status::None);
}

// The instrument clips what lies beyond its photometric range at 5 A: those readings are not
// measurements, and a Tm is given only while none of them lies in the transition.
TEST(MeltingAnalysis, ReadingsAtThePhotometricLimitAreFlaggedAndNoTmComesFromThemInTheTransition) {
    const auto t = Grid(20, 95, 1);
    struct Case {
        const char* what;
        double from;  // °C from which the readings are clipped
        Status status;
    };
    for (const Case& c :
         {Case{"in the transition", 62, Status::None}, Case{"above it", 80, Status::AtLimit},
          Case{"none", 200, Status::Found}}) {
        SCOPED_TRACE(c.what);
        Melt m;
        std::vector<double> a = Melting(m, t);
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] >= c.from) a[i] = kPhotometricLimit;
        const MeltingResult r = AnalyzeMelting(t, a, false);
        EXPECT_EQ(r.status, c.status) << r.reason;
        if (c.status != Status::Found) {
            EXPECT_NE(r.reason.find("photometric limit"), std::string::npos) << r.reason;
            EXPECT_GT(r.atLimit, 0);
        }
        if (c.status == Status::None) {
            EXPECT_TRUE(std::isnan(r.tm.value));
        }
    }
    // In %T the limit is 0.001 %T.
    Melt m;
    std::vector<double> percent;
    for (double x : t) percent.push_back(x >= 62 ? 0.001 : 100 * std::pow(10.0, -0.5));
    EXPECT_EQ(AnalyzeMelting(t, percent, true).atLimit, 34);
}

// A fit that leaves far more than the curve's own noise is no fit: a second transition the
// two-state model cannot follow.
TEST(MeltingAnalysis, AResidualFarAboveTheCurvesNoiseIsALackOfFit) {
    const auto t = Grid(20, 95, 0.5);
    Melt m;
    std::vector<double> a = Melting(m, t);
    Melt second = m;
    second.tm = 80;
    second.lower = second.upper = 0;
    second.upper = 0.05;
    second.lowerSlope = second.upperSlope = 0;
    second.noise = 0;
    const std::vector<double> more = Melting(second, t);
    for (size_t i = 0; i < a.size(); ++i) a[i] += more[i];
    const MeltingResult r = AnalyzeMelting(t, a, false);
    EXPECT_EQ(r.status, Status::LackOfFit) << r.reason << " rms " << r.rms << " noise " << r.noise;
    EXPECT_NEAR(r.noise, m.noise, 0.3 * m.noise);
    EXPECT_STREQ(StatusText(r.status), "lack of fit");
}

// On a noisy curve the derivative's Tm comes with an interval that holds the truth.
TEST(MeltingAnalysis, TheDerivativeTmOfANoisyCurveHasAnIntervalThatHoldsTheTruth) {
    const auto t = Grid(20, 95, 1);
    int held = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        Melt m;
        m.noise = 0.004;
        m.seed = seed;
        const MeltingResult r = AnalyzeMelting(t, Melting(m, t), false);
        SCOPED_TRACE(seed);
        ASSERT_NE(r.status, Status::None) << r.reason;
        EXPECT_GT(r.derivativeHalfWidth, 0.1);
        EXPECT_GT(r.window, 5) << "a noisy curve is smoothed over more points";
        if (std::fabs(r.derivativeTm - m.tm) <= r.derivativeHalfWidth) ++held;
    }
    EXPECT_GE(held, 8);
}

std::vector<double> Exponential(const std::vector<double>& t, double amplitude, double k,
                                double end, double noise, unsigned seed = 3) {
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0, noise);
    std::vector<double> y;
    for (double x : t) y.push_back(end + amplitude * std::exp(-k * (x - t.front())) + n(random));
    return y;
}

TEST(KineticsAnalysis, GivesBackTheRateOfAnExponentialAndRefusesAFlatTrace) {
    const auto t = Grid(0, 60, 5);
    const KineticsResult r = FitSingleExponential(t, Exponential(t, -0.4, 0.08, 0.7, 0.001));
    ASSERT_EQ(r.status, KineticsResult::Status::Found) << r.reason;
    EXPECT_NEAR(r.rate.value, 0.08, 3 * r.rate.halfWidth);
    EXPECT_NEAR(r.amplitude.value, -0.4, 3 * r.amplitude.halfWidth);
    EXPECT_NEAR(r.endValue.value, 0.7, 3 * r.endValue.halfWidth);
    EXPECT_NEAR(r.halfLife.value, std::log(2.0) / r.rate.value, 1e-12);
    EXPECT_NEAR(r.halfLife.halfWidth, r.rate.halfWidth * r.halfLife.value / r.rate.value, 1e-6);

    const KineticsResult flat = FitSingleExponential(t, Exponential(t, 0, 0.08, 0.7, 0.001));
    EXPECT_EQ(flat.status, KineticsResult::Status::None);
    EXPECT_TRUE(std::isnan(flat.rate.value));

    // Stopped after two scans: too few to fit; unmeasured scans are left out.
    std::vector<double> stopped = Exponential(t, -0.4, 0.08, 0.7, 0.001);
    for (size_t i = 2; i < stopped.size(); ++i) stopped[i] = NAN;
    EXPECT_EQ(FitSingleExponential(t, stopped).status, KineticsResult::Status::None);

    // Judged by the reading noise: a clean exponential fits, two changes at rates far apart
    // (which one exponential cannot follow) do not.
    EXPECT_EQ(FitSingleExponential(t, Exponential(t, -0.4, 0.08, 0.7, 0.001), 0.001).status,
              KineticsResult::Status::Found);
    std::vector<double> twoRates;
    for (double x : t)
        twoRates.push_back(0.3 + 0.2 * std::exp(-0.5 * x) + 0.2 * std::exp(-0.02 * x));
    const KineticsResult two = FitSingleExponential(t, twoRates, 0.001);
    EXPECT_EQ(two.status, KineticsResult::Status::LackOfFit) << two.reason << " " << two.rms;
}

// Two bands of equal strength exchanging over time cross where they are equal; a band that only
// grows crosses nowhere.
TEST(SpectraAnalysis, FindsTheIsosbesticPointAndTheDifferenceSpectra) {
    const auto wl = Grid(300, 500, 5);
    auto series = [&](bool exchange, double noise) {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> n(-noise, noise);
        std::vector<std::vector<double>> scans;
        for (double minutes : {0.0, 5.0, 10.0, 20.0, 40.0}) {
            const double left = std::exp(-minutes / 10);
            std::vector<double> s;
            for (double w : wl) {
                const double a = std::exp(-0.5 * std::pow((w - 370) / 25, 2));
                const double b = std::exp(-0.5 * std::pow((w - 430) / 25, 2));
                s.push_back(exchange ? left * a + (1 - left) * b : (2 - left) * a);
                s.back() += n(random);
            }
            scans.push_back(s);
        }
        return scans;
    };
    const SpectraResult r = AnalyzeSpectra(wl, series(true, 0.0002));
    ASSERT_EQ(r.isosbestic.size(), 1u);
    EXPECT_NEAR(r.isosbestic[0].wavelength, 400, 0.5);
    EXPECT_LE(r.isosbestic[0].spread, r.tolerance);
    // Uniform noise of ±0.0002: the estimate is within a factor of two of its deviation.
    EXPECT_GT(r.noise, 0.5 * 0.0002 / std::sqrt(3.0));
    EXPECT_LT(r.noise, 2.0 * 0.0002 / std::sqrt(3.0));
    ASSERT_EQ(r.difference.size(), 5u);
    EXPECT_EQ(r.difference[0][10], 0.0);
    EXPECT_NEAR(r.difference[4][14], series(true, 0.0002)[4][14] - series(true, 0.0002)[0][14],
                1e-15);

    EXPECT_TRUE(AnalyzeSpectra(wl, series(false, 0.0002)).isosbestic.empty());
    // Two scans always cross somewhere: that is no evidence of an isosbestic point.
    auto two = series(true, 0.0002);
    two.resize(2);
    EXPECT_TRUE(AnalyzeSpectra(wl, two).isosbestic.empty());
    // The largest change from the first to the last measured scan; an unmeasured last scan
    // does not count.
    EXPECT_EQ(BandMaximum({{0.1, 0.2, 0.3}, {0.1, 0.5, 0.25}, {NAN, NAN, NAN}}), 1);
    EXPECT_EQ(BandMaximum({{0.1, 0.2, 0.3}}), -1);
}

// The reasons that carry numbers (readings at the limit, the lack of fit's ratio, too few
// scans) read German on a German screen, their numbers kept in order with the decimal comma.
TEST(Reasons, WithNumbersAreSaidInTheUsersLanguage) {
    const auto t = Grid(20, 95, 1);
    std::vector<std::string> reasons;
    for (double from : {62.0, 80.0}) {
        std::vector<double> a = Melting(Melt{}, t);
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] >= from) a[i] = kPhotometricLimit;
        reasons.push_back(AnalyzeMelting(t, a, false).reason);
    }
    const std::string fewAndClipped =
        AnalyzeMelting({20, 21, 22, 23}, {0.5, 0.5, kPhotometricLimit, kPhotometricLimit}, false)
            .reason;
    reasons.push_back(fewAndClipped);
    const auto fine = Grid(20, 95, 0.5);
    std::vector<double> twoMelts = Melting(Melt{}, fine);
    for (size_t i = 0; i < fine.size(); ++i) twoMelts[i] += 0.05 / (1 + std::exp(80 - fine[i]));
    reasons.push_back(AnalyzeMelting(fine, twoMelts, false).reason);
    const auto times = Grid(0, 60, 5);
    std::vector<double> twoRates, stopped = Exponential(times, -0.4, 0.08, 0.7, 0.001);
    for (double x : times)
        twoRates.push_back(0.3 + 0.2 * std::exp(-0.5 * x) + 0.2 * std::exp(-0.02 * x));
    for (size_t i = 2; i < stopped.size(); ++i) stopped[i] = NAN;
    reasons.push_back(FitSingleExponential(times, twoRates, 0.001).reason);
    reasons.push_back(FitSingleExponential(times, stopped).reason);

    TextCatalogImpl german;
    german.LoadLanguage("de");
    const TextCatalogImpl english;
    const std::regex englishWords(R"(\b(the|reading|found|measured|few|lack|times|left)\b)");
    const auto numbers = [](const std::string& text) {
        std::string digits;
        const std::regex digitRun("[0-9]+");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), digitRun);
             it != std::sregex_iterator(); ++it)
            digits += it->str() + " ";
        return digits;
    };
    for (const std::string& reason : reasons) {
        SCOPED_TRACE(reason);
        ASSERT_TRUE(std::regex_search(reason, std::regex("[0-9]")));
        const std::string said = NumberedText::Say(german, reason, ',');
        EXPECT_FALSE(std::regex_search(said, englishWords)) << said;
        EXPECT_EQ(numbers(said), numbers(reason)) << said;
        EXPECT_EQ(NumberedText::Say(english, reason, ','), reason);
    }
    EXPECT_EQ(NumberedText::Say(german, fewAndClipped, ','),
              "zu wenige Messpunkte (2); 2 Messwert(e) an der photometrischen Grenze (5 A) "
              "ausgelassen");
    // Decimals take the comma; a sentence the catalogue lacks stays as it came.
    EXPECT_EQ(NumberedText::Say(german, "too few measured scans (2.5)", ','),
              "zu wenige gemessene Scans (2,5)");
    EXPECT_EQ(NumberedText::Say(german, "2.5 cats; too few measured scans (3)", ','),
              "2.5 cats; zu wenige gemessene Scans (3)");
    EXPECT_EQ(NumberedText::Key("ΔG37 at -1.5e-3 A, 2 scans"), "ΔG37 at %s A, %s scans");
}

}  // namespace
}  // namespace zuno::workbench::analysis
