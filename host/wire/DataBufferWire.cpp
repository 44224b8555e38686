/*
 * Carries a buffer across a process boundary and brings back what was done to it. PutState writes
 * entries, record count and read position, and the JournalBuffer constructor reads them in that
 * same order to rebuild the buffer in its inner one. Each later read or change goes to the inner
 * buffer and is then noted as a step. PutJournal sends the steps, and ApplyJournal repeats them in
 * order on the original buffer, which must still be in the state that was sent.
 */
#include "host/wire/DataBufferWire.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

// These values are the step bytes on the wire, so the recording and the replaying side must agree
// on them. Numbering starts at 1, which makes a zero byte an unknown step.
enum Op : uint8_t { kRewind = 1, kRead, kClear, kWriteCount, kWriteText, kWriteLong, kWriteValue };

// The interface tells no position: reading on until the end (subscript out of range) is the
// only way to learn how many entries are left.
uint32_t ReadToEnd(DataBuffer& buffer, std::vector<Variant>* entries) {
    uint32_t n = 0;
    try {
        for (;;) {
            Variant v = buffer.ReadValue(ValueType::Empty);
            if (entries) entries->push_back(std::move(v));
            ++n;
        }
    } catch (const RuntimeError& e) {
        if (e.Number() != ErrorNumbers::kSubscriptOutOfRange) throw;
    }
    return n;
}

}  // namespace

namespace DataBufferWire {

void PutState(WireWriter& out, DataBuffer& buffer) {
    // Counting what is left has to come before the rewind, which loses the position. With 5
    // entries of which 2 were read, left is 3 and position becomes 5 - 3 = 2; two reads after the
    // last rewind put it back.
    const uint32_t left = ReadToEnd(buffer, nullptr);
    std::vector<Variant> entries;
    buffer.Rewind();
    ReadToEnd(buffer, &entries);
    const uint32_t position = static_cast<uint32_t>(entries.size()) - left;
    buffer.Rewind();
    for (uint32_t i = 0; i < position; ++i) buffer.ReadValue(ValueType::Empty);

    out.PutU32(static_cast<uint32_t>(entries.size()));
    for (const Variant& v : entries) out.PutVariant(v);
    out.PutI32(buffer.Count());
    out.PutU32(position);
}

void ApplyJournal(WireReader& in, DataBuffer& buffer) {
    const uint32_t ops = in.GetU32();
    for (uint32_t i = 0; i < ops; ++i) {
        switch (in.GetU8()) {
            case kRewind:
                buffer.Rewind();
                break;
            case kRead:
                // The value is dropped; the read only moves the position on.
                buffer.ReadValue(ValueType::Empty);
                break;
            case kClear:
                buffer.Clear();
                break;
            case kWriteCount:
                buffer.WriteCount(in.GetI32());
                break;
            case kWriteText:
                buffer.WriteText(in.GetText());
                break;
            case kWriteLong:
                buffer.WriteLong(in.GetI32());
                break;
            case kWriteValue:
                buffer.WriteValue(in.GetVariant());
                break;
            default:
                Raise(ErrorNumbers::kBadFileFormat,
                      "Malformed wire message: an unknown buffer step");
        }
    }
}

}  // namespace DataBufferWire

JournalBuffer::JournalBuffer(WireReader& state, DataBufferPtr inner) : inner_(std::move(inner)) {
    if (!inner_) Raise(ErrorNumbers::kObjectNotSet, "JournalBuffer: no buffer");
    const uint32_t n = state.GetU32();
    // Each entry costs far more in memory than its byte on the wire: the count is bounded
    // before anything is made of it.
    if (n > DataBufferWire::kMaxEntries)
        Raise(ErrorNumbers::kBadFileFormat, "Malformed wire message: a buffer of " +
                                                std::to_string(n) + " entries, more than " +
                                                std::to_string(DataBufferWire::kMaxEntries));
    std::vector<Variant> entries;
    for (uint32_t i = 0; i < n; ++i) entries.push_back(state.GetVariant());
    const int32_t count = state.GetI32();
    const uint32_t position = state.GetU32();
    // A position equal to n is valid: everything has been read.
    if (position > n)
        Raise(ErrorNumbers::kBadFileFormat,
              "Malformed wire message: a buffer position past its end");
    // The restoring calls go straight to inner_, so they leave no steps and the journal starts
    // empty.
    inner_->Clear();
    for (const Variant& v : entries) inner_->WriteValue(v);
    // A count equal to the entries is what a buffer without a written count reports anyway.
    if (count != static_cast<int32_t>(n)) inner_->WriteCount(count);
    inner_->Rewind();
    for (uint32_t i = 0; i < position; ++i) inner_->ReadValue(ValueType::Empty);
}

JournalBuffer::~JournalBuffer() = default;

void JournalBuffer::PutJournal(WireWriter& out) const {
    // The number of steps goes first because ApplyJournal takes its loop bound from it.
    out.PutU32(entries_);
    out.PutRaw(journal_.Bytes());
}

// Values written to the returned writer belong to the step just counted, so they must follow
// before the next step. WriteCount(3) gives the byte 4 and then 3 as an I32, counted as one step.
WireWriter& JournalBuffer::Step(uint8_t op) {
    journal_.PutU8(op);
    ++entries_;
    return journal_;
}

void JournalBuffer::Rewind() {
    // Here and in the methods below the inner call comes first, so a call that raises records no
    // step.
    inner_->Rewind();
    Step(kRewind);
}

std::string JournalBuffer::ReadText() {
    std::string text = inner_->ReadText();
    Step(kRead);
    return text;
}

int32_t JournalBuffer::ReadLong() {
    const int32_t value = inner_->ReadLong();
    Step(kRead);
    return value;
}

Variant JournalBuffer::ReadValue(ValueType type) {
    Variant value = inner_->ReadValue(type);
    Step(kRead);
    return value;
}

void JournalBuffer::Clear() {
    inner_->Clear();
    Step(kClear);
}

void JournalBuffer::WriteCount(int32_t count) {
    inner_->WriteCount(count);
    Step(kWriteCount).PutI32(count);
}

void JournalBuffer::WriteText(const std::string& text) {
    inner_->WriteText(text);
    Step(kWriteText).PutText(text);
}

void JournalBuffer::WriteLong(int32_t value) {
    inner_->WriteLong(value);
    Step(kWriteLong).PutI32(value);
}

void JournalBuffer::WriteValue(const Variant& value) {
    inner_->WriteValue(value);
    Step(kWriteValue).PutVariant(value);
}

}  // namespace zuno
