/*
 * Turns the option texts of the command line into typed settings for the evaluation. Apply passes
 * each non-empty text to the parser for its kind, and those that expect numbers get them through
 * Read. A parser either returns a complete value or raises an error quoting the text. Apply stores
 * each setting as soon as it is parsed, so an error partway leaves the earlier ones already
 * changed.
 */
#include "workbench/analysis/AnalysisOptionText.h"

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zuno::workbench::analysis::AnalysisOptionText {
namespace {

// On failure value keeps what the caller put there, so only the returned flag tells whether it was
// set.
bool Read(const std::string& text, double& value) {
    const std::optional<double> number = NumberText::Whole(text);
    if (number) value = *number;
    return number.has_value();
}

}  // namespace

Molecularity Model(const std::string& text) {
    Molecularity m = Molecularity::Monomolecular;
    if (!ParseMolecularity(text, m))
        Raise(ErrorNumbers::kInvalidProcedureCall, "--model " + text +
                                                       ": takes mono, duplex (two strands) or self "
                                                       "(self-complementary)");
    return m;
}

FitRange Range(const std::string& text) {
    const size_t comma = text.find(',');
    FitRange r;
    // The npos test comes first because both substr calls rely on a found comma. Negating low <
    // high turns away equal bounds and NaN as well as reversed ones.
    if (comma == std::string::npos || !Read(text.substr(0, comma), r.low) ||
        !Read(text.substr(comma + 1), r.high) || !(r.low < r.high))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--fit-range " + text + ": takes LOW,HIGH in °C with LOW below HIGH, e.g. 30,90");
    return r;
}

std::pair<std::string, double> Concentration(const std::string& text) {
    // The last '=' splits the text, so a sample name may hold one itself: "A=B=2e-6" gives the
    // name "A=B" and the value 2e-6. A text whose only '=' comes first has no name and is refused.
    const size_t equals = text.rfind('=');
    double value = 0;
    if (equals == std::string::npos || equals == 0 || !Read(text.substr(equals + 1), value) ||
        !(value > 0))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--concentration " + text +
                  ": takes SAMPLE=MOLAR, a positive number in mol/L, e.g. \"DNA 1=2e-6\"");
    return {text.substr(0, equals), value};
}

// option is used only in the message, which lets different options share this check.
double PositiveNumber(const std::string& option, const std::string& text) {
    double value = 0;
    if (!Read(text, value) || !(value > 0))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              option + " " + text + ": takes a positive number");
    return value;
}

void Apply(AnalysisOptions& options, const std::string& model, const std::string& range,
           const std::vector<std::string>& concentrations, const std::string& extinction,
           const std::string& pathLength) {
    if (!model.empty()) options.model = Model(model);
    if (!range.empty()) options.fitRange = Range(range);
    for (const std::string& c : concentrations) {
        const auto [name, value] = Concentration(c);
        // A sample named twice keeps the value given last.
        options.concentrations[name] = value;
    }
    if (!extinction.empty()) options.extinction = PositiveNumber("--extinction", extinction);
    if (!pathLength.empty()) options.pathLength = PositiveNumber("--path-length", pathLength);
}

std::string ImportHelp() {
    return "A .csv file is a melt exported by another program, in long form: a header row\n"
           "naming the columns (without regard to case, spaces, '_' and '-'; a unit in\n"
           "brackets may follow), then one row per reading:\n"
           "  sample         sample, sample name, name, id\n"
           "  temperature    temperature, temp, t   (°C)\n"
           "  absorbance     absorbance, abs, a, od, a260, od260\n"
           "  path length    path length, path, l   (cm, optional)\n"
           "  concentration  concentration, conc, ct, c   (mol/L, optional)\n"
           "Fields separated by ',' (or ';' or tabs), numbers with '.', lines starting with\n"
           "'#' skipped.\n";
}

}  // namespace zuno::workbench::analysis::AnalysisOptionText
