#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "workbench/analysis/MeltingAnalysis.h"

namespace zuno::workbench::analysis {

// One rate constant for the whole series: the matrix of absorbances (scans x wavelengths) is
// split by singular value decomposition, and the time courses of the components that stand
// above the noise are fitted together by c_j + a_j exp(-k (t - t0)) with one k.
struct GlobalKineticsResult {
    bool found = false;
    std::string reason;
    std::vector<double> singularValues;  // all of them, largest first
    int components = 0;                  // how many were fitted
    double noiseLevel = NAN;             // the singular value that noise alone would reach
    Estimate rate;                       // per time unit of the scans
    Estimate halfLife;
    double rms = NAN;                                  // of the components' fit (A)
    std::vector<double> time;                          // of the scans used
    std::vector<std::vector<double>> courses, fitted;  // per component, over time
    FitResult fit;
};

// times: the scans' times; scans[scan][point] in absorbance (NaN unmeasured: a wavelength
// unmeasured in any scan used is left out, a scan without values ends the series); noise: the
// standard deviation of one reading. Needs four scans and two wavelengths.
GlobalKineticsResult FitGlobalKinetics(const std::vector<double>& times,
                                       const std::vector<std::vector<double>>& scans, double noise);

}  // namespace zuno::workbench::analysis
