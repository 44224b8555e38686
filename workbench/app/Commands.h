#pragma once

#include <string>
#include <vector>

#include "workbench/analysis/RunAnalysis.h"
#include "workbench/app/HostOptions.h"
#include "workbench/app/RunSession.h"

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

// The workbench's commands. Each prints what happens on standard output and returns the
// program's exit code: 0 when every operation succeeded, 2 when one returned an error code.
// Bad arguments and files raise a RuntimeError naming them.

// Loads the modules into one host, sets each up as a measurement application would and prints
// its events, pages and layout.
int ShowModules(const std::string& moduleDir, const std::vector<std::string>& names,
                const std::string& language, bool details);

// Runs a measurement with each module on the simulated instrument and leaves the method, data,
// table and pictures in the output folder.
int RunModules(const std::string& moduleDir, const std::vector<std::string>& names,
               const std::string& language, const RunOptions& options);

// Shows a data file with the module that measured it: the table, graph and page.
int ShowData(const std::string& moduleDir, const std::string& path, const std::string& methodFile,
             const std::string& outputDir, const std::string& language);

// Evaluates run folders and data files (analysis::AnalyzeRuns), or, given one folder of run
// folders, every run in it with a summary line; 1 when one of those could not be evaluated.
int AnalyzeCommand(const std::vector<std::string>& paths, const analysis::AnalysisOptions& options);

}  // namespace zuno::workbench
