#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Control.h"
#include "host/FieldList.h"
#include "host/InstInfo.h"
#include "host/PropertyList.h"

namespace zuno {

// The instrument panel: the instrument server's settings ("Ordinate" as "T" or "A", "Slit",
// "Wl", "IntTime", ...). It raises SettingsChanged for a user's change on the panel and after
// LoadSettings; SetSetting and ResetSettings from code raise nothing.
class ZUNO_API UCZUNO : public virtual Control {
public:
    static constexpr InterfaceId kIID{"UCZUNO.1"};
    ~UCZUNO() override;

    virtual void ResetSettings() = 0;
    virtual void LoadSettings(const PropertyList& settings) = 0;
    virtual void SetSetting(const std::string& name, const Variant& value) = 0;
    virtual PropertyListPtr Settings() const = 0;  // a copy of the current settings
    virtual void SetInstInfo(const InstInfoPtr& info) = 0;
    virtual void RefreshPanel() = 0;
    virtual void SetSetupDesc(const FieldListPtr& desc) = 0;
    virtual void SetPanelMode(int32_t mode) = 0;
    virtual void LocalizePanel() = 0;

    virtual void SetOnSettingsChanged(std::function<void()> handler) = 0;
};

using UCZUNOPtr = std::shared_ptr<UCZUNO>;

}  // namespace zuno
