#include <gtest/gtest.h>

#include <sstream>

#include "workbench/app/StatusLine.h"

using namespace zuno::workbench;
using namespace std::chrono_literals;

namespace {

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

}  // namespace

TEST(StatusLine, OnATerminalCountingOnIsShownAtMostTenTimesASecond) {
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

TEST(StatusLine, InALogOnlyANewStatusOrAMilestoneIsPrinted) {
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
