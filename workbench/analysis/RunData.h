#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zuno::workbench::analysis {

// One axis of the data: a dimension's first descriptor and its points.
struct Axis {
    std::string id, name, unit;
    std::vector<double> values;
};

// One result of the data (a sample or standard): values[scan][point], unmeasured points as NaN;
// times[scan][point] when each value was stored, in seconds on the run's clock (NaN where the
// file does not tell: files before measured times, or points never measured).
struct SampleCurves {
    int32_t type = 0;
    int32_t sample = 0;
    std::string name;
    // The name as the evaluation's files and screen show it: the name, with the sample's
    // number added where two results share one, so that no two samples merge in a table.
    std::string label;
    std::vector<std::vector<double>> values;
    std::vector<std::vector<double>> times;
};

// A stored run as the evaluations see it: the axes, the results in the ordinate the module
// measured, and what the file headers tell about the measurement.
struct RunData {
    std::string dataPath;
    std::string folder;       // where the exports go
    std::string module;       // the module's name, e.g. ZUNOTempScan
    std::string moduleID;     // as stored with the data
    std::string versionText;  // the method's version text, empty without a method file
    std::string dataName;
    std::string started;        // ISO date and time, empty when nothing tells
    bool transmission = false;  // the ordinate is %T
    double wavelength = 0;      // nm, the temperature scan's wavelength (0 when unknown)
    double scanSpeed = 0;       // nm/min, the 3D scans' speed (0 when unknown)
    std::vector<std::pair<std::string, std::string>> parameters;  // name [unit], value
    std::vector<std::pair<std::string, std::string>> instrument;  // name, value
    Axis points;  // dimension 1: wavelengths or temperatures
    Axis scans;   // dimension 2 of a series (time or temperature), empty for a curve
    std::vector<SampleCurves> results;
    std::string processing;  // what was done to the stored values before the evaluation, if any

    bool IsSeries() const { return !scans.values.empty(); }
};

// Reads a data file, or every data file (*-data.sqlite) of a run folder. The module and its
// method are the ones the data file describes itself with; a file that keeps no method is read
// with the method file beside it (<module>-method.json) when there is one, and a method file of
// another module raises 321 naming both. Errors of the data file are raised as storage raises
// them; a folder without data files raises 53.
std::vector<RunData> ReadRuns(const std::string& path);
// Gives every result its label: its name, with its sample number where two results share it.
void LabelSamples(RunData& run);
RunData ReadRunFile(const std::string& dataPath);

}  // namespace zuno::workbench::analysis
