#pragma once

#include <string>
#include <vector>

#include "workbench/app/HostOptions.h"

namespace zuno::workbench {

// What `zuno-workbench run` is asked for on the command line.
struct RunOptions {
    std::string outputDir = "workbench-output";
    std::vector<std::string> sets, regions, samples;
    std::string methodFile;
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

}  // namespace zuno::workbench
