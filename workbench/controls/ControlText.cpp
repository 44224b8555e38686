/*
 * Turns text into numbers and numbers into text with '.' as the decimal sign, whatever the process
 * locale is. The two parsers trim a copy of the text, let std::from_chars read it and accept the
 * result when every character was used. The formatters pass values on to the shared
 * workbench::NumberText functions after dealing with infinities and NaN themselves.
 */
#include "workbench/controls/ControlText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/TextCase.h"
#include "workbench/services/NumberText.h"

namespace zuno::workbench::ControlText {

std::optional<double> ParseNumber(std::string_view text) {
    const std::string t(AsciiText::Trim(text));
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars takes a leading minus but no plus, so "+5" would be refused without this step.
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The ptr test refuses trailing text as in "12abc"; the finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
    const std::string t(AsciiText::Trim(text));
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // A number that does not fit sets ec, so "2147483648" gives nothing, just as "1.5" does.
    if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // The qualifier is needed: inside this namespace a plain NumberText names this function.
    return workbench::NumberText::General(value, '.');
}

std::string FormatNumber(double value, const std::string& pattern) {
    // The controls show numbers as the host formats them; a pattern outside the host's family
    // (or a value that is not finite) falls back to the general form.
    if (!std::isfinite(value)) return NumberText(value);
    try {
        return workbench::NumberText::Format(value, pattern, '.');
    } catch (const RuntimeError&) {
        return NumberText(value);
    }
}

}  // namespace zuno::workbench::ControlText
