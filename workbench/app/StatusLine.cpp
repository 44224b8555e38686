/*
 * Writes a run's status either as one terminal line rewritten in place or as separate log lines.
 * Show compares the shape of a text, in which digits are masked, with the last one written to
 * decide whether there is news; Finish closes a line left open.
 */
#include "workbench/app/StatusLine.h"

#include <cctype>

namespace zuno::workbench {

// The number of digits still counts: "9 s" becomes "# s" but "10 s" becomes "## s", which is news.
std::string StatusLine::Shape(const std::string& text) {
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
        // Returning here also spares the call of progress().
        if (!news && now - lastRewrite_ < kRewriteEvery) return;
        const std::string suffix = progress ? progress() : std::string();
        const std::string line = text.empty()     ? suffix
                                 : suffix.empty() ? text
                                                  : text + " " + suffix;
        if (line.empty()) return;
        // Clearing to the line's end removes the tail of a longer previous status.
        out_ << "\r\033[K" << line << std::flush;
        open_ = shown_ = true;
        lastShape_ = shape;
        lastRewrite_ = now;
        return;
    }
    if (text.empty() && !milestone) return;
    const std::string shape = Shape(text);
    if (shape == lastShape_ && !milestone) return;
    lastShape_ = shape;
    const std::string suffix = progress ? progress() : std::string();
    out_ << "status: "
         << (text.empty()     ? suffix
             : suffix.empty() ? text
                              : text + " " + suffix)
         << std::endl;
}

void StatusLine::Finish() {
    if (open_) out_ << "\n" << std::flush;
    open_ = false;
}

}  // namespace zuno::workbench
