#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuno::tempscan {

// Reading a sample column at temperatures other than the ones it was measured at. Positions
// count from 1, as in the table: element 0 of a vector is position 1.
namespace TempInterpolation {

// The pair of neighbouring positions around a temperature; lo = hi when it is one of the
// temperatures, -1 when there is none.
struct Bracket {
    int32_t lo = -1;
    int32_t hi = -1;
    friend bool operator==(const Bracket&, const Bracket&) = default;
};

// The first i with xs(i) <= x < xs(i+1) or xs(i) >= x > xs(i+1); hi = lo when xs(lo) equals x,
// else lo + 1; without such a pair, n when xs(n) equals x, else -1.
Bracket FindBracket(const std::vector<double>& xs, double x);

// FindBracket of every target, with the same results, but a binary search instead of the walk
// when xs never changes direction (the pair is then unique), so that re-gridding a long
// programme stays linear-logarithmic.
std::vector<Bracket> FindBrackets(const std::vector<double>& xs,
                                  const std::vector<double>& targets);

// y of the column ys over xs at x for a bracket of x: ys(lo) on a point, the straight line
// between the two neighbours otherwise (slope 0 over equal temperatures); `missing` when there
// is no bracket or either neighbour is missing. Inline: re-gridding asks it of every cell.
inline double InterpolateWith(const Bracket& bracket, const std::vector<double>& xs,
                              const std::vector<double>& ys, double x, double missing) {
    // A column shorter than its temperatures (an aborted sample) has nothing to give there.
    const auto size = static_cast<int32_t>(ys.size());
    if (bracket.lo < 1 || bracket.lo > size || bracket.hi > size) return missing;
    const double y1 = ys[static_cast<size_t>(bracket.lo - 1)];
    if (bracket.hi == bracket.lo) return y1;
    const double y2 = ys[static_cast<size_t>(bracket.hi - 1)];
    if (y1 == missing || y2 == missing) return missing;
    const double x1 = xs[static_cast<size_t>(bracket.lo - 1)];
    const double x2 = xs[static_cast<size_t>(bracket.hi - 1)];
    const double slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0;
    return (x - x1) * slope + y1;
}

inline double InterpolateAt(const std::vector<double>& xs, const std::vector<double>& ys, double x,
                            double missing) {
    return InterpolateWith(FindBracket(xs, x), xs, ys, x, missing);
}

}  // namespace TempInterpolation

}  // namespace zuno::tempscan
