#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ErrorNumbers.h"
#include "platform/Export.h"

namespace zuno {

// The run-time error: a 32-bit number and a text. It is the only exception that crosses a
// library boundary; its type information lives once, in the platform library.
class ZUNO_API RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int32_t number, const std::string& text);
    ~RuntimeError() override;

    int32_t Number() const { return number_; }
    const std::string& Text() const { return text_; }

  private:
    int32_t number_;
    std::string text_;
};

// Raises the error with this number; the text defaults to the number's text in kErrorTable.
[[noreturn]] ZUNO_API void Raise(int32_t number, const std::string& text = {});
// Raises the error with its text followed by what it is about: RaiseAbout(kSubscriptOutOfRange,
// "row 7") raises "Subscript out of range: row 7".
[[noreturn]] ZUNO_API void RaiseAbout(int32_t number, const std::string& about);

// The text of an error number from its row of kErrorTable ("Overflow", "Division by zero",
// ...); "Error <number>" for a number the table lacks.
ZUNO_API std::string ErrorText(int32_t number);

// Runs body and turns a raised RuntimeError into its number (0 when nothing was raised).
// Any other C++ exception is a fault of ours; it is reported as invalid procedure call (5)
// rather than crashing the host.
template <class Body>
int32_t TrapErrors(Body&& body) {
    try {
        body();
        return 0;
    } catch (const RuntimeError& e) {
        return e.Number() != 0 ? e.Number() : ErrorNumbers::kInvalidProcedureCall;
    } catch (const std::bad_alloc&) {
        return ErrorNumbers::kOutOfMemory;
    } catch (const std::exception&) {
        return ErrorNumbers::kInvalidProcedureCall;
    }
}

}  // namespace zuno
