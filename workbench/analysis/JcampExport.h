#pragma once

#include <string>
#include <vector>

#include "workbench/analysis/CsvExport.h"

namespace zuno::workbench::analysis {

// One spectrum or curve for a JCAMP-DX block. y holds NaN where unmeasured.
struct JcampBlock {
    std::string title;
    std::vector<double> x, y;
    std::string xUnits, yUnits;  // as the standard names them, e.g. NANOMETERS, ABSORBANCE
    double yScale = 1;           // applied before writing (0.01 turns %T into transmittance)
    HeaderLines records;         // further records: label without "##", value
};

// JCAMP-DX 5.01 text, ASCII only. Evenly spaced points go out as XYDATA=(X++(Y..Y)) with
// integer ordinates and the factors that keep the values' own decimals; unmeasured points at
// either end are left out, and a curve with gaps inside goes out as PEAK TABLE=(XY..XY) pairs
// instead. The first, last, least and largest values are written as the decimal text of their
// integers, so they read back as the table does.
namespace JcampExport {

// One block of DATA TYPE "UV/VIS SPECTRUM"; common records go into it after ORIGIN and OWNER.
std::string BlockText(const JcampBlock& block, const HeaderLines& common, int blockId = 0);

// A compound file: a LINK block holding one block per spectrum, numbered from 1.
std::string LinkText(const std::string& title, const std::vector<JcampBlock>& blocks,
                     const HeaderLines& common);

// The decimals (0..9) that show every value of v exactly, at most `limit` and so that the
// largest scaled value stays a 32-bit integer.
int DecimalsFor(const std::vector<double>& v, int limit = 9);

}  // namespace JcampExport

}  // namespace zuno::workbench::analysis
