/*
 * Turns a value into display text according to its type. Longs and doubles both end in Number,
 * which tries the pattern first; types without a case of their own show their plain text.
 */
#include "workbench/output/ShownValue.h"

#include <cmath>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "workbench/services/NumberText.h"

namespace zuno::workbench::ShownValue {

std::string Number(double value, const std::string& pattern, char decimalSeparator) {
    if (value == Missing::kNumber || !std::isfinite(value)) return "";
    std::string text;
    // A nonzero result means the pattern raised an error, and the general form then supplies the
    // text.
    if (TrapErrors([&] { text = NumberText::Format(value, pattern, decimalSeparator); }) != 0)
        text = NumberText::General(value, decimalSeparator);
    return text;
}

std::string Of(const Variant& value, const std::string& pattern, char decimalSeparator) {
    switch (value.Type()) {
        case ValueType::Number:
            return Number(value.AsDouble(), pattern, decimalSeparator);
        case ValueType::Long:
            // The long marker must be caught before the widening to double, since Number compares
            // with the double marker only.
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

}  // namespace zuno::workbench::ShownValue
