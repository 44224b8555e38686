/*
 * Both functions fold ASCII letters byte by byte through AsciiText::Lower; EqualsNoCase compares
 * sizes first, so one index serves both texts.
 */
#include "platform/TextCase.h"

#include "platform/AsciiText.h"

namespace zuno {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiText::Lower(a[i]) != AsciiText::Lower(b[i])) return false;
    }
    return true;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiText::Lower(c);
    return out;
}

}  // namespace zuno
