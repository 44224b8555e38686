#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

// The rows of a tidy table as they are made, kept as their CSV text in a scratch file (an
// unnamed temporary file, gone with the process) instead of in memory: a day of scans makes
// millions of rows. A row that cannot be kept (a full disk) raises 75.
class TidyRows {
  public:
    TidyRows();
    void push_back(const TidyRow& row);
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Hands the rows' text over in pieces of about a megabyte.
    void ForEachPiece(const std::function<void(std::string_view)>& take) const;

  private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Close> scratch_;
    std::string pending_;  // rows not yet in the scratch file
    size_t count_ = 0;
};

std::string Field(const std::string& text);
std::string Number(double value);  // shortest text that reads back exactly; empty for NaN

// Columns sample, result, <axisName>, wavelength, value, unit, ci95_low, ci95_high, status.
std::string TidyText(const HeaderLines& header, const std::string& axisName,
                     const std::vector<TidyRow>& rows);
// The same table written to `path` as it is read from the scratch file, replacing the file
// only once complete; raises 75 naming the file when it cannot be written.
void WriteTidy(const std::string& path, const HeaderLines& header, const std::string& axisName,
               const TidyRows& rows);

// A spreadsheet table: the first column keyed by keyName, one further column per name.
std::string WideText(const HeaderLines& header, const std::string& keyName,
                     const std::vector<double>& keys, const std::vector<std::string>& names,
                     const std::vector<std::vector<double>>& columns);

}  // namespace CsvExport

}  // namespace zuno::workbench::analysis
