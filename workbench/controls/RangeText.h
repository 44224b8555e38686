#pragma once

#include <string>
#include <vector>

#include "platform/Variant.h"

// The range texts of entries and instrument settings: "[a;b]" a closed interval, "{x;y;...}" a
// list of allowed values, "" anything. A text of neither form is kept as malformed: it allows
// nothing, so a broken range never lets a value through.
namespace zuno::workbench::RangeText {

enum class Kind { Any, Interval, List, Malformed };

struct Range {
    Kind kind = Kind::Any;
    double low = 0;
    double high = 0;
    std::vector<std::string> items;  // trimmed
};

Range Parse(const std::string& text);

// Whether value, held as the given type, is allowed. An empty or missing value is allowed only
// when there is no range. Numbers compare numerically, Booleans as truth values, texts exactly.
bool Accepts(const Range& range, const Variant& value, ValueType type);

// The first allowed value (the list's first item, the interval's lower end) as the given type;
// empty for no range or a malformed one.
Variant FirstValue(const Range& range, ValueType type);

// value converted to the given type (Empty keeps it as it is). Raises type mismatch (13) when
// the value cannot be that type.
Variant Convert(const Variant& value, ValueType type);

}  // namespace zuno::workbench::RangeText
