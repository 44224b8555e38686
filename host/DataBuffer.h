#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace zuno {

// Transfer object of one exchange with the instrument server. Entries are read in the order in
// which they were written; reading past the end raises subscript out of range (9).
class ZUNO_API DataBuffer : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"DataBuffer.1"};
    ~DataBuffer() override;

    virtual void Rewind() = 0;            // reading starts again at the first entry
    virtual int32_t Count() const = 0;    // the count the writer stored (WriteCount), else entries
    virtual std::string ReadText() = 0;   // raises type mismatch (13) for a non-text entry
    virtual int32_t ReadLong() = 0;
    virtual Variant ReadValue(ValueType type) = 0;  // converted to the type

    virtual void Clear() = 0;
    virtual void WriteCount(int32_t count) = 0;  // the record count that Count reports
    virtual void WriteText(const std::string& text) = 0;
    virtual void WriteLong(int32_t value) = 0;
    virtual void WriteValue(const Variant& value) = 0;
};

using DataBufferPtr = std::shared_ptr<DataBuffer>;

}  // namespace zuno
