#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/HostMethod.h"
#include "workbench/objects/DataGrid.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/objects/ResultDefListImpl.h"

namespace zuno::workbench {

// The host's method in memory. Parameters are an ordered list of (descriptor, value) found by
// key without regard to case; the instrument setup is that same list seen as a property list
// (a module stores its panel's settings among the parameters, and the panel and the instrument
// take them back from the setup). Display settings are a separate ordered store, indexed by
// key so that a method with many of them loads in linear time. Instrument
// records are kept as copies, so a module that later changes its own record does not change a
// method already written.
class HostMethodImpl : public Implements<HostMethod> {
  public:
    using Param = PropertyListImpl::Field;
    struct DisplayValue {
        std::string key;
        ValueType type = ValueType::Empty;
        Variant value;
    };

    HostMethodImpl();

    std::string Name() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }

    Variant GetParam(const std::string& key, const Variant& defaultValue) const override;
    void SetParam(const std::string& key, ValueType type, const Variant& value) override;
    Variant GetDisplayValue(const std::string& key, const Variant& defaultValue) const override;
    void SetDisplayValue(const std::string& key, ValueType type, const Variant& value) override;

    int32_t ParamCount() const override { return setup_->Count(); }
    void SetParamCount(int32_t count) override;
    FieldDescPtr ParamDesc(int32_t k) const override;
    void SetParamDesc(int32_t k, const FieldDescPtr& desc) override;
    Variant ParamValue(int32_t k) const override;
    void SetParamValue(int32_t k, const Variant& value) override;
    int32_t ParamIndex(const std::string& key) const override;

    PropertyListPtr InstrumentSetup() const override { return setup_; }

    int32_t DimCount() const override { return grid_.DimCount(); }
    void SetDimCount(int32_t count) override { grid_.SetDimCount(count); }
    int32_t DimDescCount(int32_t d) const override { return grid_.DimDescCount(d); }
    void SetDimDescCount(int32_t d, int32_t count) override { grid_.SetDimDescCount(d, count); }
    int32_t DimLength(int32_t d) const override { return grid_.DimLength(d); }
    void SetDimLength(int32_t d, int32_t length) override { grid_.SetDimLength(d, length); }
    FieldDescPtr DimDesc(int32_t d, int32_t k) const override { return grid_.DimDesc(d, k); }
    void SetDimDesc(int32_t d, int32_t k, const FieldDescPtr& desc) override {
        grid_.SetDimDesc(d, k, desc);
    }
    double DimValue(int32_t d, int32_t k, int32_t i) const override {
        return grid_.DimValue(d, k, i);
    }
    void SetDimValue(int32_t d, int32_t k, int32_t i, double value) override {
        grid_.SetDimValue(d, k, i, value);
    }

    int32_t ResultDefCount() const override { return resultDefs_->Count(); }
    void SetResultDefCount(int32_t count) override { resultDefs_->SetCount(count); }
    ResultDefPtr ResultValueType(int32_t i) const override { return resultDefs_->Item(i); }
    void SetResultValueType(int32_t i, const ResultDefPtr& def) override {
        resultDefs_->SetItem(i, def);
    }
    ResultDefListPtr ResultDefs() const override { return resultDefs_; }

    int32_t OnlineResultCount() const override {
        return static_cast<int32_t>(onlineResults_.size());
    }
    void SetOnlineResultCount(int32_t count) override;
    OnlineResultPtr GetOnlineResult(int32_t i) const override;
    void SetOnlineResult(int32_t i, const OnlineResultPtr& result) override;

    std::string ModuleID() const override { return moduleId_; }
    void SetModuleID(const std::string& id) override { moduleId_ = id; }
    std::string VersionText() const override { return versionText_; }
    void SetVersionText(const std::string& text) override { versionText_ = text; }
    int32_t InstrumentCount() const override { return static_cast<int32_t>(instruments_.size()); }
    void SetInstrumentCount(int32_t count) override;  // new records are empty lists
    PropertyListPtr Instrument(int32_t i) const override;
    void SetInstrument(int32_t i, const PropertyListPtr& record) override;

    // For writing and reading method files.
    const std::vector<Param>& Params() const { return setup_->Fields(); }
    const std::vector<DisplayValue>& DisplayValues() const { return display_; }
    const DataGrid& Grid() const { return grid_; }

  private:
    std::string name_;
    std::vector<DisplayValue> display_;
    std::unordered_map<std::string, size_t> displayIndex_;  // lower-case key -> position
    std::shared_ptr<PropertyListImpl> setup_;               // the parameters
    DataGrid grid_{"the method's data grid"};
    std::shared_ptr<ResultDefListImpl> resultDefs_;
    std::vector<OnlineResultPtr> onlineResults_;
    std::string moduleId_;
    std::string versionText_;
    std::vector<std::shared_ptr<PropertyListImpl>> instruments_;
};

using HostMethodImplPtr = std::shared_ptr<HostMethodImpl>;

}  // namespace zuno::workbench
