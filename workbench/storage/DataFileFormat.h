#pragma once

#include <cstdint>
#include <string>

#include "workbench/objects/AcqDataImpl.h"

namespace zuno::workbench {

// The layout of a data file (docs/data-file.md): the tables and the meta entries that the
// writer fills and the reader checks.
namespace DataFileFormat {
inline constexpr const char* kFormat = "zuno-data";
// Version 3 records when each point was stored (the points' time column); version 2 describes
// itself (module, version text, ordinate, the method as written); version 1 and 2 files still
// open, without what came later.
inline constexpr int kVersion = 3;
inline constexpr int kFirstVersionWithTimes = 3;

// What a data file says about itself beside the data, so that the file alone is enough to
// show it again.
struct Description {
    std::string moduleID;
    std::string versionText;  // the module version the method was written by
    std::string ordinate;     // the method's ordinate as the module wrote it ("%T", "A")
    std::string methodText;   // the method as written: the text of its method file
};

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
