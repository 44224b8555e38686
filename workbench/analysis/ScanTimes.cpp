#include "workbench/analysis/ScanTimes.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench::analysis {
namespace {

// How late a scan may start before the plan counts as missed: the module polls its scan
// once a second, so the times it leaves are that much uncertain.
constexpr double kOnTimeSeconds = 2.0;
constexpr double kOnTimeShareOfStep = 0.05;

// Seconds on the run's clock when scan j measured point i; NaN when the file does not say.
double SecondsAt(const RunData& run, const SampleCurves& s, size_t j, size_t i) {
    if (j >= s.times.size() || i >= s.times[j].size()) return NAN;
    const std::vector<double>& t = s.times[j];
    if (!std::isfinite(t[i])) return NAN;
    // One time for the whole scan: its end. The values came highest wavelength first, so a
    // wavelength was measured (its distance to the scan's last one) / speed before that end.
    double low = INFINITY, high = -INFINITY, lastWavelength = INFINITY;
    for (size_t k = 0; k < t.size() && k < run.points.values.size(); ++k)
        if (std::isfinite(t[k])) {
            low = std::min(low, t[k]);
            high = std::max(high, t[k]);
            lastWavelength = std::min(lastWavelength, run.points.values[k]);
        }
    if (high - low > 1e-9 || !(run.scanSpeed > 0) || i >= run.points.values.size()) return t[i];
    return t[i] - (run.points.values[i] - lastWavelength) / run.scanSpeed * 60.0;
}

// The index of the highest measured wavelength of scan j: where it started.
int FirstOfScan(const RunData& run, const SampleCurves& s, size_t j) {
    int best = -1;
    for (size_t i = 0;
         j < s.values.size() && i < s.values[j].size() && i < run.points.values.size(); ++i)
        if (std::isfinite(s.values[j][i]) &&
            (best < 0 || run.points.values[i] > run.points.values[static_cast<size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

}  // namespace

double SecondsPerUnit(const std::string& unit) {
    if (unit == "s" || unit == "sec") return 1;
    if (unit == "m" || unit == "min") return 60;
    if (unit == "h") return 3600;
    return 0;
}

ScanTimes TimesAtPoint(const RunData& run, const SampleCurves& s, int point) {
    ScanTimes times;
    const size_t scans = std::min(s.values.size(), run.scans.values.size());
    times.at.assign(scans, NAN);
    std::vector<double> seconds(scans, NAN);
    for (size_t j = 0; j < scans; ++j) {
        const int i = point >= 0 ? point : FirstOfScan(run, s, j);
        if (i >= 0) seconds[j] = SecondsAt(run, s, j, static_cast<size_t>(i));
    }
    const double perUnit = SecondsPerUnit(run.scans.unit);
    const auto first =
        std::find_if(seconds.begin(), seconds.end(), [](double t) { return std::isfinite(t); });
    if (perUnit > 0 && first != seconds.end()) {
        // The plan counts from the sample's start, the run's clock from the run's: the first
        // scan started on time (nothing was before it to hold it up).
        const size_t j0 = static_cast<size_t>(first - seconds.begin());
        const int i0 = FirstOfScan(run, s, j0);
        const double start = i0 >= 0 ? SecondsAt(run, s, j0, static_cast<size_t>(i0)) : *first;
        for (size_t j = 0; j < scans; ++j)
            times.at[j] = run.scans.values[j0] + (seconds[j] - start) / perUnit;
        times.measured = true;
        return times;
    }
    for (size_t j = 0; j < scans; ++j)
        if (j < s.values.size() && std::any_of(s.values[j].begin(), s.values[j].end(),
                                               [](double v) { return std::isfinite(v); }))
            times.at[j] = run.scans.values[j];
    return times;
}

std::string BehindPlan(const RunData& run, const SampleCurves& s) {
    const ScanTimes starts = TimesAtPoint(run, s, -1);
    const double perUnit = SecondsPerUnit(run.scans.unit);
    if (!starts.measured || perUnit <= 0) return {};
    size_t last = starts.at.size();
    for (size_t j = 0; j < starts.at.size(); ++j)
        if (std::isfinite(starts.at[j])) last = j;
    if (last == starts.at.size() || last == 0) return {};
    const double planned = run.scans.values[last];
    const double late = starts.at[last] - planned;
    const double step = (planned - run.scans.values[0]) / static_cast<double>(last);
    if (late * perUnit <= kOnTimeSeconds + kOnTimeShareOfStep * std::fabs(step) * perUnit)
        return {};
    const std::string unit = ShownValue::Unit(run.scans.unit);
    return "the scans fell behind their plan: scan " + std::to_string(last + 1) + " started at " +
           NumberText::Significant(starts.at[last], 4) + " " + unit + ", planned at " +
           NumberText::Significant(planned, 4) + " " + unit + "; evaluated at the measured times";
}

}  // namespace zuno::workbench::analysis
