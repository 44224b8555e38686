#pragma once

#include <memory>

#include "framework/module/ModuleBase.h"
#include "instrument/ProxyScan3D.h"

namespace zuno::scan3d {

// The 3D scan module's user control: a family of wavelength scans over time or temperature
// points.
class UCScan3D : public ModuleBase<ProxyVariant::Scan3D> {
public:
    // A new control with its creation steps run (the host's creation of the control).
    static std::shared_ptr<UCScan3D> Make();

protected:
    UCScan3D();

    void BuildResultViews() override;
    void ApplyConfigLimits() override;

    FieldListPtr scanParamFields_;  // "Time" and "Temp"
};

}  // namespace zuno::scan3d
