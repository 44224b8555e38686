/*
 * Stores numbers either packed or as plain doubles, with isPacked_ telling which store is current.
 * Item reads from either one, while the calls that change or reserve storage go through Unpack
 * first, and Assign drops the packed form outright.
 */
#include "workbench/objects/DataVectorImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kWhat = "the data vector";
}  // namespace

// Const because Values() needs it; the numbers and the count stay the same, and only their storage
// changes. A second call returns at once.
void DataVectorImpl::Unpack() const {
    if (!isPacked_) return;
    values_ = packed_.Values();
    packed_.clear();
    isPacked_ = false;
}

void DataVectorImpl::Assign(std::vector<double> values) {
    packed_.clear();
    isPacked_ = false;
    values_ = std::move(values);
}

void DataVectorImpl::SetCount(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    Unpack();
    // Keeps the leading values: growing 2 to 4 adds two zeros, and shrinking drops the tail.
    values_.resize(static_cast<size_t>(count), 0.0);
}

double DataVectorImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    const auto at = static_cast<size_t>(i - 1);
    return isPacked_ ? packed_[at] : values_[at];
}

void DataVectorImpl::SetItem(int32_t i, double value) {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    Unpack();
    values_[static_cast<size_t>(i - 1)] = value;
}

void DataVectorImpl::Reserve(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    Unpack();
    values_.reserve(static_cast<size_t>(count));
}

}  // namespace zuno::workbench
