#pragma once

#include <cstdint>
#include <limits>

#include "platform/Variant.h"

namespace zuno {

// The host's markers for "no value", one per value type. Host objects fill unmeasured points with
// them and NumUtil::MissingValue hands them out, and the modules compare what they read with
// what MissingValue gave, so every host and module must use these.
namespace Missing {
inline constexpr double kNumber = std::numeric_limits<double>::lowest();
inline constexpr int32_t kLong = std::numeric_limits<int32_t>::min();
inline constexpr Date kDate{-657434.0};  // 0100-01-01, before any real measurement
inline constexpr bool kBoolean = false;
inline constexpr const char* kText = "";

// Whether a value is empty or holds its type's marker. Texts and Booleans have no marker of
// their own here: whether an empty text counts as missing is the caller's to say.
inline bool IsMarker(const Variant& value) {
    switch (value.Type()) {
        case ValueType::Empty:
            return true;
        case ValueType::Number:
            return value.AsDouble() == kNumber;
        case ValueType::Long:
            return value.AsLong() == kLong;
        case ValueType::Date:
            return value.AsDate() == kDate;
        default:
            return false;
    }
}

}  // namespace Missing

}  // namespace zuno
