#pragma once

#include <cstdint>

#include "host/QVEntry.h"

namespace zuno::tempscan {

// The temperature programme: Start, End and Step with the direction. The page, the written
// method and the result table all derive it here, so they never disagree about a point.
class TempProgramme {
  public:
    // More points than any instrument run can take; a larger count is a typing error, and
    // allocating it would only exhaust memory.
    static constexpr int32_t kMaxPoints = 100000;

    TempProgramme(double start, double end, double step, bool up)
        : start_(start), end_(end), step_(step), up_(up) {}

    // From the page's Start, End, Step and Increasing entries.
    static TempProgramme FromEntries(const QVEntry& start, const QVEntry& end, const QVEntry& step,
                                     const QVEntry& up);

    // round((End - Start) / Step) + 1. Raises 11 for a step of 0, 6 for a count that is no
    // 32-bit number, and 380 when the programme has no point or more than kMaxPoints.
    int32_t Count() const;
    // Point i of a programme of `count` points (1 <= i <= count); computed directly, never by
    // accumulating steps.
    double Point(int32_t i, int32_t count) const;
    double Point(int32_t i) const { return Point(i, Count()); }

    double Start() const { return start_; }
    double End() const { return end_; }
    double Step() const { return step_; }
    bool Up() const { return up_; }

  private:
    double start_;
    double end_;
    double step_;
    bool up_;
};

}  // namespace zuno::tempscan
