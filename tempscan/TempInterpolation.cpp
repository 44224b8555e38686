#include "tempscan/TempInterpolation.h"

#include <algorithm>

namespace zuno::tempscan::TempInterpolation {
namespace {

int32_t Size(const std::vector<double>& xs) { return static_cast<int32_t>(xs.size()); }

// Positions from 1.
double At(const std::vector<double>& v, int32_t i) { return v[static_cast<size_t>(i - 1)]; }

bool Matches(double a, double b, double x) { return (a <= x && x < b) || (a >= x && x > b); }

Bracket Complete(const std::vector<double>& xs, int32_t lo, double x) {
    Bracket bracket;
    if (lo >= 1) {
        bracket.lo = lo;
        bracket.hi = At(xs, lo) == x ? lo : lo + 1;
    } else if (!xs.empty() && At(xs, Size(xs)) == x) {
        bracket.lo = bracket.hi = Size(xs);
    }
    return bracket;
}

enum class Order { Rising, Falling, Mixed };

// Rising: no pair falls; Falling: no pair rises. A NaN anywhere makes the order mixed, so the
// plain walk keeps its own answer for it.
Order OrderOf(const std::vector<double>& xs) {
    bool rises = false, falls = false;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const double a = xs[i], b = xs[i + 1];
        if (a < b)
            rises = true;
        else if (a > b)
            falls = true;
        else if (!(a == b))
            return Order::Mixed;
    }
    if (rises && falls) return Order::Mixed;
    return falls ? Order::Falling : Order::Rising;
}

// For ordered xs at most one pair holds x: the last pair whose first value has not passed x.
int32_t OrderedLo(const std::vector<double>& xs, Order order, double x) {
    if (xs.size() < 2) return -1;
    const auto first = xs.begin(), last = xs.end() - 1;  // pairs start at positions 1 .. n-1
    auto past = order == Order::Rising
                    ? std::upper_bound(first, last, x)
                    : std::upper_bound(first, last, x, [](double v, double e) { return v > e; });
    if (past == first) return -1;
    const int32_t i = static_cast<int32_t>(past - first);  // 1-based position of the candidate
    return Matches(At(xs, i), At(xs, i + 1), x) ? i : -1;
}

}  // namespace

Bracket FindBracket(const std::vector<double>& xs, double x) {
    for (int32_t i = 1; i < Size(xs); ++i) {
        if (Matches(At(xs, i), At(xs, i + 1), x)) return Complete(xs, i, x);
    }
    return Complete(xs, -1, x);
}

std::vector<Bracket> FindBrackets(const std::vector<double>& xs,
                                  const std::vector<double>& targets) {
    std::vector<Bracket> brackets;
    brackets.reserve(targets.size());
    const Order order = OrderOf(xs);
    for (double x : targets) {
        if (order == Order::Mixed)
            brackets.push_back(FindBracket(xs, x));
        else
            brackets.push_back(Complete(xs, OrderedLo(xs, order, x), x));
    }
    return brackets;
}

}  // namespace zuno::tempscan::TempInterpolation
