#pragma once

#include <cstdint>

#include "host/HostMethod.h"
#include "tempscan/TempScanRunContext.h"

namespace zuno::tempscan {

// The baseline (autozero): one reading at the method's wavelength with the instrument's own
// correction off, stored as correction record 1 and handed to the instrument.
class TempScanAutozero {
  public:
    explicit TempScanAutozero(TempScanRunContext& context) : context_(context) {}

    int32_t RunAutozero(HostMethod& method, const AcqDataPtr& data);

  private:
    TempScanRunContext& context_;
};

}  // namespace zuno::tempscan
