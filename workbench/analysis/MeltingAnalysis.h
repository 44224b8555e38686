#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "workbench/analysis/NonlinearFit.h"

namespace zuno::workbench::analysis {

// A value with the half width of its 95 % confidence interval.
struct Estimate {
    double value = NAN;
    double halfWidth = NAN;
};

// What a melting curve gives. status says how far to trust it:
//  Found       the transition lies well inside the measured range and Tm is narrowly bounded;
//  Wide        a transition is there but Tm or the enthalpy is only loosely bounded;
//  Incomplete  the curve does not reach past the transition on both sides (an aborted run);
//  None        no transition found: no numbers are given;
//  LackOfFit   the fit leaves far more than the curve's own noise: the model does not hold;
//  AtLimit     readings at the photometric limit were left out (none in the transition; with
//              any there, no numbers are given).
struct MeltingResult {
    enum class Status { Found, Wide, Incomplete, None, LackOfFit, AtLimit };
    Status status = Status::None;
    std::string reason;  // for every status but Found

    // The measured points used (°C, absorbance; %T already converted).
    std::vector<double> temperature, absorbance;
    // The first derivative of the Savitzky–Golay smoothed curve, and the window (points).
    std::vector<double> derivative;
    int window = 0;
    double derivativeTm = NAN;  // °C, where |dA/dT| is largest
    // The 95 % half width of derivativeTm (from the curve's noise, and the window's bias), and
    // whether it disagrees with the fit's Tm beyond both intervals.
    double derivativeHalfWidth = NAN;
    bool derivativeDisagrees = false;
    double noise = NAN;  // A, the curve's own reading noise, from its second differences
    int atLimit = 0;     // readings at the photometric limit, left out

    // The two-state fit: A = L(T) (1 - f) + U(T) f with sloping baselines L, U (A and A/°C at
    // the reference temperature) and f the fraction of the van 't Hoff equilibrium.
    Estimate tm;              // °C
    Estimate enthalpy;        // kJ/mol
    Estimate lowerIntercept;  // A at referenceTemperature
    Estimate lowerSlope;      // A/°C
    Estimate upperIntercept;
    Estimate upperSlope;
    Estimate hyperchromicity;  // percent, (U - L) / L at Tm
    double referenceTemperature = 0;
    double rms = NAN;                       // A, residual of the fit
    std::vector<double> fitted, residuals;  // at the points used; no fit when None
    FitResult fit;
};

inline constexpr double kGasConstant = 8.314462618;  // J/(mol K)
inline constexpr double kPhotometricLimit = 5.0;     // A: readings there are clipped, not measured
inline constexpr double kKelvinOffset = 273.15;

// The two-state model with parameters {Tm °C, ΔH kJ/mol, aL, bL, aU, bU} and the baselines
// taken about reference °C.
double TwoStateAbsorbance(double celsius, const std::vector<double>& p, double reference);

// Absorbance from percent transmission: A = 2 - log10(%T); 0 %T and below is not a number.
double AbsorbanceOfPercentT(double percent);

// Evaluates one melting curve: temperatures in °C, ordinate values (NaN where unmeasured).
MeltingResult AnalyzeMelting(const std::vector<double>& celsius, const std::vector<double>& values,
                             bool percentTransmission);

const char* StatusText(MeltingResult::Status status);

}  // namespace zuno::workbench::analysis
