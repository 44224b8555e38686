#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/FieldDesc.h"
#include "host/PropertyList.h"
#include "host/ResultDefList.h"

namespace zuno {

// The host's method: named parameters with descriptors, display settings, the instrument setup,
// a data grid (dimensions, each with descriptors and points), result definitions, online
// results, module identity and instrument records. Positions count from 1; a position outside
// its range raises subscript out of range (9). The host owns it; modules hold it only during a
// call.
class ZUNO_API HostMethod : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"HostMethod.1"};
    ~HostMethod() override;

    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;

    // Named parameters. SetParam appends a parameter with a plain descriptor when the key is new.
    virtual Variant GetParam(const std::string& key, const Variant& defaultValue) const = 0;
    virtual void SetParam(const std::string& key, ValueType type, const Variant& value) = 0;
    virtual Variant GetDisplayValue(const std::string& key, const Variant& defaultValue) const = 0;
    virtual void SetDisplayValue(const std::string& key, ValueType type, const Variant& value) = 0;

    // The parameter list by position.
    virtual int32_t ParamCount() const = 0;
    virtual void SetParamCount(int32_t count) = 0;  // new positions get an empty descriptor
    virtual FieldDescPtr ParamDesc(int32_t k) const = 0;
    virtual void SetParamDesc(int32_t k, const FieldDescPtr& desc) = 0;
    virtual Variant ParamValue(int32_t k) const = 0;
    virtual void SetParamValue(int32_t k, const Variant& value) = 0;
    virtual int32_t ParamIndex(const std::string& key) const = 0;  // less than 1 when absent

    virtual PropertyListPtr InstrumentSetup() const = 0;

    // The data grid.
    virtual int32_t DimCount() const = 0;
    virtual void SetDimCount(int32_t count) = 0;
    virtual int32_t DimDescCount(int32_t d) const = 0;
    virtual void SetDimDescCount(int32_t d, int32_t count) = 0;
    virtual int32_t DimLength(int32_t d) const = 0;
    virtual void SetDimLength(int32_t d, int32_t length) = 0;  // a negative length raises 5
    virtual FieldDescPtr DimDesc(int32_t d, int32_t k) const = 0;
    virtual void SetDimDesc(int32_t d, int32_t k, const FieldDescPtr& desc) = 0;
    virtual double DimValue(int32_t d, int32_t k, int32_t i) const = 0;
    virtual void SetDimValue(int32_t d, int32_t k, int32_t i, double value) = 0;

    // Result definitions (the value types of the results).
    virtual int32_t ResultDefCount() const = 0;
    virtual void SetResultDefCount(int32_t count) = 0;
    virtual ResultDefPtr ResultValueType(int32_t i) const = 0;
    virtual void SetResultValueType(int32_t i, const ResultDefPtr& def) = 0;
    virtual ResultDefListPtr ResultDefs() const = 0;

    // Online results.
    virtual int32_t OnlineResultCount() const = 0;
    virtual void SetOnlineResultCount(int32_t count) = 0;
    virtual OnlineResultPtr GetOnlineResult(int32_t i) const = 0;
    virtual void SetOnlineResult(int32_t i, const OnlineResultPtr& result) = 0;

    // Module identity and instruments.
    virtual std::string ModuleID() const = 0;
    virtual void SetModuleID(const std::string& id) = 0;
    virtual std::string VersionText() const = 0;
    virtual void SetVersionText(const std::string& text) = 0;
    virtual int32_t InstrumentCount() const = 0;
    virtual void SetInstrumentCount(int32_t count) = 0;
    virtual PropertyListPtr Instrument(int32_t i) const = 0;
    virtual void SetInstrument(int32_t i, const PropertyListPtr& record) = 0;
};

using HostMethodPtr = std::shared_ptr<HostMethod>;

}  // namespace zuno
