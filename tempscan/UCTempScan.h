#pragma once

#include <memory>

#include "framework/module/ModuleBase.h"
#include "instrument/ProxyTempScan.h"

namespace zuno::tempscan {

// The temperature scan module's user control: one wavelength read at every step of a temperature
// programme.
class UCTempScan : public ModuleBase<ProxyVariant::TempScan> {
public:
    // A new control with its creation steps run (the host's creation of the control).
    static std::shared_ptr<UCTempScan> Make();

protected:
    UCTempScan();

    void BuildResultViews() override;
};

}  // namespace zuno::tempscan
