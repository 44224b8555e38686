/*
 * Wraps one std::vector so that single items go through checked positions while bulk users read or
 * replace the whole content at once.
 */
#pragma once

#include <memory>
#include <vector>

#include "host/DataVector.h"

namespace zuno::workbench {

// A vector of doubles with positions from 1.
class DataVectorImpl : public Implements<DataVector> {
  public:
    DataVectorImpl() = default;
    explicit DataVectorImpl(std::vector<double> values) : values_(std::move(values)) {}

    int32_t Count() const override { return static_cast<int32_t>(values_.size()); }
    void SetCount(int32_t count) override;
    double Item(int32_t i) const override;
    void SetItem(int32_t i, double value) override;
    void Reserve(int32_t count) override;
    // The reference lives as long as this object and shows later changes, but resizing can
    // invalidate iterators taken from it.
    const std::vector<double>& Values() const override { return values_; }
    void Assign(std::vector<double> values) override { values_ = std::move(values); }

  private:
    std::vector<double> values_;
};

}  // namespace zuno::workbench
