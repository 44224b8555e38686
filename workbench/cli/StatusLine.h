#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace zuno::workbench {

// The terminal's live status line: the module's status text and the run's progress. On a
// terminal each status overwrites the last, at most about ten times a second: a status whose
// text differs from the one shown in more than its numbers, and a milestone, are shown at once;
// one that only counts on waits for its tenth of a second, and is skipped if another comes
// first. Elsewhere (a log, a pipe) a status is printed only when its text differs from the last
// one in more than its numbers, so a countdown gives one line instead of one per second, and
// every line is flushed as it is written. A status that stays the same but for its numbers is
// printed again after every ten minutes of the run's time, so a wait that does not end shows in
// the log as it goes on. An empty status text shows no line in a log. The progress text is
// asked for only when a line is written.
class StatusLine {
  public:
    using Clock = std::chrono::steady_clock;
    using Progress = std::function<std::string()>;

    StatusLine(std::ostream& out, bool terminal,
               std::function<Clock::time_point()> now = Clock::now)
        : out_(out), terminal_(terminal), now_(std::move(now)) {}
    // The run's clock in hundredths of a second; without it a repeated status is never printed
    // again.
    void SetClock(std::function<int64_t()> ticks) { ticks_ = std::move(ticks); }
    ~StatusLine() { Finish(); }

    // A milestone (the last value of a run) is printed in a log even when only its numbers
    // changed, so the log's counter reaches its end.
    void Show(const std::string& text, const Progress& progress, bool milestone = false);
    // Ends the overwritten line, so the next output starts on a line of its own.
    void Finish();

    static constexpr std::chrono::milliseconds kRewriteEvery{100};

  private:
    static std::string Shape(const std::string& text);  // the text without its digits

    std::ostream& out_;
    bool terminal_;
    std::function<Clock::time_point()> now_;  // real time, for the terminal's rewrites
    bool open_ = false;
    bool shown_ = false;  // a line was written on the terminal
    Clock::time_point lastRewrite_;
    std::string lastShape_;
    std::function<int64_t()> ticks_;
    int64_t lastPrinted_ = 0;  // when the last line was printed in a log
};

}  // namespace zuno::workbench
