#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/Export.h"

namespace zuno {

// Host value-type codes. They are stored with methods and data, so the numbers are fixed.
enum class ValueType : int32_t { Empty = 0, Boolean = 1, Number = 2, Long = 3, Text = 4, Date = 5 };

// A point in time as the language keeps it: days since 1899-12-30, the fraction being the time
// of day.
struct Date {
    double serial = 0.0;
    friend bool operator==(const Date&, const Date&) = default;
};

// The value that crosses every host interface: empty, Boolean, double, 32-bit integer, text or
// date. Conversions between kinds follow the language: numbers convert among each other with
// the checked conversions, text converts to a number only when it is one in invariant form
// (otherwise type mismatch, 13), Booleans are -1 and 0 as numbers.
class ZUNO_API Variant {
  public:
    Variant() = default;
    Variant(bool b) : value_(b) {}
    Variant(double d) : value_(d) {}
    Variant(int32_t n) : value_(n) {}
    Variant(const char* s) : value_(std::string(s)) {}
    Variant(std::string s) : value_(std::move(s)) {}
    Variant(Date d) : value_(d) {}

    // The alternatives are in the order of the type codes, so the kind is the index.
    ValueType Type() const {
        const size_t kind = value_.index();
        return kind <= 5 ? static_cast<ValueType>(kind) : ValueType::Empty;
    }
    bool IsEmpty() const { return value_.index() == 0; }

    bool AsBool() const;
    // Tables and data read millions of numbers: a number held reads without a call.
    double AsDouble() const {
        if (const double* d = std::get_if<double>(&value_)) return *d;
        return ConvertedToDouble();
    }
    int32_t AsLong() const;
    std::string AsText() const;  // invariant form; numbers with up to 15 significant digits
    Date AsDate() const;

    // The value converted to the given value type (Empty gives the value unchanged).
    Variant ConvertedTo(ValueType type) const;

    friend bool operator==(const Variant&, const Variant&) = default;

  private:
    double ConvertedToDouble() const;

    using Value = std::variant<std::monostate, bool, double, int32_t, std::string, Date>;
    // Type() takes the index for the type code: each alternative sits at its code.
    template <ValueType code>
    using Held = std::variant_alternative_t<static_cast<size_t>(code), Value>;
    static_assert(std::is_same_v<Held<ValueType::Empty>, std::monostate> &&
                  std::is_same_v<Held<ValueType::Boolean>, bool> &&
                  std::is_same_v<Held<ValueType::Number>, double> &&
                  std::is_same_v<Held<ValueType::Long>, int32_t> &&
                  std::is_same_v<Held<ValueType::Text>, std::string> &&
                  std::is_same_v<Held<ValueType::Date>, zuno::Date>);

    Value value_;
};

}  // namespace zuno
