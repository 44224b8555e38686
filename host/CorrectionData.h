#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DataBuffer.h"
#include "host/DataVector.h"
#include "host/FieldDesc.h"

namespace zuno {

// A correction record (background, baseline) or a curve record: x and y values with their
// descriptors.
class ZUNO_API CorrectionData : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"CorrectionData.1"};
    ~CorrectionData() override;

    virtual std::string ID() const = 0;
    virtual void SetID(const std::string& id) = 0;
    virtual std::string Name() const = 0;  // the record's display name
    virtual void SetName(const std::string& name) = 0;
    virtual int32_t Length() const = 0;
    virtual void SetLength(int32_t length) = 0;  // sizes both vectors
    virtual FieldDescPtr XDesc() const = 0;
    virtual void SetXDesc(const FieldDescPtr& desc) = 0;
    virtual FieldDescPtr YDesc() const = 0;
    virtual void SetYDesc(const FieldDescPtr& desc) = 0;
    virtual DataVectorPtr XValues() const = 0;  // the record's own vectors, not copies
    virtual DataVectorPtr YValues() const = 0;
    virtual void SaveTo(DataBuffer& buffer, int32_t flags) const = 0;
    virtual void LoadFrom(DataBuffer& buffer, int32_t flags) = 0;
};

using CorrectionDataPtr = std::shared_ptr<CorrectionData>;

}  // namespace zuno
