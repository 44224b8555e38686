/*
 * Derives the number of points of a temperature programme and the temperature at a position, for
 * either direction.
 */
#include "tempscan/TempProgramme.h"

#include <cmath>
#include <string>

#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::tempscan {

TempProgramme TempProgramme::FromEntries(const QVEntry& start, const QVEntry& end,
                                         const QVEntry& step, const QVEntry& up) {
    return TempProgramme(start.Value().AsDouble(), end.Value().AsDouble(), step.Value().AsDouble(),
                         up.Value().AsBool());
}

int32_t TempProgramme::Count() const {
    // Start 20, End 90, Step 10 gives 7 intervals and 8 points. Step 3 gives 23.33, rounded to 23,
    // so the last point is 89 and End is not met.
    const int32_t intervals = ToLong(Divide(end_ - start_, step_));
    if (intervals < 0)
        Raise(ErrorNumbers::kInvalidPropertyValue,
              "The temperature programme has no point: Step leads away from End");
    if (intervals >= kMaxPoints)
        Raise(ErrorNumbers::kInvalidPropertyValue,
              "The temperature programme has more than " + std::to_string(kMaxPoints) + " points");
    return intervals + 1;
}

double TempProgramme::Point(int32_t i, int32_t count) const {
    // Falling programmes count back from the far end: with 8 points from 20 by 10, point 1 is 90
    // and point 8 is 20.
    return up_ ? start_ + (i - 1) * step_ : start_ + (count - i) * step_;
}

}  // namespace zuno::tempscan
