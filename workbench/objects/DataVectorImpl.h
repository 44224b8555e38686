#pragma once

#include <memory>
#include <vector>

#include "host/DataVector.h"
#include "platform/CompactNumbers.h"

namespace zuno::workbench {

// A vector of doubles with positions from 1. One made from compact numbers (the scans of
// stored data) keeps them compact while it is only read item by item; changing it or asking
// for all its values at once turns it into plain doubles.
class DataVectorImpl : public Implements<DataVector> {
  public:
    DataVectorImpl() = default;
    explicit DataVectorImpl(std::vector<double> values) : values_(std::move(values)) {}
    struct Packed {};
    DataVectorImpl(Packed, CompactNumbers values) : packed_(std::move(values)), isPacked_(true) {}

    int32_t Count() const override {
        return static_cast<int32_t>(isPacked_ ? packed_.size() : values_.size());
    }
    void SetCount(int32_t count) override;
    double Item(int32_t i) const override;
    void SetItem(int32_t i, double value) override;
    void Reserve(int32_t count) override;
    const std::vector<double>& Values() const override {
        Unpack();
        return values_;
    }
    void Assign(std::vector<double> values) override;

  private:
    void Unpack() const;

    mutable std::vector<double> values_;
    mutable CompactNumbers packed_;
    mutable bool isPacked_ = false;
};

}  // namespace zuno::workbench
