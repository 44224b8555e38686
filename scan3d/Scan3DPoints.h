#pragma once

#include <cstdint>
#include <vector>

namespace zuno::scan3d {

// The grids of a 3D scan: the wavelengths of one scan and the list of time or temperature
// points over all regions. Points are computed directly (start + index x step), never by
// accumulating, because stored methods and the instrument depend on the exact values.
namespace Scan3DPoints {

// Beyond these a method or a page cannot be real; they keep a malformed method or a mistyped
// step from exhausting memory.
inline constexpr int32_t kMaxRegions = 1000;
inline constexpr int32_t kMaxScanPoints = 100000;
inline constexpr int32_t kMaxWavelengths = 100000;

struct Region {
    double start = 0;
    double end = 0;
    double step = 0;
    double equilibration = 0;
    bool usable = true;  // false for a region whose cells hold no numbers
};

struct ScanPoint {
    double value = 0;
    int32_t region = 0;  // from 1
    double equilibration = 0;
};

// N(|low - high| / step) + 1, halves to even. Raises 11 for a zero step and 6 for a count
// beyond kMaxWavelengths.
int32_t WavelengthCount(double low, double high, double step);
// Point k (from 1) of the ascending wavelength grid.
inline double WavelengthAt(double low, double step, int32_t k) { return low + (k - 1) * step; }

// The wavelength step divides |high - low| (within rounding), so the instrument's readings,
// which start at high, fall on the grid anchored at low.
bool StepFitsRange(double low, double high, double step);

// Number of points of one region: N(|end - start| / step) + 1; 0 for a region that is not
// usable or whose step is not positive.
int32_t RegionCount(const Region& region);

// The region's last point, start + (count - 1) x step, lies no further from Start than End does
// (within rounding). N() takes the nearest count, so a step that does not divide the region can
// put the last point beyond End. True for a region without points.
bool StaysWithinEnd(const Region& region);

// Every region's points in order; a region whose first point equals the last point listed so
// far (within rounding, relative to the step) starts one point later, so touching regions share
// their common point once. Raises 6 when the list would exceed kMaxScanPoints.
std::vector<ScanPoint> ScanPoints(const std::vector<Region>& regions);

}  // namespace Scan3DPoints

}  // namespace zuno::scan3d
