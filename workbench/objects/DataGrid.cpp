/*
 * Keeps a table of values for each dimension, one row per descriptor and one column per point. The
 * two resizing methods keep every table rectangular: as many rows as descriptors, each row as long
 * as the dimension's length. The accessors rely on this and check only the dimension, descriptor
 * and point positions before indexing. A caller therefore sets the number of dimensions first,
 * then descriptors and lengths in either order, and values last.
 */
#include "workbench/objects/DataGrid.h"

#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

void DataGrid::SetDimCount(int32_t count) {
    ObjectChecks::CheckCount(count, "the dimensions of " + owner_);
    // Dimensions past the new count are dropped with their values; added ones start with no
    // descriptors and length 0.
    dims_.resize(static_cast<size_t>(count));
}

const DataGrid::Dimension& DataGrid::Dim(int32_t d) const {
    ObjectChecks::CheckPosition(d, DimCount(), [&] { return "the dimensions of " + owner_; });
    return dims_[static_cast<size_t>(d - 1)];
}

DataGrid::Dimension& DataGrid::Dim(int32_t d) {
    ObjectChecks::CheckPosition(d, DimCount(), [&] { return "the dimensions of " + owner_; });
    return dims_[static_cast<size_t>(d - 1)];
}

// The text is built in a lambda, so the string work is left until the check asks for it.
void DataGrid::CheckDesc(const Dimension& dim, int32_t d, int32_t k) const {
    ObjectChecks::CheckPosition(k, static_cast<int32_t>(dim.descs.size()), [&] {
        return "the descriptors of dimension " + std::to_string(d) + " of " + owner_;
    });
}

int32_t DataGrid::DimDescCount(int32_t d) const {
    return static_cast<int32_t>(Dim(d).descs.size());
}

void DataGrid::SetDimDescCount(int32_t d, int32_t count) {
    Dimension& dim = Dim(d);
    ObjectChecks::CheckCount(count,
                             "the descriptors of dimension " + std::to_string(d) + " of " + owner_);
    size_t n = static_cast<size_t>(count);
    dim.descs.resize(n);
    // Growing leaves null pointers, so each gap gets a descriptor object of its own and DimDesc
    // has something to return.
    for (FieldDescPtr& desc : dim.descs)
        if (!desc) desc = std::make_shared<FieldDescImpl>();
    // Rows already there are kept. Going from 1 to 2 descriptors at length 3 adds one row of three
    // zeros.
    dim.values.resize(n, std::vector<double>(static_cast<size_t>(dim.length), 0.0));
}

int32_t DataGrid::DimLength(int32_t d) const { return Dim(d).length; }

void DataGrid::SetDimLength(int32_t d, int32_t length) {
    Dimension& dim = Dim(d);
    ObjectChecks::CheckCount(length,
                             "the length of dimension " + std::to_string(d) + " of " + owner_);
    // Rows change before the length does, so if memory runs out while growing, the old length
    // still fits every row.
    for (auto& values : dim.values) values.resize(static_cast<size_t>(length), 0.0);
    dim.length = length;
}

FieldDescPtr DataGrid::DimDesc(int32_t d, int32_t k) const {
    const Dimension& dim = Dim(d);
    CheckDesc(dim, d, k);
    return dim.descs[static_cast<size_t>(k - 1)];
}

void DataGrid::SetDimDesc(int32_t d, int32_t k, const FieldDescPtr& desc) {
    Dimension& dim = Dim(d);
    CheckDesc(dim, d, k);
    ObjectChecks::CheckObject(desc.get(),
                              "descriptor of dimension " + std::to_string(d) + " of " + owner_);
    // The pointer itself is kept, so later edits by the caller show in the grid.
    dim.descs[static_cast<size_t>(k - 1)] = desc;
}

double DataGrid::DimValue(int32_t d, int32_t k, int32_t i) const {
    const Dimension& dim = Dim(d);
    CheckDesc(dim, d, k);
    ObjectChecks::CheckPosition(i, dim.length, [&] {
        return "the points of dimension " + std::to_string(d) + " of " + owner_;
    });
    return dim.values[static_cast<size_t>(k - 1)][static_cast<size_t>(i - 1)];
}

// The reference points into the grid: changing the number of dimensions or descriptors can
// invalidate it.
const std::vector<double>& DataGrid::DimValues(int32_t d, int32_t k) const {
    const Dimension& dim = Dim(d);
    CheckDesc(dim, d, k);
    return dim.values[static_cast<size_t>(k - 1)];
}

void DataGrid::SetDimValue(int32_t d, int32_t k, int32_t i, double value) {
    Dimension& dim = Dim(d);
    CheckDesc(dim, d, k);
    ObjectChecks::CheckPosition(i, dim.length, [&] {
        return "the points of dimension " + std::to_string(d) + " of " + owner_;
    });
    dim.values[static_cast<size_t>(k - 1)][static_cast<size_t>(i - 1)] = value;
}

}  // namespace zuno::workbench
