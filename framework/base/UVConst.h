#pragma once

#include <cstdint>
#include <string>

namespace zuno {

// Keys of the method: parameters and display settings. Stored methods and the host depend on
// them letter for letter ("ShowCorrction" included), so they are never respelled.
namespace UVConst {

// Display settings of the 3D module's result graph.
inline constexpr const char* kYAxisMin = "YAxisMin";
inline constexpr const char* kYAxisMax = "YAxisMax";
inline constexpr const char* kYAutoMax = "YAutoMax";
inline constexpr const char* kShowGridX = "ShowGridX";
inline constexpr const char* kShowGridY = "ShowGridY";

// Parameters of the 3D module.
inline constexpr const char* kWLStart = "WLStart";
inline constexpr const char* kWLEnd = "WLEnd";
inline constexpr const char* kWLStep = "WLStep";
inline constexpr const char* kWLSpeed = "WLSpeed";
inline constexpr const char* kScanParam = "ScanParam";
inline constexpr const char* kShowCorrection = "ShowCorrction";
inline constexpr const char* kNrScanRegs = "NrScanRegs";
// Bases of the per-region keys; see RegionKey.
inline constexpr const char* kScanStart = "ScanStart";
inline constexpr const char* kScanEnd = "ScanEnd";
inline constexpr const char* kScanStep = "ScanStep";
inline constexpr const char* kEquilTime = "EquilTime";

// Parameters of both modules.
inline constexpr const char* kSlit = "Slit";
inline constexpr const char* kOrdinate = "Ordinate";

// Parameters of the temperature module.
inline constexpr const char* kIntTime = "IntTime";
inline constexpr const char* kWl = "Wl";
inline constexpr const char* kTempStart = "TempStart";
inline constexpr const char* kTempEnd = "TempEnd";
inline constexpr const char* kTempStep = "TempStep";
inline constexpr const char* kTempPark = "TempPark";
inline constexpr const char* kTempEquil = "TempEquil";
inline constexpr const char* kTempUp = "TempUp";
inline constexpr const char* kTempDown = "TempDown";

// The key of a region's value: base followed by the region number as plain digits
// ("ScanStart12"), never padded, as stored methods have it.
inline std::string RegionKey(const char* base, int32_t region) {
    return std::string(base) + std::to_string(region);
}

}  // namespace UVConst

}  // namespace zuno
