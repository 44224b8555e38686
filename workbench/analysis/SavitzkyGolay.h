#pragma once

#include <vector>

namespace zuno::workbench::analysis {

struct Smoothed {
    std::vector<double> value;  // the smoothed curve
    std::vector<double> slope;  // its first derivative dy/dx
};

// Savitzky–Golay smoothing: at each point the least-squares polynomial of the given degree
// through the `window` points around it (an odd count; at the ends the window is shifted
// inwards, and it shrinks to the points there are). Works on any x spacing, so gaps left by
// unmeasured points are spanned correctly.
Smoothed SavitzkyGolay(const std::vector<double>& x, const std::vector<double>& y, int window,
                       int degree = 2);

// The window that spans about `span` in x for points `step` apart: odd, at least 5 points.
int WindowFor(double span, double step);

}  // namespace zuno::workbench::analysis
