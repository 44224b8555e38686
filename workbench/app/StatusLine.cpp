#include "workbench/app/StatusLine.h"

#include <cctype>

namespace zuno::workbench {
namespace {

constexpr int64_t kRepeatTicks = 10 * 60 * 100;  // ten minutes

}  // namespace

std::string StatusLine::Shape(const std::string& text) {
    std::string shape;
    for (char c : text) shape += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
    return shape;
}

void StatusLine::Show(const std::string& text, const std::string& progress, bool milestone) {
    const std::string line = text.empty()       ? progress
                             : progress.empty() ? text
                                                : text + " " + progress;
    if (terminal_) {
        if (line.empty()) return;
        out_ << "\r\033[K" << line << std::flush;
        open_ = true;
        return;
    }
    if (text.empty() && !milestone) return;
    const std::string shape = Shape(text);
    const int64_t now = ticks_ ? ticks_() : 0;
    const bool due = ticks_ && now - lastPrinted_ >= kRepeatTicks;
    if (shape == lastShape_ && !milestone && !due) return;
    lastShape_ = shape;
    lastPrinted_ = now;
    out_ << "status: " << line << std::endl;
}

void StatusLine::Finish() {
    if (open_) out_ << "\n" << std::flush;
    open_ = false;
}

}  // namespace zuno::workbench
