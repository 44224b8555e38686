#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Error.h"

namespace zuno {

// The small kit every step of both modules and the proxy is written with: how a code is raised,
// how a body becomes a code, how a missing object fails, how the host's tick counter is reckoned
// and how a number is read from an instrument answer. One place, so the modules give one answer
// to the same input.
namespace RunSteps {

// Hands a code to the host's registry (which raises it) and raises it itself when the registry
// let it pass: a non-zero code never turns into success.
void Check(int32_t code);

// The single trap of a step with a code result: a raised error gives its number, otherwise the
// body's own code.
template <class Body>
int32_t TrapCode(Body&& body) {
    int32_t code = 0;
    const int32_t raised = TrapErrors([&] { code = body(); });
    return raised != 0 ? raised : code;
}

// Runs a step whose failure is passed over: a notification handler ends silently, a layout or
// localisation step that fails leaves the rest to run.
template <class Step>
void Quietly(Step&& step) {
    (void)TrapErrors(std::forward<Step>(step));
}

// Raises 91 naming the object when a reference handed in or kept is empty.
[[noreturn]] void RaiseNotSet(const char* what);

template <class T>
T& Require(const std::shared_ptr<T>& object, const char* what) {
    if (!object) RaiseNotSet(what);
    return *object;
}

// The host's TickCount counts hundredths of a second in 32 bits and wraps around; every target
// and every difference is reckoned on the wrapping counter. TickAfter rounds base + offset to the
// nearest tick, halves to even, and raises overflow for an offset beyond the counter's range.
int32_t TickAfter(int32_t base, double offset);
int32_t TicksBetween(int32_t from, int32_t to);  // to - from, negative while to lies ahead

// A number at the start of an instrument's answer, read by NumberText::Leading: leading blanks,
// a sign, digits with a "." and an exponent, whatever follows ignored ("36.2 C" is 36.2). An
// answer with no leading number raises 13 quoting the answer and what was asked.
double InstrumentNumber(std::string_view answer, std::string_view what);

// A temperature set point as the instrument takes it: one decimal and a decimal point. The wait
// that follows is for the value sent, which is what the controller regulates to.
std::string SetpointText(double celsius);
double SentSetpoint(double celsius);

// Whether a number reaches the instrument unchanged through the pattern of its command ("0.0",
// "0"): the server relies on the patterns, so a value they would round must be refused before
// it is stored. The noise of binary fractions (25.1 + 0.3) is no change.
bool PatternCarries(double value, const std::string& pattern);

}  // namespace RunSteps

}  // namespace zuno
