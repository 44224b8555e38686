/*
 * Throws numbered run-time errors, with ErrorText supplying the table's wording when the caller
 * gives none.
 */
#include "platform/Error.h"

#include "platform/ErrorNumbers.h"

namespace zuno {

// Base and text_ apply the same fallback, so what() and Text() agree.
RuntimeError::RuntimeError(int32_t number, const std::string& text)
    : std::runtime_error(text.empty() ? ErrorText(number) : text),
      number_(number),
      text_(text.empty() ? ErrorText(number) : text) {}

// Defined out of line to anchor the vtable and type information in this library.
RuntimeError::~RuntimeError() = default;

void Raise(int32_t number, const std::string& text) { throw RuntimeError(number, text); }

void RaiseAbout(int32_t number, const std::string& about) {
    throw RuntimeError(number, ErrorText(number) + ": " + about);
}

std::string ErrorText(int32_t number) {
    if (const ErrorNumber* row = FindErrorNumber(number)) return std::string(row->text);
    return "Error " + std::to_string(number);
}

}  // namespace zuno
