#pragma once

#include <vector>

namespace zuno::workbench::analysis {

// A wavelength where every spectrum of a series crosses the first within the noise.
struct IsosbesticPoint {
    double wavelength = 0;  // nm, where the last difference spectrum crosses zero
    double spread = 0;      // A, the largest difference of any scan from the first there
};

struct SpectraResult {
    // Each scan minus the first, point by point (NaN where either is unmeasured); scan 1 is 0.
    std::vector<std::vector<double>> difference;
    double noise = 0;      // A, the estimated standard deviation of one reading
    double tolerance = 0;  // A, how close all spectra must be at an isosbestic point
    std::vector<IsosbesticPoint> isosbestic;
};

// Difference spectra and isosbestic points of a series: scans[scan][point] over wavelengths.
// A crossing counts when the last measured scan's difference changes sign there with a change
// well above the noise on both sides, and every other scan's difference is within the
// tolerance of zero at it. Needs at least three measured scans for an isosbestic point.
SpectraResult AnalyzeSpectra(const std::vector<double>& wavelengths,
                             const std::vector<std::vector<double>>& scans);

}  // namespace zuno::workbench::analysis
