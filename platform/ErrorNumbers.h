#pragma once

#include <cstdint>

namespace zuno {

// The classic run-time error numbers of the language the modules were first written in.
// Stored methods and hosts know these numbers, so they are kept as they were.
namespace ErrorNumbers {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccessError = 75;  // a file that cannot be written or read
inline constexpr int32_t kBadFileFormat = 321;  // file content that cannot be read
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidPropertyValue = 380;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kServerUnavailable = 462;  // a local server that died or does not answer
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kActionNotSupported = 445;
}  // namespace ErrorNumbers

}  // namespace zuno
