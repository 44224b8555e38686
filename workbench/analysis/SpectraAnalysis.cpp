#include "workbench/analysis/SpectraAnalysis.h"

#include <algorithm>
#include <cmath>

#include "workbench/analysis/SavitzkyGolay.h"

namespace zuno::workbench::analysis {
namespace {

constexpr size_t kSideWindow = 5;     // points on each side that must show the change
constexpr double kSideChange = 10.0;  // ... by this many tolerances
constexpr double kNoiseFloor = 1e-6;  // A, below the stored precision

bool Measured(const std::vector<double>& scan) {
    return std::any_of(scan.begin(), scan.end(), [](double v) { return std::isfinite(v); });
}

// The standard deviation of one reading from what a local quartic (7 points) leaves of each
// spectrum: bands a few points wide pass through it, the noise stays, scaled by the share the
// point itself has in its smoothed value. The median keeps the few sharp features out.
double NoiseOf(const std::vector<double>& wavelengths,
               const std::vector<std::vector<double>>& scans) {
    constexpr int kWindow = 7, kDegree = 4;
    std::vector<double> impulse(kWindow, 0.0), grid(kWindow);
    impulse[kWindow / 2] = 1;
    for (int i = 0; i < kWindow; ++i) grid[static_cast<size_t>(i)] = i;
    const double own = SavitzkyGolay(grid, impulse, kWindow, kDegree).value[kWindow / 2];
    // One residual a point: a day of scans has over a million, so the room is taken once.
    std::vector<double> residuals;
    size_t points = 0;
    for (const auto& s : scans) points += s.size();
    residuals.reserve(points);
    for (const auto& s : scans) {
        std::vector<double> x, y;
        for (size_t i = 0; i < s.size() && i < wavelengths.size(); ++i)
            if (std::isfinite(s[i])) {
                x.push_back(wavelengths[i]);
                y.push_back(s[i]);
            }
        if (y.size() < static_cast<size_t>(2 * kWindow)) continue;
        const Smoothed smooth = SavitzkyGolay(x, y, kWindow, kDegree);
        for (size_t i = kWindow / 2; i + kWindow / 2 < y.size(); ++i)
            if (std::isfinite(smooth.value[i]))
                residuals.push_back(std::fabs(y[i] - smooth.value[i]));
    }
    if (residuals.empty() || !(own < 1)) return kNoiseFloor;
    std::nth_element(residuals.begin(), residuals.begin() + static_cast<long>(residuals.size() / 2),
                     residuals.end());
    return std::max(1.4826 * residuals[residuals.size() / 2] / std::sqrt(1 - own), kNoiseFloor);
}

double Interpolate(const std::vector<double>& x, const std::vector<double>& y, size_t i, size_t k,
                   double at) {
    if (x[k] == x[i]) return y[i];
    return y[i] + (y[k] - y[i]) * (at - x[i]) / (x[k] - x[i]);
}

double LargestChange(const std::vector<double>& d, size_t from, size_t to) {
    double largest = 0;
    for (size_t i = from; i < to && i < d.size(); ++i)
        if (std::isfinite(d[i])) largest = std::max(largest, std::fabs(d[i]));
    return largest;
}

}  // namespace

SpectraResult AnalyzeSpectra(const std::vector<double>& wavelengths,
                             const std::vector<std::vector<double>>& scans) {
    SpectraResult r;
    if (scans.empty()) return r;
    const std::vector<double>& first = scans.front();
    for (const auto& s : scans) {
        std::vector<double> d(s.size(), NAN);
        // A reading missing in either scan makes the difference NaN, so a gap in the first scan is
        // a gap in every difference.
        for (size_t i = 0; i < s.size() && i < first.size(); ++i) d[i] = s[i] - first[i];
        r.difference.push_back(std::move(d));
    }
    std::vector<size_t> measured;
    for (size_t j = 0; j < scans.size(); ++j)
        if (Measured(scans[j])) measured.push_back(j);
    r.noise = NoiseOf(wavelengths, scans);
    // All scans compared with the first: two readings each.
    r.tolerance = 4.0 * std::sqrt(2.0) * r.noise;
    // The first scan is the reference and must hold readings. Two scans would not do either, as
    // their single difference is zero at its own crossing and proves nothing.
    if (measured.size() < 3 || measured.front() != 0) return r;

    const std::vector<double>& last = r.difference[measured.back()];
    std::vector<size_t> valid;
    // Exact zeros are dropped so that 0.02, 0, -0.02 still shows a sign change, between the outer
    // two points.
    for (size_t i = 0; i < last.size() && i < wavelengths.size(); ++i)
        if (std::isfinite(last[i]) && last[i] != 0) valid.push_back(i);
    for (size_t v = 1; v < valid.size(); ++v) {
        const size_t i = valid[v - 1], k = valid[v];
        if ((last[i] > 0) == (last[k] > 0)) continue;
        const double left = LargestChange(last, i >= kSideWindow ? i - kSideWindow : 0, i + 1);
        const double right = LargestChange(last, k, k + kSideWindow + 1);
        // Both sides must show a clear change, or noise around a flat baseline would yield
        // crossings. With a noise of 0.0001 the tolerance is about 0.00057 and each side needs
        // about 0.0057.
        if (std::min(left, right) < kSideChange * r.tolerance) continue;
        // Differences of 0.02 at 400 nm and -0.06 at 402 nm cross at 400.5 nm. The signs differ,
        // so the divisor is not zero.
        const double at =
            wavelengths[i] - last[i] * (wavelengths[k] - wavelengths[i]) / (last[k] - last[i]);
        double spread = 0;
        bool all = true;
        // The same two neighbours serve every scan, and a scan unmeasured at either of them
        // rejects the candidate.
        for (size_t j : measured) {
            const double d = Interpolate(wavelengths, r.difference[j], i, k, at);
            if (!std::isfinite(d)) {
                all = false;
                break;
            }
            spread = std::max(spread, std::fabs(d));
        }
        if (all && spread <= r.tolerance) r.isosbestic.push_back({at, spread});
    }
    return r;
}

}  // namespace zuno::workbench::analysis
