#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DataBuffer.h"
#include "host/FieldDesc.h"

namespace zuno {

// An ordered list of descriptors found by ID. Positions count from 1.
class ZUNO_API FieldList : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"FieldList.1"};
    ~FieldList() override;

    virtual void Add(const FieldDescPtr& desc) = 0;
    virtual int32_t Count() const = 0;
    virtual FieldDescPtr Item(int32_t i) const = 0;
    virtual int32_t IndexOf(const std::string& id) const = 0;  // 1.. when present, else 0
    virtual void Clear() = 0;
    virtual void SaveTo(DataBuffer& buffer, int32_t flags) const = 0;
    virtual void LoadFrom(DataBuffer& buffer, int32_t flags) = 0;  // replaces the items
};

using FieldListPtr = std::shared_ptr<FieldList>;

}  // namespace zuno
