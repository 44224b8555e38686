#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace zuno::workbench {

// The terminal's live status line: the module's status text and the run's progress. On a
// terminal each status overwrites the last; elsewhere (a log, a pipe) a status is printed only
// when its text differs from the last one in more than its numbers, so a countdown gives one
// line instead of one per second, and every line is flushed as it is written. A status that
// stays the same but for its numbers is printed again after every ten minutes of the run's
// time, so a wait that does not end shows in the log as it goes on. An empty status text shows
// no line in a log.
class StatusLine {
  public:
    StatusLine(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    // The run's clock in hundredths of a second; without it a repeated status is never printed
    // again.
    void SetClock(std::function<int64_t()> ticks) { ticks_ = std::move(ticks); }
    ~StatusLine() { Finish(); }

    // A milestone (the last value of a run) is printed in a log even when only its numbers
    // changed, so the log's counter reaches its end.
    void Show(const std::string& text, const std::string& progress, bool milestone = false);
    // Ends the overwritten line, so the next output starts on a line of its own.
    void Finish();

  private:
    static std::string Shape(const std::string& text);  // the text without its digits

    std::ostream& out_;
    bool terminal_;
    bool open_ = false;
    std::string lastShape_;
    std::function<int64_t()> ticks_;
    int64_t lastPrinted_ = 0;  // when the last line was printed in a log
};

}  // namespace zuno::workbench
