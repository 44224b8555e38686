#pragma once

#include <string>

#include "platform/Variant.h"

// A value as the workbench shows it to the user, in the page picture and in the browser alike:
// numbers in the host's pattern given (the general form where the pattern cannot carry them)
// with the user's decimal separator, the host's missing markers as nothing.
namespace zuno::workbench::ShownValue {

std::string Number(double value, const std::string& pattern, char decimalSeparator);
std::string Of(const Variant& value, const std::string& pattern, char decimalSeparator);

// A unit as a person reads it: the modules write minutes "m", which reads as metres.
std::string Unit(const std::string& unit);
// A caption with its unit in brackets, "Start [min]"; the caption alone without a unit.
std::string Captioned(const std::string& caption, const std::string& unit);
// A curve or column name the module built from a scan's value and unit, "Abs(5m)", reads
// "Abs(5 min)"; every other name is shown as it is.
std::string Name(const std::string& name);

}  // namespace zuno::workbench::ShownValue
