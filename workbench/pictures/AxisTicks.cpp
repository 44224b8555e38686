/*
 * Picks a round tick spacing for an axis, then lists and labels the ticks at it. Choose settles
 * the step and its decimals; the same Spacing then goes to Values and to Label, so that positions
 * and texts agree. No state is kept between calls.
 */
#include "workbench/pictures/AxisTicks.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zuno::workbench::AxisTicks {
namespace {

int Count(double lo, double hi, double step) {
    // The 1e-9 slack keeps a tick that rounding has pushed just past an end of the range.
    return static_cast<int>(std::floor(hi / step + 1e-9) - std::ceil(lo / step - 1e-9)) + 1;
}

}  // namespace

Spacing Choose(double lo, double hi) {
    const int top = static_cast<int>(std::ceil(std::log10(hi - lo))) + 1;
    Spacing best;
    int bestMiss = 1 << 30;
    for (int power = top; power >= top - 4; --power) {
        for (double m : {5.0, 2.5, 2.0, 1.0}) {
            const double step = m * std::pow(10.0, power);
            const int n = Count(lo, hi, step);
            const int miss = n < 5 ? 5 - n : n > 8 ? n - 8 : 0;
            if (miss < bestMiss) {
                bestMiss = miss;
                best.step = step;
                best.decimals = std::max(0, -power + (m == 2.5 ? 1 : 0));
            }
            // Steps run from coarse to fine, so the coarsest fit is taken: 0 to 1 passes over 0.5
            // (3 ticks) and takes 0.25 (5 ticks, 2 decimals).
            if (miss == 0) return best;
        }
    }
    return best;
}

std::vector<double> Values(double lo, double hi, const Spacing& spacing) {
    std::vector<double> values;
    for (int i = static_cast<int>(std::ceil(lo / spacing.step - 1e-9));; ++i) {
        const double v = i * spacing.step;
        if (v > hi + spacing.step * 1e-9) break;
        values.push_back(v);
    }
    return values;
}

std::string Label(double value, const Spacing& spacing, char decimalSeparator) {
    const std::string pattern =
        spacing.decimals > 0 ? "0." + std::string(static_cast<size_t>(spacing.decimals), '0') : "0";
    if (std::fabs(value) < spacing.step * 1e-9) value = 0;  // a tick at zero is zero, not -1E-17
    try {
        return NumberText::Format(value, pattern, decimalSeparator);
    } catch (const RuntimeError&) {
        // Beyond the host's patterns: six significant digits.
        return NumberText::Significant(value, 6, decimalSeparator);
    }
}

}  // namespace zuno::workbench::AxisTicks
