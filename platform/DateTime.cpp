/*
 * Turns calendar dates into a serial, days since 1899-12-30 with the time of day as fraction, and
 * back, and builds differences and ISO text on that. MakeDate goes from parts to serial; Split
 * goes back through TotalSeconds, which checks the range and rounds to whole seconds, so DateDiff
 * and ToIsoText work on rounded times. Day counts run from 1970-01-01 inside the calendar
 * functions, and kEpochOffset shifts between the two origins. Now reads a replaceable clock
 * guarded by a mutex.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno {

Clock::~Clock() = default;

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The range of dates the language accepts: 100-01-01 to 9999-12-31.
constexpr double kMinSerial = -657434.0;
constexpr double kMaxSerial = 2958466.0;

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // C++ division truncates toward zero; stepping down keeps remainders non-negative for times
    // before the epoch: -1 second over 86400 gives day -1, leaving second 86399.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, which puts the leap day at its end: January and February
    // belong to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306, so
    // doe is 135080 and the result 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Taking out the leap days first leaves 365 days to each year for the division. Day 0 has doe
    // 135080, so yoe is (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February; for these the year
    // gets back the one that DaysFromCivil takes off.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Equals -25569: serial 25569 is 1970-01-01.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// Whole seconds since the epoch of the serial; rounding first keeps floating error in the time
// part (10:59:59.9999997) from moving a date across a unit boundary.
int64_t TotalSeconds(Date date) {
    // NaN passes both range comparisons, so isfinite has to be asked as well.
    if (!std::isfinite(date.serial) || date.serial < kMinSerial || date.serial > kMaxSerial)
        Raise(ErrorNumbers::kOverflow, "Date out of range");
    return static_cast<int64_t>(std::llround(date.serial * static_cast<double>(kSecondsPerDay)));
}

class SystemClock : public Clock {
  public:
    Date Now() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        const auto sinceSecond = now - system_clock::from_time_t(t);
        double fraction = duration<double>(sinceSecond).count();
        // to_time_t may round up instead of truncating, which would make the difference negative;
        // the fraction is then dropped.
        if (fraction < 0 || fraction >= 1) fraction = 0;
        return DateTime::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec + fraction);
    }
};

// Never destroyed: the host's clock may live in a library unloaded before static destructors.
std::mutex clockMutex;
std::shared_ptr<Clock>& CurrentClock() {
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Reads minDigits to maxDigits decimal digits at pos.
bool ReadNumber(std::string_view t, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
    const size_t start = pos;
    value = 0;
    // maxDigits also bounds the value, so with at most 4 digits the int cannot overflow. On
    // failure pos may already have moved.
    while (pos < t.size() && pos - start < maxDigits && t[pos] >= '0' && t[pos] <= '9')
        value = value * 10 + (t[pos++] - '0');
    return pos - start >= minDigits;
}

bool ReadChar(std::string_view t, size_t& pos, char c) {
    if (pos >= t.size() || t[pos] != c) return false;
    ++pos;
    return true;
}

void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

}  // namespace

namespace DateTime {

Date Now() {
    std::shared_ptr<Clock> clock;
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        // Copied under the lock, then called outside it: a clock replaced meanwhile stays alive
        // until its Now returns.
        clock = CurrentClock();
    }
    return clock->Now();
}

void SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(clockMutex);
    CurrentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

Date MakeDate(int year, int month, int day, int hour, int minute, double second) {
    // Months outside 1..12 carry into the year, as the language's date building does.
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 0 gives m0 = -1, which FloorDiv sends to the year before, and m becomes 12.
    int64_t y = year + FloorDiv(m0, 12);
    int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    // Days are added to the first of the month, so day 0 is the last day of the month before and
    // MakeDate(2024, 3, 0, ...) falls on 29 February.
    int64_t days = DaysFromCivil(y, m, 1) + (static_cast<int64_t>(day) - 1) - kEpochOffset;
    double seconds =
        static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 + second;
    return Date{static_cast<double>(days) + seconds / static_cast<double>(kSecondsPerDay)};
}

Parts Split(Date date) {
    // 23:59:59.6 rounds up to midnight of the next day before the date is taken, so the second
    // never reads 60.
    const int64_t total = TotalSeconds(date);
    const int64_t days = FloorDiv(total, kSecondsPerDay);
    const int64_t secondOfDay = total - days * kSecondsPerDay;
    Parts p{};
    CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secondOfDay / 3600);
    p.minute = static_cast<int>(secondOfDay / 60 % 60);
    p.second = static_cast<int>(secondOfDay % 60);
    return p;
}

int64_t DateDiff(const std::string& interval, Date from, Date to) {
    // Validate the code before the dates, so a bad code is always reported as such.
    enum class Unit { Year, Quarter, Month, Day, Week, CalendarWeek, Hour, Minute, Second };
    Unit unit;
    // Here "m" means months and "n" minutes; "y" and "d" both count days.
    if (EqualsNoCase(interval, "yyyy"))
        unit = Unit::Year;
    else if (EqualsNoCase(interval, "q"))
        unit = Unit::Quarter;
    else if (EqualsNoCase(interval, "m"))
        unit = Unit::Month;
    else if (EqualsNoCase(interval, "y") || EqualsNoCase(interval, "d"))
        unit = Unit::Day;
    else if (EqualsNoCase(interval, "w"))
        unit = Unit::Week;
    else if (EqualsNoCase(interval, "ww"))
        unit = Unit::CalendarWeek;
    else if (EqualsNoCase(interval, "h"))
        unit = Unit::Hour;
    else if (EqualsNoCase(interval, "n"))
        unit = Unit::Minute;
    else if (EqualsNoCase(interval, "s"))
        unit = Unit::Second;
    else
        Raise(ErrorNumbers::kInvalidProcedureCall, "Invalid interval '" + interval + "'");

    const int64_t s1 = TotalSeconds(from);
    const int64_t s2 = TotalSeconds(to);
    const int64_t d1 = FloorDiv(s1, kSecondsPerDay);
    const int64_t d2 = FloorDiv(s2, kSecondsPerDay);
    switch (unit) {
        case Unit::Year:
        case Unit::Quarter:
        case Unit::Month: {
            Parts a = Split(from);
            Parts b = Split(to);
            // Counts year boundaries, not elapsed years: 2023-12-31 to 2024-01-01 gives 1.
            if (unit == Unit::Year) return static_cast<int64_t>(b.year) - a.year;
            if (unit == Unit::Quarter)
                return (static_cast<int64_t>(b.year) * 4 + (b.month - 1) / 3) -
                       (static_cast<int64_t>(a.year) * 4 + (a.month - 1) / 3);
            return (static_cast<int64_t>(b.year) * 12 + b.month) -
                   (static_cast<int64_t>(a.year) * 12 + a.month);
        }
        case Unit::Day:
            return d2 - d1;
        case Unit::Week:
            return (d2 - d1) / 7;  // whole weeks, truncated toward zero
        case Unit::CalendarWeek: {
            // Serial day 1 (1899-12-31) is a Sunday; count the Sundays that start a week.
            auto weekStart = [](int64_t d) { return d - (d - 1 - FloorDiv(d - 1, 7) * 7); };
            // Serial day 7, a Saturday, has week start 1 and day 8 has 8, so going from one to the
            // other counts one week.
            return (weekStart(d2) - weekStart(d1)) / 7;
        }
        case Unit::Hour:
            return FloorDiv(s2, 3600) - FloorDiv(s1, 3600);
        case Unit::Minute:
            return FloorDiv(s2, 60) - FloorDiv(s1, 60);
        case Unit::Second:
            return s2 - s1;
    }
    return 0;
}

std::string ToIsoText(Date date) {
    const Parts p = Split(date);
    std::string out;
    out.reserve(19);
    AppendPadded(out, p.year, 4);
    out += '-';
    AppendPadded(out, p.month, 2);
    out += '-';
    AppendPadded(out, p.day, 2);
    out += ' ';
    AppendPadded(out, p.hour, 2);
    out += ':';
    AppendPadded(out, p.minute, 2);
    out += ':';
    AppendPadded(out, p.second, 2);
    return out;
}

std::optional<Date> FromIsoText(std::string_view t) {
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadNumber(t, pos, 4, 4, y) || !ReadChar(t, pos, '-') || !ReadNumber(t, pos, 1, 2, mo) ||
        !ReadChar(t, pos, '-') || !ReadNumber(t, pos, 1, 2, d))
        return std::nullopt;
    // A date alone stands for its midnight; otherwise hours and minutes are required and seconds
    // optional.
    if (pos != t.size()) {
        if (!ReadChar(t, pos, ' ') && !ReadChar(t, pos, 'T')) return std::nullopt;
        if (!ReadNumber(t, pos, 1, 2, h) || !ReadChar(t, pos, ':') || !ReadNumber(t, pos, 1, 2, mi))
            return std::nullopt;
        if (pos != t.size() && (!ReadChar(t, pos, ':') || !ReadNumber(t, pos, 1, 2, s)))
            return std::nullopt;
        if (pos != t.size()) return std::nullopt;
    }
    // Needed because MakeDate would carry instead of refusing: 2023-02-29 would become 1 March.
    // The month is tested before DaysInMonth uses it as an index.
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    return MakeDate(y, mo, d, h, mi, s);
}

}  // namespace DateTime
}  // namespace zuno
