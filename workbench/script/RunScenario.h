#pragma once

#include <ostream>
#include <string>

#include "workbench/script/ScenarioContext.h"

namespace zuno::workbench {

// Runs the scenario script at `path` on a workbench host of its own and writes its trace to
// `trace` (format in docs/scenario-scripts.md). The whole script is checked before anything
// runs. Returns 0 when the script ran to its end, 1 when it is malformed or failed (an unknown
// name, a failed expectation); the last trace line then says "script error: FILE:LINE: ...".
int RunScenario(const std::string& path, std::ostream& trace, const ScenarioOptions& options);

}  // namespace zuno::workbench
