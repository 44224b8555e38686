/*
 * Subtracts the first curve of a named sample from the remaining curves of a run, matching
 * readings by temperature rather than by index. The blank's finite points are copied and sorted,
 * then looked up or interpolated at each temperature, and the differences replace the samples'
 * values in place. The run's flag and processing note are updated last.
 */
#include "workbench/analysis/BlankCorrection.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "workbench/analysis/MeltingAnalysis.h"

namespace zuno::workbench::analysis {

void SubtractBlank(RunData& run, const std::string& blank) {
    const auto found = std::find_if(run.results.begin(), run.results.end(),
                                    [&](const SampleCurves& s) { return s.name == blank; });
    if (found == run.results.end() || found->values.empty()) {
        std::string names;
        for (const SampleCurves& s : run.results) names += (names.empty() ? "" : ", ") + s.name;
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--blank " + blank + ": no such sample in " + run.dataPath + " (there are " +
                  (names.empty() ? std::string("none") : names) + ")");
    }
    const auto absorbance = [&run](double v) {
        return run.transmission ? AbsorbanceOfPercentT(v) : v;
    };
    const std::vector<double>& t = run.points.values;
    std::vector<std::pair<double, double>> measured;  // the blank's points, rising
    for (size_t i = 0; i < found->values[0].size() && i < t.size(); ++i) {
        const double a = absorbance(found->values[0][i]);
        if (std::isfinite(a) && std::isfinite(t[i])) measured.emplace_back(t[i], a);
    }
    // The lower_bound lookup needs rising temperatures. Where a temperature repeats, the pairs are
    // ordered by absorbance too, so the lookup meets the lowest reading first.
    std::sort(measured.begin(), measured.end());
    std::vector<double> bt, ba;
    for (const auto& [x, a] : measured) {
        bt.push_back(x);
        ba.push_back(a);
    }
    // With blank readings 0.10 at 20 and 0.14 at 24, x = 21 gives w = 0.25 and the value 0.11. The
    // NaN returned outside the measured span carries through the subtraction.
    const auto blankAt = [&](double x) -> double {
        const auto above = std::lower_bound(bt.begin(), bt.end(), x);
        if (above == bt.end()) return NAN;
        const size_t j = static_cast<size_t>(above - bt.begin());
        if (bt[j] == x) return ba[j];
        if (j == 0) return NAN;
        const double w = (x - bt[j - 1]) / (bt[j] - bt[j - 1]);
        return ba[j - 1] + w * (ba[j] - ba[j - 1]);
    };
    // The erase invalidates found, so the loops work from the copies in bt and ba.
    run.results.erase(found);
    for (SampleCurves& s : run.results)
        for (auto& curve : s.values)
            for (size_t i = 0; i < curve.size() && i < t.size(); ++i)
                curve[i] = absorbance(curve[i]) - blankAt(t[i]);
    // The absorbance lambda reads this flag on every call, so clearing it before the loops end
    // would leave %T values unconverted.
    run.transmission = false;
    run.processing = (run.processing.empty() ? "" : run.processing + "; ") + "the blank " + blank +
                     " subtracted in absorbance";
}

}  // namespace zuno::workbench::analysis
