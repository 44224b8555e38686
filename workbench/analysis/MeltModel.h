#pragma once

#include <string>
#include <vector>

namespace zuno::workbench::analysis {

// The molecularity of a melting transition, as the user chooses it for the fits:
//  Monomolecular      one strand (a hairpin, a protein): K = f / (1 - f);
//  Duplex             two different strands at Ct/2 each: K = f² Ct / (2 (1 - f));
//  SelfComplementary  one strand pairing with itself, Ct in strands: K = 2 f² Ct / (1 - f).
// K is the dissociation constant, f the fraction melted (single strands).
enum class Molecularity { Monomolecular, Duplex, SelfComplementary };

// "mono", "duplex", "self" (and back); false for another name.
const char* MolecularityName(Molecularity m);
bool ParseMolecularity(const std::string& name, Molecularity& m);

// The fraction melted at celsius for a transition of melting point tm (°C, the curve's own) and
// van 't Hoff enthalpy (kJ/mol of the melting). Written so that it neither overflows nor loses
// precision far from Tm. For both duplexes it does not depend on Ct once Tm is the curve's.
double MeltedFraction(Molecularity m, double celsius, double tm, double enthalpy);

// The curve with sloping baselines: p = {Tm °C, ΔH kJ/mol, aL, bL, aU, bU}, the baselines
// L = aL + bL (T - reference) and U = aU + bU (T - reference), A = L (1 - f) + U f.
double MeltAbsorbance(Molecularity m, double celsius, const std::vector<double>& p,
                      double reference);

// The concentration that enters the equilibrium at Tm: 1 (mono), Ct / 4, Ct (mol/L).
double EffectiveConcentration(Molecularity m, double ct);

// The melting entropy (J/(mol K)) from Tm (°C), ΔH (kJ/mol) and Ct (mol/L, not used by the
// monomolecular model): ΔS = ΔH / Tm + R ln(Ceff). NaN when a duplex has no valid Ct.
double MeltingEntropy(Molecularity m, double tm, double enthalpy, double ct);

// ΔG at 37 °C (kJ/mol) of the melting: ΔH - 310.15 K ΔS.
double FreeEnergy37(double enthalpy, double entropy);

// Tm (°C) of a transition of ΔH (kJ/mol) and ΔS (J/(mol K)) at Ct:
// 1/Tm = (ΔS - R ln Ceff) / ΔH.
double MeltingPointAt(Molecularity m, double enthalpy, double entropy, double ct);

inline constexpr double kBodyTemperature = 310.15;  // K, where ΔG is quoted

}  // namespace zuno::workbench::analysis
