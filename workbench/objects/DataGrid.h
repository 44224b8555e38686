#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/FieldDesc.h"

namespace zuno::workbench {

// The data grid of a method or of acquisition data: dimensions from 1, each with descriptors
// and a length, one value per descriptor and point. Positions outside their range raise 9.
class DataGrid {
  public:
    struct Dimension {
        std::vector<FieldDescPtr> descs;
        std::vector<std::vector<double>> values;  // [descriptor][point]
        int32_t length = 0;
    };

    explicit DataGrid(std::string owner) : owner_(std::move(owner)) {}

    int32_t DimCount() const { return static_cast<int32_t>(dims_.size()); }
    void SetDimCount(int32_t count);
    int32_t DimDescCount(int32_t d) const;
    void SetDimDescCount(int32_t d, int32_t count);  // new descriptors are empty, values 0
    int32_t DimLength(int32_t d) const;
    void SetDimLength(int32_t d, int32_t length);  // keeps existing values, new points are 0
    FieldDescPtr DimDesc(int32_t d, int32_t k) const;
    void SetDimDesc(int32_t d, int32_t k, const FieldDescPtr& desc);
    double DimValue(int32_t d, int32_t k, int32_t i) const;
    // All points of descriptor k of dimension d at once (DimLength(d) values).
    const std::vector<double>& DimValues(int32_t d, int32_t k) const;
    void SetDimValue(int32_t d, int32_t k, int32_t i, double value);

    const std::vector<Dimension>& Dimensions() const { return dims_; }

  private:
    const Dimension& Dim(int32_t d) const;
    Dimension& Dim(int32_t d);
    void CheckDesc(const Dimension& dim, int32_t d, int32_t k) const;

    std::string owner_;
    std::vector<Dimension> dims_;
};

}  // namespace zuno::workbench
