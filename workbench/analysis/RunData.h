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

// One result of the data (a sample or standard): values[scan][point], unmeasured points as NaN.
struct SampleCurves {
    int32_t type = 0;
    int32_t sample = 0;
    std::string name;
    std::vector<std::vector<double>> values;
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
    std::vector<std::pair<std::string, std::string>> parameters;  // name [unit], value
    std::vector<std::pair<std::string, std::string>> instrument;  // name, value
    Axis points;  // dimension 1: wavelengths or temperatures
    Axis scans;   // dimension 2 of a series (time or temperature), empty for a curve
    std::vector<SampleCurves> results;
    std::string processing;  // what was done to the stored values before the evaluation, if any

    bool IsSeries() const { return !scans.values.empty(); }
};

// Reads a data file, or every data file (*-data.sqlite) of a run folder, with the method stored
// beside each (<module>-method.json) when there is one. Errors of the data file are raised as
// storage raises them; a folder without data files raises 53.
std::vector<RunData> ReadRuns(const std::string& path);
RunData ReadRunFile(const std::string& dataPath);

}  // namespace zuno::workbench::analysis
