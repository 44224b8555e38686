#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::fuzz {

// Plans the fuzz lines as the simulated instrument's answers to successive calls of one
// command: line k answers call k. A line that starts with "!" is the command's failure status
// (the rest of the line); any other line is what the command answers in place of its value.
// Calls beyond the lines get the instrument's own answer.
inline void PlanAnswers(workbench::FaultPlan& plan, const std::string& command,
                        const std::vector<std::string>& lines) {
    using workbench::Fault;
    int32_t call = 0;
    for (const std::string& line : lines) {
        ++call;
        Fault fault = !line.empty() && line[0] == '!' ? Fault::FailWith(command, line.substr(1))
                                                      : Fault::Garbage(command, line);
        plan.Add(fault.From(call).Once());
    }
}

// With ZUNO_FUZZ_TRACE set: what the instrument was asked and answered, and the steps' codes.
inline void TraceCommands(const workbench::SimulatedInstrument& instrument) {
    if (!Tracing()) return;
    for (const auto& r : instrument.CommandLog())
        std::fprintf(stderr, "%8lld %s -> \"%s\" \"%s\"\n", static_cast<long long>(r.tick),
                     r.command.c_str(), r.status.c_str(), r.answer.c_str());
}

inline void TraceCode(const char* step, int32_t code) {
    if (Tracing()) std::fprintf(stderr, "%s: %d\n", step, static_cast<int>(code));
}

}  // namespace zuno::fuzz
