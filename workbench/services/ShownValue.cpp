/*
 * Turns values into the text a user sees. Of picks the path by the variant's type and sends
 * doubles and longs through Number, which gives nothing for a missing or non-finite value.
 * Captioned words its unit through Unit, while Name finds a minutes value at the end of a finished
 * name and respells it.
 */
#include "workbench/services/ShownValue.h"

#include <algorithm>
#include <cmath>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zuno::workbench::ShownValue {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Number(double value, const std::string& pattern, char decimalSeparator) {
    if (value == Missing::kNumber || !std::isfinite(value)) return "";
    std::string text;
    // Format raises for a pattern outside its family; the trapped error number is then non-zero
    // and the value is written without the pattern.
    if (TrapErrors([&] { text = NumberText::Format(value, pattern, decimalSeparator); }) != 0)
        text = NumberText::General(value, decimalSeparator);
    return text;
}

std::string Of(const Variant& value, const std::string& pattern, char decimalSeparator) {
    switch (value.Type()) {
        case ValueType::Number:
            return Number(value.AsDouble(), pattern, decimalSeparator);
        case ValueType::Long:
            // Number knows only the marker for doubles, so the one for longs has to be caught
            // before the value is widened.
            return value.AsLong() == Missing::kLong
                       ? ""
                       : Number(value.AsLong(), pattern, decimalSeparator);
        case ValueType::Date:
            return value.AsDate() == Missing::kDate ? "" : value.AsText();
        case ValueType::Empty:
            return "";
        default:
            return value.AsText();
    }
}

std::string Unit(const std::string& unit) { return unit == "m" ? "min" : unit; }

std::string Captioned(const std::string& caption, const std::string& unit) {
    return unit.empty() ? caption : caption + " [" + Unit(unit) + "]";
}

std::string Name(const std::string& name) {
    const std::string suffix = "m)";
    // The length is tested first because the subtraction would wrap for a name shorter than the
    // suffix.
    if (name.size() < 4 || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return name;
    const size_t open = name.rfind('(');
    if (open == std::string::npos || open == 0) return name;
    // In "Abs(5m)" the bracket is at 3, so 7 - 2 - 3 - 1 = 1 character is taken: "5". "Abs(m)"
    // leaves an empty value and stays as it is.
    const std::string value = name.substr(open + 1, name.size() - suffix.size() - open - 1);
    // One real digit is required, since "e" alone would pass the character test: "Sum(em)" is not
    // a time.
    const bool isNumber = !value.empty() && std::any_of(value.begin(), value.end(), IsDigit) &&
                          std::all_of(value.begin(), value.end(), [](char c) {
                              return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == ',' ||
                                     c == 'E' || c == 'e';
                          });
    return isNumber ? name.substr(0, open + 1) + value + " min)" : name;
}

}  // namespace zuno::workbench::ShownValue
