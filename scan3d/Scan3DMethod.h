#pragma once

#include <string>

#include "host/HostMethod.h"
#include "host/PropertyList.h"
#include "host/QVGraph.h"
#include "host/UCZUNO.h"
#include "scan3d/Scan3DPage.h"

namespace zuno::scan3d {

// What a 3D scan method holds and how the page moves it in and out: the registered entries, the
// scan parameter and its regions, the graph's display settings, the instrument panel's setup,
// the two-dimensional grid of wavelengths and scan points, and the module's identity.
namespace Scan3DMethod {

inline constexpr const char* kModuleID = "Tavorex3D";
inline constexpr const char* kVersionText = "ZUNOScan3D:1.00.00";

// The panel takes the method's instrument setup, the registered entries the keys the method
// has, then the ordinate, the scan parameter, its time unit and the regions are applied to the
// page. Raises the number of the first step that failed (the steps before it stay done).
void ReadMethodPage(HostMethod& method, Scan3DPage& page, UCZUNO& panel);
// The graph's y-axis limits, automatic maximum and grid lines, where the method has them.
void ReadDisplaySettings(HostMethod& method, QVGraph& graph);

// Writes entries, scan parameter, regions, display settings, panel setup, the grid, module ID,
// instrument record, name and version into the method, in this order. Raises the number of
// the first step that failed (the steps before it stay written).
void WriteScan3DMethod(HostMethod& method, const Scan3DPage& page, UCZUNO& panel, QVGraph& graph,
                       const PropertyListPtr& instrumentInfo, const std::string& title);

}  // namespace Scan3DMethod

}  // namespace zuno::scan3d
