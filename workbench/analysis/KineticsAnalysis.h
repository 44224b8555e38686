#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "workbench/analysis/MeltingAnalysis.h"

namespace zuno::workbench::analysis {

// A single-exponential fit of absorbance over time at one wavelength:
// A(t) = end + amplitude exp(-k (t - t0)), t0 the first time measured.
struct KineticsResult {
    enum class Status { Found, Wide, None, LackOfFit };
    Status status = Status::None;
    std::string reason;
    double wavelength = NAN;                                  // nm
    bool bandMaximum = false;                                 // the wavelength was found, not named
    std::vector<double> time, absorbance, fitted, residuals;  // no fit when None
    Estimate amplitude;  // A, the trace at t0 less its end value (negative for a rise)
    Estimate rate;       // per time unit
    Estimate halfLife;   // time unit
    Estimate endValue;   // A
    double rms = NAN;
    FitResult fit;
};

// Fits the trace; times in any unit (the rate is per that unit), values NaN where unmeasured.
// With the noise of one reading (A) the fit is judged by what it leaves against it: far more is
// a lack of fit.
KineticsResult FitSingleExponential(const std::vector<double>& time,
                                    const std::vector<double>& values, double noise = NAN);

// The point of the series with the largest change between the first and the last scan (the
// band maximum of the difference spectrum): its index into the wavelengths, or -1.
int BandMaximum(const std::vector<std::vector<double>>& scans);

const char* StatusText(KineticsResult::Status status);

}  // namespace zuno::workbench::analysis
