#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace zuno {

class FieldDesc;
using FieldDescPtr = std::shared_ptr<FieldDesc>;

// A result definition: the value type of a result (which descriptor's values it holds), with a
// name and a flag. It is the entry type of the result-definition list.
class ZUNO_API ResultDef : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"ResultDef.1"};
    ~ResultDef() override;

    virtual std::string ID() const = 0;  // the ID of the descriptor it was taken from
    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual int32_t Flag() const = 0;
    virtual void SetFlag(int32_t flag) = 0;
    virtual FieldDescPtr Field() const = 0;  // the descriptor (ID, name, unit, format)
};

using ResultDefPtr = std::shared_ptr<ResultDef>;

// Description of one value: ID, display name, unit, number format, range text and value type.
class ZUNO_API FieldDesc : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"FieldDesc.1"};
    ~FieldDesc() override;

    virtual std::string ID() const = 0;
    virtual void SetID(const std::string& id) = 0;
    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string Unit() const = 0;
    virtual void SetUnit(const std::string& unit) = 0;
    virtual std::string Format() const = 0;
    virtual void SetFormat(const std::string& format) = 0;
    virtual std::string RangeText() const = 0;
    virtual void SetRangeText(const std::string& range) = 0;
    virtual ValueType Type() const = 0;
    virtual void SetType(ValueType type) = 0;
    virtual int32_t Flag() const = 0;
    virtual void SetFlag(int32_t flag) = 0;
    // A new result definition that stands for this descriptor's values.
    virtual ResultDefPtr ValueTypeObject() const = 0;
    virtual void CopyFrom(const FieldDesc& other) = 0;  // every property
};

}  // namespace zuno
