#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Variant.h"

namespace zuno {

// The source of "now". The host may replace it (the workbench's virtual clock does).
class ZUNO_API Clock {
public:
    virtual ~Clock();
    virtual Date Now() = 0;
};

namespace DateTime {
ZUNO_API Date Now();
ZUNO_API void SetClock(std::shared_ptr<Clock> clock);  // nullptr restores the system clock

ZUNO_API Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0,
                       double second = 0);
struct Parts {
    int year, month, day, hour, minute, second;
};
ZUNO_API Parts Split(Date date);  // seconds rounded to the nearest whole second

// Calendar difference from `from` to `to` in the unit of the interval code ("yyyy", "q", "m",
// "y", "d", "w", "ww", "h", "n", "s"), counting the unit boundaries crossed: 10:59 to 19:01 is 9
// hours. An unknown code raises invalid procedure call (5).
ZUNO_API int64_t DateDiff(const std::string& interval, Date from, Date to);

// "yyyy-mm-dd hh:nn:ss", the invariant text of a date.
ZUNO_API std::string ToIsoText(Date date);
}  // namespace DateTime

// The language's pseudo-random generator: single-precision values in [0, 1).
namespace Random {
ZUNO_API float Rnd();
ZUNO_API void Randomize(uint32_t seed);
}  // namespace Random

}  // namespace zuno
