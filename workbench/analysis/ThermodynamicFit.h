#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "workbench/analysis/MeltModel.h"
#include "workbench/analysis/MeltingAnalysis.h"

namespace zuno::workbench::analysis {

// The temperatures a fit may use (°C, both ends included); NaN leaves that side open.
struct FitRange {
    double low = NAN, high = NAN;
    bool Contains(double celsius) const { return !(celsius < low) && !(celsius > high); }
    bool Restricts() const { return std::isfinite(low) || std::isfinite(high); }
};

// One melting curve fitted with the chosen molecularity: Tm, the van 't Hoff ΔH, and from them
// with the curve's total strand concentration ΔS and ΔG(37 °C), each with its 95 % interval.
// The status says, as for the two-state evaluation, how far the numbers can be trusted.
struct ThermodynamicResult {
    Molecularity model = Molecularity::Monomolecular;
    MeltingResult::Status status = MeltingResult::Status::None;
    std::string reason;
    double concentration = NAN;  // mol/L of strands the curve was given (NaN: none)
    // The points used (inside the range, absorbance) with the fitted curve and residuals.
    std::vector<double> temperature, absorbance, fitted, residuals;
    Estimate tm;          // °C
    Estimate enthalpy;    // kJ/mol of the melting
    Estimate entropy;     // J/(mol K); NaN for a duplex without its concentration
    Estimate freeEnergy;  // kJ/mol at 37 °C
    // {Tm, ΔH, aL, bL, aU, bU} with the baselines about reference (°C).
    std::vector<double> parameters;
    double reference = 0;
    double rms = NAN;
    FitResult fit;
    MeltingResult start;  // the monomolecular two-state evaluation the fit starts from
};

// Fits one curve (temperatures in °C, ordinate values, NaN where unmeasured; %T is converted)
// over the range with the model. ct is the curve's total strand concentration in mol/L, NaN
// when unknown (then a duplex gives Tm and ΔH only).
ThermodynamicResult FitThermodynamics(const std::vector<double>& celsius,
                                      const std::vector<double>& values, bool percentTransmission,
                                      Molecularity model, const FitRange& range, double ct);

// ΔS and ΔG(37 °C) with their intervals from a fit whose first two parameters are Tm (°C) and
// ΔH (kJ/mol), at the concentration ct; both NaN when the model needs a concentration and ct
// is not a positive number.
void AddEntropyAndFreeEnergy(ThermodynamicResult& r, double ct);

}  // namespace zuno::workbench::analysis
