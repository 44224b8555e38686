#pragma once

#include <ostream>
#include <string>

namespace zuno::workbench {

// The terminal's live status line. On a terminal each status overwrites the last; elsewhere
// (a log, a pipe) a status is printed only when it differs from the last one in more than its
// numbers, so a countdown gives one line instead of one per second.
class StatusLine {
public:
    StatusLine(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    ~StatusLine() { Finish(); }

    void Show(const std::string& text);
    // Ends the overwritten line, so the next output starts on a line of its own.
    void Finish();

private:
    static std::string Shape(const std::string& text);  // the text without its digits

    std::ostream& out_;
    bool terminal_;
    bool open_ = false;
    std::string lastShape_;
};

}  // namespace zuno::workbench
