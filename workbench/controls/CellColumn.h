#pragma once

#include <cstddef>
#include <vector>

#include "platform/CompactNumbers.h"
#include "platform/Variant.h"

namespace zuno::workbench {

// The cells of one table column. A table of a long series holds millions of numbers: while
// every cell written is a number (or empty), the column keeps them compact (a measured decimal
// in four bytes) with a bit each for written cells, a tenth of a value's size; the first cell
// of another kind turns the column into values.
// Positions count from 0; cells beyond those written are empty.
class CellColumn {
  public:
    size_t size() const { return compact_ ? numbers_.size() : values_.size(); }
    void resize(size_t n);  // new cells are empty
    Variant Get(size_t i) const {
        if (!compact_) return i < values_.size() ? values_[i] : Variant();
        return i < numbers_.size() && filled_[i] ? Variant(numbers_[i]) : Variant();
    }
    void Set(size_t i, const Variant& value) {  // i < size()
        if (compact_ && value.Type() == ValueType::Number) {
            numbers_.Set(i, value.AsDouble());
            filled_[i] = true;
            return;
        }
        SetOther(i, value);
    }
    void Erase(size_t i);
    std::vector<Variant> Values() const;  // every cell, as values

  private:
    void SetOther(size_t i, const Variant& value);
    void Expand();

    bool compact_ = true;
    CompactNumbers numbers_;
    std::vector<bool> filled_;  // per number: written, not empty
    std::vector<Variant> values_;
};

}  // namespace zuno::workbench
