/*
 * Computes the sample's absorbance and the instrument's baseline as plain functions of their
 * arguments, with no stored state, so equal inputs give equal results. Absorbance adds a band
 * scaled by Melted, two bands weighted by elapsed time, and a scattering tail.
 */
#include "workbench/simulator/SampleModel.h"

#include <cmath>

namespace zuno::workbench::SampleModel {
namespace {

// A Gaussian whose width is its standard deviation: one width from the centre, about 61 % of the
// height is left.
double Band(double wavelength, double centre, double width, double height) {
    double x = (wavelength - centre) / width;
    return height * std::exp(-0.5 * x * x);
}

constexpr double kMeltWidth = 2.5;        // °C; the transition spans about 10 °C
constexpr double kHyperchromicity = 0.3;  // gain of the 260 nm band when fully melted
constexpr double kKineticsWidth = 30.0;   // nm, both kinetics bands
constexpr double kKineticsHeight = 0.8;

}  // namespace

// Gives 0.5 at 65 °C and about 0.88 at 70 °C, where x is 2.
double Melted(double celsius) {
    double x = (celsius - kMeltingPoint) / kMeltWidth;
    if (x > 50) return 1.0;
    if (x < -50) return 0.0;
    return 1.0 / (1.0 + std::exp(-x));
}

double Absorbance(double wavelength, double minutes, double celsius) {
    if (!std::isfinite(wavelength) || wavelength <= 0) return 0.0;
    if (!std::isfinite(minutes) || minutes < 0) minutes = 0;
    // After 10 minutes about 37 % is reactant and 63 % product; the two shares sum to 1.
    double reactant = std::exp(-minutes / kKineticsMinutes);
    double product = 1.0 - reactant;

    double nucleic = Band(wavelength, 260, 18, 1.0) * (1.0 + kHyperchromicity * Melted(celsius));
    double kinetics = reactant * Band(wavelength, 350, kKineticsWidth, kKineticsHeight) +
                      product * Band(wavelength, 420, kKineticsWidth, kKineticsHeight);
    double ratio = 300.0 / wavelength;
    // Falls with the fourth power of the wavelength: 0.03 at 300 nm, a sixteenth of that at 600
    // nm.
    double tail = 0.03 * ratio * ratio * ratio * ratio;
    return nucleic + kinetics + tail;
}

double Baseline(double wavelength) {
    double x = (wavelength - 190.0) / 910.0;
    return 0.05 + 0.04 * x + 0.01 * std::sin(wavelength / 60.0);
}

}  // namespace zuno::workbench::SampleModel
