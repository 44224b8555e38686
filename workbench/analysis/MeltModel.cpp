/*
 * Evaluates two-state melting curves and converts between their thermodynamic quantities.
 * MeltAbsorbance mixes two baselines by the share MeltedFraction gives; MeltingEntropy and
 * MeltingPointAt undo each other for the same enthalpy and Ct, both going through
 * EffectiveConcentration. The functions share no state.
 */
#include "workbench/analysis/MeltModel.h"

#include <cmath>

#include "workbench/analysis/MeltingAnalysis.h"

namespace zuno::workbench::analysis {

const char* MolecularityName(Molecularity m) {
    switch (m) {
        case Molecularity::Monomolecular:
            return "mono";
        case Molecularity::Duplex:
            return "duplex";
        case Molecularity::SelfComplementary:
            return "self";
    }
    return "mono";
}

// Compares with MolecularityName's own spellings, case included, so the two cannot drift apart; a
// new enumerator must join this list too. m is left untouched on failure.
bool ParseMolecularity(const std::string& name, Molecularity& m) {
    for (Molecularity c :
         {Molecularity::Monomolecular, Molecularity::Duplex, Molecularity::SelfComplementary})
        if (name == MolecularityName(c)) {
            m = c;
            return true;
        }
    return false;
}

double MeltedFraction(Molecularity m, double celsius, double tm, double enthalpy) {
    const double x = enthalpy * 1000.0 / kGasConstant *
                     (1.0 / (tm + kKelvinOffset) - 1.0 / (celsius + kKelvinOffset));
    if (m == Molecularity::Monomolecular)
        return x >= 0 ? 1.0 / (1.0 + std::exp(-x)) : std::exp(x) / (1.0 + std::exp(x));
    // K / Ct at T is q = e^x / 2 for both duplexes, and f solves f² + q f - q = 0; the root is
    // taken in the form that stays exact for small and for large q.
    if (x > 700) return 1.0;
    if (x < -700) return 0.0;
    const double q = 0.5 * std::exp(x);
    // At Tm, x = 0 gives q = 0.5, the root is 3 and f = 2 / 4 = 0.5.
    return 2.0 / (1.0 + std::sqrt(1.0 + 4.0 / q));
}

double MeltAbsorbance(Molecularity m, double celsius, const std::vector<double>& p,
                      double reference) {
    // p must hold six values; its size is not checked.
    const double f = MeltedFraction(m, celsius, p[0], p[1]);
    const double dt = celsius - reference;
    return (p[2] + p[3] * dt) * (1.0 - f) + (p[4] + p[5] * dt) * f;
}

double EffectiveConcentration(Molecularity m, double ct) {
    switch (m) {
        case Molecularity::Monomolecular:
            return 1.0;
        case Molecularity::Duplex:
            // K = f² Ct / (2 (1 - f)) at f = 1/2 is Ct / 4.
            return ct / 4.0;
        case Molecularity::SelfComplementary:
            return ct;
    }
    return 1.0;
}

double MeltingEntropy(Molecularity m, double tm, double enthalpy, double ct) {
    const double c = EffectiveConcentration(m, ct);
    // The negated test also catches a NaN Ct.
    if (!(c > 0) || !std::isfinite(c)) return NAN;
    return enthalpy * 1000.0 / (tm + kKelvinOffset) + kGasConstant * std::log(c);
}

double FreeEnergy37(double enthalpy, double entropy) {
    // Entropy is in J, hence the 1000: 300 kJ/mol and 900 J/(mol K) give about 20.9 kJ/mol.
    return enthalpy - kBodyTemperature * entropy / 1000.0;
}

double MeltingPointAt(Molecularity m, double enthalpy, double entropy, double ct) {
    const double c = EffectiveConcentration(m, ct);
    if (!(c > 0)) return NAN;
    return enthalpy * 1000.0 / (entropy - kGasConstant * std::log(c)) - kKelvinOffset;
}

}  // namespace zuno::workbench::analysis
