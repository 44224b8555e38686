/*
 * Writes doubles as text, by a pattern of "0" and "#" or in a general form, and reads the number
 * at the start of a text. Format and General reduce a value through ToDecimal to 15 significant
 * digits and a point position, then work on that digit string, so pattern rounding is done in
 * decimal. General has a shortcut for whole numbers below 1e15, and Format hands over to General
 * when the pattern is empty. The caller chooses the decimal separator for writing, while reading
 * accepts only a point.
 */
#include "workbench/services/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench::NumberText {
namespace {

// The magnitude of x as 15 significant decimal digits and the position of the decimal point
// (the number of digits before it): 0.D x 10^point.
struct Decimal {
    std::string digits;
    int point = 0;
    bool negative = false;
};

// 1234.5 prints as "1.23450000000000e+03", which gives the digits "123450000000000" and point 4;
// zero gives fifteen zeros and point 1. Taking the magnitude first guarantees that the text starts
// with a digit.
Decimal ToDecimal(double x) {
    if (!std::isfinite(x)) Raise(ErrorNumbers::kOverflow, "Overflow: the number is not finite");
    Decimal d;
    d.negative = std::signbit(x);
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    std::string_view text(buf, res.ptr - buf);  // "d.ddddddddddddddde+XX"
    size_t e = text.find('e');
    d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    int exponent = 0;
    // from_chars reads a minus but rejects a plus, so only a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    d.point = exponent + 1;
    return d;
}

struct Pattern {
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
};

// Accepts a run of placeholders, optionally followed by a point and a second run; anything else,
// such as a thousands comma, raises an error. "#0.0##" gives minInt 1, minDec 1 and maxDec 3.
Pattern ParsePattern(const std::string& pattern) {
    Pattern p;
    size_t i = 0;
    int placeholders = 0;
    for (; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i, ++placeholders) {
        if (pattern[i] == '0') ++p.minInt;
    }
    if (i < pattern.size() && pattern[i] == '.') {
        for (++i; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i) {
            ++placeholders;
            ++p.maxDec;
            // Records the position of the last "0", not how many there are: "0.#0" demands two
            // decimals.
            if (pattern[i] == '0') p.minDec = p.maxDec;
        }
    }
    if (i != pattern.size() || placeholders == 0)
        Raise(ErrorNumbers::kInvalidProcedureCall, "Unsupported number format '" + pattern + "'");
    return p;
}

}  // namespace

std::string Format(double x, const std::string& pattern, char decimalSeparator) {
    if (pattern.empty()) return General(x, decimalSeparator);
    Pattern p = ParsePattern(pattern);
    Decimal d = ToDecimal(x);

    // Round to maxDec decimals on the decimal digits, halves away from zero.
    int keep = d.point + p.maxDec;
    // A negative count means the value lies too far below the last decimal to round up: 0.001 with
    // "0.0" has point -2 and keep -1, and becomes zero.
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        // 1.005 is stored slightly below that value, but its 15 digits end in zeros after the 5,
        // so "0.00" finds a 5 here and gives 1.01.
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int k = keep - 1;
            for (; k >= 0 && d.digits[k] == '9'; --k) d.digits[k] = '0';
            if (k >= 0) {
                ++d.digits[k];
            } else {
                // The carry ran off the front. 9.96 with "0.0" turns "99" into "00", then "100"
                // with point 2, giving 10.0; 0.06 keeps no digit at all and becomes "1" with point
                // 0, giving 0.1.
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            }
        }
    }
    // Positions outside the string read as 0: before it for small values such as 0.05, behind it
    // for large values or surplus decimals.
    auto digitAt = [&](int idx) {
        return idx < 0 || idx >= static_cast<int>(d.digits.size()) ? '0' : d.digits[idx];
    };

    std::string integer;
    for (int idx = 0; idx < d.point; ++idx) integer += digitAt(idx);
    size_t first = integer.find_first_not_of('0');
    // Values below 1 end up with an empty integer part, so minInt alone decides whether a zero is
    // shown: 0.5 is "0.5" with "0.0" but ".5" with "#.0".
    integer.erase(0, first == std::string::npos ? integer.size() : first);
    bool zero = integer.empty();
    if (static_cast<int>(integer.size()) < p.minInt)
        integer.insert(0, p.minInt - integer.size(), '0');

    std::string fraction;
    for (int k = 0; k < p.maxDec; ++k) {
        fraction += digitAt(d.point + k);
        if (fraction.back() != '0') zero = false;
    }
    while (static_cast<int>(fraction.size()) > p.minDec && fraction.back() == '0')
        fraction.pop_back();

    // The sign depends on the rounded digits, so -0.001 with "0.0" gives "0.0" without a minus.
    std::string text = (d.negative && !zero) ? "-" : "";
    text += integer;
    if (!fraction.empty()) text += decimalSeparator + fraction;
    return text;
}

// Exponents from -4 to 14 are written plainly, others in E form with at least two exponent digits:
// 0.00012 stays "0.00012", 0.000012 becomes "1.2E-05". Infinity and NaN fail the whole-number test
// and raise overflow in ToDecimal.
std::string General(double x, char decimalSeparator) {
    // Whole numbers (scan times, counts) are written as they are, without the digit search.
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) return std::to_string(static_cast<int64_t>(x));
    Decimal d = ToDecimal(x);
    size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) return "0";
    d.digits.resize(last + 1);
    int exponent = d.point - 1;
    int n = static_cast<int>(d.digits.size());

    std::string text = d.negative ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (d.point <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(-d.point, '0');
            text += d.digits;
        } else {
            // Trimming may have removed zeros that belong before the point: 123456789012340.2
            // keeps 14 digits with point 15, and the last zero is put back here.
            for (int idx = 0; idx < d.point; ++idx) text += idx < n ? d.digits[idx] : '0';
            if (n > d.point) text += decimalSeparator + d.digits.substr(d.point);
        }
        return text;
    }
    text += d.digits[0];
    if (n > 1) text += decimalSeparator + d.digits.substr(1);
    text += exponent < 0 ? "E-" : "E+";
    int magnitude = std::abs(exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

// Finds the extent of the number by hand before converting, so trailing text is ignored and words
// such as "inf" or "nan" read as 0: "12 mV" gives 12, "1,5" gives 1.
double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    auto isDigit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };

    size_t start = i;
    int digits = 0;
    for (; isDigit(i); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; isDigit(i); ++i) ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        // An "e" counts as an exponent only when a digit follows, after an optional sign; "12em"
        // therefore reads as 12.
        if (isDigit(k)) {
            for (i = k; isDigit(i); ++i) {
            }
        }
    }
    // The sign was taken off above: from_chars accepts no leading "+".
    double value = 0;
    auto [ptr, ec] =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    if (ec != std::errc()) return 0;  // beyond the range of a double
    return negative ? -value : value;
}

}  // namespace zuno::workbench::NumberText
