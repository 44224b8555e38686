#include "workbench/app/StatusLine.h"

#include <cctype>

namespace zuno::workbench {

std::string StatusLine::Shape(const std::string& text) {
    std::string shape;
    for (char c : text) shape += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
    return shape;
}

void StatusLine::Show(const std::string& text) {
    if (terminal_) {
        out_ << "\r\033[K" << text << std::flush;
        open_ = true;
        return;
    }
    const std::string shape = Shape(text);
    if (shape == lastShape_) return;
    lastShape_ = shape;
    out_ << "status: " << text << "\n";
}

void StatusLine::Finish() {
    if (open_) out_ << "\n";
    open_ = false;
}

}  // namespace zuno::workbench
