#pragma once

#include <string>

#include "platform/Variant.h"

// Text and number helpers of the headless controls. Numbers are read (NumberText::Whole) and
// written in invariant form only: the controls must behave the same whatever the process locale
// is.
namespace zuno::workbench::ControlText {

// value in the number pattern of the host: "" is the general form (15 significant digits, no
// trailing zeros), "0", "00", "0.0", "0.000", ... give at least that many integer digits and
// exactly that many decimals, halves rounded away from zero. A pattern outside that family
// falls back to the general form.
std::string FormatNumber(double value, const std::string& pattern);

// A number the way the controls show it without a pattern ("0.5", "400").
std::string NumberText(double value);

}  // namespace zuno::workbench::ControlText
