#pragma once

#include <cstdint>

#include "host/HostMethod.h"
#include "scan3d/Scan3DRun.h"

namespace zuno::scan3d {

// The background scan: measured with the instrument's own correction off, stored as correction
// record 1 of the acquisition data, handed to the instrument; the correction is switched on
// again on every exit.
class Scan3DBackground {
  public:
    Scan3DBackground(Scan3DRunContext& context, Scan3DRun& run) : context_(context), run_(run) {}

    int32_t MeasureBackground(HostMethod& method, const AcqDataPtr& data);

  private:
    Scan3DRunContext& context_;
    Scan3DRun& run_;
};

}  // namespace zuno::scan3d
