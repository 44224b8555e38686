#pragma once

#include <cstdint>
#include <string>

#include "host/HostMethod.h"
#include "host/PropertyList.h"
#include "host/UCZUNO.h"
#include "tempscan/TempProgramme.h"

namespace zuno::tempscan {

// What a temperature-scan method holds and how the page moves it in and out: the registered
// entries, the instrument panel's setup, the programme as a one-dimensional grid and the
// module's identity.
namespace TempScanMethod {

inline constexpr const char* kModuleID = "VAVoruVura";
inline constexpr const char* kVersionText = "ZUNOTempScan:1.00.00";

// The panel takes the method's instrument setup, then the registered entries take the keys the
// method has. Raises the number of the last entry that could not be read.
void ReadMethodPage(HostMethod& method, UCZUNO& panel);

// Writes entries, panel setup, programme grid, module ID, instrument record, name and version
// into the method, in this order. 0, or the number of the error that stopped it (the steps
// before it stay written).
int32_t WriteTempMethod(HostMethod& method, UCZUNO& panel, const TempProgramme& programme,
                        const PropertyListPtr& instrumentInfo, const std::string& title);

}  // namespace TempScanMethod

}  // namespace zuno::tempscan
