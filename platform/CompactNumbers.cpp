/*
 * Keeps the sequence in one of two layouts, counts of a shared decimal unit or plain doubles, with
 * wide_ telling which vector is live. Encode decides whether a value fits the counts; when it
 * refuses, SetOther, resize and Assign change to doubles.
 */
#include "platform/CompactNumbers.h"

#include <cmath>

namespace zuno {
namespace {

// With == a NaN would never match, not even itself; by bits, the one quiet NaN is found and others
// are not.
bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

}  // namespace

bool CompactNumbers::Encode(double value, int32_t& count) {
    if (SameBits(value, kMarker)) {
        count = kMarkerCount;
        return true;
    }
    if (SameBits(value, std::numeric_limits<double>::quiet_NaN())) {
        count = kNaNCount;
        return true;
    }
    // With places_ 1, 0.25 scales to 2.5 and no count gives it back; two places give 25, and
    // TakePlaces(2) multiplies the counts already held by 10.
    if (CountOf(value, places_, count)) return true;
    for (int places = places_ + 1; places <= kMostPlaces; ++places)
        if (CountOf(value, places, count)) return TakePlaces(places);
    return false;
}

bool CompactNumbers::TakePlaces(int places) {
    // All counts are checked before one is changed, so a refusal leaves the sequence intact. A
    // count of 300000000 times 10 passes the 32-bit limit and is refused; the product itself fits
    // 64 bits.
    const auto factor = static_cast<int64_t>(kPowersOfTen[places - places_]);
    for (int32_t count : counts_) {
        if (count == kMarkerCount || count == kNaNCount) continue;
        const int64_t scaled = static_cast<int64_t>(count) * factor;
        if (scaled > std::numeric_limits<int32_t>::max() || scaled <= kNaNCount) return false;
    }
    for (int32_t& count : counts_)
        if (count != kMarkerCount && count != kNaNCount)
            count = static_cast<int32_t>(static_cast<int64_t>(count) * factor);
    places_ = places;
    return true;
}

void CompactNumbers::Widen() {
    // Values() reads through the counts, so it must run before they are dropped and wide_ is set.
    doubles_ = Values();
    counts_ = {};
    wide_ = true;
}

void CompactNumbers::SetOther(size_t i, double value) {
    if (!wide_) {
        int32_t count = 0;
        if (Encode(value, count)) {
            counts_[i] = count;
            return;
        }
        Widen();
    }
    doubles_[i] = value;
}

void CompactNumbers::resize(size_t n, double fill) {
    if (!wide_) {
        const size_t old = counts_.size();
        int32_t count = 0;
        // Shrinking never looks at fill, so a fill that is no decimal does not widen the sequence.
        if (n <= old || Encode(fill, count)) {
            counts_.resize(n, count);
            return;
        }
        Widen();
    }
    doubles_.resize(n, fill);
}

void CompactNumbers::erase(size_t i) {
    if (wide_)
        doubles_.erase(doubles_.begin() + static_cast<std::ptrdiff_t>(i));
    else
        counts_.erase(counts_.begin() + static_cast<std::ptrdiff_t>(i));
}

void CompactNumbers::clear() {
    wide_ = false;
    places_ = 0;
    counts_ = {};
    doubles_ = {};
}

void CompactNumbers::Assign(const double* values, size_t n) {
    clear();
    counts_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        int32_t count = 0;
        if (!Encode(values[i], count)) {
            // Copied from the caller's array from its start, since the counts cover only the
            // values before i.
            doubles_.assign(values, values + n);
            counts_ = {};
            wide_ = true;
            return;
        }
        counts_.push_back(count);
    }
}

// Layout and places_ are taken over, so counts are copied without encoding them again. First 2 and
// n 3 give positions 2, 3 and 4.
CompactNumbers CompactNumbers::Part(size_t first, size_t n) const {
    CompactNumbers part;
    part.wide_ = wide_;
    part.places_ = places_;
    const auto from = static_cast<std::ptrdiff_t>(first);
    const auto to = static_cast<std::ptrdiff_t>(first + n);
    if (wide_)
        part.doubles_.assign(doubles_.begin() + from, doubles_.begin() + to);
    else
        part.counts_.assign(counts_.begin() + from, counts_.begin() + to);
    return part;
}

std::vector<double> CompactNumbers::Values() const {
    if (wide_) return doubles_;
    std::vector<double> values(counts_.size());
    for (size_t i = 0; i < counts_.size(); ++i) values[i] = (*this)[i];
    return values;
}

}  // namespace zuno
