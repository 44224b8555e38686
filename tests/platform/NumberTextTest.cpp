/*
 * Runs one table of calls to the NumberText readers and writers and compares each result, as text,
 * with the text expected. The Shown overloads bring readings, optional doubles and optional
 * integers to a string, and Text does the same for a raised RuntimeError. CASE and RAISING store
 * the source of each call beside its result, and the loop at the end prints it when a row differs.
 * Reader rows are written out by Shortest, so a change in that writer can fail them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using namespace NumberText;

// Shortest and ShortestFixed spell an infinity out, while Format raises error 6 on it.
const double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal even to itself, so the rows compare the text written for it and not the number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a reader gave, as one text for the table: the value, "none", or "out of range".
std::string Shown(std::optional<double> v) {
    if (!v) return "none";
    // Shortest drops the sign of a zero, so negative zero is caught here first. Both tests are
    // needed: -0.0 == 0 holds for either zero, and signbit is also set for -3, which must go on to
    // Shortest.
    return std::signbit(*v) && *v == 0 ? "-0" : Shortest(*v);
}
std::string Shown(const Reading& r) {
    // Overflow keeps a text of its own, so "1e400" shows as "out of range" while a malformed "1e"
    // shows as "none".
    if (r.fault == ReadFault::kOutOfRange) return "out of range";
    // The value is read only when there is no fault. Wrapping it in an optional picks the overload
    // above, which keeps the sign of a negative zero.
    return r.fault == ReadFault::kNone ? Shown(std::optional<double>(r.value)) : "none";
}
// Meant for the integer readers. An optional<double> would fit as well, but the non-template
// overload wins for it; std::to_string would write 2.5 as "2.500000".
template <class Int>
std::string Shown(std::optional<Int> v) {
    return v ? std::to_string(*v) : "none";
}

// What a call raised, for the writers that refuse.
template <class F>
std::string Text(F&& f) {
    // A call that was expected to raise but returns gives its normal text, so the row fails
    // instead of passing unnoticed. Exceptions other than RuntimeError pass through.
    try {
        return f();
    } catch (const RuntimeError& e) {
        return "raises " + std::to_string(e.Number());
    }
}

struct Case {
    // Points at a string literal made by the macros, so it needs no owner; the result is a
    // temporary and is therefore stored as a std::string.
    const char* call;
    std::string got;
    const char* want;
};
// The # operator takes the argument as it is written, before macro expansion. Commas inside the
// call's parentheses are kept together, but one outside them, as in a template argument list,
// would split the argument.
#define CASE(call, want) \
    { #call, call, want }
// The lambda delays the call until Text has entered its try block. Written directly in the table,
// the exception would escape while the array is being built and no row would be compared. The
// constants used are at namespace scope, so nothing needs capturing.
#define RAISING(call, want)                    \
    {                                          \
#call, Text([] { return call; }), want \
    }

// Fixed and Format round differently and cannot stand in for each other. Fixed rounds the exact
// binary value, with ties to even: 36.25 is exact and gives "36.2", 2.5 gives "2", and 1.005 is
// stored slightly below its decimal text and gives "1.00". Format gives "3" for 2.5 and "1.01" for
// 1.005. FixedUpTo drops trailing zeros only after the point, so 12.50 becomes "12.5" but 100
// stays "100".
TEST(NumberText, EveryRuleOfReadingAndWriting) {
    // Range is judged on the whole value, not the exponent: "0.001e312" is 1e309 and too large,
    // while "0.000e999" is zero. Values too small become a zero that keeps its sign. Only
    // ReadWhole tells overflow apart; Whole and Leading give nothing. Leading falls back to the
    // digits before an unfinished exponent, so "1e-" reads as 1 where ReadWhole refuses "1e+", and
    // it does not skip a line end in front of the number.
    const Case cases[] = {
        // A whole text: blanks and line ends around it, one sign, a point with a digit beside it.
        CASE(Shown(ReadWhole(" 12.5 ")), "12.5"),
        CASE(Shown(ReadWhole("\t7\r\n")), "7"),
        CASE(Shown(ReadWhole("+4")), "4"),
        CASE(Shown(ReadWhole("-3")), "-3"),
        CASE(Shown(ReadWhole("-0")), "-0"),
        CASE(Shown(ReadWhole(".5")), "0.5"),
        CASE(Shown(ReadWhole("5.")), "5"),
        CASE(Shown(ReadWhole("1E3")), "1000"),
        CASE(Shown(ReadWhole("2e-2")), "0.02"),
        CASE(Shown(ReadWhole("007")), "7"),
        CASE(Shown(ReadWhole("1e-400")), "0"),
        CASE(Shown(ReadWhole("-1e-400")), "-0"),
        CASE(Shown(ReadWhole("0.000e999")), "0"),
        CASE(Shown(ReadWhole("1e400")), "out of range"),
        CASE(Shown(ReadWhole("-1e400")), "out of range"),
        CASE(Shown(ReadWhole("0.001e312")), "out of range"),
        CASE(Shown(ReadWhole("1e99999999999999999999")), "out of range"),
        CASE(Shown(ReadWhole("1e-99999999999999999999")), "0"),
        CASE(Shown(ReadWhole("+-1")), "none"),
        CASE(Shown(ReadWhole("-+1")), "none"),
        CASE(Shown(ReadWhole("--1")), "none"),
        CASE(Shown(ReadWhole("+")), "none"),
        CASE(Shown(ReadWhole("- 1")), "none"),
        CASE(Shown(ReadWhole("")), "none"),
        CASE(Shown(ReadWhole("  ")), "none"),
        CASE(Shown(ReadWhole(".")), "none"),
        CASE(Shown(ReadWhole("1e")), "none"),
        CASE(Shown(ReadWhole("1e+")), "none"),
        CASE(Shown(ReadWhole("12.5x")), "none"),
        CASE(Shown(ReadWhole("1 2")), "none"),
        CASE(Shown(ReadWhole("1,5")), "none"),
        CASE(Shown(ReadWhole("1.2.3")), "none"),
        CASE(Shown(ReadWhole("0x10")), "none"),
        CASE(Shown(ReadWhole("inf")), "none"),
        CASE(Shown(ReadWhole("-infinity")), "none"),
        CASE(Shown(ReadWhole("nan")), "none"),
        // With a decimal comma, the comma is the point and a point is not.
        CASE(Shown(ReadWhole("1,5", ',')), "1.5"),
        CASE(Shown(ReadWhole("-,5e1", ',')), "-5"),
        CASE(Shown(ReadWhole("1.5", ',')), "none"),
        CASE(Shown(Whole("2.5")), "2.5"),
        CASE(Shown(Whole("1e400")), "none"),

        // A leading number: blanks before it, whatever follows it ignored.
        CASE(Shown(Leading("36.2")), "36.2"),
        CASE(Shown(Leading(" 36.2 C")), "36.2"),
        CASE(Shown(Leading("\t7")), "7"),
        CASE(Shown(Leading("-1e3;x")), "-1000"),
        CASE(Shown(Leading("+.5")), "0.5"),
        CASE(Shown(Leading("1e")), "1"),
        CASE(Shown(Leading("1e-")), "1"),
        CASE(Shown(Leading("2E+2")), "200"),
        CASE(Shown(Leading("1,5")), "1"),
        CASE(Shown(Leading("0.25;0.3")), "0.25"),
        CASE(Shown(Leading("1e308")), "1e+308"),
        CASE(Shown(Leading("1e-400 x")), "0"),
        CASE(Shown(Leading("1e999")), "none"),
        CASE(Shown(Leading("-1e999")), "none"),
        CASE(Shown(Leading("+-1")), "none"),
        CASE(Shown(Leading("\n5")), "none"),
        CASE(Shown(Leading("")), "none"),
        CASE(Shown(Leading(".")), "none"),
        CASE(Shown(Leading("-")), "none"),
        CASE(Shown(Leading("e5")), "none"),
        CASE(Shown(Leading("-.e1")), "none"),
        CASE(Shown(Leading("C 36.2")), "none"),
        CASE(Shown(Leading("inf")), "none"),

        // Whole integers: digits only, one sign, the type's range.
        CASE(Shown(WholeInteger<int32_t>(" -3 ")), "-3"),
        CASE(Shown(WholeInteger<int32_t>("+12")), "12"),
        CASE(Shown(WholeInteger<int32_t>("-2147483648")), "-2147483648"),
        CASE(Shown(WholeInteger<int32_t>("2147483648")), "none"),
        CASE(Shown(WholeInteger<uint32_t>("4294967295")), "4294967295"),
        CASE(Shown(WholeInteger<uint32_t>("-1")), "none"),
        CASE(Shown(WholeInteger<uint64_t>("18446744073709551615")), "18446744073709551615"),
        CASE(Shown(WholeInteger<int32_t>("+-1")), "none"),
        CASE(Shown(WholeInteger<int32_t>("-")), "none"),
        CASE(Shown(WholeInteger<int32_t>("")), "none"),
        CASE(Shown(WholeInteger<int32_t>("1.0")), "none"),
        CASE(Shown(WholeInteger<int32_t>("1e3")), "none"),
        CASE(Shown(WholeInteger<int32_t>("0x10")), "none"),

        // Shortest: reads back as the same double.
        CASE(Shortest(0.1), "0.1"),
        CASE(Shortest(250), "250"),
        CASE(Shortest(-0.0), "0"),
        CASE(Shortest(1e-7), "1e-07"),
        CASE(Shortest(0.001), "0.001"),
        CASE(Shortest(1e21), "1e+21"),
        CASE(Shortest(0.1 + 0.2), "0.30000000000000004"),
        CASE(Shortest(std::numeric_limits<double>::max()), "1.7976931348623157e+308"),
        CASE(Shortest(kInf), "inf"),
        CASE(Shortest(-kInf), "-inf"),
        CASE(Shortest(kNaN), "nan"),
        // ShortestFixed: the same without an exponent.
        CASE(ShortestFixed(100000), "100000"),
        CASE(ShortestFixed(1e-7), "0.0000001"),
        CASE(ShortestFixed(0.1 + 0.2), "0.30000000000000004"),
        CASE(ShortestFixed(-0.0), "0"),
        CASE(ShortestFixed(-kInf), "-inf"),
        // The longest fixed text there is: sign, "0.", 307 zeros and 17 digits.
        CASE(std::to_string(ShortestFixed(-std::numeric_limits<double>::min()).size()), "327"),

        // Fixed: exact decimals, rounded from the binary value, no negative zero.
        CASE(Fixed(36.25, 1), "36.2"),
        CASE(Fixed(36.35, 1), "36.4"),
        CASE(Fixed(1.005, 2), "1.00"),
        CASE(Fixed(2.5, 0), "2"),
        CASE(Fixed(-0.001, 2), "0.00"),
        CASE(Fixed(-0.001, 2, ','), "0,00"),
        CASE(Fixed(-1.25, 2, ','), "-1,25"),
        CASE(Fixed(7, -1), "7"),
        CASE(Fixed(1e22, 0), "10000000000000000000000"),
        CASE(Fixed(kNaN, 2), "nan"),
        CASE(FixedUpTo(12.5, 2), "12.5"),
        CASE(FixedUpTo(3, 2), "3"),
        CASE(FixedUpTo(-0.001, 2), "0"),
        CASE(FixedUpTo(1234.5678, 2, ','), "1234,57"),
        CASE(FixedUpTo(100, 2), "100"),

        // Significant: as "%.*g" writes it.
        CASE(Significant(1.0 / 3, 15), "0.333333333333333"),
        CASE(Significant(12.5, 15), "12.5"),
        CASE(Significant(1e20, 15), "1e+20"),
        CASE(Significant(1.5e-7, 15), "1.5e-07"),
        CASE(Significant(-0.0, 15), "0"),
        CASE(Significant(2.0 / 3, 4), "0.6667"),
        CASE(Significant(123456, 4), "1.235e+05"),
        CASE(Significant(0.5, 6, ','), "0,5"),
        CASE(Significant(7, 0), "7"),

        // The host's general form and patterns.
        CASE(General(0.5, '.'), "0.5"),
        CASE(General(1.0 / 3, ','), "0,333333333333333"),
        CASE(General(1.5e-7, '.'), "1.5E-07"),
        CASE(General(1e15, '.'), "1E+15"),
        CASE(General(0.0001, '.'), "0.0001"),
        CASE(General(-0.0, '.'), "0"),
        CASE(General(123456789, '.'), "123456789"),
        CASE(Format(1.005, "0.00", '.'), "1.01"),
        CASE(Format(2.5, "0", '.'), "3"),
        CASE(Format(-0.004, "0.00", '.'), "0.00"),
        CASE(Format(-1.5, "0.0", ','), "-1,5"),
        CASE(Format(3.14159, "00.0##", '.'), "03.142"),
        CASE(Format(0.5, "#.#", '.'), ".5"),
        CASE(Format(9.996, "0.00", '.'), "10.00"),
        CASE(Format(0.25, "", '.'), "0.25"),
        RAISING(Format(1, "0.0x", '.'), "raises 5"),
        RAISING(Format(1, "#,##0", '.'), "raises 5"),
        RAISING(Format(kInf, "0.0", '.'), "raises 6"),
        RAISING(General(kNaN, '.'), "raises 6"),
    };
    // EXPECT lets the loop go on, so one run lists every differing row. The left side is a
    // std::string, so contents are compared and not pointers.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
}

}  // namespace
}  // namespace zuno
