#pragma once

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "workbench/analysis/ConcentrationSeries.h"
#include "workbench/analysis/MeltModel.h"
#include "workbench/analysis/ThermodynamicFit.h"

namespace zuno::workbench::analysis {

struct AnalysisOptions {
    double wavelength = NAN;    // nm for the kinetic trace; NaN: the band maximum found
    bool wide = false;          // also the spreadsheet table
    bool decimalComma = false;  // numbers on screen with "," (the files keep ".")
    std::string language;       // of the screen and the pictures ("" or "en": English); the
                                // files' labels are English whatever it is
    std::string outputDir;      // empty: the folder of each data file
    // The melting curves' molecularity and the temperatures their fits use.
    Molecularity model = Molecularity::Monomolecular;
    FitRange fitRange;
    // Total strand concentrations (mol/L) by sample name; before a data file's own.
    std::map<std::string, double> concentrations;
    // Without a concentration, one from the upper baseline at the highest temperature by
    // Beer-Lambert, when the extinction coefficient (L/(mol cm)) is given; the path length (cm)
    // is the data file's, else this.
    double extinction = NAN;
    double pathLength = 1.0;
    std::string blank;  // a sample measured alongside, taken off the others (melts)
};

// What one data file gave: the files written, and the lines printed.
struct AnalysisReport {
    std::string dataPath;
    std::vector<std::string> files;
    std::vector<SeriesCurve> series;  // the melting curves with their fits and concentrations
};

// Evaluates a data file or every data file of a run folder (melting curves of a temperature
// scan; kinetics, isosbestic points and difference spectra of a 3D series), prints a table of
// the results and writes <module>-results.csv (and -wide.csv), one JCAMP-DX file per curve or
// series and an SVG of each fit. Errors of the files are raised as storage raises them.
std::vector<AnalysisReport> AnalyzeRun(const std::string& path, const AnalysisOptions& options,
                                       std::ostream& out);

// Several runs, or melts exported by other programs (.csv, see MeltCsvImport.h), given
// together: each is evaluated as AnalyzeRun does, and the melting curves of all of them also
// as one concentration series, written to series-results.csv and series-vant-hoff.svg in
// the output folder (else the first run's folder).
std::vector<AnalysisReport> AnalyzeRuns(const std::vector<std::string>& paths,
                                        const AnalysisOptions& options, std::ostream& out);

// The evaluation at the end of `run`: the defaults, into the data file's folder.
void AnalyzeAfterRun(const std::string& dataPath, bool decimalComma, std::ostream& out);
void AnalyzeAfterRun(const std::string& dataPath, const AnalysisOptions& options,
                     std::ostream& out);

}  // namespace zuno::workbench::analysis
