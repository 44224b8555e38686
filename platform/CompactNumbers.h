#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/Export.h"

namespace zuno {

// A sequence of doubles for long series. What an instrument measures and a clock stamps are
// decimals of a few places (an absorbance to five, a time to hundredths of a second): while
// every value held is such a decimal, each is kept as a 32-bit count of one shared unit (a
// power of ten), half the size of a double, and read back bit for bit. The first value that
// is not (too many places, too large, -0 or an unusual NaN) turns the sequence into plain
// doubles for good. The lowest double (the host's missing-number marker) and the quiet NaN
// are held either way. Positions count from 0.
class ZUNO_API CompactNumbers {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = double;
        const_iterator() = default;
        const_iterator(const CompactNumbers* numbers, size_t i) : numbers_(numbers), i_(i) {}
        double operator*() const { return (*numbers_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

      private:
        const CompactNumbers* numbers_ = nullptr;
        size_t i_ = 0;
    };

    CompactNumbers() = default;
    CompactNumbers(size_t n, double fill) { resize(n, fill); }
    explicit CompactNumbers(const std::vector<double>& values) { Assign(values); }
    CompactNumbers(std::initializer_list<double> values) { Assign(values.begin(), values.size()); }

    size_t size() const { return wide_ ? doubles_.size() : counts_.size(); }
    bool empty() const { return size() == 0; }
    double operator[](size_t i) const {
        if (wide_) return doubles_[i];
        const int32_t count = counts_[i];
        if (count == kMarkerCount) return kMarker;
        if (count == kNaNCount) return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(count) / kPowersOfTen[places_];
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void Set(size_t i, double value) {  // i < size()
        if (wide_) {
            doubles_[i] = value;
            return;
        }
        int32_t count = 0;
        if (CountOf(value, places_, count)) {
            counts_[i] = count;
            return;
        }
        SetOther(i, value);
    }
    void resize(size_t n, double fill);
    void erase(size_t i);
    void clear();
    void Assign(const std::vector<double>& values) { Assign(values.data(), values.size()); }
    void Assign(const double* values, size_t n);
    std::vector<double> Values() const;
    // Values first .. first + n - 1 (all within size()), held as they are here.
    CompactNumbers Part(size_t first, size_t n) const;

    // Value by value, as doubles compare.
    friend bool operator==(const CompactNumbers& a, const CompactNumbers& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // Whether the values are held as counts (for the tests of the layout).
    bool Compact() const { return !wide_; }

  private:
    static constexpr int kMostPlaces = 9;
    static constexpr double kPowersOfTen[kMostPlaces + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                             1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr double kMarker = std::numeric_limits<double>::lowest();
    static constexpr int32_t kMarkerCount = std::numeric_limits<int32_t>::min();
    static constexpr int32_t kNaNCount = kMarkerCount + 1;

    // The count of value in units of 10^-places; false when there is none.
    static bool CountOf(double value, int places, int32_t& count) {
        const double scaled = value * kPowersOfTen[places];
        // A NaN fails the comparison.
        if (!(std::fabs(scaled) <= static_cast<double>(std::numeric_limits<int32_t>::max())))
            return false;
        const auto candidate = static_cast<int32_t>(std::nearbyint(scaled));
        // The two lowest counts stand for the marker and NaN.
        if (candidate <= kNaNCount) return false;
        // Both the count and the power of ten are exact doubles, so the quotient is the double
        // nearest the decimal: the same one reading its text gives.
        if (std::bit_cast<uint64_t>(static_cast<double>(candidate) / kPowersOfTen[places]) !=
            std::bit_cast<uint64_t>(value))
            return false;
        count = candidate;
        return true;
    }
    void SetOther(size_t i, double value);
    bool Encode(double value, int32_t& count);  // may take more places; false: not a decimal
    bool TakePlaces(int places);
    void Widen();

    bool wide_ = false;
    int places_ = 0;
    std::vector<int32_t> counts_;
    std::vector<double> doubles_;
};

}  // namespace zuno
