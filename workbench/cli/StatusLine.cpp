/*
 * Decides for each status whether it deserves output, then writes it in one of two ways: rewriting
 * one terminal line, or appending lines to a log. Both ways compare the digit-masked shape of the
 * text with that of the last line written, and that state changes only when a line is really
 * written.
 */
#include "workbench/cli/StatusLine.h"

#include <cctype>

namespace zuno::workbench {
namespace {

constexpr int64_t kRepeatTicks = 10 * 60 * 100;  // ten minutes

std::string Joined(const std::string& text, const std::string& progress) {
    return text.empty() ? progress : progress.empty() ? text : text + " " + progress;
}

}  // namespace

std::string StatusLine::Shape(const std::string& text) {
    // Each digit becomes one mark, so "59 s" and "58 s" are both "## s", but going from "10 s" to
    // "9 s" changes the shape.
    std::string shape = text;
    for (char& c : shape)
        if (std::isdigit(static_cast<unsigned char>(c))) c = '#';
    return shape;
}

void StatusLine::Show(const std::string& text, const Progress& progress, bool milestone) {
    if (terminal_) {
        const std::string shape = Shape(text);
        const Clock::time_point now = now_();
        const bool news = !shown_ || shape != lastShape_ || milestone;
        if (!news && now - lastRewrite_ < kRewriteEvery) return;
        const std::string line = Joined(text, progress ? progress() : std::string());
        if (line.empty()) return;
        // Return to the first column and erase the rest, or a shorter line would leave the longer
        // one's tail.
        out_ << "\r\033[K" << line << std::flush;
        open_ = shown_ = true;
        lastShape_ = shape;
        lastRewrite_ = now;
        return;
    }
    if (text.empty() && !milestone) return;
    const std::string shape = Shape(text);
    const int64_t now = ticks_ ? ticks_() : 0;
    const bool due = ticks_ && now - lastPrinted_ >= kRepeatTicks;
    if (shape == lastShape_ && !milestone && !due) return;
    lastShape_ = shape;
    lastPrinted_ = now;
    out_ << "status: " << Joined(text, progress ? progress() : std::string()) << std::endl;
}

void StatusLine::Finish() {
    if (open_) out_ << "\n" << std::flush;
    open_ = false;
}

}  // namespace zuno::workbench
