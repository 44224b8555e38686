#pragma once

#include "framework/module/FormDescription.h"

namespace zuno::scan3d {

// UCScan3D's child controls in design order.
const FormDescription& Scan3DForm();

// The names of the controls that the form designs and the control resolves for its page.
namespace Scan3DNames {

inline constexpr const char* kWLHigh = "QVEWLHigh";
inline constexpr const char* kWLLow = "QVEWLLow";
inline constexpr const char* kWLStep = "QVEWLStep";
inline constexpr const char* kWLSpeed = "QVEWLSpeed";
inline constexpr const char* kSlit = "QVESlit";
inline constexpr const char* kOrdinate = "QVEOrdinate";
inline constexpr const char* kShowCorr = "QVEShowCorr";
inline constexpr const char* kScanParam = "QVEScanParam";
inline constexpr const char* kTimeUnit = "QVETimeUnit";
inline constexpr const char* kRegions = "QVSScan";
inline constexpr const char* kModScan = "QVPModScan";  // index 1 "Add Region", 2 "Delete Region"
inline constexpr const char* kSetupScan1 = "PnlSetupScan1";  // the regions
inline constexpr const char* kSetupScan2 = "PnlSetupScan2";  // the wavelength entries

}  // namespace Scan3DNames

}  // namespace zuno::scan3d
