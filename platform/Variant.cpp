#include "platform/Variant.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>

#include "platform/Conversions.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A whole text that is a number in invariant form; anything else is a type mismatch.
double ParseNumber(const std::string& text) {
    std::string t = Trim(text);
    if (EqualsNoCase(t, "True")) return -1.0;
    if (EqualsNoCase(t, "False")) return 0.0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (t.empty() || ec != std::errc() || ptr != last || !std::isfinite(value))
        Raise(ErrorNumbers::kTypeMismatch, "Type mismatch: '" + text + "' is not a number");
    return value;
}

std::string NumberText(double d) {
    if (d == 0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

}  // namespace

ValueType Variant::Type() const {
    switch (value_.index()) {
        case 1: return ValueType::Boolean;
        case 2: return ValueType::Number;
        case 3: return ValueType::Long;
        case 4: return ValueType::Text;
        case 5: return ValueType::Date;
        default: return ValueType::Empty;
    }
}

bool Variant::AsBool() const {
    switch (value_.index()) {
        case 1: return std::get<bool>(value_);
        case 2: return std::get<double>(value_) != 0;
        case 3: return std::get<int32_t>(value_) != 0;
        case 4: return ParseNumber(std::get<std::string>(value_)) != 0;
        case 5: return std::get<Date>(value_).serial != 0;
        default: return false;
    }
}

double Variant::AsDouble() const {
    switch (value_.index()) {
        case 1: return std::get<bool>(value_) ? -1.0 : 0.0;
        case 2: return std::get<double>(value_);
        case 3: return std::get<int32_t>(value_);
        case 4: return ParseNumber(std::get<std::string>(value_));
        case 5: return std::get<Date>(value_).serial;
        default: return 0.0;
    }
}

int32_t Variant::AsLong() const {
    if (value_.index() == 3) return std::get<int32_t>(value_);
    return ToLong(AsDouble());
}

std::string Variant::AsText() const {
    switch (value_.index()) {
        case 1: return std::get<bool>(value_) ? "True" : "False";
        case 2: return NumberText(std::get<double>(value_));
        case 3: return std::to_string(std::get<int32_t>(value_));
        case 4: return std::get<std::string>(value_);
        case 5: return DateTime::ToIsoText(std::get<Date>(value_));
        default: return {};
    }
}

Date Variant::AsDate() const {
    if (value_.index() == 5) return std::get<Date>(value_);
    if (value_.index() == 4) {
        const std::string t = Trim(std::get<std::string>(value_));
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        char tail = 0;
        int n = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
        if ((n == 3 || n == 6) && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 &&
            s < 60)
            return DateTime::MakeDate(y, mo, d, h, mi, s);
    }
    return Date{AsDouble()};
}

Variant Variant::ConvertedTo(ValueType type) const {
    switch (type) {
        case ValueType::Boolean: return Variant(AsBool());
        case ValueType::Number: return Variant(AsDouble());
        case ValueType::Long: return Variant(AsLong());
        case ValueType::Text: return Variant(AsText());
        case ValueType::Date: return Variant(AsDate());
        default: return *this;
    }
}

}  // namespace zuno
