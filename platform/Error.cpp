/*
 * Builds, throws and words the run-time errors. Raise packs a number and an optional text into a
 * RuntimeError, whose constructor takes the wording from ErrorText when the text is empty. Callers
 * that want the standard wording plus a detail call ErrorText themselves and append to it, as
 * CallByName does.
 */
#include "platform/Error.h"

#include "platform/ErrorNumbers.h"

namespace zuno {

RuntimeError::RuntimeError(int32_t number, const std::string& text)
    : std::runtime_error(text.empty() ? ErrorText(number) : text),
      number_(number),
      text_(text.empty() ? ErrorText(number) : text) {}

// Defined here rather than in the header, which anchors the virtual table and type information in
// this library, so that a catch in another library recognises the error.
RuntimeError::~RuntimeError() = default;

void Raise(int32_t number, const std::string& text) { throw RuntimeError(number, text); }

std::string ErrorText(int32_t number) {
    using namespace ErrorNumbers;
    switch (number) {
        case kInvalidProcedureCall:
            return "Invalid procedure call or argument";
        case kOverflow:
            return "Overflow";
        case kOutOfMemory:
            return "Out of memory";
        case kSubscriptOutOfRange:
            return "Subscript out of range";
        case kDivisionByZero:
            return "Division by zero";
        case kTypeMismatch:
            return "Type mismatch";
        case 52:
            return "Bad file name or number";
        case kFileNotFound:
            return "File not found";
        case 57:
            return "Device I/O error";
        case 58:
            return "File already exists";
        case 61:
            return "Disk full";
        case 62:
            return "Input past end of file";
        case 70:
            return "Permission denied";
        case 75:
            return "Path/File access error";
        case kPathNotFound:
            return "Path not found";
        case kObjectNotSet:
            return "Object variable not set";
        case kBadFileFormat:
            return "Invalid file format";
        case kInvalidPropertyValue:
            return "Invalid property value";
        case kCannotCreateObject:
            return "Cannot create object";
        case kServerUnavailable:
            return "The remote server machine does not exist or is unavailable";
        case kNoSuchMember:
            return "Object doesn't support this property or method";
        case kActionNotSupported:
            return "Object doesn't support this action";
        default:
            // An unlisted number still gets a text, so the message is never empty: 1000 gives
            // "Error 1000".
            return "Error " + std::to_string(number);
    }
}

}  // namespace zuno
