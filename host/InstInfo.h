#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/CorrectionData.h"
#include "host/PropertyList.h"

namespace zuno {

// The instrument that the host assigned: configuration values, calibration records and the
// information fields that the instrument reports.
class ZUNO_API InstInfo : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"InstInfo.1"};
    ~InstInfo() override;

    virtual std::string ConfigValue(const std::string& key) const = 0;  // "" when absent
    virtual PropertyListPtr ConfigValues() const = 0;
    virtual int32_t CalibrationCount() const = 0;
    virtual CorrectionDataPtr Calibration(int32_t i) const = 0;

    virtual void SetInfoCount(int32_t count) = 0;
    virtual void SetInstType(const std::string& type) = 0;
    virtual void SetInstID(const std::string& id) = 0;
    virtual void AddInfo(const FieldDescPtr& desc, const Variant& value) = 0;
    virtual PropertyListPtr Info() const = 0;
    virtual std::string InstType() const = 0;
    virtual std::string InstID() const = 0;
};

using InstInfoPtr = std::shared_ptr<InstInfo>;

}  // namespace zuno
