/*
 * Trims text to a view of itself and tests prefixes without regard to case.
 */
#include "platform/AsciiText.h"

#include "platform/TextCase.h"

namespace zuno::AsciiText {

std::string_view Trim(std::string_view text, std::string_view blanks) {
    const size_t b = text.find_first_not_of(blanks);
    // Text made only of blanks leaves here, since substr would throw on npos.
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace zuno::AsciiText
