#pragma once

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

// Absorbance of the sample for factor 1: wavelength in nm, minutes since the sample was put
// in, sample temperature in °C.
double Absorbance(double wavelength, double minutes, double celsius);

// The fraction melted at that temperature (0 cold .. 1 hot).
double Melted(double celsius);

// The instrument's own baseline (optics, cuvette), about 0.05 A in the UV rising to 0.1 A in
// the near infrared; the baseline correction removes it.
double Baseline(double wavelength);

}  // namespace SampleModel

}  // namespace zuno::workbench
