/*
 * Computes the absorbance of a simulated sample from its wavelength, age and temperature, keeping
 * no state between calls. MeltingPoint adjusts the melting temperature to the concentration,
 * Melted turns it into a melted fraction, and Absorbance uses that fraction to shape the 260 nm
 * band before adding the conversion bands and the scattering tail. The short overloads run the
 * same path with a default Truth at factor 1.
 */
#include "workbench/simulator/SampleModel.h"

#include <cmath>

namespace zuno::workbench::SampleModel {
namespace {

// A Gaussian whose width is the standard deviation: one width from the centre leaves about 61 % of
// the height.
double Band(double wavelength, double centre, double width, double height) {
    double x = (wavelength - centre) / width;
    return height * std::exp(-0.5 * x * x);
}

constexpr double kKineticsWidth = 30.0;  // nm, both kinetics bands
constexpr double kKineticsHeight = 0.8;
constexpr double kGas = 8.314462618;  // J/(mol K)
constexpr double kKelvin = 273.15;
constexpr double kBaselineFrom = 25.0;  // °C where the sloping baselines meet their plateaus

}  // namespace

double MeltingPoint(const Truth& truth, double factor) {
    if (truth.melt != Melt::Duplex && truth.melt != Melt::SelfComplementary)
        return truth.meltingPoint;
    // Written as a negation so that NaN is caught along with zero and negative factors, for which
    // the logarithm below has no use.
    if (!(factor > 0)) return truth.meltingPoint;
    // 1/Tm = ΔS/ΔH - R/ΔH ln(c Ct): at c times the concentration 1/Tm falls by R/ΔH ln c.
    const double inverse =
        1.0 / (truth.meltingPoint + kKelvin) - kGas / (truth.enthalpy * 1000.0) * std::log(factor);
    // With the defaults of 65 °C and 380 kJ/mol, factor 10 moves the melting point to about 70.9
    // °C.
    return 1.0 / inverse - kKelvin;
}

double Melted(const Truth& truth, double factor, double celsius) {
    if (truth.melt == Melt::Logistic) {
        double x = (celsius - truth.meltingPoint) / truth.width;
        if (x > 50) return 1.0;
        if (x < -50) return 0.0;
        return 1.0 / (1.0 + std::exp(-x));
    }
    const double tm = MeltingPoint(truth, factor) + kKelvin;
    const double x = truth.enthalpy * 1000.0 / kGas * (1.0 / tm - 1.0 / (celsius + kKelvin));
    // Beyond these limits the fraction is 0 or 1 anyway, and exp would overflow a double a little
    // above 709.
    if (x > 700) return 1.0;
    if (x < -700) return 0.0;
    if (truth.melt == Melt::Monomolecular) return 1.0 / (1.0 + std::exp(-x));
    // Two strands from one duplex: the dissociation constant over the total strand
    // concentration is q = e^x / 2 in both duplex kinds once Tm is the sample's own, and the
    // single-stranded fraction solves f² + q f - q = 0.
    const double q = 0.5 * std::exp(x);
    // This form of the root avoids subtracting two nearly equal numbers when q is large. At the
    // melting point x is 0 and q is 0.5, giving 2 / (1 + 3) = 0.5.
    return 2.0 / (1.0 + std::sqrt(1.0 + 4.0 / q));
}

double Melted(double celsius) { return Melted(Truth{}, 1.0, celsius); }

double Absorbance(const Truth& truth, double factor, double wavelength, double minutes,
                  double celsius) {
    if (!std::isfinite(wavelength) || wavelength <= 0) return 0.0;
    if (!std::isfinite(minutes) || minutes < 0) minutes = 0;
    double reactant = std::exp(-minutes / (1.0 / truth.rate));
    double product = 1.0 - reactant;

    const double melted = Melted(truth, factor, celsius);
    const double band = Band(wavelength, 260, 18, 1.0);
    const double slope = truth.lowerSlope * (1.0 - melted) + truth.upperSlope * melted;
    double nucleic =
        band * (1.0 + truth.hyperchromicity * melted) + band * slope * (celsius - kBaselineFrom);
    // The reactant band mirrors the product band about the crossing point: 2 * 385 - 420 = 350 nm.
    const double reactantBand = 2.0 * truth.isosbestic - truth.productBand;
    double kinetics =
        reactant * Band(wavelength, reactantBand, kKineticsWidth, kKineticsHeight) +
        product * Band(wavelength, truth.productBand, kKineticsWidth, kKineticsHeight);
    // The tail falls with the fourth power of the wavelength, from 0.03 at 300 nm to about 0.0019
    // at 600 nm.
    double ratio = 300.0 / wavelength;
    double tail = 0.03 * ratio * ratio * ratio * ratio;
    return nucleic + kinetics + tail;
}

double Absorbance(double wavelength, double minutes, double celsius) {
    return Absorbance(Truth{}, 1.0, wavelength, minutes, celsius);
}

double Baseline(double wavelength) {
    double x = (wavelength - 190.0) / 910.0;
    return 0.05 + 0.04 * x + 0.01 * std::sin(wavelength / 60.0);
}

const char* MeltName(Melt melt) {
    switch (melt) {
        case Melt::Logistic:
            return "logistic";
        case Melt::Monomolecular:
            return "mono";
        case Melt::Duplex:
            return "duplex";
        case Melt::SelfComplementary:
            return "self";
    }
    return "logistic";
}

bool ParseMelt(const std::string& name, Melt& melt) {
    // Comparing against MeltName keeps the spellings in one place. Letter case matters, and melt
    // stays unchanged for an unknown name.
    for (Melt m : {Melt::Logistic, Melt::Monomolecular, Melt::Duplex, Melt::SelfComplementary})
        if (name == MeltName(m)) {
            melt = m;
            return true;
        }
    return false;
}

}  // namespace zuno::workbench::SampleModel
