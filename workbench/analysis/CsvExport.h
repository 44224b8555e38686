#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace zuno::workbench::analysis {

// One row of the tidy results table: a measured point, a derived curve's point or a result of
// a fit (then with its 95 % interval and status). NaN leaves a number's field empty.
struct TidyRow {
    std::string sample;
    std::string result;  // e.g. "absorbance", "first derivative", "Tm"
    double axis = NAN;   // time or temperature
    double wavelength = NAN;
    double value = NAN;
    std::string unit;
    double low = NAN, high = NAN;
    std::string status;
};

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// RFC 4180 files: CRLF line ends, fields holding a comma, quote or line break quoted with the
// quotes doubled; numbers with "." whatever the display language. The header block comes first
// as lines "# name: value".
namespace CsvExport {

std::string Field(const std::string& text);
std::string Number(double value);  // shortest text that reads back exactly; empty for NaN

// Columns sample, result, <axisName>, wavelength, value, unit, ci95_low, ci95_high, status.
std::string TidyText(const HeaderLines& header, const std::string& axisName,
                     const std::vector<TidyRow>& rows);

// A spreadsheet table: the first column keyed by keyName, one further column per name.
std::string WideText(const HeaderLines& header, const std::string& keyName,
                     const std::vector<double>& keys, const std::vector<std::string>& names,
                     const std::vector<std::vector<double>>& columns);

}  // namespace CsvExport

}  // namespace zuno::workbench::analysis
