/*
 * Follows one wavelength through a series of scans: the value at the same index in each scan forms
 * a curve over celsius, which FitThermodynamics fits as absorbance.
 */
#include "workbench/analysis/SeriesMelt.h"

#include <cmath>

#include "workbench/analysis/KineticsAnalysis.h"

namespace zuno::workbench::analysis {

SeriesMeltResult MeltOfSeries(const std::vector<double>& celsius,
                              const std::vector<std::vector<double>>& scans, int point,
                              Molecularity model, const FitRange& range, double ct) {
    SeriesMeltResult r;
    r.bandMaximum = point < 0;
    r.point = point < 0 ? BandMaximum(scans) : point;
    if (r.point < 0) {
        r.melt.reason = "no wavelength to follow";
        return r;
    }
    std::vector<double> curve;
    // A scan too short to hold the point gives NaN, which keeps the curve aligned with celsius.
    for (const auto& scan : scans)
        curve.push_back(
            static_cast<size_t>(r.point) < scan.size() ? scan[static_cast<size_t>(r.point)] : NAN);
    r.melt = FitThermodynamics(celsius, curve, false, model, range, ct);
    return r;
}

}  // namespace zuno::workbench::analysis
