#pragma once

#include <vector>

#include "workbench/script/ScenarioContext.h"
#include "workbench/script/ScriptLine.h"

namespace zuno::workbench {

// Runs checked script lines one after the other on a scenario's context: each line is echoed
// to the trace ("@LINE command"), then done by its verb in the table of script verbs.
class ScenarioRunner {
  public:
    explicit ScenarioRunner(ScenarioContext& ctx) : ctx_(ctx) {}

    // Raises 5 "FILE:LINE: problem" for a fault of the script; an error no one trapped is
    // located the same way.
    void Run(const std::vector<ScriptLine>& lines);

  private:
    void RunLine(const ScriptLine& line);
    void ReportUnusedPlans();

    ScenarioContext& ctx_;
};

}  // namespace zuno::workbench
