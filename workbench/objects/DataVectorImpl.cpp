/*
 * Turns positions counted from 1 into vector indexes, checking each before use: position 1 is
 * index 0.
 */
#include "workbench/objects/DataVectorImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kWhat = "the data vector";
}  // namespace

// Shrinking drops values from the end; growing keeps the old ones and adds zeros.
void DataVectorImpl::SetCount(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    values_.resize(static_cast<size_t>(count), 0.0);
}

double DataVectorImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    return values_[static_cast<size_t>(i - 1)];
}

void DataVectorImpl::SetItem(int32_t i, double value) {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    values_[static_cast<size_t>(i - 1)] = value;
}

// Only capacity changes here; Count stays the same, so reserved positions cannot be read yet.
void DataVectorImpl::Reserve(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    values_.reserve(static_cast<size_t>(count));
}

}  // namespace zuno::workbench
