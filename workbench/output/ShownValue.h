#pragma once

#include <string>

#include "platform/Variant.h"

// A value as the workbench shows it to the user, in the page picture and in the browser alike:
// numbers in the host's pattern given (the general form where the pattern cannot carry them)
// with the user's decimal separator, the host's missing markers as nothing.
namespace zuno::workbench::ShownValue {

std::string Number(double value, const std::string& pattern, char decimalSeparator);
std::string Of(const Variant& value, const std::string& pattern, char decimalSeparator);

}  // namespace zuno::workbench::ShownValue
