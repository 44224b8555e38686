#pragma once

#include "framework/module/FormDescription.h"

namespace zuno::tempscan {

// UCTempScan's child controls in design order.
const FormDescription& TempScanForm();

}  // namespace zuno::tempscan
