#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using DateTime::MakeDate;
using testing::ErrorOf;

TEST(DateTimeTest, SerialsCountDaysFromTheEpoch) {
    EXPECT_EQ(MakeDate(1899, 12, 30).serial, 0.0);
    EXPECT_EQ(MakeDate(1900, 1, 1).serial, 2.0);
    EXPECT_EQ(MakeDate(2000, 1, 1).serial, 36526.0);
    // 18 hours are 18/24 = 0.75 of a day, which a double holds exactly.
    EXPECT_EQ(MakeDate(2000, 1, 1, 18).serial, 36526.75);
    EXPECT_EQ(MakeDate(2024, 13, 1), MakeDate(2025, 1, 1));  // months carry into the year
    // Day 0 is the day before the first, here 29 February of a leap year.
    EXPECT_EQ(MakeDate(2024, 3, 0), MakeDate(2024, 2, 29));
}

TEST(DateTimeTest, SplitRoundsToWholeSeconds) {
    auto p = DateTime::Split(MakeDate(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 9);
    EXPECT_EQ(DateTime::ToIsoText(MakeDate(2023, 12, 31, 23, 59, 59.6)), "2024-01-01 00:00:00");
    EXPECT_EQ(DateTime::ToIsoText(MakeDate(1900, 3, 1, 7, 8, 9)), "1900-03-01 07:08:09");
    EXPECT_EQ(ErrorOf([] { DateTime::Split(Date{1e300}); }), ErrorNumbers::kOverflow);
}

// Counts marks passed, not time elapsed: 10:59 to 19:01 is little more than eight hours but passes
// the nine full hours from 11 to 19. "w" differs and counts whole spans of seven days, so 13 days
// give 1 and 14 give 2. "ww" counts Sundays reached: from 1 to 15 January 2024 these are the 7th
// and the 14th.
TEST(DateTimeTest, DateDiffCountsBoundariesCrossed) {
    struct Case {
        const char* interval;
        Date from, to;
        int64_t expected;
    };
    // Less than a microsecond before 11:00. Cutting off the fraction would read hour 10 and count
    // 0 from 10:00; the expected 1 needs the time rounded first.
    const Date almostEleven{MakeDate(2024, 5, 6, 11).serial - 1e-11};  // floating error at 11:00
    const Case cases[] = {
        {"h", MakeDate(2024, 5, 6, 10, 59), MakeDate(2024, 5, 6, 19, 1), 9},
        {"h", MakeDate(2024, 5, 6, 10), almostEleven, 1},
        {"h", MakeDate(2024, 5, 6, 19, 1), MakeDate(2024, 5, 6, 10, 59), -9},
        {"H", MakeDate(2024, 5, 6, 23, 30), MakeDate(2024, 5, 7, 0, 10), 1},
        {"yyyy", MakeDate(2023, 12, 31), MakeDate(2024, 1, 1), 1},
        {"YYYY", MakeDate(2024, 1, 1), MakeDate(2024, 12, 31), 0},
        {"q", MakeDate(2024, 3, 31), MakeDate(2024, 4, 1), 1},
        {"q", MakeDate(2023, 12, 1), MakeDate(2024, 12, 1), 4},
        {"m", MakeDate(2024, 1, 31), MakeDate(2024, 2, 1), 1},
        {"m", MakeDate(2023, 11, 15), MakeDate(2024, 2, 1), 3},
        {"m", MakeDate(2024, 2, 1), MakeDate(2023, 11, 15), -3},
        {"d", MakeDate(2024, 1, 1, 23, 59), MakeDate(2024, 1, 2, 0, 1), 1},
        {"d", MakeDate(2024, 1, 1, 0, 1), MakeDate(2024, 1, 1, 23, 59), 0},
        {"y", MakeDate(2024, 1, 1), MakeDate(2024, 3, 1), 60},
        {"w", MakeDate(2024, 1, 1), MakeDate(2024, 1, 14), 1},
        {"w", MakeDate(2024, 1, 1), MakeDate(2024, 1, 15), 2},
        {"w", MakeDate(2024, 1, 14), MakeDate(2024, 1, 1), -1},  // truncated toward zero
        {"ww", MakeDate(2024, 1, 6), MakeDate(2024, 1, 7), 1},   // Saturday to Sunday
        {"ww", MakeDate(2024, 1, 7), MakeDate(2024, 1, 13), 0},  // Sunday to Saturday
        {"ww", MakeDate(2024, 1, 1), MakeDate(2024, 1, 15), 2},
        {"n", MakeDate(2024, 1, 1, 10, 59, 59), MakeDate(2024, 1, 1, 11, 0, 0), 1},
        {"n", MakeDate(2024, 1, 1, 10, 0, 0), MakeDate(2024, 1, 1, 10, 0, 59), 0},
        {"s", MakeDate(2023, 12, 31, 23, 59, 59), MakeDate(2024, 1, 1), 1},
        {"s", MakeDate(2024, 1, 1), MakeDate(2024, 1, 2), 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interval << " " << DateTime::ToIsoText(c.from)
                                          << " -> " << DateTime::ToIsoText(c.to));
        EXPECT_EQ(DateTime::DateDiff(c.interval, c.from, c.to), c.expected);
    }
}

TEST(DateTimeTest, DateDiffRejectsUnknownIntervals) {
    for (const char* code : {"x", "", "hh", "yy", "mm", "ss"}) {
        EXPECT_EQ(ErrorOf([&] { DateTime::DateDiff(code, Date{1}, Date{2}); }),
                  ErrorNumbers::kInvalidProcedureCall)
            << code;
    }
}

class FixedClock : public Clock {
  public:
    Date Now() override { return MakeDate(2001, 2, 3, 4, 5, 6); }
};

TEST(DateTimeTest, NowComesFromTheReplaceableClock) {
    DateTime::SetClock(std::make_shared<FixedClock>());
    EXPECT_EQ(DateTime::ToIsoText(DateTime::Now()), "2001-02-03 04:05:06");
    // A null clock brings back the running time. Without this call, later tests in the process
    // would keep getting the fixed date.
    DateTime::SetClock(nullptr);
    // A lower bound is enough to tell real time from the fixed 2001.
    EXPECT_GE(DateTime::Split(DateTime::Now()).year, 2024);
}

// Seconds, or the whole time, may be left out, and month and day may have one digit, but the year
// needs four. Years run from 100 to 9999.
TEST(DateTimeTest, IsoTextGivesOnlyCalendarDates) {
    using DateTime::FromIsoText;
    EXPECT_EQ(FromIsoText("2024-02-29 13:05:09"), MakeDate(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(FromIsoText("2024-02-29T13:05:09"), MakeDate(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(FromIsoText("2024-02-29 13:05"), MakeDate(2024, 2, 29, 13, 5));
    EXPECT_EQ(FromIsoText("2024-2-9"), MakeDate(2024, 2, 9));
    EXPECT_EQ(FromIsoText("0100-01-01"), MakeDate(100, 1, 1));
    EXPECT_EQ(FromIsoText("9999-12-31 23:59:59"), MakeDate(9999, 12, 31, 23, 59, 59));
    // Bad text gives an empty result and is not carried over: MakeDate turns month 13 into the
    // next January, while "2024-13-01" is refused. The rows also cover signs, an hour without
    // minutes, and blanks or letters around a valid date.
    for (const char* text : {"2024-02-31 10:30:00",
                             "2023-02-29",
                             "1900-02-29",
                             "2024-04-31",
                             "2024-13-01",
                             "2024-00-10",
                             "2024-01-00",
                             "0099-12-31",
                             "2024-01-05 24:00:00",
                             "2024-01-05 10:60",
                             "2024-01-05 10:30:60",
                             "2024-01-05 -1:00:00",
                             "+2024-01-05",
                             "24-01-05",
                             "20240-01-05",
                             "2024-01-05 10",
                             "2024-01-05 10:30:00 ",
                             " 2024-01-05",
                             "2024-01-05x",
                             "",
                             "garbage"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FromIsoText(text), std::nullopt);
    }
    // 2000 is divisible by 400 and so has a 29 February; 1900, refused above, is not.
    EXPECT_EQ(FromIsoText("2000-02-29"), MakeDate(2000, 2, 29));  // a leap century
}

}  // namespace
}  // namespace zuno
