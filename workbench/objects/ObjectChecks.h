#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace zuno::workbench {

// Checks shared by the host's value objects, so every object reports a bad position or count
// with the same error number and a text naming the object.
namespace ObjectChecks {

// Raises subscript out of range (9) unless 1 <= i <= count.
void CheckPosition(int32_t i, int32_t count, const std::string& what);
// The same for the hot paths (every stored or read value): a passing check builds no text.
inline void CheckPosition(int32_t i, int32_t count, const char* what) {
    if (i >= 1 && i <= count) return;
    CheckPosition(i, count, std::string(what));
}
template <class Describe>
requires std::invocable<Describe&>
void CheckPosition(int32_t i, int32_t count, Describe&& describe) {
    if (i >= 1 && i <= count) return;
    CheckPosition(i, count, std::string(describe()));
}
// Raises invalid procedure call (5) for a negative count.
void CheckCount(int32_t count, const std::string& what);
// Raises object not set (91) for an empty reference.
void CheckObject(const void* object, const std::string& what);

}  // namespace ObjectChecks

}  // namespace zuno::workbench
