// The molecularity models, the concentration series and the global kinetics on curves made by
// the simulator's own sample model at several truths, with seeded noise: the numbers come
// back, and their 95 % intervals hold the truth about 95 times in 100.

#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "workbench/analysis/ConcentrationSeries.h"
#include "workbench/analysis/GlobalKinetics.h"
#include "workbench/analysis/SeriesMelt.h"
#include "workbench/analysis/SpectraAnalysis.h"
#include "workbench/analysis/ThermodynamicFit.h"
#include "workbench/simulator/SampleModel.h"

namespace zuno::workbench::analysis {
namespace {

using Melt = SampleModel::Melt;
using Status = MeltingResult::Status;
constexpr double R = 8.314462618, kKelvin = 273.15;

std::vector<double> Grid(double from, double to, double step) {
    std::vector<double> x;
    for (int i = 0; from + i * step <= to + 1e-9; ++i) x.push_back(from + i * step);
    return x;
}

Molecularity ModelOf(Melt melt) {
    return melt == Melt::Duplex              ? Molecularity::Duplex
           : melt == Melt::SelfComplementary ? Molecularity::SelfComplementary
                                             : Molecularity::Monomolecular;
}

SampleModel::Truth Truth(Melt melt, double tm, double enthalpy) {
    SampleModel::Truth t;
    t.melt = melt;
    t.meltingPoint = tm;
    t.enthalpy = enthalpy;
    t.lowerSlope = 0.002;
    t.upperSlope = 0.001;
    return t;
}

// The 260 nm band of a sample at factor times the truth's concentration, long after its
// kinetics ended, over the grid with Gaussian noise.
std::vector<double> Curve(const SampleModel::Truth& truth, double factor,
                          const std::vector<double>& celsius, double noise, std::mt19937& random) {
    std::normal_distribution<double> draw(0, noise);
    std::vector<double> a;
    for (double t : celsius)
        a.push_back(SampleModel::Absorbance(truth, factor, 260, 1e4, t) + draw(random));
    return a;
}

// What the truth's melting entropy (J/(mol K)) is at the truth's concentration, written out
// from 1/Tm = (ΔS - R ln Ceff) / ΔH.
double TrueEntropy(const SampleModel::Truth& t) {
    const double ceff = t.melt == Melt::Duplex              ? t.concentration / 4
                        : t.melt == Melt::SelfComplementary ? t.concentration
                                                            : 1.0;
    return t.enthalpy * 1000 / (t.meltingPoint + kKelvin) + R * std::log(ceff);
}
double TrueFreeEnergy(const SampleModel::Truth& t) {
    return t.enthalpy - 310.15 * TrueEntropy(t) / 1000;
}

bool Holds(const Estimate& e, double truth) { return std::fabs(e.value - truth) <= e.halfWidth; }

TEST(ThermodynamicFit, EachModelGivesBackItsTruthAtTwoMeltingPointsAndTwoEnthalpies) {
    struct Case {
        Melt melt;
        double tm, enthalpy;
    };
    const auto grid = Grid(20, 95, 1);
    for (const Case c :
         {Case{Melt::Monomolecular, 50, 250}, Case{Melt::Monomolecular, 70, 450},
          Case{Melt::Duplex, 50, 450}, Case{Melt::Duplex, 70, 250},
          Case{Melt::SelfComplementary, 55, 300}, Case{Melt::SelfComplementary, 68, 500}}) {
        SCOPED_TRACE(std::string(SampleModel::MeltName(c.melt)) + " " + std::to_string(c.tm) + " " +
                     std::to_string(c.enthalpy));
        const SampleModel::Truth truth = Truth(c.melt, c.tm, c.enthalpy);
        std::mt19937 random(11);
        const ThermodynamicResult r =
            FitThermodynamics(grid, Curve(truth, 1, grid, 0.001, random), false, ModelOf(c.melt),
                              {}, truth.concentration);
        ASSERT_EQ(r.status, Status::Found) << r.reason;
        EXPECT_NEAR(r.tm.value, c.tm, 0.3);
        EXPECT_NEAR(r.enthalpy.value, c.enthalpy, 0.05 * c.enthalpy);
        EXPECT_NEAR(r.entropy.value, TrueEntropy(truth), 4 * r.entropy.halfWidth);
        EXPECT_NEAR(r.freeEnergy.value, TrueFreeEnergy(truth), 4 * r.freeEnergy.halfWidth);
        EXPECT_NEAR(r.parameters[3], 0.002, 0.0005);  // the sloping baselines are the truth's
        EXPECT_NEAR(r.parameters[5], 0.001, 0.0005);
    }
}

TEST(ThermodynamicFit, TheWrongMoleculeShowsInTheEnthalpyNotInTm) {
    // A duplex read as a monomolecular melt: Tm stays, ΔH comes out a third low, which is why
    // the user chooses the model.
    const auto grid = Grid(20, 95, 1);
    const SampleModel::Truth truth = Truth(Melt::Duplex, 60, 360);
    std::mt19937 random(3);
    const auto a = Curve(truth, 1, grid, 0.0005, random);
    const ThermodynamicResult mono =
        FitThermodynamics(grid, a, false, Molecularity::Monomolecular, {}, NAN);
    const ThermodynamicResult duplex =
        FitThermodynamics(grid, a, false, Molecularity::Duplex, {}, NAN);
    EXPECT_NEAR(mono.tm.value, 60, 0.6);
    EXPECT_LT(mono.enthalpy.value, 0.8 * 360);
    EXPECT_NEAR(duplex.enthalpy.value, 360, 0.05 * 360);
    // Without a concentration a duplex gives Tm and ΔH only; a monomolecular one needs none.
    EXPECT_TRUE(std::isnan(duplex.entropy.value));
    EXPECT_TRUE(std::isfinite(mono.entropy.value));
}

TEST(ThermodynamicFit, TheFitRangeKeepsOutWhatLiesBeyondIt) {
    // Above 85 °C the curve bends away (evaporation, a second transition): the range leaves it
    // out, and only then the fit finds the truth.
    const auto grid = Grid(20, 95, 1);
    const SampleModel::Truth truth = Truth(Melt::Duplex, 55, 350);
    std::mt19937 random(5);
    auto a = Curve(truth, 1, grid, 0.0005, random);
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i] > 85) a[i] += 0.005 * (grid[i] - 85);
    const ThermodynamicResult all =
        FitThermodynamics(grid, a, false, Molecularity::Duplex, {}, truth.concentration);
    const ThermodynamicResult inside =
        FitThermodynamics(grid, a, false, Molecularity::Duplex, {20, 85}, truth.concentration);
    EXPECT_EQ(inside.temperature.back(), 85);
    EXPECT_NEAR(inside.tm.value, 55, 0.3);
    EXPECT_NEAR(inside.enthalpy.value, 350, 0.05 * 350);
    EXPECT_GT(std::fabs(all.enthalpy.value - 350), std::fabs(inside.enthalpy.value - 350));

    // A range that leaves too little is said so, with no numbers.
    const ThermodynamicResult narrow =
        FitThermodynamics(grid, a, false, Molecularity::Duplex, {50, 54}, truth.concentration);
    EXPECT_EQ(narrow.status, Status::None);
    EXPECT_TRUE(std::isnan(narrow.tm.value));
}

TEST(ThermodynamicFit, IntervalsHoldTheTruthAtTheirStatedRate) {
    const auto grid = Grid(20, 95, 1);
    const SampleModel::Truth truth = Truth(Melt::Duplex, 60, 350);
    std::mt19937 random(2024);
    const int runs = 200;
    int tm = 0, enthalpy = 0, entropy = 0, energy = 0;
    for (int i = 0; i < runs; ++i) {
        const ThermodynamicResult r =
            FitThermodynamics(grid, Curve(truth, 1, grid, 0.003, random), false,
                              Molecularity::Duplex, {}, truth.concentration);
        ASSERT_NE(r.status, Status::None) << r.reason;
        tm += Holds(r.tm, truth.meltingPoint);
        enthalpy += Holds(r.enthalpy, truth.enthalpy);
        entropy += Holds(r.entropy, TrueEntropy(truth));
        energy += Holds(r.freeEnergy, TrueFreeEnergy(truth));
    }
    // 95 % of 200 is 190, give or take 3 for chance alone: more than 3 standard deviations
    // from it is a fault of the intervals.
    for (const int held : {tm, enthalpy, entropy, energy}) {
        EXPECT_GE(held, 180);
        EXPECT_LE(held, 199);
    }
}

// A series of curves at factors 1/8 .. 4 of the truth's concentration.
std::vector<SeriesCurve> Series(const SampleModel::Truth& truth, double noise,
                                std::mt19937& random) {
    const auto grid = Grid(20, 95, 1);
    std::vector<SeriesCurve> curves;
    for (double factor : {0.125, 0.25, 0.5, 1.0, 2.0, 4.0}) {
        const double ct = factor * truth.concentration;
        curves.push_back({"c" + std::to_string(factor), ct,
                          FitThermodynamics(grid, Curve(truth, factor, grid, noise, random), false,
                                            ModelOf(truth.melt), {}, ct)});
    }
    return curves;
}

TEST(ConcentrationSeries, BothMethodsGiveBackTheEnthalpyAndTheFreeEnergyOfEitherDuplex) {
    for (const SampleModel::Truth& truth :
         {Truth(Melt::Duplex, 58, 330), Truth(Melt::Duplex, 66, 480),
          Truth(Melt::SelfComplementary, 52, 280), Truth(Melt::SelfComplementary, 62, 420)}) {
        SCOPED_TRACE(std::string(SampleModel::MeltName(truth.melt)) + " " +
                     std::to_string(truth.meltingPoint));
        std::mt19937 random(17);
        const std::vector<SeriesCurve> curves = Series(truth, 0.0005, random);
        const SeriesResult s = AnalyzeConcentrationSeries(curves, ModelOf(truth.melt));
        for (const SeriesThermodynamics* r : {&s.vantHoff.result, &s.global.result}) {
            ASSERT_TRUE(r->found) << r->reason;
            EXPECT_NEAR(r->enthalpy.value, truth.enthalpy, 0.05 * truth.enthalpy);
            EXPECT_NEAR(r->freeEnergy.value, TrueFreeEnergy(truth), 0.3);
            EXPECT_NEAR(r->entropy.value, TrueEntropy(truth), 4 * r->entropy.halfWidth);
        }
        // Each curve's Tm from the shared parameters is where the truth puts it.
        ASSERT_EQ(s.global.tm.size(), curves.size());
        EXPECT_NEAR(s.global.tm[0].value, SampleModel::MeltingPoint(truth, 0.125), 0.1);
        EXPECT_NEAR(s.global.tm[5].value, SampleModel::MeltingPoint(truth, 4.0), 0.1);
        // The plot's line runs through its points: Tm rises with the concentration.
        EXPECT_LT(s.vantHoff.slope, 0);
        EXPECT_NEAR(s.vantHoff.line[3], s.vantHoff.inverseTm[3], 2e-6);
    }
}

TEST(ConcentrationSeries, IntervalsOfBothMethodsHoldTheTruthAtTheirStatedRate) {
    const SampleModel::Truth truth = Truth(Melt::Duplex, 60, 380);
    std::mt19937 random(99);
    const int runs = 120;
    int vantHoffH = 0, vantHoffG = 0, globalH = 0, globalG = 0;
    for (int i = 0; i < runs; ++i) {
        const SeriesResult s =
            AnalyzeConcentrationSeries(Series(truth, 0.003, random), Molecularity::Duplex);
        ASSERT_TRUE(s.vantHoff.result.found && s.global.result.found);
        vantHoffH += Holds(s.vantHoff.result.enthalpy, truth.enthalpy);
        vantHoffG += Holds(s.vantHoff.result.freeEnergy, TrueFreeEnergy(truth));
        globalH += Holds(s.global.result.enthalpy, truth.enthalpy);
        globalG += Holds(s.global.result.freeEnergy, TrueFreeEnergy(truth));
    }
    // 95 % of 120 is 114, chance alone moves it by about 2.4.
    for (const int held : {vantHoffH, vantHoffG, globalH, globalG}) {
        EXPECT_GE(held, 106);
        EXPECT_LE(held, 119);
    }
}

TEST(ConcentrationSeries, RefusesAMonomolecularModelAndTooFewConcentrations) {
    const SampleModel::Truth truth = Truth(Melt::Duplex, 60, 380);
    std::mt19937 random(1);
    std::vector<SeriesCurve> curves = Series(truth, 0.001, random);
    EXPECT_FALSE(
        AnalyzeConcentrationSeries(curves, Molecularity::Monomolecular).vantHoff.result.found);
    std::vector<SeriesCurve> one = curves;
    for (SeriesCurve& c : one) c.concentration = 1e-6;  // all at one concentration
    const SeriesResult s = AnalyzeConcentrationSeries(one, Molecularity::Duplex);
    EXPECT_FALSE(s.vantHoff.result.found);
    EXPECT_FALSE(s.global.result.found);
    EXPECT_NE(s.global.result.reason.find("2 or more concentrations"), std::string::npos);
    curves.resize(2);
    EXPECT_FALSE(AnalyzeConcentrationSeries(curves, Molecularity::Duplex).global.result.found);
}

// The spectra of the simulated conversion over 300..600 nm at the given scan times (min).
std::vector<std::vector<double>> Spectra(const SampleModel::Truth& truth,
                                         const std::vector<double>& wavelengths,
                                         const std::vector<double>& minutes, double noise,
                                         std::mt19937& random) {
    std::normal_distribution<double> draw(0, noise);
    std::vector<std::vector<double>> scans;
    for (double t : minutes) {
        scans.emplace_back();
        for (double wl : wavelengths)
            scans.back().push_back(SampleModel::Absorbance(truth, 1, wl, t, 25) + draw(random));
    }
    return scans;
}

TEST(GlobalKinetics, OneRateFromEveryWavelengthWithinTwoPercent) {
    const auto wavelengths = Grid(300, 600, 1);
    for (const double rate : {0.03, 0.1, 0.4}) {
        SCOPED_TRACE(rate);
        SampleModel::Truth truth;
        truth.rate = rate;
        truth.productBand = 450;
        truth.isosbestic = 400;
        std::mt19937 random(8);
        // Scans over about three lifetimes.
        const auto minutes = Grid(0, 3.0 / rate, 0.3 / rate);
        const GlobalKineticsResult g = FitGlobalKinetics(
            minutes, Spectra(truth, wavelengths, minutes, 0.0002, random), 0.0002);
        ASSERT_TRUE(g.found) << g.reason;
        EXPECT_NEAR(g.rate.value, rate, 0.02 * rate);
        EXPECT_NEAR(g.rate.value, rate, 4 * g.rate.halfWidth);
        EXPECT_EQ(g.components, 2);  // the spectrum it starts from and the one it turns into
    }
}

// The singular values of the scans x wavelengths matrix and, for each left singular vector u,
// s u, by a full decomposition (the tall way round, as the library needs).
struct FullDecomposition {
    std::vector<double> values;
    std::vector<std::vector<double>> courses;
};
FullDecomposition Decompose(const std::vector<std::vector<double>>& scans) {
    const size_t m = scans.size(), n = scans[0].size();
    const bool tall = m >= n;
    const size_t rows = tall ? m : n, cols = tall ? n : m;
    gsl_matrix* a = gsl_matrix_alloc(rows, cols);
    gsl_matrix* v = gsl_matrix_alloc(cols, cols);
    gsl_vector* s = gsl_vector_alloc(cols);
    gsl_vector* work = gsl_vector_alloc(cols);
    for (size_t j = 0; j < m; ++j)
        for (size_t i = 0; i < n; ++i) gsl_matrix_set(a, tall ? j : i, tall ? i : j, scans[j][i]);
    EXPECT_EQ(gsl_linalg_SV_decomp(a, v, s, work), 0);
    FullDecomposition d;
    for (size_t c = 0; c < cols; ++c) {
        d.values.push_back(gsl_vector_get(s, c));
        std::vector<double> course(m);
        for (size_t j = 0; j < m; ++j)
            course[j] =
                d.values.back() * (tall ? gsl_matrix_get(a, j, c) : gsl_matrix_get(v, j, c));
        d.courses.push_back(std::move(course));
    }
    gsl_vector_free(work);
    gsl_vector_free(s);
    gsl_matrix_free(v);
    gsl_matrix_free(a);
    return d;
}

TEST(GlobalKinetics, ComponentsAgreeWithAFullDecompositionForEitherShape) {
    struct Case {
        const char* shape;
        double wavelengthStep, minuteStep;
    };
    // A day of scans has more scans than wavelengths; a short series the other way round.
    for (const Case c : {Case{"more wavelengths than scans", 2, 3},
                         Case{"more scans than wavelengths", 20, 0.5}}) {
        SCOPED_TRACE(c.shape);
        const auto wavelengths = Grid(300, 600, c.wavelengthStep);
        const auto minutes = Grid(0, 30, c.minuteStep);
        SampleModel::Truth truth;
        std::mt19937 random(5);
        const auto scans = Spectra(truth, wavelengths, minutes, 0.0005, random);
        const GlobalKineticsResult g = FitGlobalKinetics(minutes, scans, 0.0005);
        ASSERT_TRUE(g.found) << g.reason;
        EXPECT_NEAR(g.rate.value, truth.rate, 0.05 * truth.rate);
        const FullDecomposition full = Decompose(scans);
        ASSERT_EQ(g.singularValues.size(), full.values.size());
        const double largest = full.values[0];
        for (size_t k = 0; k < full.values.size(); ++k) {
            // Those of the components to a few units of the last place, the rest to the
            // precision a product of the matrix with itself leaves them.
            const double within = k < 3 ? 1e-12 * largest : 1e-7 * largest;
            EXPECT_NEAR(g.singularValues[k], full.values[k], within) << k;
        }
        ASSERT_EQ(g.courses.size(), static_cast<size_t>(g.components));
        for (size_t k = 0; k < g.courses.size(); ++k) {
            // A singular vector's sign is free.
            double dot = 0;
            for (size_t j = 0; j < minutes.size(); ++j) dot += g.courses[k][j] * full.courses[k][j];
            const double sign = dot < 0 ? -1 : 1;
            for (size_t j = 0; j < minutes.size(); ++j)
                EXPECT_NEAR(g.courses[k][j], sign * full.courses[k][j], 1e-9 * largest)
                    << k << " " << j;
        }
    }
}

TEST(GlobalKinetics, AWavelengthUnmeasuredInOneScanIsLeftOutOfAll) {
    const auto wavelengths = Grid(300, 600, 2);
    const auto minutes = Grid(0, 30, 3);
    SampleModel::Truth truth;
    std::mt19937 random(12);
    auto scans = Spectra(truth, wavelengths, minutes, 0.0005, random);
    auto without = scans;
    for (auto& scan : without) scan.erase(scan.begin() + 40);
    scans[3][40] = NAN;
    const GlobalKineticsResult gapped = FitGlobalKinetics(minutes, scans, 0.0005);
    const GlobalKineticsResult reduced = FitGlobalKinetics(minutes, without, 0.0005);
    ASSERT_TRUE(gapped.found) << gapped.reason;
    EXPECT_EQ(gapped.components, reduced.components);
    EXPECT_EQ(gapped.singularValues, reduced.singularValues);
    EXPECT_EQ(gapped.rate.value, reduced.rate.value);
    EXPECT_NEAR(gapped.rate.value, truth.rate, 0.05 * truth.rate);
}

TEST(GlobalKinetics, IntervalsHoldTheTruthAndAFlatSeriesHasNoRate) {
    const auto wavelengths = Grid(300, 600, 2);
    const auto minutes = Grid(0, 30, 5);
    SampleModel::Truth truth;
    std::mt19937 random(31);
    int held = 0;
    const int runs = 100;
    for (int i = 0; i < runs; ++i) {
        const GlobalKineticsResult g =
            FitGlobalKinetics(minutes, Spectra(truth, wavelengths, minutes, 0.003, random), 0.003);
        ASSERT_TRUE(g.found) << g.reason;
        held += Holds(g.rate, truth.rate);
    }
    EXPECT_GE(held, 87);
    EXPECT_LE(held, 100);

    truth.rate = 1e-9;  // nothing happens within the series
    const GlobalKineticsResult flat =
        FitGlobalKinetics(minutes, Spectra(truth, wavelengths, minutes, 0.0002, random), 0.0002);
    EXPECT_FALSE(flat.found);
    EXPECT_FALSE(flat.reason.empty());
}

TEST(SimulatedSample, TheIsosbesticPointAndTheProductBandAreTheTruths) {
    const auto wavelengths = Grid(300, 600, 1);
    SampleModel::Truth truth;
    truth.isosbestic = 410;
    truth.productBand = 470;
    std::mt19937 random(4);
    const SpectraResult s =
        AnalyzeSpectra(wavelengths, Spectra(truth, wavelengths, Grid(0, 30, 5), 0.0002, random));
    ASSERT_FALSE(s.isosbestic.empty());
    EXPECT_NEAR(s.isosbestic.front().wavelength, 410, 1.0);
}

TEST(SeriesMelt, TheMeltOfScansOverTemperatureAtTheLargestChange) {
    // Scans over 240..320 nm at 20..90 °C: the 260 nm band is where they change most.
    const auto wavelengths = Grid(240, 320, 2);
    const auto celsius = Grid(20, 90, 2);
    const SampleModel::Truth truth = Truth(Melt::SelfComplementary, 57, 400);
    std::mt19937 random(6);
    std::normal_distribution<double> draw(0, 0.0005);
    std::vector<std::vector<double>> scans;
    for (double t : celsius) {
        scans.emplace_back();
        for (double wl : wavelengths)
            scans.back().push_back(SampleModel::Absorbance(truth, 1, wl, 1e4, t) + draw(random));
    }
    const SeriesMeltResult r =
        MeltOfSeries(celsius, scans, -1, Molecularity::SelfComplementary, {}, truth.concentration);
    EXPECT_TRUE(r.bandMaximum);
    EXPECT_EQ(wavelengths[static_cast<size_t>(r.point)], 260);
    ASSERT_NE(r.melt.status, Status::None) << r.melt.reason;
    EXPECT_NEAR(r.melt.tm.value, 57, 0.3);
    EXPECT_NEAR(r.melt.enthalpy.value, 400, 0.05 * 400);
    EXPECT_NEAR(r.melt.freeEnergy.value, TrueFreeEnergy(truth), 4 * r.melt.freeEnergy.halfWidth);
}

}  // namespace
}  // namespace zuno::workbench::analysis
