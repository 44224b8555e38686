#pragma once

#include "framework/module/RunContext.h"
#include "instrument/ProxyTempScan.h"

namespace zuno::tempscan {

// The run context of the temperature programme and the autozero: the common one as it is.
using TempScanRunContext = RunContext<ProxyVariant::TempScan>;

}  // namespace zuno::tempscan
