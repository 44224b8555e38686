#include "workbench/controls/CellColumn.h"

namespace zuno::workbench {

void CellColumn::resize(size_t n) {
    if (!compact_) {
        values_.resize(n);
        return;
    }
    numbers_.resize(n, 0.0);
    filled_.resize(n, false);
}

void CellColumn::SetOther(size_t i, const Variant& value) {
    if (compact_ && value.IsEmpty()) {
        filled_[i] = false;
        return;
    }
    if (compact_) Expand();
    values_[i] = value;
}

void CellColumn::Erase(size_t i) {
    if (!compact_) {
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    numbers_.erase(i);
    filled_.erase(filled_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<Variant> CellColumn::Values() const {
    if (!compact_) return values_;
    std::vector<Variant> values(numbers_.size());
    for (size_t i = 0; i < numbers_.size(); ++i)
        if (filled_[i]) values[i] = Variant(numbers_[i]);
    return values;
}

void CellColumn::Expand() {
    values_ = Values();
    compact_ = false;
    numbers_.clear();
    filled_ = {};
}

}  // namespace zuno::workbench
