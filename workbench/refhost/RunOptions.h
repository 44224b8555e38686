#pragma once

#include <string>
#include <vector>

#include "workbench/analysis/RunAnalysis.h"
#include "workbench/refhost/HostOptions.h"
#include "workbench/refhost/RunSession.h"

namespace zuno::workbench {

// What `zuno-workbench run` is asked for on the command line.
struct RunOptions {
    std::string outputDir = "workbench-output";
    std::vector<std::string> sets, regions, samples;
    std::string methodFile;
    bool modulesGiven = false;  // the modules were named; else --method's own module runs
    bool realTime = false;
    bool printPoints = false;
    bool noEditRight = false;
    bool keepResults = false;
    bool analysis = true;             // evaluate each module's data at the end (workbench/analysis)
    std::string meltModel, fitRange;  // the evaluation's --model and --fit-range
    // Host and instrument behaviours, NAME=VALUE (HostSettings).
    std::vector<std::string> hostSettings, instrumentSettings;
};

// The host and instrument behaviours of NAME=VALUE settings; raises 5 naming a bad one.
void ApplyBehaviours(const std::vector<std::string>& hostSettings,
                     const std::vector<std::string>& instrumentSettings, HostOptions& host,
                     SimulatorSettings& instrument);

// The evaluation at a run's end, for `run` and the browser's runs alike. In simulation a
// standard holds its concentration (percent) of the simulated strands, so that is its total
// strand concentration; a sample's is random.
analysis::AnalysisOptions AnalysisOptionsOfRun(const RunOptions& options,
                                               const std::string& language,
                                               const std::vector<SampleEntry>& samples,
                                               const SimulatorSettings& instrument);

}  // namespace zuno::workbench
