/*
 * Escape goes through the text byte by byte, giving the common control characters short escapes
 * and the rest two hex digits.
 */
#include "workbench/services/TerminalText.h"

namespace zuno::workbench::TerminalText {

std::string Escape(const std::string& text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because a UTF-8 byte such as 0xc3 would be negative as a signed char and count
        // as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace zuno::workbench::TerminalText
