#pragma once

#include <vector>

#include "workbench/script/ScenarioContext.h"
#include "workbench/script/ScriptLine.h"

namespace zuno::workbench {

// Runs checked script lines one after the other on a scenario's context: each line is echoed
// to the trace ("@LINE command"), then done. Host-level commands (modules, set-up, objects,
// plans for questions and files, scheduled requests, faults, language, time) are handled
// here; operations, user actions and probes by their own modules.
class ScenarioRunner {
  public:
    explicit ScenarioRunner(ScenarioContext& ctx) : ctx_(ctx) {}

    // Raises 5 "FILE:LINE: problem" for a fault of the script; an error no one trapped is
    // located the same way.
    void Run(const std::vector<ScriptLine>& lines);

  private:
    void RunLine(const ScriptLine& line);
    void LoadModule(const std::string& name);
    void Setup(const std::vector<ScriptToken>& args);
    void New(const std::vector<ScriptToken>& args);
    void PlanFault(const std::vector<ScriptToken>& args);
    void Schedule(const std::vector<ScriptToken>& args);
    void ReportUnusedPlans();

    ScenarioContext& ctx_;
};

}  // namespace zuno::workbench
