#pragma once

#include <map>
#include <string>

#include "workbench/analysis/RunData.h"

namespace zuno::workbench::analysis {

// Melting curves exported by another program, in long form: one row per reading, a header row
// naming the columns. Names are matched without regard to letter case, spaces, "_" and "-",
// with a unit in brackets or parentheses allowed after them:
//   sample         sample, sample name, name, id
//   temperature    temperature, temp, t            (°C; "K" or "F" is refused)
//   absorbance     absorbance, abs, a, od, a260, od260
//   path length    path length, path, pathlength, l   (cm; optional)
//   concentration  concentration, conc, ct, c      (mol/L, or M; optional)
// Fields are separated by commas (or by semicolons or tabs when the header has no comma), may
// be quoted as RFC 4180 says, and numbers are written with ".". Lines starting with "#" and
// empty lines are skipped; so is a row whose absorbance is empty (not measured).
struct ImportedMelts {
    RunData run;  // one curve per sample in order of appearance, over every temperature read
    std::map<std::string, double> concentration;  // mol/L, of the samples whose rows give one
    std::map<std::string, double> pathLength;     // cm, likewise
};

// The fewest readings a sample may have: below it the file is refused.
inline constexpr size_t kMinImportedPoints = 8;

// Reads the file; a file that cannot be read, has no header naming the sample, temperature and
// absorbance columns, holds text in a number column, temperatures outside -30..150 °C, a
// concentration or path length that is not positive, a sample with fewer than
// kMinImportedPoints readings or two readings of one sample at one temperature raises 5 naming
// the file, line and column.
ImportedMelts ReadMeltCsv(const std::string& path);

// Whether a path names a file of this form (by its extension ".csv").
bool IsMeltCsv(const std::string& path);

}  // namespace zuno::workbench::analysis
