#pragma once

#include <string>

#include "workbench/analysis/RunData.h"

namespace zuno::workbench::analysis {

// Takes a blank measured alongside the samples off every other curve of a melt, point by point
// in absorbance (%T is converted first and the run then holds absorbance); where the blank has
// no reading at a temperature it is interpolated between its neighbours, and beyond its ends
// the point is left out. The blank's own curve leaves the run. A blank that is not among the
// results raises 5 naming the results there are.
void SubtractBlank(RunData& run, const std::string& blank);

}  // namespace zuno::workbench::analysis
