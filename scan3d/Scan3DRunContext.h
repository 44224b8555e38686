#pragma once

#include "framework/module/RunContext.h"
#include "instrument/ProxyScan3D.h"

namespace zuno::scan3d {

// The run context of the scan series and the background, which also need to know whether the
// page shows the background with the results.
class Scan3DRunContext : public RunContext<ProxyVariant::Scan3D> {
  public:
    virtual bool ShowBackground() = 0;
};

}  // namespace zuno::scan3d
