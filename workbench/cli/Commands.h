#pragma once

#include <string>
#include <vector>

#include "workbench/analysis/RunAnalysis.h"
#include "workbench/refhost/RunOptions.h"

namespace zuno::workbench {

// The workbench's commands. Each prints what happens on standard output and returns the
// program's exit code: 0 when every operation succeeded, 2 when one returned an error code.
// Bad arguments and files raise a RuntimeError naming them.

// Registers module libraries in the registry file, or removes them from it, printing what the
// host does.
int RegisterLibraries(const std::vector<std::string>& libraries, bool registering);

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
