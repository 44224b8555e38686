#pragma once

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace zuno::workbench::analysis {

struct AnalysisOptions {
    double wavelength = NAN;    // nm for the kinetic trace; NaN: the band maximum found
    bool wide = false;          // also the spreadsheet table
    bool decimalComma = false;  // numbers on screen with "," (the files keep ".")
    std::string language;       // of the screen and the pictures ("" or "en": English); the
                                // files' labels are English whatever it is
    std::string outputDir;      // empty: the folder of each data file
};

// What one data file gave: the files written, and the lines printed.
struct AnalysisReport {
    std::string dataPath;
    std::vector<std::string> files;
};

// Evaluates a data file or every data file of a run folder (melting curves of a temperature
// scan; kinetics, isosbestic points and difference spectra of a 3D series), prints a table of
// the results and writes <module>-results.csv (and -wide.csv), one JCAMP-DX file per curve or
// series and an SVG of each fit. Errors of the files are raised as storage raises them.
std::vector<AnalysisReport> AnalyzeRun(const std::string& path, const AnalysisOptions& options,
                                       std::ostream& out);

// The evaluation at the end of `run`: the defaults, into the data file's folder.
void AnalyzeAfterRun(const std::string& dataPath, bool decimalComma, std::ostream& out,
                     const std::string& language = {});

}  // namespace zuno::workbench::analysis
