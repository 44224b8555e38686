#pragma once

#include <vector>

#include "workbench/analysis/ThermodynamicFit.h"

namespace zuno::workbench::analysis {

// The melt of a series of scans over temperature points: the curve at one wavelength over the
// scans' temperatures, fitted as a melting curve is.
struct SeriesMeltResult {
    int point = -1;            // index into the wavelengths, -1 when there is none
    bool bandMaximum = false;  // the wavelength was found (largest change), not named
    ThermodynamicResult melt;
};

// scans[scan][point] in absorbance; point is the wavelength's index, or -1 for the wavelength
// where the scans change most from the first to the last.
SeriesMeltResult MeltOfSeries(const std::vector<double>& celsius,
                              const std::vector<std::vector<double>>& scans, int point,
                              Molecularity model, const FitRange& range, double ct);

}  // namespace zuno::workbench::analysis
