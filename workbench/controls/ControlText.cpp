#include "workbench/controls/ControlText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zuno::workbench::ControlText {

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t");
    return std::string(text.substr(b, e - b + 1));
}

std::optional<double> ParseNumber(std::string_view text) {
    std::string t = Trim(text);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
    std::string t = Trim(text);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::string NumberText(double value) {
    if (value == 0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

namespace {

// Integer digits and decimals of a pattern of the "00.000" family; false for anything else.
bool ParsePattern(const std::string& pattern, int& intDigits, int& decimals) {
    intDigits = 0;
    decimals = 0;
    size_t dot = pattern.find('.');
    std::string head = pattern.substr(0, dot);
    std::string tail = dot == std::string::npos ? "" : pattern.substr(dot + 1);
    for (char c : head) {
        if (c == '0')
            ++intDigits;
        else if (c != '#')
            return false;
    }
    for (char c : tail) {
        if (c != '0' && c != '#') return false;
        ++decimals;
    }
    return !pattern.empty();
}

}  // namespace

std::string FormatNumber(double value, const std::string& pattern) {
    int intDigits = 0, decimals = 0;
    if (!std::isfinite(value) || !ParsePattern(pattern, intDigits, decimals))
        return NumberText(value);

    // Round the 15-digit decimal form, as the host's formatter does, so 0.1 + 0.2 is 0.3 and a
    // binary tie such as 0.25 goes away from zero.
    std::string digits;
    int pointPos = 0;  // digits before the decimal point
    bool negative = value < 0;
    if (value != 0) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, 14);
        std::string sci(buf, res.ptr);
        size_t e = sci.find('e');
        for (size_t i = 0; i < e; ++i)
            if (sci[i] != '.') digits += sci[i];
        pointPos = std::atoi(sci.c_str() + e + 1) + 1;
    }
    int keep = pointPos + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Integer part and fraction from the kept digits.
    std::string intPart, frac;
    for (int i = 0; i < pointPos; ++i)
        intPart += i < static_cast<int>(digits.size()) ? digits[i] : '0';
    for (int i = 0; i < decimals; ++i) {
        int pos = pointPos + i;
        frac += pos >= 0 && pos < static_cast<int>(digits.size()) ? digits[pos] : '0';
    }
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "" : intPart.substr(nz);
    while (static_cast<int>(intPart.size()) < intDigits) intPart.insert(intPart.begin(), '0');
    bool isZero = intPart.find_first_not_of('0') == std::string::npos &&
                  frac.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !isZero ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + frac;
    if (out.empty() || out == "-") out = "0";
    return out;
}

}  // namespace zuno::workbench::ControlText
