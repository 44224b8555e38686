#pragma once

#include <string>
#include <vector>

// The ticks of a picture's axis: a round spacing (1, 2, 2.5 or 5 times a power of ten) that gives
// five to eight ticks over the range, each label with only the decimals the spacing needs and
// the user's decimal separator. Tick values are computed as index x step, never accumulated.
namespace zuno::workbench::AxisTicks {

struct Spacing {
    double step = 1;
    int decimals = 0;
};

Spacing Choose(double lo, double hi);  // lo < hi
std::vector<double> Values(double lo, double hi, const Spacing& spacing);
std::string Label(double value, const Spacing& spacing, char decimalSeparator);

}  // namespace zuno::workbench::AxisTicks
