#pragma once

#include <string>
#include <vector>

#include "workbench/analysis/RunData.h"

namespace zuno::workbench::analysis {

// When the scans of a series measured a wavelength, from the times the data file keeps: a
// module that stores a whole scan at its end stamps every value with that end, so the time
// of a wavelength is put back on the scan's own sweep (highest wavelength first, at the
// method's scan speed). Files before measured times give the planned times.
struct ScanTimes {
    std::vector<double> at;  // per scan, in the scan axis' unit on the plan's origin; NaN: none
    bool measured = false;   // false: the planned times, as the file keeps no others
};

// Seconds per unit of a time axis ("s", "sec", "m", "min", "h"); 0 for anything else.
double SecondsPerUnit(const std::string& unit);

// The time of every scan at the wavelength of index `point` (the scan's start for -1: its
// first wavelength), counted so that the first measured scan starts at its planned time.
ScanTimes TimesAtPoint(const RunData& run, const SampleCurves& sample, int point);

// "" while the scans started when they were planned; otherwise a sentence saying by how much
// the last of them fell behind (scans that take longer than their interval).
std::string BehindPlan(const RunData& run, const SampleCurves& sample);

}  // namespace zuno::workbench::analysis
