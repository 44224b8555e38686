/*
 * Turns numbers, dates and typed values into text and back, in an invariant form and in a display
 * form that follows the catalogue's language. ValueToText and FormatValue both convert the value
 * to the requested type, blank it when it is missing and then pass it to the number or date
 * routines; TextToValue goes the other way and never consults the catalogue. The display routines
 * take the decimal separator from DecimalSeparator, which caches its result in mutable members, so
 * even const calls can write to the object.
 */
#include "workbench/services/NumUtilImpl.h"

#include <algorithm>
#include <iterator>

#include "host/MissingValues.h"
#include "platform/AsciiText.h"
#include "platform/Conversions.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"

namespace zuno::workbench {
namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

Variant NumUtilImpl::MissingValue(ValueType type) const {
    switch (type) {
        case ValueType::Boolean:
            return Variant(Missing::kBoolean);
        case ValueType::Number:
            return Variant(Missing::kNumber);
        case ValueType::Long:
            return Variant(Missing::kLong);
        case ValueType::Text:
            return Variant(std::string(Missing::kText));
        case ValueType::Date:
            return Variant(Missing::kDate);
        default:
            return Variant();
    }
}

// The branch depends on the type the value holds, so ValueToText and FormatValue convert to the
// target type before asking.
bool NumUtilImpl::IsMissing(const Variant& value) const {
    return value.Type() == ValueType::Text ? value.AsText().empty() : Missing::IsMarker(value);
}

// Only the first two letters count, in any case: "de", "DE" and "de-AT" are all German. Without a
// catalogue the answer is false.
bool NumUtilImpl::German() const {
    return catalog_ && ToLowerAscii(catalog_->Language()).substr(0, 2) == "de";
}

// A separator set by hand wins over the language. Otherwise the cached result is reused while the
// language text stays the same, so a language change in the catalogue takes effect on the next
// call without any reset. An empty language bypasses the cache, matches no code and gives a point.
char NumUtilImpl::DecimalSeparator() const {
    if (separator_ != '\0') return separator_;
    if (!catalog_) return '.';
    const std::string language = catalog_->Language();
    if (language == separatorLanguage_ && !language.empty()) return languageSeparator_;
    // The languages that write a decimal comma.
    static const char* const comma[] = {"de", "fr", "es", "it", "nl", "pt", "ru", "pl",
                                        "cs", "sv", "da", "fi", "nb", "no", "tr"};
    const std::string code = ToLowerAscii(language).substr(0, 2);
    languageSeparator_ =
        std::any_of(std::begin(comma), std::end(comma), [&](const char* c) { return code == c; })
            ? ','
            : '.';
    separatorLanguage_ = language;
    return languageSeparator_;
}

// The missing number is blanked in display form only. In the invariant form its marker would be
// written out like any other number, which is why ValueToText tests for it beforehand.
std::string NumUtilImpl::NumToText(double x, const std::string& pattern, bool display) const {
    if (display && x == Missing::kNumber) return {};
    return NumberText::Format(x, pattern, display ? DecimalSeparator() : '.');
}

// A double holds every 32-bit integer exactly, so the cast loses nothing.
std::string NumUtilImpl::IntToText(int32_t n, const std::string& pattern) const {
    return NumberText::Format(static_cast<double>(n), pattern, '.');
}

double NumUtilImpl::TextToNum(const std::string& text) const {
    return NumberText::Leading(text).value_or(0);
}

int32_t NumUtilImpl::TextToInt(const std::string& text) const { return ToLong(TextToNum(text)); }

// Scans the pattern from left to right, trying the four-letter field before the two-letter ones.
// Fields match in any case, and "mm" is always the month, "nn" the minute: 5 March 2024, 14:07:09
// with "dd.mm.yyyy hh:nn" gives "05.03.2024 14:07".
std::string NumUtilImpl::DateToText(Date date, const std::string& pattern) const {
    if (date == Missing::kDate) return {};
    std::string format = pattern;
    if (format.empty()) format = German() ? "dd.mm.yyyy hh:nn:ss" : "yyyy-mm-dd hh:nn:ss";
    DateTime::Parts parts = DateTime::Split(date);
    std::string text;
    for (size_t i = 0; i < format.size();) {
        std::string rest = ToLowerAscii(format.substr(i, 4));
        if (rest == "yyyy") {
            std::string year = std::to_string(parts.year);
            // Year 987 is written "0987". The size test keeps the unsigned subtraction from
            // wrapping when a year has more than four digits.
            text += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
            i += 4;
            continue;
        }
        // The cap matters at the end of the pattern, where resizing a single remaining character
        // to 2 would append a null character.
        rest.resize(std::min<size_t>(rest.size(), 2));
        if (rest == "mm" || rest == "dd" || rest == "hh" || rest == "nn" || rest == "ss") {
            int value = rest == "mm"   ? parts.month
                        : rest == "dd" ? parts.day
                        : rest == "hh" ? parts.hour
                        : rest == "nn" ? parts.minute
                                       : parts.second;
            text += TwoDigits(value);
            i += 2;
            continue;
        }
        // A letter that starts no field, such as the "m" in "d/m", is copied as it stands.
        text += format[i++];
    }
    return text;
}

std::string NumUtilImpl::ValueToText(const Variant& value, ValueType type,
                                     const std::string& pattern, int32_t /*flags*/) const {
    // Converting first lets the missing test and the switch below see the requested type rather
    // than the one the caller stored. The pattern then reaches only numbers and integers.
    Variant v = value.ConvertedTo(type);
    if (IsMissing(v)) return {};
    switch (v.Type()) {
        case ValueType::Boolean:
            return v.AsBool() ? "True" : "False";
        case ValueType::Number:
            return NumToText(v.AsDouble(), pattern, false);
        case ValueType::Long:
            return IntToText(v.AsLong(), pattern);
        case ValueType::Date:
            return DateTime::ToIsoText(v.AsDate());
        default:
            return v.AsText();
    }
}

Variant NumUtilImpl::TextToValue(const std::string& text, ValueType type,
                                 const std::string& /*pattern*/, int32_t /*flags*/) const {
    switch (type) {
        case ValueType::Number:
            return Variant(TextToNum(text));
        case ValueType::Long:
            return Variant(TextToInt(text));
        case ValueType::Boolean: {
            std::string word = ToLowerAscii(AsciiText::Trim(text));
            if (word == "true" || word == "on") return Variant(true);
            if (word == "false" || word == "off") return Variant(false);
            // Any other word is judged by its number, so "-2" gives True, while "yes", having no
            // number, gives False.
            return Variant(TextToNum(text) != 0);
        }
        case ValueType::Date: {
            auto date = DateTime::FromIsoText(AsciiText::Trim(text));
            return Variant(date ? *date : Missing::kDate);
        }
        default:
            return Variant(text);
    }
}

// The display counterpart of ValueToText: the empty patterns select the default forms, and Number
// and Date follow the language, whereas Long goes through IntToText with its fixed point.
std::string NumUtilImpl::FormatValue(const Variant& value, ValueType type) const {
    Variant v = value.ConvertedTo(type);
    if (IsMissing(v)) return {};
    switch (v.Type()) {
        case ValueType::Boolean:
            return v.AsBool() ? "True" : "False";
        case ValueType::Number:
            return NumToText(v.AsDouble(), "", true);
        case ValueType::Long:
            return IntToText(v.AsLong(), "");
        case ValueType::Date:
            return DateToText(v.AsDate(), "");
        default:
            return v.AsText();
    }
}

}  // namespace zuno::workbench
