/*
 * Reads the range texts of settings, tests values against them and converts values to a setting's
 * type. Parse turns a text into a Range, and Accepts and FirstValue then branch on the kind it was
 * given. Accepts does not change the value it is handed, so callers run Convert first and test the
 * result. Nothing is kept between calls. Parse reports a bad text through the malformed kind and
 * FirstValue falls back to an empty value, while Convert raises an error.
 */
#include "workbench/controls/RangeText.h"

#include <cmath>
#include <optional>

#include "host/MissingValues.h"
#include "platform/AsciiText.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"

namespace zuno::workbench::RangeText {
namespace {

// A blank body gives no items, but each semicolon has an item on both sides even when that item is
// empty: "a;;b" gives "a", "" and "b", and "5;" gives "5" and "".
std::vector<std::string> SplitItems(const std::string& body) {
    std::vector<std::string> items;
    if (AsciiText::Trim(body).empty()) return items;
    size_t start = 0;
    while (true) {
        size_t semi = body.find(';', start);
        // After the last semicolon semi is npos, and substr cuts the oversized count down to the
        // rest of the body.
        items.emplace_back(AsciiText::Trim(body.substr(start, semi - start)));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return items;
}

bool IsNumericType(ValueType type) { return type == ValueType::Number || type == ValueType::Long; }

// Booleans take part in comparisons as numbers, and text does when NumberText::Whole can read it.
// Other types give nullopt, which the callers treat as no match.
std::optional<double> NumberOf(const Variant& value) {
    switch (value.Type()) {
        case ValueType::Number:
        case ValueType::Long:
        case ValueType::Boolean: {
            double d = value.AsDouble();
            if (!std::isfinite(d)) return std::nullopt;
            return d;
        }
        case ValueType::Text:
            return NumberText::Whole(value.AsText());
        default:
            return std::nullopt;
    }
}

// The words are tried before the number, and every number other than 0 counts as true: "TRUE" and
// "2" give true, "0" gives false, "maybe" gives nullopt.
std::optional<bool> BoolOf(const std::string& text) {
    if (EqualsNoCase(AsciiText::Trim(text), "true")) return true;
    if (EqualsNoCase(AsciiText::Trim(text), "false")) return false;
    if (auto d = NumberText::Whole(text)) return *d != 0;
    return std::nullopt;
}

bool IsMissing(const Variant& value) { return Missing::IsMarker(value); }

}  // namespace

Range Parse(const std::string& text) {
    Range r;
    const std::string t(AsciiText::Trim(text));
    if (t.empty()) return r;
    // Set before the checks, so every early return below leaves a range that allows nothing.
    // "[400;700]" becomes an interval, while "[400]" and "[a;b]" stay malformed.
    r.kind = Kind::Malformed;
    if (t.size() < 2) return r;
    std::string body = t.substr(1, t.size() - 2);
    if (t.front() == '{' && t.back() == '}') {
        r.kind = Kind::List;
        r.items = SplitItems(body);
    } else if (t.front() == '[' && t.back() == ']') {
        std::vector<std::string> parts = SplitItems(body);
        if (parts.size() != 2) return r;
        auto low = NumberText::Whole(parts[0]);
        auto high = NumberText::Whole(parts[1]);
        if (!low || !high) return r;
        r.kind = Kind::Interval;
        r.low = *low;
        r.high = *high;
    }
    return r;
}

// Both ends of an interval are allowed. The type decides only how list items are compared; an
// interval needs a value that reads as a number whatever the type is.
bool Accepts(const Range& range, const Variant& value, ValueType type) {
    if (range.kind == Kind::Any) return true;
    if (range.kind == Kind::Malformed || IsMissing(value)) return false;
    if (range.kind == Kind::Interval) {
        auto v = NumberOf(value);
        return v && *v >= range.low && *v <= range.high;
    }
    for (const std::string& item : range.items) {
        if (IsNumericType(type)) {
            auto v = NumberOf(value);
            // An item that is no number is passed over instead of spoiling the list: "{x;2}" still
            // allows 2.
            auto n = NumberText::Whole(item);
            if (v && n && *v == *n) return true;
        } else if (type == ValueType::Boolean) {
            auto b = BoolOf(item);
            bool v = false;
            if (value.Type() == ValueType::Text) {
                auto parsed = BoolOf(value.AsText());
                if (!parsed) continue;
                v = *parsed;
            } else {
                v = value.AsBool();
            }
            if (b && *b == v) return true;
        } else if (value.AsText() == item) {
            return true;
        }
    }
    return false;
}

Variant FirstValue(const Range& range, ValueType type) {
    Variant first;
    if (range.kind == Kind::Interval)
        first = Variant(range.low);
    else if (range.kind == Kind::List && !range.items.empty())
        first = Variant(range.items.front());
    else
        return {};
    // A first item that cannot become the type, such as "x" for a number, ends in an empty value
    // instead of an error.
    if (TrapErrors([&] { first = Convert(first, type); }) != 0) return {};
    return first;
}

Variant Convert(const Variant& value, ValueType type) {
    if (value.IsEmpty() || type == ValueType::Empty || value.Type() == type) return value;
    if (type == ValueType::Boolean && value.Type() == ValueType::Text) {
        auto b = BoolOf(value.AsText());
        if (!b)
            RaiseAbout(ErrorNumbers::kTypeMismatch, "'" + value.AsText() + "' is not a Boolean");
        return Variant(*b);
    }
    // Text is read as a double first, also for a Long, so both numeric types accept the same
    // spellings and report the same error.
    if (IsNumericType(type) && value.Type() == ValueType::Text) {
        auto d = NumberText::Whole(value.AsText());
        if (!d) RaiseAbout(ErrorNumbers::kTypeMismatch, "'" + value.AsText() + "' is not a number");
        return type == ValueType::Number ? Variant(*d) : Variant(*d).ConvertedTo(type);
    }
    Variant converted = value.ConvertedTo(type);
    // A number far outside the calendar would be stored as a date that can never be shown.
    if (type == ValueType::Date &&
        TrapErrors([&] { (void)DateTime::Split(converted.AsDate()); }) != 0)
        RaiseAbout(ErrorNumbers::kTypeMismatch, "'" + value.AsText() + "' is no date");
    return converted;
}

}  // namespace zuno::workbench::RangeText
