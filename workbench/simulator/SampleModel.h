#pragma once

#include <string>

namespace zuno::workbench {

// What the simulated cuvette holds, per unit of the simulation factor: a nucleic-acid-like band
// at 260 nm that gains about 30 % when the sample melts (a sigmoid around 65 °C), a reactant
// band at 350 nm that converts into a product band at 420 nm with a 10 min time constant
// (both bands equally strong, so the spectra cross at an isosbestic point near 385 nm), and a
// weak scattering tail towards the UV.
namespace SampleModel {

inline constexpr double kMeltingPoint = 65.0;     // °C
inline constexpr double kKineticsMinutes = 10.0;  // time constant of the conversion
inline constexpr double kIsosbestic = 385.0;      // nm, where reactant and product are equal

// How the sample melts. Logistic is a sigmoid in °C of a fixed width; the others are two-state
// equilibria of the van 't Hoff enthalpy: one strand folding on itself, two different strands
// (each at half the total strand concentration) and one self-complementary strand pairing.
enum class Melt { Logistic, Monomolecular, Duplex, SelfComplementary };

// The truth the simulated samples are made of; the defaults are the sample described above.
struct Truth {
    Melt melt = Melt::Logistic;
    double meltingPoint = kMeltingPoint;  // °C, at the reference concentration
    double width = 2.5;                   // °C, of the logistic
    double enthalpy = 380.0;              // kJ/mol, of the two-state melts
    // mol/L of strands in the cuvette at simulation factor 1: a sample at factor c holds c
    // times as much, and a bimolecular sample's melting point moves with it.
    double concentration = 4e-6;
    double hyperchromicity = 0.3;           // gain of the 260 nm band when fully melted
    double lowerSlope = 0, upperSlope = 0;  // A/°C of the 260 nm band's baselines (factor 1)
    double rate = 1.0 / kKineticsMinutes;   // 1/min of the conversion
    double productBand = 420.0;             // nm, the band the conversion ends in
    double isosbestic = kIsosbestic;        // nm; the reactant band lies as far on its other side
};

// Absorbance of the sample for factor 1: wavelength in nm, minutes since the sample was put
// in, sample temperature in °C. The factor is the sample's concentration relative to the
// truth's; it moves a bimolecular melt but does not scale the result.
double Absorbance(double wavelength, double minutes, double celsius);
double Absorbance(const Truth& truth, double factor, double wavelength, double minutes,
                  double celsius);

// The fraction melted at that temperature (0 cold .. 1 hot).
double Melted(double celsius);
double Melted(const Truth& truth, double factor, double celsius);

// The melting point of a sample at that factor (°C): the truth's for a unimolecular melt.
double MeltingPoint(const Truth& truth, double factor);

// The instrument's own baseline (optics, cuvette), about 0.05 A in the UV rising to 0.1 A in
// the near infrared; the baseline correction removes it.
double Baseline(double wavelength);

// The melt's name as the settings spell it, and back (false for an unknown name).
const char* MeltName(Melt melt);
bool ParseMelt(const std::string& name, Melt& melt);

}  // namespace SampleModel

}  // namespace zuno::workbench
