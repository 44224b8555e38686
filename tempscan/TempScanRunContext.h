#pragma once

#include "framework/module/RunContext.h"
#include "instrument/ProxyTempScan.h"

namespace zuno::tempscan {

// The run context of the temperature programme and the autozero, which also hands the control
// the ordinate the run measures in, so that the sample columns rebuilt from the run's data are
// labelled as the run writes them.
class TempScanRunContext : public RunContext<ProxyVariant::TempScan> {
  public:
    virtual void SetRunOrdinate(const FieldDescPtr& /*ordinate*/) {}
};

}  // namespace zuno::tempscan
