#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "workbench/analysis/ThermodynamicFit.h"

namespace zuno::workbench::analysis {

// One curve of a concentration series: its name, total strand concentration (mol/L) and its
// own fit (which gives the points, Tm, and the start of the global fit).
struct SeriesCurve {
    std::string name;
    double concentration = NAN;
    ThermodynamicResult fit;
};

// ΔH, ΔS and ΔG(37 °C) of the melting from a series, with 95 % intervals.
struct SeriesThermodynamics {
    bool found = false;
    std::string reason;   // why nothing was found
    Estimate enthalpy;    // kJ/mol
    Estimate entropy;     // J/(mol K)
    Estimate freeEnergy;  // kJ/mol at 37 °C
};

// The van 't Hoff plot: 1/Tm (1/K) over ln Ct of the curves used, with the straight line
// 1/Tm = ΔS/ΔH - (R/ΔH) ln Ceff (Ceff = Ct/4 for a duplex of two strands, Ct for a
// self-complementary one) fitted by least squares.
struct VantHoffPlot {
    SeriesThermodynamics result;
    std::vector<std::string> names;
    std::vector<double> lnConcentration, inverseTm, line;  // line: the fit at each point
    double intercept = NAN, slope = NAN;                   // of 1/Tm over ln Ct
};

// Every curve at once, sharing ΔH and ΔS, each keeping its own baselines.
struct GlobalMeltFit {
    SeriesThermodynamics result;
    std::vector<std::string> names;
    std::vector<Estimate> tm;                 // °C, each curve's, from the shared ΔH and ΔS
    std::vector<std::vector<double>> fitted;  // per curve, at its points
    double rms = NAN;
    FitResult fit;
};

struct SeriesResult {
    Molecularity model = Molecularity::Duplex;
    VantHoffPlot vantHoff;
    GlobalMeltFit global;
};

// The series' evaluation by both methods. A curve takes part when its fit found a transition
// (ok, wide or incomplete) and its concentration is a positive number; the series needs three
// such curves at two or more concentrations, and a bimolecular model.
SeriesResult AnalyzeConcentrationSeries(const std::vector<SeriesCurve>& curves, Molecularity model);

}  // namespace zuno::workbench::analysis
