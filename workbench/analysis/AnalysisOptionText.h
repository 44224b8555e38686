#pragma once

#include <string>
#include <utility>
#include <vector>

#include "workbench/analysis/RunAnalysis.h"

// The evaluation's options as the command line spells them; each bad text raises 5 naming the
// option, what was given and what it takes.
namespace zuno::workbench::analysis::AnalysisOptionText {

Molecularity Model(const std::string& text);  // --model mono|duplex|self
FitRange Range(const std::string& text);      // --fit-range LOW,HIGH (°C, LOW < HIGH)
std::pair<std::string, double> Concentration(const std::string& text);  // SAMPLE=MOLAR
double PositiveNumber(const std::string& option, const std::string& text);

// Sets the options' fields from the texts; empty texts leave the defaults.
void Apply(AnalysisOptions& options, const std::string& model, const std::string& range,
           const std::vector<std::string>& concentrations, const std::string& extinction,
           const std::string& pathLength);

// The names the CSV import takes, for --help.
std::string ImportHelp();

}  // namespace zuno::workbench::analysis::AnalysisOptionText
