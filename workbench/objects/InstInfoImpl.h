/*
 * Combines two property lists, a vector of calibration records and two identity texts behind one
 * instrument interface. Settings are written and read by key in one list; reported information
 * goes to the other, which can be sized with SetInfoCount or extended with AddInfo.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/InstInfo.h"
#include "workbench/objects/PropertyListImpl.h"

namespace zuno::workbench {

// The instrument the host assigned: configuration values, calibration records and the
// information fields the instrument reported.
class InstInfoImpl : public Implements<InstInfo> {
  public:
    InstInfoImpl();

    std::string ConfigValue(const std::string& key) const override;
    // Hands out the live list, not a copy: a change made through the pointer shows in ConfigValue.
    PropertyListPtr ConfigValues() const override { return config_; }
    int32_t CalibrationCount() const override { return static_cast<int32_t>(calibrations_.size()); }
    CorrectionDataPtr Calibration(int32_t i) const override;

    void SetInfoCount(int32_t count) override { info_->SetCount(count); }
    void SetInstType(const std::string& type) override { instType_ = type; }
    void SetInstID(const std::string& id) override { instId_ = id; }
    // Appends behind the positions SetInfoCount made: after SetInfoCount(3) the first added field
    // is at position 4.
    void AddInfo(const FieldDescPtr& desc, const Variant& value) override {
        info_->AddField(desc, value);
    }
    PropertyListPtr Info() const override { return info_; }
    std::string InstType() const override { return instType_; }
    std::string InstID() const override { return instId_; }

    void SetConfigValue(const std::string& key, const std::string& text);
    void AddCalibration(const CorrectionDataPtr& record);
    const PropertyListImpl& Config() const { return *config_; }

  private:
    // Both lists are created in the constructor and never replaced, so the accessors need no null
    // check.
    std::shared_ptr<PropertyListImpl> config_;
    std::shared_ptr<PropertyListImpl> info_;
    std::vector<CorrectionDataPtr> calibrations_;
    std::string instType_;
    std::string instId_;
};

}  // namespace zuno::workbench
