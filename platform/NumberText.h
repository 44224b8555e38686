#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Export.h"

namespace zuno {

// The readers and writers of number text for the whole system, so that one set of rules holds
// for typed values, instrument answers, settings, files and pictures. Only the characters below
// are read or written, whatever the process locale is.
//
// The number form that both readers take: a sign ("+" or "-", one at most, right before the
// digits), digits with at most one decimal point (at least one digit on either side of it:
// "5.", ".5"), then an exponent "e" or "E" with an optional sign and digits. Never "inf", "nan",
// hexadecimal ("0x10") or a digit group separator; "+-1" and "--1" are no numbers.
namespace NumberText {

enum class ReadFault {
    kNone,
    kNotANumber,  // the text has not the number form
    kOutOfRange,  // the number form, but beyond the largest double ("1e400")
};

struct Reading {
    double value = 0;
    ReadFault fault = ReadFault::kNotANumber;
};

// The whole text as one number: blanks and line ends around it are allowed, anything else
// before or after it is not ("12.5x", "1e", "" and "  " are no numbers). decimalSeparator is the
// only decimal point taken (with ',' "1,5" is 1.5 and "1.5" is no number). A magnitude too
// small for a double reads as zero of its sign; one too large is kOutOfRange.
ZUNO_API Reading ReadWhole(std::string_view text, char decimalSeparator = '.');

// ReadWhole's value, nothing for either fault.
ZUNO_API std::optional<double> Whole(std::string_view text, char decimalSeparator = '.');

// The number at the start of a text, as an instrument answer or a typed value "36.2 C" has it:
// blanks (space, tab) before it are skipped and reading stops at the first character that
// cannot belong to it ("1,5" is 1, "1e" and "1e-" are 1, "-1e3;x" is -1000). Nothing when no
// digit comes first ("", ".", "-", "e5", "C 36.2", "+-1") or when the number is beyond the range
// of a double; a magnitude too small for a double reads as zero.
ZUNO_API std::optional<double> Leading(std::string_view text);

// The digits of a whole integer text for std::from_chars: blanks and line ends around it
// trimmed and a "+" before a digit dropped; empty unless what is left is an optional "-" and
// digits only.
ZUNO_API std::string_view IntegerDigits(std::string_view text);

// The whole text as an integer of type Int: blanks around it, one sign, decimal digits only
// (" -3 ", "+12"); nothing for "", "1.0", "1e3", "0x10", "+-1", or a value outside Int (so
// "-1" is nothing for an unsigned Int).
template <class Int>
std::optional<Int> WholeInteger(std::string_view text) {
    const std::string_view digits = IntegerDigits(text);
    Int value{};
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The writers. None writes a negative zero: a value that shows as zero is written without its
// sign ("0", "0.00"). The first five write a value that is not finite as "inf", "-inf" or
// "nan"; a caller that shows something else checks before.

// The shortest text that reads back as exactly x ("0.1", "250", "1e-07",
// "1.7976931348623157e+308"): fixed notation unless the exponent form is shorter. What files and
// tables of numbers keep.
ZUNO_API std::string Shortest(double x);

// The shortest text in fixed notation that reads back as exactly x ("100000", "0.0000001",
// "0.1"): Shortest without its exponent form, as an instrument's display and answers have it.
ZUNO_API std::string ShortestFixed(double x);

// x with exactly `decimals` decimals (0 or more), rounded from its exact binary value as the
// standard library rounds: 36.25 gives "36.2" with one decimal, 1.005 "1.00" with two.
ZUNO_API std::string Fixed(double x, int decimals, char decimalSeparator = '.');

// Fixed, without the trailing zeros of the decimals, and without the point when none is left
// ("12.5", "3" for 3.0 with two decimals).
ZUNO_API std::string FixedUpTo(double x, int decimals, char decimalSeparator = '.');

// x with `digits` significant digits (1 or more) in the shorter of fixed and exponent notation
// and without trailing zeros, as C's "%.*g" writes it: 15 digits give "0.333333333333333",
// "1e+20"; 4 give "0.6667" for 2/3 and "1.235e+05" for 123456.
ZUNO_API std::string Significant(double x, int digits, char decimalSeparator = '.');

// The host's general form: at most 15 significant digits, no trailing zeros; fixed notation
// from 1E-04 up to below 1E+15, otherwise "1.5E-07", "1E+15". A value that is not finite raises
// overflow (6).
ZUNO_API std::string General(double x, char decimalSeparator);

// x with a host pattern of the "0.00" family: the "0"s before the point give the minimum
// integer digits, those after it the decimals ("#" marks an optional digit). Works on the
// 15-digit decimal value, halves away from zero, so 1.005 gives "1.01" as the user expects.
// "" is the general form. A pattern outside the family raises 5, a value that is not finite
// raises overflow (6).
ZUNO_API std::string Format(double x, const std::string& pattern, char decimalSeparator);

}  // namespace NumberText

}  // namespace zuno
