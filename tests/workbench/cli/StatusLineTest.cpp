// The status line: on a terminal at most ten rewrites a second; in a log a countdown gives one
// line, but a wait that goes on shows again.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "workbench/cli/StatusLine.h"

namespace zuno::workbench {
namespace {

using namespace std::chrono_literals;

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(StatusLineTest, AStatusThatDiffersOnlyInItsNumbersIsRepeatedEveryTenMinutes) {
    std::ostringstream log;
    int64_t now = 0;
    StatusLine status(log, false);
    status.SetClock([&now] { return now; });
    // An hour of a wait that never ends, a status every second.
    for (int second = 0; second < 3600; ++second) {
        now = second * 100;
        status.Show("waiting for 95.0 C, now " + std::to_string(25 + second % 3) + ".0 C", nullptr);
    }
    EXPECT_EQ(Lines(log.str()), 6u) << log.str();
    status.Show("measuring", nullptr);
    EXPECT_EQ(Lines(log.str()), 7u) << "a new text is printed at once";
}

// A status line on a clock the test moves, counting how often the progress is asked for.
struct Shown {
    std::ostringstream out;
    StatusLine::Clock::time_point now{};
    int built = 0;
    StatusLine line;

    explicit Shown(bool terminal) : line(out, terminal, [this] { return now; }) {}
    void Show(const std::string& text, bool milestone = false) {
        line.Show(
            text, [this] { return "[point " + std::to_string(++built) + "]"; }, milestone);
    }
    int Rewrites() const {
        int n = 0;
        for (size_t at = out.str().find('\r'); at != std::string::npos;
             at = out.str().find('\r', at + 1))
            ++n;
        return n;
    }
};

TEST(StatusLineTest, OnATerminalCountingOnIsShownAtMostTenTimesASecond) {
    Shown s(true);
    for (int i = 0; i < 1000; ++i) {  // a thousand points in one second
        s.Show("Measuring");
        s.now += 1ms;
    }
    EXPECT_EQ(s.Rewrites(), 10);
    EXPECT_EQ(s.built, 10) << "the progress is built only for the lines shown";
    // A new status and a milestone are shown at once, however soon they come.
    s.Show("Waiting 5 s");
    s.Show("Waiting 4 s");
    EXPECT_EQ(s.Rewrites(), 11);
    s.Show("Waiting 4 s", true);
    EXPECT_EQ(s.Rewrites(), 12);
    EXPECT_NE(s.out.str().find("\r\033[KWaiting 4 s [point 12]"), std::string::npos);
    s.line.Finish();
    EXPECT_EQ(s.out.str().back(), '\n');
}

TEST(StatusLineTest, InALogOnlyANewStatusOrAMilestoneIsPrinted) {
    Shown s(false);
    s.Show("Waiting 5 s");
    s.Show("Waiting 4 s");
    s.Show("");
    s.Show("Measuring");
    s.Show("Measuring", true);
    EXPECT_EQ(s.out.str(),
              "status: Waiting 5 s [point 1]\nstatus: Measuring [point 2]\n"
              "status: Measuring [point 3]\n");
}

}  // namespace
}  // namespace zuno::workbench
