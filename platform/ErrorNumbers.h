#pragma once

#include <cstdint>
#include <string_view>

namespace zuno {

// One numbered failure: the number that hosts, peers and stored files know, the name the code
// uses for it, and the text shown when whoever raises it gives none.
struct ErrorNumber {
    int32_t number;
    std::string_view name;
    std::string_view text;
};

// Every numbered failure, in one table: the run-time error numbers the modules raise and hosts
// report, and the result codes of the component platform's library exports. Both are known
// outside the process, so numbers and texts stay as they are. A new failure is a new row here
// and a name below.
inline constexpr ErrorNumber kErrorTable[] = {
    // run-time errors
    {5, "InvalidProcedureCall", "Invalid procedure call or argument"},
    {6, "Overflow", "Overflow"},
    {7, "OutOfMemory", "Out of memory"},
    {9, "SubscriptOutOfRange", "Subscript out of range"},
    {11, "DivisionByZero", "Division by zero"},
    {13, "TypeMismatch", "Type mismatch"},
    {52, "BadFileNameOrNumber", "Bad file name or number"},
    {53, "FileNotFound", "File not found"},
    {57, "DeviceIOError", "Device I/O error"},
    {58, "FileAlreadyExists", "File already exists"},
    {61, "DiskFull", "Disk full"},
    {62, "InputPastEndOfFile", "Input past end of file"},
    {70, "PermissionDenied", "Permission denied"},
    {75, "PathFileAccessError", "Path/File access error"},  // a file that cannot be written or read
    {76, "PathNotFound", "Path not found"},
    {91, "ObjectNotSet", "Object variable not set"},
    {321, "BadFileFormat", "Invalid file format"},  // file content that cannot be read
    {380, "InvalidPropertyValue", "Invalid property value"},
    {383, "ReadOnlyProperty", "Property is read-only"},
    {429, "CannotCreateObject", "Cannot create object"},
    {438, "NoSuchMember", "Object doesn't support this property or method"},
    {445, "ActionNotSupported", "Object doesn't support this action"},
    // a local server that died or does not answer
    {462, "ServerUnavailable", "The remote server machine does not exist or is unavailable"},

    // failed result codes of the library exports
    {static_cast<int32_t>(0x80004005u), "Fail", "Unspecified error"},
    {static_cast<int32_t>(0x80040111u), "ClassNotAvailable",
     "The library does not serve this class"},
    {static_cast<int32_t>(0x80040201u), "RegistrationFailed",
     "The library could not register or unregister its class"},
};

// The row of this number, or null when the table has none.
constexpr const ErrorNumber* FindErrorNumber(int32_t number) {
    for (const ErrorNumber& row : kErrorTable)
        if (row.number == number) return &row;
    return nullptr;
}

// The number of the row with this name; a name the table lacks does not compile.
consteval int32_t NumberNamed(std::string_view name) {
    for (const ErrorNumber& row : kErrorTable)
        if (row.name == name) return row.number;
    throw "kErrorTable has no row of this name";
}

namespace ErrorNumbers {
inline constexpr int32_t kInvalidProcedureCall = NumberNamed("InvalidProcedureCall");
inline constexpr int32_t kOverflow = NumberNamed("Overflow");
inline constexpr int32_t kOutOfMemory = NumberNamed("OutOfMemory");
inline constexpr int32_t kSubscriptOutOfRange = NumberNamed("SubscriptOutOfRange");
inline constexpr int32_t kDivisionByZero = NumberNamed("DivisionByZero");
inline constexpr int32_t kTypeMismatch = NumberNamed("TypeMismatch");
inline constexpr int32_t kBadFileNameOrNumber = NumberNamed("BadFileNameOrNumber");
inline constexpr int32_t kFileNotFound = NumberNamed("FileNotFound");
inline constexpr int32_t kDeviceIOError = NumberNamed("DeviceIOError");
inline constexpr int32_t kFileAlreadyExists = NumberNamed("FileAlreadyExists");
inline constexpr int32_t kDiskFull = NumberNamed("DiskFull");
inline constexpr int32_t kInputPastEndOfFile = NumberNamed("InputPastEndOfFile");
inline constexpr int32_t kPermissionDenied = NumberNamed("PermissionDenied");
inline constexpr int32_t kPathFileAccessError = NumberNamed("PathFileAccessError");
inline constexpr int32_t kPathNotFound = NumberNamed("PathNotFound");
inline constexpr int32_t kObjectNotSet = NumberNamed("ObjectNotSet");
inline constexpr int32_t kBadFileFormat = NumberNamed("BadFileFormat");
inline constexpr int32_t kInvalidPropertyValue = NumberNamed("InvalidPropertyValue");
inline constexpr int32_t kReadOnlyProperty = NumberNamed("ReadOnlyProperty");
inline constexpr int32_t kCannotCreateObject = NumberNamed("CannotCreateObject");
inline constexpr int32_t kNoSuchMember = NumberNamed("NoSuchMember");
inline constexpr int32_t kActionNotSupported = NumberNamed("ActionNotSupported");
inline constexpr int32_t kServerUnavailable = NumberNamed("ServerUnavailable");
}  // namespace ErrorNumbers

// Result codes of the four library exports. Success and "false" (DllCanUnloadNow: objects
// still live) are outcomes, not failures, so the table holds only the failed ones.
namespace ResultCodes {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFalse = 1;
inline constexpr int32_t kFail = NumberNamed("Fail");
inline constexpr int32_t kClassNotAvailable = NumberNamed("ClassNotAvailable");
inline constexpr int32_t kRegistrationFailed = NumberNamed("RegistrationFailed");
}  // namespace ResultCodes

}  // namespace zuno
