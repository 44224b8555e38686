#pragma once

#include <vector>

#include "host/DataVector.h"

namespace zuno::workbench {

// A set of curves, one vector each, positions from 1.
class CurveSetImpl : public Implements<CurveSet> {
  public:
    int32_t Count() const override { return static_cast<int32_t>(vectors_.size()); }
    DataVectorPtr Vector(int32_t k) const override;
    void Clear() override { vectors_.clear(); }
    void Add(const DataVectorPtr& vector) override;

  private:
    std::vector<DataVectorPtr> vectors_;
};

}  // namespace zuno::workbench
