#include "platform/Variant.h"

#include "platform/AsciiText.h"
#include "platform/Conversions.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"

namespace zuno {
namespace {

// A whole text that is a number in invariant form; anything else is a type mismatch, and a
// number beyond the range of a double overflows, as the language has it.
double ParseNumber(const std::string& text) {
    const std::string_view t = AsciiText::Trim(text);
    if (EqualsNoCase(t, "True")) return -1.0;
    if (EqualsNoCase(t, "False")) return 0.0;
    const NumberText::Reading r = NumberText::ReadWhole(text);
    if (r.fault == NumberText::ReadFault::kOutOfRange)
        RaiseAbout(ErrorNumbers::kOverflow, "'" + text + "' is out of range");
    if (r.fault != NumberText::ReadFault::kNone)
        RaiseAbout(ErrorNumbers::kTypeMismatch, "'" + text + "' is not a number");
    return r.value;
}

}  // namespace

bool Variant::AsBool() const {
    switch (value_.index()) {
        case 1:
            return std::get<bool>(value_);
        case 2:
            return std::get<double>(value_) != 0;
        case 3:
            return std::get<int32_t>(value_) != 0;
        case 4:
            // Text is judged by its number: "0" and "False" are false, "2" is true, and "abc"
            // raises a type mismatch instead of giving false.
            return ParseNumber(std::get<std::string>(value_)) != 0;
        case 5:
            return std::get<Date>(value_).serial != 0;
        default:
            return false;
    }
}

double Variant::ConvertedToDouble() const {
    switch (value_.index()) {
        case 1:
            return std::get<bool>(value_) ? -1.0 : 0.0;
        case 2:
            return std::get<double>(value_);
        case 3:
            return std::get<int32_t>(value_);
        case 4:
            return ParseNumber(std::get<std::string>(value_));
        case 5:
            return std::get<Date>(value_).serial;
        default:
            return 0.0;
    }
}

int32_t Variant::AsLong() const {
    if (value_.index() == 3) return std::get<int32_t>(value_);
    return ToLong(AsDouble());
}

std::string Variant::AsText() const {
    switch (value_.index()) {
        case 1:
            return std::get<bool>(value_) ? "True" : "False";
        case 2:
            return NumberText::Significant(std::get<double>(value_), 15);
        case 3:
            return std::to_string(std::get<int32_t>(value_));
        case 4:
            return std::get<std::string>(value_);
        case 5:
            return DateTime::ToIsoText(std::get<Date>(value_));
        default:
            return {};
    }
}

Date Variant::AsDate() const {
    if (value_.index() == 5) return std::get<Date>(value_);
    if (value_.index() == 4) {
        // ISO text is tried first. Other text must be a number and is taken as the serial: when
        // "2.5" is no ISO date it becomes 2.5, noon on 1900-01-01.
        if (auto date = DateTime::FromIsoText(AsciiText::Trim(std::get<std::string>(value_))))
            return *date;
    }
    return Date{AsDouble()};
}

Variant Variant::ConvertedTo(ValueType type) const {
    switch (type) {
        case ValueType::Boolean:
            return Variant(AsBool());
        case ValueType::Number:
            return Variant(AsDouble());
        case ValueType::Long:
            return Variant(AsLong());
        case ValueType::Text:
            return Variant(AsText());
        case ValueType::Date:
            return Variant(AsDate());
        default:
            return *this;
    }
}

}  // namespace zuno
