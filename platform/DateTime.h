#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The date of an invariant text: "yyyy-mm-dd", optionally followed by " hh:nn" or " hh:nn:ss"
// ("T" may stand for the blank). Nothing else is a date: no signs, no blanks around it, a year
// from 100 to 9999, and only days of the calendar (2024-02-31 is refused rather than rolled
// over into March, which would change a stored value silently).
ZUNO_API std::optional<Date> FromIsoText(std::string_view text);
}  // namespace DateTime

}  // namespace zuno
