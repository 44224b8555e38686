#pragma once

#include <cstdint>
#include <string>

#include "workbench/objects/AcqDataImpl.h"

namespace zuno::workbench {

// The layout of a data file (docs/data-file.md): the tables and the meta entries that the
// writer fills and the reader checks.
namespace DataFileFormat {
inline constexpr const char* kFormat = "zuno-data";
inline constexpr int kVersion = 1;

// The statements that create every table of a new file.
std::string Schema();

// The grid's points per scan and its scans, as the points table counts them.
inline int32_t Points(const AcqDataImpl& data) {
    return data.DimCount() >= 1 ? data.DimLength(1) : 0;
}
inline int32_t Scans(const AcqDataImpl& data) {
    return data.DimCount() >= 2 ? data.DimLength(2) : 1;
}
}  // namespace DataFileFormat

}  // namespace zuno::workbench
