/*
 * Fits a melting curve in two stages. AnalyzeMelting first evaluates the points inside the range;
 * a model other than the monomolecular one is then fitted by least squares from the parameters
 * found there. A curve the first stage rejects skips the second and returns with its status and
 * reason. Entropy and free energy are derived last, from the fitted Tm and enthalpy, so r.model
 * and r.fit must be set before AddEntropyAndFreeEnergy runs.
 */
#include "workbench/analysis/ThermodynamicFit.h"

#include <algorithm>

namespace zuno::workbench::analysis {
namespace {

constexpr double kWideTm = 1.0;        // °C, as the two-state evaluation bounds Tm
constexpr double kWideEnthalpy = 0.2;  // relative, as it bounds ΔH
// A duplex's fraction rises at Tm with 1/6 of x per unit where a monomolecular one rises
// with 1/4: the same curve needs 1.5 times the enthalpy.
constexpr double kDuplexEnthalpyStart = 1.5;

}  // namespace

void AddEntropyAndFreeEnergy(ThermodynamicResult& r, double ct) {
    r.concentration = ct;
    const Molecularity m = r.model;
    const auto entropy = [m, ct](const std::vector<double>& q) {
        return MeltingEntropy(m, q[0], q[1], ct);
    };
    const auto energy = [entropy](const std::vector<double>& q) {
        return FreeEnergy37(q[1], entropy(q));
    };
    // The size check comes first because both functions read q[0] and q[1]. Without a finite
    // entropy, both estimates stay as they were.
    if (r.fit.parameters.size() < 2 || !std::isfinite(entropy(r.fit.parameters))) return;
    r.entropy = {entropy(r.fit.parameters), DerivedHalfWidth(r.fit, entropy)};
    r.freeEnergy = {energy(r.fit.parameters), DerivedHalfWidth(r.fit, energy)};
}

ThermodynamicResult FitThermodynamics(const std::vector<double>& celsius,
                                      const std::vector<double>& values, bool percentTransmission,
                                      Molecularity model, const FitRange& range, double ct) {
    ThermodynamicResult r;
    r.model = model;
    r.concentration = ct;
    std::vector<double> t, v;
    // An open limit excludes nothing, and unmeasured values are passed on to AnalyzeMelting as
    // NaN.
    for (size_t i = 0; i < std::min(celsius.size(), values.size()); ++i)
        if (range.Contains(celsius[i])) {
            t.push_back(celsius[i]);
            v.push_back(values[i]);
        }
    r.start = AnalyzeMelting(t, v, percentTransmission);
    const MeltingResult& mono = r.start;
    r.temperature = mono.temperature;
    r.absorbance = mono.absorbance;
    r.reference = mono.referenceTemperature;
    r.status = mono.status;
    r.reason = mono.reason;
    if (mono.status == MeltingResult::Status::None) return r;

    if (model == Molecularity::Monomolecular) {
        r.fit = mono.fit;
    } else {
        std::vector<double> start = mono.fit.parameters;
        // Only the enthalpy is rescaled: 200 kJ/mol starts the fit at 300, while Tm and the
        // baselines start unchanged.
        start[1] *= kDuplexEnthalpyStart;
        // The starting baselines are expressed about this temperature, so the fit and the fitted
        // curve below must use the same one.
        const double reference = r.reference;
        const Model curve = [model, reference](double x, const std::vector<double>& p) {
            return MeltAbsorbance(model, x, p, reference);
        };
        r.fit = FitLeastSquares(curve, r.temperature, r.absorbance, start);
        const std::vector<double>& p = r.fit.parameters;
        // The negated comparisons also reject NaN. Tm must lie strictly between the first and last
        // temperature used.
        if (!r.fit.converged || !(p[1] > 0) || !(p[0] > r.temperature.front()) ||
            !(p[0] < r.temperature.back())) {
            r.status = MeltingResult::Status::None;
            r.reason = "no transition found: the " + std::string(MolecularityName(model)) +
                       " model " +
                       (r.fit.converged ? "puts Tm outside the measured range"
                                        : "does not fit: " + r.fit.problem);
            return r;
        }
    }
    const FitResult& fit = r.fit;
    r.parameters = fit.parameters;
    r.rms = fit.rms;
    r.residuals = fit.residuals;
    for (double x : r.temperature)
        r.fitted.push_back(MeltAbsorbance(model, x, fit.parameters, r.reference));
    r.tm = {fit.Parameter(0), fit.HalfWidth(0)};
    r.enthalpy = {fit.Parameter(1), fit.HalfWidth(1)};
    AddEntropyAndFreeEnergy(r, ct);
    // The data's own limits (a baseline not reached) stay; the bounds are the model's.
    if (r.status != MeltingResult::Status::Incomplete) {
        // The enthalpy bound is relative: at 300 kJ/mol, a half width above 60 counts as wide.
        const bool wide =
            r.tm.halfWidth > kWideTm || r.enthalpy.halfWidth > kWideEnthalpy * r.enthalpy.value;
        r.status = wide ? MeltingResult::Status::Wide : MeltingResult::Status::Found;
        r.reason = wide ? "Tm or the enthalpy is only loosely bounded by the data" : "";
    }
    return r;
}

}  // namespace zuno::workbench::analysis
