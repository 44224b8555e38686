/*
 * Converts between numbers and the simulator's texts with the standard charconv functions, so the
 * decimal point does not depend on the locale. Parse refuses by returning no value, whereas the
 * two writers return a text for any number.
 */
#include "workbench/simulator/SimNumbers.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/AsciiText.h"

namespace zuno::workbench::SimNumbers {

std::optional<double> Parse(std::string_view text) {
    text = AsciiText::Trim(text, AsciiText::kWhiteSpace);
    // from_chars takes no leading "+"; a sign followed by another sign is still rejected below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0.0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be used up, so "1.5x" is refused. The finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    // Rounding to the shown decimals can give "-0.0"; the instrument never shows a signed zero.
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string text(buf.data(), end);
    // -0.04 with one decimal gives "-0.0" and loses its sign; "-0.1" has another digit and keeps
    // it.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string Shortest(double value) {
    if (!std::isfinite(value)) value = 0.0;
    // Negative zero equals zero, so this assignment replaces it with the positive one.
    if (value == 0.0) value = 0.0;  // no "-0"
    std::array<char, 64> buf{};
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // here without an exponent. A text longer than the buffer ends as "0".
    auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf.data(), end);
}

}  // namespace zuno::workbench::SimNumbers
