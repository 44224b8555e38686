#include "scan3d/Scan3DPoints.h"

#include <cmath>

#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::scan3d::Scan3DPoints {
namespace {

// The quotient as a point count, checked before it is converted, so that an absurd step gives
// a clear error rather than a huge grid.
int32_t CountOf(double range, double step, int32_t limit, const char* what) {
    const double quotient = Divide(range, step);
    if (quotient >= limit)
        Raise(ErrorNumbers::kOverflow, std::string("Too many ") + what + " in the scan set-up");
    return ToLong(quotient) + 1;
}

}  // namespace

int32_t WavelengthCount(double low, double high, double step) {
    return CountOf(std::fabs(low - high), step, kMaxWavelengths, "wavelength points");
}

bool StepFitsRange(double low, double high, double step) {
    if (!(step > 0) || !std::isfinite(step)) return false;
    const double range = std::fabs(high - low);
    const double quotient = range / step;
    if (!std::isfinite(quotient) || quotient >= kMaxWavelengths) return false;
    // For 400 to 500 by 0.3 the nearest 333 steps cover 99.9; the 0.1 left over exceeds the
    // allowed 1e-7, so the step is refused.
    const double remainder = std::fabs(range - std::nearbyint(quotient) * step);
    return remainder <= 1e-9 * range;
}

int32_t RegionCount(const Region& region) {
    if (!region.usable || !(region.step > 0)) return 0;
    const double quotient = Divide(std::fabs(region.end - region.start), region.step);
    if (quotient >= kMaxScanPoints)
        Raise(ErrorNumbers::kOverflow, "Too many scan points in the region list");
    return ToLong(quotient) + 1;
}

bool StaysWithinEnd(const Region& region) {
    const int32_t count = RegionCount(region);
    if (count < 1) return true;
    // 0 to 11 by 4 rounds 2.75 up to 3 steps and ends at 12, 1 beyond; 0 to 10 by 4 ends at 8 and
    // passes.
    const double beyond =
        std::fabs((count - 1) * region.step) - std::fabs(region.end - region.start);
    return beyond <= 1e-9 * region.step;
}

std::vector<ScanPoint> ScanPoints(const std::vector<Region>& regions) {
    std::vector<ScanPoint> points;
    for (size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        const int32_t count = RegionCount(r);
        if (count < 1) continue;
        // The last point was computed as start + index x step, so it may differ from the next
        // region's typed start by rounding alone (0 + 3 x 0.3 against 0.9).
        const bool touching =
            !points.empty() && std::fabs(points.back().value - r.start) <= 1e-9 * r.step;
        const int32_t skip = touching ? 1 : 0;
        if (static_cast<int64_t>(points.size()) + count - skip > kMaxScanPoints)
            Raise(ErrorNumbers::kOverflow, "Too many scan points in the region list");
        for (int32_t j = skip; j < count; ++j)
            points.push_back({r.start + j * r.step, static_cast<int32_t>(i + 1), r.equilibration});
    }
    return points;
}

}  // namespace zuno::scan3d::Scan3DPoints
