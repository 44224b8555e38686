#pragma once

#include <memory>
#include <vector>

#include "host/DataBuffer.h"
#include "platform/wire/WireProtocol.h"

namespace zuno {

// A DataBuffer handed to a server in another process. The client sends the buffer's state (its
// entries, record count and read position); the server works on a copy that records every
// change and every read; the client replays that journal on its own buffer, so the buffer ends
// as it would after the call in process, reads included.
namespace DataBufferWire {

// The most entries a buffer's state may carry on the wire; a state with more is malformed.
inline constexpr uint32_t kMaxEntries = 1u << 18;

// Writes the state of `buffer`, leaving its read position where it was.
ZUNO_API void PutState(WireWriter& out, DataBuffer& buffer);

// Replays a journal (JournalBuffer::PutJournal) on `buffer`. Raises 321 for a malformed
// journal; what was replayed before stays.
ZUNO_API void ApplyJournal(WireReader& in, DataBuffer& buffer);

}  // namespace DataBufferWire

// The server's copy of a client's buffer: it forwards to `inner`, restored from the client's
// state, and records what it did.
class ZUNO_API JournalBuffer : public Implements<DataBuffer> {
  public:
    // Raises 321 for a malformed state.
    JournalBuffer(WireReader& state, DataBufferPtr inner);
    ~JournalBuffer() override;

    void PutJournal(WireWriter& out) const;

    void Rewind() override;
    int32_t Count() const override { return inner_->Count(); }
    std::string ReadText() override;
    int32_t ReadLong() override;
    Variant ReadValue(ValueType type) override;
    void Clear() override;
    void WriteCount(int32_t count) override;
    void WriteText(const std::string& text) override;
    void WriteLong(int32_t value) override;
    void WriteValue(const Variant& value) override;

  private:
    // Records one step of the journal; its values, if any, follow on the writer returned.
    WireWriter& Step(uint8_t op);

    DataBufferPtr inner_;
    WireWriter journal_;
    uint32_t entries_ = 0;
};

}  // namespace zuno
