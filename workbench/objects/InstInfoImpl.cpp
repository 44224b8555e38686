/*
 * Serves an instrument's data from property lists and a vector: settings are looked up by key,
 * calibration records by 1-based position after a range check.
 */
#include "workbench/objects/InstInfoImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

InstInfoImpl::InstInfoImpl()
    : config_(std::make_shared<PropertyListImpl>()), info_(std::make_shared<PropertyListImpl>()) {}

std::string InstInfoImpl::ConfigValue(const std::string& key) const {
    // IndexOf is 1-based and gives 0 for an unknown key, so a missing setting reads as empty text.
    return config_->IndexOf(key) > 0 ? config_->Value(key).AsText() : std::string();
}

CorrectionDataPtr InstInfoImpl::Calibration(int32_t i) const {
    ObjectChecks::CheckPosition(i, CalibrationCount(), "the instrument's calibration records");
    return calibrations_[static_cast<size_t>(i - 1)];
}

void InstInfoImpl::SetConfigValue(const std::string& key, const std::string& text) {
    config_->Set(key, text, ValueType::Text);
}

void InstInfoImpl::AddCalibration(const CorrectionDataPtr& record) {
    // Checked before the push, so Calibration never hands out an empty record.
    ObjectChecks::CheckObject(record.get(), "calibration record added to the instrument");
    calibrations_.push_back(record);
}

}  // namespace zuno::workbench
