#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "host/DataBuffer.h"

namespace zuno::workbench {

// A sequence of values with a read cursor, for one exchange with the instrument server.
// A failed read leaves the cursor where it was.
class DataBufferImpl : public Implements<DataBuffer> {
  public:
    void Rewind() override { cursor_ = 0; }
    int32_t Count() const override;
    std::string ReadText() override;
    int32_t ReadLong() override;
    Variant ReadValue(ValueType type) override;

    void Clear() override;
    void WriteCount(int32_t count) override;
    void WriteText(const std::string& text) override { entries_.emplace_back(text); }
    void WriteLong(int32_t value) override { entries_.emplace_back(value); }
    void WriteValue(const Variant& value) override { entries_.push_back(value); }

    const std::vector<Variant>& Entries() const { return entries_; }
    size_t Position() const { return cursor_; }  // entries read so far
    bool AtEnd() const { return cursor_ >= entries_.size(); }

  private:
    const Variant& Next() const;  // raises 9 at the end

    std::vector<Variant> entries_;
    size_t cursor_ = 0;
    std::optional<int32_t> count_;
};

}  // namespace zuno::workbench
