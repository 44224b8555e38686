/*
 * Holds written values in order and hands them back through a cursor that starts at 0. Each read
 * looks at the current entry through Next, checks or converts it, and moves the cursor last, so an
 * error on the way leaves the position unchanged.
 */
#include "workbench/objects/DataBufferImpl.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

int32_t DataBufferImpl::Count() const {
    // A count set by WriteCount takes precedence over the number of entries: after WriteCount(2)
    // and six writes this gives 2. Reading is still bounded by the entries themselves.
    if (count_) return *count_;
    return static_cast<int32_t>(entries_.size());
}

const Variant& DataBufferImpl::Next() const {
    if (cursor_ >= entries_.size()) {
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
                   "the data buffer has no entry " + std::to_string(cursor_ + 1) + " to read (" +
                       std::to_string(entries_.size()) + " written)");
    }
    return entries_[cursor_];
}

std::string DataBufferImpl::ReadText() {
    // Unlike ReadLong and ReadValue, this checks the kind and does not convert.
    const Variant& entry = Next();
    if (entry.Type() != ValueType::Text) {
        RaiseAbout(ErrorNumbers::kTypeMismatch,
                   "entry " + std::to_string(cursor_ + 1) + " of the data buffer is not a text");
    }
    std::string text = entry.AsText();
    ++cursor_;
    return text;
}

int32_t DataBufferImpl::ReadLong() {
    int32_t value = Next().AsLong();
    ++cursor_;
    return value;
}

Variant DataBufferImpl::ReadValue(ValueType type) {
    Variant value = Next().ConvertedTo(type);
    ++cursor_;
    return value;
}

void DataBufferImpl::Clear() {
    entries_.clear();
    cursor_ = 0;
    count_.reset();
}

void DataBufferImpl::WriteCount(int32_t count) {
    ObjectChecks::CheckCount(count, "the data buffer's record count");
    count_ = count;
}

}  // namespace zuno::workbench
