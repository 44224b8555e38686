#pragma once

// The markers belong to the host's interfaces; this name stays for the callers that still use
// the workbench's spelling (workbench::Missing).
#include "host/MissingValues.h"

namespace zuno::workbench {
namespace Missing = ::zuno::Missing;
}  // namespace zuno::workbench
