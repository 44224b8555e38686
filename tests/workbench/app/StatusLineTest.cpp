// The status line in a log: a countdown gives one line, but a wait that goes on shows again.

#include <gtest/gtest.h>

#include <sstream>

#include "workbench/app/StatusLine.h"

namespace zuno::workbench {
namespace {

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
        status.Show("waiting for 95.0 C, now " + std::to_string(25 + second % 3) + ".0 C", "");
    }
    EXPECT_EQ(Lines(log.str()), 6u) << log.str();
    status.Show("measuring", "");
    EXPECT_EQ(Lines(log.str()), 7u) << "a new text is printed at once";
}

}  // namespace
}  // namespace zuno::workbench
