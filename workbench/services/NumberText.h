#pragma once

#include <string>
#include <string_view>

namespace zuno::workbench {

// Number texts as the host's formatter writes them and its reader reads them, independent of
// the process locale. Routines without state, shared by NumUtilImpl and the workbench's files.
namespace NumberText {

// x with a pattern of the "0.00" family: the "0"s before the point give the minimum integer
// digits, those after it the decimals ("#" marks an optional digit). Works on the 15-digit
// decimal value, halves away from zero, so 1.005 gives "1.01" as the user expects, and never
// writes a negative zero. "" is the general form. A pattern outside the family raises 5, a
// value that is not finite raises overflow (6).
std::string Format(double x, const std::string& pattern, char decimalSeparator);

// The general form: at most 15 significant digits, no trailing zeros; fixed notation from 1E-04
// up to below 1E+15, otherwise "1.5E-07", "1E+15".
std::string General(double x, char decimalSeparator);

// The leading number of text: blanks, sign, digits, ".", digits, and an exponent when "e" or "E"
// is followed by digits (with an optional sign). Reading stops at the first character that
// cannot belong to it; no digits give 0, and so does a number beyond the range of a double.
double LeadingNumber(std::string_view text);

}  // namespace NumberText

}  // namespace zuno::workbench
