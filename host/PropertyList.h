#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DataBuffer.h"
#include "host/FieldDesc.h"

namespace zuno {

// An ordered list of (descriptor, value) fields found by key. Positions count from 1; a position
// outside 1..Count raises subscript out of range (9).
class ZUNO_API PropertyList : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"PropertyList.1"};
    ~PropertyList() override;

    virtual int32_t Count() const = 0;
    virtual FieldDescPtr Desc(int32_t i) const = 0;
    virtual Variant ItemValue(int32_t i) const = 0;
    virtual void SetItemValue(int32_t i, const Variant& value) = 0;
    virtual int32_t IndexOf(const std::string& key) const = 0;  // 1.. when present, else 0
    virtual Variant Value(const std::string& key) const = 0;    // empty when absent
    virtual void AddField(const FieldDescPtr& desc, const Variant& value) = 0;
    virtual void Clear() = 0;
    virtual void Assign(const PropertyList& other) = 0;  // a copy of other's fields
    virtual void SaveTo(DataBuffer& buffer, int32_t flags) const = 0;
    virtual void LoadFrom(DataBuffer& buffer, int32_t flags) = 0;  // replaces the fields
};

using PropertyListPtr = std::shared_ptr<PropertyList>;

// The sample information that the host hands to a measurement is a property list.
using SampleInfo = PropertyList;
using SampleInfoPtr = PropertyListPtr;

}  // namespace zuno
