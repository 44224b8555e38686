#include "workbench/controls/ControlText.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zuno::workbench::ControlText {

std::string NumberText(double value) {
    return std::isfinite(value) ? zuno::NumberText::General(value, '.')
                                : zuno::NumberText::Shortest(value);  // "inf", "-inf", "nan"
}

std::string FormatNumber(double value, const std::string& pattern) {
    // The controls show numbers as the host formats them; a pattern outside the host's family
    // (or a value that is not finite) falls back to the general form.
    if (!std::isfinite(value)) return NumberText(value);
    try {
        return zuno::NumberText::Format(value, pattern, '.');
    } catch (const RuntimeError&) {
        return NumberText(value);
    }
}

}  // namespace zuno::workbench::ControlText
