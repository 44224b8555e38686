#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zuno::workbench {

// The layout shared by the method file's writer and reader (docs/method-file.md).
namespace MethodFileFormat {
inline constexpr const char* kFormat = "zuno-method";
inline constexpr int kVersion = 1;

// Bounds that no method reaches: a method file is at most six levels deep, and the largest
// realistic one (100,000 display values) is about 8 MB. A text beyond them is refused before
// it can exhaust the stack or the memory.
inline constexpr int kMaxDepth = 64;
inline constexpr size_t kMaxBytes = size_t{64} << 20;

// Ordered, so the file lists its members in the order written: the header first.
using Json = nlohmann::ordered_json;

// Where a value sits in the file, as errors name it: "grid[0].descriptors[1].points[7]".
inline std::string Member(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}
inline std::string Item(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

inline bool ValidType(int64_t code) { return code >= 0 && code <= 5; }
}  // namespace MethodFileFormat

}  // namespace zuno::workbench
