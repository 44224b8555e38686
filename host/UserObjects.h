#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/PropertyList.h"

namespace zuno {

// The user's configuration: the settings list holds "AutoClearResults".
class ZUNO_API UserCfg : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"UserCfg.1"};
    ~UserCfg() override;
    virtual PropertyListPtr UserSettings() const = 0;
};

// The user's rights on objects of the host.
class ZUNO_API Rights : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"Rights.1"};
    ~Rights() override;
    virtual bool IsAllowed(const std::string& object, const std::string& action) const = 0;
};

// A keyed collection that the module fills for the host's curve selection.
class ZUNO_API CurveInfo : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"CurveInfo.1"};
    ~CurveInfo() override;
    virtual void Add(const std::string& key, const UnknownPtr& item) = 0;
    virtual int32_t Count() const = 0;
    virtual std::string Key(int32_t i) const = 0;
    virtual UnknownPtr Item(int32_t i) const = 0;
};

using UserCfgPtr = std::shared_ptr<UserCfg>;
using RightsPtr = std::shared_ptr<Rights>;
using CurveInfoPtr = std::shared_ptr<CurveInfo>;

}  // namespace zuno
