#pragma once

#include <cstdint>

// What the test asks of a probe library through its one export:
//   int64_t ZunoProbe(int32_t op, const char* id)
// A raised error comes back as its negated number.
namespace ProbeOp {
inline constexpr int32_t kInitEntries = 1;    // -> entry count
inline constexpr int32_t kRegisterEntry = 2;  // a new entry under id -> entry count
inline constexpr int32_t kEntryCount = 3;
inline constexpr int32_t kMessagesAddress = 4;           // the library's message registry object
inline constexpr int32_t kRegisterLoadTimeMessages = 5;  // with "InvGF"
inline constexpr int32_t kInvGF = 6;                     // its reference, 0 when not registered
inline constexpr int32_t kRelease = 7;                   // entries and services dropped
}  // namespace ProbeOp

using ZunoProbeFn = int64_t (*)(int32_t op, const char* id);
