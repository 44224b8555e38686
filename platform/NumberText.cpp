#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::NumberText {
namespace {

using AsciiText::IsDigit;

bool DigitAt(std::string_view text, size_t k) { return k < text.size() && IsDigit(text[k]); }

// The end of the unsigned number that starts at text[i]: digits, a point and digits, then an
// exponent when digits follow its "e" (and its sign); i itself when no digit comes first.
size_t NumberEnd(std::string_view text, size_t i, char point) {
    const size_t start = i;
    bool digits = false;
    for (; DigitAt(text, i); ++i) digits = true;
    if (i < text.size() && text[i] == point) {
        for (++i; DigitAt(text, i); ++i) digits = true;
    }
    if (!digits) return start;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (DigitAt(text, k)) {
            for (i = k; DigitAt(text, i); ++i) {
            }
        }
    }
    return i;
}

// Whether a number that a double cannot hold is too small rather than too large: the power of
// ten of its first significant digit is negative.
bool TooSmall(std::string_view number, char point) {
    const size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        size_t k = e + 1;
        const bool negative = number[k] == '-';
        if (number[k] == '+' || number[k] == '-') ++k;
        for (; k < number.size(); ++k)  // saturates: only the sign of the sum matters here
            exponent = std::min(exponent * 10 + (number[k] - '0'), LLONG_MAX / 20);
        if (negative) exponent = -exponent;
    }
    const size_t dot = std::min(mantissa.find(point), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    const long long place = first < dot ? static_cast<long long>(dot - first) - 1
                                        : -static_cast<long long>(first - dot);
    return place + exponent < 0;
}

// The value of an unsigned number that NumberEnd has delimited.
Reading Convert(std::string_view number, char point, bool negative) {
    std::string copy;
    if (point != '.') {
        copy.assign(number);
        std::replace(copy.begin(), copy.end(), point, '.');
        number = copy;
    }
    double value = 0;
    const char* end = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (!TooSmall(number, '.')) return {0, ReadFault::kOutOfRange};
        value = 0;
    } else if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return {0, ReadFault::kNotANumber};
    }
    return {negative ? -value : value, ReadFault::kNone};
}

// The sign at text[i], if any: moves i past it and tells whether it was a minus.
bool TakeSign(std::string_view text, size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

// A written number without the sign of a zero: "-0", "-0.00" and "-0e+00" show nothing below
// zero.
std::string Unsigned(std::string text) {
    if (!text.empty() && text.front() == '-' &&
        text.find_first_of("123456789", 1) == std::string::npos &&
        text.find_first_of("in", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

// x as to_chars writes it: the shortest form without a format, else the shortest in the format
// without a precision, else the format with its precision; with the decimal separator.
std::string Written(double x, char decimalSeparator,
                    std::optional<std::chars_format> format = std::nullopt,
                    std::optional<int> precision = std::nullopt) {
    // Room for the fixed form of the largest double and the decimals asked for: on the stack
    // for the usual few decimals, since tables and exports write millions of numbers.
    const size_t room = 330 + static_cast<size_t>(precision.value_or(0));
    std::array<char, 400> onStack;
    std::string onHeap;
    char* first = onStack.data();
    if (room > onStack.size()) {
        onHeap.resize(room);
        first = onHeap.data();
    }
    char* last = first + room;
    auto [end, ec] = !format      ? std::to_chars(first, last, x)
                     : !precision ? std::to_chars(first, last, x, *format)
                                  : std::to_chars(first, last, x, *format, *precision);
    if (ec != std::errc()) RaiseAbout(ErrorNumbers::kOverflow, "the number is too long");
    std::string text(first, end);
    if (decimalSeparator != '.') std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return Unsigned(std::move(text));
}

// The magnitude of x as 15 significant decimal digits and the position of the decimal point
// (the number of digits before it): 0.D x 10^point.
struct Decimal {
    std::string digits;
    int point = 0;
    bool negative = false;
};

Decimal ToDecimal(double x) {
    if (!std::isfinite(x)) RaiseAbout(ErrorNumbers::kOverflow, "the number is not finite");
    Decimal d;
    d.negative = std::signbit(x);
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    std::string_view text(buf, res.ptr - buf);  // "d.ddddddddddddddde+XX"
    size_t e = text.find('e');
    d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    int exponent = 0;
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
            if (pattern[i] == '0') p.minDec = p.maxDec;
        }
    }
    if (i != pattern.size() || placeholders == 0)
        Raise(ErrorNumbers::kInvalidProcedureCall, "Unsupported number format '" + pattern + "'");
    return p;
}

}  // namespace

Reading ReadWhole(std::string_view text, char decimalSeparator) {
    text = AsciiText::Trim(text, AsciiText::kWhiteSpace);
    size_t i = 0;
    const bool negative = TakeSign(text, i);
    const size_t end = NumberEnd(text, i, decimalSeparator);
    if (end == i || end != text.size()) return {0, ReadFault::kNotANumber};
    // "1e" and "1e+" end before their "e", so they are refused here as trailing text.
    return Convert(text.substr(i), decimalSeparator, negative);
}

std::optional<double> Whole(std::string_view text, char decimalSeparator) {
    const Reading r = ReadWhole(text, decimalSeparator);
    if (r.fault != ReadFault::kNone) return std::nullopt;
    return r.value;
}

std::optional<double> Leading(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && AsciiText::IsBlank(text[i])) ++i;
    const bool negative = TakeSign(text, i);
    const size_t end = NumberEnd(text, i, '.');
    if (end == i) return std::nullopt;
    const Reading r = Convert(text.substr(i, end - i), '.', negative);
    if (r.fault != ReadFault::kNone) return std::nullopt;
    return r.value;
}

std::string_view IntegerDigits(std::string_view text) {
    text = AsciiText::Trim(text, AsciiText::kWhiteSpace);
    if (text.size() > 1 && text[0] == '+' && IsDigit(text[1])) text.remove_prefix(1);
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first == text.size()) return {};
    for (size_t k = first; k < text.size(); ++k)
        if (!IsDigit(text[k])) return {};
    return text;
}

std::string Shortest(double x) { return Written(x, '.'); }

std::string ShortestFixed(double x) { return Written(x, '.', std::chars_format::fixed); }

std::string Fixed(double x, int decimals, char decimalSeparator) {
    return Written(x, decimalSeparator, std::chars_format::fixed, std::max(decimals, 0));
}

std::string FixedUpTo(double x, int decimals, char decimalSeparator) {
    std::string text = Fixed(x, decimals, decimalSeparator);
    if (std::isfinite(x) && text.find(decimalSeparator) != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == decimalSeparator) text.pop_back();
    }
    return text;
}

std::string Significant(double x, int digits, char decimalSeparator) {
    return Written(x, decimalSeparator, std::chars_format::general, std::max(digits, 1));
}

std::string Format(double x, const std::string& pattern, char decimalSeparator) {
    if (pattern.empty()) return General(x, decimalSeparator);
    Pattern p = ParsePattern(pattern);
    Decimal d = ToDecimal(x);

    // Round to maxDec decimals on the decimal digits, halves away from zero.
    int keep = d.point + p.maxDec;
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int k = keep - 1;
            for (; k >= 0 && d.digits[k] == '9'; --k) d.digits[k] = '0';
            if (k >= 0) {
                ++d.digits[k];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            }
        }
    }
    auto digitAt = [&](int idx) {
        return idx < 0 || idx >= static_cast<int>(d.digits.size()) ? '0' : d.digits[idx];
    };

    std::string integer;
    for (int idx = 0; idx < d.point; ++idx) integer += digitAt(idx);
    size_t first = integer.find_first_not_of('0');
    integer.erase(0, first == std::string::npos ? integer.size() : first);
    if (static_cast<int>(integer.size()) < p.minInt)
        integer.insert(0, p.minInt - integer.size(), '0');

    std::string fraction;
    for (int k = 0; k < p.maxDec; ++k) fraction += digitAt(d.point + k);
    while (static_cast<int>(fraction.size()) > p.minDec && fraction.back() == '0')
        fraction.pop_back();

    std::string text = d.negative ? "-" : "";
    text += integer;
    if (!fraction.empty()) text += decimalSeparator + fraction;
    return Unsigned(std::move(text));
}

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

}  // namespace zuno::NumberText
